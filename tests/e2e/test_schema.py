"""The `schema` command end to end: the request, the printed document and the reply failures."""

from __future__ import annotations

import json

import pytest

from proportion import TENFOLD, assert_in_proportion, processor_seconds
from service.standin import Reply

SCHEMA_URL = "https://parlento.example/schema/parlento.json"
INVALID = "Validation data downloaded from the Parlento servers are invalid."
QUIET = {"_PARLENTO_QUIET": "1"}


def enum_lists(node):
    """Every "enum" array anywhere in the document."""
    found = []
    if isinstance(node, dict):
        for key, value in node.items():
            if key == "enum":
                found.append(value)
            else:
                found.extend(enum_lists(value))
    elif isinstance(node, list):
        for item in node:
            found.extend(enum_lists(item))
    return found


def test_prints_the_document_alone(parlento, standin):
    standin.reply("GET", "/v2/schema", Reply.json({"enums": {"uploadType": ["android", "ios"]}, "more": 1}))
    status, out, err = parlento("schema", "-u", standin.url)
    assert (status, err) == (0, ""), out
    [request] = standin.requests
    assert (request.method, request.route) == ("GET", "/v2/schema")
    assert request.headers["Authorization"] == "bearer "
    assert "X-Parlento-Branch" not in request.headers
    assert out.startswith('{\n    "$schema": "http://json-schema.org/draft-07/schema",\n'
                          f'    "$id": "{SCHEMA_URL}",\n'
                          '    "type": "object",\n'
                          '    "default": {},\n'
                          '    "title": "Parlento CLI schema",\n'
                          '    "description": "Schema definition for Parlento CLI configuration file.",\n'
                          '    "required": [],\n'
                          '    "additionalProperties": false,\n'
                          '    "properties": {\n'
                          '        "$schema": {\n'
                          '            "$id": "#/properties/$schema",\n'
                          '            "type": "string",\n'
                          f'            "default": "{SCHEMA_URL}",\n')
    assert out.endswith('    "patternProperties": {\n'
                        '        "^\\\\$.*$": {\n'
                        '            "type": [\n'
                        '                "string",\n                "array",\n                "object",\n'
                        '                "number",\n                "boolean"\n'
                        '            ]\n        }\n    }\n}\n')
    document = json.loads(out)
    assert list(document) == ["$schema", "$id", "type", "default", "title", "description", "required",
                              "additionalProperties", "properties", "definitions", "patternProperties"]
    assert ["android", "ios"] in enum_lists(document)
    # The local list is used where the service sends none.
    assert ["file", "project", "none"] in enum_lists(document)
    assert "\x1b" not in out


def test_an_empty_enums_map_still_gives_a_document(parlento, standin):
    standin.reply("GET", "/v2/schema", Reply.json({"enums": {}}))
    status, out, err = parlento("schema", "--local", str(standin.port))
    assert (status, err) == (0, ""), out
    assert standin.last().path == "/api/connect/cli/v2/schema"
    document = json.loads(out)
    assert ["android", "ios"] not in enum_lists(document)
    assert ["file", "project", "none"] in enum_lists(document)


@pytest.mark.parametrize("reply, code, errors", [
    (Reply.status_only(401), 60, ["Authorization failed! Check your read and write keys."]),
    (Reply.status_only(404), 60, ["Data cannot be found. Is your project/tag published?"]),
    (Reply.envelope_error("Schema is unavailable"), 1, ["Schema is unavailable"]),
    (Reply.text("not json"), 30, [INVALID, "CAUSE: "]),
    (Reply.json({"lists": {}}), 30, [INVALID, "CAUSE: "]),
    (Reply.json({"enums": {"a": [None]}}), 30, [INVALID, "CAUSE: "]),
], ids=["401", "404", "envelope", "not-json", "no-enums", "null-value"])
def test_reply_failures_print_no_document(parlento, standin, reply, code, errors):
    standin.reply("GET", "/v2/schema", reply)
    status, out, err = parlento("schema", "-u", standin.url, env=QUIET)
    assert status == code
    assert out == ""
    lines = err.split("\n")
    assert lines[0] == "" and lines[1] == errors[0], err
    if len(errors) > 1:
        assert lines[3].startswith(errors[1]), err


def test_an_unreachable_service_is_a_connection_error(parlento, standin):
    port = standin.port
    standin.stop()
    status, out, err = parlento("schema", "--local", str(port), env=QUIET)
    assert (status, out) == (60, "")
    assert err == "\nThe connection to the Parlento servers has failed.\n\nCAUSE: Couldn't connect to server\n"


def test_a_large_reply_is_read_in_time_in_proportion(parlento, standin):
    def schema(scale):
        # Many enumeration ids, and one list long enough that its definition's fingerprint has as many members.
        enums = {f"unknown{i}": ["x"] for i in range(20_000 * scale)}
        values = [f"v{i}" for i in range(3_000 * scale)]
        enums["uploadType"] = values
        standin.reply("GET", "/v2/schema", Reply.json({"enums": enums}))
        (status, out, err), seconds = processor_seconds(lambda: parlento("schema", "-u", standin.url))
        assert (status, err) == (0, ""), out[-2000:]
        assert values in enum_lists(json.loads(out))
        return seconds

    tenth = schema(1)
    assert_in_proportion(schema(10), tenth, TENFOLD, "A reply of 200,000 enumerations")
