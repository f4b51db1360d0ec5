#!/usr/bin/env bash
# Whole-process figures for two builds of tarn, measured in one sitting:
#   games per second of `tarn A B -nGAMES` from a log holding "SEED 12345" (median of
#   ROUNDS runs each, the two builds taking turns), whether the two logs are the same apart
#   from the START_TIME, START_CLOCK, END_TIME and END_CLOCK values, and the peak resident
#   size of a 20-game and a 20,000-game run of each build.
# Usage: bench/whole_process.sh BEFORE_BINARY AFTER_BINARY [ROUNDS [GAMES [A B]]]
#   (defaults: 5 rounds of 2000 games of t000 against t000)
set -euo pipefail
before=$(realpath "$1")
after=$(realpath "$2")
rounds=${3:-5}
games=${4:-2000}
players=("${5:-t000}" "${6:-t000}")
work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT

# Runs binary $1 for $2 games in a fresh directory $3; prints "seconds peak-KB".
run() {
  mkdir -p "$3"
  echo "SEED 12345" > "$3/tarn.log"
  local start end
  start=$(date +%s%N)
  (cd "$3" && /usr/bin/time -f "%M" -o peak.out "$1" "${players[@]}" "-n$2" 2>/dev/null)
  end=$(date +%s%N)
  echo "$(awk -v ns=$((end - start)) 'BEGIN {printf "%.3f", ns / 1e9}') $(cat "$3/peak.out")"
}

median() { sort -g | awk '{v[NR] = $1} END {print v[int((NR + 1) / 2)]}'; }

for r in $(seq "$rounds"); do
  for side in before after; do
    binary=$before
    [ "$side" = after ] && binary=$after
    run "$binary" "$games" "$work/$side.$r" | awk '{print $1}' >> "$work/$side.seconds"
  done
done
for side in before after; do
  s=$(median < "$work/$side.seconds")
  echo "$side: ${players[*]}, median $s s over $rounds runs of $games games: $(awk -v s="$s" -v g="$games" 'BEGIN {printf "%.0f", g / s}') games/s"
done
echo "after / before: $(awk -v b="$(median < "$work/before.seconds")" -v a="$(median < "$work/after.seconds")" 'BEGIN {printf "%.2f", b / a}') times the games per second"

# The logs with the values of the four time lines blanked.
strip() { sed -E 's/^(START_TIME|START_CLOCK|END_TIME|END_CLOCK) .*/\1/' "$1"; }
if cmp -s <(strip "$work/before.1/tarn.log") <(strip "$work/after.1/tarn.log"); then
  echo "logs: identical apart from the time and clock values ($(wc -l < "$work/after.1/tarn.log") lines)"
else
  echo "logs: DIFFERENT"
fi

for side in before after; do
  binary=$before
  [ "$side" = after ] && binary=$after
  small=$(run "$binary" 20 "$work/$side.small" | awk '{print $2}')
  large=$(run "$binary" 20000 "$work/$side.large" | awk '{print $2}')
  echo "$side: peak resident size $small KB for 20 games, $large KB for 20000 games"
done
