"""Replies beyond the size their kind allows (64 MiB for listings and envelopes, 2 GiB for bundles and stored
files): a declared length past the limit, or a body that never ends, ends the transfer as soon as it shows,
fails the way unreadable data fails for the command that reads it, and writes nothing. How soon the client left
is told by the bytes the stand-in wrote before it saw the connection closed: a declared length is refused before
the body (no more went out than the sockets' buffers hold), an endless body just past the limit."""

from __future__ import annotations

import time

import pytest

from download_helpers import MALFORMED_BUNDLE, files_under, write_config
from service.standin import Reply

MIB = 1 << 20
GIB = 1 << 30
DOCUMENT_LIMIT = 64 * MIB
QUIET = {"_PARLENTO_QUIET": "1"}
TOO_LARGE = "The reply of the Parlento servers is larger than this client accepts; it was not read."
INVALID = "Validation data downloaded from the Parlento servers are invalid."
NOT_FOUND = "Data cannot be found. Is your project/tag published?"
# More than the buffers of the connection between the stand-in and the client hold, far below the limit: what the
# stand-in can write to a client that reads none of the body.
BUFFERED = 16 * MIB


def hostile(declared: int | None, status: int = 200, body: bytes = b"[", **kwargs) -> Reply:
    """A reply that announces `declared` bytes (None: chunked) and then streams filler until the client leaves."""
    return Reply(status=status, body=body, declared_length=declared, framing="chunked", endless=True, **kwargs)


def sent_by_the_standin(standin, route: str) -> int:
    """The body bytes the stand-in wrote before the client hung up (the stand-in records it once it notices)."""
    [request] = standin.find(route)
    deadline = time.monotonic() + 60
    while request.reply_sent is None and time.monotonic() < deadline:
        time.sleep(0.01)
    assert request.reply_sent is not None
    return request.reply_sent


def run_refused(parlento, standin, args: list[str], code: int, errors: list[str]) -> None:
    """Runs the command against the stand-in: it must end with `code`, each error line on stderr."""
    command, rest = args[0], args[1:]
    result = parlento(command, "-u", standin.url, *rest, env=QUIET)
    assert result.status == code, result
    for error in errors:
        assert error in result.stderr.split("\n"), result.stderr


@pytest.mark.parametrize("args, method, route, declared, code, errors", [
    (["list", "-r", "RK"], "GET", "/v2/project", 100 * MIB, 30, [INVALID, "CAUSE: " + TOO_LARGE]),
    (["cdn", "-r", "RK"], "GET", "/v2/project", 3 * GIB, 30, [INVALID, "CAUSE: " + TOO_LARGE]),
    (["file", "-r", "RK", "list"], "GET", "/v2/files/list", 3 * GIB, 90, [TOO_LARGE]),
    (["conversion", "-r", "RK", "format", "po"], "GET", "/v2/conversions/formats/po", 3 * GIB, 90, [TOO_LARGE]),
    (["tag", "-w", "WK", "publish", "v1"], "GET", "/v2/tags/create", 3 * GIB, 90, [TOO_LARGE]),
    (["dump", "-r", "RK", "out.json"], "GET", "/v2/dump/phrases", 3 * GIB, 90, [TOO_LARGE]),
    (["ios", "-r", "RK", "-o", "out.ios"], "GET", "/ios", 3 * GIB, 90, [TOO_LARGE]),
    (["list", "-r", "RK"], "GET", "/v2/project", 3 * GIB, 60, [NOT_FOUND]),
], ids=["list", "cdn", "file-list", "conversion", "tag-envelope", "dump", "ios", "status-404"])
def test_a_declared_length_beyond_the_limit_is_refused_before_the_body(parlento, standin, workdir, args, method,
                                                                       route, declared, code, errors):
    status_code = 404 if code == 60 else 200
    standin.reply(method, route, hostile(declared, status=status_code))
    run_refused(parlento, standin, args, code, errors)
    assert sent_by_the_standin(standin, route) < BUFFERED
    assert files_under(workdir) == {}


def test_a_bundle_declaring_three_gib_fails_as_unreadable_and_writes_nothing(parlento, standin, workdir):
    write_config(workdir, {"files": [{"output": "${path}/${file}"}]})
    standin.reply("GET", "/v2/download", hostile(3 * GIB, body=b"\0\0\0\1"))
    result = parlento("download", "-u", standin.url, env=QUIET)

    assert result.status == 40, result
    assert result.stderr == f"\n{MALFORMED_BUNDLE}\n"
    assert sent_by_the_standin(standin, "/v2/download") < BUFFERED
    assert set(files_under(workdir)) == {"parlento.json"}


@pytest.mark.parametrize("args, route, code, errors", [
    (["list", "-r", "RK"], "/v2/project", 30, [INVALID, "CAUSE: " + TOO_LARGE]),
    (["file", "-r", "RK", "list"], "/v2/files/list", 90, [TOO_LARGE]),
    (["tag", "-w", "WK", "publish", "v1"], "/v2/tags/create", 90, [TOO_LARGE]),
], ids=["listing", "json-list", "envelope"])
def test_a_body_that_never_ends_is_cut_just_past_the_limit(parlento, standin, workdir, args, route, code, errors):
    standin.reply("GET", route, hostile(None, body=b'$@:||ok_||'))
    run_refused(parlento, standin, args, code, errors)
    sent = sent_by_the_standin(standin, route)
    assert DOCUMENT_LIMIT <= sent < DOCUMENT_LIMIT + BUFFERED
    assert files_under(workdir) == {}


@pytest.mark.parametrize("declared, framing", [(3 * GIB, "content-length"), (None, "chunked")])
def test_the_hostile_stand_in_announces_and_streams_until_the_reader_leaves(standin, declared, framing):
    import http.client

    standin.reply("GET", "/v2/project", hostile(declared, body=b"{"))
    connection = http.client.HTTPConnection("127.0.0.1", standin.port, timeout=10)
    connection.request("GET", "/cli/v2/project")
    response = connection.getresponse()
    if declared is None:
        assert response.getheader("Transfer-Encoding") == "chunked"
    else:
        assert response.getheader("Content-Length") == str(declared)
    head = response.read(MIB)
    response.close()
    connection.close()
    assert head[:1] == b"{" and set(head[1:]) == {ord(" ")} and len(head) == MIB
    assert MIB <= sent_by_the_standin(standin, "/v2/project") < DOCUMENT_LIMIT


BATCH = ["batch", "-w", "WK", "translate", "--lang", "de", "--engine", "deepl"]


# The upload's checks report every failure that is not the service's answer as a failed connection, with
# the reason as its cause.
@pytest.mark.parametrize("args, method, route, code, lines", [
    (["upload"], "GET", "/v2/verify", 30, ["The connection to the Parlento servers has failed.", "CAUSE: " + TOO_LARGE]),
    (["translate", "-w", "WK", "--from", "en", "--to", "cs", "--text", "x"], "POST", "/v2/translate", 90,
     [TOO_LARGE]),
    (BATCH, "GET", "/v2/phrases/languages", 90, [TOO_LARGE]),
    (BATCH, "PUT", "/v2/phrases/translate", 90, [TOO_LARGE]),
    (BATCH, "GET", "/v2/phrases/result/r1", 90, [TOO_LARGE]),
], ids=["upload-verification", "translate", "batch-language-lookup", "batch-start", "batch-polling"])
def test_a_reply_that_its_command_reads_itself_is_refused_as_too_large(parlento, standin, fixture_copy, args,
                                                                       method, route, code, lines):
    if args[0] == "upload":
        fixture_copy("upload_json")
    standin.check_keys = False
    standin.reply("PUT", "/v2/phrases/translate", Reply.json({"result": True, "id": "r1"}))
    standin.reply(method, route, hostile(3 * GIB, body=b"{"))
    run_refused(parlento, standin, args, code, lines)
    assert standin.requests[-1].route == route
    assert sent_by_the_standin(standin, route) < BUFFERED
    assert standin.find("/v2", "POST") == []
