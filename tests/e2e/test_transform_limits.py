"""Hostile transformation rules in parlento.json: reference cycles and chains thousands of rules long once
overflowed the stack, and rules that double a value grew it until the memory ran out. A download must end
with the transformation's failure instead, promptly and having written nothing."""

from __future__ import annotations

import json

import pytest

from download_helpers import READ_KEY, download
from service.download_support import android_project


def ring(count: int, through_parameter: bool, closed: bool) -> list:
    """Rules r0 ... r<count-1>, each referring to the next; the last refers to r0 (closed) or ends the chain."""
    rules = []
    for index in range(count):
        last = index + 1 == count
        following = "${r%d}" % (0 if last else index + 1)
        if last and not closed:
            rules.append({"name": f"r{index}", "source": "end"})
        elif through_parameter:
            rules.append({"name": f"r{index}", "source": "x", "operations": [f"append:{following}"]})
        else:
            rules.append({"name": f"r{index}", "source": following})
    return rules


def doubling(count: int) -> list:
    rules = [{"name": "r0", "source": "ab"}]
    for index in range(1, count):
        rules.append({"name": f"r{index}", "source": "${r%d}${r%d}" % (index - 1, index - 1)})
    return rules


CYCLE = "\nCyclic referencing detected for `r0`.\n"


@pytest.mark.parametrize("rules, top, status, stderr", [
    (ring(30_000, False, True), "r0", 23, CYCLE),
    (ring(10_000, True, True), "r0", 23, CYCLE),
    (ring(30_000, False, False), "r0", 23, CYCLE),
    (doubling(40), "r39", 22, "\nThe transformation failed for `${r19}${r19}`:\n"
                              "\nThe value of `r20` would be longer than 1 MiB.\n"),
], ids=["cycle of 30000", "cycle of 10000 through append", "chain of 30000", "forty doublings"])
def test_rule_bombs_end_as_transformation_failures(standin, parlento, workdir, rules, top, status, stderr):
    standin.project = android_project()
    config = {"readKey": READ_KEY, "transformations": rules,
              "download": {"files": [{"output": "${path}/${%s}/${file}" % top}]}}
    (workdir / "parlento.json").write_text(json.dumps(config), encoding="utf-8")
    result = download(parlento, standin)
    assert result.status == status, result
    assert result.stderr == stderr
    assert sorted(p.name for p in workdir.iterdir()) == ["parlento.json"]
