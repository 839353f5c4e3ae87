#!/usr/bin/python3
"""Writes the seed corpus of each fuzz target into fuzz/corpus/<target>/ from the end-to-end fixtures and a few
hand-written inputs. The corpus is committed; run this again after changing the fixtures or the inputs below."""

import pathlib
import shutil
import struct
import zlib

ROOT = pathlib.Path(__file__).resolve().parent.parent
FIXTURES = ROOT / "tests" / "e2e" / "fixtures"
CORPUS = ROOT / "fuzz" / "corpus"


def fixture(relative):
    return (FIXTURES / relative).read_bytes()


CONFIGS = {
    "android": fixture("upload_android/parlento.json"),
    "json": fixture("upload_json/parlento.json"),
    "po": fixture("upload_po/parlento.json"),
    "roundtrip": fixture("download_roundtrip/parlento.json"),
}

FULL_CONFIG = b"""{
  "$schema": "https://parlento.example/schema/parlento.json",
  "writeKey": "w", "readKey": "r", "branch": "${branch|main}",
  "transformations": {"loc": {"source": "${path}", "operations": "substringBeforeLast:.|append:-x"},
                      ":upload:u": "set:x > seen"},
  "upload": {"type": "android", "files": ["res/values/strings.xml",
             {"pattern": "x/*.po", "lang": "${autodetectLang}", "conditions": ["equals:${lang},de|!~startsWith:${path},x"]}],
             "deprecate": "file", "appVersion": 3, "noSourceChanged": "en"},
  "download": {"files": {"output": "out/${lang}.json", "changeExtension": "xml"}, "excludedLangs": "fr",
               "langExpansions": {"de": "${lang}"}},
  "conversion": {"actions": {"type": "json", "output": "conv/${lang}.json", "stop": "yes"}}
}
"""

LENIENT_JSON = b'{upload: {type: json, files: [{pattern: locales/*.json, lang: "${autodetectLang}"}]}, n: -1.5e3, b: true}'


def bundle(records, version=1):
    out = struct.pack(">i", version)
    for record_id, content in records:
        data = zlib.compress(content)
        out += struct.pack(">ii", len(data), record_id) + data
    return out


def write(target, name, content):
    folder = CORPUS / target
    folder.mkdir(parents=True, exist_ok=True)
    (folder / name).write_bytes(content)


def main():
    if CORPUS.exists():
        shutil.rmtree(CORPUS)

    for name, text in CONFIGS.items():
        write("json_reader", name + ".json", text)
    write("json_reader", "strings.json", fixture("download_roundtrip/locales/de.json"))
    write("json_reader", "lenient.json", LENIENT_JSON)
    write("json_reader", "escapes.json", b'["\\u00e9\\ud83d\\ude00\\ud800", "tab\\t", 0, -0.0, 1E+2, null, {}, [[]]]')

    for name, text in CONFIGS.items():
        write("config_loader", name + ".json", text)
    write("config_loader", "full.json", FULL_CONFIG)
    write("config_loader", "parameters.json", b"-p branch:dev\n-p folder:res\n" + FULL_CONFIG.replace(b"out/", b"${folder}/"))
    write("config_loader", "key_file.json", b'-keys\n{"writeKey": "w", "readKey": "r"}')
    write("config_loader", "oversized.json", b"-oversized\n" + CONFIGS["json"])
    write("config_loader", "oversized_key_file.json", b'-keys\n-oversized\n{"writeKey": "w", "readKey": "r"}')

    # Bundle mode (even first byte): four limit bytes, then the bundle.
    de = fixture("download_roundtrip/locales/de.json")
    strings = fixture("upload_android/app/src/main/res/values/strings.xml")
    limits = bytes([0x10, 0x00, 0x10, 0x00])
    write("bundle_reader", "two_records.bin", b"\x00" + limits + bundle([(0, de), (1, strings)]))
    write("bundle_reader", "replaced_record.bin", b"\x00" + limits + bundle([(7, de), (7, b"")]))
    write("bundle_reader", "over_limit.bin", b"\x00" + bytes([0, 0x20, 0, 0x40]) + bundle([(0, strings)]))
    write("bundle_reader", "truncated.bin", b"\x00" + limits + bundle([(0, de)])[:-5])
    # Many tiny records, as a hostile reply sends millions of them; each seed stays within the 4 KiB that the
    # fuzz runs take.
    write("bundle_reader", "many_empty_records.bin",
          b"\x00" + limits + struct.pack(">i", 1) + b"".join(struct.pack(">ii", 8, i) + zlib.compress(b"") for i in range(1, 256)))
    write("bundle_reader", "many_records_under_one_id.bin",
          b"\x00" + bytes([0x10, 0x00, 0x01, 0x00]) + bundle([(3, b"%02d tiny record." % i) for i in range(100)]))
    write("bundle_reader", "tiny_records_then_zero_bytes.bin",
          b"\x00" + limits + bundle([(i, b"") for i in range(100)]) + bytes(2000))
    write("bundle_reader", "tiny_records_and_heads.bin",
          b"\x00" + bytes([0x00, 0x40, 0x10, 0x00]) +
          bundle([(0, b"{" + b" " * 100 + b"}")] + [(i % 7, b"r%d" % i) for i in range(1, 150)] + [(0, b"{}")]))
    # Round-trip mode (odd first byte): record contents separated by 0xFF.
    write("bundle_reader", "round_trip.bin", b"\x01" + de + b"\xff" + strings + b"\xff\xff" + de)

    variables = (b"v file=strings.xml\nv path=res\nv fullPath=res/values-de/strings.xml\n"
                 b"v autodetectLang=de\nv autodetectPath=res/values\nv lang=de\nv types=android\nv sourceLang=en\n")
    write("transformer", "download_rules.txt", b"d\n" + variables +
          b"t ${path}/values-${lang}/${file}\nc equals:${types},android|equals:${lang},${sourceLang}\nc equals:${types},android\n")
    write("transformer", "operations.txt", variables +
          b"r loc=${fullPath}|substringBeforeLast:.|substringAfterLast:/ > leaf|replace:values,x|upperCase|trimEnd:ML\n"
          b"r :upload:eager=${autodetectLang}|set:${lang} > seen|detectLang:android|formatLang:langAndroidRes\n"
          b"r lower=${leaf}|lowerCase|capitalize|prepend:%dollar%|append:${comma}|print:Value:%space%\n"
          b"t ${loc}-${lower}-${seen}\nc !~startsWith:${leaf},STR|~contains:${path},RE\nc containsWord:a b c,b|empty:\n")
    write("transformer", "cycle.txt", b"r a=${b}\nr b=${a}|append:x\nt ${a}\n")

    patterns = [
        (b"app/src/main/res/values-*/strings.xml", b"app/src/main/res/values-b+sr+Latn"),
        (b"public/locales/*/strings.json", b"public/locales/pt-BR"),
        (b"ios/App/*.lproj/Localizable.strings", b"ios/App/zh-Hans.lproj"),
        (b"locale/**/?*.po", b"locale/LC_MESSAGES/pt_BR.po"),
        (b"res\\values-*\\strings.xml", b"src/main/res/values-pt-rBR"),
    ]
    for index, (pattern, path) in enumerate(patterns):
        write("language_detector", "pattern%d.txt" % index, pattern + b"\n" + path)


if __name__ == "__main__":
    main()
