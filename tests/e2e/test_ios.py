"""The `ios` command end to end: request, headers, output file, reply checks, working directory."""

from __future__ import annotations

import os
import shutil
import signal
import socket
import stat
import subprocess
import threading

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


def make_socket(path):
    listener = socket.socket(socket.AF_UNIX)
    try:
        listener.bind(str(path))
    except OSError as failure:  # a path longer than a socket address holds
        pytest.skip(f"no socket at {path}: {failure}")
    return listener


@pytest.mark.parametrize("kind, cause", [
    ("folder", "Is a directory"),
    ("socket", "No such device or address"),
])
@pytest.mark.parametrize("command", STORING.keys())
def test_an_output_that_cannot_be_opened_fails_with_90(parlento, standin, workdir, command, kind, cause):
    target = workdir / "store/parlento.ios"
    target.parent.mkdir()
    made = target.mkdir() if kind == "folder" else make_socket(target)
    status, out, err = store(parlento, standin, command, b"reply")
    assert status == 90
    assert [text for text in err.splitlines() if text] == ["Cannot open file store/parlento.ios.", f"CAUSE: {cause}"]
    assert target.is_dir() if kind == "folder" else stat.S_ISSOCK(target.lstat().st_mode)
    if made is not None:
        made.close()


# What each command prints around the bytes when they go to its own standard output (the printer, which saw a
# blank line last, adds none before its closing line).
AROUND = {
    "ios": (b"\nDownloading data...\n\n", b"Initial data for iOS downloaded and stored.\n"),
    "dump": (b"\nDownloading phrase dump...\n\n", b"Phrase dump saved to /dev/stdout\n"),
}
# More than one piece of a write.
LARGE = b"phrase\n" * 400_000


def client_env():
    env = {k: v for k, v in os.environ.items() if "proxy" not in k.lower()}
    env["_PARLENTO_QUIET"] = "1"
    return env


def run_storing(standin, workdir, command, output, body, prefix=(), **popen):
    args, route = STORING[command]
    args = [output if arg == "store/parlento.ios" else arg for arg in args]
    standin.reply("GET", route, Reply(body=body))
    return subprocess.run([*prefix, os.environ["PARLENTO_BIN"], args[0], "-u", standin.url, "-r", standin.read_key,
                           *args[1:]], cwd=workdir, env=client_env(), capture_output=True, timeout=60, **popen)


def read_in_background(fd):
    got = []
    reader = threading.Thread(target=lambda: got.append(b"".join(iter(lambda: os.read(fd, 1 << 16), b""))))
    reader.start()
    return reader, got


def storing_into_pipe(standin, workdir, command, read, pipe="store/pipe", read_from=None):
    """Runs the command with the named pipe `pipe` (relative to workdir) as its output while a thread runs
    `read(path)` on `read_from` (another name of the same pipe, or the pipe itself); returns the finished client."""
    path = workdir / (read_from or pipe)
    reader = threading.Thread(target=read, args=(path,))
    reader.start()
    try:
        return run_storing(standin, workdir, command, pipe, LARGE)
    finally:
        if reader.is_alive():  # the client never opened the pipe: let the reader go
            os.close(os.open(path, os.O_WRONLY | os.O_NONBLOCK))
        reader.join()


@pytest.mark.parametrize("command", STORING.keys())
def test_a_named_pipe_gets_the_bytes_and_stays_a_pipe(standin, workdir, command):
    pipe = workdir / "store/pipe"
    pipe.parent.mkdir()
    os.mkfifo(pipe)
    keep = workdir / "pipe-kept"
    os.link(pipe, keep)  # the pipe itself, whatever the client does to its name
    got = []
    done = storing_into_pipe(standin, workdir, command, lambda path: got.append(path.read_bytes()),
                             read_from=keep.name)
    assert done.returncode == 0, done.stderr
    assert got == [LARGE]
    assert stat.S_ISFIFO(pipe.lstat().st_mode)


@pytest.mark.parametrize("command", STORING.keys())
def test_a_descriptor_given_as_dev_fd_gets_the_bytes(standin, workdir, command):
    """As `>(consumer)` hands it over: a pipe the process inherited, named /dev/fd/N."""
    read_end, write_end = os.pipe()
    reader, got = read_in_background(read_end)
    try:
        done = run_storing(standin, workdir, command, f"/dev/fd/{write_end}", LARGE, pass_fds=(write_end,))
    finally:
        os.close(write_end)
        reader.join()
        os.close(read_end)
    assert done.returncode == 0, done.stderr
    assert got == [LARGE]


@pytest.mark.parametrize("command", STORING.keys())
def test_a_file_descriptor_is_written_at_its_position(standin, workdir, command):
    """`{ echo before; parlento … /dev/fd/3; echo after; } 3>file`: the bytes go where the descriptor stands,
    as with any output of the process; what came before is kept."""
    target = workdir / "collected"
    fd = os.open(target, os.O_WRONLY | os.O_CREAT | os.O_TRUNC, 0o644)
    try:
        os.write(fd, b"before|")
        done = run_storing(standin, workdir, command, f"/dev/fd/{fd}", b"reply", pass_fds=(fd,))
        os.write(fd, b"|after")
    finally:
        os.close(fd)
    assert done.returncode == 0, done.stderr
    assert target.read_bytes() == b"before|reply|after"


@pytest.mark.parametrize("command", STORING.keys())
def test_a_pipe_closed_by_its_reader_is_a_failed_write(standin, workdir, command):
    read_end, write_end = os.pipe()
    os.close(read_end)
    try:
        done = run_storing(standin, workdir, command, f"/dev/fd/{write_end}", LARGE, pass_fds=(write_end,))
    finally:
        os.close(write_end)
    assert done.returncode == 90, done
    assert [text for text in done.stderr.decode().splitlines() if text] == [
        f"Exception occurred while writing file /dev/fd/{write_end}.", "CAUSE: Broken pipe"]


# The shell's `>&-` and `2>&-`: the stream is closed when the client starts, and each name of it is given.
CLOSED_AT_START = [
    (">&-", "/dev/stdout"),
    (">&-", "/dev/fd/1"),
    (">&-", "/proc/self/fd/1"),
    ("2>&-", "/dev/stderr"),
    ("2>&-", "/dev/fd/2"),
]


@pytest.mark.parametrize("closing, output", CLOSED_AT_START)
@pytest.mark.parametrize("command", STORING.keys())
def test_a_standard_stream_closed_at_start_is_no_output(standin, workdir, command, closing, output):
    """`parlento dump /dev/stdout >&-`: the /dev/null the client puts in the closed stream's place, to keep its
    later files off that descriptor, takes no output; the run fails as `sh -c 'cat f > /dev/stdout' >&-` does."""
    done = run_storing(standin, workdir, command, output, LARGE, prefix=["sh", "-c", f'exec "$@" {closing}', "sh"])
    assert done.returncode == 90, done
    if closing == ">&-":
        assert [text for text in done.stderr.decode().splitlines() if text] == [
            f"Cannot open file {output}.", "CAUSE: Bad file descriptor"]
    else:  # the failure is said where standard error leads: nowhere
        assert (done.stdout, done.stderr) == (AROUND[command][0], b"")
    assert os.listdir(workdir) == []


@pytest.mark.parametrize("output", ["/dev/stdout", "/dev/fd/1", "/proc/self/fd/1", "store/out.json"])
@pytest.mark.parametrize("command", STORING.keys())
def test_a_reader_of_standard_output_that_quits_ends_the_run_by_sigpipe(standin, workdir, command, output):
    """`parlento dump /dev/stdout | head -c1` ends as `parlento dump out.json | head -c1` and every command that
    prints: by SIGPIPE, nothing said. The reader quits after the lines printed before the request, and only then
    is the reply sent, so the client's next write to its standard output meets a closed pipe."""
    args, route = STORING[command]
    args = [output if arg == "store/parlento.ios" else arg for arg in args]
    reader_gone = threading.Event()

    def after_the_reader_quits(_request):
        reader_gone.wait(60)
        return Reply(body=LARGE)

    standin.reply("GET", route, after_the_reader_quits)
    client = subprocess.Popen([os.environ["PARLENTO_BIN"], args[0], "-u", standin.url, "-r", standin.read_key,
                               *args[1:]], cwd=workdir, env=client_env(), stdout=subprocess.PIPE,
                              stderr=subprocess.PIPE)
    try:
        before = AROUND[command][0]
        seen = b""
        while len(seen) < len(before):
            piece = os.read(client.stdout.fileno(), len(before) - len(seen))
            assert piece, seen
            seen += piece
        assert seen == before
        client.stdout.close()
        reader_gone.set()
        err = client.stderr.read()
        status = client.wait(60)
    finally:
        reader_gone.set()
        if client.poll() is None:
            client.kill()
            client.wait()
    assert (status, err) == (-signal.SIGPIPE, b"")


@pytest.mark.parametrize("command", STORING.keys())
def test_a_named_pipe_whose_reader_quits_is_a_failed_write(standin, workdir, command):
    """Unlike the client's own standard output, a named pipe given as the output is a file the user chose: its
    closed reader is a failure said as for any file."""
    pipe = workdir / "store/pipe"
    pipe.parent.mkdir()
    os.mkfifo(pipe)

    def read_one_byte_and_quit(path):
        with open(path, "rb", buffering=0) as reader:
            reader.read(1)

    done = storing_into_pipe(standin, workdir, command, read_one_byte_and_quit)
    assert done.returncode == 90, done
    assert [text for text in done.stderr.decode().splitlines() if text] == [
        "Exception occurred while writing file store/pipe.", "CAUSE: Broken pipe"]
    assert stat.S_ISFIFO(pipe.lstat().st_mode)


@pytest.fixture
def private_dev(tmp_path):
    """/dev seen through an overlay in a mount namespace of the client's own: whatever the client does to
    /dev/stdout lands in `upper`, never in the machine's /dev."""
    if os.geteuid() != 0 or shutil.which("unshare") is None:
        pytest.skip("needs root and unshare to give the client a /dev of its own")
    upper, work = tmp_path / "upper", tmp_path / "work-dir"
    upper.mkdir()
    work.mkdir()
    script = ("mount --make-rprivate / && mount -t overlay overlay "
              f"-o lowerdir=/dev,upperdir={upper},workdir={work} /dev && exec \"$@\"")
    probe = subprocess.run(["unshare", "-m", "sh", "-c", script, "sh", "true"], capture_output=True)
    if probe.returncode != 0:
        pytest.skip(f"this machine does not let the test lay an overlay on /dev: {probe.stderr.decode().strip()}")
    return ["unshare", "-m", "sh", "-c", script, "sh"], upper


@pytest.mark.parametrize("command", STORING.keys())
def test_dev_stdout_is_standard_output_and_stays_a_link(standin, workdir, private_dev, command):
    prefix, upper = private_dev
    done = run_storing(standin, workdir, command, "/dev/stdout", LARGE, prefix=prefix)
    assert done.returncode == 0, done.stderr
    before, after = AROUND[command]
    assert done.stdout == before + LARGE + after
    assert os.listdir(upper) == [], "the client changed /dev"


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
