"""Records every call of the `parlento` fixture, for scripts/compare-builds.sh.

Loaded by conftest.py only when PARLENTO_RECORD names a file; the suite then appends one JSON line per call
and one per test outcome to it. A call's line holds what the program was given (arguments, the environment
the test set, the folder it ran in, standard input) and everything it left behind that a test could look at:
exit code, standard output and error, the files under the test's temporary folder afterwards, and the requests
the stand-in services of the test received during the call. Values that differ from run to run by
construction (the test's temporary folder, the stand-ins' ports, the binary's path) are replaced here, where
they are known exactly; scripts/compare_builds.py removes the rest of the noise.
"""

from __future__ import annotations

import hashlib
import json
import os
import re
import stat
import threading
from pathlib import Path

# Contents up to this size are recorded as text; larger ones (and the request bodies alike) as size and hash.
CONTENT_LIMIT = 4096

_TYPES = (
    (stat.S_ISREG, "file"), (stat.S_ISDIR, "dir"), (stat.S_ISLNK, "link"), (stat.S_ISFIFO, "fifo"),
    (stat.S_ISSOCK, "socket"), (stat.S_ISCHR, "char-device"), (stat.S_ISBLK, "block-device"),
)


def _as_text(data: bytes) -> str:
    return data.decode("utf-8", errors="backslashreplace")


def _content(data: bytes) -> str:
    if len(data) <= CONTENT_LIMIT:
        return _as_text(data)
    return f"<{len(data)} bytes, sha256 {hashlib.sha256(data).hexdigest()[:16]}>"


def _file_digest(path: str, size: int) -> str:
    digest = hashlib.sha256()
    with open(path, "rb", buffering=0) as handle:
        while True:
            piece = handle.read(1 << 20)
            if not piece:
                break
            digest.update(piece)
    return f"<{size} bytes, sha256 {digest.hexdigest()[:16]}>"


def _entry(path: str, info: os.stat_result) -> dict:
    kind = next((name for test, name in _TYPES if test(info.st_mode)), "other")
    entry = {"type": kind, "mode": format(stat.S_IMODE(info.st_mode), "04o")}
    if kind == "link":
        entry["target"] = os.readlink(path)
    elif kind == "file":
        try:
            if info.st_size <= CONTENT_LIMIT:
                with open(path, "rb", buffering=0) as handle:
                    entry["content"] = _content(handle.read(CONTENT_LIMIT + 1))
            else:
                entry["content"] = _file_digest(path, info.st_size)
        except OSError as exc:
            entry["content"] = f"<unreadable: {exc.strerror}, {info.st_size} bytes>"
    return entry


def snapshot(root: Path) -> dict:
    """Every entry under `root` (links not followed, special files not opened), by relative path."""
    tree: dict[str, dict] = {}

    def walk(folder: str, relative: str) -> None:
        try:
            names = sorted(os.listdir(folder))
        except OSError as exc:
            tree[relative or "."]["listing"] = f"<unreadable: {exc.strerror}>"
            return
        for name in names:
            path = os.path.join(folder, name)
            key = f"{relative}/{name}" if relative else name
            try:
                info = os.lstat(path)
            except OSError:
                continue  # removed while we looked
            tree[key] = _entry(path, info)
            if stat.S_ISDIR(info.st_mode):
                walk(path, key)

    tree["."] = {"type": "dir"}
    if root.is_dir():
        walk(str(root), "")
    del tree["."]
    return tree


def _request(req, index: int) -> dict:
    headers = [[name, value] for name, value in req.headers.items()]
    record = {"service": index, "method": req.method, "path": req.path, "query": req.raw_query,
              "headers": headers, "framing": req.framing, "reply": req.reply_status}
    if req.bundle is not None:
        record["bundle"] = [[number, _content(data)] for number, data in req.bundle]
    else:
        record["body"] = _content(req.body)
    return record


class Recorder:
    """Writes the record lines; one per pytest process."""

    def __init__(self, path: str):
        self._path = path
        self._lock = threading.Lock()
        self.standins: list = []  # the stand-ins of the running test, in the order they were started

    def _write(self, line: dict) -> None:
        text = json.dumps(line, ensure_ascii=False, sort_keys=False) + "\n"
        with self._lock, open(self._path, "a", encoding="utf-8") as out:
            out.write(text)

    def outcome(self, report) -> None:
        """A pytest report hook: a line for the test's call and for any set-up or teardown that did not pass."""
        if report.when == "call" or report.outcome != "passed":
            self._write({"kind": "outcome", "test": report.nodeid, "when": report.when,
                         "outcome": report.outcome})

    def wrap(self, run, test: str, workdir: Path):
        """`run` (the parlento fixture's function) with every call recorded."""
        base = workdir.parent
        calls = iter(range(1 << 30))
        binary = os.environ.get("PARLENTO_BIN", "")
        # Longest first; each also without its leading slash, as a path sent relative to the root shows.
        replacements: list = []
        for folder, name in ((base, "<tmp>"), (base.parent, "<basetemp>")):
            for text in dict.fromkeys((str(folder.resolve()), str(folder))):
                replacements += [(text, name), (text.lstrip("/"), name)]
        if binary:
            replacements.append((binary, "<bin>"))

        def recorded(*args, **options):
            index = next(calls)
            services = list(self.standins)
            before = [s.requests for s in services]  # held, so that the ids of these requests stay theirs
            line = {"kind": "call", "test": test, "call": index, "args": [str(a) for a in args]}
            cwd = Path(options.get("cwd") or workdir)
            try:
                line["cwd"] = os.path.relpath(cwd, base)
            except ValueError:
                line["cwd"] = str(cwd)
            if options.get("env"):
                line["env"] = {k: (None if v is None else str(v)) for k, v in sorted(options["env"].items())}
            given = options.get("input")
            if given is not None:
                line["stdin"] = _content(given.encode("utf-8") if isinstance(given, str) else given)
            if options.get("terminal"):
                line["terminal"] = True
            try:
                result = run(*args, **options)
            except BaseException as exc:  # a timeout fails the test: still record what the call was
                line["raised"] = type(exc).__name__
                self._finish(line, services, before, base, replacements)
                raise
            line["status"] = result.status
            line["stdout"] = _content(result.stdout_bytes)
            line["stderr"] = _content(result.stderr_bytes)
            self._finish(line, services, before, base, replacements)
            return result

        return recorded

    def _finish(self, line: dict, services: list, before: list, base: Path, replacements: list) -> None:
        requests = []
        for index, (service, earlier) in enumerate(zip(services, before)):
            seen = {id(r) for r in earlier}
            requests += [_request(r, index) for r in service.requests if id(r) not in seen]
        line["requests"] = requests
        line["files"] = snapshot(base)
        ports = [re.compile(rf"(?<![0-9]){s.port}(?![0-9])") for s in services if s.port]

        def clean(value):
            if isinstance(value, str):
                for old, new in replacements:
                    value = value.replace(old, new)
                for port in ports:
                    value = port.sub("<port>", value)
                return value
            if isinstance(value, list):
                return [clean(item) for item in value]
            if isinstance(value, dict):
                return {clean(key): clean(item) for key, item in value.items()}
            return value

        self._write(clean(line))
