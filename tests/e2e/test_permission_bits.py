"""The permission bits of the files the client writes, where file systems differ.

A new file gets the bits a plain create of its name gives (the umask, or a default ACL of its folder), whether
the file system has unnamed files or not. A replaced file takes the old file's bits. A file system that keeps no
permission bits refuses to change them (a FUSE FAT mount with ENOSYS, vfat with EPERM, others with EOPNOTSUPP):
the file is written with what it gives. Any other refusal ends the run 90 with the old file kept. `download` (in
both modes), `dump` and `ios` write through the same writer."""

from __future__ import annotations

import contextlib
import os
import shutil
import stat
import subprocess

import pytest

from download_helpers import download, files_under, write_config
from preload_helpers import build_preload
from service.download_support import big_project
from service.standin import Reply

MODES = {"one-by-one": [], "quiet": ["-q"]}
QUIET = {"_PARLENTO_QUIET": "1"}
NAMED = {"FAULT_NO_TMPFILE": "1"}
# The reply's three files; the middle one goes to the folder where the file system misbehaves.
TARGETS = [("first", "a.json"), ("bits", "x.json"), ("last", "z.json")]
OLD_BITS = 0o640  # neither a new file's bits nor a named temporary file's: replacing it changes the bits
KEEPS_NO_BITS = {"ENOSYS": 38, "EPERM": 1, "EOPNOTSUPP": 95}
ERRNOS = {**KEEPS_NO_BITS, "EIO": 5}


@pytest.fixture(scope="session")
def faults(tmp_path_factory) -> str:
    return build_preload(tmp_path_factory, "faults")


@contextlib.contextmanager
def umask(mask: int):
    previous = os.umask(mask)
    try:
        yield
    finally:
        os.umask(previous)


def temporaries(folder):
    return [p for p in folder.rglob("*") if ".parlento-" in p.name]


def three_files(standin) -> dict[str, bytes]:
    standin.project = big_project(len(TARGETS), 300)
    for service_file, (path, name) in zip(standin.project.files, TARGETS):
        service_file.path, service_file.name = path, name
    return {f"{f.path}/{f.name}": f.contents["de"] for f in standin.project.files}


def download_project(parlento, standin, project, args, replaced, env):
    """A project whose folders exist, with old files at the targets when replaced; returns the run."""
    expected = three_files(standin)
    for name in expected:
        (project / name).parent.mkdir(parents=True, exist_ok=True)
        if replaced:
            (project / name).write_bytes(b"old")
            os.chmod(project / name, OLD_BITS)
    write_config(project, {"files": [{"output": "${path}/${file}"}]})
    return expected, download(parlento, standin, *args, cwd=project, env=env)


CHANGES = [pytest.param(kind, target, error, id=f"{kind}-{target}-{error}")
           for kind, target in [("named", "new"), ("named", "replaced"), ("unnamed", "replaced")]
           for error in ERRNOS]


@pytest.mark.parametrize("kind, target, error", CHANGES)
def test_a_refused_change_of_bits_fails_the_download_only_where_the_file_system_keeps_bits(
        standin, parlento, workdir, faults, kind, target, error):
    """Every change of permission bits of a file in one folder is refused. A new file needs none. A replaced
    file is written where the refusal says that the file system keeps no bits; else (EIO) the run ends at that
    file in both modes alike, with the old file kept and no temporary file left."""
    replaced = target == "replaced"
    written = error in KEEPS_NO_BITS or not replaced
    outcomes = {}
    with umask(0o022):
        for mode, args in MODES.items():
            project = workdir / mode
            folder = project / "bits"
            folder.mkdir(parents=True)
            env = {"LD_PRELOAD": faults, "FAULT_CALL": "fchmod", "FAULT_ALWAYS": "1", "FAULT_ERRNO": str(ERRNOS[error]),
                   "FAULT_FOLDER": os.path.realpath(folder), **(NAMED if kind == "named" else {})}
            expected, result = download_project(parlento, standin, project, args, replaced, env)
            files = files_under(project)
            assert temporaries(project) == [], mode
            if written:
                assert (result.status, result.stderr) == (0, ""), mode
                assert files == {"parlento.json": files["parlento.json"], **expected}, mode
                if not replaced:
                    assert stat.S_IMODE(os.stat(folder / "x.json").st_mode) == 0o644, mode
            outcomes[mode] = (result.status, [line for line in result.stderr.splitlines() if line],
                              files.get("first/a.json"), files.get("bits/x.json"), files.get("last/z.json"))
    assert outcomes["quiet"] == outcomes["one-by-one"]
    if not written:
        assert outcomes["one-by-one"] == (90, ["Cannot open file ./bits/x.json.", "CAUSE: Input/output error"],
                                          expected["first/a.json"], b"old", b"old")


STORING = {
    "ios": (["ios", "-o", "store/out.data"], "/ios"),
    "dump": (["dump", "store/out.data"], "/v2/dump/phrases"),
}


@pytest.mark.parametrize("target", ["new", "replaced"])
@pytest.mark.parametrize("error", ERRNOS.keys())
@pytest.mark.parametrize("command", STORING.keys())
def test_a_refused_change_of_bits_fails_ios_and_dump_only_where_the_file_system_keeps_bits(
        standin, parlento, workdir, faults, command, error, target):
    """As for the download: the reply is stored where the file system keeps no bits or none need changing, and
    a replaced file refused otherwise stays as it was, with no temporary file beside it."""
    args, route = STORING[command]
    standin.reply("GET", route, Reply(body=b"reply"))
    folder = workdir / "store"
    folder.mkdir()
    if target == "replaced":
        (folder / "out.data").write_bytes(b"old")
        os.chmod(folder / "out.data", OLD_BITS)
    env = {**QUIET, **NAMED, "LD_PRELOAD": faults, "FAULT_CALL": "fchmod", "FAULT_ALWAYS": "1",
           "FAULT_ERRNO": str(ERRNOS[error]), "FAULT_FOLDER": os.path.realpath(folder)}
    with umask(0o022):
        status, out, err = parlento(args[0], "-u", standin.url, "-r", standin.read_key, *args[1:], env=env)
    assert sorted(p.name for p in folder.iterdir()) == ["out.data"]
    if error in KEEPS_NO_BITS or target == "new":
        assert (status, err) == (0, ""), out
        assert (folder / "out.data").read_bytes() == b"reply"
    else:
        assert status == 90
        assert [line for line in err.splitlines() if line] == ["Cannot open file store/out.data.",
                                                               "CAUSE: Input/output error"]
        assert (folder / "out.data").read_bytes() == b"old"
    if target == "new":
        assert stat.S_IMODE(os.stat(folder / "out.data").st_mode) == 0o644


def default_acl_folder(folder):
    """Gives folder the default ACL u::rw,g::rw,o::r; skips the test where that cannot be done."""
    if shutil.which("setfacl") is None:
        pytest.skip("no setfacl on this machine")
    folder.mkdir(parents=True)
    given = subprocess.run(["setfacl", "-d", "-m", "u::rw,g::rw,o::r", str(folder)], capture_output=True, text=True)
    if given.returncode != 0:
        pytest.skip(f"this file system takes no default ACL: {given.stderr.strip()}")


@pytest.mark.parametrize("kind", ["named", "unnamed"])
def test_a_new_file_in_a_folder_with_a_default_acl_gets_the_bits_a_plain_create_gives(
        standin, parlento, workdir, faults, kind):
    """Under the umask 022, a folder whose default ACL grants the group write access gives a new file 0664 (the
    mask the ACL sets, not the umask): the downloaded files in both modes and a dump get what a plain
    open(O_CREAT, 0666) gets there, with or without unnamed files."""
    env = {"LD_PRELOAD": faults, **(NAMED if kind == "named" else {})}
    with umask(0o022):
        for mode, args in MODES.items():
            project = workdir / mode
            default_acl_folder(project / "bits")
            for path, _ in TARGETS:
                (project / path).mkdir(exist_ok=True)
            os.close(os.open(project / "bits/plain", os.O_CREAT | os.O_WRONLY, 0o666))
            plain = stat.S_IMODE(os.stat(project / "bits/plain").st_mode)
            assert plain == 0o664
            expected, result = download_project(parlento, standin, project, args, False, env)
            assert (result.status, result.stderr) == (0, ""), mode
            assert files_under(project)["bits/x.json"] == expected["bits/x.json"], mode
            assert stat.S_IMODE(os.stat(project / "bits/x.json").st_mode) == plain, mode
            assert stat.S_IMODE(os.stat(project / "first/a.json").st_mode) == 0o644, mode
        standin.reply("GET", "/v2/dump/phrases", Reply(body=b"reply"))
        status, out, err = parlento("dump", "-u", standin.url, "-r", standin.read_key, "quiet/bits/dump.json",
                                    env={**QUIET, **env})
    assert (status, err) == (0, ""), out
    assert stat.S_IMODE(os.stat(workdir / "quiet/bits/dump.json").st_mode) == 0o664


@pytest.fixture
def fat_mount(tmp_path):
    """A small FAT file system mounted through FUSE (fusefat); skips the test where that cannot be done."""
    for tool in ("fusefat", "mkfs.vfat", "fusermount"):
        if shutil.which(tool) is None:
            pytest.skip(f"no {tool} on this machine")
    if not os.path.exists("/dev/fuse"):
        pytest.skip("no /dev/fuse on this machine")
    image, mount = tmp_path / "fat.img", tmp_path / "fat"
    mount.mkdir()
    made = subprocess.run(["mkfs.vfat", "-C", str(image), "8192"], capture_output=True, text=True)
    if made.returncode != 0:
        pytest.skip(f"no FAT image could be made: {made.stderr.strip()}")
    mounted = subprocess.run(["fusefat", "-o", "rw+", str(image), str(mount)], capture_output=True, text=True,
                             timeout=30)
    if mounted.returncode != 0 or not os.path.ismount(mount):
        pytest.skip(f"this machine does not let the test mount a FUSE file system: {mounted.stderr.strip()}")
    try:
        yield mount
    finally:
        subprocess.run(["fusermount", "-u", str(mount)], capture_output=True, timeout=30)


def test_a_fuse_fat_mount_takes_downloads_and_dumps(standin, parlento, fat_mount):
    """A FUSE FAT mount has no unnamed files and refuses every change of permission bits (ENOSYS): new and
    replaced files are written in both modes, and a dump, with no temporary file left."""
    for mode, args in MODES.items():
        project = fat_mount / mode
        project.mkdir()
        write_config(project, {"files": [{"output": "${path}/${file}"}]})
        for replaced in (False, True):
            expected = three_files(standin)
            if replaced:
                for name in expected:
                    (project / name).unlink()  # fusefat does not truncate a file opened with O_TRUNC
                    (project / name).write_bytes(b"old")
            result = download(parlento, standin, *args, cwd=project)
            assert (result.status, result.stderr) == (0, ""), (mode, replaced)
            assert files_under(project) == {"parlento.json": (project / "parlento.json").read_bytes(), **expected}
            assert temporaries(project) == [], (mode, replaced)
    standin.reply("GET", "/v2/dump/phrases", Reply(body=b"reply"))
    for replaced in (False, True):
        status, out, err = parlento("dump", "-u", standin.url, "-r", standin.read_key, "dump.json", cwd=fat_mount,
                                    env=QUIET)
        assert (status, err) == (0, ""), (out, replaced)
        assert (fat_mount / "dump.json").read_bytes() == b"reply"
        assert temporaries(fat_mount) == []
