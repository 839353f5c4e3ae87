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

import pytest

from download_helpers import NOBODY, download, files_under, reachable_by_nobody, run_as_nobody, write_config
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


ALWAYS = {"FAULT_ALWAYS": "1"}
EVERY_TIME = {
    "rename-EXDEV": ({"FAULT_CALL": "renameat", "FAULT_ERRNO": "18", **ALWAYS}, "Invalid cross-device link"),
    "rename-EXDEV-named": ({"FAULT_CALL": "renameat", "FAULT_ERRNO": "18", **ALWAYS, **NAMED},
                           "Invalid cross-device link"),
    "link-EEXIST": ({"FAULT_CALL": "linkat", "FAULT_ERRNO": "17", **ALWAYS}, "File exists"),
    "create-EEXIST-named": ({"FAULT_CALL": "create", "FAULT_ERRNO": "17", **ALWAYS, **NAMED}, "File exists"),
}


@pytest.mark.parametrize("case", EVERY_TIME.keys())
def test_a_call_that_fails_every_time_ends_the_run_with_its_cause(standin, parlento, workdir, faults, case):
    """One folder refuses every rename into it across file systems (a FUSE or union mount), or every new name in
    it seems taken: the file is copied over once, or tried under a few names, then the run ends on its own (well
    within the run's time-out) with the last cause, in both modes, its old file kept and no temporary left."""
    fault, cause = EVERY_TIME[case]
    expected, outcomes = run_both_modes(parlento, standin, workdir, faults, fault)
    assert_failed_at_one_file(expected, outcomes, CANNOT_OPEN, cause)


def run_limited(standin, project, args, env, open_files):
    """The client under a limit of open files (soft and hard alike, so it cannot raise it)."""
    def limit():
        resource.setrlimit(resource.RLIMIT_NOFILE, (open_files, open_files))

    run_env = {k: v for k, v in os.environ.items() if "proxy" not in k.lower()}
    run_env.update({"_PARLENTO_QUIET": "1", **env})
    return subprocess.run([os.environ["PARLENTO_BIN"], "download", "-u", standin.url, *args], cwd=project,
                          env=run_env, capture_output=True, text=True, timeout=120, preexec_fn=limit)


@pytest.mark.parametrize("open_files", [38, 64, 128])
@pytest.mark.parametrize("mode", MODES.keys())
def test_a_low_limit_of_open_files_writes_every_file_without_unnamed_files(standin, workdir, faults, mode,
                                                                         open_files):
    """Without unnamed files each file being written holds three descriptors (its own, its folder's and the
    copy that lets a signal remove it): the folders held open and the files written ahead still share the
    limit, in both modes."""
    standin.project = big_project(600, 300)
    expected = {}
    for index, service_file in enumerate(standin.project.files):
        service_file.path, service_file.name = f"dir{index // 20:02d}", f"f{index % 20}.json"
        expected[f"{service_file.path}/{service_file.name}"] = service_file.contents["de"]
    project = workdir / "project"
    project.mkdir()
    write_config(project, {"files": [{"output": "${path}/${file}"}]})
    for name in list(expected)[::2]:
        (project / name).parent.mkdir(exist_ok=True)
        (project / name).write_bytes(b"old")
    result = run_limited(standin, project, MODES[mode], {"LD_PRELOAD": faults, **NAMED}, open_files)
    assert (result.returncode, result.stderr) == (0, ""), result
    assert files_under(project) == {"parlento.json": (project / "parlento.json").read_bytes(), **expected}




def test_another_users_file_in_a_sticky_folder_is_refused_with_its_cause_in_both_modes(standin):
    """The client, run as an unprivileged user, replaces another user's file in a sticky folder: the rename is
    refused, and both modes say so with the system's own cause (a second try of the same file would have found
    its unnamed file already linked once, and reported a missing file instead)."""
    if os.geteuid() != 0:
        pytest.skip("running the client as another user needs root")
    standin.project = big_project(3, 200)
    for service_file, (path, name) in zip(standin.project.files, [("a", "first.json"), ("s", "victim.json"),
                                                                 ("a", "after.json")]):
        service_file.path, service_file.name = path, name
    first = standin.project.files[0].contents["de"]
    outcomes = {}
    with reachable_by_nobody("parlento-sticky-") as (base, binary):
        for mode, args in MODES.items():
            project = base / mode
            (project / "a").mkdir(parents=True)
            (project / "s").mkdir()
            os.chmod(project / "s", 0o1777)
            (project / "s/victim.json").write_bytes(b"old")
            write_config(project, {"files": [{"output": "${path}/${file}"}]})
            for folder in (project, project / "a"):
                os.chown(folder, NOBODY, NOBODY)
            result = run_as_nobody(binary, ["download", "-u", standin.url, *args], project)
            files = files_under(project)
            assert not [name for name in files if ".parlento-" in name], mode
            outcomes[mode] = (result.returncode, [line for line in result.stderr.splitlines() if line], files)
    assert outcomes["quiet"] == outcomes["one-by-one"]
    status, stderr, files = outcomes["one-by-one"]
    assert (status, stderr) == (90, ["Cannot open file ./s/victim.json.", "CAUSE: Operation not permitted"])
    assert (files["s/victim.json"], files["a/first.json"]) == (b"old", first)
    assert "a/after.json" not in files


# Targets judged at their turn: a reply writes r/l, where a link to a folder outside the project stands, and a
# file below r/l; in the other order, the file below first.
OUTSIDE_LINES = ["The target file `./r/l/c.json` lies outside the folder the download may write to. Nothing was written to it.",
                 "It may write inside the working directory `.`."]
OUTSIDE = "\n".join(OUTSIDE_LINES)
ORDERS = {
    "replaced-then-below": ([("r", "l"), ("r/l", "c.json")], 90,
                            ["Cannot open file ./r/l/c.json.", "CAUSE: Not a directory"]),
    "below-then-replaced": ([("r/l", "c.json"), ("r", "l")], 40, OUTSIDE_LINES),
}


@pytest.mark.parametrize("order", ORDERS.keys())
def test_each_target_is_judged_against_the_tree_the_files_before_it_left(standin, parlento, workdir, order):
    """Written one by one, r/l is a file once the first entry is in place, and the file below it cannot be made;
    the file below first is refused, as the link leads out. A quiet run judges each target at the same moment,
    and ends alike; a simulated run writes nothing and judges the link as it stands."""
    entries, status, stderr = ORDERS[order]
    standin.project = big_project(len(entries), 200)
    for service_file, (path, name) in zip(standin.project.files, entries):
        service_file.path, service_file.name = path, name
    outcomes = {}
    for mode, args in MODES.items():
        project, outside = workdir / mode / "project", workdir / mode / "outside"
        (project / "r").mkdir(parents=True)
        outside.mkdir()
        (project / "r/l").symlink_to(outside, target_is_directory=True)
        write_config(project, {"files": [{"output": "${path}/${file}"}]})
        simulated = download(parlento, standin, "-s", *args, cwd=project)
        assert (simulated.status, simulated.stderr.strip()) == (40, OUTSIDE), mode
        assert (project / "r/l").is_symlink(), mode
        result = download(parlento, standin, *args, cwd=project)
        assert list(outside.iterdir()) == [], mode
        outcomes[mode] = (result.status, [line for line in result.stderr.splitlines() if line],
                          (project / "r/l").is_symlink(), files_under(project))
    assert outcomes["quiet"] == outcomes["one-by-one"]
    assert outcomes["one-by-one"][:2] == (status, stderr)
