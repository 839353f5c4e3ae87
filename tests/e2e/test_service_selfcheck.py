"""Checks of the stand-in service, the bundle codec, the test certificates and the proxy,
made with Python's own HTTP client (not the parlento binary), so that a fault in the
test harness shows up here and not as a mystery in a client test."""

from __future__ import annotations

import http.client
import json
import socket
import ssl
import struct
import time
import zlib

import pytest

from service import bundle
from service.certs import OTHER_HOST
from service.standin import Reply, split_route

READ = "read-key-123"
WRITE = "write-key-456"


def request(server, method, target, body=None, headers=None, timeout=5):
    """(status, body bytes, reply headers) of one request to the stand-in."""
    if server.scheme == "https":
        context = ssl.create_default_context(cafile=server.ca_file)
        conn = http.client.HTTPSConnection("127.0.0.1", server.port, timeout=timeout,
                                           context=context)
    else:
        conn = http.client.HTTPConnection("127.0.0.1", server.port, timeout=timeout)
    try:
        headers = headers or {}
        conn.request(method, target, body=body, headers=headers,
                     encode_chunked=headers.get("Transfer-Encoding") == "chunked")
        reply = conn.getresponse()
        return reply.status, reply.read(), reply
    finally:
        conn.close()


def auth(key):
    return {"Authorization": f"bearer {key}"}


# --- recording ------------------------------------------------------------------------------

@pytest.mark.parametrize("path, prefix, route", [
    ("/cli/v2/verify", "/cli", "/v2/verify"),
    ("/api/connect/cli/v2/verify", "/api/connect/cli", "/v2/verify"),
    ("/cli/v2", "/cli", "/v2"),
    ("/ios", "", "/ios"),
    ("/api/connect/ios", "/api/connect", "/ios"),
    ("/client/v2", "", "/client/v2"),
])
def test_route_strips_the_endpoint_prefix(path, prefix, route):
    assert split_route(path) == (prefix, route)


def test_records_method_path_query_headers_and_key(standin):
    status, body, _ = request(standin, "GET", "/api/connect/cli/v2/verify?a=1&b=x%20y&a=2&empty=",
                              headers={**auth(READ), "X-Parlento-Branch": "feature",
                                       "X-Parlento-Langs": "en^de"})
    assert (status, body) == (200, b"OK")
    [req] = standin.requests
    assert (req.method, req.path, req.route, req.prefix) == \
        ("GET", "/api/connect/cli/v2/verify", "/v2/verify", "/api/connect/cli")
    assert req.raw_query == "a=1&b=x%20y&a=2&empty="
    assert req.query == {"a": "1", "b": "x y", "empty": ""}
    assert req.query_all["a"] == ["1", "2"]
    assert req.headers["x-parlento-branch"] == "feature"
    assert "X-PARLENTO-LANGS" in req.headers and "X-Parlento-Tag" not in req.headers
    assert req.key == READ
    assert (req.framing, req.body, req.reply_status) == ("none", b"", 200)
    assert standin.last("/v2/verify", "GET") is req and standin.find("/v2/project") == []


def test_empty_bearer_key_is_recorded_as_empty(standin):
    status, _, _ = request(standin, "GET", "/cli/v2/project", headers={"Authorization": "bearer "})
    assert status == 401
    assert standin.last().key == ""


def test_decodes_chunked_and_content_length_bodies(standin):
    payload = b'{"branch":"dev","name":"x\\u00e9"}'
    pieces = [payload[:5], payload[5:6], payload[6:]]
    request(standin, "POST", "/cli/v2/branches/rename", body=iter(pieces),
            headers={"Transfer-Encoding": "chunked"})
    request(standin, "POST", "/cli/v2/branches/rename", body=payload)
    chunked, plain = standin.requests
    assert (chunked.framing, plain.framing) == ("chunked", "content-length")
    assert chunked.body == plain.body == payload
    assert chunked.json == plain.json == {"branch": "dev", "name": "x\u00e9"}


def test_chunked_body_with_extensions_and_trailer(standin):
    raw = (b"POST /cli/v2 HTTP/1.1\r\nHost: x\r\nTransfer-Encoding: chunked\r\n\r\n"
           b"3;name=value\r\nabc\r\n1\r\nd\r\n0\r\nX-Trailer: t\r\n\r\n")
    with socket.create_connection(("127.0.0.1", standin.port), timeout=5) as sock:
        sock.sendall(raw)
        reply = sock.recv(4096)
    assert reply.startswith(b"HTTP/1.1 401")  # no key: refused, but recorded whole
    assert standin.last().body == b"abcd"


# --- bundle codec -------------------------------------------------------------------------

def test_bundle_layout_is_version_then_length_id_zlib():
    data = bundle.encode([(0, b'{"a":1}'), (1, b"file bytes")])
    head_z, file_z = zlib.compress(b'{"a":1}'), zlib.compress(b"file bytes")
    assert data == (b"\x00\x00\x00\x01" + struct.pack(">ii", len(head_z), 0) + head_z
                    + struct.pack(">ii", len(file_z), 1) + file_z)
    assert bundle.decode(data) == [(0, b'{"a":1}'), (1, b"file bytes")]


def test_bundle_round_trip_edge_cases():
    big = bytes(range(256)) * 2049  # over 512 KiB, hardly compressible pattern
    data = bundle.encode([(3, b"first"), (7, b""), (3, b"second"), (9, big)], version=2)
    assert bundle.version_of(data) == 2
    assert bundle.decode_map(data) == {3: b"second", 7: b"", 9: big}
    assert struct.unpack_from(">i", bundle.encode([(7, b"")]), 4)[0] == 8  # empty content
    assert bundle.decode(b"\x00\x00\x00\x01") == []
    head, records = bundle.decode_head(bundle.encode_with_json({"files": []}, [(1, b"x")]))
    assert head == {"files": []} and records[1] == b"x"


@pytest.mark.parametrize("maker", [
    bundle.malformed_truncated_header,
    bundle.malformed_cut_record_header,
    bundle.malformed_negative_length,
    bundle.malformed_oversized_length,
    bundle.malformed_zero_length,
    bundle.malformed_damaged_zlib,
    bundle.malformed_truncated_zlib,
    lambda: b"",
])
def test_malformed_bundles_fail_to_decode(maker):
    with pytest.raises(bundle.BundleError):
        bundle.decode(maker())


@pytest.mark.parametrize("maker", [bundle.missing_record0, bundle.record0_not_json])
def test_bad_record0_bundles_decode_but_have_no_json_head(maker):
    data = maker()
    bundle.decode(data)
    with pytest.raises(bundle.BundleError):
        bundle.decode_head(data)


def test_cut_record_header_covers_one_to_seven_stray_bytes():
    for extra in range(1, 8):
        with pytest.raises(bundle.BundleError):
            bundle.decode(bundle.malformed_cut_record_header(extra=extra))


# --- the built-in service -----------------------------------------------------------------

def test_project_and_download_describe_the_same_files(standin):
    status, body, reply = request(standin, "GET", "/cli/v2/project", headers=auth(READ))
    assert status == 200 and reply.getheader("Content-Type") == "application/json"
    project = json.loads(body)
    assert (project["projectId"], project["baseLang"], project["baseLangId"]) == ("p-1a2b3c", "en", 1)
    status, body, _ = request(standin, "GET", "/cli/v2/download", headers=auth(READ))
    assert status == 200
    head, records = bundle.decode_head(body)
    assert head == project
    by_lang = {f"{e['language']}-{e['region']}".rstrip("-"): e for e in head["files"]}
    assert set(by_lang) == {"en", "de", "pt-BR"}
    assert by_lang["pt-BR"]["langPluralJs"] == "n > 1"
    assert records[by_lang["de"]["appendId"]] == "{\"hello\": \"Hallo\", \"bye\": \"Tschüss\"}\n".encode()
    assert len(head["files"][0]) == 22


def test_upload_is_stored_and_downloaded_again(standin):
    upload = {"readKey": READ, "writeKey": WRITE, "deprecateMissing": False, "importAsNew": False,
              "appVersion": 0, "keySeparator": ".", "includeKeys": [], "excludeKeys": [],
              "files": [{"appendId": 1, "type": "json", "file": "strings.json"},
                        {"appendId": 2, "type": "po", "lang": "fr", "path": "po/",
                         "file": "app.po"}]}
    body = bundle.encode_with_json(upload, [(1, b'{"hello": "Hi"}'), (2, b"msgid \"\"\n")])
    target = "/cli/v2?waitForImport=true&features=%7Cresult%7C"
    status, reply, _ = request(standin, "POST", target, body=body,
                               headers={**auth(WRITE), "Content-Type": "application/octet-stream"})
    assert status == 200
    assert reply == b"$@:||ok_||/projects/demo-project||RESULT:1,1,0"
    req = standin.last("/v2", "POST")
    assert req.query == {"waitForImport": "true", "features": "|result|"}
    assert req.bundle_json == upload and req.bundle_map[2] == b"msgid \"\"\n"
    assert standin.uploads == [upload]

    _, data, _ = request(standin, "GET", "/cli/v2/download", headers=auth(READ))
    head, records = bundle.decode_head(data)
    contents = {(e["path"], e["file"], e["language"]): records[e["appendId"]] for e in head["files"]}
    assert contents[("", "strings.json", "en")] == b'{"hello": "Hi"}'
    assert contents[("po/", "app.po", "fr")] == b"msgid \"\"\n"
    assert next(e for e in head["files"] if e["file"] == "app.po")["types"] == ["po"]


def test_upload_reply_forms(standin):
    body = bundle.encode_with_json({"files": []})
    _, asynchronous, _ = request(standin, "POST", "/cli/v2", body=body, headers=auth(WRITE))
    standin.upload_result = "Import failed: bad file"
    standin.upload_warnings = "first\\nsecond"
    _, scripted, _ = request(standin, "POST", "/cli/v2?waitForImport=true", body=body,
                             headers=auth(WRITE))
    status, _, _ = request(standin, "POST", "/cli/v2?waitForImport=true",
                           body=bundle.malformed_damaged_zlib(), headers=auth(WRITE))
    assert asynchronous == b"$@:||ok_||/projects/demo-project"
    assert scripted == b"$@:||ok_||/projects/demo-project||Import failed: bad file||first\\nsecond"
    assert status == 400
    assert standin.last().bundle_error and standin.last().bundle is None


@pytest.mark.parametrize("method, target, headers, expected", [
    ("GET", "/cli/v2/verify", auth(WRITE), 401),           # verify wants the read key
    ("GET", "/cli/v2/verify", {}, 401),
    ("POST", "/cli/v2", auth(READ), 401),                  # upload wants the write key
    ("GET", "/cli/v2/languages", auth(READ), 200),
    ("GET", "/cli/v2/languages", {**auth(READ), "X-Parlento-Add-Languages": "fr"}, 401),
    ("GET", "/cli/v2/languages", {**auth(WRITE), "X-Parlento-Add-Languages": "fr"}, 200),
    ("GET", "/cli/v2/phrases/languages", auth(READ), 401),
    ("GET", "/cli/v2/no/such/route", auth(READ), 404),
])
def test_keys_are_checked_per_endpoint(standin, method, target, headers, expected):
    status, _, _ = request(standin, method, target, headers=headers)
    assert status == expected


def test_key_check_can_be_switched_off(standin):
    standin.check_keys = False
    assert request(standin, "GET", "/cli/v2/verify", headers=auth("anything"))[0] == 200


def test_languages_add_and_ios(standin):
    _, body, _ = request(standin, "GET", "/cli/v2/languages",
                         headers={**auth(WRITE), "X-Parlento-Add-Languages": "fr,de"})
    rows = json.loads(body)
    assert [r["code"] for r in rows] == ["en", "de", "pt-BR", "fr"]
    assert rows[3]["id"] == 4 and rows[3]["published"] is False and rows[0]["isSource"] is True
    status, data, _ = request(standin, "GET", "/ios", headers=auth(READ))
    assert (status, data) == (200, standin.ios_data)


def test_conversion_returns_one_entry_per_language_id(standin):
    headers = {**auth(READ), "X-Parlento-Conv-Type": "xliff", "X-Parlento-Conv-Lang": "2,3",
               "X-Parlento-Conv-File": "f-strings"}
    status, body, _ = request(standin, "POST", "/cli/v2/conversions/download",
                              body=b'{"type":"xliff"}', headers=headers)
    assert status == 200
    head, records = bundle.decode_head(body)
    assert [(e["appendId"], e["langParlentoId"], e["types"]) for e in head["files"]] == \
        [(1, 2, ["xliff"]), (2, 3, ["xliff"])]
    assert records[1].startswith(b"CONVERTED xliff de strings.json\n{\"hello\": \"Hallo\"")
    assert standin.last().json == {"type": "xliff"}
    headers["X-Parlento-Conv-File"] = "no-such-file"
    assert request(standin, "POST", "/cli/v2/conversions/download", body=b"{}",
                   headers=headers)[0] == 404


def test_batch_operation_reports_scripted_statuses(standin):
    standin.batch_statuses = ["running", "queued", "finished"]
    standin.batch_final = {"processed": 5, "errors": 1, "skipped": 0, "lastError": "boom"}
    _, body, _ = request(standin, "PUT", "/cli/v2/phrases/approve?type=all:latest", headers=auth(WRITE))
    started = json.loads(body)
    assert started["result"] is True
    seen = [json.loads(request(standin, "GET", f"/cli/v2/phrases/result/{started['id']}",
                               headers=auth(WRITE))[1]) for _ in range(4)]
    assert [s["status"] for s in seen] == ["running", "queued", "finished", "finished"]
    assert seen[2] == {"resultId": started["id"], "status": "finished", "processed": 5,
                       "errors": 1, "skipped": 0, "lastError": "boom"}
    unknown = json.loads(request(standin, "GET", "/cli/v2/phrases/result/op-99",
                                 headers=auth(WRITE))[1])
    assert unknown == {"resultId": "op-99", "status": "unknown"}


# --- scripting ----------------------------------------------------------------------------

def test_queue_then_fixed_then_builtin(standin):
    standin.queue("GET", "/v2/verify", Reply.status_only(409), Reply.text("NOT OK"))
    answers = [request(standin, "GET", "/cli/v2/verify", headers=auth(READ))[:2] for _ in range(3)]
    assert answers == [(409, b""), (200, b"NOT OK"), (200, b"OK")]
    standin.reply("*", "/v2/", Reply.envelope_error("branch gone", status=200), prefix=True)
    standin.reply("GET", "/v2/verify", lambda req: Reply.text(req.headers.get("X-Echo", "-")))
    assert request(standin, "GET", "/cli/v2/verify", headers={"X-Echo": "hi"})[1] == b"hi"
    assert request(standin, "PUT", "/cli/v2/anything")[1] == b"$@:||error||branch gone"
    assert request(standin, "POST", "/cli/v2")[0] == 401  # "/v2" is no prefix match of "/v2/"
    standin.reset_script()
    assert request(standin, "GET", "/cli/v2/anything")[0] == 404


def test_queued_replies_come_before_fixed_ones_whatever_the_call_order(standin):
    standin.queue("GET", "/v2/a", Reply.status_only(500))
    standin.reply("GET", "/v2/a", Reply.text("fixed"))
    standin.reply("GET", "/v2/a", Reply.text("fixed, set later"))
    standin.queue("*", "/v2/", Reply.status_only(503), prefix=True)
    answers = [request(standin, "GET", "/cli/v2/a")[:2] for _ in range(4)]
    assert answers == [(500, b""), (503, b""), (200, b"fixed, set later"),
                       (200, b"fixed, set later")]


def test_reply_framings_delay_drop_and_cut(standin):
    standin.queue("GET", "/v2/x",
                  Reply(body=b"0123456789" * 5, framing="chunked"),
                  Reply(body=b"until close", framing="close"),
                  Reply(body=b"late", delay=0.3),
                  Reply(drop=True),
                  Reply(body=b"0123456789", cut_after=4))
    status, body, reply = request(standin, "GET", "/cli/v2/x")
    assert (status, body, reply.getheader("Transfer-Encoding")) == (200, b"0123456789" * 5, "chunked")
    assert request(standin, "GET", "/cli/v2/x")[1] == b"until close"
    start = time.monotonic()
    assert request(standin, "GET", "/cli/v2/x")[1] == b"late"
    assert time.monotonic() - start >= 0.3
    with pytest.raises(http.client.RemoteDisconnected):
        request(standin, "GET", "/cli/v2/x")
    with pytest.raises(http.client.IncompleteRead):
        request(standin, "GET", "/cli/v2/x")
    assert [r.reply_status for r in standin.requests] == [200, 200, 200, None, 200]


def test_reply_status_and_envelope_shortcuts(standin):
    standin.reply("GET", "/v2/files/list", Reply.envelope_ok("[]", "second"))
    standin.reply("GET", "/v2/tags/list", Reply.json([{"id": "1"}], status=201))
    assert request(standin, "GET", "/cli/v2/files/list")[:2] == (200, b"$@:||ok_||[]||second")
    assert request(standin, "GET", "/cli/v2/tags/list")[:2] == (201, b'[{"id":"1"}]')


def test_fault_inside_the_standin_is_reported_not_hidden(standin):
    standin.reply("GET", "/v2/broken", lambda req: {}["missing"])
    assert request(standin, "GET", "/cli/v2/broken")[:2] == (500, b"stand-in fault")
    assert len(standin.errors) == 1 and "KeyError" in standin.errors[0]
    standin.errors.clear()  # provoked on purpose; the fixture would fail the test otherwise


# --- TLS ----------------------------------------------------------------------------------

def test_tls_is_trusted_only_through_the_test_ca(standin_tls):
    assert standin_tls.url.startswith("https://127.0.0.1:")
    status, body, _ = request(standin_tls, "GET", "/cli/v2/verify", headers=auth(READ))
    assert (status, body) == (200, b"OK")
    conn = http.client.HTTPSConnection("127.0.0.1", standin_tls.port, timeout=5,
                                       context=ssl.create_default_context())
    with pytest.raises(ssl.SSLCertVerificationError):
        conn.request("GET", "/cli/v2/verify")
    conn.close()
    assert len(standin_tls.requests) == 1  # the refused handshake carried no request
    deadline = time.monotonic() + 5
    while not standin_tls.tls_errors and time.monotonic() < deadline:
        time.sleep(0.02)
    assert standin_tls.tls_errors


def test_other_certificate_fails_host_name_check_but_has_a_trusted_chain(make_standin, tls_certs):
    other = make_standin(cert=tls_certs.other_cert, key=tls_certs.other_key)
    context = ssl.create_default_context(cafile=str(tls_certs.ca_cert))
    with socket.create_connection(("127.0.0.1", other.port), timeout=5) as raw:
        with pytest.raises(ssl.SSLCertVerificationError, match="match|mismatch"):
            context.wrap_socket(raw, server_hostname="127.0.0.1")
    with socket.create_connection(("127.0.0.1", other.port), timeout=5) as raw:
        with context.wrap_socket(raw, server_hostname=OTHER_HOST) as tls:
            assert tls.getpeercert()["subjectAltName"] == (("DNS", OTHER_HOST),)


# --- proxy --------------------------------------------------------------------------------

def test_proxy_forwards_plain_http_and_records_it(standin, proxy):
    conn = http.client.HTTPConnection("127.0.0.1", proxy.port, timeout=5)
    body = iter([b"abc", b"def"])
    conn.request("POST", f"{standin.url}/v2/branches/create?async=true", body=body,
                 headers={**auth(WRITE), "Transfer-Encoding": "chunked",
                          "Proxy-Connection": "keep-alive"}, encode_chunked=True)
    reply = conn.getresponse()
    assert (reply.status, reply.read()) == (404, b"")
    conn.close()
    [record] = proxy.records
    assert (record.method, record.host, record.port, record.tunnel) == \
        ("POST", "127.0.0.1", standin.port, False)
    assert record.target == f"{standin.url}/v2/branches/create?async=true"
    req = standin.last()
    assert (req.route, req.raw_query, req.framing, req.body) == \
        ("/v2/branches/create", "async=true", "chunked", b"abcdef")
    assert "Proxy-Connection" not in req.headers and req.key == WRITE


def test_proxy_tunnels_tls_with_connect(standin_tls, proxy):
    context = ssl.create_default_context(cafile=standin_tls.ca_file)
    conn = http.client.HTTPSConnection("127.0.0.1", proxy.port, timeout=5, context=context)
    conn.set_tunnel("127.0.0.1", standin_tls.port)
    conn.request("GET", "/cli/v2/verify", headers=auth(READ))
    assert conn.getresponse().read() == b"OK"
    conn.close()
    [record] = proxy.records
    assert (record.method, record.tunnel, record.port) == ("CONNECT", True, standin_tls.port)
    assert standin_tls.last().route == "/v2/verify"


def test_proxy_refuses_targets_off_loopback(proxy):
    # The proxy answers 403 before it would connect anywhere.
    conn = http.client.HTTPConnection("127.0.0.1", proxy.port, timeout=5)
    conn.request("GET", "http://192.0.2.10/cli/v2/verify")
    assert conn.getresponse().status == 403
    conn.close()
    [record] = proxy.records
    assert record.refused and record.host == "192.0.2.10"
