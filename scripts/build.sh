#!/usr/bin/env bash
# Configures and builds in build/ (installing missing packages first): the given targets, or the program and its
# tests when none are given. Usage: scripts/build.sh [target...]
set -euo pipefail
cd "$(dirname "$0")/.."
bash scripts/setup.sh
cmake -S . -B build -G Ninja >/dev/null
targets=()
for target in "$@"; do
  targets+=(--target "$target")
done
cmake --build build "${targets[@]}"
