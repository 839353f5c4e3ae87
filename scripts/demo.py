#!/usr/bin/env python3
"""Runs the main job on the bundled example project against the local stand-in service.

The example project is copied to a temporary folder; `parlento upload` sends its strings to the stand-in,
the translated files are then removed and `parlento download` writes them back from the service.
"""

import filecmp
import os
import shutil
import subprocess
import sys
import tempfile
from pathlib import Path

ROOT = Path(__file__).resolve().parents[1]
sys.path.insert(0, str(ROOT / "tests"))

from service.standin import StandIn  # noqa: E402


def run(binary: str, args: list[str], cwd: Path) -> None:
    print(f"\n$ parlento {' '.join(args)}", flush=True)
    env = {k: v for k, v in os.environ.items() if "proxy" not in k.lower()}
    status = subprocess.run([binary, *args], cwd=cwd, env=env).returncode
    if status != 0:
        raise SystemExit(f"parlento {args[0]} failed with status {status}")


def main() -> None:
    binary = str(Path(sys.argv[1] if len(sys.argv) > 1 else ROOT / "build" / "parlento").resolve())
    example = ROOT / "tests" / "e2e" / "fixtures" / "example"
    with tempfile.TemporaryDirectory(prefix="parlento-demo-") as scratch, StandIn() as service:
        project = Path(scratch) / "example"
        shutil.copytree(example, project)
        print(f"Example project copied to {project}; stand-in service at {service.url}")
        run(binary, ["upload", "-u", service.url], project)

        translations = [p for p in (project / "public" / "locales").iterdir() if p.name != "en"]
        for folder in translations:
            shutil.rmtree(folder)
        print(f"\nRemoved the translations: {', '.join(sorted(p.name for p in translations))}")
        run(binary, ["download", "-u", service.url], project)

        for folder in sorted(translations):
            written = folder / "strings.json"
            original = example / "public" / "locales" / folder.name / "strings.json"
            same = written.is_file() and filecmp.cmp(written, original, shallow=False)
            print(f"{written.relative_to(project)}: {'restored' if same else 'DIFFERS'}")
            if not same:
                raise SystemExit(1)


if __name__ == "__main__":
    main()
