"""Shared fixtures of the end-to-end tests.

Fixtures
--------
standin        a started `StandIn` (tests/service/standin.py) on 127.0.0.1, fresh per test;
               stopped at teardown. Its module text documents scripting and records.
standin_tls    the same over HTTPS with a certificate for localhost/127.0.0.1 signed by
               the test CA; `standin_tls.ca_file` is the CA's PEM path (hand it to the
               client as SSL_CERT_FILE to make it trusted).
make_standin   factory: make_standin(cert=None, key=None, project=None) -> a started StandIn,
               stopped at teardown (e.g. a server presenting `tls_certs.other_cert`).
tls_certs      the session's `CertSet` (tests/service/certs.py): ca_cert, server_cert,
               server_key, other_cert, other_key (other_* name only OTHER_HOST).
proxy          a started recording forward proxy (`ForwardProxy`, tests/service/proxy.py);
               `proxy.url` for --proxy, `proxy.records` for what passed through.
workdir        a fresh empty directory for the test (a pathlib.Path).
fixture_copy   fixture_copy(name, dest=None): copies tests/e2e/fixtures/<name> into the
               workdir (or workdir/dest). A directory's contents are merged into the
               target, which is returned; a file is copied into it and its new path
               returned.
parlento       parlento(*args, cwd=None, env=None, input=None, timeout=60, terminal=False) runs the
               binary named by the environment variable PARLENTO_BIN. cwd defaults to `workdir`.
               With terminal=True standard output is a pseudo-terminal (its output processing
               off, so the bytes arrive as written) instead of a pipe.
               The child's environment is this process's, without proxy variables,
               SSL_CERT_FILE, SSL_CERT_DIR, _PARLENTO_QUIET and _PARLENTO_COMPLETE, then
               updated with `env` (a value of None removes the variable). Returns a
               `RunResult`: status, stdout, stderr (text, UTF-8 with replacement),
               stdout_bytes, stderr_bytes; it unpacks as (status, stdout, stderr).
               A missing or non-executable PARLENTO_BIN fails the test with a message.
               With PARLENTO_RECORD=<file> every call is appended to that file (recording.py;
               scripts/compare-builds.sh compares two such records); unset, nothing is recorded.

The stand-in fixtures fail the test at teardown when the stand-in itself faulted
(`standin.errors`), so a broken stand-in never passes for a client fault.
"""

from __future__ import annotations

import os
import pty
import select
import shutil
import subprocess
import sys
import tempfile
import termios
import time
from dataclasses import dataclass
from pathlib import Path

import pytest

TESTS_DIR = Path(__file__).resolve().parent.parent
if str(TESTS_DIR) not in sys.path:
    sys.path.insert(0, str(TESTS_DIR))

from service.certs import CertSet, make_test_certs  # noqa: E402
from service.proxy import ForwardProxy  # noqa: E402
from service.standin import StandIn  # noqa: E402

FIXTURES_DIR = Path(__file__).resolve().parent / "fixtures"

_RECORDER = None
if os.environ.get("PARLENTO_RECORD"):
    from recording import Recorder  # noqa: E402

    _RECORDER = Recorder(os.environ["PARLENTO_RECORD"])
    pytest_runtest_logreport = _RECORDER.outcome

_SCRUBBED_ENV = (
    "http_proxy", "https_proxy", "HTTP_PROXY", "HTTPS_PROXY", "all_proxy", "ALL_PROXY",
    "no_proxy", "NO_PROXY", "SSL_CERT_FILE", "SSL_CERT_DIR", "CURL_CA_BUNDLE",
    "_PARLENTO_QUIET", "_PARLENTO_COMPLETE",
)


def _check_stopped(server: StandIn) -> None:
    server.stop()
    if server.errors:
        pytest.fail("the stand-in service faulted:\n" + "\n".join(server.errors), pytrace=False)


@pytest.fixture
def make_standin():
    started: list[StandIn] = []

    def make(cert=None, key=None, project=None) -> StandIn:
        server = StandIn(cert=cert, key=key, project=project).start()
        started.append(server)
        if _RECORDER is not None:
            _RECORDER.standins.append(server)
        return server

    yield make
    if _RECORDER is not None:
        _RECORDER.standins.clear()
    for server in started:
        _check_stopped(server)


@pytest.fixture
def standin(make_standin) -> StandIn:
    return make_standin()


@pytest.fixture(scope="session")
def tls_certs(tmp_path_factory) -> CertSet:
    return make_test_certs(tmp_path_factory.mktemp("certs"))


@pytest.fixture
def standin_tls(make_standin, tls_certs) -> StandIn:
    server = make_standin(cert=tls_certs.server_cert, key=tls_certs.server_key)
    server.ca_file = str(tls_certs.ca_cert)
    return server


@pytest.fixture
def proxy():
    server = ForwardProxy().start()
    yield server
    server.stop()


@pytest.fixture
def workdir(tmp_path) -> Path:
    path = tmp_path / "work"
    path.mkdir()
    return path


@pytest.fixture
def fixture_copy(workdir):
    def copy(name: str, dest: str | None = None) -> Path:
        source = FIXTURES_DIR / name
        if not source.exists():
            pytest.fail(f"no fixture named {name!r} in {FIXTURES_DIR}", pytrace=False)
        target = workdir / dest if dest else workdir
        target.mkdir(parents=True, exist_ok=True)
        if source.is_dir():
            shutil.copytree(source, target, dirs_exist_ok=True)
            return target
        return Path(shutil.copy2(source, target / source.name))

    return copy


@dataclass
class RunResult:
    status: int
    stdout: str
    stderr: str
    stdout_bytes: bytes
    stderr_bytes: bytes
    args: list

    def __iter__(self):
        return iter((self.status, self.stdout, self.stderr))

    def __str__(self) -> str:
        return (f"parlento {' '.join(self.args)} -> {self.status}\n"
                f"--- stdout ---\n{self.stdout}\n--- stderr ---\n{self.stderr}")


def _binary() -> str:
    path = os.environ.get("PARLENTO_BIN", "")
    if not path:
        pytest.fail("PARLENTO_BIN is not set: point it at the built parlento executable "
                    "(e.g. PARLENTO_BIN=build/parlento python3 -m pytest tests/e2e)", pytrace=False)
    if not os.path.isfile(path) or not os.access(path, os.X_OK):
        pytest.fail(f"PARLENTO_BIN={path!r} is not an executable file", pytrace=False)
    return path


def _run_on_terminal(command: list, cwd: str, env: dict, timeout: float) -> RunResult:
    """Runs `command` with standard output on a pseudo-terminal and reads it all from the other end."""
    controller, terminal = pty.openpty()
    attributes = termios.tcgetattr(terminal)
    attributes[1] &= ~termios.OPOST
    termios.tcsetattr(terminal, termios.TCSANOW, attributes)
    with tempfile.TemporaryFile() as errors:
        child = subprocess.Popen(command, cwd=cwd, env=env, stdin=subprocess.DEVNULL, stdout=terminal,
                                 stderr=errors)
        os.close(terminal)
        written = bytearray()
        deadline = time.monotonic() + timeout
        try:
            while time.monotonic() < deadline:
                if not select.select([controller], [], [], 0.1)[0]:
                    continue
                try:
                    piece = os.read(controller, 65536)
                except OSError:  # the child closed its end
                    break
                if not piece:
                    break
                written += piece
            else:
                child.kill()
                pytest.fail(f"{' '.join(command)} did not finish within {timeout} s", pytrace=False)
            status = child.wait(timeout=timeout)
        finally:
            os.close(controller)
        errors.seek(0)
        stderr = errors.read()
    stdout = bytes(written)
    return RunResult(status, stdout.decode("utf-8", errors="replace"), stderr.decode("utf-8", errors="replace"),
                     stdout, stderr, command[1:])


@pytest.fixture
def parlento(workdir, request):
    def run(*args, cwd=None, env=None, input=None, timeout: float = 60, terminal: bool = False) -> RunResult:
        binary = _binary()
        child_env = {k: v for k, v in os.environ.items() if k not in _SCRUBBED_ENV}
        for name, value in (env or {}).items():
            if value is None:
                child_env.pop(name, None)
            else:
                child_env[name] = str(value)
        argv = [str(a) for a in args]
        if isinstance(input, str):
            input = input.encode("utf-8")
        if terminal:
            return _run_on_terminal([binary, *argv], str(cwd or workdir), child_env, timeout)
        try:
            done = subprocess.run([binary, *argv], cwd=str(cwd or workdir), env=child_env,
                                  input=input if input is not None else b"",
                                  capture_output=True, timeout=timeout)
        except subprocess.TimeoutExpired as exc:
            pytest.fail(f"parlento {' '.join(argv)} did not finish within {timeout} s\n"
                        f"stdout so far: {exc.stdout!r}\nstderr so far: {exc.stderr!r}",
                        pytrace=False)
        return RunResult(done.returncode, done.stdout.decode("utf-8", errors="replace"),
                         done.stderr.decode("utf-8", errors="replace"), done.stdout, done.stderr,
                         argv)

    if _RECORDER is not None:
        return _RECORDER.wrap(run, request.node.nodeid, workdir)
    return run
