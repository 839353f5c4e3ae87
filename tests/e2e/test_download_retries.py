"""A file that lacks space, quota or descriptors once, with nothing else written beside it (the only file of the
run): a run with writer threads tries a file again only when other files it wrote beside it held some of these
and gave them back, so here both modes end alike, with the failed call's message and cause, exit 90, the old
file intact and no temporary file left (simulated by libraries loaded into the client that fail one call)."""

from __future__ import annotations

import errno
import os
from pathlib import Path

import pytest

from download_helpers import download, write_config
from preload_helpers import build_preload
from service.download_support import big_project

MODES = {"one-by-one": [], "quiet": ["-q"]}
FOLDER = "locales/part0"
NAME = f"{FOLDER}/file0.json"
CANNOT_OPEN = f"Cannot open file ./{NAME}."
WRITE_FAILED = f"Exception occurred while writing file ./{NAME}."
OLD = b"old"


@pytest.fixture(scope="session")
def faults(tmp_path_factory) -> str:
    return build_preload(tmp_path_factory, "faults")


def tree(directory: Path) -> dict[str, bytes | None]:
    """Every entry below directory (links not followed): a file's content, None for a folder."""
    return {str(p.relative_to(directory)): None if p.is_dir() and not p.is_symlink() else p.read_bytes()
            for p in sorted(directory.rglob("*"))}


# The call that fails once, the environment the fault library reads, the message, and whether the target's folder
# is there (a failed mkdirat needs it missing).
CALLS = {
    "write": ({"FAULT_CALL": "write"}, WRITE_FAILED, True),
    "write-named": ({"FAULT_CALL": "write", "FAULT_NO_TMPFILE": "1"}, WRITE_FAILED, True),
    "linkat": ({"FAULT_CALL": "linkat"}, CANNOT_OPEN, True),
    "mkdirat": ({"FAULT_CALL": "mkdirat"}, CANNOT_OPEN, False),
    "renameat": ({"FAULT_CALL": "renameat"}, CANNOT_OPEN, True),
    "renameat-named": ({"FAULT_CALL": "renameat", "FAULT_NO_TMPFILE": "1"}, CANNOT_OPEN, True),
    "create": ({"FAULT_CALL": "create"}, CANNOT_OPEN, True),
    "create-named": ({"FAULT_CALL": "create", "FAULT_NO_TMPFILE": "1"}, CANNOT_OPEN, True),
}
# The causes each call can meet that files written beside it could have caused.
CAUSES = {
    "write": ["ENOSPC", "EDQUOT"],
    "write-named": ["ENOSPC", "EDQUOT"],
    "linkat": ["ENOSPC", "EDQUOT"],
    "mkdirat": ["ENOSPC", "EDQUOT"],
    "renameat": ["ENOSPC", "EDQUOT"],
    "renameat-named": ["ENOSPC", "EDQUOT"],
    "create": ["ENOSPC", "EDQUOT", "EMFILE", "ENFILE"],
    "create-named": ["ENOSPC", "EDQUOT", "EMFILE", "ENFILE"],
}
ROWS = [(call, cause) for call, causes in CAUSES.items() for cause in causes]


@pytest.mark.parametrize("mode", MODES.keys())
@pytest.mark.parametrize("call,cause", ROWS, ids=[f"{call}-{cause}" for call, cause in ROWS])
def test_a_lone_lack_of_space_quota_or_descriptors_ends_the_run(standin, parlento, workdir, faults, call, cause,
                                                                 mode):
    """Tried again, the call would succeed; one-by-one does not try it again, so neither does a quiet run: no
    file was written beside the failed one that could have held what it lacked."""
    fault, message, folder_exists = CALLS[call]
    standin.project = big_project(1, 2_000)
    assert f"{standin.project.files[0].path}/{standin.project.files[0].name}" == NAME
    project = workdir / "project"
    (project / "locales").mkdir(parents=True)
    if folder_exists:
        (project / FOLDER).mkdir()
        (project / NAME).write_bytes(OLD)
    write_config(project, {"files": [{"output": "${path}/${file}"}]})
    before = tree(project)
    env = {"LD_PRELOAD": faults,
           "FAULT_FOLDER": os.path.realpath(project / "locales") + "/part0",
           "FAULT_ERRNO": str(getattr(errno, cause)), **fault}
    result = download(parlento, standin, *MODES[mode], cwd=project, env=env)
    assert (result.status, [line for line in result.stderr.splitlines() if line]) == (
        90, [message, f"CAUSE: {os.strerror(getattr(errno, cause))}"]), result
    assert "Done." not in result.stdout, result
    assert tree(project) == before
