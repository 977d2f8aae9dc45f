# SPDX-FileCopyrightText: 2026 The ФАРТОЛЁТ developers
# SPDX-License-Identifier: GPL-3.0-or-later
# Sourced by the start-up benchmarks: the game and the floor measured in
# turns, and their figures, from two files of one line a round, a column a
# figure ("-" where a round gave none).
#   rounds_of N              runs "measure PROGRAM" N times for $game and $floor
#   line WHAT COLUMN UNIT    (reads $work/game and $work/floor)
# The two take turns at going first, so that neither gains by its place in
# the round. The ratio is the median of the rounds' own ratios: a round
# compares two starts a moment apart, which a shared machine's slower and
# quicker spells touch alike, where the medians of the two columns each
# take their spells as they fall.

rounds_of() {
    : >"$work/game"
    : >"$work/floor"
    i=0
    while [ "$i" -lt "$1" ]; do
        if [ $((i % 2)) -eq 0 ]; then
            measure "$game" >>"$work/game"
            measure "$floor" >>"$work/floor"
        else
            measure "$floor" >>"$work/floor"
            measure "$game" >>"$work/game"
        fi
        i=$((i + 1))
    done
}

# min median max of a column
stats() { cut -d' ' -f"$2" "$1" | grep -v -- '-' | sort -n | awk '{a[NR]=$1} END {
    if (NR == 0) { print "- - -"; exit }
    m = (NR % 2) ? a[(NR + 1) / 2] : (a[NR / 2] + a[NR / 2 + 1]) / 2
    print a[1], m, a[NR] }'; }

# the median of the rounds' ratios, game over floor, of a column
ratio() { paste -d' ' "$work/game" "$work/floor" | awk -v c="$1" -v n="$(head -n 1 "$work/game" | wc -w)" '
    $c != "-" && $(n + c) != "-" && $(n + c) > 0 { print $c / $(n + c) }' | sort -g | awk '{a[NR]=$1} END {
    if (NR == 0) { print 0; exit }
    print (NR % 2) ? a[(NR + 1) / 2] : (a[NR / 2] + a[NR / 2 + 1]) / 2 }'; }

line() {
    g=$(stats "$work/game" "$2")
    f=$(stats "$work/floor" "$2")
    echo "$g $f $(ratio "$2")" | awk -v what="$1" -v unit="$3" '{
        printf "%-26s game %s / %s / %s %s   floor %s / %s / %s %s   ratio %.2f\n",
               what, $1, $2, $3, unit, $4, $5, $6, unit, $7 }'
}
