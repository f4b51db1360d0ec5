#!/usr/bin/env bash
# LOOPS shell loops at once, each running `tarn -n1 -c1 random random` RUNS times on one log
# that starts with "SEED 3" (default 14 x 1500): the time they take, and what the log holds
# after them: every line whole and keyed (no empty or cut-off line), every run's start lines,
# game and end lines there, and every run seeded from a whole SEED line of the log (its own
# SEED three draws after one of them). It also counts how many runs shared a seed, which runs
# appending at once do. Exit status 1 when a run failed or the log is not as it should be.
# Usage: bench/concurrent_runs.sh [TARN] [LOOPS] [RUNS]
set -euo pipefail
tarn=$(realpath "${1:-build/ci/tarn}")
loops=${2:-14}
runs=${3:-1500}
work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT
cd "$work"
echo 'SEED 3' >tarn.log

start=$(date +%s%N)
for loop in $(seq "$loops"); do
  (
    for _ in $(seq "$runs"); do
      "$tarn" -n1 -c1 random random 2>>"err.$loop" || echo "status $?" >>failed
    done
  ) &
done
wait
end=$(date +%s%N)
echo "$loops loops x $runs runs: $(((end - start) / 1000000)) ms," \
  "$(((end - start) / (loops * runs) / 1000)) us a run"

# The random source's next state (the states of these runs stay below 134456).
awk -v runs=$((loops * runs)) '
  function next_state(s) { return ((s * 8121 + 28411) % 4294967296) % 134456 }
  /^(START|END)_TIME [A-Z][a-z][a-z] [A-Z][a-z][a-z] [ 0-9][0-9] [0-9][0-9]:[0-9][0-9]:[0-9][0-9] [0-9][0-9][0-9][0-9]$/ ||
  /^(START|END)_CLOCK [0-9]+ +[0-9]+\.[0-9][0-9][0-9]$/ || /^STRAT[AB] random$/ ||
  /^MOVES  1  1$/ || /^FINAL_SCORE   [01]   [01]$/ { count[$1]++; next }
  /^SEED [0-9]+$/ { count[$1]++; seeds[++n] = $2; next }
  { stray++; if (stray <= 5) printf "stray line %d: %s\n", NR, $0 }
  END {
    for (i = 1; i <= n; i++) reach[next_state(next_state(next_state(seeds[i])))] = 1
    for (i = 2; i <= n; i++) {
      if (!(seeds[i] in reach)) { unseeded++; if (unseeded <= 5) printf "SEED %s follows from no SEED line\n", seeds[i] }
      shared[seeds[i]]++
    }
    most = 0; sharedRuns = 0
    for (s in shared) { if (shared[s] > most) most = shared[s]; if (shared[s] > 1) sharedRuns += shared[s] }
    bad = stray + unseeded
    for (k in count) if (k != "SEED" && count[k] != runs) { bad++; printf "%d %s lines, not %d\n", count[k], k, runs }
    if (n != runs + 1) { bad++; printf "%d SEED lines, not %d\n", n, runs + 1 }
    printf "log: %d lines, %d stray, %d runs seeded from no SEED line; %d runs shared a seed (up to %d on one)\n",
      NR, stray, unseeded, sharedRuns, most
    exit bad > 0
  }' tarn.log || status=1
if [ -e failed ]; then
  echo "$(wc -l <failed) runs failed: $(sort failed | uniq -c | tr '\n' ' ')"
  cat err.* | grep -v -e '^TARN ' -e '^Log file is ' | sort | uniq -c | head -5
  status=1
fi
exit "${status:-0}"
