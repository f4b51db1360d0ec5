#!/usr/bin/env bash
# Runs the whole test suite ROUNDS times (default 10) while busy loops keep the machine loaded
# to twice its processors, and says which rounds failed and on what. The suite is built first
# in the preset given (default dev). The tests must not depend on the clock or the load: any
# failure here is a fault of the suite, or of the programs.
#   tests/loaded.sh [ROUNDS] [PRESET] [JOBS]
set -euo pipefail
rounds=${1:-10}
preset=${2:-dev}
jobs=${3:-4}
top=$(cd "$(dirname "$0")/.." && pwd)
cd "$top"
cmake --preset "$preset" >/dev/null
cmake --build --preset "$preset" -j "$jobs" >/dev/null

cpus=$(nproc)
loaders=()
stop_load() {
    for pid in "${loaders[@]}"; do kill "$pid" 2>/dev/null || true; done
    for pid in "${loaders[@]}"; do wait "$pid" 2>/dev/null || true; done
}
trap stop_load EXIT
for _ in $(seq $((2 * cpus))); do
    (while :; do :; done) &
    loaders+=($!)
done
echo "loaded.sh: $((2 * cpus)) busy loops on $cpus processors; $rounds rounds of the $preset suite, -j$jobs"

log=$(mktemp "${TMPDIR:-/tmp}/tarn-loaded-XXXXXX")
passed=0
for round in $(seq "$rounds"); do
    start=$SECONDS
    if ctest --preset "$preset" -j "$jobs" >"$log" 2>&1; then
        passed=$((passed + 1))
        echo "round $round: passed ($(grep -o 'out of [0-9]*' "$log" | tail -1 | cut -d' ' -f3) tests, $((SECONDS - start)) s, load $(cut -d' ' -f1 /proc/loadavg))"
    else
        echo "round $round: FAILED ($((SECONDS - start)) s, load $(cut -d' ' -f1 /proc/loadavg)):"
        sed -n '/tests failed out of/,$p' "$log" | grep -E '^[[:space:]]+[0-9]+ - ' || tail -n 20 "$log"
        cp "$log" "$log.round$round"
        echo "  whole output in $log.round$round"
    fi
done
rm -f "$log"
echo "loaded.sh: $passed of $rounds rounds passed"
[ "$passed" -eq "$rounds" ]
