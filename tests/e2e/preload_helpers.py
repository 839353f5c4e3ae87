"""Libraries loaded into the client (LD_PRELOAD) to make its file system fail as a test needs. Each is built from
tests/e2e/preload/<name>.c with the machine's C compiler when a test first asks for it; without a compiler, or
when it does not build, the test is skipped."""

from __future__ import annotations

import shutil
import subprocess
from pathlib import Path

import pytest

PRELOAD_DIR = Path(__file__).resolve().parent / "preload"


def build_preload(tmp_path_factory, name: str) -> str:
    """Builds tests/e2e/preload/<name>.c into a shared library in a folder of the session; returns its path."""
    compiler = shutil.which("cc") or shutil.which("gcc") or shutil.which("clang")
    if compiler is None:
        pytest.skip(f"no C compiler to build the library {name}")
    folder = tmp_path_factory.mktemp(f"preload-{name}")
    library = folder / f"{name}.so"
    built = subprocess.run([compiler, "-shared", "-fPIC", "-o", str(library), str(PRELOAD_DIR / f"{name}.c"), "-ldl"],
                           capture_output=True)
    if built.returncode != 0:
        pytest.skip(f"the library {name} did not build: {built.stderr.decode()}")
    return str(library)
