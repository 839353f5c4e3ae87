"""What `parlento upload` takes in and sends on: a pattern without wildcards takes a regular file only (a pipe,
a device or a folder is skipped as the wildcard scan skips it), and the configuration text sent along leaves out
the keys, wherever they came from."""

from __future__ import annotations

import json
import os

import pytest

from upload_helpers import configure, upload

WRITE_KEY = "write-key-456"
READ_KEY = "read-key-123"


def make_pipe(path):
    os.mkfifo(path)


def link_to_device(path):
    os.symlink("/dev/zero", path)


def make_folder(path):
    path.mkdir()
    (path / "inside.json").write_text('{"x": "y"}')


def link_to_folder(path):
    os.symlink("locales", path)


@pytest.mark.parametrize("make", [make_pipe, link_to_device, make_folder, link_to_folder],
                         ids=["pipe", "device", "folder", "folder-link"])
def test_literal_pattern_takes_regular_files_only(parlento, standin, fixture_copy, workdir, make):
    fixture_copy("upload_json")
    make(workdir / "odd.json")
    configure(workdir, [{"pattern": "odd.json", "lang": "de"}, {"pattern": "locales/en.json", "lang": "en"}])

    simulated = upload(parlento, standin, "-s", timeout=20)
    assert simulated.status == 0, simulated
    assert "odd" not in simulated.stdout

    result = upload(parlento, standin, timeout=20)
    assert result.status == 0, result
    assert "odd" not in result.stdout
    [post] = standin.find("/v2", "POST")
    assert [entry["lang"] for entry in post.bundle_json["files"]] == ["en"]


def keys_in_config_file(workdir):
    return []


def keys_in_key_file(workdir):
    config = json.loads((workdir / "parlento.json").read_text())
    del config["readKey"], config["writeKey"]
    (workdir / "parlento.json").write_text(json.dumps(config))
    (workdir / "parlento.keys.json").write_text(json.dumps({"writeKey": WRITE_KEY, "readKey": READ_KEY}))
    return []


def keys_on_command_line(workdir):
    config = json.loads((workdir / "parlento.json").read_text())
    config["readKey"], config["writeKey"] = "stale-read", "stale-write"
    (workdir / "parlento.json").write_text(json.dumps(config))
    return ["-r", READ_KEY, "-w", WRITE_KEY]


@pytest.mark.parametrize("place", [keys_in_config_file, keys_in_key_file, keys_on_command_line],
                         ids=["config-file", "key-file", "command-line"])
def test_configuration_sent_along_leaves_out_the_keys(parlento, standin, fixture_copy, workdir, place):
    fixture_copy("upload_json")
    args = place(workdir)
    result = upload(parlento, standin, *args)
    assert result.status == 0, result
    request = standin.last("/v2", "POST").bundle_json
    assert (request["readKey"], request["writeKey"]) == (READ_KEY, WRITE_KEY)
    sent = json.loads(request["config"])
    assert "readKey" not in sent and "writeKey" not in sent, sent
    # The rest of the configuration travels as before.
    assert sent["upload"]["type"] == "json"
    assert sent["upload"]["files"][0]["pattern"] == "locales/*.json"
    for key in (READ_KEY, WRITE_KEY, "stale-read", "stale-write"):
        assert key not in request["config"]
