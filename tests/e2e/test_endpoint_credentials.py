"""A user name and password in the endpoint (`-u http://user:password@host/cli`) reach the service as before,
but no console line and no written file shows them: web links keep everything else of the address."""

from __future__ import annotations

import json
from pathlib import Path

import pytest

from download_helpers import write_config

QUIET = {"_PARLENTO_QUIET": "1"}
METADATA = {"metadataFileJson": "meta/lang.json", "metadataFileJs": "meta/lang.js",
            "metadataFileTs": "meta/types/lang.ts", "files": [{"output": "out/${lang}/${file}"}]}


def written_text(workdir: Path) -> str:
    return "\n".join(path.read_bytes().decode("utf-8", errors="replace")
                     for path in sorted(workdir.rglob("*")) if path.is_file())


# The forms libcurl reads as a user name and password before the host: the transport accepts all of them.
FORMS = {
    "two-slashes": "http://alice:{password}@127.0.0.1:{port}/cli",
    "one-slash": "http:/alice:{password}@127.0.0.1:{port}/cli",
    "no-slash": "http:alice:{password}@127.0.0.1:{port}/cli",
    "no-scheme": "alice:{password}@127.0.0.1:{port}/cli",
}


@pytest.mark.parametrize("case, password, form", [
    ("upload", "S3cr3tPw", "two-slashes"),
    ("upload-import-error", "S3cr3tPw", "two-slashes"),
    ("list", "S3cr3tPw", "two-slashes"),
    ("list", "S3cr#tPw", "two-slashes"),
    ("download-metadata", "S3cr3tPw", "two-slashes"),
    ("upload", "S3cr3tPw", "one-slash"),
    ("upload-import-error", "S3cr3tPw", "one-slash"),
    ("list", "S3cr3tPw", "one-slash"),
    ("list", "S3cr3tPw", "no-slash"),
    ("list", "S3cr3tPw", "no-scheme"),
    ("download-metadata", "S3cr3tPw", "one-slash"),
])
def test_links_and_metadata_leave_out_the_endpoint_credentials(parlento, standin, fixture_copy, workdir, case,
                                                               password, form):
    url = FORMS[form].format(password=password, port=standin.port)
    code, link = 0, f"{standin.base_url}/projects/"
    if case.startswith("upload"):
        fixture_copy("upload_json")
        if case == "upload-import-error":
            standin.upload_result = "Invalid JSON in locales/file.json on line 3"
            code = 1
        link = f"Your app on Parlento: {standin.base_url}/projects/demo-project"
        result = parlento("upload", "-u", url, env=QUIET)
    elif case == "list":
        result = parlento("list", "-u", url, "-r", standin.read_key, env=QUIET)
        link = f" - URL: {link}"
    else:
        write_config(workdir, METADATA)
        result = parlento("download", "-u", url, env=QUIET)

    assert result.status == code, result
    assert standin.requests, "nothing reached the service"
    if case == "download-metadata":
        assert json.loads((workdir / "meta/lang.json").read_text())["projectUrl"].startswith(link)
        for module in ("meta/lang.js", "meta/types/lang.ts"):
            assert f'projectUrl: "{link}' in (workdir / module).read_text()
    else:
        assert link in result.stdout
    for shown in (result.stdout, result.stderr, written_text(workdir)):
        assert "alice" not in shown and password not in shown


# Addresses libcurl refuses reach no service; what the trace shows of them still holds no user name or password.
@pytest.mark.parametrize("url, shown", [
    ("//alice:S3cr3tPw@127.0.0.1:{port}/cli", "//127.0.0.1:{port}/cli/v2/project"),
    ("http://alice:S3cr/3tPw@127.0.0.1:{port}/cli", "http://127.0.0.1:{port}/cli/v2/project"),
    ("http://alice:S3cr3tPw@127.0.0.1:{port}:{port}/cli", "http://127.0.0.1:{port}:{port}/cli/v2/project"),
], ids=["no-scheme-two-slashes", "slash-in-password", "two-ports"])
def test_the_trace_of_an_address_the_transport_refuses_leaves_out_the_credentials(parlento, standin, url, shown):
    url, shown = url.format(port=standin.port), shown.format(port=standin.port)
    result = parlento("list", "--allow-exceptions", "-u", url, "-r", standin.read_key, env=QUIET)
    assert result.status == 60, result
    assert result.stderr.endswith("\nThe connection to the Parlento servers has failed.\n"
                                  "\nCAUSE: URL using bad/illegal format or missing URL\n"), result
    for shown_text in (result.stdout, result.stderr):
        assert "alice" not in shown_text and "S3cr" not in shown_text and "3tPw" not in shown_text
    assert f"The request to {shown} failed: " in result.stderr, result
    assert standin.requests == []
