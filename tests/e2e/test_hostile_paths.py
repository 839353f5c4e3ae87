"""Targets that hold a control byte: a NUL in a name that the service or the configuration chooses would end
the path early where the system reads it, so a text that looks inside the project would create folders beside
it. Every such target is refused, with a message that names the control character: exit 40, nothing written, no
folder made."""

from __future__ import annotations

import pytest

from download_helpers import download, write_config
from service.download_support import android_project

GUARD_MESSAGE = "holds a control character. Nothing was written to it."


def entries(directory):
    return sorted(str(p.relative_to(directory)) for p in directory.rglob("*"))


def hostile_case(name, workdir, standin):
    """Sets up one hostile case; returns the target as the refusal shows it."""
    back = workdir.name
    service_file = standin.project.files[0]
    download_section = {"files": [{"output": "${path}/${langAndroidRes}/${file}"}]}
    if name == "reply path":
        service_file.path = f"../ESC1\u0000/../{back}"
        shown = f"./../ESC1\\u0000/../{back}/de/strings.xml"
    elif name == "reply file name":
        service_file.name = f"../../../../ESC2\u0000/../{back}/strings.xml"
        shown = f"./res/values/de/../../../../ESC2\\u0000/../{back}/strings.xml"
    elif name == "reply file name with a line break":
        # A line break or tab in a name would split the message, or make a line the program never wrote.
        service_file.name = "strings\n.xml"
        shown = "./res/values/de/strings\\u000a.xml"
    elif name == "reply file name with a forged line and a tab":
        service_file.name = "strings.xml` is fine.\nDone.\n\t`x.xml"
        shown = "./res/values/de/strings.xml` is fine.\\u000aDone.\\u000a\\u0009`x.xml"
    elif name == "configured alias":
        download_section = {"files": [{"output": "${lang}/${file}"}],
                            "langAliases": {"de": f"../esc3\u0000/../{back}"}}
        shown = f"./../esc3\\u0000/../{back}/strings.xml"
    elif name == "reply path in a conversion":
        service_file.path = f"../ESC5\u0000/../{back}"
        write_config(workdir, {"files": []},
                     conversion={"actions": [{"type": "xliff", "output": "${path}/${lang}.xlf"}]})
        return f"./../ESC5\\u0000/../{back}/en.xlf"
    elif name == "configured metadata file":
        download_section["metadataFileJson"] = f"../ESC4\u0000/../{back}/languages.json"
        shown = f"./../ESC4\\u0000/../{back}/languages.json"
    else:
        raise AssertionError(name)
    write_config(workdir, download_section)
    return shown


@pytest.mark.parametrize("case", ["reply path", "reply file name", "reply file name with a line break",
                                  "reply file name with a forged line and a tab", "configured alias",
                                  "reply path in a conversion", "configured metadata file"])
def test_target_holding_a_control_byte_is_refused(standin, parlento, workdir, case):
    standin.project = android_project()
    shown = hostile_case(case, workdir, standin)
    beside_before = entries(workdir.parent)
    for args in (["-s"], [], ["-q"]):
        result = download(parlento, standin, *args)
        assert result.status == 40, result
        assert result.stderr == f"\nThe target file `{shown}` {GUARD_MESSAGE}\n"
        assert "Writing file" not in result.stdout
    # Nothing beside the project and nothing in it but the configuration.
    assert entries(workdir.parent) == beside_before
    assert entries(workdir) == ["parlento.json"]


def test_names_from_the_reply_in_the_download_listing_stay_on_their_lines(standin, parlento, workdir):
    # Skipped targets are never judged, yet their names come from the reply too: none may add a line.
    standin.project = android_project()
    for service_file in standin.project.files:
        service_file.name = "strings.xml\nDone.\n\tx.xml"
    write_config(workdir, {"files": [{"output": "${path}/${langAndroidRes}/${file}",
                                      "conditions": "equals:${lang},none"}]})
    result = download(parlento, standin)
    assert result.status == 0, result
    lines = result.stdout.splitlines()
    assert "Done." not in lines[:-1] and "\tx.xml" not in result.stdout
    assert "File: strings.xml\\u000aDone.\\u000a\\u0009x.xml [de]" in lines
    assert ("Skipping file res/values/de/strings.xml\\u000aDone.\\u000a\\u0009x.xml; conditions not valid..."
            in lines)
    assert entries(workdir) == ["parlento.json"]
