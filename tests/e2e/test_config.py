"""Failures of loading the configuration, seen through `parlento download`: every one ends with exit 50
and its exact message on standard error (with _PARLENTO_QUIET set), before any request is sent."""

from __future__ import annotations

import json
import os
from pathlib import Path

import pytest

from download_helpers import reachable_by_nobody, run_as_nobody

# Nothing listens here: a run that got past the configuration would fail with a connection error instead.
UNUSED_URL = "http://127.0.0.1:9/cli"
QUIET = {"_PARLENTO_QUIET": "1"}


def config_failure(path: str, reason: str) -> str:
    return (f"\nConfiguration file `{path}` cannot be read. It doesn't exist or is not valid.\n"
            f"        \nREASON: \n{reason}\n")


def key_failure(path: str, reason: str) -> str:
    return f"\nKey file `{path}` cannot be read. It doesn't exist or is not valid.\n\nREASON: \n{reason}\n"


READ_KEY_MISSING = ("\nPlease provide readKey in your configuration file `{}`, in key file or on the command "
                    "line.\n")


def run(parlento, *args, cwd=None):
    return parlento("download", "-u", UNUSED_URL, *args, cwd=cwd, env=QUIET)


@pytest.mark.parametrize("text, reason", [
    ("[1]", "The element `` is required to be JSON object."),
    (json.dumps({"readKey": "r", "upload": {"files": ["a", {"pattern": {}}]}}),
     "The element `upload.files[1].pattern` is required to be string."),
    (json.dumps({"readKey": "r", "community": {"enabled": True}}), "Unexpected element: `community.enabled`."),
    (json.dumps({"readKey": "r", "upload": {"appVersion": -1}}),
     "The value of `upload.appVersion` must be non-negative integer (>= 0)."),
], ids=["array-root", "nested-kind", "unexpected", "app-version"])
def test_invalid_configuration_is_a_configuration_failure(parlento, workdir, text, reason):
    (workdir / "parlento.json").write_text(text, encoding="utf-8")
    result = run(parlento)
    assert result.status == 50, result
    assert result.stderr == config_failure("parlento.json", reason)


def test_reserved_parameter_name(parlento, workdir):
    (workdir / "parlento.json").write_text('{"readKey": "r"}', encoding="utf-8")
    result = run(parlento, "-p", "file:x")
    assert result.status == 50, result
    assert result.stderr == ("\nVariable 'file' supplied with the command-line parameter -p is reserved and cannot "
                             "be used.\n")


def test_parameters_and_defaults_are_substituted(parlento, workdir):
    # The run gets past the configuration and stops at the missing base folder, which names the folder chosen.
    (workdir / "parlento.json").write_text(
        '{"readKey": "${rk}", "download": {"folder": "${folder|no-such-folder}"}}', encoding="utf-8")
    by_default = run(parlento)
    assert by_default.status == 40, by_default
    assert by_default.stderr == "\nThe base folder for download `no-such-folder` doesn't exist.\n"
    given = run(parlento, "-p", "folder:elsewhere", "-p", "rk:abc")
    assert given.status == 40, given
    assert given.stderr == "\nThe base folder for download `elsewhere` doesn't exist.\n"


def test_missing_read_key(parlento, workdir):
    (workdir / "parlento.json").write_text('{"branch": "b"}', encoding="utf-8")
    result = run(parlento)
    assert result.status == 50, result
    assert result.stderr == READ_KEY_MISSING.format("parlento.json")


def test_byte_order_mark_is_skipped(parlento, workdir):
    (workdir / "parlento.json").write_bytes(b"\xef\xbb\xbf" + b'{"branch": "b"}')
    result = run(parlento)
    assert result.status == 50, result
    assert result.stderr == READ_KEY_MISSING.format("parlento.json")


def test_key_file_without_read_key(parlento, workdir):
    (workdir / "parlento.json").write_text('{"readKey": "r"}', encoding="utf-8")
    (workdir / "parlento.keys.json").write_text('{"writeKey": "w"}', encoding="utf-8")
    result = run(parlento)
    assert result.status == 50, result
    assert result.stderr == key_failure("parlento.keys.json", "The element `readKey` is required but missing.")


def test_keys_of_the_started_directory_do_not_leak_into_another_project(parlento, workdir):
    project = workdir / "other" / "project"
    project.mkdir(parents=True)
    (project / "parlento.json").write_text('{"branch": "b"}', encoding="utf-8")
    (workdir / "parlento.keys.json").write_text('{"writeKey": "w", "readKey": "foreign"}', encoding="utf-8")
    result = run(parlento, "-d", "other/project")
    assert result.status == 50, result
    assert result.stderr == READ_KEY_MISSING.format("other/project/parlento.json")

    (project / "parlento.keys.json").write_text('{"writeKey": "w"}', encoding="utf-8")
    broken = run(parlento, "-d", "other/project")
    assert broken.status == 50, broken
    assert broken.stderr == key_failure("parlento.keys.json", "The element `readKey` is required but missing.")


def test_missing_write_key_is_reported_by_upload(parlento, workdir):
    (workdir / "parlento.json").write_text('{"readKey": "r"}', encoding="utf-8")
    result = parlento("upload", "-u", UNUSED_URL, env=QUIET)
    assert result.status == 50, result
    assert result.stderr == ("\nPlease provide writeKey in your configuration file `parlento.json`, in key file or "
                             "on the command line.\n")


def test_parameter_named_like_a_transformation(parlento, workdir):
    (workdir / "parlento.json").write_text('{"readKey": "r", "transformations": [{"name": "t"}]}', encoding="utf-8")
    result = run(parlento, "-p", "t:1")
    assert result.status == 50, result
    assert result.stderr == ("\nVariable 't' supplied with the command-line parameter -p is used as name in "
                             "`transformations` and cannot be used.\n")


def test_named_key_file_is_read_without_a_configuration_file(parlento, workdir):
    # `ios` does not require the configuration file; the key file given with -k is read all the same.
    (workdir / "keys.json").write_text('{"writeKey": "w"}', encoding="utf-8")
    result = parlento("ios", "-u", UNUSED_URL, "-k", "keys.json", env=QUIET)
    assert result.status == 50, result
    assert result.stderr == key_failure("keys.json", "The element `readKey` is required but missing.")


def test_named_key_file_is_resolved_against_the_working_directory(parlento, workdir):
    project = workdir / "project"
    project.mkdir()
    (project / "parlento.json").write_text('{"readKey": "r"}', encoding="utf-8")
    (project / "keys.json").write_text('{"readKey": "k"}', encoding="utf-8")
    # A valid key file of the same name where the program is started must not be the one read.
    (workdir / "keys.json").write_text('{"writeKey": "w", "readKey": "k"}', encoding="utf-8")
    result = run(parlento, "-d", "project", "-k", "keys.json")
    assert result.status == 50, result
    assert result.stderr == key_failure("keys.json", "The element `writeKey` is required but missing.")


def test_key_file_with_an_empty_read_key_empties_it(parlento, workdir):
    (workdir / "parlento.json").write_text('{"readKey": "r"}', encoding="utf-8")
    (workdir / "parlento.keys.json").write_text('{"writeKey": "w", "readKey": ""}', encoding="utf-8")
    result = run(parlento)
    assert result.status == 50, result
    assert result.stderr == READ_KEY_MISSING.format("parlento.json")
    # A read key on the command line wins over the key file: the run gets past the configuration.
    given = run(parlento, "-r", "cli")
    assert given.status == 60, given


def link_into_private_folder(project: Path, name: str):
    """name leads into a folder that only root may search: the file is there, but the user cannot look at it."""
    private = project / "private"
    private.mkdir(mode=0o700, exist_ok=True)
    (private / name).write_text('{"readKey": "r", "writeKey": "w"}', encoding="utf-8")
    (private / name).chmod(0o644)
    (project / name).symlink_to(Path("private") / name)


def dangling_link(project: Path, name: str):
    (project / name).symlink_to("nowhere.json")


def link_through_a_file(project: Path, name: str):
    (project / "plain").write_text("", encoding="utf-8")
    (project / name).symlink_to(Path("plain") / name)


NO_SERVICE = (60, "\nThe connection to the Parlento servers has failed.\n\nCAUSE: Couldn't connect to server\n")


# Only a file that is not there is taken as absent; one the user cannot look at ends the run with the reason, in the
# box of the file it concerns, rather than going on without it.
@pytest.mark.parametrize("make", [link_into_private_folder, dangling_link, link_through_a_file],
                         ids=["not-searchable", "missing", "not-dir"])
@pytest.mark.parametrize("file, command, box", [
    ("parlento.keys.json", ["download"], key_failure),
    ("parlento.json", ["ios", "-r", "cli"], config_failure),
], ids=["default-key-file", "optional-configuration"])
def test_a_file_that_cannot_be_looked_at_is_not_taken_as_absent(file, command, box, make):
    if os.geteuid() != 0:
        pytest.skip("running the client as another user needs root")
    with reachable_by_nobody("parlento-config-") as (base, binary):
        project = base / "project"
        project.mkdir()
        if file != "parlento.json":
            (project / "parlento.json").write_text('{"readKey": "stale"}', encoding="utf-8")
        make(project, file)
        result = run_as_nobody(binary, [*command, "-u", UNUSED_URL], project)
    if make is link_into_private_folder:
        expected = (50, box(file, f"Cannot open file {file}: Permission denied."))
    else:
        # Absent, the run goes on as without the file: to the request, which finds no service here.
        expected = NO_SERVICE
    assert (result.returncode, result.stderr) == expected, result
