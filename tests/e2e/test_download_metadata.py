"""The metadata files of `parlento download`: the JSON document, the JavaScript module (against a
reviewed fixture) and the TypeScript module with its type header per metadata version."""

from __future__ import annotations

import json
from pathlib import Path

import pytest

from download_helpers import download, write_config

FIXTURES = Path(__file__).resolve().parent / "fixtures" / "download_metadata"
CDN = "https://cdn.parlento.example/"

TS_HEADER = (
    "export type ParlentoLanguage = {\n"
    "    language: string;\n"
    "    region: string;\n"
    "    script: string;\n"
    "    isRtl: boolean;\n"
    "    localizedName: string;\n"
    "    name: string;\n"
    "    aliasOf?: string | null | undefined;\n"
    "    expansionOf?: string | null | undefined;\n"
    '    pluralType: (n: number) => "zero" | "one" | "two" | "many" | "few" | "other";\n'
    "};\n"
    "export type ParlentoFile = {\n"
    "    cdnHash: string;\n"
    "    file: string;\n"
    "    path: string;\n"
    "    library?: string | null | undefined;\n"
    "    module?: string | null | undefined;\n"
    "    buildType?: string | null | undefined;\n"
    "    productFlavors?: string[] | null | undefined;\n"
    "    cdnFiles: { [lang:string]: string };\n"
    "};\n"
    "export type ParlentoMetadata = {\n"
    "    projectUrl: string;\n"
    "    baseLocale: string;\n"
    "    languages: ParlentoLanguage[];\n"
    "    files: ParlentoFile[];\n"
    "};\n")

SECTION = {
    "metadataFileJson": "meta/lang.json",
    "metadataFileJs": "meta/lang.js",
    "metadataFileTs": "meta/types/lang.ts",
    "langAliases": {"pt-BR": "pt"},
    "langExpansions": {"de": ["de-AT"]},
    "files": [{"output": "out/${path}/${lang}/${file}"}],
}


@pytest.fixture
def project(standin):
    standin.project.files[0].path = "locales"
    standin.project.add_file("extra.json", {"de": '{"x": "y"}'}, library="lib", product_flavors=["free"])
    return standin


def expected_js(standin) -> str:
    return (FIXTURES / "expected.js").read_text(encoding="utf-8").replace("@WEB@", standin.base_url)


def test_metadata_files_are_exported_before_the_first_file(project, parlento, workdir):
    write_config(workdir, {**SECTION, "metadataVersion": "2"})
    result = download(parlento, project)
    assert result.status == 0, result
    lines = result.stdout.splitlines()
    exports = ["Exporting JSON metadata file to ./meta/lang.json...",
               "Exporting JS metadata file to ./meta/lang.js...",
               "Exporting TS metadata file to ./meta/types/lang.ts..."]
    assert lines[lines.index("Data downloaded.") + 2:][:3] == exports, result
    assert lines.index(exports[2]) < lines.index("-----")

    assert (workdir / "meta/lang.js").read_text(encoding="utf-8") == expected_js(project)
    assert (workdir / "meta/types/lang.ts").read_text(encoding="utf-8") == \
        TS_HEADER + " " + "\nconst parlentoMetadata: ParlentoMetadata = {\n" + \
        expected_js(project).split("\n", 1)[1]


def test_json_document_keys_order_and_layout(project, parlento, workdir):
    write_config(workdir, SECTION)
    result = download(parlento, project)
    assert result.status == 0, result
    text = (workdir / "meta/lang.json").read_text(encoding="utf-8")

    def lang(language, region, name, localized, **extra):
        return {"language": language, "region": region, "script": "", "isRtl": False, "name": name,
                "localizedName": localized, **extra}

    expected = {
        "projectUrl": project.base_url + "/projects/demo-project",
        "baseLocale": "en",
        "languages": [
            lang("de", "", "German", "Deutsch"),
            lang("de", "AT", "German", "Deutsch", expansionOf="de"),
            lang("en", "", "English", "English"),
            lang("pt", "", "Portuguese (Brazil)", "Portugu\u00eas (Brasil)", aliasOf="pt-BR"),
        ],
        "files": [
            {"cdnHash": "base-f-strings", "file": "strings.json", "path": "locales", "library": None,
             "module": None, "buildType": None, "productFlavors": None,
             "cdnFiles": {"de": CDN + "cdn/f-strings/de/strings.json",
                          "de_AT": CDN + "cdn/f-strings/de/strings.json",
                          "en": CDN + "cdn/f-strings/en/strings.json",
                          "pt": CDN + "cdn/f-strings/pt-BR/strings.json"}},
            {"cdnHash": "base-f-2-extra.json", "file": "extra.json", "path": "", "library": "lib",
             "module": None, "buildType": None, "productFlavors": ["free"],
             "cdnFiles": {"de": CDN + "cdn/f-2-extra.json/de/extra.json",
                          "de_AT": CDN + "cdn/f-2-extra.json/de/extra.json"}},
        ],
    }
    # Python writes the same layout: four spaces per level, ": " after keys, no final line break.
    assert text == json.dumps(expected, indent=4, ensure_ascii=False)


@pytest.mark.parametrize("version, spaces", [("1", 13), ("", 13), ("3", 13), ("02", 13), ("2", 1)])
def test_typescript_header_by_metadata_version(project, parlento, workdir, version, spaces):
    write_config(workdir, {"metadataFileTs": "lang.ts", "metadataVersion": version,
                           "files": [{"output": "out/${lang}/${file}"}]})
    result = download(parlento, project, "-q")
    assert result.status == 0, result
    text = (workdir / "lang.ts").read_text(encoding="utf-8")
    assert text.startswith(TS_HEADER + " " * spaces + "\nconst parlentoMetadata: ParlentoMetadata = {\n")
    assert text.endswith("\n};\n\nexport default parlentoMetadata;")


def test_simulate_and_quiet_leave_no_metadata(project, parlento, workdir):
    write_config(workdir, SECTION)
    simulated = download(parlento, project, "-s")
    assert simulated.status == 0, simulated
    assert "Exporting JSON metadata file to ./meta/lang.json..." in simulated.stdout
    assert not (workdir / "meta").exists()
    assert not (workdir / "out").exists()
    quiet = download(parlento, project, "-s", "-q")
    assert quiet.stdout == "\nDone.\n"


@pytest.mark.parametrize("rule", [
    "(function(){ fetch('https://evil.example') })() || 'one'",
    # Tokens that balance but make no expression: embedded, they would stop the module from loading.
    "n n", "n == 01 ? 'one' : 'other'", "-n ** 2", "(/ n/n)", "'one' 'two'", "n ? 'one' : 'other' : 'few'",
])
def test_a_plural_rule_that_is_not_a_plain_expression_is_left_out(project, parlento, workdir, rule):
    project.project.language("de").plural_js = rule
    write_config(workdir, {"metadataFileJs": "lang.js", "files": [{"output": "out/${lang}/${file}"}]})
    result = download(parlento, project)
    assert result.status == 0, result
    assert result.stdout.count("The plural rule of language `de` is not a plain plural expression") == 1
    text = (workdir / "lang.js").read_text(encoding="utf-8")
    assert f"return {rule};" not in text
    assert text.count("pluralType: (n) => { return undefined; }") == 1
    assert (workdir / "out/de/strings.json").exists()


def test_invalid_expansion_fails_before_anything_is_written(project, parlento, workdir):
    write_config(workdir, {**SECTION, "langExpansions": {"de": ["de-ABCDE"]}})
    for args in ([], ["-s"]):
        result = download(parlento, project, *args)
        assert result.status == 90, result
        assert result.stderr == "\nInvalid language code `de-ABCDE`.\n"
    assert sorted(p.name for p in workdir.iterdir()) == ["parlento.json"]


def test_metadata_outside_the_project_is_refused(project, parlento, workdir):
    write_config(workdir, {"metadataFileJs": "../escape.js", "files": []})
    result = download(parlento, project)
    assert result.status == 40, result
    assert "`./../escape.js`" in result.stderr
    assert not (workdir.parent / "escape.js").exists()
