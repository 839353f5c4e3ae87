"""The `file` group end to end: list, rename and delete against the stand-in."""

from __future__ import annotations

import pytest

from service.standin import Reply

QUIET = {"_PARLENTO_QUIET": "1"}
CDN = "https://cdn.parlento.example/"
# Under _PARLENTO_QUIET "Please note:" goes to standard error.
NOTES = ("-----\n\n"
         " - data on CDN may be available with delays due to publishing and caching\n"
         " - data on CDN may not be available for projects published too long ago\n"
         " - CDN is paid feature; see Online Services in the Parlento marketplace\n")


def own_headers(request):
    return [(name, value) for name, value in request.headers.items()
            if name.lower().startswith("x-parlento-") and name.lower() != "x-parlento-cli-version"]


def row(sha, library, path, name, zip_uri=""):
    return {"shaId": sha, "pathId": 1, "typeId": 2, "path": path, "library": library, "name": name,
            "zipCdnUri": zip_uri}


@pytest.fixture(autouse=True)
def open_keys(standin):
    standin.check_keys = False


def test_delete_sends_the_file_id_with_the_write_key(parlento, standin):
    standin.reply("GET", "/v2/files/delete", Reply.envelope_ok("File deleted."))
    status, out, err = parlento("file", "-u", standin.url, "-w", "WK", "delete", "abc123", env={})
    assert status == 0, out + err
    [request] = standin.requests
    assert (request.method, request.route, request.key, request.body) == ("GET", "/v2/files/delete", "WK", b"")
    assert own_headers(request) == [("X-Parlento-File-ID", "abc123")]
    # Green and bold after a blank line.
    assert out.endswith("Processing...\n\n\x1b[1m\x1b[32mFile deleted.\x1b[0m\x1b[0m\n")


def test_rename_sends_branch_id_path_and_name(parlento, standin):
    standin.reply("GET", "/v2/files/rename", Reply.envelope_ok("Renamed."))
    status, out, err = parlento("file", "-u", standin.url, "-w", "WK", "-b", "dev", "rename", "abc", "-p",
                                "res/new ", "-f", "n.json", env=QUIET)
    assert status == 0, out + err
    assert own_headers(standin.last()) == [("X-Parlento-Branch", "dev"), ("X-Parlento-File-ID", "abc"),
                                           ("X-Parlento-Path", "res/new "), ("X-Parlento-Name", "n.json")]
    assert out == "\nUsing branch `dev`...\n\nProcessing...\n\nRenamed.\n"


def test_rename_leaves_out_blank_options(parlento, standin, workdir):
    (workdir / "parlento.json").write_text('{"writeKey": "WK", "branch": "from-config"}')
    standin.reply("GET", "/v2/files/rename", Reply.text("no fields"))
    status, out, err = parlento("file", "-u", standin.url, "rename", "abc", "--path", "   ", env=QUIET)
    assert status == 0, out + err
    assert own_headers(standin.last()) == [("X-Parlento-Branch", "from-config"), ("X-Parlento-File-ID", "abc")]
    assert out.endswith("Processing...\n\n")


@pytest.mark.parametrize("args", [["delete", "x"], ["rename", "x", "-f", "n"]], ids=["delete", "rename"])
def test_actions_without_a_write_key_send_nothing(parlento, standin, args):
    status, out, err = parlento("file", "-u", standin.url, "-r", "RK", *args, env=QUIET)
    assert status == 50, out + err
    assert "Processing..." not in out
    assert standin.requests == []


@pytest.mark.parametrize("reply, code, message", [
    (Reply.envelope_error("Unknown file"), 1, "Unknown file"),
    (Reply.status_only(404), 60, "Data cannot be found. Is your project/tag published?"),
], ids=["error-envelope", "status"])
def test_delete_failures(parlento, standin, reply, code, message):
    standin.reply("GET", "/v2/files/delete", reply)
    status, out, err = parlento("file", "-u", standin.url, "-w", "WK", "delete", "x", env=QUIET)
    assert status == code, out + err
    assert err == "\n" + message + "\n"


@pytest.mark.parametrize("args", [["delete"], ["delete", "a", "b"], ["rename", "a", "-p"], ["list", "x"]],
                         ids=["no-id", "two-ids", "option-without-value", "list-argument"])
def test_usage_errors(parlento, standin, args):
    status, out, err = parlento("file", "-u", standin.url, "-w", "WK", *args, env=QUIET)
    assert status == 1, out + err
    assert standin.requests == []


def test_list_prints_every_file_with_its_zip_link(parlento, standin):
    standin.reply("GET", "/v2/files/list", Reply.json([
        row("s1", "", "res/values", "strings.xml", "p/zip1.zip"),
        row("s2", "lib", "", "a.json", " "),
        row("s3", "", "/x", "b.json"),
    ]))
    status, out, err = parlento("file", "-u", standin.url, "-r", "RK", "-b", "dev", "list", env=QUIET)
    assert status == 0, out + err
    [request] = standin.requests
    assert (request.route, request.key) == ("/v2/files/list", "RK")
    assert own_headers(request) == [("X-Parlento-Branch", "dev")]
    assert out == ("\nUsing branch `dev`...\n\nProcessing...\n\n"
                   "-----\n\nFile: res/values/strings.xml [ID: s1]\n"
                   " - All files in ZIP on CDN: " + CDN + "p/zip1.zip\n\n"
                   "-----\n\nFile: lib:/a.json [ID: s2]\n\n"
                   "-----\n\nFile: x/b.json [ID: s3]\n\n" + NOTES)
    assert err == "\nPlease note:\n"


def test_list_in_colour(parlento, standin):
    standin.reply("GET", "/v2/files/list", Reply.json([row("s1", "", "p", "n.json")]))
    status, out, err = parlento("file", "-u", standin.url, "-r", "RK", "list", env={})
    assert status == 0, out + err
    assert "File: \x1b[36m\x1b[1mp/n.json\x1b[0m [\x1b[35mID:\x1b[0m s1]\n" in out
    assert "\x1b[31m\x1b[1mPlease note:\x1b[0m" in out
    no_colors = parlento("file", "--no-colors", "-u", standin.url, "-r", "RK", "list", env={})
    assert "File: p/n.json [ID: s1]\n" in no_colors.stdout
    assert "\x1b[" not in no_colors.stdout.split("Processing...")[1]


def test_empty_list_prints_the_gradle_note_only(parlento, standin):
    standin.reply("GET", "/v2/files/list", Reply.json([]))
    status, out, err = parlento("file", "-u", standin.url, "-r", "RK", "list", env=QUIET)
    assert status == 0, out + err
    assert out == ("\nProcessing...\n\nNo files found.\n"
                   "Please note that some files, such as those uploaded by Gradle plugin, cannot be manipulated "
                   "this way and are not listed.\n")


@pytest.mark.parametrize("reply, code, message", [
    (Reply.envelope_error("Project locked"), 1, "Project locked"),
    (Reply.json([{"shaId": "s"}]), 90, "pathId"),
    (Reply.status_only(403), 60, "Requested branch cannot be found."),
], ids=["error-envelope", "bad-rows", "status"])
def test_list_failures(parlento, standin, reply, code, message):
    standin.reply("GET", "/v2/files/list", reply)
    status, out, err = parlento("file", "-u", standin.url, "-r", "RK", "list", env=QUIET)
    assert status == code, out + err
    assert message in err
    assert "File:" not in out


def test_list_without_a_read_key_sends_nothing(parlento, standin):
    status, out, err = parlento("file", "-u", standin.url, "-w", "WK", "list", env=QUIET)
    assert status == 50, out + err
    assert standin.requests == []


def test_local_endpoint_and_working_directory(parlento, standin, workdir):
    (workdir / "sub").mkdir()
    (workdir / "sub" / "parlento.json").write_text('{"readKey": "from-sub"}')
    standin.reply("GET", "/v2/files/list", Reply.json([]))
    status, out, err = parlento("file", "--local", str(standin.port), "-d", "sub", "list", env=QUIET)
    assert status == 0, out + err
    request = standin.last()
    assert (request.path, request.key) == ("/api/connect/cli/v2/files/list", "from-sub")
