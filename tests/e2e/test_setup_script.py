"""scripts/setup.sh on a machine that lacks every package: what it asks apt-get to install, with `program` (the
demo's set) and without (the tests' set too). dpkg-query, apt-get and id are stand-ins on PATH that report every
package missing, record the call and claim root, so nothing is installed."""

from __future__ import annotations

import os
import subprocess
from pathlib import Path

import pytest

ROOT = Path(__file__).resolve().parent.parent.parent
STAND_INS = {
    "dpkg-query": "exit 1\n",
    "apt-get": 'echo "$*" >> "$APT_LOG"\n',
    "id": "echo 0\n",
}


def installed_by(tmp_path: Path, *args: str) -> set[str]:
    bin_dir = tmp_path / "bin"
    bin_dir.mkdir()
    for name, body in STAND_INS.items():
        (bin_dir / name).write_text("#!/bin/sh\n" + body)
        (bin_dir / name).chmod(0o755)
    log = tmp_path / "apt.log"
    env = {**os.environ, "PATH": f"{bin_dir}:{os.environ['PATH']}", "APT_LOG": str(log)}
    done = subprocess.run(["bash", str(ROOT / "scripts" / "setup.sh"), *args], env=env, capture_output=True,
                          text=True, timeout=60)
    assert done.returncode == 0, done.stderr
    [install] = [line.split() for line in log.read_text().splitlines() if line.split()[:1] == ["install"]]
    return {word for word in install if not word.startswith("-")} - {"install"}


@pytest.mark.parametrize("args", [["program"], []], ids=["program", "tests"])
def test_the_certificate_authorities_come_with_the_program(tmp_path, args):
    # libcurl only recommends them and packages are installed without recommends: without them every HTTPS
    # request fails its certificate check.
    packages = installed_by(tmp_path, *args)
    assert {"libcurl4-openssl-dev", "ca-certificates"} <= packages, packages


def test_the_tests_install_no_proxy_daemon(tmp_path):
    # The tests start their own recording proxy; a proxy package would start a system service.
    packages = installed_by(tmp_path)
    assert "tinyproxy" not in packages, packages
    assert {"python3-pytest", "libgtest-dev"} <= packages, packages
