"""Round trip: a project's translation files uploaded to the stand-in come back byte for byte, each in its
place, when the project is downloaded into a copy of the tree that lacks them."""

from __future__ import annotations

import json
import shutil

import pytest

from download_helpers import download, files_under
from service.standin import Project

# Per fixture: the download section that puts the service's files back where the upload found them, and the
# translation files (relative paths) that the copy starts without.
ANDROID_RES = "app/src/main/res/values"
CASES = {
    "download_roundtrip": (None, ["locales/en.json", "locales/de.json", "locales/pt-BR.json",
                                  "res/values/strings.xml", "res/values-de/strings.xml",
                                  "res/values-b+sr+Latn/strings.xml", "res/values-pt-rBR/strings.xml"]),
    "upload_android": ({"includeSourceLang": True, "files": [
        {"conditions": ["equals:${lang},${sourceLang}"], "output": "${path}/${file}"},
        {"output": "${path}-${langAndroidRes}/${file}"},
    ]}, [f"{ANDROID_RES}/strings.xml", f"{ANDROID_RES}-de/strings.xml", f"{ANDROID_RES}-b+sr+Latn/strings.xml",
         f"{ANDROID_RES}-pt-rBR/strings.xml"]),
    "upload_json": ({"includeSourceLang": True, "files": [{"output": "${path}/${lang}.json"}]},
                    ["locales/en.json", "locales/de.json", "locales/fr.json"]),
}


@pytest.mark.parametrize("fixture", sorted(CASES))
def test_uploaded_files_come_back_in_their_places(standin, parlento, fixture_copy, workdir, fixture):
    section, translations = CASES[fixture]
    standin.project = Project()  # empty: every language and file comes from the upload
    source = fixture_copy(fixture, "source")
    if section is not None:
        config = json.loads((source / "parlento.json").read_text(encoding="utf-8"))
        config["download"] = section
        (source / "parlento.json").write_text(json.dumps(config, indent=2), encoding="utf-8")
    uploaded = parlento("upload", "-u", standin.url, cwd=source, env={"_PARLENTO_QUIET": "1"})
    assert uploaded.status == 0, uploaded
    assert len(standin.uploads) == 1
    stored = sorted(len(item.contents) for item in standin.project.files)
    assert sum(stored) == len(translations), standin.project.files

    target = workdir / "copy"
    shutil.copytree(source, target)
    for relative in translations:
        (target / relative).unlink()
    result = download(parlento, standin, cwd=target)
    assert result.status == 0, result
    assert files_under(target) == files_under(source)
    assert result.stdout.count("Writing file ") == len(translations)
