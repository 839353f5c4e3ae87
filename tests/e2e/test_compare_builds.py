"""scripts/compare_builds.py on two small records written here: what the comparison prints where noise would fold
entries into one, where a test records no call, and where a diff is too long to show whole."""

from __future__ import annotations

import json
import subprocess
import sys
from pathlib import Path

ROOT = Path(__file__).resolve().parent.parent.parent
TEST = "tests/e2e/test_x.py::test_a"


def call(files: dict | None = None, stdout: str = "", test: str = TEST) -> dict:
    return {"kind": "call", "test": test, "call": 0, "args": ["download"], "cwd": "test_a0", "status": 0,
            "stdout": stdout, "stderr": "", "requests": [], "files": files or {}}


def outcome(test: str = TEST) -> dict:
    return {"kind": "outcome", "test": test, "when": "call", "outcome": "passed"}


def compare(tmp_path: Path, old: list[dict], new: list[dict]) -> str:
    paths = []
    for side, lines in (("old", old), ("new", new)):
        path = tmp_path / f"{side}.jsonl"
        path.write_text("".join(json.dumps(line) + "\n" for line in lines), encoding="utf-8")
        paths.append(str(path))
    done = subprocess.run([sys.executable, str(ROOT / "scripts" / "compare_builds.py"), *paths], capture_output=True,
                          text=True, timeout=60)
    assert (done.returncode, done.stderr) == (0, ""), done
    return done.stdout


def temporary(pid: int, number: int) -> tuple[str, dict]:
    return f"out/.strings.json.parlento-{pid}-{number}", {"type": "file", "mode": "0600", "content": ""}


def test_temporaries_left_beside_one_target_are_counted_not_folded(tmp_path):
    target = ("out/strings.json", {"type": "file", "mode": "0644", "content": "old"})
    one = dict([target, temporary(101, 1)])
    two = dict([target, temporary(202, 1), temporary(202, 2)])
    printed = compare(tmp_path, [call(one), outcome()], [call(two), outcome()])
    assert "calls differing: 1;" in printed
    assert "    differs in: files" in printed
    assert "-out/.strings.json.parlento-<pid>-<n>: file 0600" in printed
    assert "+out/.strings.json.parlento-<pid>-<n> (1 of 2): file 0600" in printed
    assert "+out/.strings.json.parlento-<pid>-<n> (2 of 2): file 0600" in printed

    # The same number on both sides, under other process ids and counters, is no difference.
    same = dict([target, temporary(303, 7), temporary(303, 9)])
    assert "calls differing: 0;" in compare(tmp_path, [call(two), outcome()], [call(same), outcome()])


def test_every_test_that_records_no_call_is_named(tmp_path):
    started_itself = "tests/e2e/test_y.py::test_starts_the_binary[row]"
    old = [call(), outcome(), outcome(started_itself)]
    new = [call(), outcome(), outcome(started_itself)]
    printed = compare(tmp_path, old, new)
    assert ("tests that record no call with either: 1 of 2 (only their outcomes are compared)\n"
            f"  {started_itself}: passed with old, passed with new\n") in printed


def test_a_cut_diff_says_where_it_is_cut_and_what_it_hides(tmp_path):
    """Line 5 changed makes a short hunk, 60 lines added after line 10 a long one that the cut goes through, line
    150 changed a third one wholly below the cut."""
    text = [f"line {number}" for number in range(1, 201)]
    changed = list(text)
    changed[4] = "line 5 changed"
    changed[149] = "line 150 changed"
    changed[10:10] = [f"added {number}" for number in range(60)]
    printed = compare(tmp_path, [call(stdout="\n".join(text)), outcome()],
                      [call(stdout="\n".join(changed)), outcome()])
    shown = printed.split("    differs in: stdout\n", 1)[1].splitlines()
    assert len(shown) == 41
    assert shown[:3] == ["    --- stdout with old", "    +++ stdout with new", "    @@ -3,5 +3,5 @@"]
    assert "    @@ -9,4 +9,64 @@" in shown
    assert shown[-2] == "    +added 27"
    assert shown[-1] == ("    ... cut after old line 10, new line 38: 41 more diff lines hidden, 34 of them changed; "
                         "1 more hunk at @@ -148,5 +208,5 @@")
