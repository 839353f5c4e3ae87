"""Shared pieces of the upload end-to-end tests."""
from __future__ import annotations

import json

QUIET = {"_PARLENTO_QUIET": "1"}


def upload(parlento, standin, *args, **kwargs):
    return parlento("upload", "-u", standin.url, *args, env=QUIET, **kwargs)


def configure(workdir, files, **upload_options):
    """Replaces the upload section's files (and adds options) of the copied fixture."""
    path = workdir / "parlento.json"
    config = json.loads(path.read_text())
    config["upload"]["files"] = files
    config["upload"].update(upload_options)
    path.write_text(json.dumps(config))
