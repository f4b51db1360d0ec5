#!/usr/bin/env bash
# How often the report's 95% intervals of a sampled league hold the league's exact figures:
# plays the league of every start state once, then the same players sampled (--games GAMES)
# on SEEDS seeds, and counts, over the players and pairs of every seed, the intervals that
# hold the exact value: joint Elo, Elo and mean point difference against the field, Elo of
# each pair, the mean point difference of each pair, and the results of both equilibria (whose
# intervals are those of the verdict's resamples). Each target should come out near 95%.
# With GAUNTLET=1 the samples are gauntlets of the first player instead: its rows against the
# field (whose exact values are the round robin's) and the rows of its pairs are counted (a
# gauntlet's joint fit rests on other games than the round robin's, so it is not).
# Usage: bench/interval_coverage.sh TARNLEAGUE [SEEDS] [GAMES] [CARDS] [JOBS] [PLAYERS...]
#   defaults: 100 seeds, 1000 games, 13 cards, 4 jobs, the README's ten players. The exact
#   league is kept in $WORK (default /tmp/interval-coverage) and played again only when its
#   report is not there.
set -euo pipefail
league=$(cd "$(dirname "${1:?usage: bench/interval_coverage.sh TARNLEAGUE [SEEDS] [GAMES] [CARDS] [JOBS] [PLAYERS...]}")" && pwd)/$(basename "$1")
seeds=${2:-100} games=${3:-1000} cards=${4:-13} jobs=${5:-4}
shift $(( $# < 5 ? $# : 5 ))
players=("$@")
[ ${#players[@]} -gt 0 ] || players=(random match matchp1 matchm1 t000 t001 t010 t100 t101 t200)
work=${WORK:-/tmp/interval-coverage}
mkdir -p "$work"
exact="$work/exact-c$cards-$(IFS=-; echo "${players[*]}").csv"
if [ ! -s "$exact" ]; then
  rm -rf "$work/exact"
  "$league" --all -c"$cards" -j"$jobs" --logs none --progress-every 0 --csv --out "$work/exact" \
    "${players[@]}" > "$exact.tmp" 2> /dev/null
  mv "$exact.tmp" "$exact"
fi
gauntlet=()
[ "${GAUNTLET:-0}" = 1 ] && gauntlet=(--gauntlet)
for seed in $(seq "$seeds"); do
  rm -rf "$work/sample"
  "$league" "${gauntlet[@]}" --games "$games" --seed "$seed" -c"$cards" -j"$jobs" --logs none \
    --progress-every 0 --csv --out "$work/sample" "${players[@]}" 2> /dev/null |
    sed "s/^/$seed,/"
done > "$work/samples.csv"
rm -rf "$work/sample"
# Lines of comment (the verdict) are passed over; a row is keyed by player and opponent. A
# gauntlet's challenger is the one row against the field with no rank.
awk -F, -v seeds="$seeds" -v gauntlet="${GAUNTLET:-0}" '
  function column(name) { return index_of[name] }
  FNR == NR {
    if ($0 ~ /^#/) next
    if (!named) { for (i = 1; i <= NF; i++) index_of[$i] = i; named = 1; next }
    key = $(column("player")) "," $(column("opponent"))
    for (name in index_of) exact[key, name] = $(index_of[name])
    next
  }
  {
    line = substr($0, index($0, ",") + 1)
    if (line ~ /^#/ || line ~ /^rank,/) next
    n = split(line, cell, ",")
    key = cell[column("player")] "," cell[column("opponent")]
    pair = cell[column("opponent")] != ""
    field = !pair && (gauntlet != 1 || cell[column("rank")] == "")
    count("joint Elo", key, "joint_elo", "joint_low", "joint_high", field && gauntlet != 1)
    count("Elo against the field", key, "elo", "elo_low", "elo_high", field)
    count("mean point difference against the field", key, "mean_diff", "diff_low", "diff_high", field)
    count("Elo of a pair", key, "elo", "elo_low", "elo_high", pair)
    count("mean point difference of a pair", key, "mean_diff", "diff_low", "diff_high", pair)
    count("equilibrium result on points", key, "eq_result", "eq_low", "eq_high", field)
    count("equilibrium result on score", key, "eq_score_result", "eq_score_low", "eq_score_high", field)
  }
  function count(what, key, value, low, high, wanted) {
    if (!wanted || cell[column(low)] == "" || exact[key, value] == "") return
    if (!(what in seen)) order[++kinds] = what
    seen[what]++
    if (exact[key, value] + 0 >= cell[column(low)] + 0 && exact[key, value] + 0 <= cell[column(high)] + 0)
      held[what]++
  }
  END {
    printf "%d seeds; 95%% intervals holding the exact value:\n", seeds
    for (k = 1; k <= kinds; k++)
      printf "  %-39s %5.1f%% of %d\n", order[k], 100 * held[order[k]] / seen[order[k]], seen[order[k]]
  }' "$exact" "$work/samples.csv"
