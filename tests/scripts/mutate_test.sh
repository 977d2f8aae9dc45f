#!/bin/sh
# SPDX-FileCopyrightText: 2026 The ФАРТОЛЁТ developers
# SPDX-License-Identifier: GPL-3.0-or-later
# The mutation runner on a tree of its own: it scores nothing when the tests
# fail before any change, it names the test that killed each mutant, a
# sample reaches every folder, and a wrong command line gets one line.
#   mutate_test.sh SCRIPTS/MUTATE
set -eu
mutate=$1
work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT
cd "$work"
fail() { echo "FAIL: $*" >&2; cat out >&2 2>/dev/null || true; exit 1; }
mkdir a b c
printf 'int one(int x) { return x + 1; }\n' >a/one.cpp
printf 'bool two(bool y) { return y && true; }\n' >b/two.cpp
printf 'int many() { return 1 + 2 + 3 + 4 + 5 + 6 + 7 + 8 + 9; }\n' >c/many.cpp
cp a/one.cpp a/one.cpp.orig

# A suite that fails on the tree as it is (a display taken, a flake) would
# count every mutant as killed.
if "$mutate" --build true --test 'echo "FAIL!  : Suite::shown() no display"; false' \
    --json r.json a/one.cpp b/two.cpp >out 2>&1; then
    fail "a failing suite was scored"
fi
grep -q 'before any change' out || fail "no word of the failing suite"
grep -q 'Suite::shown()' out || fail "the failing test is not named"
! grep -q 'mutation score' out || fail "a score was printed"
[ ! -e r.json ] || fail "a report was written"
cmp -s a/one.cpp a/one.cpp.orig || fail "the source was left changed"

# Each mutant of one() breaks "x + 1"; the test that notices is named.
"$mutate" --build true --json r.json \
    --test 'grep -q "x + 1" {file} || { echo "[  FAILED  ] One.AddsOne"; exit 1; }' a/one.cpp >out 2>&1 ||
    fail "the run failed"
python3 - <<'CHECK' || fail "the report does not name what killed each mutant"
import json
mutants = json.load(open("r.json"))["mutants"]
assert len(mutants) == 2, mutants
for m in mutants:
    assert m["status"] == "killed" and m["killed_by"] == "One.AddsOne", m
    assert "One.AddsOne" in m["output_tail"], m
CHECK
cmp -s a/one.cpp a/one.cpp.orig || fail "the source was left changed"

# Four drawn from three folders, of 2, 2 and 17 mutants: each folder gives
# one at the least, and the large one no more than its share.
"$mutate" --list --sample 4 a/one.cpp b/two.cpp c/many.cpp >out 2>&1 || fail "--list"
[ "$(wc -l <out)" -eq 4 ] || fail "not four mutants"
for folder in a b c; do
    grep -q "^$folder/" out || fail "the sample left out $folder/"
done
[ "$(grep -c '^c/' out)" -eq 1 ] || fail "the large folder took more than its share"

# A wrong command line is answered in one line, with status 2; the results
# of a run that stopped before it scored, missing, in one line too.
while IFS='|' read -r expected words; do
    status=0
    # shellcheck disable=SC2086
    "$mutate" $words >out 2>&1 || status=$?
    [ "$status" -eq "$expected" ] || fail "$words: status $status, not $expected"
    [ "$(wc -l <out)" -eq 1 ] || fail "$words: not one line"
    grep -q '^mutate: ' out || fail "$words: not mutate's own line"
done <<'ROWS'
2|--list --sample -3 a/one.cpp
2|--list --sample 0 a/one.cpp
2|--list --sample many a/one.cpp
2|--list a/none.cpp
2|--timeout -1 --build true --test true a/one.cpp
2|--build true --test true
2|--shard 3/2 --build true --test true a/one.cpp
2|--no-such-option a/one.cpp
1|--merge none.json
ROWS
"$mutate" --help >out 2>&1 || fail "--help"
grep -q '^usage: ' out || fail "--help gives no usage"
echo "mutation runner: 5 passed, 0 failed"
