"""A name from outside the program (a reply's field, a file or folder name, a word of the command line) stays on the
line it is put into: its tab and line feed are shown as "\\u0009" and "\\u000a", so that it cannot add a line of
its own such as "Done. …" to what the program prints. Names without such characters print exactly as before (the
other suites check that text)."""

from __future__ import annotations

import json
import re

import pytest

from download_helpers import download, write_config
from service.download_support import android_project, serve_snapshot
from service.listing_support import file_entry, project
from service.standin import Reply

INJECTED = "Done. Nothing else to do."
NAME = "evil\tname\n" + INJECTED
SHOWN = "evil\\u0009name\\u000a" + INJECTED
QUIET = {"_PARLENTO_QUIET": "1"}
COLOUR = re.compile("\x1b\\[[0-9;]*m")


def write_keys_config(workdir, standin, **sections):
    config = {"readKey": standin.read_key, "writeKey": standin.write_key}
    config.update(sections)
    (workdir / "parlento.json").write_text(json.dumps(config))


def analysis(**fields):
    record = {
        "sourceProjectId": "sp", "targetProjectId": "tp", "sourceProjectLang": 1, "targetProjectLang": 1,
        "missingPhrasesCount": {}, "missingTranslationsCount": {}, "transferTranslationsCount": {},
        "conflictingTranslationsCount": {}, "resolvedFromSourceCount": {}, "resolvedFromTargetCount": {},
        "failedTranslationsCount": {}, "equalTranslationsCount": {}, "deprecatedMissingCount": 0,
        "createdFiles": [], "createdLangs": [], "langNames": {"5": NAME},
    }
    record.update(fields)
    return record


# Names from the service's replies.
def project_list(standin, workdir):
    entry = file_entry("f-1", "p/x/y/" + NAME, "de", file=NAME, path=NAME, module=NAME, groups=[NAME])
    standin.reply("GET", "/v2/project", Reply.json(project([entry], "p/meta/" + NAME, "p/meta.js", baseLang=NAME)))
    return ["list", "-r", standin.read_key], 0


def cdn_list(standin, workdir):
    entry = file_entry("f-1", "p/x/y/" + NAME, "de", file=NAME, path=NAME, module=NAME)
    standin.reply("GET", "/v2/project", Reply.json(project([entry], "p/meta/" + NAME, "p/" + NAME + ".js")))
    return ["cdn", "-r", standin.read_key], 0


def tag_list(standin, workdir):
    standin.reply("GET", "/v2/tags/list", Reply.json([{"id": "1", "name": NAME, "published": NAME}]))
    return ["tag", "-r", standin.read_key, "list"], 0


def branch_list(standin, workdir):
    standin.reply("GET", "/v2/branches/list", Reply.json({"branches": [
        {"projectId": "m" + NAME, "name": "main", "slug": "m", "parentId": None, "sourceId": None},
        {"projectId": "d", "name": NAME, "slug": "d", "parentId": "m" + NAME, "sourceId": None}]}))
    return ["branch", "-r", standin.read_key, "list"], 0


def branch_analysis(standin, workdir):
    standin.reply("POST", "/v2/branches/analysis", Reply.json(analysis(
        missingTranslationsCount={"5": 2}, createdLangs=[5], createdFiles=[NAME])))
    return ["branch", "-r", standin.read_key, "-w", standin.write_key, "analyze", "dev", "main"], 0


def branch_conflicts(standin, workdir):
    conflict = {"sourceId": "s" + NAME, "targetId": "t", "file": NAME, "sourceValue": "a", "targetValue": "b",
                "langId": 5, "key": NAME}
    standin.reply("POST", "/v2/branches/conflicts", Reply.json(analysis(conflictingTranslations=[conflict])))
    return ["branch", "-r", standin.read_key, "-w", standin.write_key, "conflicts", "dev", "main"], 127


def branch_failures(standin, workdir):
    failure = {"sourceId": "s", "targetId": "t" + NAME, "file": NAME, "langId": 5, "key": NAME, "reason": "r",
               "base": False}
    standin.reply("POST", "/v2/branches/failures", Reply.json(analysis(failedTranslations=[failure])))
    return ["branch", "-r", standin.read_key, "-w", standin.write_key, "failures", "dev", "main"], 127


def file_list(standin, workdir):
    standin.reply("GET", "/v2/files/list", Reply.json([
        {"shaId": NAME, "pathId": 1, "typeId": 2, "path": NAME, "library": NAME, "name": NAME,
         "zipCdnUri": "p/" + NAME + ".zip"}]))
    return ["file", "-r", standin.read_key, "list"], 0


def languages_table(standin, workdir):
    standin.reply("GET", "/v2/languages", Reply.json([
        {"id": 1, "isSource": True, "code": NAME, "name": "n", "total": 1, "review": 0, "current": 1,
         "sourceChanged": 0, "needImprovement": 0, "published": True}]))
    return ["languages", "-r", standin.read_key], 0


# Names from the file system and the command line.
def upload_listing(standin, workdir):
    (workdir / "locales").mkdir()
    (workdir / "locales" / (NAME + ".json")).write_text("{}")
    write_keys_config(workdir, standin, upload={"type": "json", "files": [
        {"pattern": "locales/*.json", "lang": "en", "path": "${path}", "file": "${file}"}]})
    standin.reply("POST", "/v2", Reply.envelope_ok("/projects/p"))
    return ["upload", "--simulate"], 0


def print_operation(standin, workdir):
    (workdir / "locales").mkdir()
    (workdir / "locales" / (NAME + ".json")).write_text("{}")
    write_keys_config(workdir, standin, transformations=[
        {"name": ":upload:show", "source": "${file}", "operations": ["print:File:%space%"]}],
        upload={"type": "json", "files": [{"pattern": "locales/*.json", "lang": "en"}]})
    return ["upload", "--simulate"], 0


def upload_parameters(standin, workdir):
    (workdir / NAME).mkdir()
    (workdir / NAME / "en.json").write_text("{}")
    write_keys_config(workdir, standin, upload={"type": "json", "folder": NAME, "files": [
        {"pattern": "*.json", "lang": "en", "group": NAME}]})
    return ["upload", "--simulate", NAME], 0


def upload_base_folder(standin, workdir):
    write_keys_config(workdir, standin, upload={"type": "json", "folder": NAME, "files": [{"pattern": "*.json"}]})
    return ["upload"], 30


def download_base_folder(standin, workdir):
    write_keys_config(workdir, standin, download={"folder": NAME, "files": [{"output": "${file}"}]})
    return ["download"], 40


def configuration_box(standin, workdir):
    (workdir / NAME).write_text("[1]")
    return ["list", "-c", NAME, "-r", standin.read_key], 50


def key_file_box(standin, workdir):
    (workdir / NAME).write_text("[1]")
    write_keys_config(workdir, standin)
    return ["list", "-k", NAME], 50


def missing_read_key(standin, workdir):
    (workdir / NAME).write_text("{}")
    return ["list", "-c", NAME], 50


def usage_error(standin, workdir):
    return ["list", "-k", "missing-" + NAME], 1


def argument_file(standin, workdir):
    (workdir / NAME).write_text("'unterminated")
    return ["@" + NAME], 1


def dump_saved_to(standin, workdir):
    write_keys_config(workdir, standin)
    standin.reply("GET", "/v2/dump/phrases", Reply.text("{}"))
    return ["dump", NAME], 0


# Names in the program's failures and in its reports of a whole run.
def configuration_reason(standin, workdir):
    write_keys_config(workdir, standin, download={"files": [{"k" + NAME: 1}]})
    return ["download"], 50


def configuration_reason_traced(standin, workdir):
    args, status = configuration_reason(standin, workdir)
    return args + ["--allow-exceptions"], status


def upload_missing_group(standin, workdir):
    write_keys_config(workdir, standin, upload={"type": "json", "files": [{"pattern": "*.json", "lang": "en"}]})
    return ["upload", NAME, "--failOnMissingGroups"], 30


def upload_known_sources(standin, workdir):
    (workdir / "locales").mkdir()
    (workdir / "locales" / "de.json").write_text("{}")
    write_keys_config(workdir, standin, upload={"type": "json", "files": [{"pattern": "locales/de.json", "lang": "de"}]})
    standin.reply("GET", "/v2/project", Reply.json(project([file_entry("f-1", "p/x", "en", module=NAME)])))
    return ["upload"], 71


def upload_duplicates(standin, workdir):
    (workdir / "locales").mkdir()
    for name in ("a.json", "b.json"):
        (workdir / "locales" / name).write_text("{}")
    write_keys_config(workdir, standin, upload={"type": "json", "files": [
        {"pattern": "locales/*.json", "lang": "en", "file": "x.json", "module": NAME}]})
    return ["upload"], 71


def batch_language(standin, workdir):
    standin.reply("GET", "/v2/phrases/languages", Reply.json([
        {"id": 1, "isSource": True, "code": NAME, "name": "n", "total": 1, "review": 0, "current": 1,
         "sourceChanged": 0, "needImprovement": 0, "published": True}]))
    return ["batch", "-w", standin.write_key, "approve", "--lang", "x" + NAME], 60


# The download's cases, each run in both modes.
def download_rules(standin, workdir, files, download=None, **top):
    standin.project = android_project()
    write_keys_config(workdir, standin, download={"files": files, **(download or {})}, **top)


def unknown_condition(standin, workdir):
    download_rules(standin, workdir, [{"conditions": [NAME + ": x"], "output": "${file}"}])
    return ["download"], 10


def unknown_transformation(standin, workdir):
    download_rules(standin, workdir, [{"output": "${v}"}],
                   transformations=[{"name": "v", "source": "x", "operations": [NAME]}])
    return ["download"], 21


def invalid_language_code(standin, workdir):
    download_rules(standin, workdir, [{"output": "${file}"}], download={"langAliases": {"de": "de-" + NAME}})
    return ["download"], 40


def overwritten_files(standin, workdir):
    download_rules(standin, workdir, [{"output": "values/strings.xml"}])
    standin.project.files[0].module = NAME
    return ["download"], 0


# Quiet, the download does not warn of a missing group at all.
def download_missing_group(standin, workdir):
    download_rules(standin, workdir, [{"output": "${file}"}])
    return ["download", NAME], 0


def download_missing_group_refused(standin, workdir):
    download_rules(standin, workdir, [{"output": "${file}"}])
    return ["download", NAME, "--failOnMissingGroups"], 30


def in_both_download_modes(cases):
    both = []
    for case in cases:
        def quiet(standin, workdir, case=case):
            args, status = case(standin, workdir)
            return args + ["-q"], status
        quiet.__name__ = case.__name__ + "_q"
        both += [case, quiet]
    return both


CASES = [project_list, cdn_list, tag_list, branch_list, branch_analysis, branch_conflicts, branch_failures, file_list,
         languages_table, upload_listing, print_operation, upload_parameters, upload_base_folder, download_base_folder,
         configuration_box, key_file_box, missing_read_key, usage_error, argument_file, dump_saved_to,
         configuration_reason, configuration_reason_traced, upload_missing_group, upload_known_sources,
         upload_duplicates, batch_language, download_missing_group] + in_both_download_modes([
             unknown_condition, unknown_transformation, invalid_language_code, overwritten_files,
             download_missing_group_refused])


# Condition and transformation names are shown in lower case.
LOWER_CASED = ("unknown_condition", "unknown_transformation")


@pytest.mark.parametrize("env", [{}, QUIET], ids=["colours", "quiet"])
@pytest.mark.parametrize("case", CASES, ids=[case.__name__ for case in CASES])
def test_a_name_from_outside_stays_on_its_line(parlento, standin, workdir, case, env):
    args, status = case(standin, workdir)
    if args[0].startswith("@"):
        result = parlento(*args, env=env)
    else:
        result = parlento(args[0], "-u", standin.url, *args[1:], env=env)
    assert result.status == status, result
    shown = COLOUR.sub("", result.stdout + result.stderr)
    expected, injected = SHOWN, INJECTED
    if case.__name__.startswith(LOWER_CASED):
        expected, injected = SHOWN.lower(), INJECTED.lower()
    assert expected in shown, result
    lines = shown.split("\n")
    assert not any(text.startswith(injected) for text in lines), result
    assert "\t" not in shown, result


# The download's listing and messages. A reply's language code is put together from its language, region and
# script (the region upper-cased); a tag or branch word of the command line is sent as a header, which may hold a
# tab but never a line feed. Each case gives the arguments and the whole lines it prints one by one and with -q.
REGION = "AT\tX\nSUCCESS"
CODE = "de-" + REGION
CODE_SHOWN = "de-AT\\u0009X\\u000aSUCCESS"
TAB_WORD = "dev\tx"
TAB_SHOWN = "dev\\u0009x"
ANDROID_OUTPUT = [{"output": "${path}-${langAndroidRes}/${file}"}]


def serve_german_as_code(standin, **entry):
    """The Android project, its German entry with the region REGION (and `entry`'s fields)."""
    standin.project = android_project()

    def edit(description, _records):
        for item in description["files"]:
            if item["language"] == "de":
                item.update(region=REGION, **entry)

    serve_snapshot(standin, edit)


def listed_and_excluded(standin, workdir):
    serve_german_as_code(standin)
    write_config(workdir, {"excludedLangs": [CODE], "files": ANDROID_OUTPUT})
    return [], [f"File: strings.xml [{CODE_SHOWN}]", f"Skipping excluded language `{CODE_SHOWN}`."], []


def source_language(standin, workdir):
    serve_german_as_code(standin)
    standin.project.base_lang = CODE
    write_config(workdir, {"files": ANDROID_OUTPUT})
    return [], [f"Skipping the source language `{CODE_SHOWN}`. It's not included by option "
                "`download.includeSourceLang`."], []


def plural_rule(standin, workdir):
    serve_german_as_code(standin, langPluralJs="n n")
    write_config(workdir, {"metadataFileJs": "lang.js", "excludedLangs": [CODE], "files": ANDROID_OUTPUT})
    return [], [f"The plural rule of language `{CODE_SHOWN}` is not a plain plural expression; the metadata module "
                "uses undefined in its place."], []


def branch_word(standin, workdir):
    standin.project = android_project()
    write_config(workdir, {"files": ANDROID_OUTPUT})
    return ["-b", TAB_WORD], [f"Using branch `{TAB_SHOWN}`..."], [f"Using branch `{TAB_SHOWN}`..."]


def tag_word(standin, workdir):
    standin.project = android_project()
    write_config(workdir, {"files": ANDROID_OUTPUT})
    return ["-t", TAB_WORD], [f"Downloading data for `{TAB_SHOWN}`..."], []


DOWNLOAD_CASES = [listed_and_excluded, source_language, plural_rule, branch_word, tag_word]


@pytest.mark.parametrize("case", DOWNLOAD_CASES, ids=[case.__name__ for case in DOWNLOAD_CASES])
def test_a_name_in_the_downloads_listing_and_messages_stays_on_its_line(parlento, standin, workdir, case):
    args, one_by_one, quiet = case(standin, workdir)
    for mode, expected in (([], one_by_one), (["-q"], quiet)):
        result = download(parlento, standin, *args, *mode)
        assert result.status == 0, (mode, result)
        lines = (result.stdout + result.stderr).split("\n")
        assert all(text in lines for text in expected), (mode, result)
        assert not any(text.startswith("SUCCESS") for text in lines), (mode, result)
        assert "\t" not in result.stdout + result.stderr, (mode, result)


def test_the_tag_and_branch_words_of_ios_stay_on_their_line(parlento, standin, workdir):
    standin.check_keys = False
    result = parlento("ios", "-u", standin.url, "-r", "RK", "-b", TAB_WORD, "-t", TAB_WORD, "-o", "x.ios", env=QUIET)
    assert result.status == 0, result
    assert result.stdout == (f"\nUsing branch `{TAB_SHOWN}`...\n\nDownloading data for `{TAB_SHOWN}`...\n\n"
                             "Initial data for iOS downloaded and stored.\n"), result
