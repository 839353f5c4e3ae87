"""The `batch` group end to end: its subcommands' checks, the requests they send and what they print."""

from __future__ import annotations

import time

import pytest

from service.standin import Reply

QUIET = {"_PARLENTO_QUIET": "1"}  # no banner, no colours, no spinner; errors on standard error


def run_batch(parlento, standin, *args, global_args=(), env=QUIET):
    return parlento("batch", "-u", standin.url, "-w", standin.write_key, *global_args, *args, env=env)


@pytest.mark.parametrize("args, path, query, headers", [
    (["approve", "--lang", "de"], "/v2/phrases/approve",
     "type=all:latest&newOnly=false&processApproved=false&deprecated=false&hidden=false",
     {"X-Parlento-Lang": "2"}),
    (["approve", "--lang", "pt-BR", "--type", "human:single", "--all-versions", "--process-approved",
      "--hidden", "--deprecated", "--phrases", "7,8"], "/v2/phrases/approve",
     "type=human:single&newOnly=false&processApproved=true&deprecated=true&hidden=true",
     {"X-Parlento-Lang": "3", "X-Parlento-Phrases": "7,8"}),
    (["translate", "--lang", "de", "--engine", "deepl"], "/v2/phrases/translate",
     "engine=deepl&review=true&sourceChanged=false&existingTranslation=false&deprecated=false&hidden=false",
     {"X-Parlento-Lang": "2"}),
    (["translate", "--lang", "de", "--engine", "google", "--source-lang", "en", "--approve", "--phrases", "1,2"],
     "/v2/phrases/translate",
     "engine=google&review=false&sourceChanged=false&existingTranslation=false&sourceLang=1&phrases=1,2"
     "&deprecated=false&hidden=false",
     {"X-Parlento-Lang": "2"}),
    (["tm", "--lang", "de", "--source-projects", "12,34", "--external-only", "--waiting-for-review"],
     "/v2/phrases/qavo",
     "review=true&sourceProjects=12,34&allSources=false&externalOnly=true&existingTranslation=true"
     "&deprecated=false&hidden=false",
     {"X-Parlento-Lang": "2"}),
], ids=["approve-defaults", "approve-all-options", "translate", "translate-source-lang", "tm"])
def test_subcommand_starts_its_operation_and_polls_it(parlento, standin, workdir, args, path, query, headers):
    result = run_batch(parlento, standin, *args)
    assert result.status == 0, result
    start = standin.last(path, "PUT")
    assert start is not None, result
    assert start.raw_query == query
    assert start.key == standin.write_key
    assert start.body == b""
    for name, value in headers.items():
        assert start.headers[name] == value
    if "X-Parlento-Phrases" not in headers:
        assert "X-Parlento-Phrases" not in start.headers
    assert "X-Parlento-Branch" not in start.headers
    routes = [(r.method, r.route) for r in standin.requests]
    lookups = 2 if "--source-lang" in args else 1
    assert routes == [("GET", "/v2/phrases/languages")] * lookups + [("PUT", path),
                                                                     ("GET", "/v2/phrases/result/op-1")]


def test_approve_prints_progress_and_summary(parlento, standin, workdir):
    standin.batch_final = {"processed": 120, "errors": 0, "skipped": 3, "lastError": "Phrase 9 failed"}
    result = run_batch(parlento, standin, "approve", "--lang", "de")
    assert result.status == 0, result
    assert result.stdout == (
        "\nResolving language...\n\nApproving translations for 'de'...\n\n"
        "Operation started. Waiting for completion...\n\n"
        "Approve completed: 120 processed, 0 errors, 3 skipped.\n\nLast error: Phrase 9 failed\n")


def test_polls_about_once_a_second_until_finished(parlento, standin, workdir):
    standin.batch_statuses = ["running", "queued", "finished"]
    result = run_batch(parlento, standin, "tm", "--lang", "de")
    assert result.status == 0, result
    polls = standin.find("/v2/phrases/result/op-1", "GET")
    assert len(polls) == 3
    for earlier, later in zip(polls, polls[1:]):
        assert later.time - earlier.time >= 0.9
    assert all("X-Parlento-Branch" not in poll.headers for poll in polls)
    assert result.stdout.endswith("Translation memory completed: 12 processed, 0 errors, 3 skipped.\n\n")


def test_group_branch_and_keys_reach_the_operation(parlento, standin, workdir):
    (workdir / "parlento.json").write_text('{"branch": "from-config"}')
    (workdir / "keys.json").write_text('{"writeKey": "%s", "readKey": "r"}' % standin.write_key)
    result = parlento("batch", "-u", standin.url, "-k", "keys.json", "-b", "release",
                      "translate", "--lang", "de", "--engine", "parlentoAi", env=QUIET)
    assert result.status == 0, result
    assert "Using branch `release`..." in result.stdout
    assert all(r.headers.get("X-Parlento-Branch") == "release"
               for r in standin.requests if not r.route.startswith("/v2/phrases/result/"))
    assert standin.last("/v2/phrases/translate").key == standin.write_key


def test_configured_branch_is_used_without_the_option(parlento, standin, workdir):
    (workdir / "parlento.json").write_text('{"branch": "from-config"}')
    result = run_batch(parlento, standin, "approve", "--lang", "de")
    assert result.status == 0, result
    assert standin.last("/v2/phrases/approve").headers["X-Parlento-Branch"] == "from-config"


def test_local_endpoint_from_the_group(parlento, standin, workdir):
    result = parlento("batch", "--local", str(standin.port), "-w", standin.write_key,
                      "approve", "--lang", "de", env=QUIET)
    assert result.status == 0, result
    assert standin.last("/v2/phrases/approve").prefix == "/api/connect/cli"


@pytest.mark.parametrize("args, message", [
    (["approve"], "Please provide a language using --lang"),
    (["approve", "--lang", "  "], "Please provide a language using --lang"),
    (["approve", "--lang", "de", "--type", "ALL:LATEST"],
     "Type must be: 'all:single', 'all:latest', 'all:qrt', 'all:human', 'human:single', 'human:latest', "
     "'human:qrt', 'human:human', 'qrt:single', 'qrt:latest', 'qrt:qrt', 'qrt:human'"),
    (["translate", "--lang", "de"], "Please provide an engine using --engine"),
    (["translate", "--lang", "de", "--engine", "DeepL"],
     "Invalid engine 'DeepL'. Allowed: google, amazon, azure, deepl, parlentoAi"),
    (["tm", "--lang", "de", "-b", "release"], "-b"),
], ids=["no-lang", "blank-lang", "type-case", "no-engine", "engine-case", "global-option-after-subcommand"])
def test_usage_errors_send_nothing(parlento, standin, workdir, args, message):
    result = run_batch(parlento, standin, *args)
    assert result.status == 1, result
    assert message in result.stderr
    assert standin.requests == []


def test_help_hides_deprecated(parlento, workdir):
    for name in ("approve", "translate", "tm"):
        result = parlento("batch", name, "--help", env=QUIET)
        assert result.status == 0, result
        assert "--hidden" in result.stdout and "--deprecated" not in result.stdout
    result = parlento("batch", "--help", env=QUIET)
    assert "Batch operations on phrases" in result.stdout
    for name in ("approve", "translate", "tm"):
        assert name in result.stdout


@pytest.mark.parametrize("script, status, message", [
    ({"PUT": Reply.json({"result": False, "message": "Operation already running"})}, 1,
     "Operation already running"),
    ({"PUT": Reply.json({"result": False})}, 1, "Approve operation failed."),
    ({"PUT": Reply.json({"result": True})}, 90, "Error 90 occurred but more information is not provided."),
    ({"PUT": Reply.text("not json")}, 90, ""),
    ({"PUT": Reply.status_only(409)}, 60, "Another import process in progress."),
    ({"GET": Reply.json({"resultId": "op-1", "status": "unknown"})}, 60,
     "Operation result not found or expired (id: op-1)"),
], ids=["refused", "refused-without-message", "no-id", "malformed", "status-409", "unknown-operation"])
def test_service_failures(parlento, standin, workdir, script, status, message):
    if "PUT" in script:
        standin.reply("PUT", "/v2/phrases/approve", script["PUT"])
    if "GET" in script:
        standin.reply("GET", "/v2/phrases/result/", script["GET"], prefix=True)
    result = run_batch(parlento, standin, "approve", "--lang", "de")
    assert result.status == status, result
    assert message in result.stderr
    assert "completed" not in result.stdout
    if "PUT" in script:
        assert not any(r.route.startswith("/v2/phrases/result/") for r in standin.requests)


def test_refusal_with_empty_message_prints_nothing(parlento, standin, workdir):
    standin.reply("PUT", "/v2/phrases/approve", Reply.json({"result": False, "message": ""}))
    result = run_batch(parlento, standin, "approve", "--lang", "de")
    assert result.status == 1, result
    assert result.stderr == ""


def test_unknown_languages_stop_before_the_start(parlento, standin, workdir):
    result = run_batch(parlento, standin, "approve", "--lang", "DE")
    assert result.status == 60, result
    assert "Language 'DE' not found in the project. Available languages: en, de, pt-BR" in result.stderr
    result = run_batch(parlento, standin, "translate", "--lang", "de", "--engine", "azure", "--source-lang", "xx")
    assert result.status == 60, result
    assert "Language 'xx' not found in the project." in result.stderr
    assert [r.method for r in standin.requests] == ["GET", "GET", "GET"]


def test_missing_write_key_sends_nothing(parlento, standin, workdir):
    result = parlento("batch", "-u", standin.url, "-r", standin.read_key, "approve", "--lang", "de", env=QUIET)
    assert result.status == 50, result
    assert "Please provide writeKey in your configuration file `parlento.json`, in key file or on the command line." \
        in result.stderr
    assert standin.requests == []


def test_group_without_subcommand_prints_its_help(parlento, workdir):
    result = parlento("batch", env=QUIET)
    assert result.status == 0, result
    assert "approve" in result.stdout and "translate" in result.stdout and "tm" in result.stdout


def test_spinner_turns_while_waiting_with_colours_on(parlento, standin, workdir):
    standin.batch_statuses = ["running", "finished"]
    result = run_batch(parlento, standin, "approve", "--lang", "de", env=None)
    assert result.status == 0, result
    waiting = result.stdout.split("Operation started. Waiting for completion...")[1]
    assert " Working..." in waiting and "\r" in waiting
    assert "\x1b[32mApprove completed: 12 processed, 0 errors, 3 skipped.\x1b[0m" in waiting
