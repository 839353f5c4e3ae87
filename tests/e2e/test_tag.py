"""The `tag` group end to end: the six subcommands' requests, output, failures and exit codes."""

from __future__ import annotations

import time

import pytest

from service.standin import Reply

QUIET = {"_PARLENTO_QUIET": "1"}
RULE = "-" * 67


def own_headers(request):
    return [(name, value) for name, value in request.headers.items()
            if name.lower().startswith("x-parlento-") and name.lower() != "x-parlento-cli-version"]


def tag(parlento, standin, *args, env=QUIET):
    return parlento("tag", "-u", standin.url, "-r", "RK", "-w", "WK", *args, env=env)


@pytest.fixture(autouse=True)
def open_keys(standin):
    standin.check_keys = False


@pytest.mark.parametrize("args, route, headers", [
    (["publish", "v1"], "/v2/tags/create", [("X-Parlento-Tag", "v1")]),
    (["delete", "v1", "--sync"], "/v2/tags/delete", [("X-Parlento-Tag", "v1")]),
    (["rename", "v1", "v2"], "/v2/tags/rename", [("X-Parlento-Tag", "v1"), ("X-Parlento-Target", "v2")]),
    (["promote", "v1", "v2"], "/v2/tags/promote", [("X-Parlento-Tag", "v1"), ("X-Parlento-Target", "v2")]),
], ids=["publish", "delete-sync", "rename", "promote"])
def test_actions_send_one_get_with_the_write_key(parlento, standin, args, route, headers):
    standin.reply("GET", route, Reply.envelope_ok("Done with v1", "ignored"))
    status, out, err = tag(parlento, standin, *args)
    assert status == 0, out + err
    [request] = standin.requests
    assert (request.method, request.route, request.key) == ("GET", route, "WK")
    assert own_headers(request) == headers
    assert out == "\nProcessing...\n\nDone with v1\n"
    assert err == ""


def test_branch_from_the_group_comes_between_tag_and_target(parlento, standin):
    standin.reply("GET", "/v2/tags/promote", Reply.envelope_ok("ok"))
    status, out, err = parlento("tag", "-u", standin.url, "-w", "WK", "-b", "dev", "promote", "a", "b", env=QUIET)
    assert status == 0, out + err
    assert own_headers(standin.last()) == [("X-Parlento-Tag", "a"), ("X-Parlento-Branch", "dev"),
                                           ("X-Parlento-Target", "b")]
    assert out.startswith("\nUsing branch `dev`...\n\nProcessing...\n\n")


def test_publish_sync_waits_and_confirms_through_a_download(parlento, standin):
    standin.reply("GET", "/v2/tags/create", Reply.envelope_ok("Publishing v1"))
    standin.reply("GET", "/v2/download", Reply(body=b"anything"))
    status, out, err = tag(parlento, standin, "publish", "v1", "--sync")
    assert status == 0, out + err
    publish, confirm = standin.requests
    assert own_headers(publish) == [("X-Parlento-Tag", "v1")]
    assert (confirm.method, confirm.route, confirm.key) == ("GET", "/v2/download", "RK")
    # The confirmation names the branch even when none is selected.
    assert own_headers(confirm) == [("X-Parlento-Tag", "v1"), ("X-Parlento-Branch", "")]
    assert confirm.time - publish.time >= 5.0
    assert out == "\nProcessing...\n\nPublishing v1\n\nWaiting for publishing...\n\nPublished.\n"


def test_publish_sync_without_a_read_key_sends_nothing(parlento, standin, workdir):
    (workdir / "parlento.json").write_text('{"writeKey": "WK"}')
    status, out, err = parlento("tag", "-u", standin.url, "publish", "v1", "--sync", env=QUIET)
    assert status == 50, out + err
    assert "read" in err.lower()
    assert "Processing..." not in out
    assert standin.requests == []


def test_failed_confirmation_leaves_published_unprinted(parlento, standin):
    standin.reply("GET", "/v2/tags/create", Reply.envelope_ok("Publishing v1"))
    standin.reply("GET", "/v2/download", Reply.status_only(404))
    started = time.monotonic()
    status, out, err = tag(parlento, standin, "-b", "dev", "publish", "v1", "--sync")
    assert time.monotonic() - started >= 5.0
    assert status == 60, out + err
    assert standin.last().headers["X-Parlento-Branch"] == "dev"
    assert "Publishing v1\n\nWaiting for publishing...\n" in out
    assert "Published." not in out
    assert "Data cannot be found. Is your project/tag published?" in err


@pytest.mark.parametrize("reply, code, message", [
    (Reply.envelope_error("Tag v1 does not exist"), 1, "Tag v1 does not exist"),
    (Reply.status_only(401), 60, "Authorization failed! Check your read and write keys."),
    (Reply.text("plain text"), 0, None),
], ids=["error-envelope", "status", "plain-text"])
def test_action_reply_failures(parlento, standin, reply, code, message):
    standin.reply("GET", "/v2/tags/delete", reply)
    status, out, err = tag(parlento, standin, "delete", "v1")
    assert status == code, out + err
    assert out == "\nProcessing...\n\n"
    if message:
        assert err == "\n" + message + "\n"


def test_missing_write_key_fails_before_any_request(parlento, standin):
    status, out, err = parlento("tag", "-u", standin.url, "-r", "RK", "rename", "a", "b", env=QUIET)
    assert status == 50, out + err
    assert "write" in err.lower()
    assert standin.requests == []


@pytest.mark.parametrize("options, body", [
    ([], {"sourceTag": "a", "targetTag": "b", "outputTag": "c"}),
    (["--mode", "update", "--add-keys", "--key", "k"],
     {"sourceTag": "a", "targetTag": "b", "outputTag": "c", "mode": "update", "addKeys": True, "keys": ["k"]}),
    (["--mode", "missing", "--rename-keys", "--file", "x.json", "--file", "y.json", "--file", "x.json"],
     {"sourceTag": "a", "targetTag": "b", "outputTag": "c", "files": ["x.json", "y.json"], "renameKeys": True}),
    (["--languages", "", "--unpublish-languages", "de,fr"],
     {"sourceTag": "a", "targetTag": "b", "outputTag": "c", "languages": "", "unpublishLanguages": "de,fr"}),
], ids=["defaults", "update-keys", "files-once", "languages"])
def test_merge_posts_the_settings_without_defaults(parlento, standin, options, body):
    standin.reply("POST", "/v2/tags/merge", Reply.envelope_ok("Merged into c"))
    status, out, err = tag(parlento, standin, "-b", "dev", "merge", "a", "b", "c", *options)
    assert status == 0, out + err
    [request] = standin.requests
    assert (request.method, request.route, request.key) == ("POST", "/v2/tags/merge", "WK")
    assert request.json == body
    assert list(request.json) == list(body)
    assert "__NULL__" not in request.text
    assert request.headers["X-Parlento-Branch"] == "dev"
    assert out.endswith("Processing...\n\nMerged into c\n")


def test_merge_rename_keys_is_the_last_member(parlento, standin):
    standin.reply("POST", "/v2/tags/merge", Reply.text("no fields"))
    status, out, err = tag(parlento, standin, "merge", "a", "b", "c", "--rename-keys", "--remove-keys")
    assert status == 0, out + err
    assert standin.last().text == ('{"sourceTag":"a","targetTag":"b","outputTag":"c","removeKeys":true,'
                                   '"renameKeys":true}')
    assert out == "\nProcessing...\n\n"


@pytest.mark.parametrize("args, expected", [
    (["merge", "a", "b", "c", "--mode", "Update"], "Please provide valid merge mode!"),
    (["publish", "v1", "-b", "dev"], "-b"),
    (["rename", "v1", "v2", "--sync"], "--sync"),
    (["list", "-b", "feature"], "-b"),
    (["promote", "v1"], "TARGET"),
    (["rename", "v1"], "NEW-NAME"),
    (["merge", "a", "b"], "OUTPUT_TAG"),
], ids=["bad-mode", "global-after-name", "rename-sync", "list-branch", "promote-target", "rename-name",
        "merge-output"])
def test_usage_errors_send_nothing(parlento, standin, args, expected):
    status, out, err = tag(parlento, standin, *args)
    assert status == 1, out + err
    assert expected in err
    assert standin.requests == []


def test_group_help_lists_the_subcommands_in_order(parlento):
    status, out, err = parlento("tag", "--help")
    assert status == 0
    lines = [line.split()[0] for line in out.split("Commands:")[1].splitlines() if line.startswith("  ")
             and not line.startswith("   ")]
    assert lines == ["publish", "rename", "promote", "merge", "list", "delete"]


def test_list_prints_the_table(parlento, standin):
    standin.reply("GET", "/v2/tags/list", Reply.json([
        {"id": "1", "name": "v1", "published": "2024-05-01 10:00"},
        {"id": "2", "name": "x" * 45, "published": None},
    ]))
    status, out, err = tag(parlento, standin, "-b", "dev", "list")
    assert status == 0, out + err
    [request] = standin.requests
    assert (request.route, request.key) == ("/v2/tags/list", "RK")
    assert own_headers(request) == [("X-Parlento-Branch", "dev")]
    assert out == ("\nUsing branch `dev`...\n\nDownloading data...\n\n"
                   "Tag" + " " * 37 + "Published\n" + RULE + "\n"
                   "v1" + " " * 38 + "2024-05-01 10:00\n" +
                   "x" * 45 + " not published yet\n" + RULE + "\n")


def test_list_in_colour_and_empty(parlento, standin):
    standin.reply("GET", "/v2/tags/list", Reply.json([]))
    status, out, err = tag(parlento, standin, "list", env={})
    assert status == 0, out + err
    assert out.endswith("Downloading data...\n\n\x1b[31mNo tags found.\x1b[0m\n")
    assert "Published" not in out


@pytest.mark.parametrize("reply, code, message", [
    (Reply.envelope_error("No tags for you"), 1, "No tags for you"),
    (Reply.json([{"id": "1", "name": "v1"}]), 90, "published"),
    (Reply.status_only(500), 60, "Server error"),
], ids=["error-envelope", "missing-published", "status"])
def test_list_failures(parlento, standin, reply, code, message):
    standin.reply("GET", "/v2/tags/list", reply)
    status, out, err = tag(parlento, standin, "list")
    assert status == code, out + err
    assert message in err
    assert "Tag " not in out
