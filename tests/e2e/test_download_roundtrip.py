"""Round trip: a project's translation files uploaded to the stand-in come back byte for byte, each in its
place, when the project is downloaded into an empty copy of the tree."""

from __future__ import annotations

import shutil

from download_helpers import download, files_under
from service.standin import Project

FIXTURE = "download_roundtrip"


def test_uploaded_files_come_back_in_their_places(standin, parlento, fixture_copy, workdir):
    standin.project = Project()  # empty: every language and file comes from the upload
    source = fixture_copy(FIXTURE, "source")
    uploaded = parlento("upload", "-u", standin.url, cwd=source, env={"_PARLENTO_QUIET": "1"})
    assert uploaded.status == 0, uploaded
    assert len(standin.uploads) == 1
    assert sorted(code for item in standin.project.files for code in item.contents) == \
        ["de", "de", "en", "en", "pt-BR", "pt-BR", "sr-Latn"]

    target = workdir / "copy"
    target.mkdir()
    shutil.copy(source / "parlento.json", target / "parlento.json")
    result = download(parlento, standin, cwd=target)
    assert result.status == 0, result
    assert files_under(target) == files_under(source)
