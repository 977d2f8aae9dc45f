#!/bin/sh
# SPDX-FileCopyrightText: 2026 The ФАРТОЛЁТ developers
# SPDX-License-Identifier: GPL-3.0-or-later
# The spinning tick against its floor in instructions, which do not swing
# with the machine's load as CPU time does: window_bench and tick_floor run
# under callgrind for a short and a long spin, and the difference of the
# two runs' instructions, over the difference of their ticks, is the cost of
# one tick, start-up and ending left out.
#   bench/tick_instructions.sh x11|wayland [BUILD_DIR] [SHORT] [LONG]    (build/default, 10, 30)
# Needs valgrind, and xvfb or weston.
set -eu
. "$(dirname "$0")/arguments.sh"
[ $# -ge 1 ] && [ $# -le 4 ] || wrong "one to four arguments"
platform=$1
case $platform in x11 | wayland) ;; *) wrong "x11 or wayland, not \"$platform\"" ;; esac
build=${2:-build/default}
short=${3:-10}
long=${4:-30}
whole_number "$short" SHORT
whole_number "$long" LONG
[ "$long" -gt "$short" ] || wrong "LONG is to be longer than SHORT"
built "$build" bench/window_bench bench/tick_floor
command -v valgrind >/dev/null 2>&1 || { echo "$0: needs valgrind (scripts/setup test installs it)" >&2; exit 1; }
bench=$(realpath "$build/bench/window_bench")
floor=$(realpath "$build/bench/tick_floor")
. "$(dirname "$0")/own_display.sh"

# run NAME PROGRAM SECONDS: "INSTRUCTIONS TICKS"
run() {
    (cd "$work" && timeout $(($3 * 4 + 300)) valgrind --tool=callgrind --callgrind-out-file="$work/$1.$3.out" \
        "$2" "$3" >"$work/$1.$3.txt" 2>"$work/$1.$3.log") || true
    instructions=$(grep -m1 '^summary:' "$work/$1.$3.out" | awk '{print $2}')
    ticks=$(grep -Eo '[0-9]+ ticks' "$work/$1.$3.txt" | awk '{print $1}')
    echo "${instructions:-0} ${ticks:-0}"
}
runs=""
for name in game floor; do
    program=$bench
    [ "$name" = game ] || program=$floor
    run "$name" "$program" "$short" >"$work/$name.short" &
    runs="$runs $!"
    run "$name" "$program" "$long" >"$work/$name.long" &
    runs="$runs $!"
done
# shellcheck disable=SC2086
wait $runs # not the display server, which runs to the end
per_tick() { paste -d' ' "$work/$1.short" "$work/$1.long" | awk '$4 > $2 { printf "%.0f", ($3 - $1) / ($4 - $2) }'; }
g=$(per_tick game)
f=$(per_tick floor)
echo "$g $f" | awk -v p="$platform" '{ printf "%s: game %d, floor %d instructions per tick, ratio %.2f\n",
    p, $1, $2, ($2 > 0 ? $1 / $2 : 0) }'
