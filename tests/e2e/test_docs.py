"""The user guide (README.md and docs/) checked against the program, so that it cannot drift from it.

- docs/commands.md must be exactly what scripts/gen-command-docs.py makes of the built program's help.
- Every parlento.json example of the guide is marked with an HTML comment `<!-- example: NAME -->` on the line
  before its ```json block; each is run here against the stand-in service by the check of the same name in
  EXAMPLES (and a marked example without a check, or a check without its example, fails). Where the guide lists
  what a run writes, in a ```text block after `<!-- result: NAME -->`, the run must write exactly those files.
- The variable tables of docs/variables.md are compared with what the program gives the variables.
- The exit-code table of docs/exit-codes.md must list exactly the codes the program can end with, and a failure
  the table names ends with the code of its row.
- Statements of the guide that are easy to get wrong (what -d does to uploaded paths, what -q hides, where an
  absolute target goes, which alias values are refused, the metadata files' fields, how often a transformation is
  evaluated, the fish completion instruction, what `changeExtension` changes, where `_PARLENTO_QUIET` sends
  which line, the letter case `formatLang` minds, that `download -f` does nothing) are each checked against the
  program.
"""

from __future__ import annotations

import json
import os
import re
import shutil
import subprocess
import sys
import textwrap
from pathlib import Path

import pytest

from download_helpers import files_under
from service.standin import DEFAULT_READ_KEY, DEFAULT_WRITE_KEY, Project, Reply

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
    """README: simulate, upload, then download the translations into a copy of the tree that lacks them, in a
    project that also holds a web app's file."""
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

    # The project is shared with a web app: its JSON file is not written by the Android configuration.
    standin.project.add_file("messages.json", {"en": "{}\n", "de": '{"hello": "Hallo"}\n'}, path="web/locales",
                             types=["json"])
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
    # excludedLangs leaves out the files of a language, not the language: the guide lists what the menu offers.
    listed = re.search(r"`languages\.json` lists (.*?) \(with `aliasOf` `pt-BR`\)",
                       " ".join((DOCS / "download.md").read_text(encoding="utf-8").split())).group(1)
    codes = [lang["language"] + (f"-{lang['region']}" if lang["region"] else "") for lang in metadata["languages"]]
    assert codes == re.findall(r"`([\w-]+)`", listed)
    assert "es" in metadata["files"][0]["cdnFiles"]
    assert [lang.get("aliasOf") for lang in metadata["languages"] if lang["language"] == "pt"] == ["pt-BR"]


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


# The print operation shows its text as one line: a tab in it is shown escaped.
SHOWN_TAB = "\\u0009"


def printed_values(stdout: str) -> list[dict[str, str]]:
    return [dict(item.split("=", 1) for item in line.split(SHOWN_TAB)) for line in stdout.splitlines()
            if SHOWN_TAB in line]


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


def documented_code(phrase: str) -> int:
    """The code of the one row of docs/exit-codes.md whose meaning holds phrase."""
    rows = [code for code, meaning in documented_exit_codes().items() if phrase in meaning]
    assert len(rows) == 1, f"{phrase!r} is in the rows {rows}"
    return rows[0]


def import_error(parlento, standin, workdir):
    standin.project = Project()
    (workdir / "en.json").write_text("{}\n")
    write_project(workdir, {"upload": {"type": "json", "files": "en.json"}})
    standin.upload_result = "Invalid JSON in en.json on line 3"
    return parlento("upload", "-u", standin.url, cwd=workdir, env=QUIET)


def download_with(download: dict):
    def run_it(parlento, standin, workdir):
        standin.project = web_project(["de"])
        write_project(workdir, {"download": download})
        return parlento("download", "-u", standin.url, cwd=workdir, env=QUIET)
    return run_it


def unanswered(parlento, standin, workdir):
    """A request to a port where nothing listens: the stand-in is stopped and its address kept."""
    write_project(workdir, {"download": {"files": "${lang}.json"}})
    url = standin.url
    standin.stop()
    return parlento("download", "-u", url, cwd=workdir, env=QUIET)


@pytest.mark.parametrize("phrase, failing_run", [
    ("the upload's import reported an error", import_error),
    ("an alias or an expansion", download_with({"langAliases": {"de": "de-x"}, "files": "${lang}.json"})),
    ("a target path the program refuses to write", download_with({"files": "../${lang}.json"})),
    ("A request got no reply", unanswered),
], ids=["import error", "alias", "target outside", "no reply"])
def test_a_failure_ends_with_the_code_of_the_row_that_names_it(parlento, standin, workdir, phrase, failing_run):
    assert failing_run(parlento, standin, workdir).status == documented_code(phrase)


# --- statements of the guide ----------------------------------------------------------------------------------------

def test_upload_with_working_dir_sends_paths_that_begin_with_it(parlento, standin, workdir):
    """variables.md: `upload -d sub` sends sub/app/i18n; downloads write relative to where they run and to -d."""
    standin.project = Project()
    sub = workdir / "sub"
    (sub / "app" / "i18n").mkdir(parents=True)
    for code in ("en", "de"):
        (sub / "app" / "i18n" / f"{code}.json").write_text(json.dumps({"hello": code}) + "\n")
    config = {"upload": {"type": "json", "files": {"pattern": "app/i18n/*.json", "lang": "${autodetectLang}",
                                                   "path": "${path}", "file": "messages.json"}},
              "download": {"files": "${path}/${lang}.json"}}
    write_project(sub, config)
    run(parlento, standin, "upload", "-d", "sub", cwd=workdir)
    assert sorted(uploaded_entries(standin)) == [("de", "sub/app/i18n", "messages.json", "json"),
                                                 ("en", "sub/app/i18n", "messages.json", "json")]

    (sub / "app" / "i18n" / "de.json").unlink()
    write_project(workdir, config)
    before = files_under(workdir)
    run(parlento, standin, "download", cwd=workdir)
    assert new_files(before, workdir) == ["sub/app/i18n/de.json"]
    before = files_under(workdir)
    run(parlento, standin, "download", "-d", "sub", cwd=workdir)
    assert new_files(before, workdir) == ["sub/sub/app/i18n/de.json"]


def quiet_upload(upload: dict, *groups: str):
    def setup(standin, workdir):
        standin.project = Project()
        (workdir / "locales").mkdir()
        (workdir / "locales" / "en.json").write_text("{}\n")
        write_project(workdir, {"upload": {"type": "json", **upload}})
        return ["upload", *groups]
    return setup


def quiet_download(download: dict, *groups: str, plural_js: str = "n != 1"):
    def setup(standin, workdir):
        standin.project = web_project(["de", "es"])
        standin.project.language("de").plural_js = plural_js
        write_project(workdir, {"download": download})
        return ["download", *groups]
    return setup


# (what the run is, how to set it up, a message that -q hides, what -q leaves on standard output)
QUIET_CASES = [
    ("no files", quiet_upload({"files": "nothing/*.json"}), "No files found.", ""),
    ("all skipped", quiet_upload({"files": {"pattern": "locales/*.json", "conditions": "equals:a,b"}}),
     "No files to upload: every file found was skipped.", ""),
    ("upload group", quiet_upload({"files": "locales/*.json"}, "emails"),
     "None of the groups (emails) is defined in your configuration file.", None),
    ("download group", quiet_download({"files": "${lang}.json"}, "emails"),
     "None of the groups (emails) is defined in your configuration file.", "\nDone.\n"),
    ("skipped and written", quiet_download({"excludedLangs": ["es"], "files": [
        {"output": "a/${lang}.json", "conditions": "equals:${lang},fr"}, "b/${lang}.json"]}),
     "Skipping excluded language `es`.", "\nDone.\n"),
    ("plural rule", quiet_download({"metadataFileJs": "languages.js", "files": "${lang}.json"},
                                   plural_js="alert(1)"),
     "The plural rule of language `de` is not a plain plural expression", "\nDone.\n"),
]


@pytest.mark.parametrize("setup, hidden, left", [case[1:] for case in QUIET_CASES],
                         ids=[case[0] for case in QUIET_CASES])
def test_quiet_hides_what_the_guide_says(parlento, standin, workdir, setup, hidden, left):
    """upload.md, download.md, troubleshooting.md: -q leaves these messages out, and the exit code alone remains."""
    args = setup(standin, workdir)
    loud = parlento(*args, "-u", standin.url, cwd=workdir, env=QUIET)
    quiet = parlento(*args, "-q", "-u", standin.url, cwd=workdir, env=QUIET)
    assert hidden in loud.stdout + loud.stderr
    assert quiet.status == loud.status and quiet.stderr == ""
    assert hidden not in quiet.stdout
    if left is not None:
        assert quiet.stdout == left
    else:
        assert quiet.stdout.endswith("\nDone.\n") and "Upload results:" in quiet.stdout


def test_an_absolute_target_is_written_inside_the_download_folder(parlento, standin, workdir):
    """download.md: a leading / is dropped from outputs, metadata files and conversion outputs."""
    standin.project = web_project(["de"])
    config = {"download": {"files": "/tmp/escape/${lang}", "metadataFileJson": "/tmp/escape/languages.json"},
              "conversion": {"actions": {"type": "xliff", "output": "/tmp/escape/xliff/${lang}.xlf",
                                         "conditions": "equals:${lang},de"}}}
    assert download_into(parlento, standin, config, workdir / "site") == [
        "tmp/escape/de", "tmp/escape/languages.json", "tmp/escape/xliff/de.xlf"]


def assert_written_or_refused(workdir, written, download):
    """Runs download(): it writes exactly `written` below workdir, or, with written None, is refused as the guide
    says and writes nothing."""
    before = files_under(workdir)
    done = download()
    if written is None:
        assert done.status == documented_code("a target path the program refuses to write") == 40, done
        assert "lies outside the folder the download may write to" in done.stderr
        assert new_files(before, workdir) == []
    else:
        assert (done.status, done.stderr) == (0, ""), done
        assert new_files(before, workdir) == written


GUIDE_CONFINEMENT = ("A target (or a metadata file) that would lie outside both the working directory and the "
                     "download folder, through `..` or a symbolic link, is refused and ends the run (exit code 40)")


@pytest.mark.parametrize("download, links, written", [
    ({"folder": "site", "files": "../shared/${lang}.json"}, {}, ["proj/shared/de.json"]),
    ({"folder": "site", "files": "common/${lang}.json"}, {"proj/site/common": "../common"}, ["proj/common/de.json"]),
    ({"folder": "site", "files": "${lang}.json", "metadataFileJson": "../meta.json"}, {},
     ["proj/meta.json", "proj/site/de.json"]),
    ({"folder": "<ext>", "files": "../ext/b/${lang}.json"}, {}, ["ext/b/de.json"]),
    ({"folder": "site", "files": "../../${lang}.json"}, {}, None),
    ({"folder": "site", "files": "away/${lang}.json"}, {"proj/site/away": "../../ext"}, None),
    ({"folder": "site", "files": "${lang}.json", "metadataFileJson": "../../meta.json"}, {}, None),
    ({"folder": "<ext>", "files": "../gone/../ext/${lang}.json"}, {}, None),
], ids=["inside the working directory", "a link to a sibling", "metadata inside the working directory",
        "inside an absolute download folder", "outside both", "a link leading outside both",
        "metadata outside both", "through a missing folder outside both"])
@pytest.mark.parametrize("quiet", [[], ["-q"]], ids=["one-by-one", "quiet"])
def test_a_target_is_refused_only_when_it_lies_outside_both_allowed_folders(parlento, standin, workdir, download,
                                                                           links, written, quiet):
    """download.md: where a target ends is judged against the working directory and the download folder."""
    assert GUIDE_CONFINEMENT in " ".join((DOCS / "download.md").read_text(encoding="utf-8").split())
    standin.project = web_project(["de"])
    for folder in ("proj/site", "proj/common", "ext/b"):
        (workdir / folder).mkdir(parents=True)
    for name, text in links.items():
        (workdir / name).symlink_to(text, target_is_directory=True)
    if download["folder"] == "<ext>":
        download = {**download, "folder": str(workdir / "ext")}
    write_project(workdir / "proj", {"download": download})
    assert_written_or_refused(workdir, written,
                              lambda: parlento("download", "-u", standin.url, *quiet, cwd=workdir / "proj", env=QUIET))
    assert not (workdir / "gone").exists()


GUIDE_BLANK_FOLDER = ("An empty `download.folder` is the folder given with `-d`. One made only of blanks is joined to "
                      "`-d` as any other name is: with `-d proj`, `\"folder\": \" \"` is the folder `proj/ ` (a name "
                      "of two blanks), which must exist as any download folder must. Without `-d`, an empty "
                      "`download.folder` or one made only of blanks names no folder, and each target is taken alone: "
                      "a relative one from the folder the program stands in, an absolute one as it stands, so "
                      "`/tmp/escape/de` is refused unless it lies inside the working directory. `\"folder\": \"/\"` "
                      "is not the root: it is taken as an empty folder.")


# The download folder, -d, the output (<work> for the test's folder; the program runs in its folder "run"), then
# what is written below the test's folder (None: refused).
@pytest.mark.parametrize("folder, working, output, written", [
    ("", [], "<work>/elsewhere/${lang}", None),
    ("  ", [], "<work>/elsewhere/${lang}", None),
    ("/", [], "<work>/elsewhere/${lang}", None),
    ("", [], "<work>/run/in/${lang}", ["run/in/de"]),
    ("/", [], "<work>/run/in/${lang}", ["run/in/de"]),
    ("/", [], "in/${lang}", ["run/in/de"]),
    ("", ["-d", "proj"], "/tmp/escape/${lang}", ["run/proj/tmp/escape/de"]),
    ("/", ["-d", "proj"], "/tmp/escape/${lang}", ["run/proj/tmp/escape/de"]),
], ids=["blank, absolute outside", "only blanks, absolute outside", "slash, absolute outside",
        "blank, absolute inside", "slash, absolute inside", "slash, relative", "blank with -d", "slash with -d"])
@pytest.mark.parametrize("quiet", [[], ["-q"]], ids=["one-by-one", "quiet"])
def test_a_blank_download_folder_takes_each_target_alone(parlento, standin, workdir, folder, working, output,
                                                         written, quiet):
    """download.md: a blank download folder, or "/", takes a target alone unless -d names a folder."""
    assert GUIDE_BLANK_FOLDER in " ".join((DOCS / "download.md").read_text(encoding="utf-8").split())
    standin.project = web_project(["de"])
    project = workdir / "run" / "proj" if working else workdir / "run"
    project.mkdir(parents=True)
    write_project(project, {"download": {"folder": folder, "files": output.replace("<work>", str(workdir))}})
    assert_written_or_refused(workdir, written,
                              lambda: parlento("download", "-u", standin.url, *working, *quiet, cwd=workdir / "run",
                                               env=QUIET))


@pytest.mark.parametrize("made", [False, True], ids=["missing", "made"])
@pytest.mark.parametrize("quiet", [[], ["-q"]], ids=["one-by-one", "quiet"])
def test_a_download_folder_of_blanks_is_a_folder_below_the_one_given_with_d(parlento, standin, workdir, made, quiet):
    """download.md: with -d, a download folder made only of blanks is that name below the -d folder, and must
    exist; the -d folder itself is not written."""
    assert GUIDE_BLANK_FOLDER in " ".join((DOCS / "download.md").read_text(encoding="utf-8").split())
    standin.project = web_project(["de"])
    project = workdir / "run" / "proj"
    project.mkdir(parents=True)
    if made:
        (project / "  ").mkdir()
    write_project(project, {"download": {"folder": "  ", "files": "${lang}.json"}})
    before = files_under(workdir)
    done = parlento("download", "-u", standin.url, "-d", "proj", *quiet, cwd=workdir / "run", env=QUIET)
    if made:
        assert (done.status, done.stderr) == (0, ""), done
        assert new_files(before, workdir) == ["run/proj/  /de.json"]
    else:
        assert done.status == documented_code("The download failed: missing base folder") == 40, done
        assert done.stderr == "\nThe base folder for download `proj/  ` doesn't exist.\n"
        assert new_files(before, workdir) == []


GUIDE_HELD_FOLDERS = ("A `-d` folder or download folder moved while the service prepares its reply is therefore not "
                      "followed: the files go to what then stands at its path, and when nothing stands there the run "
                      "ends with `Cannot open file ...` and the system's cause (exit code 90), not with the 40 of a "
                      "folder missing at the start.")


def move_aside(folder: Path) -> None:
    folder.rename(folder.with_name(folder.name + "-old"))
    folder.mkdir()


# What happens to the download folder "site" (or the -d folder "proj") while the service prepares its reply, then
# the exit code and the files written below the program's folder "run" (the configuration and key file left out),
# or the first line of standard error.
@pytest.mark.parametrize("working, during, status, written", [
    ([], lambda run: move_aside(run / "site"), 0, ["site/de.json"]),
    (["-d", "proj"], lambda run: move_aside(run / "proj"), 0, ["proj/de.json"]),
    ([], lambda run: (run / "site").rmdir(), 90, "Cannot open file site/de.json."),
    ([], None, 40, "The base folder for download `site` doesn't exist."),
], ids=["download folder moved", "-d folder moved", "download folder removed", "download folder missing at the start"])
@pytest.mark.parametrize("quiet", [[], ["-q"]], ids=["one-by-one", "quiet"])
def test_the_d_folder_and_the_download_folder_are_found_by_their_paths_after_the_reply(parlento, standin, workdir,
                                                                                      working, during, status,
                                                                                      written, quiet):
    """download.md: the -d folder and the download folder are opened by their paths once the reply has arrived."""
    assert GUIDE_HELD_FOLDERS in " ".join((DOCS / "download.md").read_text(encoding="utf-8").split())
    standin.project = web_project(["de"])
    run_in = workdir / "run"
    project = run_in / "proj" if working else run_in
    project.mkdir(parents=True)
    folder = "." if working else "site"
    if during is not None:
        (project / folder).mkdir(exist_ok=True)
    write_project(project, {"download": {"folder": folder, "files": "${lang}.json"}})

    def reply(request):
        during(run_in)
        return Reply.bundle(*standin.project.snapshot())

    standin.reply("GET", "/v2/download", reply)
    done = parlento("download", "-u", standin.url, *working, *quiet, cwd=run_in, env=QUIET)
    assert done.status == status, done
    outside = {name for name in files_under(run_in) if not name.endswith(("parlento.json", "parlento.keys.json"))}
    if status == 0:
        assert done.stderr == ""
        assert outside == set(written)
    else:
        assert done.stderr.removeprefix("\n").split("\n")[0] == written
        assert outside == set()
        assert len(standin.find("/v2/download")) == (1 if during else 0)


GUIDE_BIND_MOUNT = ("A folder reached through a bind mount is judged by the way it is reached, not by where its files "
                    "are stored: one mounted inside the working directory or the download folder lies inside, and "
                    "one mounted outside both lies outside, even when it shows a folder inside them (a mount of the "
                    "working directory or of the download folder itself is that folder, wherever it is mounted).")


# The bind mounts (what is shown, where) below the test's folder, the reply's path below the download folder "site"
# of the working directory "proj", and the file written there (None: refused).
@pytest.mark.parametrize("mounts, path, written", [
    ([("outside", "proj/site/m")], "m", "outside/messages.json"),
    ([("proj/site/sub", "mnt")], "../../mnt", None),
    ([("proj/site", "mnt")], "../../mnt", "proj/site/messages.json"),
], ids=["outside, mounted inside", "a folder inside, mounted outside", "the download folder, mounted outside"])
@pytest.mark.parametrize("quiet", [[], ["-q"]], ids=["one-by-one", "quiet"])
def test_a_bind_mount_is_judged_by_the_way_it_is_reached(parlento, standin, workdir, mounts, path, written, quiet):
    """download.md: a folder reached through a bind mount is judged by the way it is reached."""
    assert GUIDE_BIND_MOUNT in " ".join((DOCS / "download.md").read_text(encoding="utf-8").split())
    if os.geteuid() != 0 or shutil.which("mount") is None:
        pytest.skip("bind mounts need root")
    standin.project = web_project(["de"])
    standin.project.files[0].path = path
    for folder in ("proj/site/sub", "outside", "mnt"):
        (workdir / folder).mkdir(parents=True, exist_ok=True)
    write_project(workdir / "proj", {"download": {"folder": "site", "files": "${path}/${file}"}})
    mounted = []
    try:
        for shown, place in mounts:
            (workdir / place).mkdir(parents=True, exist_ok=True)
            if subprocess.run(["mount", "--bind", str(workdir / shown), str(workdir / place)],
                              capture_output=True).returncode != 0:
                pytest.skip("bind mounts are not allowed here")
            mounted.append(workdir / place)
        done = parlento("download", "-u", standin.url, *quiet, cwd=workdir / "proj", env=QUIET)
        files = files_under(workdir / "proj" / "site") if written is None else None
    finally:
        for place in reversed(mounted):
            subprocess.run(["umount", str(place)], check=True)
    if written is None:
        assert done.status == 40, done
        assert "lies outside the folder the download may write to" in done.stderr
        assert files == {} and files_under(workdir / "mnt") == {}
    else:
        assert (done.status, done.stderr) == (0, ""), done
        assert sorted(name for name in files_under(workdir) if name.endswith("messages.json")) == [written]


@pytest.mark.parametrize("alias, written", [
    ("portuguese", "portuguese"),  # any text is a language
    ("pt_br", "pt-BR"),
    ("SR-lATN-rs-zz", "sr-Latn-RS"),  # parts after the third are dropped
])
def test_alias_values_the_guide_accepts(parlento, standin, workdir, alias, written):
    standin.project = web_project(["pt-BR"])
    config = {"download": {"langAliases": {"pt-BR": alias}, "files": "${lang}.json"}}
    assert download_into(parlento, standin, config, workdir / "site") == [f"{written}.json"]


def refused_alias_values() -> list[str]:
    text = " ".join((DOCS / "download.md").read_text(encoding="utf-8").split())
    listed = re.search(r"second or third part is neither \((.*?)\) ends the run", text).group(1)
    return re.findall(r"`([^`]*)`", listed)


@pytest.mark.parametrize("key", ["langAliases", "langExpansions"])
def test_alias_values_the_guide_refuses(parlento, standin, workdir, key):
    standin.project = web_project(["pt-BR"])
    values = refused_alias_values()
    assert len(values) >= 3
    for value in values:
        write_project(workdir, {"download": {key: {"pt-BR": value if key == "langAliases" else [value]},
                                             "files": "${lang}.json"}})
        done = parlento("download", "-u", standin.url, cwd=workdir, env=QUIET)
        assert (done.status, done.stderr) == (40, f"\nInvalid language code `{value}`.\n"), value


@pytest.mark.parametrize("download, written", [
    ({"langAliases": {"pt-BR": "pt"}}, ["de.json", "pt.json"]),
    ({"langAliases": {"pt_BR": "pt"}}, ["de.json", "pt-BR.json"]),  # never matches
    ({"langExpansions": {"pt_BR": ["pt-PT"]}}, ["de.json", "pt-BR.json"]),  # never matches
    ({"excludedLangs": ["pt-BR"]}, ["de.json"]),
    ({"excludedLangs": ["pt_BR"]}, ["de.json"]),  # both forms
])
def test_language_keys_are_matched_as_the_guide_says(parlento, standin, workdir, download, written):
    standin.project = web_project(["de", "pt-BR"])
    config = {"download": {**download, "files": "${lang}.json"}}
    assert download_into(parlento, standin, config, workdir / "site") == written


GUIDE_METADATA_NULLS = ("`library`, `module` and `buildType` (each `null` when empty or only blanks), `productFlavors` "
                        "(`null` when the file has none)")


def test_metadata_files_have_the_fields_the_guide_lists(parlento, standin, workdir):
    assert GUIDE_METADATA_NULLS in " ".join((DOCS / "download.md").read_text(encoding="utf-8").split())
    standin.project = web_project(["pt-BR"])
    # A second file with each of the four set, one of them to blanks only.
    standin.project.add_file("app.json", {"en": "{}\n", "pt-BR": "{}\n"}, library="lib", module="  ",
                             build_type="release", product_flavors=["free"])
    config = {"download": {"langAliases": {"pt-BR": "pt"}, "metadataFileJson": "languages.json",
                           "metadataFileJs": "languages.js", "files": "${lang}/${file}"}}
    download_into(parlento, standin, config, workdir)
    document = json.loads((workdir / "languages.json").read_text())
    fields = {"language", "region", "script", "isRtl", "name", "localizedName"}
    assert [set(lang) for lang in document["languages"]] == [fields, fields | {"aliasOf"}]
    assert [set(entry) for entry in document["files"]] == 2 * [{"cdnHash", "file", "path", "library", "module",
                                                                 "buildType", "productFlavors", "cdnFiles"}]
    assert [(e["library"], e["module"], e["buildType"], e["productFlavors"]) for e in document["files"]] == [
        (None, None, None, None), ("lib", None, "release", ["free"])]
    assert document["languages"][0]["name"] == "English"
    module = (workdir / "languages.js").read_text()
    assert module.count("pluralType: (n) => { return n != 1; }") == 2
    assert [module.count(f"{name}:") for name in ("library", "module", "buildType", "productFlavors")] == [1, 0, 1, 1]


@pytest.mark.parametrize("rules, walked", [
    (["a/${lang}.json"], 1),
    (["a/${lang}.json", "b/${lang}.json"], 1),  # the first rule stops the walk
    ([{"output": "a/${lang}.json", "stop": False}, "b/${lang}.json", "c/${lang}.json"], 2),
    ([{"output": "a/${lang}.json", "conditions": "equals:${lang},fr"}, "b/${lang}.json"], 2),
    ([{"output": "a/${lang}.json", "group": "other"}, "b/${lang}.json"], 1),  # a rule that takes no part
])
def test_a_download_rule_prints_twice_for_every_output_rule_walked(parlento, standin, workdir, rules, walked):
    """transformations.md: how often a :download: rule with print shows its line, per file and language."""
    standin.project = web_project(["de"])
    write_project(workdir, {"transformations": [{"name": ":download:show", "source": "seen ${lang}",
                                                 "operations": ["print"]}],
                            "download": {"files": rules}})
    done = run(parlento, standin, "download", "-s", cwd=workdir)
    assert [line for line in done.stdout.splitlines() if "seen" in line] == ["seen de"] * (2 * walked)


def test_fish_completion_instruction_works_in_a_new_home(parlento, workdir):
    """command-line.md: the fish commands, run as written for a user without ~/.config/fish, install a script
    that fish then loads by itself."""
    if shutil.which("fish") is None:
        pytest.skip("fish is not installed; run scripts/setup.sh")
    text = (DOCS / "command-line.md").read_text(encoding="utf-8")
    commands = re.search(r"^fish\b.*?:\n\n((?:    .+\n)+)", text, re.M).group(1)
    home, bin_dir = workdir / "home", workdir / "bin"
    home.mkdir()
    bin_dir.mkdir()
    (bin_dir / "parlento").symlink_to(os.environ["PARLENTO_BIN"])
    env = {**os.environ, "HOME": str(home), "PATH": f"{bin_dir}:{os.environ['PATH']}", "XDG_CONFIG_HOME": "",
           "XDG_DATA_HOME": str(workdir / "data")}
    env.pop("_PARLENTO_QUIET", None)
    installed = subprocess.run(["sh", "-e", "-c", textwrap.dedent(commands)], env=env, capture_output=True,
                               text=True, timeout=60)
    assert installed.returncode == 0, installed.stderr
    offered = subprocess.run(["fish", "-c", "complete -C 'parlento upl'"], env=env, capture_output=True, text=True,
                             timeout=60)
    assert offered.stdout.split("\t")[0] == "upload", offered


@pytest.mark.parametrize("options, env, message_on, coloured, trace", [
    ([], {}, "stdout", True, False),
    (["--no-colors"], {}, "stdout", False, False),
    ([], QUIET, "stderr", False, False),
    (["--allow-exceptions"], {}, "stdout", True, True),
])
def test_failure_output_goes_where_troubleshooting_says(parlento, standin, workdir, options, env, message_on,
                                                        coloured, trace):
    """troubleshooting.md: a failure's message goes to standard output, in colour, unless _PARLENTO_QUIET is set;
    the chain of --allow-exceptions goes to standard error."""
    standin.project = web_project(["de"])
    write_project(workdir, {"download": {"langAliases": {"de": "de-x"}, "files": "${lang}.json"}})
    done = parlento("download", *options, "-u", standin.url, cwd=workdir, env=env)
    message = "Invalid language code `de-x`."
    assert done.status == 40
    assert message in getattr(done, message_on)
    assert ("\x1b[" in done.stdout) == coloured
    other = done.stderr if message_on == "stdout" else done.stdout
    assert (message in other) == trace
    assert (done.stderr != "") == (trace or message_on == "stderr")


def test_conversion_excluded_langs_is_an_array(parlento, standin, workdir):
    """download.md: the conversion section's `excludedLangs` is an array of texts; a text is refused."""
    text = (DOCS / "download.md").read_text(encoding="utf-8")
    assert "| `excludedLangs` | array of texts | none | Languages left out of every conversion" in text
    standin.project = web_project(["de", "fr"])
    action = {"type": "xliff", "output": "x/${lang}.xlf"}
    written = download_into(parlento, standin, {"download": {"files": "${lang}.json"},
                                                "conversion": {"excludedLangs": ["de"], "actions": action}},
                            workdir / "array")
    assert [path for path in written if path.startswith("x/")] == ["x/en.xlf", "x/fr.xlf"]
    write_project(workdir, {"download": {"files": "${lang}.json"},
                            "conversion": {"excludedLangs": "de,fr", "actions": action}})
    done = parlento("download", "-u", standin.url, cwd=workdir, env=QUIET)
    assert done.status == 50
    assert "The element `conversion.excludedLangs` is required to be JSON array." in done.stderr
    assert not (workdir / "de.json").exists()


@pytest.mark.parametrize("output, written", [
    ("v1.0/${lang}", "v1.0/de.bak"),  # the guide's example: the folder's `.` is not the extension
    ("v1.0/${lang}.json", "v1.0/de.bak"),
    ("a.b/c.d.${lang}", "a.b/c.d.bak"),
])
def test_change_extension_changes_only_the_file_names_extension(parlento, standin, workdir, output, written):
    """download.md: `changeExtension` replaces the extension of the target's file name, in output rules and in
    conversion actions alike."""
    text = " ".join((DOCS / "download.md").read_text(encoding="utf-8").split())
    assert "`v1.0/${lang}` with `bak` writes `v1.0/de.bak`" in text
    standin.project = web_project(["de"])
    config = {"download": {"files": [{"output": output, "changeExtension": "bak"}]},
              "conversion": {"actions": {"type": "xliff", "output": "x/" + output, "changeExtension": "bak",
                                         "conditions": "equals:${lang},de"}}}
    assert download_into(parlento, standin, config, workdir / "site") == sorted([written, "x/" + written])


def test_an_absolute_upload_folder_is_sent_without_its_leading_slash(parlento, standin, workdir):
    """variables.md: with an absolute `upload.folder` the paths sent are that path without its leading `/`, so
    they differ from checkout to checkout."""
    text = " ".join((DOCS / "variables.md").read_text(encoding="utf-8").split())
    assert "the paths sent are that absolute path without its leading `/`" in text
    sent = []
    for checkout in ("one", "two"):
        standin.project = Project()
        standin.uploads.clear()
        web = workdir / checkout / "web"
        web.mkdir(parents=True)
        (web / "en.json").write_text("{}\n")
        write_project(workdir / checkout, {"upload": {"type": "json", "folder": str(web),
                                                      "files": [{"pattern": "*.json", "lang": "en",
                                                                 "path": "${path}"}]}})
        run(parlento, standin, "upload", cwd=workdir / checkout)
        sent.append(uploaded_entries(standin)[0][1])
    assert sent == [str(workdir / checkout / "web").lstrip("/") for checkout in ("one", "two")]


def test_upload_simulation_prints_two_lines_per_collected_file(parlento, standin, workdir):
    """README.md, upload.md: `upload -s` prints two lines per collected file, its path and then what it is sent
    as."""
    for page in (ROOT / "README.md", DOCS / "upload.md"):
        assert "two lines per collected file" in " ".join(page.read_text(encoding="utf-8").split()), page
    standin.project = Project()
    (workdir / "locales").mkdir()
    for code in ("en", "de"):
        (workdir / "locales" / f"{code}.json").write_text("{}\n")
    write_project(workdir, {"upload": {"type": "json", "files": [
        {"pattern": f"locales/{code}.json", "lang": code, "path": "locales", "file": "messages.json"}
        for code in ("en", "de")]}})
    done = run(parlento, standin, "upload", "-s", cwd=workdir)
    listed = done.stdout.split("Processing files...\n", 1)[1].split("Verifying...", 1)[0]
    assert [line for line in listed.splitlines() if line] == [
        "locales/en.json", "(path: locales, file: messages.json, lang: en, type: json)",
        "locales/de.json", "(path: locales, file: messages.json, lang: de, type: json)"]


def project_mismatch(parlento, standin, workdir):
    standin.project = Project()
    (workdir / "en.json").write_text("{}\n")
    write_project(workdir, {"upload": {"type": "json", "files": "en.json"}})
    return parlento("upload", "-u", standin.url, "--project", "another-project", cwd=workdir, env=QUIET)


@pytest.mark.parametrize("phrase, failing_run", [
    ("A request got no reply", unanswered),
    ("keys that do not belong to the project of `--project`", project_mismatch),
], ids=["no reply", "project mismatch"])
def test_the_connection_message_ends_with_either_code_the_table_gives(parlento, standin, workdir, phrase,
                                                                      failing_run):
    """exit-codes.md: `The connection to the Parlento servers has failed.` ends 60 when no reply came, and 30
    when the upload's checks refuse a reply; both rows say so."""
    rows = [code for code, meaning in documented_exit_codes().items()
            if "`The connection to the Parlento servers has failed.`" in meaning]
    assert rows == [30, 60]
    done = failing_run(parlento, standin, workdir)
    assert done.status == documented_code(phrase)
    assert done.stderr.startswith("\nThe connection to the Parlento servers has failed.\n"), done


def test_quiet_output_goes_where_the_guide_says(parlento, standin, workdir):
    """troubleshooting.md, command-line.md: with _PARLENTO_QUIET the warning about undefined groups goes to
    standard error in a run that ends with 0; an import error's heading goes there, its reason to standard
    output."""
    for page in (DOCS / "troubleshooting.md", DOCS / "command-line.md"):
        text = " ".join(page.read_text(encoding="utf-8").split())
        assert "of a run that goes on" in text and "`IMPORT ERROR:`" in text, page
    standin.project = web_project(["de"])
    write_project(workdir, {"download": {"files": "${lang}.json"}})
    done = parlento("download", "nogroup", "-u", standin.url, cwd=workdir, env=QUIET)
    assert (done.status, done.stderr) == (0, "\nNone of the groups (nogroup) is defined in your configuration file.\n")
    assert "None of the groups" not in done.stdout

    done = import_error(parlento, standin, workdir)
    assert (done.status, done.stderr) == (1, "\nIMPORT ERROR:\n")
    assert "\nInvalid JSON in en.json on line 3\n" in done.stdout


@pytest.mark.parametrize("code, formatted", [("pt_BR", "pt-BR"), ("pt-br", "pt"), ("sr-latn", "sr")])
def test_format_lang_minds_the_letter_case_that_detection_ignores(parlento, standin, workdir, code, formatted):
    """language-detection.md: `formatLang` drops a part in the wrong letter case (`pt-br` gives `pt`), while
    detection ignores case (`messages.pt-br.json` gives `pt-BR`)."""
    text = " ".join((DOCS / "language-detection.md").read_text(encoding="utf-8").split())
    assert "(`pt-br` gives `pt`, `sr-latn` gives `sr`)" in text
    assert "(`messages.pt-br.json` gives `pt-BR`)" in text
    (workdir / "i18n").mkdir()
    (workdir / "i18n" / f"messages.{code}.json").write_text("{}\n")
    rules = [{"name": ":upload:formatted", "source": code,
              "operations": ["formatLang:LL,LL-RR,LL-SCRP,LL-SCRP-RR", "print"]},
             printing_rule("upload", ["autodetectLang"])]
    write_project(workdir, {"transformations": rules,
                            "upload": {"type": "json", "files": [{"pattern": "i18n/*.json", "lang": "en"}]}})
    done = run(parlento, standin, "upload", "-s", cwd=workdir)
    assert formatted in done.stdout.splitlines()
    detected = "-".join(part if index == 0 else part.upper() if len(part) < 4 else part.capitalize()
                        for index, part in enumerate(code.replace("_", "-").split("-")))
    assert f"autodetectLang={detected}" in done.stdout.splitlines()


def test_format_lang_refuses_a_language_not_in_lower_case(parlento, standin, workdir):
    """language-detection.md: a language part not in lower case ends the run with exit code 22."""
    text = " ".join((DOCS / "language-detection.md").read_text(encoding="utf-8").split())
    assert "``The input string cannot be parsed to a valid language.`` (exit code 22)" in text
    (workdir / "en.json").write_text("{}\n")
    write_project(workdir, {"transformations": [{"name": ":upload:formatted", "source": "PT-BR",
                                                 "operations": ["formatLang:LL,LL-RR,LL-SCRP,LL-SCRP-RR"]}],
                            "upload": {"type": "json", "files": [{"pattern": "en.json", "lang": "en"}]}})
    done = parlento("upload", "-s", "-u", standin.url, cwd=workdir, env=QUIET)
    assert done.status == 22
    assert done.stderr.endswith("\nThe input string cannot be parsed to a valid language.\n"), done


def test_download_force_does_nothing(parlento, standin, workdir):
    """download.md: `-f` does nothing for a download."""
    assert "`-f` does nothing for a download" in " ".join((DOCS / "download.md").read_text(encoding="utf-8").split())
    standin.project = web_project(["de", "fr"])
    runs = []
    for options in ([], ["-f"]):
        folder = workdir / ("with" if options else "without")
        folder.mkdir()
        write_project(folder, {"download": {"files": "${lang}.json", "excludedLangs": ["fr"]}})
        done = run(parlento, standin, "download", *options, cwd=folder)
        runs.append((done.stdout, done.stderr, sorted(files_under(folder).items())))
    assert runs[0] == runs[1]
    assert [name for name, _ in runs[0][2]] == ["de.json", "parlento.json", "parlento.keys.json"]
