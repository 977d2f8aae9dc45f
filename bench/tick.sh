#!/bin/sh
# SPDX-FileCopyrightText: 2026 The ФАРТОЛЁТ developers
# SPDX-License-Identifier: GPL-3.0-or-later
# The spinning tick against its floor: window_bench (the real window, its
# own timer) and tick_floor (three labels taking reel pictures on a 100 ms
# timer) run side by side, pinned to the same core, for SECONDS, ROUNDS
# times, on an X server or a weston of their own. Prints the CPU per tick of
# each and their ratio, round by round, then the median ratio.
#   bench/tick.sh x11|wayland [BUILD_DIR] [SECONDS] [ROUNDS]    (build/default, 60, 6)
# Needs xvfb or weston, and taskset (util-linux).
set -eu
. "$(dirname "$0")/arguments.sh"
[ $# -ge 1 ] && [ $# -le 4 ] || wrong "one to four arguments"
platform=$1
case $platform in x11 | wayland) ;; *) wrong "x11 or wayland, not \"$platform\"" ;; esac
build=${2:-build/default}
seconds=${3:-60}
rounds=${4:-6}
whole_number "$seconds" SECONDS
whole_number "$rounds" ROUNDS
built "$build" bench/window_bench bench/tick_floor
bench=$(realpath "$build/bench/window_bench")
floor=$(realpath "$build/bench/tick_floor")
. "$(dirname "$0")/own_display.sh"
core=$(($(nproc) - 1))
cpu_of() { awk '/CPU of the process/ {print $(NF - 3)}' "$1"; }

: >"$work/ratios"
i=0
while [ "$i" -lt "$rounds" ]; do
    i=$((i + 1))
    (cd "$work" && timeout $((seconds + 30)) taskset -c "$core" "$bench" "$seconds" >"$work/game.out" 2>/dev/null) &
    game=$!
    (cd "$work" && timeout $((seconds + 30)) taskset -c "$core" "$floor" "$seconds" >"$work/floor.out" 2>/dev/null) &
    lowest=$!
    wait "$game" "$lowest" || true
    g=$(cpu_of "$work/game.out")
    f=$(cpu_of "$work/floor.out")
    echo "$g $f" | awk -v round="$i" '{ printf "round %d: game %.3f ms, floor %.3f ms per tick, ratio %.2f\n",
        round, $1, $2, ($2 > 0 ? $1 / $2 : 0) }'
    echo "$g $f" | awk '$2 > 0 { print $1 / $2 }' >>"$work/ratios"
done
sort -n "$work/ratios" | awk -v p="$platform" '{a[NR]=$1} END { if (NR == 0) exit 1
    m = (NR % 2) ? a[(NR + 1) / 2] : (a[NR / 2] + a[NR / 2 + 1]) / 2
    printf "%s, %d rounds of %s s: median ratio %.2f (%.2f to %.2f)\n", p, NR, "'"$seconds"'", m, a[1], a[NR] }'
