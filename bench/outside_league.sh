#!/usr/bin/env bash
# A league's speed with an outside player: an example player of the player protocol (the C
# one, or with PLAYER=python the Python one) against t000 at 13 cards, seed 1, on each worker
# count of JOBS (default "1 15"), ROUNDS times each (default 3, the counts taking turns),
# every run into a fresh directory. Each worker has about the same work: 10,000 start states
# a worker (both seats: 20,000 games), all 134456 of them when that is more. Prints for each
# count the median time, games per second, games per second per worker and the parallel
# efficiency against one worker (games/s with N over N times games/s with 1), with the load
# average before and after; and the CPU time a game takes (user and system, the league's
# processes and its players together) with its efficiency (a game's CPU time with 1 worker
# over that with N), which the machine's other work does not move. Checks that every run of a
# count reports alike (time values aside).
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
    /usr/bin/time -f '%e %U %S' -o "$work/time" "$binary" --games "$n" --seed 1 -c13 -j"$j" \
      --engine "$engine" --out "$work/run" example t000 >"$work/report.$j.$r" 2>/dev/null
    rm -rf "$work/run"
    read -r elapsed user system <"$work/time"
    echo "$elapsed" >>"$work/seconds.$j"
    awk -v u="$user" -v s="$system" 'BEGIN {print u + s}' >>"$work/cpu.$j"
    cmp -s <(untimed "$work/report.$j.$r") <(untimed "$work/report.$j.1") ||
      { echo "reports differ: -j$j round $r"; exit 1; }
  done
done

echo "the ${PLAYER:-c} example against t000, 13 cards, median of $rounds runs, on $(nproc) processors;"
echo "load average before: $load, after: $(cut -d' ' -f1-3 /proc/loadavg)"
printf '%8s %8s %9s %10s %19s %11s %14s %11s\n' workers games seconds games/s \
  "games/s per worker" efficiency "CPU us a game" "CPU effic."
base="" cpuBase=""
for j in $jobs; do
  s=$(median <"$work/seconds.$j")
  c=$(median <"$work/cpu.$j")
  games=$((2 * $(states "$j")))
  [ -n "$base" ] || base=$(awk -v s="$s" -v g="$games" -v j="$j" 'BEGIN {print g / s / j}')
  [ -n "$cpuBase" ] || cpuBase=$(awk -v c="$c" -v g="$games" 'BEGIN {print c / g}')
  awk -v s="$s" -v c="$c" -v j="$j" -v n="$games" -v b="$base" -v cb="$cpuBase" 'BEGIN {
    printf "%8d %8d %9.2f %10.0f %19.0f %10.1f%% %14.1f %10.1f%%\n", j, n, s, n / s, n / s / j,
      100 * n / s / j / b, 1e6 * c / n, 100 * cb / (c / n) }'
done
