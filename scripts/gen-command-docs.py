#!/usr/bin/env python3
"""Writes docs/commands.md from the built program's own help.

Every command and subcommand is listed in the order of the program's help; each section holds the exact
output of `parlento <command> --help`, so the reference says what the program accepts and nothing else.

    /usr/bin/python3 scripts/gen-command-docs.py [BINARY] [OUTPUT]

BINARY defaults to build/parlento, OUTPUT to docs/commands.md; an OUTPUT of "-" prints the text instead.
"""

from __future__ import annotations

import os
import re
import subprocess
import sys
from pathlib import Path

ROOT = Path(__file__).resolve().parents[1]

INTRO = """# Commands

This reference is generated from the program's own help by `scripts/gen-command-docs.py`; do not edit it by
hand. Run `parlento COMMAND --help` (or `parlento COMMAND SUBCOMMAND --help`) for the same text.

The options of a command group (`file`, `tag`, `conversion`, `branch`, `batch`) are given before the name of
its subcommand, for example `parlento tag -c other.json list`. Every command but `schema` reads the
configuration file (see [configuration.md](configuration.md)); the exit codes are listed in
[exit-codes.md](exit-codes.md), the environment variables, `--proxy`, shell completion and argument files in
[command-line.md](command-line.md).
"""

# A command line of a "Commands:" section: two spaces, the name, at least two spaces, its help.
COMMAND_LINE = re.compile(r"^  ([a-z][a-z0-9-]*)\s{2,}\S")


def help_text(binary: str, path: list[str]) -> str:
    env = {k: v for k, v in os.environ.items() if k not in ("_PARLENTO_COMPLETE", "_PARLENTO_QUIET")}
    done = subprocess.run([binary, *path, "--help"], capture_output=True, text=True, env=env, check=False)
    if done.returncode != 0:
        raise SystemExit(f"parlento {' '.join(path)} --help ended with {done.returncode}:\n{done.stderr}")
    return done.stdout.rstrip("\n") + "\n"


def subcommands(text: str) -> list[str]:
    names: list[str] = []
    in_commands = False
    for line in text.splitlines():
        if line == "Commands:":
            in_commands = True
        elif in_commands:
            match = COMMAND_LINE.match(line)
            if match:
                names.append(match.group(1))
            elif line and not line.startswith("    "):
                in_commands = False
    return names


def render(binary: str) -> str:
    sections: list[str] = []

    def visit(path: list[str]) -> None:
        text = help_text(binary, path)
        title = " ".join(["parlento", *path])
        sections.append(f"## `{title}`\n\n```text\n{text}```\n")
        for name in subcommands(text):
            visit([*path, name])

    visit([])
    return INTRO + "\n" + "\n".join(sections)


def main() -> None:
    binary = sys.argv[1] if len(sys.argv) > 1 else str(ROOT / "build" / "parlento")
    output = sys.argv[2] if len(sys.argv) > 2 else str(ROOT / "docs" / "commands.md")
    text = render(binary)
    if output == "-":
        sys.stdout.write(text)
    else:
        Path(output).write_text(text, encoding="utf-8")


if __name__ == "__main__":
    main()
