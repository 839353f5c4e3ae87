"""A socketserver server served on a daemon thread: the lifecycle shared by the stand-in service and the proxy.

A subclass calls `super().__init__(name)` and then sets `self._server`; `start()` (or `with`) serves it on a
thread named "<name>-<port>", `stop()` sets `_stopping` (for handlers that wait or loop), shuts the server down
and closes its socket.
"""

from __future__ import annotations

import socketserver
import threading
from typing import Optional, Self


class BackgroundServer:
    _server: socketserver.BaseServer

    def __init__(self, name: str):
        self._name = name
        self._stopping = threading.Event()
        self._thread: Optional[threading.Thread] = None

    @property
    def port(self) -> int:
        return self._server.server_address[1]

    def start(self) -> Self:
        if self._thread is None:
            self._thread = threading.Thread(target=self._server.serve_forever,
                                            kwargs={"poll_interval": 0.05},
                                            name=f"{self._name}-{self.port}", daemon=True)
            self._thread.start()
        return self

    def stop(self) -> None:
        self._stopping.set()
        if self._thread is not None:
            self._server.shutdown()
            self._thread.join(timeout=5)
            self._thread = None
        self._server.server_close()

    def __enter__(self) -> Self:
        return self.start()

    def __exit__(self, *exc) -> None:
        self.stop()
