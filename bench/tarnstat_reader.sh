#!/usr/bin/env bash
# tarnstat on a log of 100 MB, two builds measured in one sitting: the median time of ROUNDS
# reports of the log each (the two builds taking turns, output to /dev/null), and whether
# their run tables agree on every figure that both print (the newer build adds the distinct
# column and the cycle warnings, and its pair table counts distinct games).
# Without LOG, the log is made with the tarn beside AFTER: "SEED 12345", then runs of
# `tarn -n5000 random random`, every tenth one replaced by `tarn -n1000 t000 random` and
# `tarn -c7 -n500 t010 match`, until it holds 100,000,000 bytes.
# Usage: bench/tarnstat_reader.sh BEFORE_TARNSTAT AFTER_TARNSTAT [ROUNDS] [LOG]
set -euo pipefail
before=$(realpath "$1")
after=$(realpath "$2")
rounds=${3:-5}
work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT

log=${4:-}
if [ -z "$log" ]; then
  log=$work/big.log
  tarn=$(dirname "$after")/tarn
  echo "SEED 12345" > "$log"
  i=0
  while [ "$(stat -c %s "$log")" -lt 100000000 ]; do
    i=$((i + 1))
    if [ $((i % 10)) -eq 0 ]; then
      "$tarn" "-l$log" -n1000 t000 random 2>/dev/null
      "$tarn" "-l$log" -c7 -n500 t010 match 2>/dev/null
    else
      "$tarn" "-l$log" -n5000 random random 2>/dev/null
    fi
  done
fi
echo "log: $(stat -c %s "$log") bytes, $(grep -c '^START_TIME' "$log") runs, $(grep -c '^FINAL_SCORE' "$log") games"

# Reports the log with binary $1; prints the seconds it took.
run() {
  local start end
  start=$(date +%s%N)
  "$1" "$log" > /dev/null
  end=$(date +%s%N)
  awk -v ns=$((end - start)) 'BEGIN {printf "%.3f\n", ns / 1e9}'
}

median() { sort -g | awk '{v[NR] = $1} END {print v[int((NR + 1) / 2)]}'; }

for r in $(seq "$rounds"); do
  run "$before" >> "$work/before.seconds"
  run "$after" >> "$work/after.seconds"
done
b=$(median < "$work/before.seconds")
a=$(median < "$work/after.seconds")
echo "before: median $b s, after: median $a s over $rounds runs each: $(awk -v b="$b" -v a="$a" 'BEGIN {printf "%.2f", b / a}') times as fast"

# The run rows, words separated by one blank; of the newer build's, the distinct column (the
# eleventh word: after the run number, the five words of the start time, the names, cards
# and games) left out.
rows() { awk '/^ *[0-9]+  / && NF >= 11 && !/warning:/' "$1" | sed 's/  */ /g; s/^ //'; }
"$before" "$log" > "$work/before.out"
"$after" "$log" > "$work/after.out"
rows "$work/before.out" > "$work/before.rows"
rows "$work/after.out" | awk '{$11 = ""; print}' | sed 's/  */ /g' > "$work/after.rows"
if cmp -s "$work/before.rows" "$work/after.rows"; then
  echo "run tables: the same figures in all $(wc -l < "$work/after.rows") runs"
else
  echo "run tables: DIFFERENT"
fi
