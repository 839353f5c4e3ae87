"""End-to-end tests of `branch analyze`, `conflicts`, `failures` and `merge`: the request built from the options,
the key each needs, the printed reports and exit code 127."""

from __future__ import annotations

import pytest

from proportion import TENFOLD, assert_in_proportion, processor_seconds
from service.standin import Reply

WEB = "https://app.parlento.example"
W = "write-key-456"
R = "read-key-123"
RULE = "-" * 80


def analysis(**fields):
    record = {
        "sourceProjectId": "sp", "targetProjectId": "tp", "sourceProjectLang": 1, "targetProjectLang": 99,
        "missingPhrasesCount": {}, "missingTranslationsCount": {}, "transferTranslationsCount": {},
        "conflictingTranslationsCount": {}, "resolvedFromSourceCount": {}, "resolvedFromTargetCount": {},
        "failedTranslationsCount": {}, "equalTranslationsCount": {}, "deprecatedMissingCount": 0,
        "createdFiles": [], "createdLangs": [], "langNames": {"5": "German", "6": "czech", "7": "Czech"},
    }
    record.update(fields)
    return record


def run(parlento, standin, *args, keys=("-r", R, "-w", W), colors=False, timeout=60):
    return parlento("branch", *([] if colors else ["--no-colors"]), "-u", standin.url, *keys, *args, timeout=timeout)


@pytest.mark.parametrize("args, route, key, body", [
    (["analyze", "dev", "main"], "/v2/branches/analysis", R, {"branch1": "dev", "branch2": "main"}),
    (["conflicts", "--strategy", "source", "dev", "main"], "/v2/branches/conflicts", R,
     {"branch1": "dev", "branch2": "main", "resolveConflicts": "source"}),
    (["failures", "--strategy", "time-bidi", "dev", "main"], "/v2/branches/failures", W,
     {"branch1": "dev", "branch2": "main"}),
    (["merge", "--strategy", "reference", "dev", "main"], "/v2/branches/merge", W,
     {"branch1": "dev", "branch2": "main", "forceConflicts": False}),
    (["merge", "--strategy", "time-bidi", "--no-new-keys", "--no-new-files", "--no-new-langs", "--conflicts-only",
      "--skip-existing", "--deprecate-missing", "--dont-report-conflicts", "--langs", " cs , de ",
      "--keys", "a,,b", "dev", "main"], "/v2/branches/merge", W,
     {"branch1": "dev", "branch2": "main", "conflictsOnly": True, "timeBasedConflicts": True,
      "timeBasedBidirectional": True, "skipExisting": True, "createFiles": False, "createPhrases": False,
      "createLangs": False, "deprecateMissing": True, "dontReportConflicts": True, "langs": ["cs", "de"],
      "phrases": ["a", "", "b"]}),
    (["analyze", "--langs", "   ", "--strategy", "target", "dev", "main"], "/v2/branches/analysis", R,
     {"branch1": "dev", "branch2": "main", "resolveConflicts": "target"}),
])
def test_request_body_key_and_path(parlento, standin, workdir, args, route, key, body):
    reply = Reply.envelope_ok("Merged.") if route.endswith("merge") else Reply.json(analysis())
    standin.reply("POST", route, reply)
    result = run(parlento, standin, *args)
    assert result.status == 0, result
    request = standin.last(route, "POST")
    assert request.key == key
    assert request.raw_query == ""
    assert request.json == body
    assert list(request.json) == list(body), "keys in record order"


@pytest.mark.parametrize("op, route", [("analyze", "analysis"), ("conflicts", "conflicts"),
                                       ("failures", "failures"), ("merge", "merge")])
def test_async_adds_the_query_to_every_operation(parlento, standin, workdir, op, route):
    standin.reply("POST", f"/v2/branches/{route}", Reply.json(analysis()))
    result = run(parlento, standin, op, "--async", "a", "b")
    assert result.status == 0, result
    assert standin.last(f"/v2/branches/{route}").raw_query == "async=true"


def test_merge_prints_the_first_field_and_never_fails_on_its_report(parlento, standin, workdir):
    standin.reply("POST", "/v2/branches/merge", Reply.envelope_ok("Merged 3 items.", "more"))
    result = run(parlento, standin, "merge", "--no-fail-on-conflicts", "a", "b", colors=True)
    assert result.status == 0, result
    assert result.stdout.endswith("\nProcessing...\n\n\x1b[1m\x1b[32mMerged 3 items.\x1b[0m\x1b[0m\n"), result.stdout
    standin.reply("POST", "/v2/branches/merge", Reply.text("not an envelope"))
    result = run(parlento, standin, "merge", "a", "b")
    assert result.status == 0
    assert result.stdout.endswith("\nProcessing...\n\n"), result.stdout


def test_analysis_report(parlento, standin, workdir):
    standin.reply("POST", "/v2/branches/analysis", Reply.json(analysis(
        conflictingTranslationsCount={"6": 1, "7": 2, "42": 0},
        transferTranslationsCount={"5": 4},
        createdLangs=[5, 42, 7],
        createdFiles=["b.json", "B.json", "a.json"],
        equalTranslationsCount={"5": 10},
        deprecatedMissingCount=3,
    )))
    result = run(parlento, standin, "analyze", "a", "b")
    assert result.status == 127, result
    expected = "\n".join([
        "Processing...", "",
        "Conflicting Translations",
        " ├─ null: 0", " ├─ Czech: 2", " └─ czech: 1", "",
        "Updated Translations", " └─ German: 4", "",
        "New Languages", " ├─ Czech", " └─ German", "",
        "New Files", " ├─ B.json", " ├─ a.json", " └─ b.json", "",
        "Matching Translations", " └─ German: 10", "",
        "Deprecated Keys: 3", ""])
    assert result.stdout.endswith(expected), result.stdout


@pytest.mark.parametrize("fields, options, status", [
    ({"conflictingTranslationsCount": {"5": 0}}, [], 127),
    ({"conflictingTranslationsCount": {"5": 0}}, ["--no-fail-on-conflicts"], 0),
    ({"failedTranslationsCount": {"5": 2}}, ["--no-fail-on-conflicts"], 127),
    ({"failedTranslationsCount": {"5": 2}}, ["--no-fail-on-failures"], 0),
    ({}, [], 0),
])
def test_analysis_exit_code(parlento, standin, workdir, fields, options, status):
    standin.reply("POST", "/v2/branches/analysis", Reply.json(analysis(**fields)))
    result = run(parlento, standin, "analyze", *options, "a", "b")
    assert result.status == status, result
    assert result.stderr == ""


def test_conflicts_report_and_exit_code(parlento, standin, workdir):
    conflict = {"sourceId": "s1", "targetId": "t1", "file": "app.json", "sourceValue": "$#NULL#$",
                "targetValue": "  old $#NO#$new$#CL#$ end ", "langId": 7, "key": "title"}
    standin.reply("POST", "/v2/branches/conflicts", Reply.json(analysis(conflictingTranslations=[conflict])))
    result = run(parlento, standin, "conflicts", "a", "b")
    assert result.status == 127, result
    expected = "\n".join([
        "Processing...", "", RULE, "",
        "s1 -- app.json -- [Czech] -- title", "",
        f"Source: {WEB}/p/sp/phrases/7/edit/s1", "{empty}", "",
        f"Target: {WEB}/p/tp/phrases/7/edit/t1", "old new end", "", RULE, "", ""])
    assert result.stdout.endswith(expected), result.stdout

    result = run(parlento, standin, "conflicts", "--no-fail-on-conflicts", "a", "b", colors=True)
    assert result.status == 0
    assert "\x1b[35mold \x1b[0m\x1b[33mnew\x1b[0m\x1b[35m end\x1b[0m\n" in result.stdout, result.stdout


def test_failures_report_links_base_failures_to_the_target_language(parlento, standin, workdir):
    failures = [
        {"sourceId": "s1", "targetId": "t1", "file": "f", "langId": 5, "key": "k", "reason": " bad $#NO#$x$#CL#$",
         "base": True},
        {"sourceId": "s2", "targetId": "t2", "file": "f", "langId": 77, "key": "k2", "reason": "r", "base": False},
    ]
    standin.reply("POST", "/v2/branches/failures", Reply.json(analysis(failedTranslations=failures)))
    result = run(parlento, standin, "failures", "a", "b")
    assert result.status == 127, result
    assert standin.last("/v2/branches/failures").key == W
    expected = "\n".join([
        "Processing...", "", RULE, "", "s1 -- f -- [German] -- k",
        f"Source: {WEB}/p/sp/phrases/5/edit/s1", f"Target: {WEB}/p/tp/phrases/99/edit/t1", " bad x",
        "", RULE, "", "s2 -- f -- [null] -- k2",
        f"Source: {WEB}/p/sp/phrases/77/edit/s2", f"Target: {WEB}/p/tp/phrases/77/edit/t2", "r",
        "", RULE, "", ""])
    assert result.stdout.endswith(expected), result.stdout
    result = run(parlento, standin, "failures", "--no-fail-on-failures", "a", "b")
    assert result.status == 0


@pytest.mark.parametrize("op, text", [("conflicts", "No conflicts found."), ("failures", "No failures found.")])
def test_empty_lists(parlento, standin, workdir, op, text):
    standin.reply("POST", f"/v2/branches/{op}", Reply.json(analysis()))
    result = run(parlento, standin, op, "a", "b")
    assert result.status == 0, result
    assert result.stdout.endswith(f"\nProcessing...\n\n{text}\n"), result.stdout


@pytest.mark.parametrize("op, keys", [("analyze", ("-w", W)), ("conflicts", ("-w", W)), ("failures", ("-r", R)),
                                      ("merge", ("-r", R))])
def test_each_operation_requires_its_key(parlento, standin, workdir, op, keys):
    result = run(parlento, standin, op, "a", "b", keys=keys)
    assert result.status == 50, result
    assert "Processing..." not in result.stdout
    assert standin.requests == []


@pytest.mark.parametrize("reply, status, text", [
    (Reply.status_only(401), 60, "Authorization failed! Check your read and write keys."),
    (Reply.envelope_error("No such branch."), 1, "No such branch."),
    (Reply.json({"sourceProjectId": "x"}), 90, "sourceProjectLang"),
])
def test_reply_failures(parlento, standin, workdir, reply, status, text):
    standin.reply("POST", "/v2/branches/analysis", reply)
    result = run(parlento, standin, "analyze", "a", "b")
    assert result.status == status, result
    assert text in result.stdout


@pytest.mark.parametrize("args", [
    ["analyze", "--strategy", "Skip", "a", "b"], ["merge", "a"], ["conflicts", "-w", W, "a", "b"],
])
def test_usage_errors(parlento, standin, workdir, args):
    result = run(parlento, standin, *args)
    assert result.status == 1, result
    assert standin.requests == []
    if "Skip" in args:
        assert "The value must be one of: `skip`, `reference`, `time`, `time-bidi`, `source`, `target`." in result.stderr


def test_hidden_options_follow_the_operation(parlento):
    merge_help = parlento("branch", "merge", "--help").stdout
    analyze_help = parlento("branch", "analyze", "--help").stdout
    assert "--no-fail-on-conflicts" not in merge_help and "--async" in merge_help
    assert "--dont-report-conflicts" in merge_help
    assert "--no-fail-on-conflicts" in analyze_help and "--async" not in analyze_help
    assert "--dont-report-conflicts" not in analyze_help


def test_a_large_analysis_is_read_in_time_in_proportion(parlento, standin, workdir):
    def analyze(scale):
        last = 40_000 * scale - 1
        names = {str(i): f"L{i:06}" for i in range(last + 1)}
        files = [f"f{i:05}.json" for i in range(3_000 * scale)]
        standin.reply("POST", "/v2/branches/analysis", Reply.json(analysis(
            langNames=names, createdFiles=files + files, createdLangs=[last, 7, last],
            equalTranslationsCount={str(i): i for i in range(2_000 * scale)})))
        result, seconds = processor_seconds(lambda: run(parlento, standin, "analyze", "a", "b"))
        assert result.status == 0, result.stderr
        out = result.stdout
        assert f"New Languages\n ├─ L000007\n └─ L{last:06}\n\nNew Files\n ├─ f00000.json\n" in out
        assert out.count(".json\n") == len(files)
        counted = 2_000 * scale
        tail = f" ├─ L{counted - 2:06}: {counted - 2}\n └─ L{counted - 1:06}: {counted - 1}\n"
        assert out.endswith(tail), out[-200:]
        return seconds

    tenth = analyze(1)
    assert_in_proportion(analyze(10), tenth, TENFOLD, "An analysis of 400,000 languages")


def test_counts_past_32_bits_are_printed_in_full(parlento, standin, workdir):
    standin.reply("POST", "/v2/branches/analysis", Reply.json(analysis(
        equalTranslationsCount={"5": 3_000_000_000, "6": 2}, deprecatedMissingCount=2 ** 40)))
    result = run(parlento, standin, "analyze", "a", "b")
    assert result.status == 0, result
    assert result.stdout.endswith("Matching Translations\n ├─ German: 3000000000\n └─ czech: 2\n\n"
                                  "Deprecated Keys: 1099511627776\n"), result.stdout
