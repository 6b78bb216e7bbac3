#!/usr/bin/env bash
# Runs the normal build's whole test run several times in a row with many
# parallel tests while another program keeps every processor busy: the tests
# must pass on a loaded machine, not only on a quiet one.
#
#   bash tools/load-test.sh [runs]     (default 3)
#   KELMORAD_LOAD_JOBS=16              parallel tests (default: 2 per processor)
#
# Prints one line per run and exits non-zero when a run failed; the ctest
# output of run N is in build/load-test-N.log.
set -uo pipefail
cd "$(dirname "$0")/.."
runs=${1:-3}
cpus=$(nproc)
jobs=${KELMORAD_LOAD_JOBS:-$((cpus * 2))}

cmake --preset ci >/dev/null || exit 1
cmake --build --preset ci -j "$cpus" || exit 1

# The hog: one endless checksum per processor, at the tests' own priority.
hogs=()
stop_hogs() { [ ${#hogs[@]} -eq 0 ] || kill "${hogs[@]}" 2>/dev/null; }
trap stop_hogs EXIT
for _ in $(seq "$cpus"); do
  sha256sum /dev/zero >/dev/null &
  hogs+=($!)
done
echo "load: $cpus busy processes; ctest -j $jobs; $runs runs"

failed=0
for run in $(seq "$runs"); do
  log=build/load-test-$run.log
  start=$(date +%s)
  if ctest --preset ci -j "$jobs" >"$log" 2>&1; then
    result=passed
  else
    result=FAILED
    failed=1
  fi
  summary=$(grep -E '^[0-9]+% tests passed' "$log" || echo "no summary")
  echo "run $run: $result in $(($(date +%s) - start)) s: $summary"
  sed -n '/^The following tests FAILED:/,/^Errors while running/p' "$log" | grep -E '^\s+[0-9]+ - ' || true
done
exit $failed
