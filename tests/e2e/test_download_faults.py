"""Failures of `parlento download`: statuses, damaged bundles, missing records, paths that leave the
project, links at and above the targets, and a failed write."""

from __future__ import annotations

import os
import resource
import signal
import subprocess

import pytest

from download_helpers import MALFORMED_BUNDLE, MALFORMED_HEAD, download, files_under, write_config
from service.download_support import (android_project, android_strings, malformed_replies, serve_bytes,
                                      serve_snapshot, without_record)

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
