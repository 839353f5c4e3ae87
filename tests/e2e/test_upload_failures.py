"""End-to-end failures of `parlento upload`: their texts, exit codes, and that nothing is
posted when the run stops before the transfer."""

from __future__ import annotations

import errno
import json
import os
import random

import pytest

from preload_helpers import build_preload
from service.standin import Reply
from service.upload_support import entries
from upload_helpers import QUIET, configure, upload

DOCS = "https://docs.parlento.example/cli/upload#existing-translations"
ADVICE = (f"Read more information about uploading existing translations: {DOCS}\n"
          "If you are sure that your configuration is correct, you can force upload by --force option.")


def no_post(standin) -> bool:
    return standin.find("/v2", "POST") == []


def test_no_files_found_ends_with_code_2(parlento, standin, fixture_copy, workdir):
    fixture_copy("upload_json")
    configure(workdir, [{"pattern": "missing/*.json", "lang": "en"}])
    result = upload(parlento, standin)
    assert result.status == 2, result
    assert result.stdout.endswith("  - folder: .\n\nProcessing files...\n\nNo files found.\n\n")
    assert result.stderr == ""
    assert standin.requests == []


def test_missing_group_with_fail_flag_collects_and_sends_nothing(parlento, standin, fixture_copy):
    fixture_copy("upload_json")
    result = upload(parlento, standin, "beta", "--failOnMissingGroups")
    assert result.status == 30, result
    assert result.stderr == "\nNone of the groups (beta) is defined in your configuration file.\n"
    assert result.stdout == ""
    assert standin.requests == []


def test_the_same_file_twice_without_force_ends_with_code_30(parlento, standin, fixture_copy, workdir):
    fixture_copy("upload_json")
    configure(workdir, [{"pattern": "locales/de.json", "lang": "de"},
                        {"pattern": "locales/*.json", "lang": "${autodetectLang}", "path": "copy"}],
              type="json")
    result = upload(parlento, standin)
    assert result.status == 30, result
    assert result.stderr == ("\nFile `./locales/de.json` is contained multiple times! Probably, it's contained "
                             "in more groups.\n")
    # The failing file's lines come last.
    assert result.stdout.endswith("locales/de.json\n(path: copy, file: file.json, lang: de, type: json)\n\n")
    assert standin.requests == []


def test_a_translation_without_source_is_refused_unless_forced(parlento, standin, fixture_copy, workdir):
    fixture_copy("upload_json")
    configure(workdir, [{"pattern": "locales/de.json", "lang": "de", "path": "locales"}])
    message = ("You are attempting to upload a translation without source language for given parameters.\n"
               "\nProblem detected for: (lang=de, path=locales, file=file.json, type=json)\n"
               "\nKnown source language files already uploaded to server:\n"
               " - (file=strings.json, type=json)\n"
               "\nLinking translations requires the same parameters `file`, `path`, `type` and others.\n"
               + ADVICE)
    result = upload(parlento, standin)
    assert result.status == 71, result
    assert result.stderr.strip("\n") == message
    assert no_post(standin)
    assert "Validating..." in result.stdout and "Done." not in result.stdout

    result = upload(parlento, standin, "-f")
    assert result.status == 0, result
    assert result.stderr == "\n===== VALIDATION FAILED, FORCE OPTION ENABLED =====\n"
    assert f"Validating...\n\n{message}\n{'=' * 51}\n" in result.stdout
    assert result.stdout.endswith("Done.\n")
    assert len(standin.find("/v2", "POST")) == 1


def test_two_files_with_one_language_are_refused(parlento, standin, fixture_copy, workdir):
    fixture_copy("upload_json")
    configure(workdir, [{"pattern": "locales/*.json", "lang": "de", "path": "locales", "file": "app.json"}])
    result = upload(parlento, standin)
    assert result.status == 71, result
    lines = result.stderr.strip("\n").split("\n")
    assert lines[:3] == ["You are attempting to upload different files with the identical parameters and the "
                         "same language.", "", "For: (path=locales, file=app.json, type=json)"]
    assert set(lines[3:6]) == {f" - Language: de; File: ./locales/{name}.json" for name in ("en", "de", "fr")}
    assert "\n".join(lines[6:]) == ("\nSet the correct language using `lang` parameter for your files in `upload` "
                                    "section.\n" + ADVICE)
    assert no_post(standin)


def test_an_import_error_is_printed_and_ends_with_code_1(parlento, standin, fixture_copy):
    fixture_copy("upload_json")
    standin.upload_result = "Invalid JSON in locales/file.json on line 3"
    result = upload(parlento, standin)
    assert result.status == 1, result
    assert result.stderr == "\nIMPORT ERROR:\n"
    assert result.stdout.endswith("\nInvalid JSON in locales/file.json on line 3\n\n"
                                  f"Your app on Parlento: {standin.base_url}/projects/demo-project\n\n")
    assert "Done." not in result.stdout


def test_an_error_envelope_ends_with_code_1(parlento, standin, fixture_copy):
    fixture_copy("upload_json")
    standin.reply("POST", "/v2", Reply.envelope_error("Project is locked for maintenance"))
    result = upload(parlento, standin)
    assert result.status == 1, result
    assert result.stderr == "\nProject is locked for maintenance\n"
    assert "Done." not in result.stdout


def test_a_reply_without_envelope_is_a_connection_failure(parlento, standin, fixture_copy):
    fixture_copy("upload_json")
    standin.reply("POST", "/v2", Reply.text("OK"))
    result = upload(parlento, standin)
    assert result.status == 30, result
    assert result.stderr == "\nThe connection to the Parlento servers has failed.\n"


def test_an_oversized_bundle_is_not_sent_unless_the_check_is_skipped(parlento, standin, fixture_copy, workdir):
    fixture_copy("upload_json")
    noise = random.Random(7).randbytes(5 * 1024 * 1024 + 4096)
    (workdir / "locales" / "big.json").write_bytes(noise)
    configure(workdir, [{"pattern": "locales/*.json", "lang": "en", "file": "${file}"}], type="json")
    result = upload(parlento, standin)
    assert result.status == 30, result
    assert result.stderr == ("\nThe maximum upload size is 5MB. You are trying to send too large data set.\n"
                             "Note: Uploaded data are automatically compressed and 5MB limit is applied AFTER the "
                             "compression.\n")
    assert no_post(standin)

    result = upload(parlento, standin, "-s")
    assert result.status == 30, result

    result = upload(parlento, standin, "--skip-limit-check")
    assert result.status == 0, result
    post = standin.last("/v2", "POST")
    assert len(post.body) > 5 * 1024 * 1024
    assert noise in post.bundle_map.values()


def test_a_refused_verification_ends_with_code_60(parlento, standin, fixture_copy):
    fixture_copy("upload_json")
    standin.reply("GET", "/v2/verify", Reply.text("Unsupported file type json"))
    result = upload(parlento, standin)
    assert result.status == 60, result
    assert result.stderr == "\nPre-upload verification failed:\nUnsupported file type json\n"
    assert [r.route for r in standin.requests] == ["/v2/verify"]


def test_an_invalid_project_description_ends_with_code_30(parlento, standin, fixture_copy):
    fixture_copy("upload_json")
    standin.reply("GET", "/v2/project", Reply.text("<html>maintenance</html>"))
    result = upload(parlento, standin)
    assert result.status == 30, result
    assert result.stderr == ("\nThe connection to the Parlento servers has failed.\n"
                             "\nCAUSE: Validation data downloaded from the Parlento servers are invalid.\n")
    assert no_post(standin)


def test_a_project_mismatch_ends_with_code_30(parlento, standin, fixture_copy):
    fixture_copy("upload_json")
    result = upload(parlento, standin, "--project", "another-project")
    assert result.status == 30, result
    assert result.stderr == ("\nThe connection to the Parlento servers has failed.\n"
                             "\nCAUSE: Provided write and read keys don't match the given project slug "
                             "`demo-project` nor ID `p-1a2b3c`.\n")
    assert no_post(standin)


def test_the_keys_never_reach_the_output(parlento, standin, fixture_copy):
    fixture_copy("upload_json")
    standin.reply("GET", "/v2/project", Reply.text("not json"))
    result = upload(parlento, standin, "--allow-exceptions")
    assert result.status == 30, result
    assert "UploadException" in result.stderr
    for key in (standin.read_key, standin.write_key):
        assert key not in result.stdout and key not in result.stderr


# The trace of --allow-exceptions names each failure with its type as a reader writes it, the decoder's too.
def test_the_trace_names_each_failure_with_its_readable_type(parlento, standin, fixture_copy):
    fixture_copy("upload_json")
    standin.reply("GET", "/v2/project", Reply.text("not json"))
    result = upload(parlento, standin, "--allow-exceptions")
    assert result.status == 30, result
    trace, _, message = result.stderr.partition("\n\n")
    assert trace.split("\n") == [
        "UploadException: The connection to the Parlento servers has failed.",
        "Caused by: UploadException: Validation data downloaded from the Parlento servers are invalid.",
        "Caused by: cli::tools::json::JsonException: Unexpected character 'j' after the JSON value at line 1, column 5",
    ], result
    assert message == ("The connection to the Parlento servers has failed.\n\n"
                       "CAUSE: Validation data downloaded from the Parlento servers are invalid.\n")


def test_a_refused_write_key_ends_with_code_60(parlento, standin, fixture_copy):
    fixture_copy("upload_json")
    result = upload(parlento, standin, "-w", "wrong-write-key")
    assert result.status == 60, result
    assert result.stderr == "\nAuthorization failed! Check your read and write keys.\n"
    post = standin.last("/v2", "POST")
    assert post.key == "wrong-write-key" and post.reply_status == 401


def test_a_busy_service_status_is_reported(parlento, standin, fixture_copy):
    fixture_copy("upload_json")
    standin.queue("POST", "/v2", Reply.status_only(409))
    result = upload(parlento, standin)
    assert result.status == 60, result
    assert result.stderr.startswith("\nAnother import process in progress. Please upload your data later.")
    assert "Done." not in result.stdout


def test_an_app_version_that_is_not_an_integer_ends_with_code_30(parlento, standin, fixture_copy, workdir):
    fixture_copy("upload_json")
    # Passes the configuration's validation (it reads as an integer there) but not the strict conversion.
    configure(workdir, [{"pattern": "locales/*.json", "lang": "${autodetectLang}"}], appVersion=" 7")
    result = upload(parlento, standin)
    assert result.status == 30, result
    assert result.stderr == ("\nThe field upload.appVersion in the configuration file must be valid non-negative "
                             "integer number.\n")
    assert "Parameters:" not in result.stdout
    assert standin.requests == []


def test_a_failing_operation_names_the_property_and_keeps_the_padding(parlento, standin, fixture_copy, workdir):
    fixture_copy("upload_json")
    configure(workdir, [{"pattern": "locales/de.json", "lang": "${bad}"}])
    config = json.loads((workdir / "parlento.json").read_text())
    config["transformations"] = [{"name": "bad", "source": "${file}", "operations": ["append:a,b"]}]
    (workdir / "parlento.json").write_text(json.dumps(config))
    result = upload(parlento, standin)
    assert result.status == 30, result
    # The first line keeps its 28 blanks: only the end of the whole message is trimmed.
    assert result.stderr == ("\nError occurred while processing `lang`:" + " " * 28 + "\n"
                             "Operation `append` failed with `The operation expects one parameter that cannot be "
                             "empty.` for command line: `append:a,b`\n")
    assert result.stdout.endswith("Processing files...\n\nlocales/de.json\n")
    assert standin.requests == []


@pytest.fixture(scope="module")
def faults(tmp_path_factory) -> str:
    return build_preload(tmp_path_factory, "faults")


# Reads of the files to upload interrupted by a signal: every time, or a few times and then not.
@pytest.mark.parametrize("fault", [{"FAULT_ALWAYS": "1"}, {"FAULT_TIMES": "5"}], ids=["every time", "a few times"])
def test_an_interrupted_read_of_a_file_is_made_again_a_bounded_number_of_times(parlento, standin, fixture_copy,
                                                                                 workdir, faults, fault):
    fixture_copy("upload_json")
    locales = workdir / "locales"
    result = parlento("upload", "-u", standin.url, env={
        **QUIET, **fault, "LD_PRELOAD": faults, "FAULT_CALL": "read", "FAULT_ERRNO": errno.EINTR,
        "FAULT_FOLDER": os.path.realpath(locales)})
    if "FAULT_ALWAYS" in fault:
        # The first file the upload takes, whichever the folder lists first.
        assert result.status == 90, result
        assert result.stderr in {f"\nException occurred while writing file ./locales/{path.name} to temp file.\n\n"
                                 f"CAUSE: Cannot read file `./locales/{path.name}`. Error ocurred.\n"
                                 for path in locales.iterdir()}, result
        assert no_post(standin)
        return
    assert result.status == 0, result
    [post] = standin.find("/v2", "POST")
    assert sorted(content for _, content in entries(post)) == sorted(path.read_bytes() for path in locales.iterdir())


# A file the upload met but could not look at is no missing file: the upload ends naming it (a file the wildcard
# scan listed: its folder), sends nothing.
@pytest.mark.parametrize("pattern, message", [
    ("locales/**.json", "\nCannot list the folder ./locales/sub: Input/output error.\n"),
    ("locales/sub/fr.json", "\nCannot open file ./locales/sub/fr.json.\n\nCAUSE: Input/output error\n"),
], ids=["listed by the scan", "named by the pattern"])
def test_a_link_that_cannot_be_looked_at_ends_the_upload_and_sends_nothing(parlento, standin, fixture_copy, workdir,
                                                                           tmp_path_factory, pattern, message):
    fixture_copy("upload_json")
    (workdir / "locales" / "sub").mkdir()
    os.rename(workdir / "locales" / "fr.json", workdir / "fr.json")
    os.symlink("../../fr.json", workdir / "locales" / "sub" / "fr.json")
    configure(workdir, [{"pattern": pattern, "lang": "${autodetectLang}"}])
    env = {**QUIET, "LD_PRELOAD": build_preload(tmp_path_factory, "faults"), "FAULT_CALL": "stat",
           "FAULT_FOLDER": os.path.realpath(workdir / "locales" / "sub")}
    result = parlento("upload", "-u", standin.url, env=env)
    assert (result.status, result.stderr) == (90, message), result
    assert standin.requests == []


# The scan's folder is opened, not looked up first: a status query of it that fails once is no missing folder.
def test_a_scan_folder_whose_status_query_fails_once_is_still_scanned(parlento, standin, fixture_copy, workdir,
                                                                      tmp_path_factory):
    fixture_copy("upload_json")
    env = {**QUIET, "LD_PRELOAD": build_preload(tmp_path_factory, "faults"), "FAULT_CALL": "stat",
           "FAULT_FOLDER": os.path.realpath(workdir / "locales")}
    result = parlento("upload", "-u", standin.url, env=env)
    assert result.status == 0, result
    [post] = standin.find("/v2", "POST")
    assert sorted(entry["lang"] for entry in post.bundle_json["files"]) == ["de", "en", "fr"]


# A folder below a path longer than the system takes in one call is walked as any other.
def test_files_below_a_path_longer_than_the_system_takes_in_one_call_are_uploaded(parlento, standin, fixture_copy,
                                                                                   workdir):
    fixture_copy("upload_json")
    name = "d" * 200
    levels = os.pathconf("/", "PC_PATH_MAX") // len(name) + 2
    folder = os.open(workdir / "locales", os.O_RDONLY | os.O_DIRECTORY)
    try:
        for _ in range(levels):
            os.mkdir(name, dir_fd=folder)
            deeper = os.open(name, os.O_RDONLY | os.O_DIRECTORY, dir_fd=folder)
            os.close(folder)
            folder = deeper
        file = os.open("it.json", os.O_WRONLY | os.O_CREAT, 0o644, dir_fd=folder)
        os.write(file, b'{"deep": "tief"}')
        os.close(file)
    finally:
        os.close(folder)
    deep = "locales/" + (name + "/") * levels + "it.json"
    configure(workdir, [{"pattern": "locales/**.json", "lang": "${autodetectLang}"}])
    result = upload(parlento, standin)
    assert result.status == 0, result
    [post] = standin.find("/v2", "POST")
    assert sorted(entry["lang"] for entry in post.bundle_json["files"]) == ["de", "en", "fr", "it"]
    assert f"\n{deep}\n" in result.stdout
