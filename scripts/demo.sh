#!/usr/bin/env bash
# Builds the program and runs the main job. For now: the program's help.
set -euo pipefail
cd "$(dirname "$0")/.."
bash scripts/build.sh
./build/parlento --help
