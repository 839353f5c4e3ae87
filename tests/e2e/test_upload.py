"""End-to-end runs of `parlento upload` against the stand-in service: the printed
parameters and file lines, the requests, the bundle and its pairing with the files."""

from __future__ import annotations

import json
import os

import pytest

from service.standin import Reply
from service.upload_support import (ENTRY_KEYS, REQUEST_KEYS, REQUIRED_KEYS, bundle_version, entries,
                                    keys_in_order, language_of, local_files)

QUIET = {"_PARLENTO_QUIET": "1"}
UPLOAD_ROUTE = "/cli/v2?waitForImport=true&features=%7Cresult%7C"

PARAMETERS = (
    "Parameters:\n"
    "  - deprecate missing: none\n"
    "  - import as new: false\n"
    "  - force current: false\n"
    "  - force source: false\n"
    "  - no source changed: false\n"
    "  - filter source: true\n"
    "  - app version: {version}\n"
    "  - groups: {groups}\n"
    "  - folder: .\n"
)

# Per fixture: local file -> (language, path, file) of its entry.
FIXTURES = {
    "upload_json": {
        "locales/en.json": ("en", "locales", "file.json"),
        "locales/de.json": ("de", "locales", "file.json"),
        "locales/fr.json": ("fr", "locales", "file.json"),
    },
    "upload_android": {
        "app/src/main/res/values/strings.xml": ("inherited", "app/src/main/res/values", "strings.xml"),
        "app/src/main/res/values-de/strings.xml": ("de", "app/src/main/res/values", "strings.xml"),
        "app/src/main/res/values-b+sr+Latn/strings.xml": ("sr-Latn", "app/src/main/res/values", "strings.xml"),
        "app/src/main/res/values-pt-rBR/strings.xml": ("pt-BR", "app/src/main/res/values", "strings.xml"),
    },
    "upload_ios": {
        "ios/App/en.lproj/Localizable.strings": ("en", "ios/App/Base.lproj", "Localizable.strings"),
        "ios/App/de.lproj/Localizable.strings": ("de", "ios/App/Base.lproj", "Localizable.strings"),
        "ios/App/zh-Hans.lproj/Localizable.strings": ("zh-Hans", "ios/App/Base.lproj", "Localizable.strings"),
    },
    "upload_po": {
        "locale/messages.pot": ("inherited", "locale", "messages.po"),
        "locale/de.po": ("de", "locale", "messages.po"),
        "locale/pt_BR.po": ("pt-BR", "locale", "messages.po"),
    },
    "example": {
        "public/locales/en/strings.json": ("en", "", "strings.json"),
        "public/locales/de/strings.json": ("de", "", "strings.json"),
        "public/locales/pt-BR/strings.json": ("pt-BR", "", "strings.json"),
    },
}


def upload(parlento, standin, *args, **kwargs):
    return parlento("upload", "-u", standin.url, *args, env=QUIET, **kwargs)


def file_blocks(stdout: str) -> dict[str, str]:
    """Header line -> information line of each file block between "Processing files..." and
    "Verifying..."."""
    body = stdout.split("Processing files...\n\n", 1)[1].split("Verifying...", 1)[0]
    blocks = {}
    for block in filter(None, body.split("\n\n")):
        header, info = block.split("\n")
        blocks[header] = info
    return blocks


def assert_pairs(workdir, post, expected: dict) -> None:
    by_content = local_files(workdir, expected)
    seen = []
    for entry, content in entries(post):
        assert content in by_content, f"record {entry['appendId']} matches no local file"
        local = by_content[content]
        assert (language_of(entry), entry.get("path", ""), entry.get("file", "")) == expected[local], local
        seen.append(local)
    assert sorted(seen) == sorted(expected)


def test_simulate_prints_the_parameters_and_files_and_only_verifies(parlento, standin, fixture_copy):
    fixture_copy("upload_json")
    result = upload(parlento, standin, "-s")
    assert result.status == 0, result
    blocks = file_blocks(result.stdout)
    assert blocks == {
        f"locales/{lang}.json": f"(path: locales, file: file.json, lang: {lang}, type: json)"
        for lang in ("en", "de", "fr")
    }
    expected = ("\n" + PARAMETERS.format(version=0, groups="(default only)") + "\nProcessing files...\n\n"
                + "".join(f"{header}\n{info}\n\n" for header, info in blocks.items())
                + "Verifying...\n\nValidating...\n\nDone.\n")
    assert result.stdout == expected
    assert result.stderr == ""

    assert [(r.method, r.target) for r in standin.requests] == [("GET", "/cli/v2/verify"),
                                                                ("GET", "/cli/v2/project")]
    verify, project = standin.requests
    assert verify.key == project.key == standin.read_key
    assert set(verify.headers["X-Parlento-Langs"].split("^")) == {"en", "de", "fr"}
    assert verify.headers["X-Parlento-Types"] == "json"
    assert "X-Parlento-Branch" not in verify.headers and "X-Parlento-Langs" not in project.headers


@pytest.mark.parametrize("fixture", sorted(FIXTURES))
def test_full_upload_pairs_every_record_with_its_file(parlento, standin, fixture_copy, workdir, fixture):
    fixture_copy(fixture)
    result = upload(parlento, standin)
    assert result.status == 0, result

    posts = standin.find("/v2", "POST")
    assert len(posts) == 1
    post = posts[0]
    assert post.target == UPLOAD_ROUTE
    assert post.key == standin.write_key
    assert bundle_version(post.body) == 1
    assert post.bundle[0][0] == 0, "the request is the first record"
    request = post.bundle_json
    assert keys_in_order(request, REQUEST_KEYS)
    assert set(REQUIRED_KEYS) <= set(request)
    assert all(keys_in_order(entry, ENTRY_KEYS) for entry in request["files"])
    # The fixtures keep every upload option at its default: only the required members and the
    # configuration text travel, and no entry spells out the default language.
    assert set(request) == set(REQUIRED_KEYS) | {"config"}
    assert all(entry.get("lang") != "inherited" for entry in request["files"])
    assert sorted(entry["appendId"] for entry in request["files"]) == list(range(1, len(FIXTURES[fixture]) + 1))
    assert_pairs(workdir, post, FIXTURES[fixture])
    assert "null" not in post.bundle_map[0].decode()

    count = len(FIXTURES[fixture])
    link = f"Your app on Parlento: {standin.base_url}/projects/demo-project"
    assert result.stdout.endswith(f"...\n\nUpload results: {count - int(fixture == 'example') * count} added, "
                                  f"{int(fixture == 'example') * count} updated, 0 deprecated\n\n"
                                  f"{link}\n\nDone.\n"), result.stdout
    # The stand-in stored what it received.
    stored = {(item.path, item.name) for item in standin.project.files}
    assert {(path, name) for _, path, name in FIXTURES[fixture].values()} <= stored


def test_request_carries_the_configuration_options(parlento, standin, fixture_copy, workdir):
    fixture_copy("upload_json")
    config = json.loads((workdir / "parlento.json").read_text())
    config["upload"].update({"deprecate": "file", "deprecateMissing": True, "filterSource": False,
                             "noSourceChanged": ["de"], "features": ["nested", " "], "appVersion": 3})
    config["branch"] = "release"
    (workdir / "parlento.json").write_text(json.dumps(config))
    result = upload(parlento, standin, "-v", "12")
    assert result.status == 0, result
    assert "  - app version: 12\n" in result.stdout
    assert "  - deprecate missing: file\n" in result.stdout
    assert "  - no source changed: de\n" in result.stdout
    assert "(path: locales, file: file.json, lang: de, type: json, features: nested)" in result.stdout
    assert "Uploading " in result.stdout and " to branch `release`..." in result.stdout

    post = standin.last("/v2", "POST")
    request = post.bundle_json
    assert request["appVersion"] == 12
    assert request["branch"] == "release"
    assert request["deprecate"] == "file" and request["deprecateMissing"] is True
    assert request["filterSource"] is False and "allowDuplicateKeys" not in request
    assert request["noSourceChangedLangs"] == ["de"]
    assert all(entry["features"] == ["nested"] for entry in request["files"])
    assert json.loads(request["config"])["branch"] == "release"
    assert post.headers["X-Parlento-Branch"] == "release"
    verify = standin.last("/v2/verify")
    assert verify.headers["X-Parlento-Branch"] == "release"
    assert verify.headers["X-Parlento-Features-json"] == "nested"


def test_local_endpoint_sends_a_chunked_body_that_still_decodes(parlento, standin, fixture_copy, workdir):
    fixture_copy("upload_json")
    result = parlento("upload", "--local", str(standin.port), env=QUIET)
    assert result.status == 0, result
    post = standin.last("/v2", "POST")
    assert post.path == "/api/connect/cli/v2"
    assert post.framing == "chunked"
    assert_pairs(workdir, post, FIXTURES["upload_json"])


def test_disable_content_length_sends_a_chunked_body(parlento, standin, fixture_copy):
    fixture_copy("upload_json")
    result = upload(parlento, standin, "--disable-content-length")
    assert result.status == 0, result
    assert standin.last("/v2", "POST").framing == "chunked"


def test_async_posts_without_waiting_and_prints_the_notice(parlento, standin, fixture_copy):
    fixture_copy("upload_json")
    result = upload(parlento, standin, "--async")
    assert result.status == 0, result
    assert standin.last("/v2", "POST").target == "/cli/v2"
    assert ("\nYour data has been uploaded to Parlento. It's scheduled for processing and will be imported soon.\n"
            "You will be notified about the progress on the Parlento platform (through notifications).\n\n"
            f"Your app on Parlento: {standin.base_url}/projects/demo-project\n\nDone.\n") in result.stdout
    assert "Upload results" not in result.stdout


def test_quiet_prints_only_the_result_the_link_and_done(parlento, standin, fixture_copy):
    fixture_copy("upload_json")
    result = upload(parlento, standin, "-q")
    assert result.status == 0, result
    assert result.stdout == ("\nUpload results: 3 added, 0 updated, 0 deprecated\n\n"
                             f"Your app on Parlento: {standin.base_url}/projects/demo-project\n\nDone.\n")


def test_warnings_and_key_allowance_are_printed(parlento, standin, fixture_copy):
    fixture_copy("upload_json")
    standin.upload_result = "RESULT:3,0,0,150,100"
    standin.upload_warnings = "Key app.title is long\\nKey items.one repeats"
    result = upload(parlento, standin)
    assert result.status == 0, result
    assert "Using 150 out of 100 source keys - running over limit, changes won't be published!" in result.stderr
    assert ("\n---------------------\nKey app.title is long\nKey items.one repeats\n---------------------\n\n"
            "Done.\n") in result.stdout


@pytest.mark.parametrize("used, limit", [("2147483648", "100"), ("4294967296", "4294967295"),
                                         ("99999999999999999999", "9223372036854775807")])
def test_a_key_count_past_32_bits_still_warns(parlento, standin, fixture_copy, used, limit):
    fixture_copy("upload_json")
    standin.upload_result = f"RESULT:3,0,0,{used},{limit}"
    result = upload(parlento, standin)
    assert result.status == 0, result
    assert (f"Using {used} out of {limit} source keys - running over limit, changes won't be published!"
            in result.stderr), result


def test_groups_select_inputs_and_an_unknown_group_is_reported(parlento, standin, fixture_copy, workdir):
    fixture_copy("upload_json")
    config = json.loads((workdir / "parlento.json").read_text())
    config["upload"]["files"].append({"pattern": "extra/web.json", "group": "alpha", "lang": "en",
                                      "file": "alpha.json"})
    (workdir / "parlento.json").write_text(json.dumps(config))
    (workdir / "extra").mkdir()
    (workdir / "extra" / "web.json").write_text('{"web": "Web"}\n')

    result = upload(parlento, standin, "-s", "alpha", "beta")
    assert result.status == 0, result
    assert "  - groups: alpha beta\n" in result.stdout
    assert "(file: alpha.json, lang: en, group: alpha, type: json)" in result.stdout
    assert result.stderr == ""

    result = upload(parlento, standin, "-s", "beta")
    assert result.status == 0, result
    assert result.stderr == "\nNone of the groups (beta) is defined in your configuration file.\n"
    assert "alpha.json" not in result.stdout and len(file_blocks(result.stdout)) == 3

    result = upload(parlento, standin, "beta", "--failOnMissingGroups")
    assert result.status == 30, result
    assert result.stderr == "\nNone of the groups (beta) is defined in your configuration file.\n"
    assert "Parameters:" not in result.stdout


def test_project_option_accepts_the_slug_or_the_id(parlento, standin, fixture_copy):
    fixture_copy("upload_json")
    for project in ("demo-project", standin.project.project_id):
        result = upload(parlento, standin, "-s", "--project", project)
        assert result.status == 0, result


def test_a_link_loop_in_the_tree_ends_with_the_same_file_list(parlento, standin, fixture_copy, workdir):
    fixture_copy("upload_json")
    os.symlink("..", workdir / "locales" / "loop")
    os.symlink(".", workdir / "locales" / "self")
    result = upload(parlento, standin, "-s", timeout=20)
    assert result.status == 0, result
    assert set(file_blocks(result.stdout)) == {f"locales/{lang}.json" for lang in ("en", "de", "fr")}


def test_force_accepts_the_same_file_twice(parlento, standin, fixture_copy, workdir):
    fixture_copy("upload_json")
    config = json.loads((workdir / "parlento.json").read_text())
    config["upload"]["files"].append({"pattern": "locales/de.json", "lang": "de", "path": "copy"})
    (workdir / "parlento.json").write_text(json.dumps(config))
    result = upload(parlento, standin, "-f")
    assert result.status == 0, result
    request = standin.last("/v2", "POST").bundle_json
    assert [entry["appendId"] for entry in request["files"]] == [1, 2, 3, 4]
    assert {entry.get("path") for entry in request["files"]} == {"locales", "copy"}


def test_deprecate_none_is_left_out_of_the_request(parlento, standin, fixture_copy, workdir):
    fixture_copy("upload_json")
    config = json.loads((workdir / "parlento.json").read_text())
    config["upload"].update({"deprecate": "none", "deprecateMissing": True})
    (workdir / "parlento.json").write_text(json.dumps(config))
    result = upload(parlento, standin)
    assert result.status == 0, result
    assert "  - deprecate missing: none\n" in result.stdout
    request = standin.last("/v2", "POST").bundle_json
    assert "deprecate" not in request and request["deprecateMissing"] is True


def test_quiet_simulation_prints_only_done(parlento, standin, fixture_copy):
    fixture_copy("upload_json")
    result = upload(parlento, standin, "-q", "-s", "beta")
    assert result.status == 0, result
    assert result.stdout == "\nDone.\n"
    assert result.stderr == ""
    assert [r.method for r in standin.requests] == ["GET", "GET"]
