"""The processor time of one run of the program, to compare the work it does on two inputs within one test.

A test that guards against work growing faster than its input (a table whose keys were crafted to share a bucket,
a search repeated for every entry) runs the program on a plain input and on the large or crafted one and compares
the processor time of the two runs. Unlike the time on the wall, processor time does not grow while other
processes take turns on a loaded machine, and a ratio of two runs holds on a slow machine as on a fast one.
"""

from __future__ import annotations

import resource


def processor_seconds(run):
    """Calls `run()`, which runs the program once and waits for it to end, and returns its result and the
    processor seconds (user and system) the program used."""
    before = resource.getrusage(resource.RUSAGE_CHILDREN)
    result = run()
    after = resource.getrusage(resource.RUSAGE_CHILDREN)
    return result, (after.ru_utime - before.ru_utime) + (after.ru_stime - before.ru_stime)


def assert_in_proportion(seconds: float, plain_seconds: float, factor: float, what: str) -> None:
    """Fails unless `seconds` is less than `factor` times `plain_seconds`, naming both."""
    assert seconds < factor * plain_seconds, (
        f"{what} took {seconds:.2f} s of processor time, {seconds / max(plain_seconds, 1e-6):.1f} times the "
        f"{plain_seconds:.2f} s of the plain input (allowed: less than {factor} times)")


# Ten times the input may take less than this many times the processor time: about ten times when the work grows
# with the input, about a hundred when it grows with the square of the input.
TENFOLD = 30
