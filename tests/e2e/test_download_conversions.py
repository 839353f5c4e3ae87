"""Format conversions of `parlento download`: one request per action and service file with the
action's headers and compact body, and the converted files written through the action's rule."""

from __future__ import annotations

import json

import pytest

from download_helpers import MALFORMED_BUNDLE, MALFORMED_HEAD, download, files_under, write_config
from service import bundle
from service.standin import Reply


@pytest.fixture
def project(standin):
    standin.project.add_file("menu.json", {"de": '{"menu": "Men\u00fc"}', "pt-BR": '{"menu": "Menu"}'},
                             path="app")
    return standin


def conversions(standin):
    return standin.find("/v2/conversions/download", "POST")


def test_one_request_per_action_and_service_file(project, parlento, workdir):
    action = {"type": "xliff", "output": "conv/${lang}/${fileWithoutExt}.xlf", "pluralType": "icu",
              "arrayType": "", "forcePluralType": False, "forceArrayType": True, "filterStrings": False,
              "filterPlurals": True, "params": {"a": "1", "b": "two"}}
    write_config(workdir, {"files": [{"output": "out/${lang}/${file}"}]},
                 conversion={"excludedLangs": ["en"], "actions": [action]})
    result = download(parlento, project, "-t", "v2", "-b", "dev")
    assert result.status == 0, result
    requests = conversions(project)
    assert len(requests) == 2
    first, second = requests
    headers = [(name, value) for name, value in first.headers.items() if name.startswith("X-Parlento-")
               and name != "X-Parlento-CLI-Version"]
    assert headers == [
        ("X-Parlento-Conv-Type", "xliff"),
        ("X-Parlento-Conv-Lang", "2,3"),
        ("X-Parlento-Conv-File", "f-strings"),
        ("X-Parlento-Tag", "v2"),
        ("X-Parlento-Conv-Array", ""),
        ("X-Parlento-Conv-Plural", "icu"),
        ("X-Parlento-Conv-Force-Array", "true"),
        ("X-Parlento-Conv-Filter-Strings", "false"),
        ("X-Parlento-Conv-Filter-Plurals", "true"),
        ("X-Parlento-Conv-Param-a", "1"),
        ("X-Parlento-Conv-Param-b", "two"),
        ("X-Parlento-Branch", "dev"),
    ]
    assert first.key == "read-key-123"
    assert first.headers["Content-Type"] == "application/octet-stream"
    assert second.headers["X-Parlento-Conv-File"] == "f-2-menu.json"
    assert second.headers["X-Parlento-Conv-Lang"] == "2,3"
    assert b" " not in first.body and b"\n" not in first.body  # compact
    assert json.loads(first.body) == action
    assert "Skipping excluded language `en`." in result.stdout
    assert result.stdout.count("Skipping excluded language `en`.") == 1

    lines = result.stdout.splitlines()
    assert lines.index("-----") < lines.index("Performing file format conversions...")
    assert "Performing conversion of set 1..." in lines and "Performing conversion of set 2..." in lines
    assert "Converted file: strings.json [de]" in lines

    written = files_under(workdir)
    assert written["conv/de/strings.xlf"] == b"CONVERTED xliff de strings.json\n" + \
        project.project.files[0].contents["de"]
    assert written["conv/pt-BR/menu.xlf"] == b'CONVERTED xliff pt-BR menu.json\n{"menu": "Menu"}'
    assert "Writing file ./conv/pt-BR/menu.xlf..." in lines
    assert written["out/de/strings.json"] == project.project.files[0].contents["de"]


def test_actions_take_files_by_group_conditions_and_stop(project, parlento, workdir):
    actions = [
        {"type": "a", "group": "extra", "output": "a/${lang}/${file}"},
        {"type": "b", "conditions": ["equals:${file},menu.json"], "stop": True, "output": ""},
        {"type": "c", "output": "c/${lang}/${file}", "changeExtension": "po"},
    ]
    write_config(workdir, {"files": []}, conversion={"actions": actions})
    result = download(parlento, project)
    assert result.status == 0, result
    sent = [(r.headers["X-Parlento-Conv-Type"], r.headers["X-Parlento-Conv-File"]) for r in conversions(project)]
    assert sent == [("c", "f-strings")]
    assert project.last("/v2/conversions/download").headers["X-Parlento-Conv-Lang"] == "1,2,3"
    assert set(files_under(workdir)) == {"parlento.json", "c/en/strings.po", "c/de/strings.po", "c/pt-BR/strings.po"}

    with_group = download(parlento, project, "extra")
    assert with_group.status == 0, with_group
    sent = [(r.headers["X-Parlento-Conv-Type"], r.headers["X-Parlento-Conv-File"])
            for r in conversions(project)[1:]]
    assert sent == [("a", "f-strings"), ("a", "f-2-menu.json"), ("c", "f-strings")]
    numbers = [line for line in with_group.stdout.splitlines() if line.startswith("Performing conversion of set")]
    assert numbers == ["Performing conversion of set 1...", "Performing conversion of set 2...",
                       "Performing conversion of set 3..."]


def test_body_is_the_compact_action_without_its_defaults(project, parlento, workdir):
    action = {"group": "", "conditions": [], "stop": False, "output": "p/${lang}.po", "keySeparator": ".",
              "includeKeys": [], "type": "po", "forcePluralType": False, "params": {}}
    write_config(workdir, {"files": []}, conversion={"actions": [action]})
    result = download(parlento, project, "-q")
    assert result.status == 0, result
    bodies = {request.body for request in conversions(project)}
    assert bodies == {b'{"output":"p/${lang}.po","type":"po","forcePluralType":false}'}
    sent = conversions(project)[0].headers
    assert "X-Parlento-Conv-Force-Plural" not in sent and "X-Parlento-Conv-Filter-Strings" not in sent


def test_section_without_actions_prints_the_opening_lines_only(project, parlento, workdir):
    write_config(workdir, {"files": []}, conversion={"actions": []})
    result = download(parlento, project)
    assert result.status == 0, result
    assert "\n-----\n\nPerforming file format conversions...\n\n---\n\nDone.\n" in result.stdout
    assert conversions(project) == []


def test_converted_targets_count_in_the_overwrite_report(project, parlento, workdir):
    write_config(workdir, {"files": [{"output": "same.txt"}]},
                 conversion={"actions": [{"type": "po", "output": "same.txt"}]})
    result = download(parlento, project, "-q")
    assert result.status == 0, result
    assert "Problem detected for `same.txt` being target for:" in result.stdout
    assert "  - lang=de, file=strings.json, type=po" in result.stdout


@pytest.mark.parametrize("reply, status, message", [
    (Reply.status_only(404), 60, None),
    (Reply.envelope_error("Conversion refused"), 1, "Conversion refused"),
    (Reply(body=bundle.malformed_damaged_zlib()), 40, MALFORMED_BUNDLE),
    (Reply(body=bundle.missing_record0()), 40, MALFORMED_HEAD),
], ids=["404", "envelope", "garbage", "no-record-0"])
def test_failed_conversion_ends_the_run(project, parlento, workdir, reply, status, message):
    project.reply("POST", "/v2/conversions/download", reply)
    write_config(workdir, {"files": [{"output": "out/${lang}/${file}"}]},
                 conversion={"actions": [{"type": "po", "output": "conv/${lang}.po"}]})
    result = download(parlento, project)
    assert result.status == status, result
    if message:
        assert message in result.stderr
    assert "Done." not in result.stdout
    assert (workdir / "out/de/strings.json").exists()
    assert not (workdir / "conv").exists()


def test_converted_file_outside_the_project_is_refused(project, parlento, workdir):
    write_config(workdir, {"files": []}, conversion={"actions": [{"type": "po", "output": "../${lang}.po"}]})
    result = download(parlento, project)
    assert result.status == 40, result
    assert "`./../en.po`" in result.stderr
    assert not (workdir.parent / "en.po").exists()


def test_converted_entry_without_types_is_written_and_described_without_type(project, parlento, workdir):
    def reply(request):
        item = project.project.files[0]
        lang = project.project.language("de")
        entry = project.project.entry(item, lang, 1, types=[])
        return Reply.bundle(project.project.describe([entry]), [(1, b"converted")])

    project.reply("POST", "/v2/conversions/download", reply)
    write_config(workdir, {"files": []}, conversion={"actions": [{"type": "po", "output": "same.po"},
                                                                 {"type": "po", "output": "same.po",
                                                                  "filterArrays": True}]})
    result = download(parlento, project, "-q")
    assert result.status == 0, result
    assert "  - lang=de, file=strings.json\n" in result.stdout
    assert (workdir / "same.po").read_bytes() == b"converted"


HEADER_NAME = ("The conversion parameter name `{}` holds a character that cannot be part of a header name (only ASCII "
               "letters, digits and !#$%&'*+-.^_`|~ can); nothing was sent.")


# A parameter's name is part of its header's name ("X-Parlento-Conv-Param-<name>"), so it takes only the
# characters a header name may hold; it is checked with the values, before the main download is asked for.
@pytest.mark.parametrize("mode", [[], ["-q"]], ids=["one-by-one", "quiet"])
@pytest.mark.parametrize("name, shown", [("a:b", "a:b"), ("a b", "a b"), ("a\tb", "a\\u0009b"), ("(a)", "(a)")],
                         ids=["colon", "blank", "tab", "parentheses"])
def test_a_parameter_name_no_header_name_can_hold_is_refused_before_any_request(project, parlento, workdir, mode,
                                                                                name, shown):
    write_config(workdir, {"files": [{"output": "out/${lang}/${file}"}]},
                 conversion={"actions": [{"type": "xliff", "output": "conv/${lang}.xlf",
                                          "params": {"ok": "1", name: "v"}}]})
    result = download(parlento, project, *mode)
    assert (result.status, result.stdout, result.stderr) == (90, "", "\n" + HEADER_NAME.format(shown) + "\n"), result
    assert project.requests == []
    assert list(files_under(workdir)) == ["parlento.json"]


UNSENDABLE_FILE_ID = ("The value of the request header 'X-Parlento-Conv-File' holds a control character (CR, LF or NUL); "
                      "the request was not sent.")


# A service file's id from the download's reply travels in a header of its conversion request: an id that no
# header may carry is refused when the reply arrives, before any file of the run is written.
@pytest.mark.parametrize("mode", [[], ["-q"]], ids=["one-by-one", "quiet"])
@pytest.mark.parametrize("service_id", ["f-\nmenu", "f-\rmenu", "f-\0menu"], ids=["LF", "CR", "NUL"])
def test_a_conversion_file_id_no_header_can_carry_is_refused_before_any_file_is_written(project, parlento, workdir,
                                                                                        mode, service_id):
    project.project.add_file("menu.json", {"de": "{}"}, service_id=service_id)
    write_config(workdir, {"files": [{"output": "out/${lang}/${file}"}], "metadataFileJson": "meta.json"},
                 conversion={"actions": [{"type": "po", "output": "conv/${lang}/${file}.po"}]})
    result = download(parlento, project, *mode)
    announced = "" if mode else "\nDownloading data...\n\nData downloaded.\n\n"
    assert (result.status, result.stdout, result.stderr) == (90, announced, "\n" + UNSENDABLE_FILE_ID + "\n"), result
    assert [request.route for request in project.requests] == ["/v2/download"]
    assert list(files_under(workdir)) == ["parlento.json"]
