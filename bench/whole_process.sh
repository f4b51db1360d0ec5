#!/usr/bin/env bash
# Whole-process figures of two builds of tarn, measured side by side in one sitting: each
# row runs the before and the after build in turn, ROUNDS times, both on the same CPU in a
# round (the next CPU each round: on a shared virtual machine some CPUs run at half speed
# for minutes), and prints the medians and the median of the rounds' ratios.
#   games/s of `tarn A A -nN` (t000 and t010 for 20,000 games, random for 200,000) from a
#     log holding "SEED 12345", and whether the two logs are the same apart from the
#     START_TIME, START_CLOCK, END_TIME and END_CLOCK values;
#   start-up: `tarn random random -n1` on a log of 100 MB (many runs, made here once);
#   tarnstat on that log, and whether the two reports are the same;
#   tarnstat --verify of a 500,000-game log of t000 against t000 (one run, made here once), and
#     whether the two reports are the same;
#   the solver alone: bench/tarn_bench's solveMatrixGame/V/13/openings (the opening
#     matrices of 64 games), where both builds have the benchmark;
#   the peak resident size of a 20-game and a 20,000-game run of t000 against t000.
# Usage: bench/whole_process.sh BEFORE AFTER [ROUNDS]   (default 5 rounds)
#   BEFORE, AFTER: a build directory (tarn, tarnstat, bench/tarn_bench), the tarn binary in
#   one, or a commit, built here once for each build type of TYPES.
#   TYPES="RelWithDebInfo Release" (the default: the dev preset's -O2 and the ci preset's and
#   packagers' -O3) picks the build types of commits; a directory is taken as it stands for
#   each of them, so give commits (HEAD for the checkout's last commit) to measure both.
#   ROWS="t000 t010 random startup tarnstat verify solver" (the default) picks the rows.
set -euo pipefail
source_dir=$(cd "$(dirname "$0")/.." && pwd)
rounds=${3:-5}
rows=${ROWS:-t000 t010 random startup tarnstat verify solver}
types=${TYPES:-RelWithDebInfo Release}
work=$(mktemp -d /tmp/tarn-whole.XXXXXX)
cleanup() {
  for tree in "$work"/source-*; do
    if [ -d "$tree" ]; then git -C "$source_dir" worktree remove --force "$tree" 2> /dev/null; fi
  done
  rm -rf "$work"
}
trap cleanup EXIT

# The build directory that argument $1 names, building a commit under $work/$2 first as
# build type $3.
build_dir() {
  if [ -d "$1" ]; then realpath "$1"; return; fi
  if [ -f "$1" ]; then dirname "$(realpath "$1")"; return; fi
  local tree=$work/source-$2 build=$work/build-$2-$3
  [ -d "$tree" ] || git -C "$source_dir" worktree add --detach "$tree" "$1" > /dev/null 2>&1
  cmake -S "$tree" -B "$build" -DCMAKE_BUILD_TYPE="$3" -DTARN_TESTS=OFF \
    > "$build.log" 2>&1
  cmake --build "$build" -j8 >> "$build.log" 2>&1 || { cat "$build.log" >&2; exit 2; }
  echo "$build"
}
declare -A dirs

median() { sort -g | awk '{v[NR] = $1} END {print v[int((NR + 1) / 2)]}'; }
# Round r's command prefix: on CPU r - 1 (modulo the CPUs), when taskset is there.
pin() { if command -v taskset > /dev/null; then echo taskset -c $((($1 - 1) % $(nproc))); fi; }
seconds() { awk -v ns="$1" 'BEGIN {printf "%.4f", ns / 1e9}'; }

# Runs the rest of the line in directory $1, output to out and err there; prints seconds.
timed() {
  local dir=$1 start end
  shift
  (
    cd "$dir"
    start=$(date +%s%N)
    "$@" > out 2> err || true
    end=$(date +%s%N)
    seconds $((end - start))
  )
}

# The log with the values of the four time lines blanked.
strip() { sed -E 's/^(START_TIME|START_CLOCK|END_TIME|END_CLOCK) .*/\1/' "$1"; }

# Prints one row of the table: run, before, after (medians of the files $work/$2.{before,after}
# holding one figure a line, line r from round r), the unit, whether more is better ("up")
# or less, and the target; the ratio is the median of the rounds' ratios.
report() {
  local b a r
  b=$(median < "$work/$2.before")
  a=$(median < "$work/$2.after")
  r=$(paste "$work/$2.before" "$work/$2.after" |
      awk -v dir="$4" '{print dir == "up" ? $2 / $1 : $1 / $2}' | median)
  awk -v run="$1" -v b="$b" -v a="$a" -v r="$r" -v unit="$3" -v target="$5" 'BEGIN {
    f = unit == "games/s" ? "%12.0f %12.0f" : "%12.1f %12.1f"
    printf "%-38s " f " %-8s %6.2fx  at least %sx: %s\n", run, b, a, unit, r, target,
      (r >= target ? "met" : "MISSED")
  }' >> "$work/table"
}

# Row "games": tarn $1 $1 -n$2, games per second, and the round-1 logs compared.
games_row() {
  local player=$1 games=$2 r side dir
  for r in $(seq "$rounds"); do
    for side in before after; do
      dir=$work/$player.$side.$r
      mkdir -p "$dir"
      echo "SEED 12345" > "$dir/tarn.log"
      timed "$dir" $(pin "$r") "${dirs[$side]}/tarn" "$player" "$player" "-n$games" |
        awk -v g="$games" '{print g / $1}' >> "$work/$player.$side"
    done
  done
  report "tarn -n$games $player $player" "$player" "games/s" up "$3"
  if cmp -s <(strip "$work/$player.before.1/tarn.log") <(strip "$work/$player.after.1/tarn.log")
  then
    echo "$player: logs identical apart from the time values ($(wc -l < "$work/$player.after.1/tarn.log") lines)" >> "$work/notes"
  else
    echo "$player: logs DIFFERENT" >> "$work/notes"
  fi
}

# The 100 MB log of start-up and tarnstat: runs of 2,000 games of random and match players.
make_big_log() {
  [ -f "$work/big.log" ] && return
  mkdir -p "$work/make"
  echo "SEED 12345" > "$work/make/tarn.log"
  local pairs=("random random" "random match" "match random") k=0
  while [ "$(stat -c %s "$work/make/tarn.log")" -lt 100000000 ]; do
    (cd "$work/make" && "${dirs[after]}/tarn" ${pairs[$((k % 3))]} -n2000 > /dev/null 2>&1)
    k=$((k + 1))
  done
  mv "$work/make/tarn.log" "$work/big.log"
  echo "big log: $(stat -c %s "$work/big.log") bytes, $k runs, $(wc -l < "$work/big.log") lines" >> "$work/notes"
}

# Row "startup": tarn random random -n1 on the big log, set back to its size after each run.
startup_row() {
  make_big_log
  local size r side dir
  size=$(stat -c %s "$work/big.log")
  for side in before after; do
    mkdir -p "$work/startup-$side"
    cp "$work/big.log" "$work/startup-$side/tarn.log"
  done
  for r in $(seq "$rounds"); do
    for side in before after; do
      dir=$work/startup-$side
      timed "$dir" $(pin "$r") "${dirs[$side]}/tarn" random random -n1 |
        awk '{print $1 * 1000}' >> "$work/startup.$side"
      tail -c +$((size + 1)) "$dir/tarn.log" > "$dir/appended.$r"
      truncate -s "$size" "$dir/tarn.log"
    done
  done
  report "start-up on a 100 MB log (-n1 random)" startup ms down 1
  if cmp -s <(strip "$work/startup-before/appended.1") <(strip "$work/startup-after/appended.1")
  then
    echo "startup: appended blocks identical apart from the time values" >> "$work/notes"
  else
    echo "startup: appended blocks DIFFERENT" >> "$work/notes"
  fi
}

# The run rows of a tarnstat report, words separated by one blank, without word $2 (none for
# 0): a distinct column that the other build lacks, so that the figures both builds print are
# compared.
run_rows() {
  awk '/^ *[0-9]+  / && NF >= 11 && !/warning:/' "$1" | sed 's/  */ /g; s/^ //' |
    awk -v drop="$2" '{if (drop) $drop = ""; print}' | sed 's/  */ /g'
}

# The number of distinct columns of a report's run table: 0 (before 9c0acdc's), 1 (distinct
# games) or 2 (distinct moves, then distinct games by start state).
distinct_columns() {
  grep -m1 '^run ' "$1" | grep -o ' distinct' | wc -l
}

# Row "tarnstat": the report of the big log; the two reports, or their run tables where the
# newer build has the distinct column, compared.
tarnstat_row() {
  make_big_log
  local r side
  for r in $(seq "$rounds"); do
    for side in before after; do
      mkdir -p "$work/stat.$side"
      ln -sf "$work/big.log" "$work/stat.$side/tarn.log"
      timed "$work/stat.$side" $(pin "$r") "${dirs[$side]}/tarnstat" tarn.log |
        awk '{print $1 * 1000}' >> "$work/tarnstat.$side"
    done
  done
  report "tarnstat on a 100 MB log" tarnstat ms down 1
  local before after dropBefore=0 dropAfter=0
  before=$(distinct_columns "$work/stat.before/out")
  after=$(distinct_columns "$work/stat.after/out")
  [ "$before" -gt "$after" ] && dropBefore=$((10 + before))
  [ "$after" -gt "$before" ] && dropAfter=$((10 + after))
  if cmp -s "$work/stat.before/out" "$work/stat.after/out" &&
     cmp -s "$work/stat.before/err" "$work/stat.after/err"; then
    echo "tarnstat: reports identical ($(wc -l < "$work/stat.after/out") lines)" >> "$work/notes"
  elif [ "$before" != "$after" ] &&
       cmp -s <(run_rows "$work/stat.before/out" $dropBefore) \
              <(run_rows "$work/stat.after/out" $dropAfter); then
    echo "tarnstat: run tables hold the same figures in all" \
      "$(run_rows "$work/stat.after/out" 0 | wc -l) runs (one build counts a distinct column" \
      "more)" >> "$work/notes"
  else
    echo "tarnstat: reports DIFFERENT" >> "$work/notes"
  fi
}

# Row "verify": tarnstat --verify of a log of one 500,000-game run of t000 against t000, which
# falls into its cycle of games after about a thousand; the two reports compared.
verify_row() {
  local r side
  if [ ! -f "$work/verify.log" ]; then
    mkdir -p "$work/makeverify"
    echo "SEED 12345" > "$work/makeverify/tarn.log"
    (cd "$work/makeverify" && "${dirs[after]}/tarn" t000 t000 -n500000 > /dev/null 2>&1)
    mv "$work/makeverify/tarn.log" "$work/verify.log"
  fi
  for r in $(seq "$rounds"); do
    for side in before after; do
      mkdir -p "$work/verify.$side"
      ln -sf "$work/verify.log" "$work/verify.$side/tarn.log"
      timed "$work/verify.$side" $(pin "$r") "${dirs[$side]}/tarnstat" --verify tarn.log |
        awk '{print $1 * 1000}' >> "$work/verifytime.$side"
    done
  done
  report "tarnstat --verify, 500,000 t000 games" verifytime ms down 20
  if cmp -s "$work/verify.before/out" "$work/verify.after/out" &&
     cmp -s "$work/verify.before/err" "$work/verify.after/err"; then
    echo "verify: reports identical ($(wc -l < "$work/verify.after/out") lines)" >> "$work/notes"
  else
    echo "verify: reports DIFFERENT" >> "$work/notes"
  fi
}

# Row "solver": microseconds per iteration (64 solves) of solveMatrixGame/V/13/openings,
# one benchmark process per round and side (CPU time); its value and draws counters
# compared.
solver_row() {
  local name r side line
  for side in before after; do
    if [ ! -x "${dirs[$side]}/bench/tarn_bench" ]; then
      echo "solver: not measured, no ${dirs[$side]}/bench/tarn_bench" >> "$work/notes"
      return
    fi
  done
  for name in t000 t010; do
    target=1.5
    [ $name = t010 ] && target=2
    for r in $(seq "$rounds"); do
      for side in before after; do
        # The console line: name, time, unit, CPU time, unit, iterations, draws, value.
        line=$($(pin "$r") "${dirs[$side]}/bench/tarn_bench" \
                 "--benchmark_filter=^solveMatrixGame/$name/13/openings\$" 2> /dev/null |
               sed 's/\x1b\[[0-9;]*m//g' | grep "^solveMatrixGame/$name/13/openings ")
        echo "$line" | awk '{print $4}' >> "$work/solver$name.$side"
        echo "$line" | awk '{print "draws", $7, "value", $8}' > "$work/solver$name.$side.counters"
      done
    done
    report "solver alone, $name, 64 openings" "solver$name" "us" down "$target"
    if cmp -s "$work/solver$name.before.counters" "$work/solver$name.after.counters"; then
      echo "solver $name: same value and draws ($(cat "$work/solver$name.after.counters"))" >> "$work/notes"
    else
      echo "solver $name: counters DIFFERENT" >> "$work/notes"
    fi
  done
}

for type in $types; do
dirs[before]=$(build_dir "$1" before "$type")
dirs[after]=$(build_dir "$2" after "$type")
# The figures and run directories of the type before; the big log stays.
rm -rf "$work"/*.before "$work"/*.after "$work"/*.counters "$work"/*.before.* "$work"/*.after.* \
  "$work"/startup-* "$work"/peak.*
: > "$work/table"
: > "$work/notes"
for row in $rows; do
  case $row in
    t000) games_row t000 20000 10 ;;
    t010) games_row t010 20000 20 ;;
    random) games_row random 200000 1 ;;
    startup) startup_row ;;
    tarnstat) tarnstat_row ;;
    verify) verify_row ;;
    solver) solver_row ;;
    *) echo "unknown row $row" >&2; exit 2 ;;
  esac
done

echo "build type $type"
echo "before: ${dirs[before]}"
echo "after:  ${dirs[after]}"
echo "medians of $rounds rounds, the two builds taking turns on one CPU a round"
printf '%-38s %12s %12s %-8s %7s\n' run before after unit ratio
cat "$work/table"
cat "$work/notes"
for side in before after; do
  small=$(mkdir -p "$work/peak.$side.20" && cd "$work/peak.$side.20" && echo "SEED 12345" > tarn.log &&
          /usr/bin/time -f %M -o peak "${dirs[$side]}/tarn" t000 t000 -n20 > /dev/null 2>&1 && cat peak)
  large=$(mkdir -p "$work/peak.$side.20000" && cd "$work/peak.$side.20000" && echo "SEED 12345" > tarn.log &&
          /usr/bin/time -f %M -o peak "${dirs[$side]}/tarn" t000 t000 -n20000 > /dev/null 2>&1 && cat peak)
  echo "$side: peak resident size $small KB for 20 games, $large KB for 20000 games"
done
done
