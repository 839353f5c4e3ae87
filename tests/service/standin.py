"""A stand-in for the translation-management service, for the end-to-end tests.

It is an HTTP/1.1 server on 127.0.0.1 (an ephemeral port) running in a
background thread. It records every request, answers the service's endpoints
from a small in-memory project, and lets a test script any reply. Standard
library only; it shares no code with the client.

Starting and stopping
---------------------
    s = StandIn()                      # or StandIn(cert=..., key=...) for HTTPS
    s.start()
    s.url        -> "http://127.0.0.1:PORT/cli"     (the client's -u value)
    s.port       -> PORT                            (the client's --local value)
    s.base_url   -> "http://127.0.0.1:PORT"
    s.stop()
The pytest fixtures `standin` and `standin_tls` (tests/e2e/conftest.py) do this.
`with StandIn() as s:` works too.

Routes
------
Every request is matched on its *route*: the URL path with a leading
"/api/connect" removed and then a leading "/cli" removed. So
    /cli/v2/verify                 -> /v2/verify
    /api/connect/cli/v2/verify     -> /v2/verify   (the client's --local endpoint)
    /cli/v2?waitForImport=true...  -> /v2
    /ios, /api/connect/ios         -> /ios
A scripted path matches a request when it equals the route or the raw path.

What is recorded
----------------
`s.requests` is a list (copy) of `Request` in arrival order. A `Request` has:
    method        "GET", "POST", "PUT", ...
    target        the request target as sent (path and query)
    path          URL path without the query, e.g. "/cli/v2"
    route         path without the endpoint prefix, e.g. "/v2"
    prefix        what was stripped: "/cli", "/api/connect/cli", "/api/connect", ""
    raw_query     query text as sent ("" when none)
    query         dict name -> first value (percent-decoded)
    query_all     dict name -> list of values
    headers       case-insensitive `Headers`: h["x-parlento-branch"], "Name" in h,
                  h.get(name), h.get_all(name), h.items() in sending order
    key           the key after "bearer " in Authorization (None when absent or
                  in another form)
    body          raw body bytes (chunk framing removed)
    framing       "content-length", "chunked" or "none"
    text          body decoded as UTF-8 (errors replaced)
    json          parsed JSON of a body that is JSON, else None
    bundle        list of (id, bytes) when the body is a well-formed bundle, else None
    bundle_map    dict id -> bytes of the bundle (later duplicates win), else None
    bundle_json   record 0 of the bundle parsed as JSON, else None
    bundle_error  why a body starting like a bundle failed to decode, else None
    time          time.monotonic() on arrival
    reply_status  the status answered (None when the connection was dropped)
    reply_sent    body bytes written for that answer (chunk framing not counted)
Helpers: `s.find(route, method=None)` lists matching requests,
`s.last(route=None, method=None)` the latest one (or None), `s.clear()`,
`s.wait_for(count, timeout)` waits until at least `count` requests arrived.
`s.tls_errors` lists failed TLS handshakes (e.g. the client rejected the
certificate); `s.errors` lists tracebacks of faults inside the stand-in itself
(the fixtures fail the test when it is not empty).

Scripting replies
-----------------
    s.reply(method, path, reply, prefix=False)       fixed: used for every match
    s.queue(method, path, reply1, reply2, ..., prefix=False)
                                                     used once each, in order
method "*" matches any method; prefix=True matches every route that starts with
`path`. When a request arrives, the matching rules are ranked: exact paths
before prefixes, longer prefixes first, later rules before earlier ones with
the same path. The best-ranked rule that still has a queued reply answers with
it; when no queued reply is left, the best-ranked fixed reply answers. So
    s.reply("GET", "/v2/verify", Reply.text("OK"))
    s.queue("GET", "/v2/verify", Reply.status_only(500))
answers 500 once and "OK" afterwards, whichever of the two calls comes first.
Without a matching rule the built-in service answers (below); unknown routes
get 404 with no body.
`s.reset_script()` forgets all rules.

A reply is a `Reply`, or a function `f(request) -> Reply` (evaluated under no
lock; it may read `s.project`):
    Reply(status=200, body=b"", headers=None, delay=0.0, drop=False,
          framing="content-length", cut_after=None)
    body     bytes, str (sent as UTF-8) or a dict/list (sent as JSON)
    headers  extra reply headers (dict)
    delay    seconds to wait before answering (cut short by stop())
    drop     read the request, then close the connection without any answer
    framing  "content-length", "chunked" (the body in several chunks) or
             "close" (no length, the end of the body is the closing connection)
    cut_after declare the full Content-Length, send only this many body bytes,
             then close (a reply cut off in the middle)
    declared_length  send this Content-Length whatever the body holds (a
             hostile reply that announces more than it is worth)
    endless  after the body, keep sending ENDLESS_PIECE-sized runs of
             `filler` (raw with a declared length, as chunks otherwise) until
             the client stops taking them, ENDLESS_LIMIT bytes have gone out
             or the stand-in stops; `Request.reply_sent` then tells how many
             body bytes were written
Shortcuts: `Reply.json(value)`, `Reply.text(text)`, `Reply.envelope_ok(*fields)`
(body "$@:||ok_||f1||f2..."), `Reply.envelope_error(message)`
(body "$@:||error||message"), `Reply.bundle(head_json, files)`, `Reply.status_only(code)`.

The built-in service
--------------------
`s.project` (a `Project`) holds the project: ids, source language, languages
(`Language`) and files (`ServiceFile`, with `contents`: language code -> bytes).
Tests may change it freely before running the client (`s.project.files.clear()`,
`s.project.add_file(...)`, `s.project.add_language(...)`). Keys: requests must
carry `Authorization: bearer <key>` with `s.read_key` ("read-key-123") or
`s.write_key` ("write-key-456") as each endpoint needs, else 401 with no body;
`s.check_keys = False` turns that off.

  GET  /v2/verify              read key; "OK" (text, no envelope)
  GET  /v2/project             read key; the project description as JSON
  GET  /v2/download            read key; a bundle: record 0 = the description,
                               record N = the bytes of the entry with appendId N
  POST /v2/conversions/download read key; reads X-Parlento-Conv-Type, -Conv-Lang
                               (language ids) and -Conv-File (the file's
                               parlentoFile); replies a bundle of the converted
                               entries, content from `s.converter(type, file,
                               language, content) -> bytes` (default: a header
                               line "CONVERTED <type> <lang> <file name>" and the
                               original bytes); unknown file or language -> 404
  GET  /v2/languages           read key, or write key with X-Parlento-Add-Languages
                               (whose comma-separated codes are added first);
                               JSON array of the language statistics rows
  GET  /v2/phrases/languages   write key; the same rows
  POST /v2                     write key; the upload. Body: a bundle whose record 0
                               is the upload request. Each entry of its "files"
                               is stored into the project (matched by "path" and
                               "file"; "lang" "inherited" or absent means the
                               source language; new languages and files are
                               added). Reply (status 200): with the query
                               waitForImport=true the envelope
                               "$@:||ok_||<projectUrl>||RESULT:<added>,<updated>,0[||<warnings>]"
                               (added/updated: stored entries new/changed; set
                               `s.upload_result` to replace that field, and
                               `s.upload_warnings` to add the warnings field);
                               without it "$@:||ok_||<projectUrl>".
                               A body that is no well-formed bundle with a JSON
                               record 0 gets 400. `s.uploads` lists the decoded
                               upload requests (record-0 JSON) in order.
  GET  /ios                    read key; `s.ios_data` (bytes) as the body
  PUT  /v2/phrases/approve, /v2/phrases/translate, /v2/phrases/qavo
                               write key; {"result": true, "id": "op-N"}; the
                               operation then reports the statuses of
                               `s.batch_statuses` (default ["finished"]) one per
                               poll, the last one repeating
  GET  /v2/phrases/result/<id> write key; {"resultId", "status", ...}; a final
                               "finished" record carries `s.batch_final` (counters
                               and lastError); an unknown id answers "unknown"
Every other route answers 404 unless scripted.

Example
-------
    from service.standin import Reply

    def test_upload_stops_when_verification_fails(parlento, standin, fixture_copy):
        fixture_copy("upload-basic")          # a parlento.json with the default keys
        standin.reply("GET", "/v2/verify", Reply.text("Unsupported type"))
        status, out, err = parlento("upload", "-u", standin.url)
        assert status == 60
        assert standin.last("/v2/verify").headers["X-Parlento-Types"] == "json"
        assert standin.find("/v2", "POST") == []

Configuration fixtures should use the default keys (DEFAULT_READ_KEY,
DEFAULT_WRITE_KEY below) or pass -r/-w with `standin.read_key`/`standin.write_key`.

Limits: request heads and bodies are read with a 10 s socket timeout; bodies
larger than 256 MiB are refused; every reply carries "Connection: close".
"""

from __future__ import annotations

import http.server
import json
import socket
import ssl
import sys
import threading
import time
import traceback
import urllib.parse
from dataclasses import dataclass, field
from typing import Callable, Iterable, Optional, Union

from .background import BackgroundServer

try:
    from . import bundle as bundle_codec
except ImportError:  # loaded as a top-level module
    import bundle as bundle_codec  # type: ignore

MAX_BODY = 256 * 1024 * 1024
ENDLESS_PIECE = 256 * 1024
ENDLESS_LIMIT = 1024 * 1024 * 1024
SOCKET_TIMEOUT = 10.0
DEFAULT_READ_KEY = "read-key-123"
DEFAULT_WRITE_KEY = "write-key-456"


# --- headers -------------------------------------------------------------------------------

class Headers:
    """Request headers in sending order, looked up without regard to case."""

    def __init__(self, pairs: Iterable[tuple[str, str]] = ()):
        self._pairs = list(pairs)

    def get(self, name: str, default=None):
        lowered = name.lower()
        for key, value in self._pairs:
            if key.lower() == lowered:
                return value
        return default

    def get_all(self, name: str) -> list[str]:
        lowered = name.lower()
        return [value for key, value in self._pairs if key.lower() == lowered]

    def __getitem__(self, name: str) -> str:
        value = self.get(name)
        if value is None:
            raise KeyError(name)
        return value

    def __contains__(self, name: object) -> bool:
        return isinstance(name, str) and self.get(name) is not None

    def items(self) -> list[tuple[str, str]]:
        return list(self._pairs)

    def names(self) -> list[str]:
        return [key for key, _ in self._pairs]

    def __len__(self) -> int:
        return len(self._pairs)

    def __repr__(self) -> str:
        return f"Headers({self._pairs!r})"


# --- recorded request ----------------------------------------------------------------------

def split_route(path: str) -> tuple[str, str]:
    """(prefix, route) of a URL path, see the module text."""
    prefix = ""
    rest = path
    if rest == "/api/connect" or rest.startswith("/api/connect/"):
        prefix, rest = "/api/connect", rest[len("/api/connect"):]
    if rest == "/cli" or rest.startswith("/cli/"):
        prefix, rest = prefix + "/cli", rest[len("/cli"):]
    return prefix, (rest or "/")


@dataclass
class Request:
    method: str
    target: str
    path: str
    route: str
    prefix: str
    raw_query: str
    query: dict
    query_all: dict
    headers: Headers
    body: bytes
    framing: str
    time: float
    key: Optional[str] = None
    json: object = None
    bundle: Optional[list] = None
    bundle_map: Optional[dict] = None
    bundle_json: object = None
    bundle_error: Optional[str] = None
    reply_status: Optional[int] = None
    reply_sent: Optional[int] = None

    @property
    def text(self) -> str:
        return self.body.decode("utf-8", errors="replace")

    def __repr__(self) -> str:
        return (f"Request({self.method} {self.target} framing={self.framing} "
                f"body={len(self.body)}B reply={self.reply_status})")


def _decode_body(req: Request) -> None:
    body = req.body
    if not body:
        return
    if body[:4] == b"\x00\x00\x00\x01" or (len(body) >= 4 and body[0] == 0):
        try:
            req.bundle = bundle_codec.decode(body)
            req.bundle_map = dict(req.bundle)
            if 0 in req.bundle_map:
                try:
                    req.bundle_json = json.loads(req.bundle_map[0].decode("utf-8"))
                except (UnicodeDecodeError, ValueError) as exc:
                    req.bundle_error = f"record 0 is not JSON: {exc}"
        except bundle_codec.BundleError as exc:
            req.bundle_error = str(exc)
        return
    try:
        req.json = json.loads(body.decode("utf-8"))
    except (UnicodeDecodeError, ValueError):
        req.json = None


# --- replies -------------------------------------------------------------------------------

@dataclass
class Reply:
    status: int = 200
    body: Union[bytes, str, dict, list, None] = b""
    headers: Optional[dict] = None
    delay: float = 0.0
    drop: bool = False
    framing: str = "content-length"
    cut_after: Optional[int] = None
    declared_length: Optional[int] = None
    endless: bool = False
    filler: bytes = b" "

    @staticmethod
    def json(value, status: int = 200, **kwargs) -> "Reply":
        return Reply(status=status, body=bundle_codec.json_bytes(value),
                     headers={"Content-Type": "application/json"}, **kwargs)

    @staticmethod
    def text(text: str, status: int = 200, **kwargs) -> "Reply":
        return Reply(status=status, body=text.encode("utf-8"),
                     headers={"Content-Type": "text/plain; charset=utf-8"}, **kwargs)

    @staticmethod
    def envelope_ok(*fields: str, status: int = 200, **kwargs) -> "Reply":
        return Reply.text("||".join(["$@:", "ok_", *fields]), status=status, **kwargs)

    @staticmethod
    def envelope_error(message: str, status: int = 200, **kwargs) -> "Reply":
        return Reply.text("||".join(["$@:", "error", message]), status=status, **kwargs)

    @staticmethod
    def bundle(head, files: Iterable[tuple[int, bytes]] = (), status: int = 200,
               **kwargs) -> "Reply":
        return Reply(status=status, body=bundle_codec.encode_with_json(head, list(files)),
                     headers={"Content-Type": "application/octet-stream"}, **kwargs)

    @staticmethod
    def status_only(code: int, **kwargs) -> "Reply":
        return Reply(status=code, body=b"", **kwargs)

    def body_bytes(self) -> bytes:
        if self.body is None:
            return b""
        if isinstance(self.body, (bytes, bytearray)):
            return bytes(self.body)
        if isinstance(self.body, str):
            return self.body.encode("utf-8")
        return bundle_codec.json_bytes(self.body)


ReplySource = Union[Reply, Callable[[Request], Reply]]


@dataclass
class _Rule:
    method: str
    path: str
    prefix: bool
    order: int
    fixed: Optional[ReplySource] = None
    queued: list = field(default_factory=list)

    def matches(self, req: Request) -> bool:
        if self.method != "*" and self.method != req.method:
            return False
        if self.prefix:
            return req.route.startswith(self.path) or req.path.startswith(self.path)
        return req.route == self.path or req.path == self.path

    def sort_key(self):
        return (0 if not self.prefix else 1, -len(self.path), -self.order)


# --- the in-memory project -----------------------------------------------------------------

@dataclass
class Language:
    code: str
    id: int
    name: str = ""
    name_en: str = ""
    rtl: bool = False
    plural_js: Optional[str] = "n != 1"
    is_source: bool = False
    total: int = 10
    review: int = 0
    current: int = 10
    source_changed: int = 0
    need_improvement: int = 0
    published: bool = True

    def parts(self) -> tuple[str, str, str]:
        """(language, region, script) of the code."""
        pieces = self.code.replace("_", "-").split("-")
        language, region, script = pieces[0], "", ""
        for piece in pieces[1:3]:
            if len(piece) == 4:
                script = piece[:1].upper() + piece[1:].lower()
            elif len(piece) in (2, 3):
                region = piece.upper()
        return language, region, script

    def stats_row(self) -> dict:
        return {"id": self.id, "isSource": self.is_source, "code": self.code,
                "name": self.name or self.code, "total": self.total, "review": self.review,
                "current": self.current, "sourceChanged": self.source_changed,
                "needImprovement": self.need_improvement, "published": self.published}


@dataclass
class ServiceFile:
    service_id: str
    name: str
    path: str = ""
    types: list = field(default_factory=lambda: ["json"])
    library: str = ""
    module: str = ""
    build_type: str = ""
    product_flavors: list = field(default_factory=list)
    groups: list = field(default_factory=list)
    simple: bool = True
    contents: dict = field(default_factory=dict)


@dataclass
class Project:
    project_id: str = "p-1a2b3c"
    project_url: str = "/projects/demo-project"
    cdn_json: str = ""
    cdn_js: str = ""
    base_lang: str = "en"
    languages: list = field(default_factory=list)
    files: list = field(default_factory=list)

    @staticmethod
    def demo() -> "Project":
        """en (source), de and pt-BR; one JSON file "strings.json" in all three."""
        project = Project()
        project.languages = [
            Language("en", 1, "English", "English", is_source=True),
            Language("de", 2, "Deutsch", "German", current=7),
            Language("pt-BR", 3, "Português (Brasil)", "Portuguese (Brazil)", current=5,
                     plural_js="n > 1"),
        ]
        project.files = [ServiceFile("f-strings", "strings.json", path="", contents={
            "en": b'{"hello": "Hello", "bye": "Goodbye"}\n',
            "de": b'{"hello": "Hallo", "bye": "Tsch\xc3\xbcss"}\n',
            "pt-BR": b'{"hello": "Ol\xc3\xa1", "bye": "Tchau"}\n',
        })]
        return project

    @property
    def base_lang_id(self) -> int:
        lang = self.language(self.base_lang)
        return lang.id if lang else 0

    def language(self, code: str) -> Optional[Language]:
        return next((lang for lang in self.languages if lang.code == code), None)

    def language_by_id(self, lang_id: int) -> Optional[Language]:
        return next((lang for lang in self.languages if lang.id == lang_id), None)

    def add_language(self, code: str, **kwargs) -> Language:
        existing = self.language(code)
        if existing:
            return existing
        next_id = max((lang.id for lang in self.languages), default=0) + 1
        lang = Language(code, kwargs.pop("id", next_id), **kwargs)
        self.languages.append(lang)
        return lang

    def add_file(self, name: str, contents: dict, **kwargs) -> ServiceFile:
        """A new file with `contents` (language code -> bytes or str)."""
        service_id = kwargs.pop("service_id", f"f-{len(self.files) + 1}-{name}")
        encoded = {code: (c.encode("utf-8") if isinstance(c, str) else bytes(c))
                   for code, c in contents.items()}
        for code in encoded:
            self.add_language(code)
        item = ServiceFile(service_id, name, contents=encoded, **kwargs)
        self.files.append(item)
        return item

    def file_by_service_id(self, service_id: str) -> Optional[ServiceFile]:
        return next((f for f in self.files if f.service_id == service_id), None)

    def entry(self, item: ServiceFile, lang: Language, append_id: int,
              types: Optional[list] = None) -> dict:
        language, region, script = lang.parts()
        return {
            "appendId": append_id,
            "parlentoFileId": f"{item.service_id}-{lang.code}",
            "parlentoFile": item.service_id,
            "parlentoSimple": item.simple,
            "parlentoBaseFileId": f"base-{item.service_id}",
            "parlentoCdnUri": f"cdn/{item.service_id}/{lang.code}/{item.name}",
            "types": list(types if types is not None else item.types),
            "file": item.name,
            "path": item.path,
            "library": item.library,
            "module": item.module,
            "buildType": item.build_type,
            "productFlavors": list(item.product_flavors),
            "groups": list(item.groups),
            "language": language,
            "region": region,
            "script": script,
            "langName": lang.name or lang.code,
            "langNameEn": lang.name_en or lang.code,
            "langRtl": lang.rtl,
            "langParlentoId": lang.id,
            "langPluralJs": lang.plural_js,
        }

    def describe(self, entries: list[dict]) -> dict:
        return {"projectId": self.project_id, "projectUrl": self.project_url,
                "projectCdnJson": self.cdn_json, "projectCdnJs": self.cdn_js,
                "baseLangId": self.base_lang_id, "baseLang": self.base_lang, "files": entries}

    def snapshot(self) -> tuple[dict, list[tuple[int, bytes]]]:
        """(description, records): one entry per file and language with content, in file
        order and then language order, appendIds counting from 1."""
        entries, records = [], []
        append_id = 0
        for item in self.files:
            for lang in self.languages:
                if lang.code not in item.contents:
                    continue
                append_id += 1
                entries.append(self.entry(item, lang, append_id))
                records.append((append_id, item.contents[lang.code]))
        return self.describe(entries), records


def default_converter(conv_type: str, item: ServiceFile, lang: Language, content: bytes) -> bytes:
    return f"CONVERTED {conv_type} {lang.code} {item.name}\n".encode("utf-8") + content


# --- the server ----------------------------------------------------------------------------

class _Server(http.server.ThreadingHTTPServer):
    daemon_threads = True
    allow_reuse_address = True

    def __init__(self, standin: "StandIn", ssl_context: Optional[ssl.SSLContext]):
        self.standin = standin
        self.ssl_context = ssl_context
        super().__init__(("127.0.0.1", 0), _Handler)

    def finish_request(self, request, client_address):
        request.settimeout(SOCKET_TIMEOUT)
        if self.ssl_context is None:
            super().finish_request(request, client_address)
            return
        try:
            tls = self.ssl_context.wrap_socket(request, server_side=True)
        except (ssl.SSLError, OSError) as exc:
            self.standin._note_tls_error(f"{type(exc).__name__}: {exc}")
            return
        try:
            super().finish_request(tls, client_address)
        finally:
            try:
                tls.close()
            except OSError:
                pass

    def handle_error(self, request, client_address):
        # A client that goes away, stalls or breaks TLS mid-request is the client's
        # business (tests provoke it); anything else is a fault of the stand-in itself.
        if isinstance(sys.exc_info()[1], OSError):
            return
        self.standin._note_error(traceback.format_exc())


class _BadRequest(Exception):
    pass


class _Handler(http.server.BaseHTTPRequestHandler):
    protocol_version = "HTTP/1.1"
    server_version = "ParlentoStandIn/1"
    server: _Server

    def log_message(self, fmt, *args):  # keep test output quiet
        pass

    def do_GET(self):
        self._dispatch()

    do_POST = do_PUT = do_DELETE = do_PATCH = do_HEAD = do_OPTIONS = do_GET

    # -- reading

    def _read_exact(self, count: int) -> bytes:
        data = self.rfile.read(count)
        if data is None or len(data) != count:
            raise _BadRequest("body ended early")
        return data

    def _read_chunked(self) -> bytes:
        parts, total = [], 0
        while True:
            line = self.rfile.readline(1024)
            if not line.endswith(b"\n"):
                raise _BadRequest("chunk size line cut short")
            size_text = line.split(b";", 1)[0].strip()
            try:
                size = int(size_text, 16)
            except ValueError:
                raise _BadRequest(f"bad chunk size {size_text!r}")
            if size == 0:
                while True:  # trailer section up to the empty line
                    trailer = self.rfile.readline(8192)
                    if trailer in (b"\r\n", b"\n", b""):
                        break
                return b"".join(parts)
            total += size
            if total > MAX_BODY:
                raise _BadRequest("body too large")
            parts.append(self._read_exact(size))
            if self.rfile.readline(3) not in (b"\r\n", b"\n"):
                raise _BadRequest("chunk not followed by CRLF")

    def _read_body(self) -> tuple[bytes, str]:
        encoding = (self.headers.get("Transfer-Encoding") or "").lower()
        if "chunked" in encoding:
            return self._read_chunked(), "chunked"
        length = self.headers.get("Content-Length")
        if length is not None:
            try:
                size = int(length)
            except ValueError:
                raise _BadRequest(f"bad Content-Length {length!r}")
            if size < 0 or size > MAX_BODY:
                raise _BadRequest(f"Content-Length {size} refused")
            return self._read_exact(size), "content-length"
        return b"", "none"

    # -- dispatching

    def _dispatch(self):
        standin = self.server.standin
        self.close_connection = True
        target = self.path
        if target.startswith("http://") or target.startswith("https://"):
            parts = urllib.parse.urlsplit(target)
            target = parts.path + ("?" + parts.query if parts.query else "")
        path, _, raw_query = target.partition("?")
        prefix, route = split_route(path)
        try:
            body, framing = self._read_body()
        except _BadRequest as exc:
            self._send(Reply.text(f"bad request: {exc}", status=400))
            return
        authorization = self.headers.get("Authorization")
        key = authorization[len("bearer "):] if authorization and \
            authorization.startswith("bearer ") else None
        req = Request(
            method=self.command, target=target, path=path, route=route, prefix=prefix,
            raw_query=raw_query,
            query={k: v[0] for k, v in urllib.parse.parse_qs(raw_query, keep_blank_values=True).items()},
            query_all=urllib.parse.parse_qs(raw_query, keep_blank_values=True),
            headers=Headers(self.headers.items()), body=body, framing=framing,
            time=time.monotonic(), key=key)
        _decode_body(req)
        standin._record(req)
        try:
            reply = standin._answer(req)
        except Exception:
            standin._note_error(traceback.format_exc())
            reply = Reply.text("stand-in fault", status=500)
        if reply.delay > 0 and standin._stopping.wait(reply.delay):
            reply = Reply(drop=True)
        if reply.drop:
            try:
                self.connection.shutdown(socket.SHUT_RDWR)
            except OSError:
                pass
            return
        req.reply_status = reply.status
        self._send(reply, req)

    def _send(self, reply: Reply, req: Optional[Request] = None):
        body = reply.body_bytes()
        self.send_response_only(reply.status)
        headers = dict(reply.headers or {})
        if not any(k.lower() == "content-type" for k in headers):
            headers["Content-Type"] = "application/octet-stream"
        for name, value in headers.items():
            self.send_header(name, str(value))
        framing = reply.framing
        if reply.cut_after is not None:
            framing = "content-length"
        if reply.declared_length is not None:
            framing = "declared"
            self.send_header("Content-Length", str(reply.declared_length))
        elif framing == "chunked":
            self.send_header("Transfer-Encoding", "chunked")
        elif framing == "content-length":
            self.send_header("Content-Length", str(len(body)))
        self.send_header("Connection", "close")
        self.end_headers()
        if self.command == "HEAD":
            return
        if reply.cut_after is not None:
            self.wfile.write(body[:reply.cut_after])
            self.wfile.flush()
            try:
                self.connection.shutdown(socket.SHUT_RDWR)
            except OSError:
                pass
            return
        if reply.endless or reply.declared_length is not None:
            self._send_hostile(reply, body, framing == "chunked", req)
            return
        if framing == "chunked":
            step = max(1, (len(body) + 2) // 3)
            for start in range(0, len(body), step):
                piece = body[start:start + step]
                self.wfile.write(b"%x\r\n%s\r\n" % (len(piece), piece))
            self.wfile.write(b"0\r\n\r\n")
        else:
            self.wfile.write(body)
        self.wfile.flush()


    def _send_hostile(self, reply: Reply, body: bytes, chunked: bool, req: Optional[Request]):
        # The body, then (when endless) filler until the client hangs up; what went out is
        # recorded so that a test can tell how soon the client stopped reading.
        standin = self.server.standin
        piece = (reply.filler * (ENDLESS_PIECE // max(1, len(reply.filler)) + 1))[:ENDLESS_PIECE]
        frame = (b"%x\r\n%s\r\n" % (len(piece), piece)) if chunked else piece
        sent = 0
        try:
            if body:
                self.wfile.write((b"%x\r\n%s\r\n" % (len(body), body)) if chunked else body)
                sent += len(body)
            while reply.endless and sent < ENDLESS_LIMIT and not standin._stopping.is_set():
                self.wfile.write(frame)
                sent += len(piece)
            if chunked:
                self.wfile.write(b"0\r\n\r\n")
            self.wfile.flush()
        except OSError:
            pass
        finally:
            if req is not None:
                req.reply_sent = sent
        try:
            self.connection.shutdown(socket.SHUT_RDWR)
        except OSError:
            pass


class StandIn(BackgroundServer):
    """The stand-in service; see the module text."""

    def __init__(self, cert: Optional[str] = None, key: Optional[str] = None,
                 project: Optional[Project] = None):
        super().__init__("standin")
        self.project = project if project is not None else Project.demo()
        self.read_key = DEFAULT_READ_KEY
        self.write_key = DEFAULT_WRITE_KEY
        self.check_keys = True
        self.ios_data = b"PARLENTO-IOS\x00\x01\x02\xff\xfe binary data\n"
        self.upload_result: Optional[str] = None
        self.upload_warnings: Optional[str] = None
        self.uploads: list = []
        self.batch_statuses: list = ["finished"]
        self.batch_final: dict = {"processed": 12, "errors": 0, "skipped": 3}
        self.converter = default_converter
        self.tls_errors: list[str] = []
        self.errors: list[str] = []
        self._lock = threading.RLock()
        self._requests: list[Request] = []
        self._rules: list[_Rule] = []
        self._rule_order = 0
        self._operations: dict[str, list] = {}
        self._arrived = threading.Condition(self._lock)
        self._tls = cert is not None
        context = None
        if cert is not None:
            context = ssl.SSLContext(ssl.PROTOCOL_TLS_SERVER)
            context.load_cert_chain(str(cert), str(key) if key else None)
        self._server = _Server(self, context)

    # -- lifecycle

    @property
    def scheme(self) -> str:
        return "https" if self._tls else "http"

    @property
    def base_url(self) -> str:
        return f"{self.scheme}://127.0.0.1:{self.port}"

    @property
    def url(self) -> str:
        return self.base_url + "/cli"

    # -- records

    def _record(self, req: Request) -> None:
        with self._arrived:
            self._requests.append(req)
            self._arrived.notify_all()

    def _note_error(self, text: str) -> None:
        with self._lock:
            self.errors.append(text)

    def _note_tls_error(self, text: str) -> None:
        with self._lock:
            self.tls_errors.append(text)

    @property
    def requests(self) -> list[Request]:
        with self._lock:
            return list(self._requests)

    def find(self, route: str, method: Optional[str] = None) -> list[Request]:
        return [r for r in self.requests
                if (r.route == route or r.path == route) and (method is None or r.method == method)]

    def last(self, route: Optional[str] = None, method: Optional[str] = None) -> Optional[Request]:
        found = self.requests if route is None else self.find(route, method)
        if route is None and method is not None:
            found = [r for r in found if r.method == method]
        return found[-1] if found else None

    def clear(self) -> None:
        with self._lock:
            self._requests.clear()

    def wait_for(self, count: int, timeout: float = 5.0) -> bool:
        deadline = time.monotonic() + timeout
        with self._arrived:
            while len(self._requests) < count:
                left = deadline - time.monotonic()
                if left <= 0:
                    return False
                self._arrived.wait(left)
            return True

    # -- scripting

    def _rule(self, method: str, path: str, prefix: bool) -> _Rule:
        self._rule_order += 1
        rule = _Rule(method.upper() if method != "*" else "*", path, prefix, self._rule_order)
        self._rules.append(rule)
        return rule

    def reply(self, method: str, path: str, reply: ReplySource, prefix: bool = False) -> None:
        with self._lock:
            self._rule(method, path, prefix).fixed = reply

    def queue(self, method: str, path: str, *replies: ReplySource, prefix: bool = False) -> None:
        with self._lock:
            self._rule(method, path, prefix).queued.extend(replies)

    def reset_script(self) -> None:
        with self._lock:
            self._rules.clear()

    def _scripted(self, req: Request) -> Optional[ReplySource]:
        with self._lock:
            matching = [r for r in sorted(self._rules, key=_Rule.sort_key) if r.matches(req)]
            for rule in matching:
                if rule.queued:
                    return rule.queued.pop(0)
            for rule in matching:
                if rule.fixed is not None:
                    return rule.fixed
        return None

    def _answer(self, req: Request) -> Reply:
        source = self._scripted(req)
        if source is None:
            with self._lock:
                return self._builtin(req)
        return source(req) if callable(source) else source

    # -- the built-in service

    def _key_ok(self, req: Request, which: str) -> bool:
        if not self.check_keys:
            return True
        return req.key == (self.read_key if which == "read" else self.write_key)

    def _builtin(self, req: Request) -> Reply:
        route, method = req.route, req.method
        handlers = {
            ("GET", "/v2/verify"): ("read", self._verify),
            ("GET", "/v2/project"): ("read", self._project_json),
            ("GET", "/v2/download"): ("read", self._download),
            ("POST", "/v2/conversions/download"): ("read", self._convert),
            ("GET", "/v2/phrases/languages"): ("write", self._languages),
            ("POST", "/v2"): ("write", self._upload),
            ("GET", "/ios"): ("read", self._ios),
            ("PUT", "/v2/phrases/approve"): ("write", self._batch_start),
            ("PUT", "/v2/phrases/translate"): ("write", self._batch_start),
            ("PUT", "/v2/phrases/qavo"): ("write", self._batch_start),
        }
        if method == "GET" and route == "/v2/languages":
            which = "write" if "X-Parlento-Add-Languages" in req.headers else "read"
            handler = self._languages
        elif method == "GET" and route.startswith("/v2/phrases/result/"):
            which, handler = "write", self._batch_poll
        elif (method, route) in handlers:
            which, handler = handlers[(method, route)]
        else:
            return Reply.status_only(404)
        if not self._key_ok(req, which):
            return Reply.status_only(401)
        return handler(req)

    def _verify(self, req: Request) -> Reply:
        return Reply.text("OK")

    def _project_json(self, req: Request) -> Reply:
        description, _ = self.project.snapshot()
        return Reply.json(description)

    def _download(self, req: Request) -> Reply:
        description, records = self.project.snapshot()
        return Reply.bundle(description, records)

    def _convert(self, req: Request) -> Reply:
        conv_type = req.headers.get("X-Parlento-Conv-Type", "")
        item = self.project.file_by_service_id(req.headers.get("X-Parlento-Conv-File", ""))
        if item is None:
            return Reply.status_only(404)
        entries, records = [], []
        for text in (req.headers.get("X-Parlento-Conv-Lang") or "").split(","):
            try:
                lang = self.project.language_by_id(int(text))
            except ValueError:
                lang = None
            if lang is None:
                return Reply.status_only(404)
            append_id = len(entries) + 1
            entries.append(self.project.entry(item, lang, append_id, types=[conv_type]))
            records.append((append_id, self.converter(conv_type, item, lang,
                                                      item.contents.get(lang.code, b""))))
        return Reply.bundle(self.project.describe(entries), records)

    def _languages(self, req: Request) -> Reply:
        added = req.headers.get("X-Parlento-Add-Languages")
        if added:
            for code in added.split(","):
                if code.strip():
                    self.project.add_language(code.strip(), published=False, total=10, current=0)
        return Reply.json([lang.stats_row() for lang in self.project.languages])

    def _upload(self, req: Request) -> Reply:
        if req.bundle is None or not isinstance(req.bundle_json, dict):
            return Reply.text(f"malformed upload: {req.bundle_error or 'no bundle'}", status=400)
        request = req.bundle_json
        self.uploads.append(request)
        added = updated = 0
        for entry in request.get("files") or []:
            append_id = entry.get("appendId", 0)
            if append_id not in req.bundle_map:
                return Reply.text(f"malformed upload: no record {append_id}", status=400)
            content = req.bundle_map[append_id]
            code = entry.get("lang", "inherited")
            if code == "inherited":
                code = self.project.base_lang
            self.project.add_language(code)
            name, path = entry.get("file", ""), entry.get("path", "")
            item = next((f for f in self.project.files if f.name == name and f.path == path), None)
            if item is None:
                item = self.project.add_file(name, {}, path=path,
                                             types=[entry["type"]] if entry.get("type") else ["json"],
                                             groups=[entry["group"]] if entry.get("group") else [])
            if item.contents.get(code) is None:
                added += 1
            elif item.contents[code] != content:
                updated += 1
            item.contents[code] = content
        fields = [self.project.project_url]
        if req.query.get("waitForImport") == "true":
            fields.append(self.upload_result if self.upload_result is not None
                          else f"RESULT:{added},{updated},0")
            if self.upload_warnings is not None:
                fields.append(self.upload_warnings)
        return Reply.envelope_ok(*fields)

    def _ios(self, req: Request) -> Reply:
        return Reply(body=self.ios_data)

    def _batch_start(self, req: Request) -> Reply:
        op_id = f"op-{len(self._operations) + 1}"
        self._operations[op_id] = list(self.batch_statuses)
        return Reply.json({"result": True, "id": op_id})

    def _batch_poll(self, req: Request) -> Reply:
        op_id = req.route[len("/v2/phrases/result/"):]
        statuses = self._operations.get(op_id)
        if statuses is None:
            return Reply.json({"resultId": op_id, "status": "unknown"})
        status = statuses.pop(0) if len(statuses) > 1 else statuses[0]
        record = {"resultId": op_id, "status": status}
        if status == "finished":
            record.update(self.batch_final)
        return Reply.json(record)
