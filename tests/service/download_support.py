"""Download scenarios for the stand-in service (tests/service/standin.py).

The built-in service already answers `GET /v2/download` with a bundle of the
project (record 0 the description, record N the bytes of the entry with
appendId N), answers conversions, and stores uploads into the project, so a
download after an upload replays what was uploaded. This module adds the
projects and the damaged replies that the download tests use:

    android_project()          en (source), de, sr-Latn and pt-BR; one Android
                               strings.xml under res/values in all four
    serve_snapshot(s, edit)    answers /v2/download with the project's bundle after
                               edit(description, records) has changed it (both may
                               be changed in place; edit may return new records)
    without_record(append_id)  an edit that drops one file record
    serve_bytes(s, data)       answers /v2/download with these bytes (garbage,
                               bundles without record 0, ...)
    big_project(count, size)   a project of `count` files of about `size` bytes in
                               one language besides the source (the benchmark's)

Everything here is standard library only and shares no code with the client.
"""

from __future__ import annotations

import random
from typing import Callable, Optional

try:
    from . import bundle as bundle_codec
    from .standin import Language, Project, Reply, ServiceFile, StandIn
except ImportError:  # loaded as a top-level module
    import bundle as bundle_codec  # type: ignore
    from standin import Language, Project, Reply, ServiceFile, StandIn  # type: ignore

ANDROID_SOURCE = (b'<?xml version="1.0" encoding="utf-8"?>\n<resources>\n'
                  b'    <string name="hello">Hello</string>\n</resources>\n')


def android_strings(text: str) -> bytes:
    return ('<?xml version="1.0" encoding="utf-8"?>\n<resources>\n'
            f'    <string name="hello">{text}</string>\n</resources>\n').encode("utf-8")


def android_project() -> Project:
    """en (source), de, sr-Latn and pt-BR; res/values/strings.xml in each."""
    project = Project()
    project.languages = [
        Language("en", 1, "English", "English", is_source=True),
        Language("de", 2, "Deutsch", "German"),
        Language("sr-Latn", 3, "Srpski", "Serbian (Latin)", plural_js="n%10==1 && n%100!=11 ? 'one' : 'other'"),
        Language("pt-BR", 4, "Portugu\u00eas (Brasil)", "Portuguese (Brazil)", plural_js="n > 1"),
    ]
    project.files = [ServiceFile("f-android", "strings.xml", path="res/values", types=["android"], contents={
        "en": ANDROID_SOURCE,
        "de": android_strings("Hallo"),
        "sr-Latn": android_strings("Zdravo \u0111ak"),
        "pt-BR": android_strings("Ol\u00e1"),
    })]
    return project


Edit = Callable[[dict, list], Optional[list]]


def serve_snapshot(standin: StandIn, edit: Edit) -> None:
    """Answers every download with the project's current bundle, changed by `edit`."""

    def answer(_request) -> Reply:
        description, records = standin.project.snapshot()
        changed = edit(description, records)
        return Reply.bundle(description, changed if changed is not None else records)

    standin.reply("GET", "/v2/download", answer)


def without_record(append_id: int) -> Edit:
    def edit(_description: dict, records: list) -> list:
        return [(rid, data) for rid, data in records if rid != append_id]

    return edit


def serve_bytes(standin: StandIn, data: bytes, status: int = 200) -> None:
    standin.reply("GET", "/v2/download", Reply(status=status, body=data))


def big_project(count: int, size: int, seed: int = 7) -> Project:
    """`count` JSON files of about `size` bytes each in de, plus an empty en source entry each.

    The contents are pseudo-random words, so they compress about as well as real
    translation files do.
    """
    rng = random.Random(seed)
    words = ["alpha", "beta", "gamma", "delta", "label", "title", "button", "cancel", "save",
             "Speichern", "Abbrechen", "Einstellungen", "\u00dcbersicht", "Fehler", "Hilfe"]
    project = Project()
    project.languages = [Language("en", 1, "English", "English", is_source=True),
                         Language("de", 2, "Deutsch", "German")]
    for index in range(count):
        parts, length = ["{"], 1
        key = 0
        while length < size:
            item = f'"k{key}": "{" ".join(rng.choice(words) for _ in range(rng.randint(2, 8)))}",\n'
            parts.append(item)
            length += len(item)
            key += 1
        parts.append('"end": ""}\n')
        content = "".join(parts).encode("utf-8")
        project.files.append(ServiceFile(f"f{index}", f"file{index}.json", path=f"locales/part{index % 50}",
                                         contents={"de": content}))
    return project


def malformed_replies() -> dict:
    """Damaged download replies by name, for the error paths."""
    return {
        "garbage": b"\x13\x37 this is not a bundle at all \xff\xfe" * 4,
        "truncated": bundle_codec.malformed_truncated_zlib(),
        "no-record-0": bundle_codec.missing_record0(),
        "record-0-not-json": bundle_codec.record0_not_json(),
        "record-0-wrong-shape": bundle_codec.record0_wrong_shape(),
    }
