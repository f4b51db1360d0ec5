#!/usr/bin/env bash
# Plays the same matches with the program as it was at a base commit and as it is in this
# checkout, and checks that every log is byte-identical apart from the START_TIME,
# START_CLOCK, END_TIME and END_CLOCK values (and that standard output, standard error and
# the exit status agree). Both builds are plain CMake Release builds with the same flags,
# made under a temporary directory; the base commit is checked out there as a git worktree.
# Prints one line per configuration; exits 1 on any difference.
# Usage: bench/compare_logs.sh [BASE_COMMIT]   (default a63dde0)
set -euo pipefail
base=${1:-a63dde0}
source_dir=$(cd "$(dirname "$0")/.." && pwd)
work=$(mktemp -d /tmp/tarn-compare.XXXXXX)
cleanup() {
  git -C "$source_dir" worktree remove --force "$work/base" 2>/dev/null || true
  rm -rf "$work"
}
trap cleanup EXIT

# Builds the tarn program of source tree $1 in $2.
build() {
  cmake -S "$1" -B "$2" -DCMAKE_BUILD_TYPE=Release -DTARN_TESTS=OFF -DTARN_BENCH=OFF \
    > "$2.log" 2>&1
  cmake --build "$2" --target tarn -j8 >> "$2.log" 2>&1 || { cat "$2.log"; exit 2; }
}
git -C "$source_dir" worktree add --detach "$work/base" "$base" > /dev/null 2>&1
build "$work/base" "$work/build-base"
build "$source_dir" "$work/build-current"

# Player A, player B, cards, games: every payoff-matrix player, random and match; card
# counts 3, 4, 5, 7, 8, 12 and 13; 5,000 and 20,000 games.
configurations=(
  "t000 t000 13 20000" "t001 t001 13 5000" "t010 t010 13 20000" "t100 t100 13 5000"
  "t101 t101 13 5000" "t200 t200 13 5000" "t000 t010 12 20000" "t001 t101 8 5000"
  "t010 t200 7 20000" "t100 t000 5 20000" "t101 random 4 20000" "t200 match 3 20000"
  "random t000 13 5000" "match t010 13 5000" "t000 match 8 20000" "t010 random 5 5000"
  "t100 t101 4 5000" "t200 t001 12 5000"
)

# Runs binary $1 for one configuration ($2: a b cards games) in a fresh directory $3.
play() {
  local a b cards games
  read -r a b cards games <<< "$2"
  mkdir -p "$3"
  echo "SEED 12345" > "$3/tarn.log"
  (
    cd "$3"
    status=0
    "$1" "$a" "$b" "-c$cards" "-n$games" > stdout 2> stderr || status=$?
    echo "$status" > status
  )
}

# The log with the values of the four time lines blanked.
strip() { sed -E 's/^(START_TIME|START_CLOCK|END_TIME|END_CLOCK) .*/\1/' "$1"; }

failures=0
for k in "${!configurations[@]}"; do
  config=${configurations[$k]}
  play "$work/build-base/tarn" "$config" "$work/run$k/base"
  play "$work/build-current/tarn" "$config" "$work/run$k/current"
  old=$work/run$k/base new=$work/run$k/current verdict=identical
  for f in stdout stderr status; do cmp -s "$old/$f" "$new/$f" || verdict="DIFFERENT $f"; done
  cmp -s <(strip "$old/tarn.log") <(strip "$new/tarn.log") || verdict="DIFFERENT log"
  [ "$verdict" = identical ] || failures=$((failures + 1))
  read -r a b cards games <<< "$config"
  printf '%-6s %-6s -c%-2s -n%-5s %6d log lines, %s: %s\n' "$a" "$b" "$cards" "$games" \
    "$(wc -l < "$new/tarn.log")" "last $(tail -n 1 "$new/tarn.log")" "$verdict"
done
echo "$failures of ${#configurations[@]} configurations differ from $base"
[ "$failures" -eq 0 ]
