"""A name from outside the program (a reply's field, a file or folder name, a word of the command line) stays on the
line it is put into: its tab and line feed are shown as "\\u0009" and "\\u000a", so that it cannot add a line of
its own such as "Done. …" to what the program prints. Names without such characters print exactly as before (the
other suites check that text)."""

from __future__ import annotations

import json
import re

import pytest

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


CASES = [project_list, cdn_list, tag_list, branch_list, branch_analysis, branch_conflicts, branch_failures, file_list,
         languages_table, upload_listing, upload_parameters, upload_base_folder, download_base_folder,
         configuration_box, key_file_box, missing_read_key, usage_error, argument_file, dump_saved_to]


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
    assert SHOWN in shown, result
    lines = shown.split("\n")
    assert not any(text.startswith(INJECTED) for text in lines), result
    assert "\t" not in shown, result
