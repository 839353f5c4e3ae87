"""The hidden `dump` command end to end: request, headers, the written file and the failures."""

from __future__ import annotations

import errno
import os
import subprocess

import pytest

from preload_helpers import build_preload
from service.standin import Reply

SUPPORT = "support@parlento.example"
QUIET = {"_PARLENTO_QUIET": "1"}
DUMP = '{"phrases": [{"key": "a", "value": "\u00e9"}]}\n'
SCRUBBED = ("http_proxy", "https_proxy", "HTTP_PROXY", "HTTPS_PROXY", "all_proxy", "ALL_PROXY", "no_proxy",
            "NO_PROXY", "_PARLENTO_QUIET")


def test_writes_the_dump_into_a_new_folder(parlento, standin, workdir):
    standin.reply("GET", "/v2/dump/phrases", Reply.text(DUMP))
    (workdir / "parlento.json").write_text('{"readKey": "%s"}' % standin.read_key)
    status, out, err = parlento("dump", "-u", standin.url, "out/phrases.json", env=QUIET)
    assert (status, err) == (0, ""), out
    [request] = standin.requests
    assert (request.method, request.route, request.key) == ("GET", "/v2/dump/phrases", standin.read_key)
    assert request.body == b""
    assert "X-Parlento-Branch" not in request.headers
    assert (workdir / "out" / "phrases.json").read_bytes() == DUMP.encode("utf-8")
    assert out == "\nDownloading phrase dump...\n\nPhrase dump saved to out/phrases.json\n"


def test_paths_follow_the_working_directory_and_the_branch_option(parlento, standin, workdir):
    project = workdir / "project"
    project.mkdir()
    (project / "parlento.json").write_text('{"branch": "configured"}')
    (project / "out.json").write_text("an older, longer dump that is replaced")
    standin.reply("GET", "/v2/dump/phrases", Reply.envelope_ok("x"))
    status, out, err = parlento("dump", "-u", standin.url, "-d", "project", "-r", standin.read_key,
                                "-b", "feature", "out.json", env=QUIET)
    assert (status, err) == (0, ""), out
    assert standin.last().headers["X-Parlento-Branch"] == "feature"
    # A success envelope is written with the rest of the body.
    assert (project / "out.json").read_bytes() == b"$@:||ok_||x"
    assert out == ("\nUsing branch `feature`...\n\n"
                   "Downloading phrase dump...\n\n"
                   "Phrase dump saved to project/out.json\n")


def test_a_missing_read_key_sends_nothing(parlento, standin, workdir):
    status, out, err = parlento("dump", "-u", standin.url, "phrases.json", env=QUIET)
    assert status == 50
    assert "readKey" in err
    assert standin.requests == []
    assert not (workdir / "phrases.json").exists()


@pytest.mark.parametrize("reply, code, message", [
    (Reply.status_only(401), 60, "Authorization failed! Check your read and write keys."),
    (Reply.status_only(500), 60, f"Server error ocurred. Please contact us at {SUPPORT}."),
    (Reply.envelope_error("Dump is disabled."), 1, "Dump is disabled."),
], ids=["401", "500", "envelope"])
def test_reply_failures_write_no_file(parlento, standin, workdir, reply, code, message):
    standin.reply("GET", "/v2/dump/phrases", reply)
    status, out, err = parlento("dump", "-u", standin.url, "-r", standin.read_key, "sub/phrases.json", env=QUIET)
    assert status == code
    assert err == f"\n{message}\n"
    assert "Phrase dump saved" not in out
    assert not (workdir / "sub").exists()


def test_dump_needs_its_output_and_stays_out_of_the_help(parlento, standin):
    status, _, _ = parlento("dump", "-u", standin.url, "-r", standin.read_key)
    assert status == 1
    assert standin.requests == []
    status, out, _ = parlento("--help")
    assert status == 0
    assert " dump" not in out


@pytest.fixture(scope="module")
def faults(tmp_path_factory) -> str:
    return build_preload(tmp_path_factory, "faults")


# A write into the reply's target interrupted by a signal: every time, or a few times and then not.
INTERRUPTED = {"FAULT_CALL": "write", "FAULT_ERRNO": str(errno.EINTR)}


@pytest.mark.parametrize("fault, expected", [
    ({"FAULT_ALWAYS": "1"}, (90, "", "\nException occurred while writing file /dev/stdout.\n\n"
                                     "CAUSE: Interrupted system call\n")),
    ({"FAULT_TIMES": "5"}, (0, f"\nDownloading phrase dump...\n\n{DUMP}Phrase dump saved to /dev/stdout\n", "")),
], ids=["every time", "a few times"])
def test_a_write_into_the_process_s_own_output_that_is_interrupted_ends_or_goes_on(standin, workdir, faults, fault,
                                                                                     expected):
    """`dump /dev/stdout > file`: the reply is written into the descriptor. An interruption that comes back every
    time ends the run with its cause instead of writing forever."""
    standin.reply("GET", "/v2/dump/phrases", Reply.text(DUMP))
    folder = workdir / "out"
    folder.mkdir()
    env = {k: v for k, v in os.environ.items() if k not in SCRUBBED}
    env.update({**QUIET, **INTERRUPTED, **fault, "LD_PRELOAD": faults, "FAULT_FOLDER": os.path.realpath(folder)})
    with open(folder / "stdout", "wb") as stdout:
        try:
            done = subprocess.run([os.environ["PARLENTO_BIN"], "dump", "-u", standin.url, "-r", standin.read_key,
                                   "/dev/stdout"], cwd=workdir, env=env, stdout=stdout, stderr=subprocess.PIPE,
                                  timeout=60)
        except subprocess.TimeoutExpired:
            pytest.fail("the interrupted write was made again and again", pytrace=False)
    status, out, err = expected
    assert (done.returncode, done.stderr.decode()) == (status, err)
    if status == 0:
        assert (folder / "stdout").read_text() == out
