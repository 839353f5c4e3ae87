"""Shared pieces of the download end-to-end tests: configuration files and runs."""

from __future__ import annotations

import json
from pathlib import Path

READ_KEY = "read-key-123"
SOURCE_SKIP = "Skipping the source language `{}`. It's not included by option `download.includeSourceLang`."
MALFORMED_BUNDLE = "Downloaded data cannot be read. The file is malformed."
MALFORMED_HEAD = "The configuration file from downloaded data cannot be read. The file is malformed."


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
