"""The `translate` command end to end: the request body, the printed translation and the failures."""

from __future__ import annotations

import json

import pytest

from service.standin import Reply

QUIET = {"_PARLENTO_QUIET": "1"}
NULLS = {"comment": None, "lengthLimit": None, "file": None, "conversation": None, "similar": None,
         "sharetm": None}


def translate(parlento, standin, *args):
    return parlento("translate", "-u", standin.url, "-w", standin.write_key, "--from", "en", "--to", "cs", *args,
                    env=QUIET)


def ok(*items):
    return Reply.json({"result": True, "items": [{"key": k, "source": "s", "translation": t} for k, t in items]})


def test_text_mode_sends_one_item_with_every_key_and_prints_the_text(parlento, standin):
    standin.reply("POST", "/v2/translate", ok(("text", 'Ahoj "sv\u011bte"\nnext')))
    status, out, err = translate(parlento, standin, "--text", "Hello")
    assert (status, err) == (0, ""), out
    [request] = standin.requests
    assert (request.method, request.route, request.key) == ("POST", "/v2/translate", standin.write_key)
    assert request.headers["Content-Type"].startswith("application/json")
    assert "X-Parlento-Branch" not in request.headers
    assert request.text == json.dumps({"from": "en", "to": "cs",
                                       "items": [{"key": "text", "source": "Hello", **NULLS}],
                                       "engine": "parlentoAi", "level": "full", "fallback": None},
                                      separators=(",", ":"))
    assert out == 'Ahoj "sv\u011bte"\nnext\n'


def test_options_reach_the_request_and_the_branch_line_comes_first(parlento, standin, workdir):
    standin.reply("POST", "/v2/translate", ok(("greeting", 12.5)))
    status, out, err = translate(parlento, standin, "--text", "Hi", "--key", "greeting", "--engine", "deepl",
                                 "--level", "fast", "--fallback", "google", "-b", "dev", "--input", "missing.json",
                                 "--compact")
    assert (status, err) == (0, ""), out
    body = standin.last().json
    assert (body["engine"], body["level"], body["fallback"]) == ("deepl", "fast", "google")
    assert body["items"][0]["key"] == "greeting"
    assert standin.last().headers["X-Parlento-Branch"] == "dev"
    assert out == "\nUsing branch `dev`...\n\n12.5\n"


@pytest.mark.parametrize("translation, printed", [(None, "null\n"), (True, "true\n"), (3, "3\n")])
def test_text_mode_prints_primitives_as_literals(parlento, standin, translation, printed):
    standin.reply("POST", "/v2/translate", ok(("text", translation)))
    status, out, _ = translate(parlento, standin, "--text", "x")
    assert (status, out) == (0, printed)


def test_input_mode_sends_the_file_items_and_prints_an_object(parlento, standin, workdir):
    (workdir / "in.json").write_text(json.dumps([
        {"key": "a", "source": {"z": [1, None], "b": "x"}, "extra": 1, "similar": {"y": "1", "b": "2"}},
        {"key": "b", "source": None, "lengthLimit": 5},
    ]))
    standin.reply("POST", "/v2/translate", ok(("a", "A1"), ("b", {"x": "y"}), ("a", "A2"), ("c", None)))
    status, out, err = translate(parlento, standin, "--text", "  ", "--input", "in.json")
    assert (status, err) == (0, ""), out
    items = standin.last().json["items"]
    assert items == [
        {"key": "a", "source": {"z": [1, None], "b": "x"}, **NULLS, "similar": {"y": "1", "b": "2"}},
        {"key": "b", "source": None, **NULLS, "lengthLimit": 5},
    ]
    assert list(items[0]["similar"]) == ["y", "b"]
    assert out == ('{\n    "a": "A2",\n    "b": {\n        "x": "y"\n    },\n    "c": null\n}\n')


def test_input_mode_compact_and_empty_results(parlento, standin, workdir):
    (workdir / "in.json").write_text("[]")
    standin.queue("POST", "/v2/translate", ok(("a", "q\"")), Reply.json({"result": True, "items": None}))
    status, out, _ = translate(parlento, standin, "--input", "in.json", "--compact")
    assert (status, out) == (0, '{"a":"q\\""}\n')
    assert standin.last().json["items"] == []
    status, out, _ = translate(parlento, standin, "--input", "in.json")
    assert (status, out) == (0, "{}\n")


def test_text_mode_prints_nothing_without_items(parlento, standin):
    standin.reply("POST", "/v2/translate", Reply.json({"result": True}))
    status, out, err = translate(parlento, standin, "--text", "x")
    assert (status, out, err) == (0, "", "")


@pytest.mark.parametrize("reply, code, message", [
    (Reply.json({"result": False, "message": "Quota exceeded"}), 1, "\nQuota exceeded\n"),
    (Reply.json({"result": False, "message": None}), 1, "\nTranslation failed.\n"),
    (Reply.json({"result": False, "message": ""}), 1, ""),
    (Reply.status_only(401), 60, "\nAuthorization failed! Check your read and write keys.\n"),
    (Reply.json({"items": []}), 90, None),
    (ok(("text", ["a"])), 90, None),
], ids=["message", "null-message", "empty-message", "401", "no-result", "array-translation"])
def test_failures_print_nothing_on_standard_output(parlento, standin, reply, code, message):
    standin.reply("POST", "/v2/translate", reply)
    status, out, err = translate(parlento, standin, "--text", "x")
    assert (status, out) == (code, "")
    if message is not None:
        assert err == message
    else:
        assert err.startswith("\n") and len(err) > 1


@pytest.mark.parametrize("content", ['{"key": "a", "source": "x"}', '[{"source": "x"}]', "[{",
                                     '[{"key": "a", "source": "x", "lengthLimit": 2147483648}]'])
def test_an_invalid_input_file_sends_nothing(parlento, standin, workdir, content):
    (workdir / "in.json").write_text(content)
    status, out, err = translate(parlento, standin, "--input", "in.json")
    assert (status, out) == (90, "")
    assert err != ""
    assert standin.requests == []


def test_a_missing_input_file_or_key_sends_nothing(parlento, standin, workdir):
    status, out, err = translate(parlento, standin, "--input", "sub/none.json", "-d", ".")
    assert (status, out, err) == (1, "", "\nInput file 'sub/none.json' does not exist.\n")
    status, out, err = parlento("translate", "-u", standin.url, "--from", "en", "--to", "cs", "--text", "x",
                                env=QUIET)
    assert status == 50
    assert "writeKey" in err
    assert standin.requests == []


LIMIT = 16 * 1024 * 1024


# The input file is read with the same bound as an argument file: an endless source or a huge file ends with the
# limit's message before anything is sent; a file of exactly the limit is still read.
@pytest.mark.parametrize("name, size", [("/dev/zero", None), ("in.json", LIMIT + 1)], ids=["endless", "one-over"])
def test_an_input_over_sixteen_mebibytes_is_refused_unread(parlento, standin, workdir, name, size):
    if size is not None:
        (workdir / name).write_bytes(b"[" + b" " * (size - 2) + b"]")
    status, out, err = parlento("translate", "-u", standin.url, "-w", standin.write_key, "--from", "en", "--to",
                                "cs", "--input", name, env=QUIET, timeout=10)
    assert (status, out, err) == (90, "", f"\nFile {name} is larger than 16 MiB.\n")
    assert standin.requests == []


def test_an_input_of_exactly_sixteen_mebibytes_is_read(parlento, standin, workdir):
    (workdir / "in.json").write_bytes(b"[" + b" " * (LIMIT - 2) + b"]")
    standin.reply("POST", "/v2/translate", ok())
    status, out, err = translate(parlento, standin, "--input", "in.json")
    assert (status, out, err) == (0, "{}\n", "")
    [request] = standin.requests
    assert request.json["items"] == []
