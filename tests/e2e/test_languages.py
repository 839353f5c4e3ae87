"""The `languages` command end to end: request and keys, adding languages, table and CSV output, failures."""

from __future__ import annotations

import csv
import io
import json

import pytest

from service.listing_support import (INVALID, NOT_FOUND, QUIET, READ_KEY_MISSING, WRITE_KEY_MISSING,
                                     own_headers)
from service.standin import Reply

CSV_HEADER = "locale,total,untranslated,need_review,need_improvement,source_changed,published,source\n"
TABLE_HEADER = ("Locale                  Untranslated     Need Review    Need Improv.   Source Change    Published\n")


def stats(code, is_source=False, total=10, current=10, review=0, improvement=0, changed=0, published=True):
    return {"id": 1, "isSource": is_source, "code": code, "name": code, "total": total, "review": review,
            "current": current, "sourceChanged": changed, "needImprovement": improvement, "published": published}


ROWS = [stats("de", total=120, current=100, review=3, improvement=4, changed=5),
        stats("en", is_source=True, total=100, current=100),
        stats("pt-BR", total=100, current=0, published=False),
        stats("a-very-long-language-code", current=12)]


def test_table_lists_source_languages_first(parlento, standin):
    standin.reply("GET", "/v2/languages", Reply.json(ROWS))
    status, out, err = parlento("languages", "-u", standin.url, "-r", "RK", "-b", "dev", env=QUIET)
    assert (status, err) == (0, ""), out + err
    assert out == ("\nUsing branch `dev`...\n\n"
                   "Downloading data...\n"
                   "\nSource keys: 120\n"
                   "\n" + TABLE_HEADER +
                   "en                                 0               0               0               0          Yes\n"
                   "de                                20               3               4               5          Yes\n"
                   "pt-BR                            100               0               0               0           No\n"
                   "a-very-long-language-code              -2               0               0               0"
                   "          Yes\n")
    [request] = standin.requests
    assert (request.method, request.path) == ("GET", "/cli/v2/languages")
    assert own_headers(request) == [("Authorization", "bearer RK"), ("X-Parlento-CLI-Version", "v2.0.11"),
                                    ("X-Parlento-Branch", "dev")]


def test_csv_prints_nothing_but_the_rows_in_reply_order(parlento, standin):
    standin.reply("GET", "/v2/languages", Reply.json(ROWS))
    status, out, err = parlento("languages", "--csv", "-u", standin.url, "-r", "RK", "-b", "dev")
    assert (status, err) == (0, ""), out + err
    assert out == (CSV_HEADER +
                   "de,120,20,3,4,5,true,false\n"
                   "en,100,0,0,0,0,true,true\n"
                   "pt-BR,100,100,0,0,0,false,false\n"
                   "a-very-long-language-code,10,-2,0,0,0,true,false\n")
    assert standin.last("/v2/languages").headers["X-Parlento-Branch"] == "dev"


def test_colours_off_keeps_the_table_widths(parlento, standin):
    status, out, err = parlento("languages", "-u", standin.url, "-r", standin.read_key, "--no-colors")
    assert (status, err) == (0, ""), out + err
    assert "\x1b[" not in out
    assert out.endswith("Downloading data...\n"
                        "\nSource keys: 10\n"
                        "\n" + TABLE_HEADER +
                        "en                                 0               0               0               0"
                        "          Yes\n"
                        "de                                 3               0               0               0"
                        "          Yes\n"
                        "pt-BR                              5               0               0               0"
                        "          Yes\n")


# A field that holds a separator, a quote or a line break is quoted (RFC 4180), so a reply cannot forge a row or
# a cell; any other code is written as it is.
@pytest.mark.parametrize("code, field", [
    ("de,999,999,0,0,0,true,true\nfr", '"de,999,999,0,0,0,true,true\nfr"'),
    ('x"y', '"x""y"'),
    ('=HYPERLINK("http://evil","x")', '"=HYPERLINK(""http://evil"",""x"")"'),
    ("a\r\nb", '"a\r\nb"'),
    (" zh-Hant-TW ", " zh-Hant-TW "),
    ("=x'y", "=x'y"),
], ids=["forged-row", "quote", "formula", "crlf", "plain", "no-separator"])
def test_csv_quotes_a_code_that_would_break_its_row(parlento, standin, code, field):
    standin.reply("GET", "/v2/languages", Reply.json([stats(code), stats("en", is_source=True)]))
    status, out, err = parlento("languages", "--csv", "-u", standin.url, "-r", "RK")
    assert (status, err) == (0, ""), out + err
    assert out == CSV_HEADER + field + ",10,0,0,0,0,true,false\nen,10,0,0,0,0,true,true\n"
    rows = list(csv.reader(io.StringIO(out, newline="")))
    assert [row[0] for row in rows] == ["locale", code, "en"]


def test_adding_languages_sends_them_with_the_write_key(parlento, standin):
    status, out, err = parlento("languages", "--csv", "-u", standin.url, "-r", standin.read_key,
                                "-w", standin.write_key, "-a", " fr , ,it,")
    assert (status, err) == (0, ""), out + err
    assert out == (CSV_HEADER + "en,10,0,0,0,0,true,true\nde,10,3,0,0,0,true,false\n"
                   "pt-BR,10,5,0,0,0,true,false\nfr,10,10,0,0,0,false,false\nit,10,10,0,0,0,false,false\n")
    assert own_headers(standin.last("/v2/languages")) == [
        ("Authorization", f"bearer {standin.write_key}"), ("X-Parlento-CLI-Version", "v2.0.11"),
        ("X-Parlento-Add-Languages", "fr,it")]


def test_an_add_text_without_languages_adds_nothing(parlento, standin):
    standin.check_keys = False
    status, out, err = parlento("languages", "--csv", "-u", standin.url, "-r", "RK", "-a", " , ,")
    assert (status, err) == (0, ""), out + err
    assert own_headers(standin.last("/v2/languages")) == [("Authorization", "bearer RK"),
                                                          ("X-Parlento-CLI-Version", "v2.0.11")]


@pytest.mark.parametrize("args, message", [
    ([], READ_KEY_MISSING),
    (["-w", "WK"], READ_KEY_MISSING),
    (["-w", "WK", "-a", "fr"], READ_KEY_MISSING),
    (["-r", "RK", "-a", "fr"], WRITE_KEY_MISSING),
], ids=["no-keys", "write-key-only", "add-without-read-key", "add-without-write-key"])
def test_missing_keys_fail_before_any_request(parlento, standin, args, message):
    status, out, err = parlento("languages", "-u", standin.url, *args, env=QUIET)
    assert (status, out, err) == (50, "", "\n" + message + "\n")
    assert standin.requests == []


def test_keys_may_come_from_the_configuration_file(parlento, standin, workdir):
    standin.check_keys = False
    (workdir / "parlento.json").write_text(json.dumps({"readKey": "RK", "writeKey": "WK"}))
    status, out, err = parlento("languages", "--csv", "-u", standin.url, "-a", "fr")
    assert (status, err) == (0, ""), out + err
    assert standin.last("/v2/languages").key == "WK"
    assert standin.last("/v2/languages").headers["X-Parlento-Add-Languages"] == "fr"


@pytest.mark.parametrize("csv, output", [
    (False, "Downloading data...\n\nNo languages.\n"),
    (True, CSV_HEADER),
])
def test_no_languages(parlento, standin, csv, output):
    standin.reply("GET", "/v2/languages", Reply.text(" [ ]\n"))
    args = ["--csv"] if csv else []
    status, out, err = parlento("languages", *args, "-u", standin.url, "-r", "RK", env=QUIET)
    assert (status, out, err) == (0, output, "")


@pytest.mark.parametrize("reply, code, errors", [
    (Reply.status_only(404), 60, [NOT_FOUND]),
    (Reply.envelope_error("Language xx is unknown"), 1, ["Language xx is unknown"]),
    (Reply.text("\n"), 30, [INVALID]),
    (Reply.json([{k: v for k, v in stats("de").items() if k != "published"}]), 30, [INVALID, "CAUSE: "]),
    (Reply.json([stats("de") | {"total": "many"}]), 30, [INVALID, "CAUSE: "]),
], ids=["404", "envelope", "blank", "missing-published", "wrong-type"])
def test_reply_failures(parlento, standin, reply, code, errors):
    standin.reply("GET", "/v2/languages", reply)
    status, out, err = parlento("languages", "-u", standin.url, "-r", "RK", env=QUIET)
    assert status == code, out + err
    assert out == "Downloading data...\n"
    lines = err.split("\n")
    assert lines[0:2] == ["", errors[0]]
    if len(errors) > 1:
        assert lines[2] == "" and lines[3].startswith(errors[1]) and len(lines[3]) > len(errors[1])
    else:
        assert len(lines) == 3


def test_undeclared_keys_and_surrounding_whitespace_are_accepted(parlento, standin):
    standin.reply("GET", "/v2/languages", Reply.text("\n  " + json.dumps([stats("de") | {"extra": {"a": 1}}]) + " \n"))
    status, out, err = parlento("languages", "--csv", "-u", standin.url, "-r", "RK")
    assert (status, out, err) == (0, CSV_HEADER + "de,10,0,0,0,0,true,false\n", "")
