#!/usr/bin/env bash
# Builds everything and runs every test: unit and end-to-end tests (GCC build), then, in one clang build with
# AddressSanitizer and UndefinedBehaviorSanitizer, the unit tests again and each fuzz target for a short while
# (FUZZ_SECONDS, default 30).
set -euo pipefail
cd "$(dirname "$0")/.."
bash scripts/build.sh
ctest --test-dir build --output-on-failure
# fuzz.sh configures build-sanitize (clang, sanitizers, fuzz targets); the unit tests run there first.
bash scripts/fuzz.sh --build-only
cmake --build build-sanitize --target parlento_unit_tests
ASAN_OPTIONS=detect_leaks=1 UBSAN_OPTIONS=print_stacktrace=1 ctest --test-dir build-sanitize -R '^unit$' --output-on-failure
bash scripts/fuzz.sh "${FUZZ_SECONDS:-30}"
