#!/usr/bin/env python3
"""Benchmark of `parlento upload` on a large synthetic Android project.

Generates 50 language folders (res/values-<lang>) of 100 string files each, about
4 KB of XML per file (5,000 files, about 20 MB), uploads them to the stand-in
service with --skip-limit-check under /usr/bin/time -v, and in the same run times
`tar -cf - <files> | gzip -6 >/dev/null` over the same files. Prints both wall
times, the client's peak memory and the compressed bundle's size, and compares
them with the targets:

    upload wall time  <= 1.5 x tar|gzip wall time
    peak memory       <  64 MB + compressed bundle size

Usage: bench.py [--binary PATH] [--files-per-language N] [--keep DIR]
The binary defaults to $PARLENTO_BIN, else build/parlento (build it in Release:
cmake -B build -DCMAKE_BUILD_TYPE=Release). The figures are printed, not asserted.
"""

from __future__ import annotations

import argparse
import os
import random
import re
import shutil
import subprocess
import sys
import tempfile
import time
from pathlib import Path

REPO = Path(__file__).resolve().parents[2]
sys.path.insert(0, str(REPO / "tests"))

from service.standin import StandIn  # noqa: E402

LANGUAGES = (
    "en de fr es it pt nl sv da fi nb pl cs sk sl hr sr bg ro hu el tr ru uk be lt lv et ga cy "
    "is mt sq mk bs ca eu gl ja ko zh vi th id ms hi bn ta te he"
).split()
WORDS = ("account settings message notification profile search result upload download share photo album "
         "friend group event calendar reminder payment order delivery address review rating comment reply "
         "welcome back please try again later network error saved changes discard draft send archive").split()
CONFIG = """{
  "readKey": "read-key-123",
  "writeKey": "write-key-456",
  "upload": {
    "type": "android",
    "files": [
      {"pattern": "res/values-*/*.xml", "lang": "${autodetectLang}", "path": "${autodetectPath}"}
    ]
  }
}
"""


def generate(root: Path, files_per_language: int) -> list[str]:
    """Writes the project; returns the relative paths of the string files."""
    rng = random.Random(2024)
    paths = []
    for lang in LANGUAGES:
        folder = root / "res" / f"values-{lang}"
        folder.mkdir(parents=True)
        for index in range(files_per_language):
            lines = ['<?xml version="1.0" encoding="utf-8"?>', "<resources>"]
            size = 0
            key = 0
            while size < 4000:
                text = " ".join(rng.choice(WORDS) for _ in range(rng.randint(3, 9))).capitalize()
                line = f'    <string name="screen_{index}_key_{key}">{text} ({lang} {rng.randint(0, 99999)})</string>'
                lines.append(line)
                size += len(line) + 1
                key += 1
            lines.append("</resources>\n")
            relative = f"res/values-{lang}/strings_{index:03d}.xml"
            (root / relative).write_text("\n".join(lines), encoding="utf-8")
            paths.append(relative)
    (root / "parlento.json").write_text(CONFIG, encoding="utf-8")
    return paths


def time_v(text: str, label: str) -> str:
    match = re.search(rf"{re.escape(label)}: (.*)", text)
    return match.group(1).strip() if match else "?"


def count_status_queries(binary: Path, root: Path, url: str, env: dict) -> int | None:
    """The number of stat-family system calls of a simulated upload (strace -c), or None without strace."""
    if shutil.which("strace") is None:
        return None
    run = subprocess.run(["strace", "-f", "-c", "-e", "trace=stat,lstat,fstat,newfstatat,statx", str(binary), "upload",
                          "-u", url, "-s", "--skip-limit-check"], cwd=root, env=env, capture_output=True, text=True)
    match = re.search(r"^\s*[\d.]+\s+[\d.]+\s+\d*\s+(\d+)\s+\d*\s*total$", run.stderr, re.MULTILINE)
    return int(match.group(1)) if match else None


def main() -> int:
    parser = argparse.ArgumentParser(description=__doc__, formatter_class=argparse.RawDescriptionHelpFormatter)
    parser.add_argument("--binary", default=os.environ.get("PARLENTO_BIN", str(REPO / "build" / "parlento")))
    parser.add_argument("--files-per-language", type=int, default=100)
    parser.add_argument("--keep", help="generate the project into this (new) folder and keep it")
    args = parser.parse_args()

    binary = Path(args.binary).resolve()
    if not binary.is_file():
        print(f"no parlento binary at {binary}; pass --binary or set PARLENTO_BIN", file=sys.stderr)
        return 2

    root = Path(args.keep) if args.keep else Path(tempfile.mkdtemp(prefix="parlento-bench-"))
    root.mkdir(parents=True, exist_ok=True)
    try:
        paths = generate(root, args.files_per_language)
        total = sum((root / p).stat().st_size for p in paths)
        print(f"project: {len(paths)} files in {len(LANGUAGES)} language folders, {total / 1e6:.1f} MB of XML")

        list_file = root.parent / f"{root.name}.files"
        list_file.write_text("\n".join(paths) + "\n", encoding="utf-8")
        start = time.monotonic()
        subprocess.run(["bash", "-c", f"tar -cf - -T {list_file} | gzip -6 > /dev/null"], cwd=root, check=True)
        tar_wall = time.monotonic() - start
        list_file.unlink()

        with StandIn() as standin:
            env = dict(os.environ, _PARLENTO_QUIET="1")
            start = time.monotonic()
            run = subprocess.run(["/usr/bin/time", "-v", str(binary), "upload", "-u", standin.url,
                                  "--skip-limit-check"], cwd=root, env=env, capture_output=True, text=True)
            upload_wall = time.monotonic() - start
            posts = standin.find("/v2", "POST")
            if run.returncode != 0 or len(posts) != 1:
                print(run.stdout[-2000:], run.stderr[-2000:], sep="\n", file=sys.stderr)
                print(f"upload failed with status {run.returncode}", file=sys.stderr)
                return 1
            bundle = len(posts[0].body)
            uploaded = len(posts[0].bundle_json["files"])

            stats = count_status_queries(binary, root, standin.url, env)

        peak_kb = int(time_v(run.stderr, "Maximum resident set size (kbytes)"))
        peak_mb = peak_kb / 1024
        limit_mb = 64 + bundle / (1024 * 1024)
        print(f"uploaded files:        {uploaded}")
        print(f"compressed bundle:     {bundle / (1024 * 1024):.2f} MB ({bundle} bytes)")
        print(f"tar | gzip -6 wall:    {tar_wall:.2f} s")
        print(f"parlento upload wall:  {upload_wall:.2f} s (time -v: {time_v(run.stderr, 'Elapsed (wall clock) time (h:mm:ss or m:ss)')}, "
              f"user {time_v(run.stderr, 'User time (seconds)')} s, system {time_v(run.stderr, 'System time (seconds)')} s)")
        print(f"parlento peak memory:  {peak_mb:.1f} MB (maximum resident set size {peak_kb} kB)")
        if stats is not None:
            print(f"status queries:        {stats} stat-family calls in a -s run over {len(paths)} files")
        ratio = upload_wall / tar_wall if tar_wall > 0 else float("inf")
        print(f"time target:   upload / tar|gzip = {ratio:.2f} (target <= 1.50): {'met' if ratio <= 1.5 else 'MISSED'}")
        print(f"memory target: {peak_mb:.1f} MB < {limit_mb:.1f} MB (64 MB + bundle): "
              f"{'met' if peak_mb < limit_mb else 'MISSED'}")
        return 0
    finally:
        if not args.keep:
            shutil.rmtree(root, ignore_errors=True)


if __name__ == "__main__":
    sys.exit(main())
