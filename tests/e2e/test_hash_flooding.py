"""End-to-end tests of replies whose texts were built to collide under the standard library's string hash.

libstdc++ hashes text with a MurmurHash64A variant under a fixed seed. Its mixing of each 8-byte block can be
inverted, so two 16-byte pieces that leave its state equal can be computed, and k such pairs chained give 2^k
distinct keys with one hash: a table keyed by them puts them all in one bucket and takes time in the square of
their number (65,536 keys: minutes). The program hashes outside text with a keyed hash instead, so these
replies take about as long as ordinary ones. Each row runs the command twice, on as many ordinary keys built the
same way and on the crafted ones, checks the whole output of both, and allows the crafted keys less than ten
times the processor time of the ordinary ones: about as much with a keyed hash, hundreds of times as much with a
flooded table.
"""

from __future__ import annotations

import functools
import itertools
import json
import random

import pytest

from proportion import assert_in_proportion, processor_seconds
from service.standin import Reply

WEB = "https://app.parlento.example"
R = "read-key-123"
W = "write-key-456"
RULE = "-" * 80
# Crafted keys may take less than this many times the processor time of ordinary ones.
FLOODED = 10

_MASK = (1 << 64) - 1
_MULTIPLIER = 0xC6A4A7935BD1E995
_MULTIPLIER_INVERSE = pow(_MULTIPLIER, -1, 1 << 64)
_SEED = 0xC70F6907
# Printable ASCII without the quote and the backslash, so that a key reads the same in JSON, on the terminal and
# in a sorted listing.
_ALPHABET = bytes(c for c in range(0x21, 0x7F) if c not in b'"\\')


def _shift_mix(value):
    return value ^ (value >> 47)


def _mix_block(block):
    return (_shift_mix((block * _MULTIPLIER) & _MASK) * _MULTIPLIER) & _MASK


def _unmix_block(mixed):
    # Shifting by 47 of 64 bits, the shift-mix undoes itself.
    return (_shift_mix((mixed * _MULTIPLIER_INVERSE) & _MASK) * _MULTIPLIER_INVERSE) & _MASK


def _step(state, block):
    return ((state ^ _mix_block(block)) * _MULTIPLIER) & _MASK


def standard_hash(data: bytes) -> int:
    """libstdc++'s std::hash of text on a 64-bit machine."""
    state = _SEED ^ ((len(data) * _MULTIPLIER) & _MASK)
    whole = len(data) & ~7
    for offset in range(0, whole, 8):
        state = _step(state, int.from_bytes(data[offset:offset + 8], "little"))
    if whole != len(data):
        state = ((state ^ int.from_bytes(data[whole:], "little")) * _MULTIPLIER) & _MASK
    return _shift_mix((_shift_mix(state) * _MULTIPLIER) & _MASK)


def _printable(block):
    return all(byte in _ALPHABET for byte in block.to_bytes(8, "little"))


@functools.lru_cache(maxsize=None)
def colliding_keys(pair_count: int) -> tuple:
    """2^pair_count distinct printable ASCII keys of 16 * pair_count characters with one standard hash.

    For each pair a first piece is chosen, then other first blocks are tried until the second block that brings
    the state back to the first piece's is printable too (about one try in 2,800)."""
    rng = random.Random(22)
    state = _SEED ^ ((16 * pair_count * _MULTIPLIER) & _MASK)
    pairs = []
    for _ in range(pair_count):
        first, second = (bytes(rng.choices(_ALPHABET, k=8)) for _ in range(2))
        after = _step(_step(state, int.from_bytes(first, "little")), int.from_bytes(second, "little"))
        while True:
            other_first = bytes(rng.choices(_ALPHABET, k=8))
            middle = _step(state, int.from_bytes(other_first, "little"))
            other_second = _unmix_block(middle ^ ((after * _MULTIPLIER_INVERSE) & _MASK))
            if other_first != first and _printable(other_second):
                break
        pairs.append((first + second, other_first + other_second.to_bytes(8, "little")))
        state = after
    return tuple(b"".join(parts).decode("ascii") for parts in itertools.product(*pairs))


@functools.lru_cache(maxsize=None)
def ordinary_keys(pair_count: int) -> tuple:
    """As many keys as colliding_keys(pair_count), of the same length and built the same way from pairs of
    16-character pieces, but with pieces chosen at random: their standard hashes differ."""
    rng = random.Random(23)
    pairs = [tuple(bytes(rng.choices(_ALPHABET, k=16)) for _ in range(2)) for _ in range(pair_count)]
    return tuple(b"".join(parts).decode("ascii") for parts in itertools.product(*pairs))


def test_the_keys_collide_under_the_standard_hash():
    keys = colliding_keys(16)
    assert len(set(keys)) == 65_536
    assert {standard_hash(key.encode()) for key in keys[:: 1 << 10]} == {standard_hash(keys[0].encode())}
    plain = ordinary_keys(16)
    assert len(set(plain)) == 65_536 and {len(key) for key in plain} == {len(keys[0])}
    assert len({standard_hash(key.encode()) for key in plain[:: 1 << 10]}) == 64


def branch(project_id, name, source=None):
    return {"projectId": project_id, "name": name, "slug": name, "parentId": source, "sourceId": source}


def tree_rows(stdout):
    return stdout.split(RULE + "\n")[1].split("\n")[:-1]


def list_of_ids(ids):
    # Half the ids are roots, each with one branch made from it under the other half: every id is looked up, and
    # each root's id is a key of the table of children.
    roots, children = ids[0::2], ids[1::2]
    branches = [branch(root, f"r{i:05}") for i, root in enumerate(roots)]
    branches += [branch(child, f"c{i:05}", root) for i, (root, child) in enumerate(zip(roots, children))]
    rows = []
    for i, (root, child) in enumerate(zip(roots, children)):
        rows += [f"{WEB}/p/{root} r{i:05}", f"{WEB}/p/{child} └─ c{i:05}"]
    return {"branches": branches}, rows


def list_with_member_names(names):
    # The reader indexes the members of a large object by name; names it does not know are read and left.
    record = {"branches": [branch("m", "main")]}
    record.update(dict.fromkeys(names, 0))
    return record, [f"{WEB}/p/m" + " " * 23 + "main"]


@pytest.mark.parametrize("reply", [list_of_ids, list_with_member_names])
def test_branch_list_of_crafted_texts_takes_time_in_proportion(parlento, standin, workdir, reply):
    def list_branches(keys):
        record, rows = reply(keys)
        standin.reply("GET", "/v2/branches/list", Reply.json(record))
        result, seconds = processor_seconds(
            lambda: parlento("branch", "--no-colors", "-u", standin.url, "-r", R, "list"))
        assert result.status == 0, result.stderr
        assert tree_rows(result.stdout) == rows
        return seconds

    ordinary = list_branches(ordinary_keys(16))
    assert_in_proportion(list_branches(colliding_keys(16)), ordinary, FLOODED, "The crafted keys")


def test_branch_analyze_of_crafted_file_names_takes_time_in_proportion(parlento, standin, workdir):
    def analyze(keys):
        files = list(keys)
        standin.reply("POST", "/v2/branches/analysis", Reply.json({
            "sourceProjectId": "sp", "targetProjectId": "tp", "sourceProjectLang": 1, "targetProjectLang": 2,
            "missingPhrasesCount": {}, "missingTranslationsCount": {}, "transferTranslationsCount": {},
            "conflictingTranslationsCount": {}, "resolvedFromSourceCount": {}, "resolvedFromTargetCount": {},
            "failedTranslationsCount": {}, "equalTranslationsCount": {}, "deprecatedMissingCount": 0,
            # Each name twice: the second of each is found in the set and left out.
            "createdFiles": files + files[::-1], "createdLangs": [], "langNames": {},
        }))
        result, seconds = processor_seconds(
            lambda: parlento("branch", "--no-colors", "-u", standin.url, "-r", R, "-w", W, "analyze", "a", "b"))
        assert result.status == 0, result.stderr
        names = sorted(files)
        expected = "\nNew Files\n" + "".join(f" ├─ {name}\n" for name in names[:-1]) + f" └─ {names[-1]}\n"
        assert result.stdout.endswith(expected), result.stdout[-300:]
        return seconds

    ordinary = analyze(ordinary_keys(16))
    assert_in_proportion(analyze(colliding_keys(16)), ordinary, FLOODED, "The crafted file names")
