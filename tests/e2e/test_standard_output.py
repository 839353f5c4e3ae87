"""Every command that prints, with a standard output that takes nothing: a full disk (/dev/full), a reader that is
gone while SIGPIPE is ignored (as many process launchers start their children), the two of them written line by
line as a terminal is, a stream closed at start (`>&-`).
The run does its work as it would have, then ends with 90 and says why on standard error; a run that failed
already keeps its own status. A standard input closed at start is no empty document where it is read as a file.

Each row runs twice, against two stand-ins set up alike: once with its standard output read to the end (the
reference), once with the standard output under test. The two must leave the same files, send the same
requests and say the same on standard error but for the closing failure."""

from __future__ import annotations

import json
import os
import shutil
import signal
import subprocess
from dataclasses import dataclass, field
from pathlib import Path
from typing import Callable

import pytest

from download_helpers import files_under, write_config
from service.download_support import android_project
from service.listing_support import NOT_FOUND, file_entry, project
from service.standin import Reply

FIXTURES_DIR = Path(__file__).resolve().parent / "fixtures"
QUIET = {"_PARLENTO_QUIET": "1"}
SCRUBBED = ("http_proxy", "https_proxy", "HTTP_PROXY", "HTTPS_PROXY", "all_proxy", "ALL_PROXY", "no_proxy",
            "NO_PROXY", "SSL_CERT_FILE", "SSL_CERT_DIR", "CURL_CA_BUNDLE", "_PARLENTO_QUIET", "_PARLENTO_COMPLETE")


def failure(cause: str) -> bytes:
    return f"\nCannot write to standard output.\n\nCAUSE: {cause}\n".encode()


@dataclass
class Command:
    args: Callable  # standin -> the arguments
    script: Callable = lambda standin, directory: None  # sets up the stand-in and the working directory
    env: dict = field(default_factory=lambda: dict(QUIET))


def project_reply(standin, _directory):
    files = [file_entry("f-1", "p/f-1/de/a.json", "de", file="a.json", path="locales"),
             file_entry("f-1", "p/f-1/en/a.json", "en", file="a.json", path="locales")]
    standin.reply("GET", "/v2/project", Reply.json(project(files, "p/meta.json", "p/meta.js")))


def languages_reply(standin, _directory):
    standin.reply("GET", "/v2/languages", Reply.json([
        {"id": 1, "isSource": True, "code": "en", "name": "en", "total": 10, "review": 0, "current": 10,
         "sourceChanged": 0, "needImprovement": 0, "published": True},
        {"id": 2, "isSource": False, "code": "de", "name": "de", "total": 10, "review": 1, "current": 4,
         "sourceChanged": 0, "needImprovement": 0, "published": False}]))


def branches_reply(standin, _directory):
    standin.reply("GET", "/v2/branches/list", Reply.json({"branches": [
        {"projectId": "m", "name": "main", "slug": "main", "parentId": None, "sourceId": None},
        {"projectId": "d", "name": "dev", "slug": "dev", "parentId": "m", "sourceId": "m"}]}))


def tags_reply(standin, _directory):
    standin.check_keys = False
    standin.reply("GET", "/v2/tags/list", Reply.json([{"id": "1", "name": "v1", "published": "2024-05-01 10:00"}]))


def translation_reply(standin, directory):
    (directory / "in.json").write_text(json.dumps([{"key": "a", "source": "Hello"}]))
    standin.reply("POST", "/v2/translate", Reply.json({"result": True, "items": [
        {"key": "a", "source": "Hello", "translation": "Ahoj"}]}))


def android_download(standin, directory):
    standin.project = android_project()
    write_config(directory, {"files": [{"output": "${path}-${langAndroidRes}/${file}"}]})


def json_upload(_standin, directory):
    shutil.copytree(FIXTURES_DIR / "upload_json", directory, dirs_exist_ok=True)


def stored_reply(route):
    return lambda standin, _directory: standin.reply("GET", route, Reply(body=b"stored reply\n"))


COMMANDS = {
    "--help": Command(lambda s: ["--help"]),
    "download --help": Command(lambda s: ["download", "--help"]),
    "help of an incomplete command line": Command(lambda s: ["branch"]),
    "completion script": Command(lambda s: [], env={**QUIET, "_PARLENTO_COMPLETE": "bash"}),
    "list": Command(lambda s: ["list", "-u", s.url, "-r", s.read_key], project_reply),
    "cdn": Command(lambda s: ["cdn", "-u", s.url, "-r", s.read_key], project_reply),
    "languages --csv": Command(lambda s: ["languages", "--csv", "-u", s.url, "-r", s.read_key], languages_reply),
    "languages in colours": Command(lambda s: ["languages", "-u", s.url, "-r", s.read_key], languages_reply, env={}),
    "schema": Command(lambda s: ["schema", "-u", s.url],
                      lambda s, _d: s.reply("GET", "/v2/schema", Reply.json({"enums": {"uploadType": ["json"]}}))),
    "branch list": Command(lambda s: ["branch", "-u", s.url, "-r", s.read_key, "list"], branches_reply),
    "tag list": Command(lambda s: ["tag", "-u", s.url, "-r", "RK", "-w", "WK", "list"], tags_reply),
    "translate --text": Command(lambda s: ["translate", "-u", s.url, "-w", s.write_key, "--from", "en", "--to", "cs",
                                           "--text", "Hello"], translation_reply),
    "translate --input": Command(lambda s: ["translate", "-u", s.url, "-w", s.write_key, "--from", "en", "--to",
                                            "cs", "--input", "in.json"], translation_reply),
    "download one by one": Command(lambda s: ["download", "-u", s.url], android_download),
    "download -q": Command(lambda s: ["download", "-u", s.url, "-q"], android_download),
    "upload": Command(lambda s: ["upload", "-u", s.url], json_upload),
    "dump into a file": Command(lambda s: ["dump", "-u", s.url, "-r", s.read_key, "out/dump.json"],
                                stored_reply("/v2/dump/phrases")),
    "ios into a file": Command(lambda s: ["ios", "-u", s.url, "-r", s.read_key, "-o", "out/data.ios"],
                               stored_reply("/ios")),
    # With its banner: lines printed before the reply is written into a descriptor of the process.
    "dump into standard error": Command(lambda s: ["dump", "-u", s.url, "-r", s.read_key, "/dev/stderr"],
                                        stored_reply("/v2/dump/phrases"), env={}),
    "ios into standard error": Command(lambda s: ["ios", "-u", s.url, "-r", s.read_key, "-o", "/dev/stderr"],
                                       stored_reply("/ios"), env={}),
}

# How the client is started: a shell line around `exec parlento …`, and what it is handed as standard output.
# A stream written line by line (a terminal's, or one `stdbuf -oL` sets so) pushes each line out as it is written.
FULL_DISK = "full disk"
READER_GONE = "reader gone, SIGPIPE ignored"
FULL_DISK_BY_LINE = "full disk, line by line"
READER_GONE_BY_LINE = "reader gone, SIGPIPE ignored, line by line"
CLOSED = "closed at start"
BOTH_CLOSED = "closed at start with standard error"
STARTS = {
    FULL_DISK: ('exec "$@" >/dev/full', "No space left on device"),
    READER_GONE: ("trap '' PIPE; exec \"$@\"", "Broken pipe"),
    FULL_DISK_BY_LINE: ('exec stdbuf -oL "$@" >/dev/full', "No space left on device"),
    READER_GONE_BY_LINE: ("trap '' PIPE; exec stdbuf -oL \"$@\"", "Broken pipe"),
    CLOSED: ('exec "$@" >&-', "Bad file descriptor"),
}


def client_env(extra):
    env = {k: v for k, v in os.environ.items() if k not in SCRUBBED}
    env.update(extra)
    return env


def start(args, directory, env, shell_line="exec \"$@\"", stdout=subprocess.PIPE, stdin=subprocess.DEVNULL):
    if "stdbuf" in shell_line and shutil.which("stdbuf") is None:
        pytest.skip("no stdbuf to write standard output line by line")
    return subprocess.run(["sh", "-c", shell_line, "sh", os.environ["PARLENTO_BIN"], *args], cwd=directory,
                          env=client_env(env), stdin=stdin, stdout=stdout, stderr=subprocess.PIPE, timeout=60)


def with_gone_reader(run):
    """Runs `run(write_end)` with a pipe whose reader has quit before the client writes."""
    read_end, write_end = os.pipe()
    os.close(read_end)
    try:
        return run(write_end)
    finally:
        os.close(write_end)


def sent(standin):
    return [(request.method, request.target, request.body) for request in standin.requests]


def prepared(make_standin, directory, command):
    """A stand-in and the folder `directory`, both set up as command's script says."""
    standin = make_standin()
    directory.mkdir()
    command.script(standin, directory)
    return directory, standin


@pytest.fixture
def reference(make_standin, tmp_path):
    """reference(command) -> (the finished run with its standard output read, its folder, its stand-in)."""

    def run(command):
        directory, standin = prepared(make_standin, tmp_path / "reference", command)
        done = start(command.args(standin), directory, command.env)
        assert done.returncode == 0, done
        return done, directory, standin

    return run


@pytest.fixture
def under_test(make_standin, tmp_path):
    """under_test(command) -> (its folder, its stand-in), set up as the reference's."""
    return lambda command: prepared(make_standin, tmp_path / "under-test", command)


@pytest.mark.parametrize("how", STARTS)
@pytest.mark.parametrize("name", COMMANDS)
def test_the_work_is_done_then_the_run_ends_with_90(reference, under_test, name, how):
    command = COMMANDS[name]
    expected, expected_folder, expected_standin = reference(command)
    directory, standin = under_test(command)
    shell_line, cause = STARTS[how]
    args = command.args(standin)
    if how in (READER_GONE, READER_GONE_BY_LINE):
        done = with_gone_reader(lambda write_end: start(args, directory, command.env, shell_line, stdout=write_end))
    else:
        done = start(args, directory, command.env, shell_line, stdout=None)
    assert (done.returncode, done.stderr) == (90, expected.stderr + failure(cause)), done
    assert files_under(directory) == files_under(expected_folder)
    assert sent(standin) == sent(expected_standin)


@pytest.mark.parametrize("name", ["--help", "completion script", "list", "download one by one", "download -q"])
def test_with_standard_error_closed_too_only_the_status_tells(reference, under_test, name):
    command = COMMANDS[name]
    _, expected_folder, expected_standin = reference(command)
    directory, standin = under_test(command)
    done = start(command.args(standin), directory, command.env, 'exec "$@" >&- 2>&-', stdout=None)
    assert (done.returncode, done.stderr) == (90, b""), done
    assert files_under(directory) == files_under(expected_folder)
    assert sent(standin) == sent(expected_standin)


@pytest.mark.parametrize("name", ["--help", "completion script", "list", "translate --text", "download -q"])
def test_a_reader_that_quits_still_ends_the_run_by_sigpipe(under_test, name):
    """`parlento list | head -1`: with SIGPIPE at its default, the signal ends the run, nothing said."""
    command = COMMANDS[name]
    directory, standin = under_test(command)
    done = with_gone_reader(lambda write_end: start(command.args(standin), directory, command.env, stdout=write_end))
    assert (done.returncode, done.stderr) == (-signal.SIGPIPE, b""), done


def not_found(standin, _directory):
    standin.reply("GET", "/v2/project", Reply.status_only(404))
    standin.reply("GET", "/v2/languages", Reply.status_only(404))


@pytest.mark.parametrize("how", STARTS)
@pytest.mark.parametrize("env", [QUIET, {}], ids=["quiet", "colours"])
@pytest.mark.parametrize("args", [["list"], ["languages", "--csv"]], ids=["after other lines", "as the first line"])
def test_a_run_that_failed_already_keeps_its_status_and_says_why_on_standard_error(under_test, how, env, args):
    """The service's failure, not the output's, is what the user needs to hear; with colours on it is told on
    standard output, which takes nothing here, so it goes to standard error."""
    command = Command(lambda s: [*args, "-u", s.url, "-r", s.read_key], not_found, env=env)
    directory, standin = under_test(command)
    shell_line, _ = STARTS[how]
    args = command.args(standin)
    if how in (READER_GONE, READER_GONE_BY_LINE):
        done = with_gone_reader(lambda write_end: start(args, directory, env, shell_line, stdout=write_end))
    else:
        done = start(args, directory, env, shell_line, stdout=None)
    assert (done.returncode, done.stderr) == (60, f"\n{NOT_FOUND}\n".encode()), done


@pytest.mark.parametrize("name", ["dump into a file", "ios into a file"])
def test_an_output_named_as_a_standard_output_closed_at_start_is_refused_on_standard_error(under_test, name):
    """`parlento dump /dev/stdout >&-` with colours on: the output cannot be opened, and that is said on standard
    error, as it is with colours off (test_ios.py)."""
    command = COMMANDS[name]
    directory, standin = under_test(command)
    args = ["/dev/stdout" if arg.startswith("out/") else arg for arg in command.args(standin)]
    done = start(args, directory, {}, STARTS[CLOSED][0], stdout=None)
    assert (done.returncode, done.stderr) == (
        90, b"\nCannot open file /dev/stdout.\n\nCAUSE: Bad file descriptor\n"), done
    assert os.listdir(directory) == []


@pytest.mark.parametrize("how", [FULL_DISK, CLOSED])
def test_a_usage_error_keeps_status_1(under_test, how):
    """Nothing was to be printed on standard output: the usage text goes to standard error as always."""
    directory, _ = under_test(Command(lambda s: []))
    done = start(["list", "--no-such-option"], directory, QUIET, STARTS[how][0], stdout=None)
    assert (done.returncode, done.stderr) == (
        1, b"Usage: parlento list [OPTIONS]\nTry 'parlento list --help' for help.\n\n"
           b"Error: No such option: --no-such-option\n"), done


# Each name the system gives standard input, read as a file while standard input was closed at start (`<&-`).
STANDARD_INPUT_NAMES = ["/dev/stdin", "/dev/fd/0", "/proc/self/fd/0"]


@pytest.mark.parametrize("name", STANDARD_INPUT_NAMES)
def test_a_closed_standard_input_is_no_empty_translation_input(standin, workdir, name):
    args = ["translate", "-u", standin.url, "-w", standin.write_key, "--from", "en", "--to", "cs", "--input", name]
    done = start(args, workdir, QUIET, 'exec "$@" <&-')
    assert (done.returncode, done.stdout, done.stderr) == (
        90, b"", f"\nCannot open file {name}.\n\nCAUSE: Bad file descriptor\n".encode()), done
    assert standin.requests == []


@pytest.mark.parametrize("option, kind", [("-c", "Configuration file"), ("-k", "Key file")])
@pytest.mark.parametrize("name", STANDARD_INPUT_NAMES)
def test_a_closed_standard_input_is_no_empty_configuration(standin, workdir, name, option, kind):
    done = start(["list", "-u", standin.url, option, name], workdir, QUIET, 'exec "$@" <&-')
    assert (done.returncode, done.stdout) == (50, b""), done
    assert [text.strip() for text in done.stderr.decode().splitlines() if text.strip()] == [
        f"{kind} `{name}` cannot be read. It doesn't exist or is not valid.", "REASON:",
        f"Cannot open file {name}."], done
    assert standin.requests == []


def test_a_closed_standard_input_is_no_empty_argument_file(workdir):
    done = start(["@/dev/stdin"], workdir, QUIET, 'exec "$@" <&-')
    assert (done.returncode, done.stdout) == (1, b""), done
    assert done.stderr.endswith(
        b"\nError: Cannot read argument file '/dev/stdin': Cannot open file /dev/stdin.\n"), done


@pytest.mark.parametrize("name", STANDARD_INPUT_NAMES)
def test_an_open_standard_input_is_still_read(standin, workdir, name):
    translation_reply(standin, workdir)
    args = ["translate", "-u", standin.url, "-w", standin.write_key, "--from", "en", "--to", "cs", "--input", name]
    with open(workdir / "in.json", "rb") as given:
        done = start(args, workdir, QUIET, stdin=given)
    assert (done.returncode, done.stdout, done.stderr) == (0, b'{\n    "a": "Ahoj"\n}\n', b""), done
