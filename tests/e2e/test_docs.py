"""The user guide (README.md and docs/) checked against the program, so that it cannot drift from it.

- docs/commands.md must be exactly what scripts/gen-command-docs.py makes of the built program's help.
- Every parlento.json example of the guide is marked with an HTML comment `<!-- example: NAME -->` on the line
  before its ```json block; each is run here against the stand-in service by the check of the same name in
  EXAMPLES (and a marked example without a check, or a check without its example, fails). Where the guide lists
  what a run writes, in a ```text block after `<!-- result: NAME -->`, the run must write exactly those files.
- The variable tables of docs/variables.md are compared with what the program gives the variables.
- The exit-code table of docs/exit-codes.md must list exactly the codes the program can end with.
"""

from __future__ import annotations

import json
import os
import re
import shutil
import subprocess
import sys
from pathlib import Path

import pytest

from download_helpers import files_under
from service.standin import DEFAULT_READ_KEY, DEFAULT_WRITE_KEY, Project

ROOT = Path(__file__).resolve().parents[2]
DOCS = ROOT / "docs"
QUIET = {"_PARLENTO_QUIET": "1"}

EXAMPLE_BLOCK = re.compile(r"^<!-- example: ([\w-]+) -->\n```json\n(.*?)^```$", re.M | re.S)
RESULT_BLOCK = re.compile(r"^<!-- result: ([\w-]+) -->\n```text\n(.*?)^```$", re.M | re.S)


def guide_files() -> list[Path]:
    return [ROOT / "README.md", *sorted(DOCS.glob("*.md"))]


def marked_blocks(pattern: re.Pattern) -> dict[str, str]:
    found: dict[str, str] = {}
    for path in guide_files():
        for name, body in pattern.findall(path.read_text(encoding="utf-8")):
            assert name not in found, f"{name} is marked twice in the guide"
            found[name] = body
    return found


def example(name: str) -> dict:
    return json.loads(marked_blocks(EXAMPLE_BLOCK)[name])


def result(name: str) -> list[str]:
    return marked_blocks(RESULT_BLOCK)[name].split()


def write_project(directory: Path, config: dict) -> None:
    """The example as parlento.json, with the stand-in's keys in parlento.keys.json as the guide advises."""
    (directory / "parlento.json").write_text(json.dumps(config, indent=2), encoding="utf-8")
    (directory / "parlento.keys.json").write_text(
        json.dumps({"readKey": DEFAULT_READ_KEY, "writeKey": DEFAULT_WRITE_KEY}), encoding="utf-8")


def run(parlento, standin, *args, cwd):
    done = parlento(*args, "-u", standin.url, cwd=cwd, env=QUIET)
    assert done.status == 0, done
    return done


def new_files(before: dict[str, bytes], directory: Path) -> list[str]:
    return sorted(path for path in files_under(directory) if path not in before)


def uploaded_entries(standin) -> list[tuple[str, str, str, str]]:
    """(lang, path, file, type) of every file of the one upload, in request order (a language left out of the
    request is the source language, "inherited")."""
    assert len(standin.uploads) == 1
    return [(e.get("lang", "inherited"), e.get("path", ""), e.get("file", ""), e.get("type", ""))
            for e in standin.uploads[0]["files"]]


# --- the examples ---------------------------------------------------------------------------------------------------

def check_android(parlento, standin, fixture_copy, workdir):
    """README: simulate, upload, then download the translations into a copy of the tree that lacks them."""
    standin.project = Project()
    project = fixture_copy("upload_android", "app")
    write_project(project, example("android"))
    res = "app/src/main/res"

    simulated = run(parlento, standin, "upload", "-s", cwd=project)
    assert simulated.stdout.rstrip().endswith("Done.")
    assert standin.find("/v2/verify") and not standin.uploads

    run(parlento, standin, "upload", cwd=project)
    # Files are collected in the order the file system lists them.
    assert sorted(uploaded_entries(standin)) == sorted([
        ("inherited", f"{res}/values", "strings.xml", "android"),
        ("de", f"{res}/values", "strings.xml", "android"),
        ("pt-BR", f"{res}/values", "strings.xml", "android"),
        ("sr-Latn", f"{res}/values", "strings.xml", "android"),
    ])

    download_back(parlento, standin, project, [f"{res}/values-de/strings.xml", f"{res}/values-pt-rBR/strings.xml",
                                               f"{res}/values-b+sr+Latn/strings.xml"])


def check_upload_web(parlento, standin, fixture_copy, workdir):
    """upload.md: an exclude, a group named on the command line, and a condition that skips a file."""
    standin.project = Project()
    project = fixture_copy("docs/upload-web", "web")
    write_project(project, example("upload-web"))
    messages = [("en", "locales", "messages.json", "json"), ("de", "locales", "messages.json", "json"),
                ("fr", "locales", "messages.json", "json")]

    run(parlento, standin, "upload", cwd=project)
    assert sorted(uploaded_entries(standin)) == sorted(messages)

    standin.uploads.clear()
    grouped = run(parlento, standin, "upload", "emails", cwd=project)
    welcome = [("en", "emails/welcome", "template.json", "json"), ("de", "emails/welcome", "template.json", "json")]
    assert sorted(uploaded_entries(standin)) == sorted(messages + welcome)
    assert grouped.stdout.count("Skipping; conditions are not satisfied.") == 1


def web_project(languages: list[str]) -> Project:
    """A project with the source language en and one file messages.json in en and the given languages."""
    project = Project()
    project.add_language("en", name="English", name_en="English", is_source=True)
    project.add_file("messages.json", {code: f'{{"hello": "hello in {code}"}}\n' for code in ["en", *languages]})
    return project


def download_into(parlento, standin, config: dict, directory: Path, *groups: str) -> list[str]:
    directory.mkdir(parents=True, exist_ok=True)
    write_project(directory, config)
    before = files_under(directory)
    run(parlento, standin, "download", *groups, cwd=directory)
    return new_files(before, directory)


def check_download_web(parlento, standin, fixture_copy, workdir):
    """download.md: source language, exclusion, alias, expansion, metadata file and a rule that does not stop."""
    standin.project = web_project(["de", "es", "pt-BR"])
    (workdir / "site" / "public").mkdir(parents=True)  # the download folder must exist
    (workdir / "site" / "public" / "index.html").write_text("<html></html>\n")
    written = download_into(parlento, standin, example("download-web"), workdir / "site")
    assert written == sorted(result("download-web"))
    i18n = workdir / "site" / "public" / "i18n"
    assert (i18n / "pt.json").read_text() == '{"hello": "hello in pt-BR"}\n'
    for code in ("de", "de-AT", "de-CH"):
        assert (i18n / f"{code}.json").read_text() == '{"hello": "hello in de"}\n'
    assert (i18n / "source" / "messages.json").read_text() == (i18n / "en.json").read_text()
    metadata = json.loads((i18n / "languages.json").read_text())
    assert metadata["baseLocale"] == "en"


def check_download_groups(parlento, standin, fixture_copy, workdir):
    """download.md: a group named on the command line, changeExtension, and a conversion with a condition."""
    standin.project = web_project(["de", "fr"])
    config = example("download-groups")
    assert download_into(parlento, standin, config, workdir / "plain") == sorted(result("download-groups"))
    assert download_into(parlento, standin, config, workdir / "backup", "backup") == sorted(
        result("download-groups") + result("download-groups-backup"))
    converted = (workdir / "plain" / "xliff" / "de" / "messages.xlf").read_text()
    assert converted.startswith("CONVERTED xliff")


def check_modules(parlento, standin, fixture_copy, workdir):
    """transformations.md: a variable of one's own from the path, uploaded as the module and used to download."""
    standin.project = Project()
    project = fixture_copy("docs/modules", "shop")
    write_project(project, example("modules"))
    run(parlento, standin, "upload", cwd=project)
    modules = {(e["lang"], e["module"], e["path"]) for e in standin.uploads[0]["files"]}
    assert modules == {("en", "checkout", "modules/checkout/i18n"), ("de", "checkout", "modules/checkout/i18n"),
                       ("en", "account", "modules/account/i18n"), ("pt-BR", "account", "modules/account/i18n")}

    # The service keeps each file's module; the stand-in stores files by path and name only, so give them theirs.
    for item in standin.project.files:
        item.module = next(module for _, module, path in modules if path == item.path)
    originals = files_under(project / "modules")
    shutil.rmtree(project / "modules")
    run(parlento, standin, "download", cwd=project)
    assert files_under(project / "modules") == originals


def round_trip(parlento, standin, fixture_copy, name: str, fixture: str, translations: list[str]) -> None:
    """Uploads the fixture with the example, removes the translation files and downloads them back."""
    standin.project = Project()
    project = fixture_copy(fixture, name)
    write_project(project, example(name))
    run(parlento, standin, "upload", cwd=project)
    download_back(parlento, standin, project, translations)


def download_back(parlento, standin, project, translations: list[str]) -> None:
    """Removes the translation files and downloads them back: exactly they reappear, byte for byte."""
    originals = {relative: (project / relative).read_bytes() for relative in translations}
    for relative in translations:
        (project / relative).unlink()
    before = files_under(project)
    run(parlento, standin, "download", cwd=project)
    assert new_files(before, project) == sorted(translations)
    assert {relative: (project / relative).read_bytes() for relative in translations} == originals


def check_ios(parlento, standin, fixture_copy, workdir):
    """file-types.md: iOS .lproj folders, the source language included, written back to their folders."""
    round_trip(parlento, standin, fixture_copy, "ios", "upload_ios",
               [f"ios/App/{code}.lproj/Localizable.strings" for code in ("en", "de", "zh-Hans")])
    assert {e["path"] for e in standin.uploads[0]["files"]} == {"ios/App/Base.lproj"}


def check_po(parlento, standin, fixture_copy, workdir):
    """file-types.md: a gettext template as the source and one PO file per language."""
    round_trip(parlento, standin, fixture_copy, "po", "upload_po", ["locale/de.po", "locale/pt_BR.po"])
    assert sorted(uploaded_entries(standin)) == sorted([("inherited", "locale", "messages.po", "pot"),
                                                        ("de", "locale", "messages.po", "po"),
                                                        ("pt-BR", "locale", "messages.po", "po")])


def check_parameters(parlento, standin, fixture_copy, workdir):
    """configuration.md: a `${name|default}` in the file, replaced by -p or by its default."""
    standin.project = Project()
    for relative in ("locales/en.json", "locales/de.json", "i18n/en.json", "i18n/fr.json"):
        (workdir / relative).parent.mkdir(parents=True, exist_ok=True)
        (workdir / relative).write_text(json.dumps({"folder": relative}) + "\n")
    write_project(workdir, example("parameters"))
    run(parlento, standin, "upload", cwd=workdir)
    run(parlento, standin, "upload", "-p", "dir:i18n", cwd=workdir)
    sent = [sorted(json.loads(request.bundle_map[entry["appendId"]])["folder"] for entry in request.bundle_json["files"])
            for request in standin.find("/v2", "POST")]
    assert sent == [["locales/de.json", "locales/en.json"], ["i18n/en.json", "i18n/fr.json"]]


EXAMPLES = {
    "android": check_android,
    "upload-web": check_upload_web,
    "download-web": check_download_web,
    "download-groups": check_download_groups,
    "modules": check_modules,
    "ios": check_ios,
    "po": check_po,
    "parameters": check_parameters,
}


def test_every_marked_example_has_a_check_and_every_check_its_example():
    assert sorted(marked_blocks(EXAMPLE_BLOCK)) == sorted(EXAMPLES)


@pytest.mark.parametrize("name", sorted(EXAMPLES))
def test_guide_example_works_as_described(name, parlento, standin, fixture_copy, workdir):
    EXAMPLES[name](parlento, standin, fixture_copy, workdir)


# --- the variable tables --------------------------------------------------------------------------------------------

def variable_table(name: str) -> tuple[list[str], dict[str, list[str]]]:
    """The table after `<!-- variables: NAME -->` in docs/variables.md: its example column titles, and per
    variable name its example values ("(empty)" standing for the empty text)."""
    text = (DOCS / "variables.md").read_text(encoding="utf-8")
    lines = text.split(f"<!-- variables: {name} -->\n", 1)[1].splitlines()
    rows = []
    for line in lines:
        if not line.startswith("|"):
            break
        rows.append([cell.strip() for cell in line.strip("|").split("|")])
    header, body = rows[0], rows[2:]

    def value(cell: str) -> str:
        return "" if cell == "(empty)" else cell.strip("`")

    columns = [value(cell) for cell in header[2:]]
    table = {}
    for row in body:
        variable = re.fullmatch(r"`\$\{(\w+)\}`", row[0]).group(1)
        table[variable] = [value(cell) for cell in row[2:]]
    return columns, table


def printing_rule(direction: str, names) -> dict:
    """An eager transformation that prints every named variable as name=value, joined by tabs."""
    return {"name": f":{direction}:show", "source": "\t".join(f"{n}=${{{n}}}" for n in names),
            "operations": ["print"]}


def printed_values(stdout: str) -> list[dict[str, str]]:
    return [dict(item.split("=", 1) for item in line.split("\t")) for line in stdout.splitlines() if "\t" in line]


def test_upload_variable_examples_are_what_the_program_sets(parlento, standin, workdir):
    files, table = variable_table("upload")
    assert len(table) == 8
    for relative in files:
        (workdir / relative).parent.mkdir(parents=True, exist_ok=True)
        (workdir / relative).write_text("{}\n")
    write_project(workdir, {"transformations": [printing_rule("upload", table)],
                            "upload": {"type": "json", "files": [{"pattern": f, "lang": "en"} for f in files]}})
    printed = printed_values(run(parlento, standin, "upload", "-s", cwd=workdir).stdout)
    by_file = {values["fullPath"]: values for values in printed}
    for column, relative in enumerate(files):
        assert {name: by_file[relative][name] for name in table} == {
            name: values[column] for name, values in table.items()}, relative


def test_download_variable_examples_are_what_the_program_sets(parlento, standin, workdir):
    _, table = variable_table("download")
    languages, forms = variable_table("languages")
    project = Project()
    project.add_language("en", is_source=True)
    project.add_language("pt-BR", id=3, name="Português (Brasil)", name_en="Portuguese (Brazil)")
    project.add_file("strings.xml", {code: "<resources/>\n" for code in ["en", *languages]},
                     path="app/src/main/res/values", types=["android"], module="app", build_type="debug",
                     product_flavors=["free"], groups=["mobile"])
    standin.project = project
    names = list(dict.fromkeys([*table, *forms]))
    write_project(workdir, {"transformations": [printing_rule("download", names)],
                            "download": {"files": "out/${lang}/${file}"}})
    printed = printed_values(run(parlento, standin, "download", "-s", cwd=workdir).stdout)
    by_lang = {values["lang"]: values for values in printed}
    assert {name: by_lang["pt-BR"][name] for name in table} == {name: values[0] for name, values in table.items()}
    for column, code in enumerate(languages):
        assert {name: by_lang[code][name] for name in forms} == {
            name: values[column] for name, values in forms.items()}, code


def test_language_detection_examples_are_what_the_program_detects(parlento, standin, workdir):
    text = (DOCS / "language-detection.md").read_text(encoding="utf-8")
    lines = text.split("<!-- detection -->\n", 1)[1].splitlines()
    rows = [[cell.strip().strip("`") for cell in line.strip("|").split("|")]
            for line in lines[2:] if line.startswith("|")]
    names = [re.fullmatch(r"`\$\{(\w+)\}`", cell.strip()).group(1) for cell in lines[0].strip("|").split("|")[1:]]
    assert len(rows) > 5 and names == ["autodetectLang", "autodetectPath", "autodetectFile"]
    files = [row[0] for row in rows]
    for relative in files:
        (workdir / relative).parent.mkdir(parents=True, exist_ok=True)
        (workdir / relative).write_text("{}\n")
    # One rule per file, each with a language of its own, so that the batch check lets all of them pass.
    write_project(workdir, {"transformations": [printing_rule("upload", ["fullPath", *names])],
                            "upload": {"type": "json", "files": [{"pattern": f, "lang": "en", "file": f}
                                                                 for f in files]}})
    printed = {values["fullPath"]: values for values in
               printed_values(run(parlento, standin, "upload", "-s", cwd=workdir).stdout)}
    assert {row[0]: row[1:] for row in rows} == {f: [printed[f][name] for name in names] for f in files}


def test_argument_file_example_gives_its_words_as_arguments(parlento, standin, workdir):
    text = (DOCS / "command-line.md").read_text(encoding="utf-8")
    words = re.search(r"<!-- argument-file -->\n```text\n(.*?)```", text, re.S).group(1)
    (workdir / "upload.args").write_text(words, encoding="utf-8")
    (workdir / "config").mkdir()
    (workdir / "locales").mkdir()
    (workdir / "locales" / "en.json").write_text("{}\n")
    write_project(workdir / "config", {"transformations": [printing_rule("upload", ["release"])],
                                       "upload": {"type": "json", "files": "locales/*.json"}})
    (workdir / "config" / "parlento.keys.json").rename(workdir / "parlento.keys.json")
    done = run(parlento, standin, "upload", "@upload.args", cwd=workdir)
    assert "release=Spring 2025" in done.stdout
    assert not standin.uploads  # -s came from the file too


# --- links ----------------------------------------------------------------------------------------------------------

def anchors(path: Path) -> set[str]:
    """The anchors a Markdown renderer gives the headings of path (lower case, punctuation dropped, spaces
    turned into hyphens)."""
    found = set()
    for heading in re.findall(r"^#+ (.+)$", path.read_text(encoding="utf-8"), re.M):
        found.add(re.sub(r"[^\w\- ]", "", heading.lower()).replace(" ", "-"))
    return found


def test_links_between_guide_pages_lead_somewhere():
    checked = 0
    for page in guide_files():
        for target in re.findall(r"\]\(([^)\s]+)\)", page.read_text(encoding="utf-8")):
            if re.match(r"[a-z]+:", target):
                continue
            file_part, _, anchor = target.partition("#")
            linked = (page.parent / file_part).resolve() if file_part else page
            assert linked.is_file(), f"{page.name}: {target}"
            if anchor:
                assert anchor in anchors(linked), f"{page.name}: {target}"
            checked += 1
    assert checked > 20


# --- the command reference ------------------------------------------------------------------------------------------

def test_command_reference_is_the_programs_own_help(parlento):
    assert parlento("--help").status == 0  # also fails the test clearly when PARLENTO_BIN is not usable
    generated = subprocess.run(
        [sys.executable, str(ROOT / "scripts" / "gen-command-docs.py"), os.environ["PARLENTO_BIN"], "-"],
        capture_output=True, text=True, check=True).stdout
    assert generated.count("\n## `parlento") >= 30
    assert (DOCS / "commands.md").read_text(encoding="utf-8") == generated, (
        "docs/commands.md is out of date: run /usr/bin/python3 scripts/gen-command-docs.py")


# --- the exit codes -------------------------------------------------------------------------------------------------

def documented_exit_codes() -> dict[int, str]:
    text = (DOCS / "exit-codes.md").read_text(encoding="utf-8")
    return {int(code): meaning for code, meaning in re.findall(r"^\| (\d+) \| (.+) \|$", text, re.M)}


def program_exit_codes() -> set[int]:
    """The codes the failure reporter selects, the branch analysis's own code, the parser's usage-error code 1
    and success."""
    reporter = (ROOT / "src" / "cli" / "ExceptionProcessor.cpp").read_text(encoding="utf-8")
    codes = {int(c) for c in re.findall(r"\breturn (\d+);", reporter)}
    codes |= {int(c) for c in re.findall(r"Row\{[^}]*,\s*(\d+)\}", reporter)}
    codes |= {int(c) for c in re.findall(r"exitCode = (\d+);", reporter)}
    branch = (ROOT / "src" / "cli" / "commands" / "impl" / "BranchMergeImpl.hpp").read_text(encoding="utf-8")
    codes |= {int(c) for c in re.findall(r"kReportFailedExitCode = (\d+);", branch)}
    assert len(codes) > 10, "the failure reporter's codes were not found; has its source changed shape?"
    return codes | {0, 1}


def test_exit_code_table_lists_exactly_the_programs_codes():
    assert sorted(documented_exit_codes()) == sorted(program_exit_codes())


@pytest.mark.parametrize("args, code", [
    (["upload", "--help"], 0),
    (["upload", "--no-such-option"], 1),
    (["download", "-c", "missing.json"], 1),
    (["download", "-c", "wrong.json"], 50),
    (["upload", "-r", "r", "-w", "w", "-c", "empty.json"], 2),
])
def test_documented_exit_codes_are_what_the_program_returns(parlento, workdir, args, code):
    (workdir / "empty.json").write_text("{}", encoding="utf-8")
    (workdir / "wrong.json").write_text('{"readKey": "r", "upload": {"bogus": 1}}', encoding="utf-8")
    assert code in documented_exit_codes()
    assert parlento(*args, env=QUIET).status == code
