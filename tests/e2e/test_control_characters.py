"""Text from the service or the file system never drives the terminal: every command shows the control characters
of such text escaped ("\\u001b"), while the program's own colour codes still work. `translate -t` and
`languages --csv` write data: escaped on a terminal, byte for byte into a pipe."""

from __future__ import annotations

import json

import pytest

from download_helpers import write_config
from service.download_support import android_project
from service.listing_support import file_entry, project
from service.standin import Reply

HOSTILE = "\x1b]0;OWNED\x07\x1b[2J"
SHOWN = b"\\u001b]0;OWNED\\u0007\\u001b[2J"
# The seven colour codes of the program; no other escape sequence may reach the terminal.
OWN_COLOURS = [b"\x1b[32m", b"\x1b[31m", b"\x1b[0m", b"\x1b[1m", b"\x1b[35m", b"\x1b[33m", b"\x1b[36m"]
QUIET = {"_PARLENTO_QUIET": "1"}


def downloaded_module(standin, workdir):
    standin.project = android_project()
    standin.project.files[0].module = HOSTILE
    write_config(workdir, {"files": [{"output": "${path}-${langAndroidRes}/${file}"}]})
    return ["download"]


def downloaded_file_name(standin, workdir):
    standin.project = android_project()
    standin.project.files[0].name = "strings" + HOSTILE + ".xml"
    write_config(workdir, {"files": [{"output": "${path}-${langAndroidRes}/${file}"}]})
    return ["download"]


def invalid_alias(standin, workdir):
    standin.project = android_project()
    write_config(workdir, {"langAliases": {"de": "de-" + HOSTILE}, "files": [{"output": "${file}"}]})
    return ["download"]


def missing_base_folder(standin, workdir):
    write_config(workdir, {"folder": "out" + HOSTILE, "files": [{"output": "${file}"}]})
    return ["download"]


def tag_list(standin, workdir):
    standin.reply("GET", "/v2/tags/list", Reply.json([{"id": "1", "name": HOSTILE, "published": HOSTILE}]))
    return ["tag", "-r", standin.read_key, "list"]


def branch_list(standin, workdir):
    standin.reply("GET", "/v2/branches/list", Reply.json({"branches": [
        {"projectId": "m", "name": HOSTILE, "slug": "m", "parentId": None, "sourceId": None}]}))
    return ["branch", "-r", standin.read_key, "list"]


def branch_merge_report(standin, workdir):
    standin.reply("POST", "/v2/branches/merge", Reply.envelope_ok("Merged " + HOSTILE))
    return ["branch", "-r", standin.read_key, "-w", standin.write_key, "merge", "dev", "main"]


def languages_table(standin, workdir):
    standin.reply("GET", "/v2/languages", Reply.json([
        {"id": 1, "isSource": True, "code": HOSTILE, "name": HOSTILE, "total": 1, "review": 0, "current": 1,
         "sourceChanged": 0, "needImprovement": 0, "published": True}]))
    return ["languages", "-r", standin.read_key]


def hostile_project(standin):
    entry = file_entry("f-1", "p/" + HOSTILE, HOSTILE, file=HOSTILE, path=HOSTILE, module=HOSTILE,
                       groups=[HOSTILE], types=[HOSTILE])
    standin.reply("GET", "/v2/project", Reply.json(project([entry], "p/meta" + HOSTILE, "", baseLang=HOSTILE)))


def project_list(standin, workdir):
    hostile_project(standin)
    return ["list", "-r", standin.read_key]


def cdn_list(standin, workdir):
    hostile_project(standin)
    return ["cdn", "-r", standin.read_key]


def service_error(standin, workdir):
    standin.reply("GET", "/v2/languages", Reply.envelope_error("Refused " + HOSTILE))
    return ["languages", "-r", standin.read_key]


def json_decode_error(standin, workdir):
    # The decoder names the map key it cannot read, so its message quotes the reply.
    standin.reply("POST", "/v2/branches/analysis", Reply.json({"langNames": {HOSTILE: 5}}))
    return ["branch", "-r", standin.read_key, "-w", standin.write_key, "analyze", "dev", "main"]


def uploaded_file_name(standin, workdir):
    (workdir / "locales").mkdir()
    (workdir / "locales" / ("en" + HOSTILE + ".json")).write_text("{}")
    (workdir / "parlento.json").write_text(json.dumps({"readKey": standin.read_key, "writeKey": standin.write_key, "upload": {
        "type": "json", "files": [{"pattern": "locales/*.json", "lang": "en"}]}}))
    return ["upload"]


def argument_file(standin, workdir):
    (workdir / "arguments").write_text("--no-such" + HOSTILE + "\n")
    return ["list", "@arguments"]


CASES = [downloaded_module, downloaded_file_name, invalid_alias, missing_base_folder, tag_list, branch_list, branch_merge_report,
         languages_table, project_list, cdn_list, service_error, json_decode_error, uploaded_file_name,
         argument_file]


@pytest.mark.parametrize("env", [{}, QUIET], ids=["colours", "quiet"])
@pytest.mark.parametrize("case", CASES, ids=[case.__name__ for case in CASES])
def test_outside_text_reaches_the_console_escaped(parlento, standin, workdir, case, env):
    args = case(standin, workdir)
    result = parlento(*args[:1], "-u", standin.url, *args[1:], env=env)
    written = result.stdout_bytes + result.stderr_bytes
    assert SHOWN in written, result
    assert b"\\\\u00" not in written, result  # an escape is never escaped again
    for code in OWN_COLOURS:
        written = written.replace(code, b"")
    assert b"\x1b" not in written and b"\x07" not in written, result


# Data for scripts: each run gives the arguments and the line written, as the service sent it.
def translated_text(standin, workdir):
    standin.reply("POST", "/v2/translate", Reply.json({"result": True, "items": [
        {"key": "text", "source": "s", "translation": "t " + HOSTILE + "\x7f\u009b\tend"}]}))
    return ["translate", "-w", standin.write_key, "--from", "en", "--to", "cs", "--text", "x"], \
        "t " + HOSTILE + "\x7f\u009b\tend"


def translated_file(standin, workdir):
    (workdir / "in.json").write_text('[{"key": "a", "source": "x"}]')
    standin.reply("POST", "/v2/translate", Reply.json({"result": True, "items": [
        {"key": "a", "source": "x", "translation": "t\x7f\u009b"}]}))
    return ["translate", "-w", standin.write_key, "--from", "en", "--to", "cs", "--input", "in.json",
            "--compact"], '{"a":"t\x7f\u009b"}'


def languages_csv(standin, workdir):
    standin.reply("GET", "/v2/languages", Reply.json([
        {"id": 1, "isSource": True, "code": "de" + HOSTILE, "name": "de", "total": 1, "review": 0, "current": 1,
         "sourceChanged": 0, "needImprovement": 0, "published": True}]))
    return ["languages", "--csv", "-r", standin.read_key], \
        "locale,total,untranslated,need_review,need_improvement,source_changed,published,source\n" \
        "de" + HOSTILE + ",1,0,0,0,0,true,true"


DATA = [translated_text, translated_file, languages_csv]


def escaped(text: str) -> bytes:
    """The text as the console shows it: control characters but tab and line feed as \\u escapes."""
    return "".join(c if c in "\t\n" or not (ord(c) < 0x20 or 0x7f <= ord(c) <= 0x9f) else f"\\u{ord(c):04x}"
                   for c in text).encode("utf-8")


@pytest.mark.parametrize("case", DATA, ids=[case.__name__ for case in DATA])
def test_data_is_escaped_on_a_terminal_and_exact_in_a_pipe(parlento, standin, workdir, case):
    args, data = case(standin, workdir)
    piped = parlento(*args[:1], "-u", standin.url, *args[1:], env=QUIET)
    assert (piped.status, piped.stdout_bytes, piped.stderr) == (0, (data + "\n").encode("utf-8"), ""), piped
    shown = parlento(*args[:1], "-u", standin.url, *args[1:], env=QUIET, terminal=True)
    assert (shown.status, shown.stdout_bytes, shown.stderr) == (0, escaped(data + "\n"), ""), shown
    assert not any(raw in shown.stdout_bytes for raw in (b"\x1b", b"\x07", b"\x7f", b"\xc2\x9b")), shown
