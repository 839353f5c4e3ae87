"""A download, ios or dump ended by a signal whose default action ends the process (SIGINT, SIGTERM, SIGHUP,
SIGQUIT, SIGPIPE; alone, repeated or mixed, also while the first is being handled) or by SIGKILL while files are
being written: nothing is left beside the targets, the old targets are intact, and the run ends promptly with the
first signal's own status. Where the file system has no unnamed files (simulated: O_TMPFILE refused), the files
being written have names until they are in place, and the signal must remove them."""

from __future__ import annotations

import functools
import os
import signal
import subprocess
import time
import zlib

import pytest

from download_helpers import write_config
from preload_helpers import build_preload
from service import bundle
from service.download_support import android_project, big_project, serve_bytes
from service.standin import Reply

# Zeros compress a thousandfold: a small reply whose one file takes the client a while to write. Three of them
# fit together within the bytes a quiet run writes ahead.
HUGE = 80 * 1024 * 1024
PIECE = 8 * 1024 * 1024
FOLDERS = ["res/values-de", "res/values-b+sr+Latn", "res/values-pt-rBR"]


@functools.cache
def huge_stream() -> bytes:
    packer = zlib.compressobj()
    zeros = bytes(PIECE)
    return b"".join(packer.compress(zeros) for _ in range(HUGE // PIECE)) + packer.flush()


@pytest.fixture(scope="session")
def without_unnamed_files(tmp_path_factory) -> str:
    """A library that makes every file system refuse unnamed files, as some do."""
    return build_preload(tmp_path_factory, "no_tmpfile")


@pytest.fixture(scope="session")
def faults(tmp_path_factory) -> str:
    """A library that makes the file system fail as a test's environment asks (tests/e2e/preload/faults.c)."""
    return build_preload(tmp_path_factory, "faults")


def client_env(preload: str | None = None) -> dict[str, str]:
    env = {k: v for k, v in os.environ.items() if "proxy" not in k.lower()}
    env["_PARLENTO_QUIET"] = "1"
    if preload is not None:
        env["LD_PRELOAD"] = preload
    return env


# The signals the tests send. A client keeps a signal its starter ignores ignored, as a shell's background job
# expects; the suite itself may have been started so (a job started with `&` by a non-interactive shell, some CI
# runners), so each client starts with these at their default action, unblocked.
SENT = (signal.SIGINT, signal.SIGTERM, signal.SIGHUP, signal.SIGQUIT, signal.SIGPIPE)


def default_signals() -> None:
    """Run in the child before the client starts (preexec_fn)."""
    for each in SENT:
        signal.signal(each, signal.SIG_DFL)
    signal.pthread_sigmask(signal.SIG_UNBLOCK, SENT)


def start_client(args: list, **options) -> subprocess.Popen:
    """The client started with the signals the tests send at their default action."""
    return subprocess.Popen(args, preexec_fn=default_signals, **options)


def files_being_written(pid: int, folders) -> list[str]:
    """The files the client holds open in the folders: written, but without a name there yet."""
    found = []
    for fd in os.listdir(f"/proc/{pid}/fd"):
        try:
            target = os.readlink(f"/proc/{pid}/fd/{fd}")
        except OSError:
            continue
        if any(target.startswith(str(folder) + "/") for folder in folders):
            found.append(target)
    return found


def ended_within(client: subprocess.Popen, seconds: float) -> int | None:
    try:
        return client.wait(timeout=seconds)
    except subprocess.TimeoutExpired:
        return None


SEQUENCES = {
    "SIGINT": [signal.SIGINT],
    "SIGTERM": [signal.SIGTERM],
    "SIGHUP": [signal.SIGHUP],
    "SIGQUIT": [signal.SIGQUIT],
    "SIGPIPE": [signal.SIGPIPE],
    "SIGINT-then-SIGTERM": [signal.SIGINT, signal.SIGTERM],
    "SIGTERM-twice": [signal.SIGTERM, signal.SIGTERM],
    "SIGHUP-SIGINT-SIGTERM": [signal.SIGHUP, signal.SIGINT, signal.SIGTERM],
    "SIGKILL": [signal.SIGKILL],
}
# Where the files being written have names, a few sequences: SIGKILL cannot be answered there.
NAMED = ["SIGQUIT", "SIGPIPE", "SIGINT-then-SIGTERM"]
CASES = [pytest.param(SEQUENCES[name], False, id=name) for name in SEQUENCES] + [
    pytest.param(SEQUENCES[name], True, id=f"{name}-named-files") for name in NAMED]


@pytest.mark.parametrize("quiet", [False, True], ids=["one-writer", "writer-threads"])
@pytest.mark.parametrize("sent, named", CASES)
def test_signals_during_a_write_leave_nothing_behind(standin, workdir, request, sent, named, quiet):
    """Every translation is huge: a run with its per-file lines writes them one at a time, a quiet run on
    several threads at once, so the signals find one or several files half written. Signals after the first
    arrive while it is being handled: the process is held stopped while they are all sent."""
    preload = request.getfixturevalue("without_unnamed_files") if named else None
    standin.project = android_project()
    description, records = standin.project.snapshot()
    source = next(entry["appendId"] for entry in description["files"] if entry["language"] == "en")
    head = bundle.encode_with_json(description, [(rid, data) for rid, data in records if rid == source])
    stream = huge_stream()
    huge = b"".join(bundle._int(len(stream)) + bundle._int(rid) + stream for rid, _ in records if rid != source)
    serve_bytes(standin, head + huge)
    write_config(workdir, {"files": [{"output": "${path}-${langAndroidRes}/${file}"}]})
    folders = [workdir / name for name in FOLDERS]
    for folder in folders:
        folder.mkdir(parents=True)
        (folder / "strings.xml").write_bytes(b"old")
    expected_open = len(folders) if quiet else 1

    client = start_client([os.environ["PARLENTO_BIN"], "download", "-u", standin.url, *(["-q"] if quiet else [])],
                          cwd=workdir, env=client_env(preload), stdout=subprocess.DEVNULL,
                          stderr=subprocess.DEVNULL)
    try:
        deadline = time.monotonic() + 60
        open_files = []
        while client.poll() is None and time.monotonic() < deadline:
            open_files = files_being_written(client.pid, folders)
            if len(open_files) >= expected_open:
                break
            time.sleep(0.005)
        assert len(open_files) >= expected_open, "the client never had the large files open"
        # Held still while the files are half written, so the signals surely arrive during the writes.
        client.send_signal(signal.SIGSTOP)
        for each in sent:
            client.send_signal(each)
        client.send_signal(signal.SIGCONT)
        status = ended_within(client, 2)
    finally:
        if client.poll() is None:
            client.kill()
            client.wait()
    assert status == -sent[0]
    for folder in folders:
        assert sorted(p.name for p in folder.iterdir()) == ["strings.xml"]
        assert (folder / "strings.xml").read_bytes() == b"old"


@pytest.mark.parametrize("sent", [signal.SIGINT, signal.SIGTERM], ids=lambda s: s.name)
def test_interrupting_many_replacements_leaves_no_temporary_name(standin, workdir, sent):
    """Thousands of small files replacing old ones, interrupted at different moments: whenever the signal
    comes, no temporary name is left in the project and every file is either old or new, never partial."""
    standin.project = big_project(3000, 300)
    write_config(workdir, {"files": [{"output": "${path}/${langAndroidRes}/${file}"}]})
    first = subprocess.run([os.environ["PARLENTO_BIN"], "download", "-u", standin.url, "-q"], cwd=workdir,
                           env=client_env(), capture_output=True, timeout=120)
    assert first.returncode == 0, first.stderr
    written = {p: p.read_bytes() for p in workdir.rglob("*") if p.is_file() and p.name != "parlento.json"}
    assert len(written) >= 3000
    for path in written:
        path.write_bytes(b"old")
    def replaced():
        return sum(path.read_bytes() != b"old" for path in written)

    interrupted_part_way = 0
    # The signal comes once the replacing has begun, a little later each time.
    for delay in (0, 0.01, 0.02, 0.05, 0.1):
        client = start_client([os.environ["PARLENTO_BIN"], "download", "-u", standin.url, "-q"], cwd=workdir,
                              env=client_env(), stdout=subprocess.DEVNULL, stderr=subprocess.DEVNULL)
        deadline = time.monotonic() + 60
        while replaced() == 0 and client.poll() is None and time.monotonic() < deadline:
            time.sleep(0.002)
        time.sleep(delay)
        client.send_signal(sent)
        status = ended_within(client, 10)
        if status is None:
            client.kill()
            client.wait()
        assert status in (-sent, 0), delay
        leftovers = [p for p in workdir.rglob("*") if ".parlento-" in p.name]
        assert leftovers == [], delay
        for path, content in written.items():
            assert path.read_bytes() in (b"old", content), path
        interrupted_part_way += 0 < replaced() < len(written)
        for path in written:
            path.write_bytes(b"old")
    assert interrupted_part_way > 0, "no run was interrupted while it replaced the files"


STORING = {
    "ios": (["ios", "-o", "store/out.data"], "/ios"),
    "dump": (["dump", "store/out.data"], "/v2/dump/phrases"),
}


@pytest.mark.parametrize("sent", [signal.SIGTERM, signal.SIGQUIT, signal.SIGPIPE], ids=lambda s: s.name)
@pytest.mark.parametrize("command", STORING.keys())
def test_a_signal_while_ios_or_dump_writes_leaves_the_old_file(standin, workdir, without_unnamed_files, command,
                                                                sent):
    """A large reply written under a temporary name beside the target: the signal ends the run promptly, removes
    the temporary file and leaves the old target as it was."""
    args, route = STORING[command]
    standin.reply("GET", route, Reply(body=b"r" * HUGE))
    folder = workdir / "store"
    folder.mkdir()
    (folder / "out.data").write_bytes(b"old")
    client = start_client([os.environ["PARLENTO_BIN"], args[0], "-u", standin.url, "-r", standin.read_key,
                           *args[1:]], cwd=workdir, env=client_env(without_unnamed_files),
                          stdout=subprocess.DEVNULL, stderr=subprocess.DEVNULL)
    try:
        deadline = time.monotonic() + 60
        while client.poll() is None and time.monotonic() < deadline:
            if any(".parlento-" in name for name in os.listdir(folder)):
                client.send_signal(signal.SIGSTOP)
                break
            time.sleep(0.001)
        held = [name for name in os.listdir(folder) if ".parlento-" in name]
        assert held, "the client was not stopped while it wrote the reply"
        client.send_signal(sent)
        client.send_signal(signal.SIGCONT)
        status = ended_within(client, 10)
    finally:
        if client.poll() is None:
            client.kill()
            client.wait()
    assert status == -sent
    assert sorted(p.name for p in folder.iterdir()) == ["out.data"]
    assert (folder / "out.data").read_bytes() == b"old"


def test_a_reader_that_quits_ends_the_run_with_sigpipe_as_before(standin, workdir):
    """`parlento list | head -c1`: the next line printed meets a closed pipe and the run ends by SIGPIPE there,
    as under the default action, although a thread of the client now waits for that signal."""
    standin.project = big_project(2000, 50)
    client = start_client([os.environ["PARLENTO_BIN"], "list", "-u", standin.url, "-r", standin.read_key],
                          cwd=workdir, env=client_env(), stdout=subprocess.PIPE, stderr=subprocess.DEVNULL)
    try:
        assert len(os.read(client.stdout.fileno(), 1)) == 1
        client.stdout.close()
        status = ended_within(client, 30)
    finally:
        if client.poll() is None:
            client.kill()
            client.wait()
    assert status == -signal.SIGPIPE


@pytest.mark.parametrize("quiet", [False, True], ids=["one-by-one", "quiet"])
@pytest.mark.parametrize("sent", [signal.SIGINT, signal.SIGTERM], ids=lambda s: s.name)
def test_a_signal_while_temporary_names_are_tried_ends_the_run_after_the_try_in_progress(standin, workdir, faults,
                                                                                         sent, quiet):
    """A slow file system where every link into one folder fails with "File exists" after a second: the target's
    name, then each temporary name tried for it (up to 100). A signal that comes meanwhile ends the run once the
    try in progress is over, not once every name is tried (the time-out only catches a run that waits for all)."""
    standin.project = big_project(1, 300)
    standin.project.files[0].path, standin.project.files[0].name = "res", "x.json"
    write_config(workdir, {"files": [{"output": "${path}/${file}"}]})
    (workdir / "res").mkdir()
    mark = workdir / "a-link-failed"
    env = {**client_env(faults), "FAULT_CALL": "linkat", "FAULT_ERRNO": "17", "FAULT_ALWAYS": "1",
           "FAULT_SLOW_LINK": "1000", "FAULT_MARK": str(mark), "FAULT_FOLDER": os.path.realpath(workdir / "res")}
    client = start_client([os.environ["PARLENTO_BIN"], "download", "-u", standin.url, *(["-q"] if quiet else [])],
                          cwd=workdir, env=env, stdout=subprocess.DEVNULL, stderr=subprocess.DEVNULL)
    try:
        deadline = time.monotonic() + 60
        while not mark.exists() and client.poll() is None and time.monotonic() < deadline:
            time.sleep(0.01)
        assert mark.exists(), "no link failed"
        client.send_signal(sent)
        status = ended_within(client, 30)
    finally:
        if client.poll() is None:
            client.kill()
            client.wait()
    assert status == -sent
    assert sorted(p.name for p in (workdir / "res").iterdir()) == []
