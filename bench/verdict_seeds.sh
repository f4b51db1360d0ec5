#!/usr/bin/env bash
# The verdict of a small sample on many seeds: five players at five cards (random, match,
# t000, t100, t101), 200 start states a pair, seeds 1 .. SEEDS (default 30). Over every start
# state t101 is the strongest on points; a sample of 200 should name t101 or say which
# players it cannot tell apart, and name another player on hardly any seed. Prints each
# seed's points line, then the count of each kind; exits 1 when fewer than all seeds but one
# name t101 or say whom they cannot tell apart with t101 among them.
# Usage: bench/verdict_seeds.sh TARNLEAGUE [SEEDS] [JOBS]
set -euo pipefail
league=${1:?usage: bench/verdict_seeds.sh TARNLEAGUE [SEEDS] [JOBS]}
seeds=${2:-30} jobs=${3:-4}
work=$(mktemp -d /tmp/verdict-seeds.XXXXXX)
trap 'rm -rf "$work"' EXIT
named=0 untold=0 wrong=0
for seed in $(seq "$seeds"); do
  line=$("$league" --games 200 --seed "$seed" -c5 -j"$jobs" --logs none --progress-every 0 \
    --out "$work/s$seed" random match t000 t100 t101 2> /dev/null | head -n 1)
  echo "seed $seed: $line"
  case $line in
    "Strongest on points: t101,"*) named=$((named + 1)) ;;
    "Strongest on points: cannot tell "*t101*) untold=$((untold + 1)) ;;
    *) wrong=$((wrong + 1)) ;;
  esac
done
echo "$seeds seeds: t101 named on $named, players it cannot tell apart (t101 among them) on $untold, anything else on $wrong"
[ $((named + untold)) -ge $((seeds - 1)) ]
