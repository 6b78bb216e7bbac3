#!/usr/bin/env bash
# Sets up, builds and runs every test in two halves: the normal build with
# all its tests, then the sanitizer build (AddressSanitizer and
# UndefinedBehaviorSanitizer) with the tests of the code where sanitizers find
# faults. Both halves run even when the first fails. The run ends with the
# names of the failed and of the skipped tests of each half and exits non-zero
# when either half failed. Programs of the build tree still running after a
# half are reported and ended.
#
#   bash tools/test.sh            both halves
#   bash tools/test.sh ci         one half (ci or asan)
#   KELMORAD_TEST_JOBS=4          parallel jobs (default: the processors)
#   KELMORAD_TEST_ARGS="-L unit"  more ctest arguments (e.g. one kind of tests)
set -uo pipefail
cd "$(dirname "$0")/.."
root=$(pwd)
bash tools/setup.sh || exit 1

jobs=${KELMORAD_TEST_JOBS:-$(nproc)}
# The tests of one half share the machine with each other: more jobs than
# processors keeps them busy while many tests wait for child programs.
test_jobs=$((jobs + jobs / 2 + 1))
read -r -a extra <<<"${KELMORAD_TEST_ARGS:-}"
halves=("$@")
[ ${#halves[@]} -gt 0 ] || halves=(ci asan)

# Ends the programs of the build tree (`build/<preset>`) that still run.
leftovers() {
  local preset=$1 dir="$root/build/$1" found=() pid exe
  for pid in $(ls /proc | grep -E '^[0-9]+$'); do
    exe=$(readlink "/proc/$pid/exe" 2>/dev/null) || continue
    case "$exe" in
      "$dir"/*) found+=("$pid:${exe#"$dir"/}") ;;
    esac
  done
  if [ ${#found[@]} -gt 0 ]; then
    echo "Programs of build/$preset still running after its tests (ended now):"
    printf '  %s\n' "${found[@]}"
    for entry in "${found[@]}"; do kill -KILL "${entry%%:*}" 2>/dev/null; done
  fi
  [ ${#found[@]} -eq 0 ]
}

declare -A summary
failed=0
for preset in "${halves[@]}"; do
  log="$root/build/$preset-test.log"
  mkdir -p "$root/build"
  status=ok
  start=$(date +%s)
  if ! cmake --preset "$preset" >/dev/null; then
    status="configure failed"
  elif ! cmake --build --preset "$preset" -j "$jobs"; then
    status="build failed"
  else
    ctest --preset "$preset" -j "$test_jobs" "${extra[@]}" 2>&1 | tee "$log"
    [ "${PIPESTATUS[0]}" -eq 0 ] || status="tests failed"
    leftovers "$preset" || true
  fi
  minutes=$(( ($(date +%s) - start + 30) / 60 ))
  [ "$status" = ok ] || failed=1
  text="$preset: $status ($minutes min)"
  if [ -f "$log" ] && [ "$status" != "build failed" ] && [ "$status" != "configure failed" ]; then
    # ctest's own lists: "The following tests FAILED:" and "... did not run:".
    fails=$(sed -n '/^The following tests FAILED:/,/^Errors while running/p' "$log" | grep -E '^\s+[0-9]+ - ' || true)
    skips=$(sed -n '/^The following tests did not run:/,/^$/p' "$log" | grep -E '^\s+[0-9]+ - ' || true)
    [ -z "$fails" ] || text+=$'\n  failed:\n'"$fails"
    [ -z "$skips" ] || text+=$'\n  skipped:\n'"$skips"
  fi
  summary[$preset]=$text
done

echo
echo "==== Summary"
for preset in "${halves[@]}"; do echo "${summary[$preset]}"; done
exit $failed
