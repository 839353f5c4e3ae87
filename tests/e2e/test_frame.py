"""The application frame: root help, banner, quiet modes, global and per-command option checks,
the translate input check, shell completion and argument files.

Every command that could reach the service is pointed at a closed loopback port, so that no
test depends on the network whatever the command's implementation does.
"""

from __future__ import annotations

import re

import pytest

BANNER = ("Parlento CLI, v2.0.11\n"
          "Command-line tool for the Parlento platform.\n"
          "\n"
          "Read more information at https://docs.parlento.example/cli\n"
          "\n")

CLOSED = "http://127.0.0.1:9/cli"  # the discard port: nothing listens there

VISIBLE_COMMANDS = ["upload", "download", "list", "languages", "file", "tag", "cdn", "conversion",
                    "ios", "branch", "batch", "translate", "schema"]

APP_VERSION_MESSAGE = "Please provide valid app-version. It must be non-negative integer number."
INPUT_MESSAGE = "Please provide either --text or --input."


def listed_commands(help_text: str) -> list[str]:
    """The command names of the help's command section, in order."""
    section = help_text.split("Commands:", 1)[1]
    return re.findall(r"^  (\S+)", section, flags=re.MULTILINE)


@pytest.mark.parametrize("args", [[], ["--proxy", "x"]], ids=["empty", "proxy-only"])
def test_root_help_lists_the_commands_in_order_without_banner(parlento, args):
    result = parlento(*args)
    assert result.status == 0, result
    assert listed_commands(result.stdout) == VISIBLE_COMMANDS, result
    assert "dump" not in result.stdout
    assert "Parlento CLI" not in result.stdout + result.stderr


@pytest.mark.parametrize("args, message", [
    (["upload"], "The config file 'parlento.json' doesn't exist."),
    (["download"], "The config file 'parlento.json' doesn't exist."),
    (["upload", "-c", "other.json"], "The config file 'other.json' doesn't exist."),
    (["list", "-k", "none.json"], "The key file 'none.json' doesn't exist."),
    (["branch", "-k", "none.json", "list"], "The key file 'none.json' doesn't exist."),
    (["translate", "--to", "cs", "--text", "hi"], "Please provide a source language using --from"),
    (["translate", "--from", "en", "--to", " ", "--text", "hi"],
     "Please provide a target language using --to"),
])
def test_rejected_option_values_are_usage_errors_without_banner(parlento, args, message):
    result = parlento(*args, "-u", CLOSED) if args[0] != "branch" else parlento(*args)
    assert result.status == 1, result
    assert message in result.stderr, result
    assert result.stdout == "", result


@pytest.mark.parametrize("args", [
    ["list", "--bogus"],
    ["schema", "--no-colors"],   # schema has none of the global options
    ["dump"],                    # OUTPUT is required
    ["branch", "list", "-u", CLOSED],  # global options belong before the subcommand
    ["branch", "list", "extra"],
])
def test_unknown_options_and_wrong_arguments_are_usage_errors(parlento, args):
    result = parlento(*args)
    assert result.status == 1, result
    assert result.stdout == "", result


@pytest.mark.parametrize("args", [["upload", "-h"], ["list", "--help"], ["branch", "--help"], ["branch"],
                                  ["dump", "--help"]])
def test_help_of_a_command_ends_with_status_zero(parlento, args):
    result = parlento(*args)
    assert result.status == 0, result
    assert result.stdout.startswith("Usage: parlento"), result
    assert "Parlento CLI" not in result.stdout


def test_branch_help_hides_the_branch_option_that_list_shows(parlento):
    assert "--branch" not in parlento("branch", "--help").stdout
    assert "--branch" in parlento("list", "--help").stdout


@pytest.mark.parametrize("value, accepted", [
    ("5", True), ("+5", True), ("", True), ("2147483647", True),
    ("-1", False), ("1.5", False), (" 5", False), ("5 ", False), ("2147483648", False), ("abc", False),
])
def test_app_version_validator(parlento, workdir, value, accepted):
    (workdir / "parlento.json").write_text("")
    result = parlento("upload", "-v", value, "-u", CLOSED)
    if accepted:
        assert result.status != 1, result
        assert APP_VERSION_MESSAGE not in result.stdout + result.stderr, result
    else:
        assert result.status == 1, result
        assert APP_VERSION_MESSAGE in result.stderr, result
        assert result.stdout == "", result


@pytest.mark.parametrize("extra", [[], ["--text", ""], ["--text", "  ", "--input", " "]],
                         ids=["none", "empty-text", "blank-both"])
@pytest.mark.parametrize("flags, env, stdout, stderr", [
    ([], {}, "\n\x1b[31m\x1b[1m" + INPUT_MESSAGE + "\x1b[0m\n", ""),
    (["--no-colors"], {}, "\n" + INPUT_MESSAGE + "\n", ""),
    ([], {"_PARLENTO_QUIET": ""}, "", "\n" + INPUT_MESSAGE + "\n"),
    (["--no-colors"], {"_PARLENTO_QUIET": "1"}, "", "\n" + INPUT_MESSAGE + "\n"),
], ids=["colours", "no-colors", "quiet-empty", "quiet-no-colors"])
def test_translate_needs_text_or_input(parlento, extra, flags, env, stdout, stderr):
    result = parlento("translate", "--from", "en", "--to", "cs", *flags, *extra, "-u", CLOSED, env=env)
    assert result.status == 50, result
    assert result.stdout_bytes == stdout.encode(), result
    assert result.stderr_bytes == stderr.encode(), result


def test_allow_exceptions_writes_the_trace_to_standard_error_before_the_message(parlento):
    # With _PARLENTO_QUIET the message goes to standard error as well, so the order can be seen.
    result = parlento("translate", "--from", "en", "--to", "cs", "--allow-exceptions", "-u", CLOSED,
                      env={"_PARLENTO_QUIET": ""})
    assert result.status == 50, result
    assert result.stdout == "", result
    trace, separator, message = result.stderr.rpartition("\n\n")
    assert separator and message == INPUT_MESSAGE + "\n", result
    assert "ConfigException" in trace and INPUT_MESSAGE in trace, result


@pytest.mark.parametrize("args, env", [
    (["list", "-u", CLOSED], {}),
    (["list", "--no-colors", "-u", CLOSED], {}),
    (["branch", "-u", CLOSED, "list"], {}),
    (["cdn", "-u", CLOSED], {}),
    (["languages", "-u", CLOSED], {}),
    (["dump", "-u", CLOSED, "out.json"], {}),
])
def test_banner_is_printed_before_a_command(parlento, args, env):
    result = parlento(*args, env=env)
    assert result.stdout.startswith(BANNER), result
    # the empty line after the banner also serves the command's first separated line
    assert not result.stdout[len(BANNER):].startswith("\n"), result
    assert "Parlento CLI" not in result.stderr


@pytest.mark.parametrize("args, env", [
    (["translate", "--from", "en", "--to", "cs", "--text", "hi", "-u", CLOSED], {}),
    (["translate", "--from", "en", "--to", "cs"], {}),
    (["schema", "-u", CLOSED], {}),
    (["languages", "--csv", "-u", CLOSED], {}),
    (["list", "-r", "--csv", "-u", CLOSED], {}),  # a whole "--csv" anywhere means CSV output
    (["list", "-u", CLOSED], {"_PARLENTO_QUIET": ""}),
    (["branch", "-u", CLOSED, "list"], {"_PARLENTO_QUIET": "yes"}),
], ids=["translate", "translate-failing", "schema", "languages-csv", "csv-as-value", "quiet-empty",
        "quiet-group"])
def test_banner_is_left_out(parlento, args, env):
    result = parlento(*args, env=env)
    assert "Parlento CLI" not in result.stdout + result.stderr, result
    assert "Read more information" not in result.stdout + result.stderr, result


def test_csv_inside_a_longer_argument_keeps_the_banner(parlento):
    result = parlento("list", "-r", "x--csv", "-u", CLOSED)
    assert result.stdout.startswith(BANNER), result


@pytest.mark.parametrize("shell, first_line", [
    ("bash", "# bash completion for parlento"),
    ("zsh", "#compdef parlento"),
    ("fish", "# fish completion for parlento"),
    (" FISH ", "# fish completion for parlento"),
    ("", "# bash completion for parlento"),
    ("tcsh", "# bash completion for parlento"),
])
@pytest.mark.parametrize("args", [[], ["list"]], ids=["bare", "with-command"])
def test_completion_script(parlento, shell, first_line, args):
    result = parlento(*args, env={"_PARLENTO_COMPLETE": shell})
    assert result.status == 0, result
    assert result.stdout.startswith(first_line), result
    assert "Parlento CLI" not in result.stdout
    for command in ["upload", "branch", "translate"]:
        assert command in result.stdout


def test_argument_file_expands_to_arguments(parlento, workdir):
    (workdir / "args.txt").write_text("translate --from en\n--to 'cs'\n--no-colors\n")
    result = parlento("@args.txt", "-u", CLOSED)
    assert result.status == 50, result
    assert result.stdout == "\n" + INPUT_MESSAGE + "\n", result


def test_working_directory_applies_to_the_file_checks(parlento, workdir):
    (workdir / "proj").mkdir()
    (workdir / "proj" / "conf.json").write_text("{}")
    (workdir / "proj" / "keys.json").write_text("{}")
    ok = parlento("upload", "-d", "proj", "-c", "conf.json", "-k", "keys.json", "-u", CLOSED)
    assert ok.status != 1, ok
    missing = parlento("upload", "-d", "proj", "-k", "keys.json", "-u", CLOSED)
    assert missing.status == 1, missing
    assert "The config file 'parlento.json' doesn't exist." in missing.stderr
