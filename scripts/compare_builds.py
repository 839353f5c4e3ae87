#!/usr/bin/env python3
"""Prints the calls that differ between two records of the end-to-end suite (see compare-builds.sh).

Usage: compare_builds.py OLD.jsonl NEW.jsonl [--label-old NAME] [--label-new NAME] [--source DIR ...]

Each record is what tests/e2e/recording.py appends while the suite runs with PARLENTO_RECORD set. The calls are
matched by test id and their index within the test; every field is normalised (NOISE below) before it is
compared. Differences are information: the exit code is 0 whenever both records could be read.
"""

from __future__ import annotations

import argparse
import difflib
import json
import re
import signal
import sys
from pathlib import Path

# Run-to-run noise, replaced in every text of a record before comparing. The test's temporary folder, the
# stand-ins' ports and the binary's path are replaced by the recorder already, where they are known exactly.
NOISE = (
    # ports of servers a test started besides the stand-in (its proxy, a port where nothing listens)
    ("port", re.compile(r"(127\.0\.0\.1|localhost|\[::1\]):[0-9]{2,5}\b"), r"\1:<port>"),
    ("port-in-message", re.compile(r"\b(127\.0\.0\.1|localhost|::1) port [0-9]{2,5}\b"), r"\1 port <port>"),
    # the transport's own time counts in its messages ("Failed to connect ... after 0 ms")
    ("elapsed-time", re.compile(r"\bafter [0-9]+ (ms|milliseconds)\b"), r"after <n> \1"),
    # the writer's temporary names beside a target carry the process id and a counter
    ("temporary-name", re.compile(r"\.parlento-[0-9]+-[0-9]+"), ".parlento-<pid>-<n>"),
    # pytest's numbered temporary folders outside the test's own one (a session's shared folders)
    ("pytest-folder", re.compile(r"<basetemp>/([^/\s\"']*?)[0-9]+(?=/|\b)"), r"<basetemp>/\1<n>"),
    # certificates and keys the tests make afresh in every session
    ("pem-block", re.compile(r"(-----BEGIN ([A-Z ]+)-----)[A-Za-z0-9+/=\s]*?(-----END \2-----)"), r"\1<base64>\3"),
)

# Fields that are not compared at all, each with the reason. Empty while every difference is behaviour.
VOLATILE_FIELDS: dict[str, str] = {}

FIELDS = ("args", "cwd", "env", "stdin", "terminal", "raised", "status", "stdout", "stderr", "requests", "files")
DIFF_LINES = 40
LINE_WIDTH = 160


def normalise(value, sources: list[tuple[str, str]]):
    if isinstance(value, str):
        for old, new in sources:
            value = value.replace(old, new)
        for _name, pattern, replacement in NOISE:
            value = pattern.sub(replacement, value)
        return value
    if isinstance(value, list):
        return [normalise(item, sources) for item in value]
    if isinstance(value, dict):
        # Keys that differ only by noise (the temporaries a run left beside one target) would fold into one and hide
        # how many there were: each keeps a key of its own that counts them, in an order that does not depend on
        # the noise.
        folded: dict[str, list] = {}
        for key, item in value.items():
            folded.setdefault(normalise(key, sources), []).append(normalise(item, sources))
        result = {}
        for key, items in folded.items():
            if len(items) == 1:
                result[key] = items[0]
                continue
            items.sort(key=lambda item: json.dumps(item, sort_keys=True))
            for number, item in enumerate(items, 1):
                result[f"{key} ({number} of {len(items)})"] = item
        return result
    return value


def load(path: Path, sources: list[tuple[str, str]]) -> tuple[dict, dict]:
    calls: dict[tuple[str, int], dict] = {}
    outcomes: dict[str, str] = {}
    rank = {"passed": 0, "skipped": 1, "failed": 2, "error": 3}  # a test's outcome is its worst phase's
    with open(path, encoding="utf-8") as lines:
        for text in lines:
            line = json.loads(text)
            if line["kind"] == "call":
                calls[(line["test"], line["call"])] = normalise(line, sources)
            elif line["kind"] == "outcome":
                outcome = line["outcome"]
                if outcome == "failed" and line["when"] != "call":
                    outcome = "error"
                previous = outcomes.get(line["test"])
                if previous is None or rank[outcome] > rank[previous]:
                    outcomes[line["test"]] = outcome
    return calls, outcomes


def field_lines(name: str, value) -> list[str]:
    """The field as lines of text, so that a unified diff shows what changed."""
    if value is None:
        return []
    if name == "files":
        lines = []
        for path, entry in value.items():
            detail = [entry["type"], entry.get("mode", "")]
            if "target" in entry:
                detail.append("-> " + entry["target"])
            if "listing" in entry:
                detail.append(entry["listing"])
            lines.append(f"{path}: {' '.join(detail)}")
            if "content" in entry:
                lines += ["    " + line for line in entry["content"].split("\n")]
        return lines
    if name == "requests":
        lines = []
        for request in value:
            query = "?" + request["query"] if request["query"] else ""
            lines.append(f"[{request['service']}] {request['method']} {request['path']}{query}"
                         f" ({request['framing']}, answered {request['reply']})")
            lines += [f"    {header}: {text}" for header, text in request["headers"]]
            if "bundle" in request:
                for number, data in request["bundle"]:
                    lines.append(f"    record {number}:")
                    lines += ["      " + line for line in data.split("\n")]
            elif request.get("body"):
                lines += ["    " + line for line in request["body"].split("\n")]
        return lines
    if isinstance(value, str):
        return value.split("\n")
    return json.dumps(value, ensure_ascii=False, sort_keys=True, indent=1).split("\n")


CONTROL = re.compile(r"[\x00-\x08\x0b-\x1f\x7f-\x9f]")


def cut(line: str) -> str:
    """The line as printed: control characters (a recorded escape sequence) shown as \\xNN, long lines cut."""
    line = CONTROL.sub(lambda found: f"\\x{ord(found.group()):02x}", line)
    return line if len(line) <= LINE_WIDTH else line[:LINE_WIDTH] + f"... ({len(line)} chars)"


def wrap(lines: list[str]) -> list[str]:
    """Long lines (a JSON document on one line) split after commas, so that a diff shows the part that changed."""
    wrapped = []
    for line in lines:
        if len(line) <= LINE_WIDTH:
            wrapped.append(line)
            continue
        piece = ""
        for part in re.split(r"(?<=,)", line):
            if piece and len(piece) + len(part) > LINE_WIDTH:
                wrapped.append(piece)
                piece = "      "
            piece += part
        wrapped.append(piece)
    return wrapped


HUNK = re.compile(r"^@@ -([0-9]+)(?:,[0-9]+)? \+([0-9]+)(?:,[0-9]+)? @@")


def cut_note(lines: list[str], kept: int) -> str:
    """Where a diff of `lines` shown up to `kept` lines is cut, and what the rest holds: a change further down
    must not pass for none."""
    old = new = 0
    for line in lines[2:kept]:  # after the "---" and "+++" lines
        hunk = HUNK.match(line)
        if hunk:
            old, new = int(hunk[1]) - 1, int(hunk[2]) - 1
        elif line.startswith("-"):
            old += 1
        elif line.startswith("+"):
            new += 1
        else:
            old += 1
            new += 1
    rest = lines[kept:]
    changed = sum(1 for line in rest if line[:1] in "-+" and not HUNK.match(line))
    hunks = [line for line in rest if HUNK.match(line)]
    note = (f"... cut after old line {max(old, 0)}, new line {max(new, 0)}: {len(rest)} more diff lines hidden, "
            f"{changed} of them changed")
    if hunks:
        note += f"; {len(hunks)} more hunk{'s' if len(hunks) > 1 else ''} at " + ", ".join(hunks)
    return note


def diff(name: str, old, new, labels: tuple[str, str]) -> list[str]:
    lines = list(difflib.unified_diff(wrap(field_lines(name, old)), wrap(field_lines(name, new)),
                                      f"{name} with {labels[0]}", f"{name} with {labels[1]}", n=2, lineterm=""))
    shown = [cut(line) for line in lines[:DIFF_LINES]]
    if len(lines) > DIFF_LINES:
        shown.append(cut_note(lines, DIFF_LINES))
    return shown


def describe(call: dict) -> str:
    args = " ".join(call["args"])
    return f"{call['test']} [call {call['call']}] parlento {cut(args)}"


def main() -> int:
    signal.signal(signal.SIGPIPE, signal.SIG_DFL)  # a reader that quits (| head) ends the listing quietly
    parser = argparse.ArgumentParser(description=__doc__.split("\n")[0])
    parser.add_argument("old", type=Path)
    parser.add_argument("new", type=Path)
    parser.add_argument("--label-old", default="old")
    parser.add_argument("--label-new", default="new")
    parser.add_argument("--source", action="append", default=[],
                        help="a source or build folder of either side, shown as <src>")
    options = parser.parse_args()
    sources = sorted(((folder, "<src>") for folder in options.source), key=lambda pair: -len(pair[0]))
    old_calls, old_outcomes = load(options.old, sources)
    new_calls, new_outcomes = load(options.new, sources)
    labels = (options.label_old, options.label_new)

    differing = []
    for key in sorted(old_calls.keys() & new_calls.keys()):
        old, new = old_calls[key], new_calls[key]
        fields = [f for f in FIELDS if f not in VOLATILE_FIELDS and old.get(f) != new.get(f)]
        if fields:
            differing.append((old, new, fields))
    only_old = sorted(old_calls.keys() - new_calls.keys())
    only_new = sorted(new_calls.keys() - old_calls.keys())
    outcome_changes = sorted((test, old_outcomes.get(test, "not run"), new_outcomes.get(test, "not run"))
                             for test in old_outcomes.keys() | new_outcomes.keys()
                             if old_outcomes.get(test) != new_outcomes.get(test))
    # A test that fails alike with both builds shows no difference, yet says that the comparison saw less there.
    failing_on_both = sorted(test for test in old_outcomes.keys() & new_outcomes.keys()
                             if old_outcomes[test] in ("failed", "error") and new_outcomes[test] in ("failed", "error"))

    print(f"calls recorded: {len(old_calls)} with {labels[0]}, {len(new_calls)} with {labels[1]}")
    print(f"calls differing: {len(differing)}; made only with {labels[0]}: {len(only_old)}, "
          f"only with {labels[1]}: {len(only_new)}")
    print(f"tests whose outcome differs: {len(outcome_changes)}")
    if VOLATILE_FIELDS:
        print("fields not compared: " + ", ".join(f"{k} ({v})" for k, v in VOLATILE_FIELDS.items()))
    for test, old, new in outcome_changes:
        print(f"  {test}: {old} with {labels[0]}, {new} with {labels[1]}")
    print(f"tests that fail with both: {len(failing_on_both)}")
    for test in failing_on_both:
        print(f"  {test}: {old_outcomes[test]} with {labels[0]}, {new_outcomes[test]} with {labels[1]}")
    # A test that starts the program itself (or not at all) records no call: only its outcome is compared.
    recording = {test for test, _ in old_calls.keys() | new_calls.keys()}
    unrecorded = sorted((old_outcomes.keys() | new_outcomes.keys()) - recording)
    print(f"tests that record no call with either: {len(unrecorded)} of {len(old_outcomes.keys() | new_outcomes.keys())}"
          " (only their outcomes are compared)")
    for test in unrecorded:
        print(f"  {test}: {old_outcomes.get(test, 'not run')} with {labels[0]}, "
              f"{new_outcomes.get(test, 'not run')} with {labels[1]}")
    for old, new, fields in differing:
        print()
        print(f"=== {describe(new)}")
        print(f"    differs in: {', '.join(fields)}")
        for name in fields:
            for line in diff(name, old.get(name), new.get(name), labels):
                print("    " + line)
    for side, keys, calls in ((labels[0], only_old, old_calls), (labels[1], only_new, new_calls)):
        for key in keys:
            call = calls[key]
            print()
            print(f"=== only with {side}: {describe(call)} -> {call.get('status', call.get('raised'))}")
    return 0


if __name__ == "__main__":
    sys.exit(main())
