#!/bin/sh
# SPDX-FileCopyrightText: 2026 The ФАРТОЛЁТ developers
# SPDX-License-Identifier: GPL-3.0-or-later
# scripts/mutants with runs side by side, on a small tree of its own and
# with stand-ins for cmake and ctest: where the tests fail before any
# change, the run ends with the line that a single run gives, and no
# traceback.
#   mutants_test.sh SOURCE_DIR
set -eu
source=$(cd "$1" && pwd)
work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT
fail() { echo "FAIL: $*" >&2; sed 's/^/    /' "$work/out" >&2 2>/dev/null || true; exit 1; }

tree=$work/tree
mkdir -p "$tree/scripts" "$tree/game" "$work/bin"
cp "$source/scripts/mutants" "$source/scripts/mutate" "$tree/scripts/"
printf 'int one(int x) { return x + 1; }\nint two(int x) { return x * 2; }\n' >"$tree/game/rules.cpp"
git -C "$tree" init -q
printf '#!/bin/sh\nexit 0\n' >"$work/bin/cmake"
printf '#!/bin/sh\necho "[  FAILED  ] Rules.AddsOne"\nexit 1\n' >"$work/bin/ctest"
chmod +x "$work/bin/cmake" "$work/bin/ctest"

status=0
PATH="$work/bin:$PATH" FARTOLET_BUILD_DIR=$work/build "$tree/scripts/mutants" --jobs 2 game \
    >"$work/out" 2>&1 </dev/null || status=$?
[ "$status" -eq 1 ] || fail "status $status, not 1"
! grep -q Traceback "$work/out" || fail "a traceback"
[ "$(tail -n 1 "$work/out")" = "mutate: the tests of game/ fail (Rules.AddsOne) before any change, so no mutant could be scored; nothing was tried" ] ||
    fail "the last line is not the single run's"
grep -q "^scripts/mutants: run 1 of 2 stopped without a score" "$work/out" || fail "the run that stopped is not named"
! grep -q 'mutation score' "$work/out" || fail "a score was printed"
[ ! -e "$work/build/mutants/mutants.json" ] || fail "results were written"
echo "mutants side by side: 1 passed, 0 failed"
