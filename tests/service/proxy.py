"""A small recording HTTP forward proxy on 127.0.0.1, for the end-to-end tests.

    p = ForwardProxy().start()
    p.url        -> "http://127.0.0.1:PORT"   (the client's --proxy value)
    p.records    -> list of ProxyRecord, one per request that reached the proxy
    p.stop()

It understands both proxy forms:
- absolute-form requests ("GET http://127.0.0.1:8000/cli/v2/verify HTTP/1.1"):
  the request line is rewritten to origin form, the proxy's own headers
  (Proxy-Connection, Proxy-Authorization, Connection, Keep-Alive) are dropped,
  "Connection: close" is added, and from then on bytes are relayed both ways
  unchanged (so a chunked body stays chunked and "100 Continue" passes through);
- CONNECT host:port: answered "200 Connection established", then a blind tunnel
  (used for HTTPS through the proxy).

Only loopback targets (127.0.0.0/8, ::1, "localhost") are served; any other
target gets 403 and is recorded with `refused=True`. An unreachable target gets
502. Idle connections are closed after 15 s.

ProxyRecord fields: method, target (as in the request line), host, port,
headers (list of (name, value) as sent to the proxy), tunnel (True for CONNECT),
refused, status (what the proxy itself answered: None when it forwarded the
request), client_bytes (bytes the client sent after the head; for CONNECT the
encrypted stream).
"""

from __future__ import annotations

import ipaddress
import select
import socket
import socketserver
import threading
import urllib.parse
from dataclasses import dataclass, field
from typing import Optional

from .background import BackgroundServer

IDLE_TIMEOUT = 15.0
MAX_HEAD = 64 * 1024


@dataclass
class ProxyRecord:
    method: str
    target: str
    host: str
    port: int
    headers: list
    tunnel: bool
    refused: bool = False
    status: Optional[int] = None
    client_bytes: bytes = field(default=b"", repr=False)

    def header(self, name: str) -> Optional[str]:
        return next((v for k, v in self.headers if k.lower() == name.lower()), None)


def is_loopback(host: str) -> bool:
    if host.lower() == "localhost":
        return True
    try:
        return ipaddress.ip_address(host.strip("[]")).is_loopback
    except ValueError:
        return False


def _split_host_port(text: str, default_port: int) -> tuple[str, int]:
    if text.startswith("["):
        host, _, rest = text[1:].partition("]")
        port = rest[1:] if rest.startswith(":") else ""
    else:
        host, _, port = text.rpartition(":") if text.count(":") == 1 else (text, "", "")
    return host, int(port) if port else default_port


class _Handler(socketserver.BaseRequestHandler):
    server: "_Server"

    def _read_head(self) -> Optional[bytes]:
        data = b""
        while b"\r\n\r\n" not in data:
            chunk = self.request.recv(4096)
            if not chunk:
                return None
            data += chunk
            if len(data) > MAX_HEAD:
                return None
        return data

    def _answer(self, status: int, reason: str) -> None:
        self.request.sendall(
            f"HTTP/1.1 {status} {reason}\r\nContent-Length: 0\r\nConnection: close\r\n\r\n".encode())

    def handle(self):
        self.request.settimeout(IDLE_TIMEOUT)
        try:
            data = self._read_head()
        except OSError:
            return
        if data is None:
            return
        head, _, rest = data.partition(b"\r\n\r\n")
        lines = head.decode("latin-1").split("\r\n")
        try:
            method, target, version = lines[0].split(" ", 2)
        except ValueError:
            self._answer(400, "Bad Request")
            return
        headers = []
        for line in lines[1:]:
            name, _, value = line.partition(":")
            headers.append((name.strip(), value.strip()))
        if method == "CONNECT":
            host, port = _split_host_port(target, 443)
            tunnel = True
        else:
            parts = urllib.parse.urlsplit(target)
            host, port = parts.hostname or "", parts.port or 80
            tunnel = False
        record = ProxyRecord(method, target, host, port, headers, tunnel)
        self.server.owner._add(record)
        if not is_loopback(host) or (not tunnel and not target.lower().startswith("http://")):
            record.refused = True
            record.status = 403
            self._answer(403, "Forbidden")
            return
        try:
            upstream = socket.create_connection((host, port), timeout=5)
        except OSError:
            record.status = 502
            self._answer(502, "Bad Gateway")
            return
        with upstream:
            upstream.settimeout(IDLE_TIMEOUT)
            if tunnel:
                record.status = 200
                self.request.sendall(b"HTTP/1.1 200 Connection established\r\n\r\n")
                if rest:
                    upstream.sendall(rest)
                    record.client_bytes += rest
            else:
                parts = urllib.parse.urlsplit(target)
                origin = (parts.path or "/") + ("?" + parts.query if parts.query else "")
                dropped = {"proxy-connection", "proxy-authorization", "connection", "keep-alive"}
                out = [f"{method} {origin} {version}"]
                out += [f"{k}: {v}" for k, v in headers if k.lower() not in dropped]
                out.append("Connection: close")
                upstream.sendall(("\r\n".join(out) + "\r\n\r\n").encode("latin-1") + rest)
                record.client_bytes += rest
            self._relay(upstream, record)

    def _relay(self, upstream: socket.socket, record: ProxyRecord) -> None:
        client = self.request
        while not self.server.owner._stopping.is_set():
            try:
                ready, _, _ = select.select([client, upstream], [], [], IDLE_TIMEOUT)
            except (OSError, ValueError):
                return
            if not ready:
                return
            for sock in ready:
                try:
                    chunk = sock.recv(65536)
                except OSError:
                    return
                if not chunk:
                    return
                other = upstream if sock is client else client
                if sock is client:
                    record.client_bytes += chunk
                try:
                    other.sendall(chunk)
                except OSError:
                    return


class _Server(socketserver.ThreadingTCPServer):
    daemon_threads = True
    allow_reuse_address = True

    def __init__(self, owner: "ForwardProxy"):
        self.owner = owner
        super().__init__(("127.0.0.1", 0), _Handler)

    def handle_error(self, request, client_address):
        pass


class ForwardProxy(BackgroundServer):
    """See the module text."""

    def __init__(self):
        super().__init__("proxy")
        self._lock = threading.Lock()
        self._records: list[ProxyRecord] = []
        self._server = _Server(self)

    @property
    def url(self) -> str:
        return f"http://127.0.0.1:{self.port}"

    @property
    def records(self) -> list[ProxyRecord]:
        with self._lock:
            return list(self._records)

    def _add(self, record: ProxyRecord) -> None:
        with self._lock:
            self._records.append(record)
