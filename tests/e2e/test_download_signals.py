"""A download ended by SIGINT, SIGTERM or SIGHUP while a file is being written: no temporary file is left
beside the target, the old target is intact, and the run ends with the signal's own status."""

from __future__ import annotations

import functools
import os
import signal
import subprocess
import time
import zlib

import pytest

from download_helpers import write_config
from service import bundle
from service.download_support import android_project, serve_bytes

# Zeros compress a thousandfold: a small reply whose one file takes the client a while to write.
HUGE = 256 * 1024 * 1024
PIECE = 8 * 1024 * 1024
FOLDERS = ["res/values-de", "res/values-b+sr+Latn", "res/values-pt-rBR"]


@functools.cache
def huge_stream() -> bytes:
    packer = zlib.compressobj()
    zeros = bytes(PIECE)
    return b"".join(packer.compress(zeros) for _ in range(HUGE // PIECE)) + packer.flush()


@pytest.mark.parametrize("quiet", [False, True], ids=["one-writer", "writer-threads"])
@pytest.mark.parametrize("sent", [signal.SIGINT, signal.SIGTERM, signal.SIGHUP], ids=lambda s: s.name)
def test_signal_during_a_write_removes_the_temporary_files(standin, workdir, sent, quiet):
    """Every translation is huge: a run with its per-file lines writes them one at a time, a quiet run on
    several threads at once, so the signal finds one or several temporary files open."""
    standin.project = android_project()
    description, records = standin.project.snapshot()
    source = next(entry["appendId"] for entry in description["files"] if entry["language"] == "en")
    head = bundle.encode_with_json(description, [(rid, data) for rid, data in records if rid == source])
    stream = huge_stream()
    huge = b"".join(bundle._int(len(stream)) + bundle._int(rid) + stream for rid, _ in records if rid != source)
    serve_bytes(standin, head + huge)
    write_config(workdir, {"files": [{"output": "${path}-${langAndroidRes}/${file}"}]})
    folders = [workdir / name for name in FOLDERS]
    for folder in folders:
        folder.mkdir(parents=True)
        (folder / "strings.xml").write_bytes(b"old")
    expected_open = len(folders) if quiet else 1

    env = {k: v for k, v in os.environ.items() if "proxy" not in k.lower()}
    env["_PARLENTO_QUIET"] = "1"
    client = subprocess.Popen([os.environ["PARLENTO_BIN"], "download", "-u", standin.url, *(["-q"] if quiet else [])],
                              cwd=workdir, env=env, stdout=subprocess.DEVNULL, stderr=subprocess.DEVNULL)
    try:
        deadline = time.monotonic() + 60
        temporary = []
        while len(temporary) < expected_open and client.poll() is None and time.monotonic() < deadline:
            temporary = [p for folder in folders for p in folder.iterdir() if ".parlento-" in p.name]
        assert len(temporary) >= expected_open, "the client never had the large files open"
        # Held still while the files are half written, so the signal surely arrives during the writes.
        client.send_signal(signal.SIGSTOP)
        assert all(p.exists() and p.stat().st_size < HUGE for p in temporary)
        client.send_signal(sent)
        client.send_signal(signal.SIGCONT)
        status = client.wait(timeout=60)
    finally:
        if client.poll() is None:
            client.kill()
            client.wait()
    assert status == -sent
    for folder in folders:
        assert sorted(p.name for p in folder.iterdir()) == ["strings.xml"]
        assert (folder / "strings.xml").read_bytes() == b"old"
