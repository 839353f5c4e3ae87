#!/usr/bin/env python3
"""Benchmark of `parlento download` against the stand-in service, beside `tar -xzf` of the same files.

A project of --files JSON files of about --size bytes each (5,000 x 4 KB, about 20 MB, by default) is
served by the stand-in as one download bundle. The client downloads it into an empty directory; tar
extracts a gzip archive of the very same tree into another. Each is run --runs times; the best wall time
and the highest peak resident memory are printed, with the targets:

    time   within 1.5 x the tar time
    memory below 64 MB plus twice the bundle's size

The targets are printed as measured, not asserted. Usage:

    python3 bench/download/run_bench.py [--binary build/parlento] [--files 5000] [--size 4000] [--runs 3]
"""

from __future__ import annotations

import argparse
import json
import os
import shutil
import statistics
import subprocess
import sys
import tempfile
import time
from pathlib import Path

ROOT = Path(__file__).resolve().parents[2]
sys.path.insert(0, str(ROOT / "tests"))

from service import bundle  # noqa: E402
from service.download_support import big_project  # noqa: E402
from service.standin import Reply, StandIn  # noqa: E402

MB = 1024 * 1024


TIME = shutil.which("time", path="/usr/bin:/bin")


def measured(argv: list[str], cwd: Path, env: dict | None = None) -> tuple[float, int]:
    """(wall seconds, peak resident bytes) of one child process.

    A child forked from this (large) Python process starts with the parent's pages counted in its peak,
    so the peak is taken by /usr/bin/time, whose own child starts small; without it, from wait4.
    """
    report = cwd / ".time-report"
    command = [TIME, "-o", str(report), "-f", "%M", *argv] if TIME else argv
    start = time.perf_counter()
    process = subprocess.Popen(command, cwd=cwd, env=env, stdout=subprocess.DEVNULL, stderr=subprocess.PIPE)
    _, status, usage = os.wait4(process.pid, 0)
    elapsed = time.perf_counter() - start
    errors = process.stderr.read().decode("utf-8", "replace") if process.stderr else ""
    if os.waitstatus_to_exitcode(status) != 0:
        raise SystemExit(f"{argv[0]} failed with {os.waitstatus_to_exitcode(status)}:\n{errors}")
    if TIME:
        peak = int(report.read_text().split()[-1]) * 1024
        report.unlink()
    else:
        peak = usage.ru_maxrss * 1024
    return elapsed, peak


def tree_of(directory: Path) -> dict[str, bytes]:
    return {str(p.relative_to(directory)): p.read_bytes() for p in directory.rglob("*") if p.is_file()}


def main() -> None:
    parser = argparse.ArgumentParser(description=__doc__, formatter_class=argparse.RawDescriptionHelpFormatter)
    parser.add_argument("--binary", default=os.environ.get("PARLENTO_BIN", str(ROOT / "build" / "parlento")))
    parser.add_argument("--files", type=int, default=5000)
    parser.add_argument("--size", type=int, default=4000)
    parser.add_argument("--runs", type=int, default=3)
    args = parser.parse_args()
    binary = str(Path(args.binary).resolve())

    project = big_project(args.files, args.size)
    description, records = project.snapshot()
    content_size = sum(len(data) for _, data in records)
    payload = bundle.encode_with_json(description, records)

    with tempfile.TemporaryDirectory(prefix="parlento-bench-") as scratch, StandIn(project=project) as standin:
        scratch_dir = Path(scratch)
        # The bundle is made once, so the service's own work does not count in the client's time.
        standin.reply("GET", "/v2/download", Reply(body=payload))

        reference = scratch_dir / "reference"
        for entry, (_, data) in zip(description["files"], records):
            target = reference / entry["path"] / entry["file"]
            target.parent.mkdir(parents=True, exist_ok=True)
            target.write_bytes(data)
        archive = scratch_dir / "files.tar.gz"
        subprocess.run(["tar", "-czf", str(archive), "-C", str(reference), "."], check=True)
        archive_bytes = archive.stat().st_size

        env = {k: v for k, v in os.environ.items() if "proxy" not in k.lower()}
        env["_PARLENTO_QUIET"] = "1"
        client_times, client_peaks, tar_times, tar_peaks = [], [], [], []
        for run in range(args.runs):
            work = scratch_dir / f"client-{run}"
            work.mkdir()
            (work / "parlento.json").write_text(json.dumps(
                {"readKey": standin.read_key, "download": {"files": [{"output": "${path}/${file}"}]}}))
            elapsed, peak = measured([binary, "download", "-q", "-u", standin.url], work, env)
            client_times.append(elapsed)
            client_peaks.append(peak)
            if run == 0:
                written = tree_of(work)
                written.pop("parlento.json")
                if written != tree_of(reference):
                    raise SystemExit("the downloaded files differ from the served ones")
            shutil.rmtree(work)

            extracted = scratch_dir / f"tar-{run}"
            extracted.mkdir()
            elapsed, peak = measured(["tar", "-xzf", str(archive), "-C", str(extracted)], extracted)
            tar_times.append(elapsed)
            tar_peaks.append(peak)
            shutil.rmtree(extracted)

    client_time, tar_time = min(client_times), min(tar_times)
    client_peak = max(client_peaks)
    memory_target = 64 * MB + 2 * len(payload)
    print(f"files:             {len(records)} ({content_size / MB:.1f} MB of content)")
    print(f"bundle:            {len(payload) / MB:.1f} MB; tar.gz of the same files: {archive_bytes / MB:.1f} MB")
    print(f"parlento download: best {client_time:.3f} s, median {statistics.median(client_times):.3f} s, "
          f"peak memory {client_peak / MB:.1f} MB")
    print(f"tar -xzf:          best {tar_time:.3f} s, median {statistics.median(tar_times):.3f} s, "
          f"peak memory {max(tar_peaks) / MB:.1f} MB")
    print(f"time ratio:        {client_time / tar_time:.2f} x tar (target within 1.50 x): "
          f"{'met' if client_time <= 1.5 * tar_time else 'missed'}")
    print(f"memory:            {client_peak / MB:.1f} MB (target below {memory_target / MB:.1f} MB): "
          f"{'met' if client_peak < memory_target else 'missed'}")


if __name__ == "__main__":
    main()
