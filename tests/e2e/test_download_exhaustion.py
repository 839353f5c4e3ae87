"""A quiet download writes files ahead of the one it puts in place next. When the disk, its inodes or the
descriptors run out, it must still end as the one-by-one run ends: the same files on disk, the same message,
the same exit code. Each case runs the same reply in both modes on a small file system of its own."""

from __future__ import annotations

import os
import random
import resource
import shutil
import subprocess
from pathlib import Path

import pytest

from download_helpers import write_config
from service.standin import Language, Project, ServiceFile

MODES = {"one-by-one": [], "quiet": ["-q"]}


def mounted(args: list[str], where: Path, mounts: list[Path]) -> Path:
    if os.geteuid() != 0:
        pytest.skip("mounting a small file system needs root")
    where.mkdir(parents=True, exist_ok=True)
    done = subprocess.run(["mount", *args, str(where)], capture_output=True)
    if done.returncode != 0:
        pytest.skip(f"this machine does not let the test mount a file system: {done.stderr.decode().strip()}")
    mounts.append(where)
    return where


@pytest.fixture
def mounts():
    made: list[Path] = []
    yield made
    for where in reversed(made):
        subprocess.run(["umount", str(where)], check=False)


def run_client(standin, project: Path, args: list[str], open_files: int) -> subprocess.CompletedProcess:
    """The client with at most open_files descriptors: soft and hard limit alike, so it cannot raise it."""

    def limit():
        resource.setrlimit(resource.RLIMIT_NOFILE, (open_files, open_files))

    env = {k: v for k, v in os.environ.items() if "proxy" not in k.lower()}
    env["_PARLENTO_QUIET"] = "1"
    return subprocess.run([os.environ["PARLENTO_BIN"], "download", "-u", standin.url, *args], cwd=project, env=env,
                          capture_output=True, preexec_fn=limit, timeout=60)


def tree(root: Path) -> dict[str, bytes | None]:
    """Every folder (None) and file (its bytes) below root, by relative path; lost+found left out."""
    found: dict[str, bytes | None] = {}
    for path in sorted(root.rglob("*")):
        name = str(path.relative_to(root))
        if name == "lost+found" or name.startswith("lost+found/"):
            continue
        found[name] = None if path.is_dir() else path.read_bytes()
    return found


def project_of(files: list[tuple[str, str, bytes]]) -> Project:
    project = Project()
    project.languages = [Language("en", 1, "English", "English", is_source=True), Language("de", 2, "Deutsch", "German")]
    project.files = [ServiceFile(f"f{index}", name, path=folder, contents={"de": content})
                     for index, (folder, name, content) in enumerate(files)]
    return project


FOLDERS = ["", "a", "a/b", "a/b/c", "d", "d/e", "f", "g/h/i/j", "k"]


def random_case(seed: int):
    """A reply of small and large files in a few folders, some of them replacing old files, and a limit of
    open files from tight to plenty."""
    rng = random.Random(seed)
    files, old = [], {}
    for index in range(rng.randint(20, 60)):
        folder = rng.choice(FOLDERS)
        size = rng.randint(20_000, 400_000) if rng.random() < 0.25 else rng.randint(10, 4000)
        files.append((f"out/{folder}".rstrip("/"), f"file{index}.json", rng.randbytes(size)))
        if rng.random() < 0.3:
            old[f"{folder}/file{index}.json".lstrip("/")] = rng.randbytes(rng.randint(1, 40_000))
    return project_of(files), old, rng.choice([40, 48, 64, 1024])


@pytest.mark.parametrize("seed", range(20))
def test_a_quiet_run_ends_as_the_one_by_one_run_on_a_small_tmpfs(standin, workdir, mounts, seed):
    """3 MB and 80 inodes: depending on the reply, the bytes or the inodes run out, or nothing does."""
    standin.project, old, open_files = random_case(seed)
    outcomes = {}
    for mode, args in MODES.items():
        project = workdir / mode
        project.mkdir()
        write_config(project, {"files": [{"output": "${path}/${file}"}]})
        out = mounted(["-t", "tmpfs", "-o", "size=3m,nr_inodes=80", "tmpfs"], project / "out", mounts)
        for name, content in old.items():
            (out / name).parent.mkdir(parents=True, exist_ok=True)
            (out / name).write_bytes(content)
        done = run_client(standin, project, args, open_files)
        files = tree(out)
        assert not [name for name in files if ".parlento-" in name], mode
        outcomes[mode] = (done.returncode, done.stderr.decode(), files)
    assert outcomes["quiet"] == outcomes["one-by-one"]


def test_a_quiet_run_finds_the_inodes_the_one_by_one_run_found(standin, workdir, mounts):
    """An ext4 with 10 free inodes: a large new file in a new folder, then 105 replacements. Written one by
    one, every file fits (a replacement frees the inode it takes); a quiet run must not let the files it writes
    ahead take the inodes the new file and its folder need."""
    if shutil.which("mkfs.ext4") is None:
        pytest.skip("no mkfs.ext4 on this machine")
    big = bytes(40 << 20)
    standin.project = project_of([("fs/new", "big.json", big)] +
                                 [("fs/old", f"file{index}.json", b"new %d" % index) for index in range(105)])
    outcomes = {}
    for mode, args in MODES.items():
        project = workdir / mode
        project.mkdir()
        write_config(project, {"files": [{"output": "${path}/${file}"}]})
        image = workdir / f"{mode}.img"
        with open(image, "wb") as sparse:
            sparse.truncate(64 << 20)
        made = subprocess.run(["mkfs.ext4", "-q", "-F", "-N", "128", str(image)], capture_output=True)
        if made.returncode != 0:
            pytest.skip(f"mkfs.ext4 failed: {made.stderr.decode().strip()}")
        fs = mounted(["-o", "loop", str(image)], project / "fs", mounts)
        (fs / "old").mkdir()
        for index in range(105):
            (fs / f"old/file{index}.json").write_bytes(b"old")
        padding = 0
        while os.statvfs(fs).f_ffree > 10:
            (fs / f"pad{padding}").write_bytes(b"")
            padding += 1
        done = run_client(standin, project, args, 1024)
        files = tree(fs)
        outcomes[mode] = (done.returncode, done.stderr.decode(), files)
    assert outcomes["one-by-one"][:2] == (0, "")
    assert outcomes["one-by-one"][2]["new/big.json"] == big
    assert outcomes["quiet"] == outcomes["one-by-one"]
