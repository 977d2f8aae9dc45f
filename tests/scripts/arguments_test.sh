#!/bin/sh
# SPDX-FileCopyrightText: 2026 The ФАРТОЛЁТ developers
# SPDX-License-Identifier: GPL-3.0-or-later
# Every command of the project answers --help with its usage, and a wrong
# argument with one line and status 2, before it starts any work. Stand-ins
# for cmake, ctest and dpkg-query keep a command that went on anyway short
# and harmless.
#   arguments_test.sh SOURCE_DIR
set -eu
source=$(cd "$1" && pwd)
work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT
mkdir "$work/bin"
printf '#!/bin/sh\nexit 0\n' >"$work/bin/cmake"
cp "$work/bin/cmake" "$work/bin/ctest"
printf '#!/bin/sh\nshift 2\nfor p; do printf " ii %%s " "$p"; done\n' >"$work/bin/dpkg-query"
chmod +x "$work/bin"/*
passed=0
failed=0

# STATUS|COMMAND: 0 for a usage on standard output, 2 for one line on
# standard error.
while IFS='|' read -r expected command; do
    status=0
    # shellcheck disable=SC2086
    (cd "$work" && PATH="$work/bin:$PATH" FARTOLET_BUILD_DIR=$work/build timeout 60 \
        "$source"/$command >"$work/out" 2>"$work/err" </dev/null) || status=$?
    name=${command%% *}
    why=""
    [ "$status" -eq "$expected" ] || why="status $status, not $expected"
    if [ "$expected" -eq 0 ]; then
        grep -q "$name" "$work/out" || why="$why; no usage naming $name"
    else
        [ ! -s "$work/out" ] || why="$why; it printed on standard output"
        [ "$(wc -l <"$work/err")" -eq 1 ] || why="$why; not one line"
    fi
    ! grep -q Traceback "$work/err" || why="$why; a traceback"
    if [ -n "$why" ]; then
        echo "FAIL: $command: ${why#; }" >&2
        sed 's/^/    /' "$work/out" "$work/err" | head -n 20 >&2
        failed=$((failed + 1))
    else
        passed=$((passed + 1))
    fi
done <<'ROWS'
0|scripts/test --help
2|scripts/test --jobs 2
0|scripts/play --help
2|scripts/play now
0|scripts/setup --help
2|scripts/setup everything
2|scripts/setup play test
0|scripts/fuzz --help
2|scripts/fuzz -5
0|scripts/mutants --help
2|scripts/mutants --jobs
2|scripts/mutants --jobs many
2|scripts/mutants --sample -3
2|scripts/mutants --colour
0|scripts/mutate --help
2|scripts/mutate --list --sample -3 scripts/mutate
2|scripts/mutate --list game/none.cpp
0|scripts/on-debian --help
2|scripts/on-debian --all
0|bench/window.sh --help
2|bench/window.sh build/default 0
2|bench/window.sh nowhere
2|bench/window.sh build/default 60 more
0|bench/startup.sh --help
2|bench/startup.sh nowhere
2|bench/startup.sh build/default many
0|bench/startup_wayland.sh --help
2|bench/startup_wayland.sh nowhere
0|bench/tick.sh --help
2|bench/tick.sh
2|bench/tick.sh mir
2|bench/tick.sh x11 nowhere
2|bench/tick.sh wayland build/default 60 0
0|bench/tick_instructions.sh --help
2|bench/tick_instructions.sh
2|bench/tick_instructions.sh x11 build/default 30 10
2|bench/tick_instructions.sh x11 nowhere
0|bench/screen_reader.sh --help
2|bench/screen_reader.sh
2|bench/screen_reader.sh build/default
2|bench/screen_reader.sh nowhere Tab Return
ROWS
echo "arguments: $passed passed, $failed failed"
[ "$failed" -eq 0 ]
