"""Download replies built to cost the reader: millions of tiny records, a reply of zero bytes, records that inflate
to gigabytes. The check keeps a few bytes per record, ends at the first frame that cannot be valid, and ends the
run as soon as the contents inflated pass 2 GiB in all, repeated ids included. Each run is measured: its peak
resident memory may exceed the reply it holds by at most PEAK_ABOVE_REPLY, and a reply whose framing cannot be
a bundle is ended while it arrives, so it is never held: its run stays under PEAK_ABOVE_REPLY in all."""

from __future__ import annotations

import array
import functools
import os
import struct
import subprocess
import sys
import tempfile
import zlib

import pytest

from download_helpers import MALFORMED_BUNDLE, files_under, write_config
from service import bundle as bundle_codec
from service.download_support import android_project
from service.standin import Reply

MIB = 1 << 20
# The check's inflated contents may reach 4095 steps of 512 KiB, in all and per record.
STEP = 512 * 1024
CONTENT_LIMIT = 4095 * STEP
PEAK_ABOVE_REPLY = 100 * MIB
# Far above what the check takes (about 2 s for the bombs), far below what inflating every record whole took.
RUN_SECONDS = 20
EMPTY_RECORDS = 4_000_000
CONFIG = {"files": [{"output": "${path}-${langAndroidRes}/${file}"}]}


# Starts the binary from a small process and reports its peak resident size. A child's peak counts what the
# process it replaced held, and this test process holds replies of hundreds of MiB.
_MEASURING_RUNNER = """
import os, sys
pid = os.posix_spawn(sys.argv[2], sys.argv[2:], os.environ)
_, status, usage = os.wait4(pid, 0)
with open(sys.argv[1], "w") as result:
    result.write(f"{os.waitstatus_to_exitcode(status)} {usage.ru_maxrss * 1024}")
"""


def run_measured(args, cwd, timeout=RUN_SECONDS):
    """Runs the binary quietly; (status, stderr, peak resident bytes). Killed and failed after `timeout` s."""
    env = {k: v for k, v in os.environ.items()
           if k.lower() not in ("http_proxy", "https_proxy", "all_proxy", "no_proxy")}
    env["_PARLENTO_QUIET"] = "1"
    with tempfile.TemporaryDirectory() as scratch:
        result, errors = os.path.join(scratch, "result"), os.path.join(scratch, "stderr")
        with open(errors, "wb") as err:
            child = subprocess.Popen([sys.executable, "-c", _MEASURING_RUNNER, result, os.environ["PARLENTO_BIN"],
                                      *args], cwd=cwd, env=env, stdin=subprocess.DEVNULL,
                                     stdout=subprocess.DEVNULL, stderr=err, start_new_session=True)
            try:
                child.wait(timeout=timeout)
            except subprocess.TimeoutExpired:
                os.killpg(child.pid, 9)
                child.wait()
                pytest.fail(f"parlento {' '.join(args)} did not finish within {timeout} s", pytrace=False)
        with open(result) as outcome:
            status, peak = (int(field) for field in outcome.read().split())
        with open(errors, "rb") as err:
            return status, err.read().decode("utf-8", "replace"), peak


def zero_bomb(steps: int) -> bytes:
    """The zlib stream of `steps` × 512 KiB zero bytes, built without compressing them all: after a full
    flush each step compresses to the same bytes, so the stream is the first step, the repeated second one,
    an empty final block and the checksum (for n zero bytes: n mod 65521 in the upper half, 1 in the lower)."""
    compressor = zlib.compressobj(9)
    zeros = bytes(STEP)
    first = compressor.compress(zeros) + compressor.flush(zlib.Z_FULL_FLUSH)
    repeated = compressor.compress(zeros) + compressor.flush(zlib.Z_FULL_FLUSH)
    size = steps * STEP
    return first + repeated * (steps - 1) + b"\x03\x00" + struct.pack(">I", (size % 65521) << 16 | 1)


@functools.lru_cache(maxsize=None)
def large_bomb() -> bytes:
    """A record's data (about 2 MB) that inflates to 1 MiB less than the largest content a record may have, so
    that one of them with the project's records stays within the limit of all contents."""
    return zero_bomb(CONTENT_LIMIT // STEP - 2)


def empty_records(first_id: int, count: int) -> bytes:
    """`count` records of empty content with ids from `first_id` on, 16 bytes each, built as one array."""
    empty = zlib.compress(b"")
    assert len(empty) == 8
    fields = array.array("I", bytes(16 * count))
    fields[0::4] = array.array("I", [len(empty)]) * count
    fields[1::4] = array.array("I", range(first_id, first_id + count))
    high, low = struct.unpack(">II", empty)
    fields[2::4] = array.array("I", [high]) * count
    fields[3::4] = array.array("I", [low]) * count
    if sys.byteorder == "little":
        fields.byteswap()
    return fields.tobytes()


def record(record_id: int, data: bytes) -> bytes:
    return struct.pack(">ii", len(data), record_id) + data


def project_reply(standin, after: bytes) -> bytes:
    """The android project's bundle (record 0 and the records of its four files), then `after`."""
    standin.project = android_project()
    description, records = standin.project.snapshot()
    assert [record_id for record_id, _ in records] == [1, 2, 3, 4]
    return bundle_codec.encode_with_json(description, records) + after


def test_the_bundle_builders_make_what_they_say():
    small = zero_bomb(3)
    assert zlib.decompress(small) == bytes(3 * STEP)
    assert len(large_bomb()) < 3 * MIB
    records = bundle_codec.decode(struct.pack(">i", 1) + empty_records(7, 3))
    assert records == [(7, b""), (8, b""), (9, b"")]


def test_four_million_empty_records_are_checked_in_little_memory(parlento, standin, workdir):
    # The description's four files are written as usual; the empty records after them are never asked for.
    body = project_reply(standin, empty_records(5, EMPTY_RECORDS))
    reply_size = len(body)
    standin.reply("GET", "/v2/download", Reply(body=body))
    write_config(workdir, CONFIG)

    status, stderr, peak = run_measured(["download", "-u", standin.url], workdir)

    assert (status, stderr) == (0, ""), stderr
    written = files_under(workdir)
    assert written["res/values-de/strings.xml"] == standin.project.files[0].contents["de"]
    # The source language's entry is skipped, as in any download.
    assert len(written) == 4
    assert peak < reply_size + PEAK_ABOVE_REPLY, f"peak {peak >> 20} MiB for a reply of {reply_size >> 20} MiB"


# Each returns the most resident memory its run may take.
def zero_reply(standin) -> int:
    # Streamed by the stand-in, never held: the declared length, then zero bytes until the client stops reading.
    # The first frame (a length of zero) cannot be valid, so the client ends the transfer there.
    standin.reply("GET", "/v2/download",
                  Reply(body=b"", declared_length=512 * MIB, endless=True, filler=b"\0"))
    return PEAK_ABOVE_REPLY


def thirty_bombs(standin) -> int:
    body = project_reply(standin, b"".join(record(5 + index, large_bomb()) for index in range(30)))
    standin.reply("GET", "/v2/download", Reply(body=body))
    return len(body) + PEAK_ABOVE_REPLY


def bombs_under_one_id(standin) -> int:
    # Each replaces the last, and no file asks for the id: only the total of all inflated contents can stop it.
    body = project_reply(standin, record(5, large_bomb()) * 128)
    standin.reply("GET", "/v2/download", Reply(body=body))
    return len(body) + PEAK_ABOVE_REPLY


@pytest.mark.parametrize("serve", [zero_reply, thirty_bombs, bombs_under_one_id],
                         ids=["512-mib-of-zero-bytes", "30-records-of-2-gib", "128-records-of-2-gib-under-one-id"])
def test_a_reply_that_cannot_be_read_ends_early_and_writes_nothing(parlento, standin, workdir, serve):
    peak_limit = serve(standin)
    write_config(workdir, CONFIG)

    status, stderr, peak = run_measured(["download", "-u", standin.url], workdir)

    assert (status, stderr) == (40, f"\n{MALFORMED_BUNDLE}\n")
    assert set(files_under(workdir)) == {"parlento.json"}
    assert peak < peak_limit, f"peak {peak >> 20} MiB, limit {peak_limit >> 20} MiB"


def test_a_conversion_reply_that_cannot_be_a_bundle_ends_early_and_writes_nothing(parlento, standin, workdir):
    # A converted file comes back as a bundle too, and is checked the same way while it arrives.
    standin.project = android_project()
    standin.reply("POST", "/v2/conversions/download",
                  Reply(body=b"", declared_length=512 * MIB, endless=True, filler=b"\0"))
    write_config(workdir, {"files": []}, conversion={"actions": [{"type": "po", "output": "conv/${lang}.po"}]})

    status, stderr, peak = run_measured(["download", "-u", standin.url], workdir)

    assert (status, stderr) == (40, f"\n{MALFORMED_BUNDLE}\n")
    assert len(standin.find("/v2/conversions/download", "POST")) == 1
    assert set(files_under(workdir)) == {"parlento.json"}
    assert peak < PEAK_ABOVE_REPLY, f"peak {peak >> 20} MiB"
