#!/bin/sh
# SPDX-FileCopyrightText: 2026 The ФАРТОЛЁТ developers
# SPDX-License-Identifier: GPL-3.0-or-later
# Start-up of the game against the floor, a minimal Qt program with the same
# kinds of controls, on an Xvfb display of its own without a window manager.
# The two take turns, ROUNDS times each. For each, startup_watch times from
# exec to the first MapNotify and to the first paint of the green client
# area, from X events, and reads the peak resident memory. Prints minimum,
# median and maximum, and the median of the rounds' ratios (report.sh);
# then the wake-ups of the standing game.
#   bench/startup.sh [BUILD_DIR] [ROUNDS]    (build/default, 25)
# Needs xvfb (apt-get install xvfb). Every wait is bounded.
set -eu
. "$(dirname "$0")/arguments.sh"
[ $# -le 2 ] || wrong "at most two arguments"
build=${1:-build/default}
rounds=${2:-25}
whole_number "$rounds" ROUNDS
built "$build" app/fartolet bench/startup_floor bench/startup_watch
game=$(realpath "$build/app/fartolet")
floor=$(realpath "$build/bench/startup_floor")
watch=$(realpath "$build/bench/startup_watch")
. "$(dirname "$0")/own_xvfb.sh"
. "$(dirname "$0")/report.sh"

# A point of the green client area, below the menu bar and beside the title.
measure() { (cd "$work" && timeout 30 "$watch" 5 40 "$1" 2>/dev/null) || echo "- - -"; }

rounds_of "$rounds"

echo "$rounds rounds each, minimum / median / maximum:"
line "exec to first map" 1 ms
line "exec to first green paint" 2 ms
line "peak resident memory" 3 KiB

# Wake-ups of the standing game: context switches of all its threads in 5 s.
(cd "$work" && exec "$game") >/dev/null 2>&1 &
pid=$!
sleep 2
switches() { cat /proc/"$pid"/task/*/status 2>/dev/null | awk '/ctxt_switches/ {n += $2} END {print n + 0}'; }
before=$(switches)
sleep 5
after=$(switches)
kill "$pid" 2>/dev/null || true
wait "$pid" 2>/dev/null || true
echo "wake-ups of the standing game: $((after - before)) context switches in 5 s"
