# SPDX-FileCopyrightText: 2026 The ФАРТОЛЁТ developers
# SPDX-License-Identifier: GPL-3.0-or-later
# Sourced by the start-up benchmarks: the game and the floor measured in
# turns, and their figures, from two files of one line a round, a column a
# figure ("-" where a round gave none).
#   rounds_of N              runs "measure PROGRAM" N times for $game and $floor
#   line WHAT COLUMN UNIT    (reads $work/game and $work/floor)

rounds_of() {
    : >"$work/game"
    : >"$work/floor"
    i=0
    while [ "$i" -lt "$1" ]; do
        measure "$game" >>"$work/game"
        measure "$floor" >>"$work/floor"
        i=$((i + 1))
    done
}

# min median max of a column
stats() { cut -d' ' -f"$2" "$1" | grep -v -- '-' | sort -n | awk '{a[NR]=$1} END {
    if (NR == 0) { print "- - -"; exit }
    m = (NR % 2) ? a[(NR + 1) / 2] : (a[NR / 2] + a[NR / 2 + 1]) / 2
    print a[1], m, a[NR] }'; }

line() {
    g=$(stats "$work/game" "$2")
    f=$(stats "$work/floor" "$2")
    echo "$g $f" | awk -v what="$1" -v unit="$3" '{
        printf "%-26s game %s / %s / %s %s   floor %s / %s / %s %s   ratio %.2f\n",
               what, $1, $2, $3, unit, $4, $5, $6, unit, ($5 > 0 ? $2 / $5 : 0) }'
}
