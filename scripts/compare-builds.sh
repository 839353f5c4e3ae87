#!/usr/bin/env bash
# Compares the program built from a revision with the program built from the working tree, call by call, over
# the working tree's end-to-end suite. Run with --help for what it does and what it does not see.
set -euo pipefail

usage() {
  cat <<'EOF'
Usage: scripts/compare-builds.sh [--parallel] [--keep] REV [-- PYTEST-ARGS...]

Builds the program (the `parlento` target, Release, Ninja) from REV in a temporary folder and from the working
tree in build/, then runs the working tree's end-to-end suite (tests/e2e) once against each binary with every
call of the `parlento` fixture recorded (PARLENTO_RECORD): the call's arguments, the environment the test set,
its folder, standard input, exit code, standard output and error, the files under the test's temporary folder
afterwards (type, mode, contents or a hash of large ones, link targets) and the requests the test's stand-in
services received during the call. It then prints the calls that differ, after removing run-to-run noise
(temporary folders, ports, process ids in temporary names, the build folders), and the tests whose outcome
differs. Tests that exist only in the working tree run against both binaries.

Not seen: runs of the binary that a test starts itself with subprocess instead of the fixture are not recorded
(signals, descriptor and resource limits, closed standard streams, fault-injection libraries, the
memory-measuring runner, the shell completion drivers, the guide's install and command-docs checks); the
outcomes of those tests are still compared. Every test that records no call with either build is named, in one
list: those that start the binary themselves (e.g. test_download_write_failures.py and parts of
test_download_signals.py) and those that never start it (the stand-in's self-checks, the scripts' own tests). A
test that records some calls and starts the binary itself as well cannot be told apart. Requests that reach a
test's own servers other than the stand-in (its forward proxy, a listener that never answers) are not recorded.

Entries whose names differ only by noise (temporaries left beside one target) are not folded into one: each is
shown as "NAME (i of n)". A diff longer than 40 lines is cut; the last line says after which old and new line,
how many lines and changed lines it hides and the headers of the hunks below the cut.

Options:
  --parallel   run the two suites at the same time, in two temporary folders: faster, but timing tests run
               on a busier machine, and an upload that sends a temporary path may differ in its compressed
               size (the two folders' names differ)
  --keep       keep the temporary folder (builds, records, pytest logs) and print its path
  -- ARGS      pytest arguments instead of the whole suite, e.g. -- tests/e2e/test_dump.py -k stdout

The noise set aside is listed by name in scripts/compare_builds.py (NOISE); no recorded field is left out of
the comparison (VOLATILE_FIELDS there is empty). Each suite takes about 3 to 10 minutes, the whole comparison
7 to 20; CMAKE_BUILD_PARALLEL_LEVEL sets the builds' jobs. Exit code: 0 when both suites ran (differences are
information), 1 when a build failed or a suite did not run to its end (a pytest exit code other than 0 or 1),
2 for a wrong command line.
EOF
}

parallel=false
keep=false
rev=""
pytest_args=()
while [ $# -gt 0 ]; do
  case "$1" in
    -h | --help) usage; exit 0 ;;
    --parallel) parallel=true ;;
    --keep) keep=true ;;
    --) shift; pytest_args=("$@"); break ;;
    -*) echo "compare-builds: unknown option $1" >&2; usage >&2; exit 2 ;;
    *)
      [ -z "$rev" ] || { echo "compare-builds: one revision only" >&2; exit 2; }
      rev="$1" ;;
  esac
  shift
done
[ -n "$rev" ] || { usage >&2; exit 2; }

cd "$(dirname "$0")/.."
root="$PWD"
commit=$(git rev-parse --verify --quiet "$rev^{commit}") || { echo "compare-builds: no commit $rev" >&2; exit 2; }
[ ${#pytest_args[@]} -gt 0 ] || pytest_args=(tests/e2e)
python=/usr/bin/python3

# The builds and the suite need what the tests need; missing packages are installed first.
bash scripts/setup.sh

base=$(mktemp -d "${TMPDIR:-/tmp}/parlento-compare.XXXXXX")
cleanup() {
  if $keep; then
    echo "kept: $base"
  else
    chmod -R u+rwx "$base" 2>/dev/null || true
    rm -rf "$base"
  fi
}
trap cleanup EXIT
started=$SECONDS

step() { printf '[%s] %s\n' "$(date +%H:%M:%S)" "$*"; }

step "building $rev (${commit:0:12}) in $base/old"
mkdir -p "$base/old/src"
git archive "$commit" | tar -x -C "$base/old/src"
if ! { cmake -S "$base/old/src" -B "$base/old/build" -G Ninja -DCMAKE_BUILD_TYPE=Release \
         -DPARLENTO_BUILD_TESTS=OFF >/dev/null &&
       cmake --build "$base/old/build" --target parlento >"$base/old/build.log" 2>&1; }; then
  tail -n 30 "$base/old/build.log" >&2 || true
  echo "compare-builds: the build of $rev failed" >&2
  exit 1
fi
cp "$base/old/build/parlento" "$base/old/parlento"

step "building the working tree in build/"
mkdir -p "$base/new"
if [ ! -f build/CMakeCache.txt ]; then
  cmake -S . -B build -G Ninja -DPARLENTO_BUILD_TESTS=OFF >/dev/null
fi
if ! cmake --build build --target parlento >"$base/new/build.log" 2>&1; then
  tail -n 30 "$base/new/build.log" >&2
  echo "compare-builds: the build of the working tree failed" >&2
  exit 1
fi
# A copy, so that a rebuild while the suite runs does not change the binary under test.
cp build/parlento "$base/new/parlento"

# run SIDE FOLDER: the suite against $base/SIDE/parlento, recorded in $base/SIDE/record.jsonl, with the binary
# copied into FOLDER and pytest's temporary folders under FOLDER/t. Run one after the other, both sides use the
# same FOLDER: the temporary paths a program prints or sends are then the same text, down to the size of a
# compressed upload that carries one.
run() {
  local side=$1 folder=$2 status=0
  mkdir -p "$folder"
  cp "$base/$side/parlento" "$folder/parlento"
  : >"$base/$side/record.jsonl"
  PARLENTO_BIN="$folder/parlento" PARLENTO_RECORD="$base/$side/record.jsonl" \
    "$python" -m pytest -q -p no:cacheprovider --basetemp="$folder/t" "${pytest_args[@]}" \
    >"$base/$side/pytest.log" 2>&1 || status=$?
  echo "$status" >"$base/$side/pytest.status"
}

if $parallel; then
  step "running the suite against both binaries at once"
  run old "$base/run-old" &
  run new "$base/run-new" &
  wait
else
  step "running the suite against $rev"
  run old "$base/run"
  mv "$base/run" "$base/run-old"
  step "running the suite against the working tree"
  run new "$base/run"
  mv "$base/run" "$base/run-new"
fi

failed=false
for side in old new; do
  status=$(cat "$base/$side/pytest.status")
  summary=$(grep -aE '(passed|failed|error|skipped|no tests ran)( |,).* in [0-9.]+s' "$base/$side/pytest.log" |
    tail -n 1 || true)
  [ -n "$summary" ] || summary=$(grep -av '^[[:space:]]*$' "$base/$side/pytest.log" | tail -n 1 || true)
  step "suite against $side: pytest exit $status: $summary"
  if [ "$status" != 0 ] && [ "$status" != 1 ]; then
    tail -n 30 "$base/$side/pytest.log" >&2
    failed=true
  fi
done
if $failed; then
  echo "compare-builds: the suite did not run to its end" >&2
  exit 1
fi

echo
"$python" scripts/compare_builds.py "$base/old/record.jsonl" "$base/new/record.jsonl" \
  --label-old "$rev" --label-new "working tree" \
  --source "$base/old/src" --source "$base/old/build" --source "$root/build" --source "$root"
echo
step "compared in $(((SECONDS - started) / 60)) min $(((SECONDS - started) % 60)) s"
