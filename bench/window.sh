#!/bin/sh
# SPDX-FileCopyrightText: 2026 The ФАРТОЛЁТ developers
# SPDX-License-Identifier: GPL-3.0-or-later
# The spinning window on an Xvfb display of its own: the tick as the timer
# drives it, to the flushed frame, the tick period, and the CPU per tick.
#   bench/window.sh [BUILD_DIR] [SECONDS]    (build/default, 60)
# Needs xvfb (apt-get install xvfb).
set -eu
. "$(dirname "$0")/arguments.sh"
[ $# -le 2 ] || wrong "at most two arguments"
build=${1:-build/default}
seconds=${2:-60}
whole_number "$seconds" SECONDS
built "$build" bench/window_bench
bench=$(realpath "$build/bench/window_bench")
. "$(dirname "$0")/own_xvfb.sh"
cd "$work"
QT_QPA_PLATFORM=xcb timeout $((seconds + 30)) "$bench" "$seconds" 2>/dev/null
