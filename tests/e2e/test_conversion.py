"""The `conversion` group end to end: list and format fetch the service's text and print it."""

from __future__ import annotations

import pytest

from service.standin import Reply

QUIET = {"_PARLENTO_QUIET": "1"}


@pytest.fixture(autouse=True)
def open_keys(standin):
    standin.check_keys = False


@pytest.mark.parametrize("args, env, target", [
    (["list"], {}, "/cli/v2/conversions/formats?colors=true"),
    (["--no-colors", "list"], {}, "/cli/v2/conversions/formats?colors=false"),
    (["list"], QUIET, "/cli/v2/conversions/formats?colors=true"),
    (["format", "po"], {}, "/cli/v2/conversions/formats/po?colors=true"),
    (["format", "a/b?c"], {}, "/cli/v2/conversions/formats/a%2Fb%3Fc?colors=true"),
], ids=["list", "no-colors", "quiet-keeps-colors", "format", "format-one-segment"])
def test_requests_the_formats_with_the_colour_choice(parlento, standin, args, env, target):
    standin.reply("GET", "/v2/conversions/formats", Reply.text("Formats"), prefix=True)
    group = [a for a in args if a.startswith("--")]
    sub = [a for a in args if not a.startswith("--")]
    status, out, err = parlento("conversion", *group, "-u", standin.url, "-r", "RK", *sub, env=env)
    assert status == 0, out + err
    [request] = standin.requests
    assert (request.method, request.target, request.key) == ("GET", target, "RK")
    assert "X-Parlento-Branch" not in request.headers


def test_prints_the_reply_as_given(parlento, standin):
    standin.reply("GET", "/v2/conversions/formats", Reply.text("  po: Gettext\n  json: JSON\n\n"))
    status, out, err = parlento("conversion", "-u", standin.url, "-r", "RK", "list", env=QUIET)
    assert status == 0, out + err
    assert out == "\nProcessing...\n\n  po: Gettext\n  json: JSON\n"


SERVICE_COLOURED = "\x1b[1;32mpo\x1b[0m: Gettext \x1b[90m(x)\x1b[m\x1b]0;OWNED\x07\x1b[2J"


# Whenever one of the service's sequences passed, its text ends with a reset, so that no colour or style it left
# set (concealed, black on black) outlives the program in the terminal.
@pytest.mark.parametrize("group, env, reply, shown", [
    ([], {}, SERVICE_COLOURED,
     "\x1b[1;32mpo\x1b[0m: Gettext \x1b[90m(x)\x1b[m\\u001b]0;OWNED\\u0007\\u001b[2J\x1b[0m"),
    ([], QUIET, SERVICE_COLOURED,
     "\x1b[1;32mpo\x1b[0m: Gettext \x1b[90m(x)\x1b[m\\u001b]0;OWNED\\u0007\\u001b[2J\x1b[0m"),
    (["--no-colors"], {}, SERVICE_COLOURED,
     "\\u001b[1;32mpo: Gettext \\u001b[90m(x)\\u001b[m\\u001b]0;OWNED\\u0007\\u001b[2J"),
    ([], {}, "po: Gettext\x1b[8m \x1b[30;40m", "po: Gettext\x1b[8m \x1b[30;40m\x1b[0m"),
    ([], {}, "po: Gettext\x1b[2J", "po: Gettext\\u001b[2J"),
], ids=["colours", "quiet-still-asks-for-colours", "no-colors", "left-concealed-is-reset", "nothing-passed-no-reset"])
def test_keeps_the_colours_it_asked_for_and_nothing_else(parlento, standin, group, env, reply, shown):
    standin.reply("GET", "/v2/conversions/formats", Reply.text(reply))
    status, out, err = parlento("conversion", *group, "-u", standin.url, "-r", "RK", "list", env=env)
    assert status == 0, out + err
    assert out.endswith("\n" + shown + "\n")


@pytest.mark.parametrize("args", [["-b", "dev"], []], ids=["option", "configuration"])
def test_branch_header(parlento, standin, workdir, args):
    (workdir / "parlento.json").write_text('{"readKey": "RK", "branch": "dev"}' if not args else '{"readKey": "RK"}')
    standin.reply("GET", "/v2/conversions/formats", Reply.text("x"))
    status, out, err = parlento("conversion", "-u", standin.url, *args, "list", env=QUIET)
    assert status == 0, out + err
    assert standin.last().headers["X-Parlento-Branch"] == "dev"


def test_blank_reply_is_an_unknown_type(parlento, standin):
    standin.reply("GET", "/v2/conversions/formats/nope", Reply.text(" \n "))
    status, out, err = parlento("conversion", "-u", standin.url, "-r", "RK", "format", "nope", env={})
    assert status == 0, out + err
    assert out.endswith("Processing...\n\n\x1b[31m\x1b[1mUnknown conversion type.\x1b[0m\n")


@pytest.mark.parametrize("reply, code, message", [
    (Reply.envelope_error("Conversions unavailable"), 1, "Conversions unavailable"),
    (Reply.status_only(426), 60, "You are using too old version of Parlento CLI. Please update it."),
], ids=["error-envelope", "status"])
def test_failures(parlento, standin, reply, code, message):
    standin.reply("GET", "/v2/conversions/formats", reply)
    status, out, err = parlento("conversion", "-u", standin.url, "-r", "RK", "list", env=QUIET)
    assert status == code, out + err
    assert err == "\n" + message + "\n"


def test_without_a_read_key_nothing_is_sent(parlento, standin):
    status, out, err = parlento("conversion", "-u", standin.url, "-w", "WK", "list", env=QUIET)
    assert status == 50, out + err
    assert "Processing..." not in out
    assert standin.requests == []


def test_format_needs_its_argument(parlento, standin):
    status, out, err = parlento("conversion", "-u", standin.url, "-r", "RK", "format", env=QUIET)
    assert status == 1
    assert "CONV" in err
    assert standin.requests == []


def test_working_directory_holds_the_configuration(parlento, standin, workdir):
    (workdir / "sub").mkdir()
    (workdir / "sub" / "parlento.json").write_text('{"readKey": "from-sub"}')
    standin.reply("GET", "/v2/conversions/formats", Reply.text("x"))
    status, out, err = parlento("conversion", "-d", "sub", "-u", standin.url, "list", env=QUIET)
    assert status == 0, out + err
    assert standin.last().key == "from-sub"
