"""The compressed bundle that carries uploads, downloads and conversion replies.

Layout (all integers 32-bit big-endian, signed):

    version (1)
    then, back to back until the end of the data:
        length L of the compressed data, record id, L bytes of a zlib stream

Record 0 holds JSON text; every other record the bytes of one file.

This is the stand-in service's own reading and writing of the format, written
from the wire layout alone so that the end-to-end tests check the client
against an independent implementation. It also makes the damaged bundles that
the tests feed to the client.
"""

from __future__ import annotations

import json
import struct
import zlib
from typing import Iterable, Sequence

VERSION = 1

_U32 = struct.Struct(">i")


class BundleError(ValueError):
    """The data is not a well-formed bundle."""


def _int(value: int) -> bytes:
    return _U32.pack(value)


def encode_record(record_id: int, content: bytes, *, level: int = -1) -> bytes:
    """One record: length, id and the zlib stream of the content."""
    compressed = zlib.compress(bytes(content), level)
    return _int(len(compressed)) + _int(record_id) + compressed


def encode(records: Iterable[tuple[int, bytes]], *, version: int = VERSION) -> bytes:
    """A bundle of the given (id, content) records, in the given order."""
    parts = [_int(version)]
    for record_id, content in records:
        parts.append(encode_record(record_id, content))
    return b"".join(parts)


def json_bytes(value) -> bytes:
    """Compact UTF-8 JSON text, as the service writes record 0."""
    return json.dumps(value, ensure_ascii=False, separators=(",", ":")).encode("utf-8")


def encode_with_json(head, files: Sequence[tuple[int, bytes]] = ()) -> bytes:
    """A bundle whose record 0 is the JSON of `head`, followed by the file records."""
    return encode([(0, json_bytes(head)), *files])


def decode(data: bytes) -> list[tuple[int, bytes]]:
    """All records of a bundle, in the order they appear (duplicates kept).

    Raises BundleError for a short header, a negative length, a length that runs
    past the end, and data that is not one complete zlib stream. Bytes after
    the end of a record's zlib stream inside its declared length are ignored,
    as zlib's one-shot `uncompress` does.
    """
    data = bytes(data)
    if len(data) < 4:
        raise BundleError(f"bundle of {len(data)} bytes has no version field")
    pos = 4
    records: list[tuple[int, bytes]] = []
    while pos < len(data):
        if len(data) - pos < 8:
            raise BundleError(f"record header at offset {pos} is cut short")
        (length,) = _U32.unpack_from(data, pos)
        (record_id,) = _U32.unpack_from(data, pos + 4)
        pos += 8
        if length < 0:
            raise BundleError(f"record {record_id} has negative length {length}")
        if len(data) - pos < length:
            raise BundleError(
                f"record {record_id} declares {length} bytes but only {len(data) - pos} remain")
        chunk = data[pos:pos + length]
        pos += length
        inflater = zlib.decompressobj()
        try:
            content = inflater.decompress(chunk)
        except zlib.error as exc:
            raise BundleError(f"record {record_id} holds damaged zlib data: {exc}") from exc
        if not inflater.eof:
            raise BundleError(f"record {record_id} holds a truncated zlib stream")
        records.append((record_id, content))
    return records


def version_of(data: bytes) -> int:
    """The version field of a bundle."""
    if len(data) < 4:
        raise BundleError("no version field")
    return _U32.unpack_from(data, 0)[0]


def decode_map(data: bytes) -> dict[int, bytes]:
    """Records by id; a later record with the same id replaces the earlier one."""
    return dict(decode(data))


def decode_head(data: bytes):
    """(parsed record-0 JSON, map of all records). Raises BundleError when record 0 is
    missing or is not JSON."""
    records = decode_map(data)
    if 0 not in records:
        raise BundleError("bundle has no record 0")
    try:
        head = json.loads(records[0].decode("utf-8"))
    except (UnicodeDecodeError, ValueError) as exc:
        raise BundleError(f"record 0 is not JSON: {exc}") from exc
    return head, records


# --- damaged bundles for the client's error paths ---------------------------------------

def malformed_truncated_header() -> bytes:
    """Fewer than 4 bytes: not even the version field."""
    return b"\x00\x00"


def malformed_cut_record_header(good: bytes | None = None, extra: int = 5) -> bytes:
    """A valid bundle followed by 1 to 7 stray bytes (a record header cut short)."""
    assert 1 <= extra <= 7
    base = good if good is not None else encode_with_json({"files": []})
    return base + b"\x00" * extra


def malformed_negative_length() -> bytes:
    """A record whose length field is 0x80000000."""
    return _int(VERSION) + b"\x80\x00\x00\x00" + _int(0) + b"\x00" * 16


def malformed_oversized_length() -> bytes:
    """A record declaring more bytes than the data holds."""
    compressed = zlib.compress(b'{"files":[]}')
    return _int(VERSION) + _int(len(compressed) + 1000) + _int(0) + compressed


def malformed_zero_length() -> bytes:
    """A record of length 0: no zlib stream at all."""
    return _int(VERSION) + _int(0) + _int(0)


def malformed_damaged_zlib() -> bytes:
    """A record whose data is not a zlib stream."""
    junk = b"this is not zlib data"
    return _int(VERSION) + _int(len(junk)) + _int(0) + junk


def malformed_truncated_zlib() -> bytes:
    """A record whose zlib stream stops before its end."""
    compressed = zlib.compress(b'{"projectId":"p","files":[]}')[:-6]
    return _int(VERSION) + _int(len(compressed)) + _int(0) + compressed


def missing_record0(files: Sequence[tuple[int, bytes]] = ((1, b"content"),)) -> bytes:
    """A well-formed bundle without record 0."""
    return encode(files)


def record0_not_json(text: bytes = b"this is not JSON {") -> bytes:
    """A well-formed bundle whose record 0 is not JSON."""
    return encode([(0, text)])


def record0_wrong_shape() -> bytes:
    """A well-formed bundle whose record 0 is JSON but no project description."""
    return encode([(0, json_bytes({"unexpected": True}))])
