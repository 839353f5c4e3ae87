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


@pytest.mark.parametrize("case, password", [
    ("upload", "S3cr3tPw"),
    ("upload-import-error", "S3cr3tPw"),
    ("list", "S3cr3tPw"),
    ("list", "S3cr#tPw"),
    ("download-metadata", "S3cr3tPw"),
])
def test_links_and_metadata_leave_out_the_endpoint_credentials(parlento, standin, fixture_copy, workdir, case,
                                                               password):
    url = f"http://alice:{password}@127.0.0.1:{standin.port}/cli"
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
