# shellcheck shell=sh
# SPDX-FileCopyrightText: 2026 The ФАРТОЛЁТ developers
# SPDX-License-Identifier: GPL-3.0-or-later
# Sourced first by the benchmark scripts, with their arguments: --help gives
# the script's own header, and a wrong argument one line and status 2.
#   wrong WHY                  says WHY and the usage line, and stops
#   whole_number VALUE WHAT    stops unless VALUE is a whole number from 1
#   built BUILD_DIR PROGRAM... stops unless the build holds each program
case ${1:-} in
-h | --help) awk 'NR > 3 && /^#/ { sub(/^# ?/, ""); print; next } NR > 3 { exit }' "$0"; exit 0 ;;
esac
wrong() {
    echo "$0: $1; usage: $(sed -n 's/^#   //p' "$0" | head -n 1)" >&2
    exit 2
}
whole_number() {
    case $1 in
    '' | *[!0-9]* | 0) wrong "$2 is a whole number from 1, not \"$1\"" ;;
    esac
}
built() {
    where=$1
    shift
    for program in "$@"; do
        [ -x "$where/$program" ] || {
            echo "$0: $where has no $program: build it first (cmake --preset default && cmake --build build/default), or name the build folder" >&2
            exit 2
        }
    done
}
