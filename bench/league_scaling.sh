#!/usr/bin/env bash
# Parallel scaling of tarnleague on a fixed amount of work: the league of the payoff-matrix
# players t000, t001 and t010 at 13 cards over GAMES start states a pair (default 32768:
# 3 pairs x 32768 start states x 2 seats = 196,608 games), seed 1, played with each worker
# count of JOBS (default "1 8"), ROUNDS times each (default 3, the counts taking turns),
# every run into a fresh directory. Prints for each count the median time, games per second
# and games per second per worker, and the parallel efficiency against one worker
# (time with 1 / (N x time with N)); checks that every run's report is the same.
# Usage: bench/league_scaling.sh [TARNLEAGUE_BINARY] [ROUNDS]
set -euo pipefail
binary=$(realpath "${1:-build/dev/tarnleague}")
rounds=${2:-3}
jobs=${JOBS:-1 8}
games=${GAMES:-32768}
work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT
total=$((3 * games * 2))
load=$(cut -d' ' -f1-3 /proc/loadavg)

median() { sort -g | awk '{v[NR] = $1} END {print v[int((NR + 1) / 2)]}'; }

for r in $(seq "$rounds"); do
  for j in $jobs; do
    start=$(date +%s%N)
    "$binary" --games "$games" --seed 1 -c13 -j"$j" --out "$work/run" t000 t001 t010 \
      >"$work/report.$j.$r" 2>/dev/null
    end=$(date +%s%N)
    rm -rf "$work/run"
    awk -v ns=$((end - start)) 'BEGIN {printf "%.3f\n", ns / 1e9}' >>"$work/seconds.$j"
    cmp -s <(sed '/^What each player/,/^$/d' "$work/report.$j.$r") \
      <(sed '/^What each player/,/^$/d' "$work/report.$(echo $jobs | cut -d' ' -f1).1") ||
      { echo "reports differ: -j$j round $r"; exit 1; }
  done
done

echo "$total games (t000 t001 t010, 13 cards, $games start states a pair), median of $rounds runs,"
echo "on $(nproc) processors; load average before: $load, after: $(cut -d' ' -f1-3 /proc/loadavg)"
printf '%8s %10s %12s %20s %11s\n' workers seconds games/s "games/s per worker" efficiency
base=""
for j in $jobs; do
  s=$(median <"$work/seconds.$j")
  [ -n "$base" ] || base=$(awk -v s="$s" -v j="$j" 'BEGIN {print s * j}')
  awk -v s="$s" -v j="$j" -v n="$total" -v b="$base" 'BEGIN {
    printf "%8d %10.2f %12.0f %20.0f %10.1f%%\n", j, s, n / s, n / s / j, 100 * b / (j * s) }'
done
echo "reports: identical for every worker count"
