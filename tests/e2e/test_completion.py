"""Shell completion of the real program: each script that `_PARLENTO_COMPLETE` prints is loaded into a real
bash, zsh and fish, and what each shell then offers for typed command lines is checked.

The shells are driven by the cmdline_complete_* helpers next to this file (installed shells come from
scripts/setup.sh)."""

from __future__ import annotations

import shutil
import subprocess
from pathlib import Path

import pytest

HERE = Path(__file__).resolve().parent

# (shell, value of _PARLENTO_COMPLETE, how to run the shell's driver, first line of the script)
SHELLS = {
    "bash": ("bash", ["bash", "--norc", str(HERE / "cmdline_complete_bash.sh")], "# bash completion for parlento"),
    "zsh": (" ZSH\n", ["zsh", "-f", str(HERE / "cmdline_complete_zsh.zsh")], "#compdef parlento"),
    "fish": ("Fish", ["fish", "--no-config", str(HERE / "cmdline_complete_fish.fish")],
             "# fish completion for parlento"),
}

VISIBLE_COMMANDS = sorted(["upload", "download", "list", "languages", "file", "tag", "cdn", "conversion", "ios",
                           "branch", "batch", "translate", "schema"])
HIDDEN_OPTIONS = ["--url", "-u", "--allow-exceptions", "--test", "--local"]
GLOBAL_OPTIONS = ["--no-colors", "-d", "--working-dir", "-c", "--config", "-k", "--keys", "-r", "--read-key",
                  "-w", "--write-key", "-h", "--help"]


@pytest.fixture(params=sorted(SHELLS))
def shell(request, parlento, workdir):
    """A function that returns the sorted words the shell offers for a line typed in the workdir."""
    name = request.param
    variable, driver, first_line = SHELLS[name]
    if shutil.which(driver[0]) is None:
        pytest.skip(f"{driver[0]} is not installed; run scripts/setup.sh")
    status, stdout, stderr = parlento(env={"_PARLENTO_COMPLETE": variable})
    assert (status, stderr) == (0, "")
    assert stdout.splitlines()[0].startswith(first_line)
    script = workdir / f"completion.{name}"
    script.write_text(stdout)

    def complete(line: str) -> list[str]:
        run = subprocess.run([*driver, str(script), line], cwd=workdir, capture_output=True, text=True, timeout=60)
        assert run.returncode == 0, run.stderr
        return sorted(word for word in run.stdout.splitlines() if word)

    complete.name = name
    complete.script = stdout
    return complete


def test_top_level_commands_complete_without_the_hidden_one(shell):
    assert shell("parlento ") == VISIBLE_COMMANDS
    assert shell("parlento up") == ["upload"]
    assert shell("parlento --proxy http://p:1 d") == ["download"]
    assert shell("parlento du") == []


def test_command_options_complete_without_hidden_ones(shell):
    offered = shell("parlento upload -")
    for option in GLOBAL_OPTIONS + ["-s", "--simulate", "-q", "--quiet", "-p", "--param", "-b", "--branch",
                                    "--failOnMissingGroups"]:
        assert option in offered
    for option in HIDDEN_OPTIONS + ["--proxy"]:
        assert option not in offered
    assert shell("parlento upload --wo") == ["--working-dir"]


def test_group_subcommands_complete_after_group_options(shell):
    subcommands = shell("parlento branch ")
    assert "list" in subcommands
    assert "upload" not in subcommands and "branch" not in subcommands
    # The working directory "upload" is the option's value, not a command name.
    assert shell("parlento branch -d upload ") == subcommands
    assert shell("parlento branch --working-dir=x ") == subcommands
    # The group's branch option is accepted but not listed.
    offered = shell("parlento branch -")
    assert "--working-dir" in offered
    assert "-b" not in offered and "--branch" not in offered


# What each kind of option value completes to among parlento.json, parlento.keys.json, other.txt and the folder
# parl-app; fish shows a folder with its closing slash.
PATH_OPTION_CASES = [
    ("parlento download -c parl", ["parl-app/", "parlento.json", "parlento.keys.json"]),
    ("parlento download --keys parl", ["parl-app/", "parlento.json", "parlento.keys.json"]),
    ("parlento ios -o parl", ["parl-app/", "parlento.json", "parlento.keys.json"]),
    ("parlento ios --output parl", ["parl-app/", "parlento.json", "parlento.keys.json"]),
    ("parlento download -d parl", ["parl-app/"]),  # a folder: folders only
    ("parlento upload --working-dir parl", ["parl-app/"]),
    ("parlento branch -d parl", ["parl-app/"]),
    ("parlento download -b parl", []),  # a branch name: no file names
]


@pytest.mark.parametrize("line, expected", PATH_OPTION_CASES)
def test_path_options_complete_file_and_folder_names(shell, workdir, line, expected):
    (workdir / "parlento.json").write_text("{}")
    (workdir / "parlento.keys.json").write_text("{}")
    (workdir / "other.txt").write_text("")
    (workdir / "parl-app").mkdir()
    if shell.name != "fish":
        expected = [word.rstrip("/") for word in expected]
    assert shell(line) == expected


def test_scripts_never_name_hidden_items(shell):
    words = set(shell.script.replace("'", " ").replace('"', " ").replace("(", " ").replace(")", " ").split())
    for hidden in ["dump", "--allow-exceptions", "--test", "--local", "--url"]:
        assert hidden not in words


def test_completion_ends_before_parsing_and_prints_no_banner(parlento):
    status, stdout, stderr = parlento("upload", "--no-such-option", env={"_PARLENTO_COMPLETE": "anything"})
    assert (status, stderr) == (0, "")
    assert stdout.startswith("# bash completion for parlento")
    assert "Parlento CLI" not in stdout
