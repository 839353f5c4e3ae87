"""The `list` command end to end: request, configuration and keys, listing text, reply failures."""

from __future__ import annotations

import json

import pytest

from service.listing_support import (CDN, INVALID, NOT_FOUND, NOTES_ERR, NOTES_OUT, QUIET, READ_KEY_MISSING, UNAUTHORISED,
                                     file_entry, own_headers, project)
from service.standin import Reply


def test_lists_the_project_and_its_files_for_a_tag_and_branch(parlento, standin):
    strings = file_entry("f-1", "p/f-1/zh-Hant-TW/strings.xml", "zh", "TW", "Hant", file="strings.xml",
                         path="res/values-zh", types=["android", "xml"], module="app", library="core",
                         buildType="debug", productFlavors=["free", "play"], groups=["mobile", "tv"])
    bare = file_entry("f-2", "p/f-2/de/b.json", "de", file="b.json", types=[])
    standin.reply("GET", "/v2/project", Reply.json(project([strings, bare], "p/meta.json", "p/meta.js")))
    status, out, err = parlento("list", "-u", standin.url, "-r", "RK", "-t", "v1.2", "-b", "feature/x", env=QUIET)
    assert (status, err) == (0, NOTES_ERR), out + err
    assert out == ("\nUsing branch `feature/x`...\n\n"
                   "Downloading data for `v1.2`...\n"
                   "\n-----\n\n"
                   "Project Information:\n"
                   f" - URL: {standin.base_url}/projects/shop\n"
                   f" - CDN meta in JSON: {CDN}p/meta.json\n"
                   f" - CDN meta in JavaScript: {CDN}p/meta.js\n"
                   f" - CDN meta in TypeScript: {CDN}p/meta.ts\n"
                   " - Source Language: en\n"
                   "\n-----\n\n"
                   "File: strings.xml [zh-Hant-TW]\n"
                   f" - CDN: {CDN}p/f-1/zh-Hant-TW/strings.xml\n"
                   " - path: res/values-zh\n"
                   " - type: android xml\n"
                   " - module: app\n"
                   " - library: core\n"
                   " - build type: debug\n"
                   " - product flavors: free play\n"
                   " - groups: mobile tv\n"
                   "\n-----\n\n"
                   "File: b.json [de]\n"
                   f" - CDN: {CDN}p/f-2/de/b.json\n"
                   " - path: (empty)\n" + NOTES_OUT)
    [request] = standin.requests
    assert (request.method, request.path, request.raw_query) == ("GET", "/cli/v2/project", "")
    assert own_headers(request) == [("Authorization", "bearer RK"), ("X-Parlento-CLI-Version", "v2.0.11"),
                                    ("X-Parlento-Tag", "v1.2"), ("X-Parlento-Branch", "feature/x")]


def test_without_tag_and_branch_sends_neither_header(parlento, standin):
    status, out, err = parlento("list", "-u", standin.url, "-r", standin.read_key, "-t", " ", env=QUIET)
    assert (status, err) == (0, ""), out + err
    assert out.startswith("Downloading data...\n\n-----\n\nProject Information:\n")
    assert out.endswith("File: strings.json [pt-BR]\n - path: (empty)\n - type: json\n")  # no CDN data, no notes
    assert own_headers(standin.last("/v2/project")) == [("Authorization", f"bearer {standin.read_key}"),
                                                        ("X-Parlento-CLI-Version", "v2.0.11")]


def test_keys_and_branch_come_from_the_configuration_in_the_working_directory(parlento, standin, workdir):
    (workdir / "proj").mkdir()
    (workdir / "proj" / "conf.json").write_text(json.dumps({"readKey": standin.read_key, "branch": "cfg"}))
    status, out, err = parlento("list", "-u", standin.url, "-d", "proj", "-c", "conf.json", env=QUIET)
    assert (status, err) == (0, ""), out + err
    assert out.startswith("\nUsing branch `cfg`...\n\nDownloading data...\n")
    assert standin.last("/v2/project").headers["X-Parlento-Branch"] == "cfg"

    status, out, err = parlento("list", "-u", standin.url, "-d", "proj", "-c", "conf.json", "-b", "cli", env=QUIET)
    assert status == 0, out + err
    assert standin.last("/v2/project").headers["X-Parlento-Branch"] == "cli"


def test_project_without_files_prints_the_project_block_only(parlento, standin):
    standin.reply("GET", "/v2/project", Reply.json(project([], "p/meta.json", "")))
    status, out, err = parlento("list", "-u", standin.url, "-r", "RK", "--no-colors")
    assert (status, err) == (0, ""), out + err
    assert out.endswith("Downloading data...\n\n-----\n\n"
                        "Project Information:\n"
                        f" - URL: {standin.base_url}/projects/shop\n"
                        f" - CDN meta in JSON: {CDN}p/meta.json\n"
                        " - Source Language: en\n")
    assert "\x1b[" not in out


def test_a_missing_read_key_fails_before_any_request(parlento, standin):
    status, out, err = parlento("list", "-u", standin.url, "-w", "WK", env=QUIET)
    assert (status, out, err) == (50, "", "\n" + READ_KEY_MISSING + "\n")
    assert standin.requests == []


@pytest.mark.parametrize("reply, code, errors", [
    (Reply.status_only(404), 60, [NOT_FOUND]),
    (Reply.status_only(401), 60, [UNAUTHORISED]),
    (Reply.envelope_error("Project is locked"), 1, ["Project is locked"]),
    (Reply.text(" \n"), 30, [INVALID]),
    (Reply.json({"projectId": "p"}), 30, [INVALID, "CAUSE: "]),
    (Reply.text("{not json"), 30, [INVALID, "CAUSE: "]),
], ids=["404", "401", "envelope", "blank", "missing-fields", "broken-json"])
def test_reply_failures(parlento, standin, reply, code, errors):
    standin.reply("GET", "/v2/project", reply)
    status, out, err = parlento("list", "-u", standin.url, "-r", "RK", env=QUIET)
    assert status == code, out + err
    assert out == "Downloading data...\n"
    lines = err.split("\n")
    assert lines[0:2] == ["", errors[0]]
    if len(errors) > 1:
        assert lines[2] == "" and lines[3].startswith(errors[1]) and len(lines[3]) > len(errors[1])
    else:
        assert len(lines) == 3
