"""Helpers of the end-to-end upload tests: reading an upload request as the stand-in
recorded it, and pairing its file entries with the files on disk.

    from service.upload_support import entries, REQUEST_KEYS, keys_in_order

    post = standin.last("/v2", "POST")
    for entry, content in entries(post):      # each file entry with its record's bytes
        ...
"""

from __future__ import annotations

import struct
from pathlib import Path
from typing import Iterable

# The members of an upload request (record 0), in the order the client writes them.
REQUEST_KEYS = (
    "readKey", "writeKey", "branch", "deprecateMissing", "deprecate", "importAsNew",
    "allowDuplicateKeys", "appVersion", "filterSource", "forceCurrent", "forceSource",
    "noSourceChangedLangs", "files", "keySeparator", "includeKeys", "excludeKeys", "config",
)
# The members that every request carries.
REQUIRED_KEYS = (
    "readKey", "writeKey", "deprecateMissing", "importAsNew", "appVersion", "files",
    "keySeparator", "includeKeys", "excludeKeys",
)
# The members of a file entry, in order.
ENTRY_KEYS = (
    "appendId", "type", "features", "lang", "group", "buildType", "productFlavors", "module",
    "library", "path", "file", "remap",
)


def keys_in_order(keys: Iterable[str], order: Iterable[str]) -> bool:
    """True when every key is one of `order` and they come in that order."""
    position = {key: index for index, key in enumerate(order)}
    indexes = [position.get(key, -1) for key in keys]
    return -1 not in indexes and indexes == sorted(indexes)


def bundle_version(body: bytes) -> int:
    """The version word at the start of a bundle."""
    return struct.unpack(">i", body[:4])[0]


def entries(request) -> list[tuple[dict, bytes]]:
    """Each file entry of a recorded upload request with the bytes of the record its
    appendId names (KeyError when the bundle has no such record)."""
    assert request.bundle_json is not None, f"no upload bundle: {request.bundle_error}"
    return [(entry, request.bundle_map[entry["appendId"]]) for entry in request.bundle_json["files"]]


def language_of(entry: dict) -> str:
    """The entry's language, "inherited" when it has none."""
    return entry.get("lang", "inherited")


def local_files(root: Path, relative_paths: Iterable[str]) -> dict[bytes, str]:
    """Content -> relative path of the given files below `root` (the contents must differ)."""
    result: dict[bytes, str] = {}
    for relative in relative_paths:
        content = (root / relative).read_bytes()
        assert content not in result, f"{relative} has the same content as {result.get(content)}"
        result[content] = relative
    return result
