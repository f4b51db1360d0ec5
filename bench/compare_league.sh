#!/usr/bin/env bash
# Runs the same tarnleague (and tarnsolve) sessions with the programs as they were at a base
# commit and as they are in this checkout, and checks that standard output, standard error, the exit
# status and every file a session leaves (reports, pictures, game records, plans, results,
# logs plain and gzip, costs) are byte-identical, the logs' time and clock lines, the results'
# log length and checksum (which follow those lines) and the times of the moves (the cost
# files' and the reports' costs) left out. Both builds are plain CMake
# Release builds made under a temporary directory; the base commit is checked out there as a
# git worktree. Prints one line per session; exits 1 on any difference.
# Usage: bench/compare_league.sh BASE_COMMIT
set -euo pipefail
base=${1:?usage: bench/compare_league.sh BASE_COMMIT}
source_dir=$(cd "$(dirname "$0")/.." && pwd)
work=$(mktemp -d /tmp/tarnleague-compare.XXXXXX)
cleanup() {
  git -C "$source_dir" worktree remove --force "$work/base" 2>/dev/null || true
  rm -rf "$work"
}
trap cleanup EXIT

# Builds the programs of source tree $1 in $2.
build() {
  cmake -S "$1" -B "$2" -DCMAKE_BUILD_TYPE=Release -DTARN_TESTS=OFF -DTARN_BENCH=OFF \
    > "$2.log" 2>&1
  cmake --build "$2" --target tarn tarnstat tarnleague tarnsolve -j4 >> "$2.log" 2>&1 \
    || { cat "$2.log"; exit 2; }
}
git -C "$source_dir" worktree add --detach "$work/base" "$base" > /dev/null 2>&1
build "$work/base" "$work/build-base"
build "$source_dir" "$work/build-current"

# One session a line, run by sh in a fresh directory with the build's programs first on PATH.
sessions=(
  'tarnleague --help; tarnleague --version; tarnleague; tarnleague random; tarnleague nosuch random; tarnleague human random; tarnleague random RANDOM; tarnleague --games 0 a b; tarnleague --csv --json a b'
  'tarnleague --all -c4 --out L random match t000 exact; tarnleague --report L; tarnleague --report --csv L; tarnleague --report --json L; tarnleague --check L; tarnleague --svg p.svg --report L; tarnleague --pgn p.pgn --report L'
  'tarnleague --games 40 --seed 3 -c6 --out L random t000 t101 matchm1 matchp2; tarnleague --report --csv L; tarnleague --report --json L; tarnleague --svg p.svg --anchor t000 --report L'
  'tarnleague --all -c3 --distance all --out L random t000 exact; tarnleague --report --distance 5 L'
  'tarnleague --gauntlet --games 30 --seed 5 -c5 --out G t010 random match t000; tarnleague --report G; tarnleague --report --json G; tarnleague --svg g.svg --report G'
  'tarnleague --sprt elo0=0 elo1=100 alpha=0.05 beta=0.05 --seed 9 -c5 --out S t000 random; tarnleague --report S; tarnleague --report --csv S'
  'tarnleague --plan 3 --all -c4 --out P random match t000; tarnleague --plan 2 --seed 4 --games 64 -c5 --gauntlet --out "a b" random match t000'
  'tarnleague --shard 1/2 --seed 7 --games 64 -c5 --out A random match t000; tarnleague --shard 2/2 --seed 7 --games 64 -c5 --out B random match t000; tarnleague --report A; tarnleague --report A B; tarnleague --report --json B A; tarnleague --report A A'
  'tarnleague --seed 2 --games 64 -c5 --logs gzip --out Z random t000 match; tarnleague --check Z; tarnleague --pgn z.pgn --report Z; rm Z/u000001.result; tarnleague --resume Z; tarnleague --report Z'
  'tarnleague --seed 2 --games 64 -c5 --logs none --out N random match; tarnleague --check N; tarnleague --pgn n.pgn --report N'
  'tarnleague --seed 8 --games 48 -c5 --out E random match; tarnleague --seed 8 --games 48 -c5 --out E random match t000; tarnleague --report E; tarnleague --seed 8 --games 48 -c5 --out E random match t000 t010; tarnleague --report --csv E'
  'tarnleague --seed 6 --games 64 -c5 --out D random match t000; echo damaged > D/u000002.result; printf x >> D/u000003.log; tarnleague --report D; tarnleague --check D; tarnleague --resume D; tarnleague --check D'
  'tarnleague --seed 6 --games 64 -c5 --out F random match; tarnleague --seed 7 --games 64 -c5 --out F random match; mkdir X; cp F/u000000.result X/; tarnleague --seed 6 --games 64 -c5 --out X random match; tarnleague --report nowhere'
  'tarnleague --games 32 --seed 1 -c5 -j1 --out J random match t000 && tarn -n3 -c5 t000 random 2>/dev/null; tarnstat --verify -j3 J/*.log tarn.log; tarnstat --verify -j1 J/*.log; tarnstat --csv --verify -j2 J/*.log'
  'tarnleague --all -c4 --distance all --out W random t000 exact exactwin; tarnleague --report --json W; tarnleague --games 24 --seed 11 -c7 --out V exactwin t000 random exact; tarnleague --report --csv V'
  'tarnsolve -c8 --deck 5,3,8,1,2,7,4,6 --objective win; tarnsolve -c8 --deck 5,3,8,1,2,7,4,6 --hands 1,3,4,6,7,9,10,12/2,3,5,6,8,9,11,12 --objective win --lead 3 --json; tarnsolve -c9 --deck 9,3,1,7,2,5,8,4,6 --against exactwin; tarnsolve -c10 --deck 9,3,10,2,1,6,7,8,5,4 --against exactwin --json; tarnsolve -c6 --deck 4,6,1,3,5,2 --carry 2 --objective win --lead -2 --against exact'
  'tarnleague --games 6 --seed 4 -c8 --out R exactwin t000; tarnsolve --review R/u000000.log --objective win --json; tarnsolve --review R/u000000.log --game 2 --objective win -v'
)

# A report without the time values of its moves (which vary from run to run): the text's
# table of what the moves took, the last three CSV columns of a report that has them, and
# the JSON members from "moves_timed" on.
without_cost_times() {
  awk '
    /,moves_timed,cpu_us_per_move,wall_us_per_move$/ { csv = 1 }
    /^What each player.s moves took/ { table = 1; next }
    table && $0 == "" { table = 0; next }
    table { next }
    csv && !/^#/ { sub(/,[^,]*,[^,]*,[^,]*$/, "") }
    { sub(/, "moves_timed": .*}/, "}"); print }'
}

# Runs session $2 with the programs of build $1 in directory $3.
session() {
  mkdir -p "$3"
  printf 'SEED 12345\n' > "$3/tarn.log"
  (cd "$3" && set +e && PATH="$1:$PATH" sh -c "$2" > stdout 2> stderr; echo $? > status)
  (cd "$3" && find . -type f | LC_ALL=C sort | while read -r f; do
    echo "== $f"
    case "$f" in
      *.gz) zcat "$f" 2>/dev/null | grep -avE '^(START|END)_(TIME|CLOCK) ' || true ;;
      *.result) grep -avE '^log u[0-9]+\.log(\.gz)? ' "$f" || true ;;
      *.cost) awk '$1 == "first" || $1 == "second" {print $1, $2; next} {print}' "$f" ;;
      *) grep -avE '^(START|END)_(TIME|CLOCK) ' "$f" | without_cost_times || true ;;
    esac
  done) > "$3.files"
}

differ=0
for k in "${!sessions[@]}"; do
  s=${sessions[$k]}
  session "$work/build-base" "$s" "$work/base-$k"
  session "$work/build-current" "$s" "$work/current-$k"
  if diff -q "$work/base-$k.files" "$work/current-$k.files" > /dev/null; then
    echo "same   session $k"
  else
    echo "DIFFER session $k: $s"
    diff "$work/base-$k.files" "$work/current-$k.files" | head -20 || true
    differ=$((differ + 1))
  fi
done
echo "$differ of ${#sessions[@]} sessions differ"
[ "$differ" -eq 0 ]
