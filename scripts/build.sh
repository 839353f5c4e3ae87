#!/usr/bin/env bash
# Configures and builds in build/ (installing missing packages first): the given targets, or the program and its
# tests when none are given. Building the program alone (`scripts/build.sh parlento`, as the demo does) installs
# only the packages the program needs; its unit tests are then configured only where GoogleTest is installed
# already. Usage: scripts/build.sh [target...]
set -euo pipefail
cd "$(dirname "$0")/.."
program_only=false
if [ $# -gt 0 ]; then
  program_only=true
  for target in "$@"; do
    [ "$target" = parlento ] || program_only=false
  done
fi
tests=ON
if $program_only; then
  bash scripts/setup.sh program
  dpkg-query -W -f='${Status}' libgtest-dev 2>/dev/null | grep -q "install ok installed" || tests=OFF
else
  bash scripts/setup.sh
fi
cmake -S . -B build -G Ninja -DPARLENTO_BUILD_TESTS="$tests" >/dev/null
targets=()
for target in "$@"; do
  targets+=(--target "$target")
done
cmake --build build "${targets[@]}"
