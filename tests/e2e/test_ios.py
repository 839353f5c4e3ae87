"""The `ios` command end to end: request, headers, output file, reply checks, working directory."""

from __future__ import annotations

import subprocess

import pytest

from service.standin import Reply

SUPPORT = "support@parlento.example"

STATUS_MESSAGES = [
    (400, f"The request to the server has been malformed. Please contact us at {SUPPORT}."),
    (401, "Authorization failed! Check your read and write keys."),
    (403, "Requested branch cannot be found."),
    (404, "Data cannot be found. Is your project/tag published?"),
    (409, "Another import process in progress. Please upload your data later. If this state persists, "
          f"please contact us at {SUPPORT}."),
    (426, "You are using too old version of Parlento CLI. Please update it."),
    (500, f"Server error ocurred. Please contact us at {SUPPORT}."),
    (524, f"Request reached the time limit specified by CloudFlare. Please contact us at {SUPPORT} for help."),
    (402, f"Unknown response code 402 received from server. Please contact us at {SUPPORT}."),
    (201, f"Unknown response code 201 received from server. Please contact us at {SUPPORT}."),
]

OWN_HEADERS = ("authorization", "x-parlento-cli-version", "x-parlento-branch", "x-parlento-tag",
               "x-parlento-user")


def own_headers(request):
    return [(name, value) for name, value in request.headers.items() if name.lower() in OWN_HEADERS]


def test_downloads_the_data_file_with_every_header(parlento, standin, workdir):
    standin.check_keys = False
    status, out, err = parlento("ios", "-u", standin.url, "-r", "RK", "-b", "dev", "-t", "v1", "-o", "out/x.ios",
                                env={"_PARLENTO_QUIET": "1"})
    assert status == 0, out + err
    [request] = standin.requests
    assert (request.method, request.path) == ("GET", "/ios")
    assert own_headers(request) == [
        ("Authorization", "bearer RK"),
        ("X-Parlento-CLI-Version", "v2.0.11"),
        ("X-Parlento-Branch", "dev"),
        ("X-Parlento-Tag", "v1"),
        ("X-Parlento-User", "parlento-cli-v2.0.11"),
    ]
    assert (workdir / "out" / "x.ios").read_bytes() == standin.ios_data
    assert out == ("\nUsing branch `dev`...\n\n"
                   "Downloading data for `v1`...\n\n"
                   "Initial data for iOS downloaded and stored.\n")
    assert err == ""


def test_local_endpoint_requests_the_connect_path(parlento, standin, workdir):
    status, out, err = parlento("ios", "--local", str(standin.port), "-r", standin.read_key)
    assert status == 0, out + err
    [request] = standin.requests
    assert request.path == "/api/connect/ios"
    assert (workdir / "parlento.ios").read_bytes() == standin.ios_data


@pytest.mark.parametrize("url_path, expected", [
    ("/cli", "/ios"),
    ("/api/connect/cli", "/api/connect/ios"),
    ("/a/cli/b/cli", "/a/ios"),
    ("/other", "/other/ios"),
])
def test_the_address_is_cut_before_the_first_cli(parlento, standin, url_path, expected):
    standin.reply("GET", expected, Reply(body=b"data"))
    status, out, err = parlento("ios", "-u", standin.base_url + url_path, "-r", standin.read_key)
    assert status == 0, out + err
    assert [r.path for r in standin.requests] == [expected]


def test_blank_tag_and_branch_send_no_header(parlento, standin):
    status, out, _ = parlento("ios", "-u", standin.url, "-r", standin.read_key, "-t", "  ", "-b", " ")
    assert status == 0
    request = standin.last("/ios")
    assert "X-Parlento-Tag" not in request.headers and "X-Parlento-Branch" not in request.headers
    assert request.headers["X-Parlento-User"] == "parlento-cli-v2.0.11"
    assert "Downloading data...\n" in out and "Using branch" not in out


@pytest.mark.parametrize("code, message", STATUS_MESSAGES)
def test_status_other_than_200_fails_without_output(parlento, standin, workdir, code, message):
    standin.reply("GET", "/ios", Reply(status=code, body=b"$@:||ok_||ignored"))
    status, out, err = parlento("ios", "-u", standin.url, "-r", standin.read_key, "-o", "sub/x.ios",
                                env={"_PARLENTO_QUIET": "1"})
    assert status == 60
    assert err == f"\n{message}\n"
    assert not (workdir / "sub").exists()


def test_a_closed_port_gives_the_connection_failure_and_its_cause(parlento, standin, workdir):
    port = standin.port
    standin.stop()
    status, out, err = parlento("ios", "--local", str(port), "-r", "RK", env={"_PARLENTO_QUIET": "1"})
    assert status == 60
    assert err == "\nThe connection to the Parlento servers has failed.\n\nCAUSE: Couldn't connect to server\n"
    assert not (workdir / "parlento.ios").exists()


def test_an_error_envelope_gives_exit_1_and_its_message(parlento, standin, workdir):
    standin.reply("GET", "/ios", Reply.envelope_error("Project is locked."))
    status, out, err = parlento("ios", "-u", standin.url, "-r", standin.read_key, env={"_PARLENTO_QUIET": "1"})
    assert status == 1
    assert err == "\nProject is locked.\n"
    assert not (workdir / "parlento.ios").exists()


def test_a_success_envelope_is_written_unchanged(parlento, standin, workdir):
    standin.reply("GET", "/ios", Reply.envelope_ok("line"))
    status, _, _ = parlento("ios", "-u", standin.url, "-r", standin.read_key)
    assert status == 0
    assert (workdir / "parlento.ios").read_bytes() == b"$@:||ok_||line"


def test_an_empty_body_replaces_an_existing_file(parlento, standin, workdir):
    (workdir / "parlento.ios").write_bytes(b"old content that is longer")
    standin.reply("GET", "/ios", Reply(body=b""))
    status, out, _ = parlento("ios", "-u", standin.url, "-r", standin.read_key)
    assert status == 0
    assert (workdir / "parlento.ios").read_bytes() == b""
    assert "Initial data for iOS downloaded and stored." in out


def test_paths_are_resolved_against_the_working_directory(parlento, standin, workdir):
    project = workdir / "proj"
    project.mkdir()
    (project / "keys.json").write_text('{"readKey": "%s", "writeKey": "w"}' % standin.read_key)
    (project / "conf.json").write_text('{"branch": "from-config"}')
    status, out, err = parlento("ios", "-u", standin.url, "-d", "proj", "-c", "conf.json", "-k", "keys.json",
                                "-o", "data/app.ios")
    assert status == 0, out + err
    request = standin.last("/ios")
    assert request.key == standin.read_key
    assert request.headers["X-Parlento-Branch"] == "from-config"
    assert (project / "data" / "app.ios").read_bytes() == standin.ios_data


def test_a_missing_read_key_is_a_configuration_error(parlento, standin):
    status, out, err = parlento("ios", "-u", standin.url)
    assert status == 50
    assert standin.requests == []


def test_allow_exceptions_prints_no_trace_for_ios(parlento, standin):
    standin.reply("GET", "/ios", Reply.status_only(404))
    status, out, err = parlento("ios", "-u", standin.url, "-r", standin.read_key, "--allow-exceptions")
    assert status == 60
    assert err == ""
    assert "Data cannot be found. Is your project/tag published?" in out


# ios and dump store a reply as it came; both go through the same writer.
STORING = {
    "ios": (["ios", "-o", "store/parlento.ios"], "/ios"),
    "dump": (["dump", "store/parlento.ios"], "/v2/dump/phrases"),
}


def store(parlento, standin, command, body):
    args, route = STORING[command]
    standin.reply("GET", route, Reply(body=body))
    return parlento(args[0], "-u", standin.url, "-r", standin.read_key, *args[1:], env={"_PARLENTO_QUIET": "1"})


@pytest.mark.parametrize("command", STORING.keys())
def test_an_output_that_cannot_be_opened_fails_with_90(parlento, standin, workdir, command):
    (workdir / "store/parlento.ios").mkdir(parents=True)
    status, out, err = store(parlento, standin, command, b"reply")
    assert status == 90
    assert err.split() == "Cannot open file store/parlento.ios. CAUSE: Is a directory".split()


@pytest.mark.parametrize("command", STORING.keys())
def test_a_link_at_the_output_is_replaced_not_written_through(parlento, standin, workdir, tmp_path, command):
    outside = tmp_path / "bashrc"
    outside.write_bytes(b"the user's own file")
    (workdir / "store").mkdir()
    (workdir / "store/parlento.ios").symlink_to(outside)
    status, out, err = store(parlento, standin, command, b"reply")
    assert status == 0, out + err
    assert outside.read_bytes() == b"the user's own file"
    assert not (workdir / "store/parlento.ios").is_symlink()
    assert (workdir / "store/parlento.ios").read_bytes() == b"reply"


@pytest.mark.parametrize("command", STORING.keys())
def test_a_full_disk_keeps_the_old_output_whole(parlento, standin, workdir, command):
    folder = workdir / "store"
    folder.mkdir()
    mounted = subprocess.run(["mount", "-t", "tmpfs", "-o", "size=64k", "tmpfs", str(folder)], capture_output=True)
    if mounted.returncode != 0:
        pytest.skip(f"this machine does not let the test mount a file system: {mounted.stderr.decode().strip()}")
    try:
        old = b"o" * 20_000
        (folder / "parlento.ios").write_bytes(old)
        status, out, err = store(parlento, standin, command, b"r" * 100_000)
        assert status == 90, out + err
        assert [text for text in err.splitlines() if text] == [
            "Exception occurred while writing file store/parlento.ios.", "CAUSE: No space left on device"]
        assert sorted(p.name for p in folder.iterdir()) == ["parlento.ios"]
        assert (folder / "parlento.ios").read_bytes() == old
    finally:
        subprocess.run(["umount", str(folder)], check=False)


@pytest.mark.parametrize("command", STORING.keys())
def test_the_reply_is_stored_byte_for_byte(parlento, standin, workdir, command):
    body = b"phrases\x00after a NUL \xff\xfe not UTF-8 \xc3\xa9"
    status, out, err = store(parlento, standin, command, body)
    assert status == 0, out + err
    assert (workdir / "store/parlento.ios").read_bytes() == body
