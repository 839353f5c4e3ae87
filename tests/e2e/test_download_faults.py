"""Failures of `parlento download`: statuses, damaged bundles, missing records, paths that leave the
project, links at and above the targets, and a failed write."""

from __future__ import annotations

import os
import resource
import shutil
import signal
import subprocess
import time
import zlib

import pytest

from download_helpers import MALFORMED_BUNDLE, MALFORMED_HEAD, download, files_under, write_config
from preload_helpers import build_preload
from service import bundle
from service.download_support import (android_project, android_strings, big_project, malformed_replies,
                                      serve_bytes, serve_snapshot, without_record)

RULE = {"output": "${path}-${langAndroidRes}/${file}"}


@pytest.fixture
def android(standin, workdir):
    standin.project = android_project()
    write_config(workdir, {"files": [RULE]})
    return standin


@pytest.mark.parametrize("status", [401, 404, 500])
def test_status_other_than_200_is_a_connection_failure(android, parlento, status):
    serve_bytes(android, b"", status=status)
    result = download(parlento, android)
    assert result.status == 60, result
    assert "Data downloaded." not in result.stdout


def test_error_envelope_is_the_services_message(android, parlento):
    serve_bytes(android, b"$@:||error||Project is locked")
    result = download(parlento, android)
    assert result.status == 1, result
    assert result.stderr == "\nProject is locked\n"


@pytest.mark.parametrize("name, message", [
    ("garbage", MALFORMED_BUNDLE),
    ("truncated", MALFORMED_BUNDLE),
    ("no-record-0", MALFORMED_HEAD),
    ("record-0-not-json", MALFORMED_HEAD),
    ("record-0-wrong-shape", MALFORMED_HEAD),
])
def test_damaged_reply_fails_with_exit_40(android, parlento, workdir, name, message):
    serve_bytes(android, malformed_replies()[name])
    result = download(parlento, android)
    assert result.status == 40, result
    assert result.stderr == f"\n{message}\n"
    assert "Data downloaded." in result.stdout
    assert set(files_under(workdir)) == {"parlento.json"}


def test_missing_record_fails_after_the_earlier_files(android, parlento, workdir):
    serve_snapshot(android, without_record(3))
    result = download(parlento, android)
    assert result.status == 90, result
    assert result.stderr == "\nThe requested file 3 doesn't exist.\n"
    assert "Writing file ./res/values-b+sr+Latn/strings.xml..." in result.stdout
    assert set(files_under(workdir)) == {"parlento.json", "res/values-de/strings.xml"}
    simulated = download(parlento, android, "-s")
    assert simulated.status == 0, simulated


@pytest.mark.parametrize("path, file", [
    ("../../outside", "strings.xml"),
    ("..\\..\\outside", "strings.xml"),
    ("res", "../../../outside.xml"),
], ids=["dot-dot", "backslashes", "file"])
def test_service_path_that_leaves_the_project_is_refused(android, parlento, workdir, path, file):
    service_file = android.project.files[0]
    service_file.path = path
    service_file.name = file
    write_config(workdir, {"files": [{"output": "${path}/${langAndroidRes}/${file}"}]})
    outside_before = sorted(p.name for p in workdir.parent.iterdir())
    for args in (["-s"], []):
        result = download(parlento, android, *args)
        assert result.status == 40, result
        assert "lies outside the folder the download may write to" in result.stderr
        assert "Writing file" not in result.stdout
    assert sorted(p.name for p in workdir.parent.iterdir()) == outside_before
    assert set(files_under(workdir)) == {"parlento.json"}


def test_absolute_service_file_with_a_blank_folder_is_refused(android, parlento, workdir, tmp_path):
    target = tmp_path / "absolute.xml"
    android.project.files[0].name = str(target)
    android.project.files[0].path = ""
    write_config(workdir, {"folder": "", "files": [{"output": "${file}"}]})
    result = download(parlento, android)
    assert result.status == 40, result
    assert f"`{target}`" in result.stderr
    assert not target.exists()


def test_link_at_the_target_is_replaced_and_its_target_untouched(android, parlento, workdir, tmp_path):
    victim = tmp_path / "victim.txt"
    victim.write_bytes(b"do not touch")
    folder = workdir / "res/values-de"
    folder.mkdir(parents=True)
    (folder / "strings.xml").symlink_to(victim)
    result = download(parlento, android)
    assert result.status == 0, result
    assert not (folder / "strings.xml").is_symlink()
    assert (folder / "strings.xml").read_bytes() == android_strings("Hallo")
    assert victim.read_bytes() == b"do not touch"


def test_folder_that_leads_out_through_a_link_is_refused(android, parlento, workdir, tmp_path):
    outside = tmp_path / "elsewhere"
    outside.mkdir()
    (workdir / "res").symlink_to(outside, target_is_directory=True)
    result = download(parlento, android)
    assert result.status == 40, result
    assert "`./res/values-de/strings.xml`" in result.stderr
    assert list(outside.iterdir()) == []


def test_link_reached_after_a_folder_yet_to_be_made_is_refused(android, parlento, workdir, tmp_path):
    """"new" does not exist before the run; once made, "new/.." is the project and "res" leads out."""
    outside = tmp_path / "elsewhere"
    outside.mkdir()
    (workdir / "res").symlink_to(outside, target_is_directory=True)
    android.project.files[0].path = "new/../res/values"
    result = download(parlento, android)
    assert result.status == 40, result
    assert "`./new/../res/values-de/strings.xml`" in result.stderr
    assert list(outside.iterdir()) == []


def test_folder_chosen_by_the_user_outside_the_working_dir_is_allowed(android, parlento, workdir, tmp_path):
    chosen = tmp_path / "chosen"
    chosen.mkdir()
    write_config(workdir, {"folder": str(chosen), "files": [RULE]})
    result = download(parlento, android)
    assert result.status == 0, result
    assert (chosen / "res/values-de/strings.xml").read_bytes() == android_strings("Hallo")


def test_failed_write_leaves_the_old_file(android, workdir):
    """The write is cut off by a file-size limit, as a full disk would cut it off."""
    target = workdir / "res/values-de/strings.xml"
    target.parent.mkdir(parents=True)
    target.write_bytes(b"old")

    def limit():
        signal.signal(signal.SIGXFSZ, signal.SIG_IGN)
        resource.setrlimit(resource.RLIMIT_FSIZE, (40, resource.RLIM_INFINITY))

    env = {k: v for k, v in os.environ.items() if k not in ("http_proxy", "HTTP_PROXY", "all_proxy")}
    env["_PARLENTO_QUIET"] = "1"
    done = subprocess.run([os.environ["PARLENTO_BIN"], "download", "-u", android.url], cwd=workdir, env=env,
                          capture_output=True, preexec_fn=limit, timeout=60)
    assert done.returncode == 90, done
    assert f"Exception occurred while writing file ./res/values-de/strings.xml".encode() in done.stderr
    assert target.read_bytes() == b"old"
    assert [p.name for p in target.parent.iterdir()] == ["strings.xml"]


# A reply of 20 files, file N to locales/partN/fileN.json; the cases below each make one of them fail.
TWENTY = 20
MODES = {"one-by-one": [], "quiet": ["-q"]}


def old_targets(project):
    for index in range(TWENTY):
        target = project / f"locales/part{index}/file{index}.json"
        target.parent.mkdir(parents=True, exist_ok=True)
        target.write_bytes(b"old")


def mount(args, where):
    where.mkdir(parents=True, exist_ok=True)
    done = subprocess.run(["mount", *args, str(where)], capture_output=True)
    if done.returncode != 0:
        pytest.skip(f"this machine does not let the test mount a file system: {done.stderr.decode().strip()}")
    return where


def target_is_a_folder(project, mounts):
    old_targets(project)
    (project / "locales/part2/file2.json").unlink()
    (project / "locales/part2/file2.json").mkdir()


def full_disk(project, mounts):
    # 32 pages: the 20 old files take one each, and each new file of two pages frees one, so the twelfth
    # file no longer fits, in whichever mode.
    mounts.append(mount(["-t", "tmpfs", "-o", "size=128k", "tmpfs"], project / "locales"))
    old_targets(project)


def read_only_folder(project, mounts):
    old_targets(project)
    source = project / "ro-source"
    source.mkdir()
    (source / "file5.json").write_bytes(b"old")
    mounts.append(mount(["--bind", "-o", "ro", str(source)], project / "locales/part5"))


def file_then_folder(project, mounts):
    """The first file goes to out/x; a later one would need out/x as its folder."""
    old_targets(project)


LONG_NAME = "n" * 251 + ".json"


def name_too_long(project, mounts):
    """File 3 has a name of 256 bytes, one more than a folder takes."""
    old_targets(project)


FAULTS = {
    "target-is-a-folder": (target_is_a_folder, 90, "Cannot open file ./locales/part2/file2.json.\nCAUSE: Is a directory"),
    "full-disk": (full_disk, 90,
                  "Exception occurred while writing file ./locales/part11/file11.json.\n"
                  "CAUSE: No space left on device"),
    "read-only-folder": (read_only_folder, 90,
                         "Cannot open file ./locales/part5/file5.json.\nCAUSE: Read-only file system"),
    "file-then-folder": (file_then_folder, 90, "Cannot open file ./out/x/strings.xml.\nCAUSE: Not a directory"),
    "name-too-long": (name_too_long, 90, f"Cannot open file ./locales/part3/{LONG_NAME}.\nCAUSE: File name too long"),
}


def twenty_files(standin, case):
    standin.project = big_project(TWENTY, 6000 if case == "full-disk" else 200)
    if case == "file-then-folder":
        standin.project.files[1].path, standin.project.files[1].name = "out", "x"
        standin.project.files[4].path, standin.project.files[4].name = "out/x", "strings.xml"
    else:
        for index, service_file in enumerate(standin.project.files):
            service_file.path = f"locales/part{index}"
    if case == "name-too-long":
        standin.project.files[3].name = LONG_NAME


@pytest.mark.parametrize("case", FAULTS.keys())
def test_a_quiet_run_has_the_outcome_of_the_one_by_one_run(standin, parlento, workdir, case):
    """The same failing reply with and without -q: the same files on disk, the same message, the same exit
    code; no file after the failed one is written."""
    setup, code, message = FAULTS[case]
    twenty_files(standin, case)
    outcomes = {}
    mounts = []
    try:
        for mode, args in MODES.items():
            project = workdir / mode
            project.mkdir()
            write_config(project, {"files": [{"output": "${path}/${file}"}]})
            setup(project, mounts)
            result = download(parlento, standin, *args, cwd=project)
            files = files_under(project)
            assert not [name for name in files if ".parlento-" in name]
            outcomes[mode] = (result.status, result.stderr, files)
    finally:
        for where in reversed(mounts):
            subprocess.run(["umount", str(where)], check=False)
    assert outcomes["quiet"] == outcomes["one-by-one"]
    status, stderr, files = outcomes["one-by-one"]
    # The message and its cause, each on a line of its own.
    assert (status, [text for text in stderr.splitlines() if text]) == (code, message.split("\n"))
    failed = {"file-then-folder": 4, "name-too-long": 3}.get(case) or int(message.split("file", 2)[2].split(".")[0])
    later = [name for name in files if name.startswith("locales/") and int(name.split("file")[1][:-5]) > failed]
    assert later and all(files[name] == b"old" for name in later)


SPELLINGS = {"dot": "./res", "double-slash": "res//", "trailing-dot": "res/.", "linked-folder": "alias"}


# Which folder the two spellings name is told by where the writes went, not by looking the folder up again: a
# look-up that fails once (here the first status query of the folder) leaves the report as it is.
@pytest.mark.parametrize("look_up", ["sound", "fails once"])
@pytest.mark.parametrize("spelling", SPELLINGS.values(), ids=SPELLINGS.keys())
def test_one_file_under_two_spellings_takes_the_later_entry_and_is_reported(standin, parlento, workdir,
                                                                            tmp_path_factory, spelling, look_up):
    library = build_preload(tmp_path_factory, "faults") if look_up == "fails once" else None
    standin.project = big_project(2, 3000)
    standin.project.files[0].path = "res"
    standin.project.files[1].path = spelling
    for service_file in standin.project.files:
        service_file.name = "strings.json"
    later = standin.project.files[1].contents["de"]
    for mode, args in MODES.items():
        project = workdir / mode
        (project / "res").mkdir(parents=True)
        (project / "alias").symlink_to("res", target_is_directory=True)
        write_config(project, {"files": [{"output": "${path}/${file}"}]})
        env = {"LD_PRELOAD": library, "FAULT_CALL": "stat",
               "FAULT_FOLDER": os.path.realpath(project / "res")} if library else {}
        result = download(parlento, standin, *args, cwd=project, env=env)
        assert result.status == 0, result
        assert (project / "res/strings.json").read_bytes() == later, mode
        assert "WARNING, FILES OVERWRITTEN" in result.stdout, (mode, result.stdout)
        assert "Problem detected for `res/strings.json` being target for:" in result.stdout, mode


def test_a_folder_swapped_for_a_link_while_writing_is_not_written_through(standin, workdir, tmp_path):
    """Five large files keep every writer busy; meanwhile the folder of the small file after them is swapped
    for a link to a folder outside the project. The small file lands in the project or is refused, never
    outside."""
    outside = tmp_path / "outside"
    outside.mkdir()
    packer = zlib.compressobj()
    stream = b"".join(packer.compress(bytes(8 << 20)) for _ in range(12)) + packer.flush()
    standin.project = android_project()
    head_description, _ = standin.project.snapshot()
    template = next(entry for entry in head_description["files"] if entry["language"] == "de")
    entries = [dict(template, appendId=1, file=f"big{index}.bin", path="res") for index in range(5)]
    description = dict(head_description, files=[*entries, dict(template, appendId=2, file="x.txt", path="res/sub")])
    small = zlib.compress(b"small")
    serve_bytes(standin, bundle.encode_with_json(description, []) + bundle._int(len(stream)) + bundle._int(1)
                + stream + bundle._int(len(small)) + bundle._int(2) + small)
    write_config(workdir, {"files": [{"output": "${path}/${file}"}]})
    env = {k: v for k, v in os.environ.items() if "proxy" not in k.lower()}
    env["_PARLENTO_QUIET"] = "1"
    for args in MODES.values():
        (workdir / "res/sub").mkdir(parents=True, exist_ok=True)
        client = subprocess.Popen([os.environ["PARLENTO_BIN"], "download", "-u", standin.url, *args],
                                  cwd=workdir, env=env, stdout=subprocess.DEVNULL, stderr=subprocess.PIPE)
        # The client holds a large file open while it writes it: the moment to swap the folder.
        deadline = time.monotonic() + 60
        while client.poll() is None and time.monotonic() < deadline and not open_files(client.pid, workdir / "res"):
            time.sleep(0.002)
        assert client.poll() is None, "the swap must come while the client writes"
        (workdir / "res/sub").rename(workdir / "res/moved")
        (workdir / "res/sub").symlink_to(outside, target_is_directory=True)
        _, err = client.communicate(timeout=60)
        assert list(outside.iterdir()) == [], args
        # Refused at the link, or written into the folder that was checked, which now sits at res/moved.
        assert client.returncode == 40 or (client.returncode == 0 and (workdir / "res/moved/x.txt").exists()), err
        (workdir / "res/sub").unlink()
        shutil.rmtree(workdir / "res/moved")


def open_files(pid, folder):
    found = []
    try:
        for fd in os.listdir(f"/proc/{pid}/fd"):
            try:
                target = os.readlink(f"/proc/{pid}/fd/{fd}")
            except OSError:
                continue
            if target.startswith(str(folder) + "/"):
                found.append(target)
    except OSError:
        pass
    return found
