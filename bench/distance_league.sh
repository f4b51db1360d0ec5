#!/usr/bin/env bash
# The distances of the README's field at 13 cards, a league and its --distance section in one
# run: tarnleague -c13 --games GAMES --seed 1 --gauntlet --distance DEALS on JOBS workers,
# exact random match matchp1 matchm1 t000 t001 t010 t100 t101 t200, with the tarnleague of
# each build directory in turn, each into a fresh directory, ROUNDS times. Prints each
# build's median wall time, its user and system seconds, the ratio of the medians and the
# load, and checks that the reports are the same but for the table of move times.
# Usage: bench/distance_league.sh BEFORE_DIR AFTER_DIR [ROUNDS]
#   JOBS (default 15), GAMES (default 200), DEALS (default 40).
set -euo pipefail
before=$(realpath "$1")
after=$(realpath "$2")
rounds=${3:-1}
jobs=${JOBS:-15}
games=${GAMES:-200}
deals=${DEALS:-40}
work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT
players=(exact random match matchp1 matchm1 t000 t001 t010 t100 t101 t200)
load=$(cut -d' ' -f1-3 /proc/loadavg)

median() { sort -g | awk '{v[NR] = $1} END {print v[int((NR + 1) / 2)]}'; }

for r in $(seq "$rounds"); do
  for side in before after; do
    dir=${!side}
    /usr/bin/time -f "%e %U %S" -o "$work/time" "$dir/tarnleague" -c13 --games "$games" \
      --seed 1 -j"$jobs" --gauntlet --distance "$deals" --out "$work/run" "${players[@]}" \
      > "$work/report.$side" 2> /dev/null
    read -r wall user sys < "$work/time"
    echo "$wall" >> "$work/wall.$side"
    echo "$side round $r: $wall s wall, $user s user, $sys s system"
    rm -rf "$work/run"
  done
  cmp -s <(sed '/^What each player/,/^$/d' "$work/report.before") \
    <(sed '/^What each player/,/^$/d' "$work/report.after") ||
    { echo "reports differ in round $r"; exit 1; }
done
b=$(median < "$work/wall.before")
a=$(median < "$work/wall.after")
echo "-c13 --games $games --distance $deals -j$jobs, $((10 * games * 2)) games, median of $rounds"
echo "before $b s, after $a s: $(awk -v b="$b" -v a="$a" 'BEGIN {printf "%.2f", b / a}') x"
echo "load average before: $load, after: $(cut -d' ' -f1-3 /proc/loadavg)"
echo "reports: the same but for the table of move times"
