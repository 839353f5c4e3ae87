"""Malformed envelopes of the service: a failure without its message, or no status field at all, is no success
for a text reply nor for a byte reply; the run ends as unreadable and leaves the user's files alone."""

from __future__ import annotations

import pytest

from service.standin import Reply

QUIET = {"_PARLENTO_QUIET": "1"}
NO_MESSAGE = "The reply of the Parlento servers could not be read: it reports a failure without a message."
NO_STATUS = "The reply of the Parlento servers could not be read: it has no status field."


@pytest.mark.parametrize("args, method, route, body, message", [
    (["ios", "-r", "RK", "-o", "data.ios"], "GET", "/ios", b"$@:||error", NO_MESSAGE),
    (["ios", "-r", "RK", "-o", "data.ios"], "GET", "/ios", b"$@:", NO_STATUS),
    (["tag", "-r", "RK", "-w", "WK", "publish", "v1", "--sync"], "GET", "/v2/download", b"$@:||error", NO_MESSAGE),
    (["file", "-r", "RK", "list"], "GET", "/v2/files/list", b"$@:||error", NO_MESSAGE),
], ids=["ios-no-message", "ios-no-status", "tag-sync-confirmation", "text-reply"])
def test_a_malformed_envelope_ends_the_run_as_unreadable(parlento, standin, workdir, args, method, route, body,
                                                         message):
    standin.check_keys = False
    standin.reply("GET", "/v2/tags/create", Reply.envelope_ok("Publishing v1"))
    standin.reply(method, route, Reply(body=body))
    (workdir / "data.ios").write_bytes(b"the user's data")
    command, rest = args[0], args[1:]
    status, out, err = parlento(command, "-u", standin.url, *rest, env=QUIET)

    assert (status, err) == (90, f"\n{message}\n"), out
    assert [r.route for r in standin.requests][-1] == route
    assert "downloaded and stored" not in out and "Published." not in out
    assert sorted(p.name for p in workdir.iterdir()) == ["data.ios"]
    assert (workdir / "data.ios").read_bytes() == b"the user's data"
