"""`parlento download` end to end against the stand-in: the Android example, tags, simulate and quiet
runs, output rules, groups, aliases, expansions and exclusions, and the overwritten-files report."""

from __future__ import annotations

import pytest

from download_helpers import (SOURCE_SKIP, download, files_under, header_block, write_config)
from service.download_support import ANDROID_SOURCE, android_project, android_strings

ANDROID_RULE = {"output": "${path}-${langAndroidRes}/${file}"}


@pytest.fixture
def android(standin, workdir):
    standin.project = android_project()
    write_config(workdir, {"files": [ANDROID_RULE]})
    return standin


def android_output(writing: list[tuple[str, str]]) -> str:
    """The whole standard output of an Android download of the four languages (colours off)."""
    text = "\nDownloading data...\n\nData downloaded.\n\n"
    text += header_block("File", "strings.xml", "en", "res/values", "android")
    text += SOURCE_SKIP.format("en") + "\n"
    for code, target in writing:
        text += "\n" + header_block("File", "strings.xml", code, "res/values", "android")
        text += f"Writing file {target}...\n"
    return text + "\n---\n\nDone.\n"


ANDROID_TARGETS = [("de", "./res/values-de/strings.xml"),
                   ("sr-Latn", "./res/values-b+sr+Latn/strings.xml"),
                   ("pt-BR", "./res/values-pt-rBR/strings.xml")]


def test_android_download_writes_each_language_to_its_resource_folder(android, parlento, workdir):
    result = download(parlento, android)
    assert result.status == 0, result
    assert result.stdout == android_output(ANDROID_TARGETS), result
    assert result.stderr == ""
    written = files_under(workdir)
    assert written == {
        "parlento.json": (workdir / "parlento.json").read_bytes(),
        "res/values-de/strings.xml": android_strings("Hallo"),
        "res/values-b+sr+Latn/strings.xml": android_strings("Zdravo \u0111ak"),
        "res/values-pt-rBR/strings.xml": android_strings("Ol\u00e1"),
    }
    request = android.last("/v2/download")
    assert request.method == "GET"
    assert request.key == "read-key-123"
    assert "X-Parlento-Tag" not in request.headers
    assert "X-Parlento-Branch" not in request.headers


def test_tag_is_announced_and_sent(android, parlento):
    result = download(parlento, android, "-t", "v1")
    assert result.status == 0, result
    assert result.stdout.startswith("\nDownloading data for `v1`...\n\nData downloaded.\n"), result
    assert android.last("/v2/download").headers["X-Parlento-Tag"] == "v1"


def test_branch_is_announced_and_sent(android, parlento):
    result = download(parlento, android, "-b", "feature-1")
    assert result.status == 0, result
    assert result.stdout.startswith("\nUsing branch `feature-1`...\n\nDownloading data...\n"), result
    assert android.last("/v2/download").headers["X-Parlento-Branch"] == "feature-1"


def test_simulate_prints_the_same_and_creates_nothing(android, parlento, workdir):
    before = files_under(workdir)
    simulated = download(parlento, android, "-s")
    assert simulated.status == 0, simulated
    assert files_under(workdir) == before
    assert sorted(p.name for p in workdir.iterdir()) == ["parlento.json"]
    real = download(parlento, android)
    assert real.status == 0, real
    assert simulated.stdout == real.stdout
    assert len(android.find("/v2/download")) == 2


def test_quiet_prints_only_done(android, parlento, workdir):
    result = download(parlento, android, "-q")
    assert result.status == 0, result
    assert result.stdout == "\nDone.\n"
    assert (workdir / "res/values-de/strings.xml").read_bytes() == android_strings("Hallo")


def test_colours_and_banner_without_the_quiet_environment(android, parlento):
    result = download(parlento, android, quiet_env=False)
    assert result.status == 0, result
    assert result.stdout.startswith("Parlento CLI, v2.0.11\n")
    assert "File: \x1b[1m\x1b[36mstrings.xml\x1b[0m [de]" in result.stdout
    assert "\x1b[32mWriting file ./res/values-de/strings.xml...\x1b[0m" in result.stdout
    plain = download(parlento, android, "--no-colors", quiet_env=False)
    assert "\x1b[" not in plain.stdout
    assert plain.stdout.endswith("\n---\n\nDone.\n")


def test_source_language_can_be_included(android, parlento, workdir):
    write_config(workdir, {"includeSourceLang": True, "files": [ANDROID_RULE]})
    result = download(parlento, android)
    assert result.status == 0, result
    assert "Skipping the source language" not in result.stdout
    assert (workdir / "res/values-en/strings.xml").read_bytes() == ANDROID_SOURCE


def test_working_dir_and_folder_place_the_targets(android, parlento, workdir):
    project = workdir / "app"
    (project / "out").mkdir(parents=True)
    write_config(project, {"folder": "out", "files": [ANDROID_RULE]})
    result = download(parlento, android, "-d", "app")
    assert result.status == 0, result
    assert "Writing file app/out/res/values-de/strings.xml..." in result.stdout
    assert (project / "out/res/values-de/strings.xml").read_bytes() == android_strings("Hallo")


def test_missing_base_folder_fails(android, parlento, workdir):
    write_config(workdir, {"folder": "nowhere", "files": [ANDROID_RULE]})
    result = download(parlento, android)
    assert result.status == 40, result
    assert "The base folder for download `nowhere` doesn't exist." in result.stderr
    assert android.find("/v2/download") == []


def test_rules_conditions_stop_and_change_extension(android, parlento, workdir):
    write_config(workdir, {"files": [
        {"conditions": ["equals:${lang},de"], "stop": False, "output": "de-copy/${file}"},
        {"conditions": ["equals:${lang},pt-BR"], "output": "rel.2/${langAndroidRes}", "changeExtension": "xml"},
        {"output": "all/${lang}/${fileWithoutExt}.txt", "changeExtension": "res"},
        {"output": "never/${file}"},
    ]})
    result = download(parlento, android)
    assert result.status == 0, result
    written = set(files_under(workdir)) - {"parlento.json"}
    assert written == {"de-copy/strings.xml", "all/de/strings.res", "rel.2/pt-rBR.xml", "all/sr-Latn/strings.res"}
    assert result.stdout.count("Skipping file de-copy/strings.xml; conditions not valid...") == 2
    assert "Skipping file rel.2/b+sr+Latn; conditions not valid..." in result.stdout


def test_groups_select_rules_and_unknown_groups_are_reported(android, parlento, workdir):
    write_config(workdir, {"files": [
        {"group": "ios", "output": "ios/${lang}.xml"},
        {"group": "web", "output": "web/${lang}.xml"},
        {"output": "default/${lang}.xml"},
    ]})
    result = download(parlento, android, "ios", "nothing")
    assert result.status == 0, result
    assert "None of the groups" not in result.stdout + result.stderr
    assert set(files_under(workdir)) == {"parlento.json", "ios/de.xml", "ios/sr-Latn.xml", "ios/pt-BR.xml"}

    missing = download(parlento, android, "x", "y")
    assert missing.status == 0, missing
    assert "\nNone of the groups (x, y) is defined in your configuration file.\n" in missing.stderr
    assert (workdir / "default/de.xml").exists()

    failing = download(parlento, android, "x", "--failOnMissingGroups")
    assert failing.status == 30, failing
    assert "None of the groups (x) is defined in your configuration file." in failing.stderr


def test_aliases_expansions_and_exclusions(android, parlento, workdir):
    write_config(workdir, {
        "langAliases": {"pt-BR": "pt"},
        "langExpansions": {"de": ["de-AT", "de_CH", "de-AT"]},
        "excludedLangs": ["sr#Latn"],
        "files": [ANDROID_RULE],
    })
    result = download(parlento, android)
    assert result.status == 0, result
    assert "Skipping excluded language `sr-Latn`." in result.stdout
    written = files_under(workdir)
    assert set(written) - {"parlento.json"} == {"res/values-de/strings.xml", "res/values-de-rAT/strings.xml",
                                                "res/values-de-rCH/strings.xml", "res/values-pt/strings.xml"}
    assert written["res/values-de-rCH/strings.xml"] == android_strings("Hallo")
    assert written["res/values-pt/strings.xml"] == android_strings("Ol\u00e1")
    lines = result.stdout.splitlines()
    assert lines.index("Writing file ./res/values-de/strings.xml...") < \
        lines.index("Writing file ./res/values-de-rAT/strings.xml...") < \
        lines.index("Writing file ./res/values-de-rCH/strings.xml...")


def test_invalid_alias_fails_the_download(android, parlento, workdir):
    write_config(workdir, {"langAliases": {"de": "xx-12345"}, "files": [ANDROID_RULE]})
    result = download(parlento, android)
    assert result.status == 40, result
    assert result.stderr == "\nInvalid language code `xx-12345`.\n"
    assert set(files_under(workdir)) == {"parlento.json"}


def test_parameters_become_variables(android, parlento, workdir):
    write_config(workdir, {"files": [{"output": "${flavour}/${lang}.xml"}]})
    result = download(parlento, android, "-p", "flavour:paid")
    assert result.status == 0, result
    assert (workdir / "paid/de.xml").exists()


def test_overwritten_targets_are_reported(android, parlento, workdir):
    write_config(workdir, {"files": [{"output": "values/strings.xml"}]})
    result = download(parlento, android, "-q")
    assert result.status == 0, result
    described = "path=res/values, file=strings.xml, type=android"
    assert result.stdout == (
        "\n=========== WARNING, FILES OVERWRITTEN ============\n"
        "You are attempting to store several downloaded files to the same target file.\n"
        "This is usually undesired behavior caused by misconfigured download section.\n"
        "\nProblem detected for `values/strings.xml` being target for:\n"
        f"  - lang=de, {described}\n"
        f"  - lang=sr-Latn, {described}\n"
        f"  - lang=pt-BR, {described}\n"
        + "=" * 51 + "\n"
        "\nDone.\n")
    assert (workdir / "values/strings.xml").read_bytes() == android_strings("Ol\u00e1")


def test_report_lists_every_overwritten_target_once_in_order(android, parlento, workdir):
    write_config(workdir, {"files": [
        {"stop": False, "output": "b/${file}"},
        {"stop": False, "output": "a/${file}"},
        {"conditions": ["equals:${lang},de"], "output": "de/${file}"},
    ]})
    result = download(parlento, android)
    assert result.status == 0, result
    assert result.stdout.count("WARNING, FILES OVERWRITTEN") == 1
    first = result.stdout.index("Problem detected for `b/strings.xml` being target for:")
    second = result.stdout.index("Problem detected for `a/strings.xml` being target for:")
    assert first < second
    assert "Problem detected for `de/strings.xml`" not in result.stdout
    assert result.stdout.endswith("=" * 51 + "\n\n---\n\nDone.\n")
