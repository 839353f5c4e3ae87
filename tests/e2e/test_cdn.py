"""The `cdn` command end to end: request, metadata and file links, grouping, reply failures."""

from __future__ import annotations

import pytest

from service.listing_support import (CDN, INVALID, NOT_FOUND, NOTES_ERR, NOTES_OUT, QUIET, READ_KEY_MISSING,
                                     file_entry, own_headers, project)
from service.standin import Reply

METADATA = ("\n-----\n\n"
            "Metadata:\n"
            f" - JSON: {CDN}p/meta.json\n"
            f" - Javascript: {CDN}p/meta.js\n"
            f" - Typescript: {CDN}p/meta.ts\n")


def test_lists_metadata_and_file_links_grouped_by_service_file(parlento, standin):
    files = [
        file_entry("f-a", "p/f-a/en/a.json", "en", file="a.json", path="locales", module="app", buildType="debug",
                   productFlavors=["free", "play"]),
        file_entry("f-b", "p/f-b/de.json", "de", file="b.json", library="core"),
        file_entry("f-a", "p/f-a/sr-Latn/a.json", "sr", script="Latn", file="a.json"),
        file_entry("f-b", "p/f-b/zh.json", "zh", "TW", "Hant", file="b.json", module="ignored"),
    ]
    standin.reply("GET", "/v2/project", Reply.json(project(files, "p/meta.json", "p/meta.js")))
    status, out, err = parlento("cdn", "-u", standin.url, "-r", "RK", "-t", "v2", "-b", "dev", env=QUIET)
    assert (status, err) == (0, NOTES_ERR), out + err
    assert out == ("\nUsing branch `dev`...\n\n"
                   "Downloading data for `v2`...\n" + METADATA +
                   "\n-----\n\n"
                   "File: locales/a.json [module: app, build type: debug, flavors: free play]\n"
                   f" - All files in ZIP: {CDN}p/f-a/en.zip\n"
                   f" - en: {CDN}p/f-a/en/a.json\n"
                   f" - sr-Latn: {CDN}p/f-a/sr-Latn/a.json\n"
                   "\n-----\n\n"
                   "File: b.json [library: core]\n"
                   f" - de: {CDN}p/f-b/de.json\n"
                   f" - zh-Hant-TW: {CDN}p/f-b/zh.json\n" + NOTES_OUT)
    [request] = standin.requests
    assert (request.method, request.path) == ("GET", "/cli/v2/project")
    assert own_headers(request) == [("Authorization", "bearer RK"), ("X-Parlento-CLI-Version", "v2.0.11"),
                                    ("X-Parlento-Tag", "v2"), ("X-Parlento-Branch", "dev")]


def test_notes_stay_on_standard_output_without_quiet_mode(parlento, standin):
    standin.reply("GET", "/v2/project", Reply.json(project(
        [file_entry("f", "a/b/c/d.json", "en", file="x.json")], "p/meta.json", "p/meta.js")))
    status, out, err = parlento("cdn", "-u", standin.url, "-r", "RK", "--no-colors")
    assert (status, err) == (0, ""), out + err
    assert out.endswith("\nDownloading data...\n" + METADATA +
                        "\n-----\n\nFile: x.json\n"
                        f" - All files in ZIP: {CDN}a/b/c.zip\n"
                        f" - en: {CDN}a/b/c/d.json\n"
                        "\n-----\n\nPlease note:\n" + NOTES_OUT[len("\n-----\n\n"):])
    assert "\x1b[" not in out


def test_without_json_metadata_only_the_warning_follows(parlento, standin):
    standin.project.cdn_js = "p/meta.js"  # the built-in project, its files included, but no JSON metadata
    status, out, err = parlento("cdn", "-u", standin.url, "-r", standin.read_key, env=QUIET)
    assert (status, out, err) == (
        0, "\nDownloading data...\n\nThere are not CDN data available; please re-publish your project.\n", "")
    assert own_headers(standin.last("/v2/project")) == [("Authorization", f"bearer {standin.read_key}"),
                                                        ("X-Parlento-CLI-Version", "v2.0.11")]


def test_empty_file_list_prints_the_metadata_without_notes(parlento, standin):
    standin.reply("GET", "/v2/project", Reply.json(project([], "p/meta.json", "p/meta.js")))
    status, out, err = parlento("cdn", "-u", standin.url, "-r", "RK", env=QUIET)
    assert (status, out, err) == (0, "\nDownloading data...\n" + METADATA, "")


def test_progress_line_is_printed_in_total_quiet_mode(parlento, standin):
    # -t takes "--csv" as its value, which also switches total quiet mode on: no banner, no branch line
    standin.reply("GET", "/v2/project", Reply.json(project([], "p/meta.json", "p/meta.js")))
    status, out, err = parlento("cdn", "-u", standin.url, "-r", "RK", "-b", "dev", "-t", "--csv", "--no-colors")
    assert (status, err) == (0, ""), out + err
    assert out == "\nDownloading data for `--csv`...\n" + METADATA


def test_a_missing_read_key_fails_before_any_request(parlento, standin):
    status, out, err = parlento("cdn", "-u", standin.url, env=QUIET)
    assert (status, out, err) == (50, "", "\n" + READ_KEY_MISSING + "\n")
    assert standin.requests == []


@pytest.mark.parametrize("reply, code, errors", [
    (Reply.status_only(404), 60, [NOT_FOUND]),
    (Reply.envelope_error("Tag not found"), 1, ["Tag not found"]),
    (Reply.text(""), 30, [INVALID]),
    (Reply.json([1, 2]), 30, [INVALID, "CAUSE: "]),
], ids=["404", "envelope", "empty", "not-an-object"])
def test_reply_failures(parlento, standin, reply, code, errors):
    standin.reply("GET", "/v2/project", reply)
    status, out, err = parlento("cdn", "-u", standin.url, "-r", "RK", env=QUIET)
    assert status == code, out + err
    assert out == "\nDownloading data...\n\n"
    lines = err.split("\n")
    assert lines[0:2] == ["", errors[0]]
    if len(errors) > 1:
        assert lines[2] == "" and lines[3].startswith(errors[1]) and len(lines[3]) > len(errors[1])
    else:
        assert len(lines) == 3
