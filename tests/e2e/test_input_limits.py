"""Inputs that could grow without bound: the configuration, the key file and argument files are refused past
16 MiB (noticed while reading, so endless sources cost nothing and pipes still work), and a download's record 0
is held to the limit of any JSON reply. Also a run started with its standard descriptors closed, whose files
must not take the place of those streams."""

from __future__ import annotations

import json
import os
import resource
import struct
import subprocess
import time
import zlib

import pytest

from download_helpers import MALFORMED_HEAD, download, files_under, write_config
from service.download_support import android_project, android_strings
from service.standin import Reply

UNUSED_URL = "http://127.0.0.1:9/cli"
QUIET = {"_PARLENTO_QUIET": "1"}
FILE_LIMIT = 16 << 20
JSON_REPLY_LIMIT = 64 << 20
# Room for the process itself, far below what reading an endless source to its end would take.
ADDRESS_SPACE = 1 << 30


def run_bounded(args, cwd, env=None):
    """Runs the binary with its address space bounded: a read without a limit fails instead of filling the
    machine."""

    def prepare():
        resource.setrlimit(resource.RLIMIT_AS, (ADDRESS_SPACE, ADDRESS_SPACE))

    child_env = {k: v for k, v in os.environ.items() if k.lower() not in ("http_proxy", "all_proxy")}
    child_env.update(env or {})
    return subprocess.run([os.environ["PARLENTO_BIN"], *args], cwd=cwd, env=child_env, preexec_fn=prepare,
                          capture_output=True, timeout=60)


def padded_json(value, size: int) -> bytes:
    """JSON text of `value` after blanks, `size` bytes in all."""
    text = json.dumps(value).encode("utf-8")
    return b" " * (size - len(text)) + text


def config_failure(path: str, reason: str) -> str:
    return (f"\nConfiguration file `{path}` cannot be read. It doesn't exist or is not valid.\n"
            f"        \nREASON: \n{reason}\n")


def key_failure(path: str, reason: str) -> str:
    return f"\nKey file `{path}` cannot be read. It doesn't exist or is not valid.\n\nREASON: \n{reason}\n"


@pytest.mark.parametrize("source", ["large", "endless"])
@pytest.mark.parametrize("name, content, failure", [
    ("parlento.json", {"readKey": "r"}, config_failure),
    ("parlento.keys.json", {"writeKey": "w", "readKey": "k"}, key_failure),
], ids=["configuration", "key-file"])
def test_a_file_past_the_limit_is_its_own_failure(workdir, source, name, content, failure):
    if name != "parlento.json":
        (workdir / "parlento.json").write_text('{"readKey": "r"}', encoding="utf-8")
    if source == "large":
        (workdir / name).write_bytes(padded_json(content, FILE_LIMIT + 1))
    else:
        os.symlink("/dev/zero", workdir / name)
    done = run_bounded(["download", "-u", UNUSED_URL], workdir, QUIET)
    assert done.returncode == 50, done
    assert done.stderr.decode() == failure(name, f"File {name} is larger than 16 MiB.")


def test_files_at_the_limit_and_piped_files_are_read(workdir):
    # Exactly at the limit, the configuration and the key file are taken: the run gets to the service.
    (workdir / "parlento.json").write_bytes(padded_json({"branch": "b"}, FILE_LIMIT))
    (workdir / "parlento.keys.json").write_bytes(padded_json({"writeKey": "w", "readKey": "k"}, FILE_LIMIT))
    at_limit = run_bounded(["download", "-u", UNUSED_URL], workdir, QUIET)
    assert at_limit.returncode == 60, at_limit
    # A configuration given as a pipe is read to its end like a file.
    read_end, write_end = os.pipe()
    with os.fdopen(write_end, "wb") as pipe:
        pipe.write(b'{"branch": "b"}')
    try:
        piped = subprocess.run([os.environ["PARLENTO_BIN"], "download", "-u", UNUSED_URL, "-c",
                                f"/dev/fd/{read_end}", "-k", "parlento.keys.json"],
                               cwd=workdir, env={**os.environ, **QUIET}, pass_fds=(read_end,),
                               capture_output=True, timeout=60)
    finally:
        os.close(read_end)
    # With the keys from the key file at the limit, the run gets to the service again.
    assert piped.returncode == 60, piped


@pytest.mark.parametrize("source", ["large", "endless"])
def test_argument_file_past_the_limit_is_a_usage_error(workdir, source):
    if source == "large":
        name = "args"
        (workdir / name).write_bytes(b" " * FILE_LIMIT + b"--help")
    else:
        name = "/dev/zero"
    done = run_bounded([f"@{name}"], workdir)
    assert done.returncode == 1, done
    assert done.stdout == b""
    assert done.stderr.decode() == ("Usage: parlento [OPTIONS] COMMAND [ARGS]...\nTry 'parlento --help' for help.\n\n"
                                    f"Error: Cannot read argument file '{name}': File {name} is larger than 16 MiB.\n")


def test_argument_file_at_the_limit_is_read(parlento, workdir):
    (workdir / "args").write_bytes(b" " * (FILE_LIMIT - len(b"--help")) + b"--help")
    result = parlento("@args")
    assert result.status == 0, result
    assert result.stdout.startswith("Usage: parlento [OPTIONS] COMMAND [ARGS]...\n"), result


def bundle_with_padded_head(description: dict, records, head_size: int) -> bytes:
    """A bundle whose record 0 is the description after blanks, `head_size` bytes in all; compressed piece by
    piece, so the test never holds the inflated text."""
    text = json.dumps(description).encode("utf-8")
    blanks = head_size - len(text)
    compressor = zlib.compressobj(9)
    parts = []
    piece = b" " * (1 << 20)
    while blanks > 0:
        parts.append(compressor.compress(piece[:min(blanks, len(piece))]))
        blanks -= len(piece)
    parts.append(compressor.compress(text))
    parts.append(compressor.flush())
    head = b"".join(parts)
    out = [struct.pack(">i", 1), struct.pack(">ii", len(head), 0), head]
    for record_id, content in records:
        data = zlib.compress(content)
        out += [struct.pack(">ii", len(data), record_id), data]
    return b"".join(out)


@pytest.mark.parametrize("head_size, status", [(JSON_REPLY_LIMIT, 0), (JSON_REPLY_LIMIT + 1, 40)],
                         ids=["at-the-limit", "past-the-limit"])
def test_download_description_is_held_to_the_json_limit(standin, parlento, workdir, head_size, status):
    standin.project = android_project()
    write_config(workdir, {"files": [{"output": "${path}-${langAndroidRes}/${file}"}]})
    description, records = standin.project.snapshot()
    body = bundle_with_padded_head(description, records, head_size)
    assert len(body) < 1 << 20
    standin.reply("GET", "/v2/download", Reply(body=body))
    result = download(parlento, standin)
    assert result.status == status, result
    written = set(files_under(workdir)) - {"parlento.json"}
    if status == 0:
        assert "res/values-de/strings.xml" in written
    else:
        assert result.stderr == f"\n{MALFORMED_HEAD}\n"
        assert written == set()


def test_closed_standard_descriptors_are_taken_by_nothing_the_run_opens(standin, workdir):
    """Started with descriptors 0, 1 and 2 closed, the run holds /dev/null on them (so no file it writes can
    become its standard output) and writes the files as usual; that its lines found no output ends it with 90."""
    standin.project = android_project()
    write_config(workdir, {"files": [{"output": "${path}-${langAndroidRes}/${file}"}]})
    description, records = standin.project.snapshot()
    # The reply waits, so that the descriptors can be looked at while the run is in the middle of its work.
    standin.reply("GET", "/v2/download", Reply.bundle(description, records, delay=2.0))

    def close_standard_descriptors():
        for descriptor in (0, 1, 2):
            os.close(descriptor)

    # Not quiet: the banner and a line per file are printed, to streams that are closed.
    child = subprocess.Popen([os.environ["PARLENTO_BIN"], "download", "-u", standin.url], cwd=workdir,
                             preexec_fn=close_standard_descriptors)
    try:
        deadline = time.monotonic() + 20
        while not standin.find("/v2/download") and time.monotonic() < deadline:
            time.sleep(0.05)
        held = {descriptor: os.path.realpath(f"/proc/{child.pid}/fd/{descriptor}") if os.path.lexists(
            f"/proc/{child.pid}/fd/{descriptor}") else None for descriptor in (0, 1, 2)}
    finally:
        status = child.wait(timeout=60)
    assert held == {0: "/dev/null", 1: "/dev/null", 2: "/dev/null"}
    assert status == 90
    assert files_under(workdir) == {
        "parlento.json": (workdir / "parlento.json").read_bytes(),
        "res/values-de/strings.xml": android_strings("Hallo"),
        "res/values-b+sr+Latn/strings.xml": android_strings("Zdravo \u0111ak"),
        "res/values-pt-rBR/strings.xml": android_strings("Ol\u00e1"),
    }
