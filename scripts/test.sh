#!/usr/bin/env bash
# Builds everything and runs every test: unit and end-to-end tests, then the unit tests again under
# AddressSanitizer and UndefinedBehaviorSanitizer.
set -euo pipefail
cd "$(dirname "$0")/.."
bash scripts/build.sh
ctest --test-dir build --output-on-failure
cmake -S . -B build-sanitize -G Ninja -DCMAKE_BUILD_TYPE=Debug -DPARLENTO_SANITIZE=ON >/dev/null
cmake --build build-sanitize --target parlento_unit_tests
ASAN_OPTIONS=detect_leaks=1 UBSAN_OPTIONS=print_stacktrace=1 ctest --test-dir build-sanitize -R '^unit$' --output-on-failure
