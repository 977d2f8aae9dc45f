#!/bin/sh
# SPDX-FileCopyrightText: 2026 The ФАРТОЛЁТ developers
# SPDX-License-Identifier: GPL-3.0-or-later
# Start-up of the game against the floor under Wayland, on a headless weston
# of its own. The two take turns, ROUNDS times each. For each, commit_watch
# times from exec to the first commit of a surface with a buffer, from the
# program's own protocol log, and reads the peak resident memory. Prints
# minimum, median and maximum, and the median of the rounds' ratios
# (report.sh).
#   bench/startup_wayland.sh [BUILD_DIR] [ROUNDS]    (build/default, 25)
# Needs weston and qt6-wayland. Every wait is bounded.
set -eu
. "$(dirname "$0")/arguments.sh"
[ $# -le 2 ] || wrong "at most two arguments"
build=${1:-build/default}
rounds=${2:-25}
whole_number "$rounds" ROUNDS
built "$build" app/fartolet bench/startup_floor bench/commit_watch
game=$(realpath "$build/app/fartolet")
floor=$(realpath "$build/bench/startup_floor")
watch=$(realpath "$build/bench/commit_watch")
. "$(dirname "$0")/report.sh"

. "$(dirname "$0")/own_weston.sh"

measure() { (cd "$work" && timeout 30 "$watch" "$1" 2>/dev/null) || echo "- -"; }

rounds_of "$rounds"

echo "$rounds rounds each on weston, minimum / median / maximum:"
line "exec to first commit" 1 ms
line "peak resident memory" 2 KiB
