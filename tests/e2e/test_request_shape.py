"""User text never changes the shape of a request: option values reach the service as the values they are
(percent-encoded in the address), and a branch or tag that no header can carry stops the run before anything is
sent."""

from __future__ import annotations

import json

import pytest

from service.standin import Reply

QUIET = {"_PARLENTO_QUIET": "1"}
BATCH_KEYS = {"engine", "review", "sourceChanged", "existingTranslation", "phrases", "deprecated", "hidden"}


@pytest.mark.parametrize("phrases, raw", [
    ("1&x=2", "1%26x%3D2"),
    ("1,2 #3", "1,2%20%233"),
    ("a+b=100%", "a%2Bb%3D100%25"),
    ("é\t?/", "%C3%A9%09%3F%2F"),
    ("all:latest,7", "all:latest,7"),
], ids=["ampersand", "blank-and-hash", "plus-equals-percent", "beyond-ascii-and-controls", "separators-stay"])
def test_a_query_value_stays_one_value(parlento, standin, phrases, raw):
    status, out, err = parlento("batch", "-u", standin.url, "-w", standin.write_key, "translate", "--lang", "de",
                                "--engine", "deepl", "--phrases", phrases, env=QUIET)
    assert status == 0, out + err
    start = standin.last("/v2/phrases/translate", "PUT")
    assert f"&phrases={raw}&" in start.raw_query
    assert set(start.query_all) == BATCH_KEYS
    assert start.query_all["phrases"] == [phrases]


@pytest.mark.parametrize("conversion, path", [
    ("a?b", "/cli/v2/conversions/formats/a%3Fb"),
    ("../x/y", "/cli/v2/conversions/formats/..%2Fx%2Fy"),
    ("a b#c&d", "/cli/v2/conversions/formats/a%20b%23c%26d"),
    ("json:i18next", "/cli/v2/conversions/formats/json:i18next"),
], ids=["question-mark", "slashes", "blank-hash-ampersand", "colon-stays"])
def test_a_path_value_stays_one_segment(parlento, standin, conversion, path):
    standin.reply("GET", "/v2/conversions/formats", Reply.text("Format"), prefix=True)
    status, out, err = parlento("conversion", "-u", standin.url, "-r", "RK", "format", conversion, env=QUIET)
    assert status == 0, out + err
    [request] = standin.requests
    assert (request.path, request.raw_query) == (path, "colors=true")


def test_an_operation_id_from_the_service_is_one_path_segment(parlento, standin):
    standin.reply("PUT", "/v2/phrases/translate", Reply.json({"result": True, "id": "op/1?all=true#x"}))
    standin.reply("GET", "/v2/phrases/result/", Reply.json({"resultId": "r", "status": "finished"}), prefix=True)
    status, out, err = parlento("batch", "-u", standin.url, "-w", standin.write_key, "translate", "--lang", "de",
                                "--engine", "deepl", env=QUIET)
    assert status == 0, out + err
    poll = standin.requests[-1]
    assert (poll.route, poll.raw_query) == ("/v2/phrases/result/op%2F1%3Fall%3Dtrue%23x", "")


REFUSED_BRANCH = ("The branch name holds a control character (CR, LF or NUL) that cannot be sent in a header; "
                  "nothing was sent.")
REFUSED_TAG = ("The tag name holds a control character (CR, LF or NUL) that cannot be sent in a header; "
               "nothing was sent.")


def refused(what: str) -> str:
    return REFUSED_BRANCH.replace("branch name", what)


# Each value that travels in a header (names, keys from every source, conversion parameters) is refused when it
# holds what no header can carry.
@pytest.mark.parametrize("args, config, key_file, message", [
    (["list", "-b", "dev\r\nX-Injected: yes"], {}, None, REFUSED_BRANCH),
    (["list"], {"branch": "dev\u0000main"}, None, REFUSED_BRANCH),
    (["file", "-b", "dev\nx", "list"], {}, None, REFUSED_BRANCH),
    (["batch", "-b", "a\rb", "translate", "--lang", "de", "--engine", "deepl"], {}, None, REFUSED_BRANCH),
    (["download"], {"branch": "dev\n"}, None, REFUSED_BRANCH),
    (["ios", "-o", "out.ios"], {"branch": "\r"}, None, REFUSED_BRANCH),
    (["list", "-t", "v1\nX-Injected: yes"], {}, None, REFUSED_TAG),
    (["cdn", "-t", "v1\r"], {}, None, REFUSED_TAG),
    (["ios", "-t", "v\n1", "-o", "out.ios"], {}, None, REFUSED_TAG),
    (["tag", "publish", "v1\r\nX: y"], {}, None, REFUSED_TAG),
    (["download", "-t", "\nv1"], {}, None, REFUSED_TAG),
    (["tag", "rename", "v1", "v2\r\nX: y"], {}, None, REFUSED_TAG.replace("tag name", "target tag name")),
    (["file", "delete", "abc\n"], {}, None, REFUSED_TAG.replace("tag name", "file id")),
    (["file", "rename", "abc", "--path", "a\rb"], {}, None, REFUSED_TAG.replace("tag name", "new file path")),
    (["file", "rename", "abc", "--file", "a\nb"], {}, None, REFUSED_TAG.replace("tag name", "new file name")),
    (["list", "-r", "RK\r\nX-Injected: yes"], {}, None, refused("read key")),
    (["tag", "-w", "WK\n", "publish", "v1"], {}, None, refused("write key")),
    (["ios", "-o", "out.ios"], {"readKey": "RK\u0000"}, None, refused("read key")),
    (["batch", "translate", "--lang", "de", "--engine", "deepl"], {}, {"readKey": "RK", "writeKey": "W\rK"},
     refused("write key")),
    (["download"], {}, {"readKey": "R\nK", "writeKey": "WK"}, refused("read key")),
    (["download"], {"conversion": {"actions": [{"type": "xliff", "output": "c/${file}", "params": {"a\rb": "1"}}]}},
     None, refused("conversion parameter name")),
    (["download"], {"conversion": {"actions": [{"type": "xliff", "output": "c/${file}", "params": {"a": "1\n2"}}]}},
     None, refused("value of the conversion parameter `a`")),
    (["download"], {"conversion": {"actions": [{"type": "xliff\r\nX-Injected: yes", "output": "c/${file}"}]}},
     None, refused("conversion type")),
    (["download"], {"conversion": {"actions": [{"type": "xliff", "arrayType": "a\nb", "output": "c/${file}"}]}},
     None, refused("conversion array type")),
    (["download"], {"conversion": {"actions": [{"type": "xliff", "pluralType": "p\u0000", "output": "c/${file}"}]}},
     None, refused("conversion plural type")),
    (["languages", "-a", "de\r\nX-Injected: yes"], {}, None, refused("list of languages to add")),
    (["languages", "-a", "de, f\rr"], {}, None, refused("list of languages to add")),
    (["batch", "approve", "--lang", "de", "--phrases", "1,2\nX-Injected: yes"], {}, None, refused("list of phrases")),
], ids=["list-option", "list-config-nul", "file-list", "batch", "download-config", "ios-config", "list-tag",
        "cdn-tag", "ios-tag", "tag-publish", "download-tag", "tag-rename-target", "file-id", "file-path",
        "file-name", "read-key-option", "write-key-option", "read-key-config", "write-key-file", "read-key-file",
        "conversion-param-name", "conversion-param-value", "conversion-type", "conversion-array-type",
        "conversion-plural-type", "languages-add", "languages-add-second", "batch-approve-phrases"])
def test_a_header_value_with_a_line_break_or_nul_is_refused_before_any_request(parlento, standin, workdir, args,
                                                                              config, key_file, message):
    content = {"readKey": standin.read_key, "writeKey": standin.write_key,
               "download": {"files": [{"output": "${path}/${file}"}]}, **config}
    (workdir / "parlento.json").write_text(json.dumps(content), encoding="utf-8")
    names = ["parlento.json"]
    if key_file is not None:
        (workdir / "parlento.keys.json").write_text(json.dumps(key_file), encoding="utf-8")
        names.append("parlento.keys.json")
    command, rest = args[0], args[1:]
    status, out, err = parlento(command, "-u", standin.url, *rest, env=QUIET)

    assert (status, err) == (90, f"\n{message}\n"), out
    assert standin.requests == []
    assert "Using branch" not in out
    assert sorted(p.name for p in workdir.iterdir()) == sorted(names)


def refused_upload(parlento, standin, workdir, fixture_copy, rule, message):
    """Uploads the JSON fixture with its first rule updated by `rule`: refused with `message` (exit 90) before any
    request, nothing written."""
    fixture_copy("upload_json")
    config_path = workdir / "parlento.json"
    config = json.loads(config_path.read_text(encoding="utf-8"))
    config["upload"]["files"][0].update(rule)
    config_path.write_text(json.dumps(config), encoding="utf-8")
    before = sorted(p.relative_to(workdir) for p in workdir.rglob("*"))

    status, out, err = parlento("upload", "-u", standin.url, env=QUIET)

    assert (status, err) == (90, f"\n{message}\n"), out
    assert standin.requests == []
    assert "Verifying..." not in out
    assert sorted(p.relative_to(workdir) for p in workdir.rglob("*")) == before


# The languages, types and features of the files to upload travel in the headers of the verification, the
# upload's first request.
@pytest.mark.parametrize("rule, message", [
    ({"lang": "de\r\nX-Injected: yes"}, refused("language of a file to upload")),
    ({"lang": "${autodetectLang}\n"}, refused("language of a file to upload")),
    ({"lang": "${autodetectLang}", "type": "json\r"}, refused("type of a file to upload")),
    ({"lang": "${autodetectLang}", "features": ["plural", "a\u0000b"]}, refused("feature of a file to upload")),
], ids=["lang", "lang-from-template", "type", "feature"])
def test_an_upload_value_with_a_line_break_or_nul_is_refused_before_any_request(parlento, standin, workdir,
                                                                               fixture_copy, rule, message):
    refused_upload(parlento, standin, workdir, fixture_copy, rule, message)


# A type with features names the header of its features ("X-Parlento-Features-<type>"), so such a type takes
# only the characters a header name may hold, checked before the verification, the upload's first request.
@pytest.mark.parametrize("rule, shown", [
    ({"type": "json:x", "features": ["plural"]}, "json:x"),
    ({"type": "json x", "features": ["", "plural"]}, "json x"),
    ({"type": "json\tx", "features": ["plural"]}, "json\\u0009x"),
], ids=["colon", "blank", "tab"])
def test_an_upload_type_with_features_that_no_header_name_can_hold_is_refused_before_any_request(
        parlento, standin, workdir, fixture_copy, rule, shown):
    message = (f"The type of a file to upload with features `{shown}` holds a character that cannot be part of a "
               "header name (only ASCII letters, digits and !#$%&'*+-.^_`|~ can); nothing was sent.")
    refused_upload(parlento, standin, workdir, fixture_copy, rule, message)


# The transport refuses what no header can carry whatever its source, as a local failure: never as a failed
# connection, and before that request is sent.
def test_the_transports_own_refusal_is_a_local_failure(parlento, standin, workdir):
    # The file's name in the service travels back in a header of the conversion request.
    standin.project.files[0].service_id = "strings.json\r\nX-Injected: yes"
    write = {"readKey": standin.read_key, "download": {"files": [{"output": "out/${lang}/${file}"}]},
             "conversion": {"actions": [{"type": "xliff", "output": "conv/${lang}.xliff"}]}}
    (workdir / "parlento.json").write_text(json.dumps(write), encoding="utf-8")
    args = ["download"]
    message = ("The value of the request header 'X-Parlento-Conv-File' holds a control character (CR, LF or NUL);"
               " the request was not sent.")
    sent = [("GET", "/v2/download")]

    status, out, err = parlento(*args, "-u", standin.url, env=QUIET)

    assert (status, err) == (90, f"\n{message}\n"), out
    assert "The connection to the Parlento servers has failed." not in out + err
    assert [(r.method, r.route) for r in standin.requests] == sent
