#!/usr/bin/env bash
# tarnstat --verify of a league's logs on one worker process and on JOBS of them: the median
# time of ROUNDS verifications each (taking turns, output to a file), and whether the two
# reports are the same bytes.
# Without DIR, the league is made with the tarnleague beside TARNSTAT: 13 cards, the first
# GAMES start states of seed 1 for every pair of t000 t010 match random (6 pairs, 2 x GAMES
# games a pair).
# Usage: bench/tarnstat_verify_jobs.sh TARNSTAT [JOBS] [ROUNDS] [GAMES] [DIR]
set -euo pipefail
tarnstat=$(realpath "$1")
jobs=${2:-15}
rounds=${3:-3}
games=${4:-100000}
work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT

dir=${5:-}
if [ -z "$dir" ]; then
  dir=$work/league
  "$(dirname "$tarnstat")/tarnleague" --games "$games" -c13 --seed 1 -j "$jobs" --out "$dir" \
    t000 t010 match random > /dev/null 2>&1
fi
logs=("$dir"/*.log)
echo "league: ${#logs[@]} logs, $(cat "${logs[@]}" | wc -c) bytes, $(cat "${logs[@]}" | grep -c '^FINAL_SCORE') games"

# Verifies the logs on $1 workers into $2; prints the seconds it took.
run() {
  local start end
  start=$(date +%s%N)
  "$tarnstat" --verify -j "$1" "${logs[@]}" > "$2"
  end=$(date +%s%N)
  echo "scale=3; ($end - $start) / 1000000000" | bc
}

median() { sort -n | awk '{ v[NR] = $1 } END { print v[int((NR + 1) / 2)] }'; }

one=() many=()
for ((r = 1; r <= rounds; r++)); do
  one+=("$(run 1 "$work/one.txt")")
  many+=("$(run "$jobs" "$work/many.txt")")
done
t1=$(printf '%s\n' "${one[@]}" | median)
tn=$(printf '%s\n' "${many[@]}" | median)
echo "-j1: ${one[*]} s (median $t1 s)"
echo "-j$jobs: ${many[*]} s (median $tn s)"
echo "speed-up: $(echo "scale=2; $t1 / $tn" | bc) x"
if cmp -s "$work/one.txt" "$work/many.txt"; then
  echo "reports: the same bytes ($(wc -l < "$work/one.txt") lines)"
else
  echo "reports: DIFFERENT"
  exit 1
fi
