#!/usr/bin/env bash
# Configures and builds the program and its tests in build/ (installing missing packages first).
set -euo pipefail
cd "$(dirname "$0")/.."
bash scripts/setup.sh
cmake -S . -B build -G Ninja >/dev/null
cmake --build build
