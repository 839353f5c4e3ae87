#!/usr/bin/env bash
# Builds the libFuzzer targets of fuzz/ (clang, AddressSanitizer and UndefinedBehaviorSanitizer, in
# build-sanitize: the same build that runs the unit tests under the sanitizers) and runs each for SECONDS
# (default 300), starting from its seed corpus in fuzz/corpus/<target>. Fails on any finding: a crash, a
# sanitizer report, a leak, a timeout or running out of memory. New corpus entries and crash inputs go to a
# temporary folder, which is kept (and named) only when something was found.
#   scripts/fuzz.sh --build-only   configures and builds, runs nothing
#   FUZZ_JOBS=N   runs N targets at a time (default 1)
#   FUZZ_TARGETS  the targets to run, separated by blanks (default all)
set -euo pipefail
cd "$(dirname "$0")/.."
seconds="${1:-300}"
jobs="${FUZZ_JOBS:-1}"
build=build-sanitize

# A build folder configured with another compiler cannot switch to clang in place.
if [ -f "$build/CMakeCache.txt" ] && ! grep -q '^CMAKE_CXX_COMPILER:[A-Z]*=.*clang++' "$build/CMakeCache.txt"; then
  rm -rf "$build"
fi
# Line tables are all a sanitizer report needs, and they compile a little cheaper than full debug information.
cmake -S . -B "$build" -G Ninja -DCMAKE_CXX_COMPILER=clang++ -DCMAKE_BUILD_TYPE=Debug \
      -DCMAKE_CXX_FLAGS_DEBUG=-gline-tables-only -DPARLENTO_SANITIZE=ON \
      -DPARLENTO_FUZZ=ON >/dev/null
cmake --build "$build" --target parlento_fuzz
if [ "$seconds" = "--build-only" ]; then
  exit 0
fi

targets=(${FUZZ_TARGETS:-json_reader bundle_reader config_loader transformer language_detector})
work="$(mktemp -d "${TMPDIR:-/tmp}/parlento-fuzz-XXXXXX")"

fuzz_one() {
  local target="$1" dir="$work/$1"
  mkdir -p "$dir/corpus"
  # Run inside the temporary folder, so that whatever a target or libFuzzer writes stays there.
  (cd "$dir" && ASAN_OPTIONS=detect_leaks=1 UBSAN_OPTIONS=print_stacktrace=1 \
     "$OLDPWD/$build/fuzz/fuzz_$target" -max_total_time="$seconds" -timeout=10 -rss_limit_mb=2048 \
     -max_len=4096 -print_final_stats=1 -artifact_prefix="$dir/" "$dir/corpus" "$OLDPWD/fuzz/corpus/$target" \
     >"$dir/log" 2>&1) && echo 0 >"$dir/status" || echo $? >"$dir/status"
}

running=0
for target in "${targets[@]}"; do
  fuzz_one "$target" &
  running=$((running + 1))
  if [ "$running" -ge "$jobs" ]; then
    wait -n
    running=$((running - 1))
  fi
done
wait

failed=()
for target in "${targets[@]}"; do
  status="$(cat "$work/$target/status")"
  log="$work/$target/log"
  runs="$(sed -n 's/^stat::number_of_executed_units: *//p' "$log" | tail -n 1)"
  if [ "$status" -ne 0 ]; then
    failed+=("$target")
    echo "fuzz_$target: FINDING (exit $status) after ${runs:-?} runs; log and input in $work/$target/"
    grep -E '^(==[0-9]+==|SUMMARY|.*property broken|artifact_prefix|Test unit written)' "$log" | head -n 20 || true
  else
    echo "fuzz_$target: ${runs:-?} runs in ${seconds}s, nothing found"
  fi
done

if [ ${#failed[@]} -gt 0 ]; then
  echo "Findings in: ${failed[*]} (kept in $work)"
  exit 1
fi
rm -rf "$work"
