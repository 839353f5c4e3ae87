#!/usr/bin/env python3
"""Benchmark of `parlento upload` beside `tar -cf - . | gzip -6` of the same tree.

For each case a synthetic Android project is generated: 50 language folders (res/values-<lang>) holding
string files of about the case's size, and a parlento.json that uploads them all. In each run the
reference (`tar -cf - . | gzip -6 >/dev/null` in the project folder) and `parlento upload
--skip-limit-check` against the stand-in service (fixed replies, the bundle not decoded, so the service's
own work stays out of the client's time) are run back to back, in alternating order; the ratio of their
wall times is taken per pair. One line per case gives the median ratio, the median wall times, the
client's highest peak resident memory and the memory target (compressed bundle + 32 MB):

    case              files    size  ratio  parlento  tar|gzip  peak MB  bundle MB  memory target
    500 x 4 KB          500    4000   0.93     0.012     0.013      9.1       0.4  met (<= 32.4)

Time targets (wall time, median ratio): <= 1.0 at 5,000 x 4 KB and <= 1.5 at 50,000 x 400 B; the costs
must grow linearly with the number of files (compare 500, 5,000 and 50,000 x 4 KB). The figures are
printed, not asserted. Usage:

    python3 bench/upload/bench.py [--binary build-release/parlento] [--runs 5] [--case 5000x4000 ...]
                                  [--quiet] [--keep DIR]
"""

from __future__ import annotations

import argparse
import os
import random
import shutil
import statistics
import subprocess
import sys
import tempfile
import time
from pathlib import Path

REPO = Path(__file__).resolve().parents[2]
sys.path.insert(0, str(REPO / "tests"))

from service import standin as standin_module  # noqa: E402
from service.standin import Reply, StandIn  # noqa: E402

MB = 1024 * 1024
TIME = shutil.which("time", path="/usr/bin:/bin")

# (files, bytes per file)
CASES = ((500, 4000), (5000, 4000), (50000, 4000), (50000, 400))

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


def generate(root: Path, files: int, size: int) -> None:
    """Writes `files` string files of about `size` bytes each, spread over the language folders."""
    rng = random.Random(2024)
    per_language = max(1, files // len(LANGUAGES))
    for lang in LANGUAGES[:files // per_language]:
        folder = root / "res" / f"values-{lang}"
        folder.mkdir(parents=True)
        for index in range(per_language):
            lines = ['<?xml version="1.0" encoding="utf-8"?>', "<resources>"]
            length = sum(len(text) + 1 for text in lines) + len("</resources>\n")
            key = 0
            while length < size:
                text = " ".join(rng.choice(WORDS) for _ in range(rng.randint(3, 9))).capitalize()
                line = f'    <string name="screen_{index}_key_{key}">{text} ({lang} {rng.randint(0, 99999)})</string>'
                lines.append(line)
                length += len(line) + 1
                key += 1
            lines.append("</resources>\n")
            (folder / f"strings_{index:05d}.xml").write_text("\n".join(lines), encoding="utf-8")
    (root / "parlento.json").write_text(CONFIG, encoding="utf-8")


def measured(argv: list[str], cwd: Path, env: dict | None = None, shell: bool = False) -> tuple[float, int]:
    """(wall seconds, peak resident bytes) of one command.

    The peak is taken by /usr/bin/time, whose own child starts small (a child forked from this Python
    process could count the parent's pages); without it, from wait4. For a shell pipeline it is the
    largest member's peak.
    """
    report = cwd.parent / f"{cwd.name}.time-report"
    command = ["bash", "-c", argv[0]] if shell else argv
    if TIME:
        command = [TIME, "-o", str(report), "-f", "%M", *command]
    start = time.perf_counter()
    process = subprocess.Popen(command, cwd=cwd, env=env, stdout=subprocess.DEVNULL, stderr=subprocess.PIPE)
    errors = process.stderr.read().decode("utf-8", "replace") if process.stderr else ""
    _, status, usage = os.wait4(process.pid, 0)
    elapsed = time.perf_counter() - start
    if os.waitstatus_to_exitcode(status) != 0:
        raise SystemExit(f"{argv[0]} failed with status {os.waitstatus_to_exitcode(status)}:\n{errors[-3000:]}")
    if TIME:
        peak = int(report.read_text().split()[-1]) * 1024
        report.unlink()
    else:
        peak = usage.ru_maxrss * 1024
    return elapsed, peak


def run_case(binary: str, root: Path, url: str, standin: StandIn, runs: int, quiet: bool) -> dict:
    env = dict(os.environ, _PARLENTO_QUIET="1")
    upload = [binary, "upload", "-u", url, "--skip-limit-check", *(["-q"] if quiet else [])]
    reference = "tar -cf - . | gzip -6 >/dev/null"
    measured([reference], root, shell=True)  # warms the page cache for both
    ratios, ours, theirs, peaks = [], [], [], []
    for run in range(runs):
        standin.clear()
        if run % 2 == 0:
            tar_wall, _ = measured([reference], root, shell=True)
            wall, peak = measured(upload, root, env)
        else:
            wall, peak = measured(upload, root, env)
            tar_wall, _ = measured([reference], root, shell=True)
        posts = standin.find("/v2", "POST")
        if len(posts) != 1:
            raise SystemExit(f"expected one upload, the stand-in saw {len(posts)}")
        bundle = len(posts[0].body)
        ratios.append(wall / tar_wall)
        ours.append(wall)
        theirs.append(tar_wall)
        peaks.append(peak)
    return {"ratio": statistics.median(ratios), "wall": statistics.median(ours), "tar": statistics.median(theirs),
            "peak": max(peaks), "bundle": bundle}


def main() -> int:
    parser = argparse.ArgumentParser(description=__doc__, formatter_class=argparse.RawDescriptionHelpFormatter)
    parser.add_argument("--binary", default=os.environ.get("PARLENTO_BIN", str(REPO / "build-release" / "parlento")))
    parser.add_argument("--runs", type=int, default=5, help="paired runs per case (default 5)")
    parser.add_argument("--case", action="append", metavar="FILESxBYTES",
                        help="a case such as 5000x4000; repeatable; default: the four standard cases")
    parser.add_argument("--quiet", action="store_true", help="run the upload with -q (default: full output)")
    parser.add_argument("--keep", metavar="DIR", help="generate the projects below this folder and keep them")
    args = parser.parse_args()

    binary = str(Path(args.binary).resolve())
    if not Path(binary).is_file():
        print(f"no parlento binary at {binary}; pass --binary or set PARLENTO_BIN", file=sys.stderr)
        return 2
    cases = [tuple(int(part) for part in case.split("x")) for case in args.case] if args.case else list(CASES)

    # The client's time is what is measured: the stand-in neither decodes the bundle nor imports it.
    standin_module._decode_body = lambda request: None
    work = Path(args.keep) if args.keep else Path(tempfile.mkdtemp(prefix="parlento-upload-bench-"))
    work.mkdir(parents=True, exist_ok=True)
    print(f"{'case':<16} {'files':>6} {'size':>6} {'ratio':>6} {'parlento':>9} {'tar|gzip':>9} {'peak MB':>8} "
          f"{'bundle MB':>10}  memory target")
    try:
        with StandIn() as standin:
            standin.reply("POST", "/v2", Reply.envelope_ok(standin.url + "/app/bench", "RESULT:0,0,0"))
            for files, size in cases:
                root = work / f"project-{files}x{size}"
                if not root.exists():
                    root.mkdir()
                    generate(root, files, size)
                figures = run_case(binary, root, standin.url, standin, args.runs, args.quiet)
                limit = figures["bundle"] / MB + 32
                peak = figures["peak"] / MB
                label = f"{files} x {size / 1000:g} KB" if size >= 1000 else f"{files} x {size} B"
                print(f"{label:<16} {files:>6} {size:>6} {figures['ratio']:>6.2f} {figures['wall']:>9.3f} "
                      f"{figures['tar']:>9.3f} {peak:>8.1f} {figures['bundle'] / MB:>10.1f}  "
                      f"{'met' if peak <= limit else 'MISSED'} (<= {limit:.1f})", flush=True)
    finally:
        if not args.keep:
            shutil.rmtree(work, ignore_errors=True)
    return 0


if __name__ == "__main__":
    sys.exit(main())
