# SPDX-FileCopyrightText: 2026 The ФАРТОЛЁТ developers
# SPDX-License-Identifier: GPL-3.0-or-later
# Sourced by the other scripts, after they have gone to the project's root:
# runs one phase of the work with its output in a log file, and prints one
# line for it. A failure prints the end of that phase's log and stops; an
# interrupt (Ctrl-C) lets the phase's command end as it will, then stops
# with one line.
#   phase NAME COMMAND...     (the log is $builds/logs/NAME.log)
#
# The builds go to $FARTOLET_BUILD_DIR, build/ in the checkout unless told:
# one folder a configure preset (default, play, asan, fuzz), and the logs.

builds=${FARTOLET_BUILD_DIR:-build}
logs=$builds/logs

# Ctrl-C reaches every program of the terminal's foreground group at once:
# cmake, make and the tests end on it, and the script must not take that for
# success. A command run through `shielded` is out of its reach.
interrupted=""
told=""
trap 'interrupted=yes' INT

# Stops at once, in one line, where the builds cannot be written.
need_writable_builds() {
    probe=$builds
    while [ ! -e "$probe" ]; do
        probe=$(dirname "$probe")
    done
    if [ ! -w "$probe" ]; then
        if [ -z "${FARTOLET_BUILD_DIR:-}" ]; then
            echo "$(pwd) is read-only: set FARTOLET_BUILD_DIR to a folder that can be written, for example FARTOLET_BUILD_DIR=\$HOME/.cache/fartolet $0" >&2
        else
            echo "FARTOLET_BUILD_DIR=$builds cannot be written: choose another folder" >&2
        fi
        exit 1
    fi
}

phase() {
    name=$1
    shift
    need_writable_builds
    mkdir -p "$logs"
    log="$logs/$(echo "$name" | tr ' ' '-').log"
    rm -f "$log"
    started=$(date +%s)
    status=0
    if [ "$1" = shielded ]; then
        # Its line on Ctrl-C goes to the terminal, through descriptor 3.
        "$@" 3>&2 >"$log" 2>&1 || status=$?
    else
        "$@" >"$log" 2>&1 || status=$?
    fi
    if [ -n "$interrupted" ]; then
        [ -n "$told" ] || echo "$name: interrupted after $(($(date +%s) - started)) s; the next run goes on from here" >&2
        exit 130
    fi
    if [ "$status" -eq 0 ]; then
        summary=$(phase_summary "$log")
        echo "$name: done in $(($(date +%s) - started)) s${summary:+, $summary}"
    else
        echo "$name: FAILED after $(($(date +%s) - started)) s; the end of $log:" >&2
        [ ! -f "$log" ] || tail -n 40 "$log" >&2
        exit 1
    fi
}

# Runs a command in a process group of its own, where Ctrl-C does not reach
# it, and waits for it to end however often Ctrl-C is pressed: a package
# installation that has begun is never cut off half-way. The first Ctrl-C
# says so at once, in one line on descriptor 3 (see phase).
#   phase NAME shielded COMMAND...
shielded() {
    perl -e 'setpgrp(0, 0); exec { $ARGV[0] } @ARGV or die "$ARGV[0]: $!\n"' "$@" </dev/null 3>&- &
    shielded_pid=$!
    while :; do
        shielded_status=0
        wait "$shielded_pid" || shielded_status=$?
        if [ -n "$interrupted" ] && [ -z "$told" ]; then
            echo "$name: interrupted; what has begun is left to finish first, then this stops; the next run goes on from there" >&3
            told=yes
        fi
        # A wait that a trapped Ctrl-C cut short leaves the command running.
        kill -0 "$shielded_pid" 2>/dev/null || return "$shielded_status"
    done
}

# The line of a log worth repeating: CTest's count of passed tests.
phase_summary() {
    grep -Eo '[0-9]+% tests passed, [0-9]+ tests failed out of [0-9]+' "$1" | tail -n 1 || true
}
