"""The hidden `dump` command end to end: request, headers, the written file and the failures."""

from __future__ import annotations

import pytest

from service.standin import Reply

SUPPORT = "support@parlento.example"
QUIET = {"_PARLENTO_QUIET": "1"}
DUMP = '{"phrases": [{"key": "a", "value": "\u00e9"}]}\n'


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
