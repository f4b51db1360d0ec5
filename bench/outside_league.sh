#!/usr/bin/env bash
# A league's speed with an outside player: an example player of the player protocol (the C
# one, or with PLAYER=python the Python one) against t000 at 13 cards, seed 1, on each worker
# count of JOBS (default "1 15"), ROUNDS times each (default 3, the counts taking turns),
# every run into a fresh directory. Each worker has about the same work: 10,000 start states
# a worker (both seats: 20,000 games), all 134456 of them when that is more. Prints for each
# count the median time, games per second, games per second per worker and the parallel
# efficiency against one worker (games/s with N over N times games/s with 1), with the load
# average before and after; checks that every run of a count reports alike (time values
# aside).
# Usage: bench/outside_league.sh [TARNLEAGUE_BINARY] [ROUNDS]
set -euo pipefail
binary=$(realpath "${1:-build/dev/tarnleague}")
rounds=${2:-3}
jobs=${JOBS:-1 15}
source_dir=$(cd "$(dirname "$0")/.." && pwd)
case ${PLAYER:-c} in
  c) engine="name=example cmd=$(dirname "$binary")/examples/randomplayer" ;;
  python) engine="name=example cmd=python3 arg=$source_dir/examples/randomplayer.py" ;;
  *) echo "PLAYER is c or python" >&2; exit 2 ;;
esac
work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT
load=$(cut -d' ' -f1-3 /proc/loadavg)

median() { sort -g | awk '{v[NR] = $1} END {print v[int((NR + 1) / 2)]}'; }
states() { echo $(($1 * 10000 > 134456 ? 134456 : $1 * 10000)); }
untimed() { sed '/^What each player/,/^$/d' "$1"; }

for r in $(seq "$rounds"); do
  for j in $jobs; do
    n=$(states "$j")
    start=$(date +%s%N)
    "$binary" --games "$n" --seed 1 -c13 -j"$j" --engine "$engine" --out "$work/run" \
      example t000 >"$work/report.$j.$r" 2>/dev/null
    end=$(date +%s%N)
    rm -rf "$work/run"
    awk -v ns=$((end - start)) 'BEGIN {printf "%.3f\n", ns / 1e9}' >>"$work/seconds.$j"
    cmp -s <(untimed "$work/report.$j.$r") <(untimed "$work/report.$j.1") ||
      { echo "reports differ: -j$j round $r"; exit 1; }
  done
done

echo "the ${PLAYER:-c} example against t000, 13 cards, median of $rounds runs, on $(nproc) processors;"
echo "load average before: $load, after: $(cut -d' ' -f1-3 /proc/loadavg)"
printf '%8s %8s %10s %12s %20s %11s\n' workers games seconds games/s "games/s per worker" efficiency
base=""
for j in $jobs; do
  s=$(median <"$work/seconds.$j")
  games=$((2 * $(states "$j")))
  [ -n "$base" ] || base=$(awk -v s="$s" -v g="$games" -v j="$j" 'BEGIN {print g / s / j}')
  awk -v s="$s" -v j="$j" -v n="$games" -v b="$base" 'BEGIN {
    printf "%8d %8d %10.2f %12.0f %20.0f %10.1f%%\n", j, n, s, n / s, n / s / j, 100 * n / s / j / b }'
done
