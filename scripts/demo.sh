#!/usr/bin/env bash
# Builds the program (not its tests) and runs the main job: an upload and a download of the bundled example
# project against the local stand-in service.
set -euo pipefail
cd "$(dirname "$0")/.."
bash scripts/build.sh parlento
/usr/bin/python3 scripts/demo.py build/parlento
