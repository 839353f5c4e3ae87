"""Shared pieces of the download end-to-end tests: configuration files and runs."""

from __future__ import annotations

import contextlib
import json
import os
import shutil
import subprocess
import tempfile
from pathlib import Path

READ_KEY = "read-key-123"
SOURCE_SKIP = "Skipping the source language `{}`. It's not included by option `download.includeSourceLang`."
MALFORMED_BUNDLE = "Downloaded data cannot be read. The file is malformed."
MALFORMED_HEAD = "The configuration file from downloaded data cannot be read. The file is malformed."
NOBODY = 65534


def write_config(directory: Path, download: dict, conversion: dict | None = None, **top) -> Path:
    config = {"readKey": READ_KEY, **top, "download": download}
    if conversion is not None:
        config["conversion"] = conversion
    path = directory / "parlento.json"
    path.write_text(json.dumps(config, indent=2), encoding="utf-8")
    return path


def download(parlento, standin, *args, quiet_env=True, cwd=None, env=None):
    """Runs `parlento download` against the stand-in; with quiet_env, _PARLENTO_QUIET is set (no banner,
    no colours, errors on standard error)."""
    run_env = {"_PARLENTO_QUIET": "1"} if quiet_env else {}
    run_env.update(env or {})
    return parlento("download", "-u", standin.url, *args, cwd=cwd, env=run_env)


def files_under(directory: Path) -> dict[str, bytes]:
    """Every regular file below directory (links not followed) by its relative path."""
    return {str(p.relative_to(directory)): p.read_bytes()
            for p in sorted(directory.rglob("*")) if p.is_file() and not p.is_symlink()}


def header_block(prefix: str, name: str, code: str, path: str, types: str) -> str:
    return (f"-----\n\n{prefix}: {name} [{code}]\n - path: {path or '(empty)'}\n"
            + (f" - type: {types}\n" if types else "") + "\n")


@contextlib.contextmanager
def reachable_by_nobody(prefix: str):
    """Yields (folder, program): a folder outside the test's own temporary folder, which only root may enter, with
    a copy of the program that the user nobody can run wherever the build lies; removed afterwards."""
    base = Path(tempfile.mkdtemp(prefix=prefix))
    try:
        os.chmod(base, 0o755)
        binary = Path(shutil.copy(os.environ["PARLENTO_BIN"], base / "parlento"))
        binary.chmod(0o755)
        yield base, binary
    finally:
        shutil.rmtree(base)


def run_as_nobody(binary: Path, args: list[str], project: Path) -> subprocess.CompletedProcess:
    """Runs the program as the user nobody in project, quiet (errors on standard error), without a proxy."""
    def as_nobody():
        os.setgroups([])
        os.setgid(NOBODY)
        os.setuid(NOBODY)

    env = {k: v for k, v in os.environ.items() if "proxy" not in k.lower()}
    env.update({"_PARLENTO_QUIET": "1", "HOME": str(project)})
    return subprocess.run([str(binary), *args], cwd=project, env=env, capture_output=True, text=True, timeout=60,
                          preexec_fn=as_nobody)
