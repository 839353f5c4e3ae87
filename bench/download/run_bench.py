#!/usr/bin/env python3
"""Benchmark of `parlento download` against `tar -xzf` of the same files.

For each case (a number of files of about a given size), a project is made and served by the stand-in
service as one download bundle, made once so that the service's own work does not count. The client
downloads it into an empty folder; tar extracts a gzip archive of the very same tree into another. The two
run in pairs, alternating, --runs times; one line per case gives the median of the pairs' time ratios, both
median times and both peak resident memories, with the targets:

    time    at most 1.0 x tar (5,000 x 4 KB and 50,000 x 400 B)
    memory  at most the compressed bundle + 32 MB (50,000 x 4 KB)

Each run is timed and its peak memory taken by the small program measure.c beside this script (compiled on
the fly with cc), which forks the command itself so that this large Python process does not count in the
command's peak. Nothing is asserted. Usage:

    python3 bench/download/run_bench.py [--binary build-release/parlento] [--runs 5] [--cases 5000x4000 ...]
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
from pathlib import Path

ROOT = Path(__file__).resolve().parents[2]
sys.path.insert(0, str(ROOT / "tests"))

from service import bundle  # noqa: E402
from service.download_support import big_project  # noqa: E402
from service.standin import Reply, StandIn  # noqa: E402

MB = 1024 * 1024
CASES = ["500x4000", "5000x4000", "50000x4000", "50000x400"]
# The cases whose targets the figures are held against.
TIME_TARGETS = {"5000x4000", "50000x400"}
MEMORY_TARGETS = {"50000x4000"}


def build_measure(scratch: Path) -> Path:
    program = scratch / "measure"
    subprocess.run(["cc", "-O2", "-o", str(program), str(Path(__file__).with_name("measure.c"))], check=True)
    return program


def measured(measure: Path, argv: list[str], cwd: Path, env: dict) -> tuple[float, int]:
    """(wall seconds, peak resident bytes) of one run of argv; a failed run ends the benchmark."""
    report = cwd.parent / f".report-{os.getpid()}"
    process = subprocess.run([str(measure), str(report), *argv], cwd=cwd, env=env, stdout=subprocess.DEVNULL,
                             stderr=subprocess.PIPE, check=False)
    if process.returncode != 0 or not report.exists():
        raise SystemExit(f"measuring {argv[0]} failed:\n{process.stderr.decode('utf-8', 'replace')}")
    wall, peak, status = report.read_text().split()
    report.unlink()
    if int(status) != 0:
        raise SystemExit(f"{argv[0]} ended with {status}:\n{process.stderr.decode('utf-8', 'replace')}")
    return float(wall), int(peak)


def tree_of(directory: Path) -> dict[str, bytes]:
    return {str(p.relative_to(directory)): p.read_bytes() for p in directory.rglob("*") if p.is_file()}


def run_case(binary: str, measure: Path, scratch: Path, files: int, size: int, runs: int) -> str:
    project = big_project(files, size)
    description, records = project.snapshot()
    payload = bundle.encode_with_json(description, records)
    case_dir = scratch / f"case-{files}x{size}"
    case_dir.mkdir()

    reference = case_dir / "reference"
    for entry, (_, data) in zip(description["files"], records):
        target = reference / entry["path"] / entry["file"]
        target.parent.mkdir(parents=True, exist_ok=True)
        target.write_bytes(data)
    archive = case_dir / "files.tar.gz"
    subprocess.run(["tar", "-czf", str(archive), "-C", str(reference), "."], check=True)
    expected = tree_of(reference)
    shutil.rmtree(reference)

    env = {k: v for k, v in os.environ.items() if "proxy" not in k.lower()}
    env["_PARLENTO_QUIET"] = "1"
    ratios, client_times, tar_times, client_peaks, tar_peaks = [], [], [], [], []
    with StandIn(project=project) as standin:
        standin.reply("GET", "/v2/download", Reply(body=payload))
        for run in range(runs):
            work = case_dir / f"client-{run}"
            work.mkdir()
            (work / "parlento.json").write_text(json.dumps(
                {"readKey": standin.read_key, "download": {"files": [{"output": "${path}/${file}"}]}}))
            client_time, client_peak = measured(measure, [binary, "download", "-q", "-u", standin.url], work, env)
            if run == 0:
                written = tree_of(work)
                written.pop("parlento.json")
                if written != expected:
                    raise SystemExit("the downloaded files differ from the served ones")
            shutil.rmtree(work)

            extracted = case_dir / f"tar-{run}"
            extracted.mkdir()
            tar_time, tar_peak = measured(measure, ["tar", "-xzf", str(archive), "-C", str(extracted)], extracted,
                                          env)
            shutil.rmtree(extracted)

            ratios.append(client_time / tar_time)
            client_times.append(client_time)
            tar_times.append(tar_time)
            client_peaks.append(client_peak)
            tar_peaks.append(tar_peak)

    ratio = statistics.median(ratios)
    peak = max(client_peaks)
    memory_limit = len(payload) + 32 * MB
    case = f"{files}x{size}"
    verdicts = []
    if case in TIME_TARGETS:
        verdicts.append(f"time {'met' if ratio <= 1.0 else 'missed'}")
    if case in MEMORY_TARGETS:
        verdicts.append(f"memory {'met' if peak <= memory_limit else 'missed'} (limit {memory_limit / MB:.1f} MB)")
    return (f"{files:>6} x {size:>4} B  bundle {len(payload) / MB:6.1f} MB  "
            f"parlento {statistics.median(client_times):7.3f} s  tar {statistics.median(tar_times):7.3f} s  "
            f"ratio {ratio:5.2f}  peak {peak / MB:6.1f} MB (tar {max(tar_peaks) / MB:4.1f} MB)"
            + (f"  [{'; '.join(verdicts)}]" if verdicts else ""))


def main() -> None:
    parser = argparse.ArgumentParser(description=__doc__, formatter_class=argparse.RawDescriptionHelpFormatter)
    parser.add_argument("--binary", default=os.environ.get("PARLENTO_BIN", str(ROOT / "build" / "parlento")))
    parser.add_argument("--runs", type=int, default=5)
    parser.add_argument("--cases", nargs="+", default=CASES, metavar="FILESxSIZE")
    args = parser.parse_args()
    binary = str(Path(args.binary).resolve())

    with tempfile.TemporaryDirectory(prefix="parlento-bench-") as scratch:
        scratch_dir = Path(scratch)
        measure = build_measure(scratch_dir)
        print(f"download benchmark of {binary}, {args.runs} paired runs per case (medians)", flush=True)
        for case in args.cases:
            files, size = (int(part) for part in case.lower().split("x"))
            print(run_case(binary, measure, scratch_dir, files, size, args.runs), flush=True)


if __name__ == "__main__":
    main()
