"""A file system that fails while a download writes: a write, a close, a link, a rename or the making of a folder
fails at one file (simulated by a library loaded into the client). Whatever the mode, the run ends as the
one-by-one run ends: the failed file's own message and cause, exit 90, its old file intact, every file before it
written and none after it. A run with writer threads tries a file again only when the files it wrote ahead may
have taken what the file lacked (space, inodes, descriptors); any other failure is the file's own.

Each target is judged when its turn comes, against the tree the files before it left, in both modes."""

from __future__ import annotations

import os
import resource
import subprocess
from pathlib import Path

import pytest

from download_helpers import download, files_under, write_config
from preload_helpers import build_preload
from service.download_support import big_project

MODES = {"one-by-one": [], "quiet": ["-q"]}
COUNT = 12
FAILING = 5
TARGET = f"./locales/part{FAILING}/file{FAILING}.json"
CANNOT_OPEN = f"Cannot open file {TARGET}."
WRITE_FAILED = f"Exception occurred while writing file {TARGET}."


@pytest.fixture(scope="session")
def faults(tmp_path_factory) -> str:
    return build_preload(tmp_path_factory, "faults")


def twelve_files(standin):
    """File N goes to locales/partN/fileN.json; large enough that a quiet run writes several at once."""
    standin.project = big_project(COUNT, 20_000)
    return {f"locales/part{index}/file{index}.json": service_file.contents["de"]
            for index, service_file in enumerate(standin.project.files)}


def run_both_modes(parlento, standin, workdir, library, fault, failing_folder_exists=True):
    """The same reply in both modes, each in a project of its own whose targets hold old files; returns
    (status, stderr lines, files) by mode."""
    expected = twelve_files(standin)
    outcomes = {}
    for mode, args in MODES.items():
        project = workdir / mode
        for name in expected:
            if failing_folder_exists or not name.startswith(f"locales/part{FAILING}/"):
                (project / name).parent.mkdir(parents=True, exist_ok=True)
                (project / name).write_bytes(b"old")
        write_config(project, {"files": [{"output": "${path}/${file}"}]})
        folder = os.path.realpath(project / "locales") + f"/part{FAILING}"
        env = {"LD_PRELOAD": library, "FAULT_FOLDER": folder, **fault}
        result = download(parlento, standin, *args, cwd=project, env=env)
        files = files_under(project)
        assert not [name for name in files if ".parlento-" in name], mode
        outcomes[mode] = (result.status, [line for line in result.stderr.splitlines() if line], files)
    return expected, outcomes


def assert_failed_at_one_file(expected, outcomes, message, cause):
    """Both modes alike: the message and cause, the files before the failed one new, it and those after it old."""
    assert outcomes["quiet"] == outcomes["one-by-one"]
    status, stderr, files = outcomes["one-by-one"]
    assert (status, stderr) == (90, [message, f"CAUSE: {cause}"])
    for index, (name, content) in enumerate(expected.items()):
        if index < FAILING:
            assert files[name] == content, name
        else:
            assert files.get(name, b"old") == b"old", name


NAMED = {"FAULT_NO_TMPFILE": "1"}
ONCE = {
    "write": ({"FAULT_CALL": "write"}, WRITE_FAILED),
    "write-named": ({"FAULT_CALL": "write", **NAMED}, WRITE_FAILED),
    "close-named": ({"FAULT_CALL": "close", **NAMED}, WRITE_FAILED),
    "linkat": ({"FAULT_CALL": "linkat"}, CANNOT_OPEN),
    "mkdirat": ({"FAULT_CALL": "mkdirat"}, CANNOT_OPEN),
    "mkdirat-named": ({"FAULT_CALL": "mkdirat", **NAMED}, CANNOT_OPEN),
    "renameat": ({"FAULT_CALL": "renameat"}, CANNOT_OPEN),
    "renameat-named": ({"FAULT_CALL": "renameat", **NAMED}, CANNOT_OPEN),
}


@pytest.mark.parametrize("case", ONCE.keys())
def test_one_failed_call_ends_both_modes_at_that_file(standin, parlento, workdir, faults, case):
    """The call fails once, with EIO: nothing that a file written ahead holds could have caused it, so a quiet
    run does not try the file again (where it would succeed) but ends as the one-by-one run ends."""
    fault, message = ONCE[case]
    expected, outcomes = run_both_modes(parlento, standin, workdir, faults, fault,
                                        failing_folder_exists=not case.startswith("mkdirat"))
    assert_failed_at_one_file(expected, outcomes, message, "Input/output error")


def test_a_failure_reported_at_close_is_never_renamed_into_place(standin, parlento, workdir, faults):
    """Unnamed files refused, and every close of a file in one folder fails with EIO after closing it, as NFS or
    a FUSE mount reports a failed write back: the named file is closed, and the failure seen, before it is
    renamed; a quiet run never renames it into place on a second try."""
    fault = {"FAULT_CALL": "close", "FAULT_ALWAYS": "1", **NAMED}
    expected, outcomes = run_both_modes(parlento, standin, workdir, faults, fault)
    assert_failed_at_one_file(expected, outcomes, WRITE_FAILED, "Input/output error")


REFUSED = {"EBUSY": (16, "Device or resource busy"), "EPERM": (1, "Operation not permitted")}


@pytest.mark.parametrize("named", [False, True], ids=["unnamed", "named"])
@pytest.mark.parametrize("refusal", REFUSED.keys())
def test_a_refused_rename_reports_its_own_cause_in_both_modes(standin, parlento, workdir, faults, refusal, named):
    """Every rename into one folder is refused (a file bind-mounted at the target, another user's file in a
    sticky folder): the run ends with the rename's own cause, not the cause of a second try."""
    number, cause = REFUSED[refusal]
    fault = {"FAULT_CALL": "renameat", "FAULT_ALWAYS": "1", "FAULT_ERRNO": str(number), **(NAMED if named else {})}
    expected, outcomes = run_both_modes(parlento, standin, workdir, faults, fault)
    assert_failed_at_one_file(expected, outcomes, CANNOT_OPEN, cause)
