"""End-to-end checks of `parlento upload` against careless projects: a batch whose found files
are all skipped, and folder links that multiply the paths to one folder."""

from __future__ import annotations

import os

import pytest

from service.standin import Reply
from upload_helpers import configure, upload
ALL_SKIPPED = "No files to upload: every file found was skipped."


@pytest.mark.parametrize("files", [
    pytest.param([{"pattern": "locales/*.json", "lang": "${autodetectLang}", "conditions": ["equals:${autodetectLang},xx"]}],
                 id="conditions"),
    pytest.param([{"pattern": "src/**", "lang": "${autodetectLang}", "path": "${autodetectPath}"}],
                 id="failed-detection"),
    pytest.param([{"pattern": "locales/*.json", "lang": "${autodetectLang}", "conditions": ["equals:${autodetectLang},xx"]},
                  {"pattern": "src/**", "lang": "${autodetectLang}"}],
                 id="both"),
])
def test_a_batch_whose_found_files_are_all_skipped_is_not_posted(parlento, standin, fixture_copy, workdir, files):
    fixture_copy("upload_json")
    configure(workdir, files, deprecateMissing=True)
    result = upload(parlento, standin)
    assert result.status == 2, result
    assert result.stderr == ""
    assert result.stdout.count("Skipping; ") >= 1
    assert result.stdout.endswith(f"\n\n{ALL_SKIPPED}\n\n"), result.stdout
    assert "Done." not in result.stdout
    assert standin.find("/v2", "POST") == []
    # The run ends before the service is asked anything.
    assert standin.requests == []


def test_quiet_prints_nothing_when_every_file_is_skipped(parlento, standin, fixture_copy, workdir):
    fixture_copy("upload_json")
    configure(workdir, [{"pattern": "locales/*.json", "lang": "en", "conditions": ["equals:${autodetectLang},xx"]}])
    result = upload(parlento, standin, "-q")
    assert result.status == 2, result
    assert (result.stdout, result.stderr) == ("", "")
    assert standin.requests == []


def test_one_accepted_file_among_skipped_ones_is_uploaded(parlento, standin, fixture_copy, workdir):
    fixture_copy("upload_json")
    configure(workdir, [{"pattern": "locales/*.json", "lang": "${autodetectLang}", "path": "locales",
                         "conditions": ["equals:${autodetectLang},en"]}])
    result = upload(parlento, standin)
    assert result.status == 0, result
    assert ALL_SKIPPED not in result.stdout
    [post] = standin.find("/v2", "POST")
    assert [entry["lang"] for entry in post.bundle_json["files"]] == ["en"]


def test_a_link_chain_without_a_loop_ends_the_upload_naming_the_folder(parlento, standin, fixture_copy, workdir):
    # 24 folders, each with two links to the next: 2^23 paths to one file.
    fixture_copy("upload_json")
    depth = 24
    chain = workdir / "chain"
    for level in range(depth):
        (chain / f"d{level}").mkdir(parents=True)
    (chain / f"d{depth - 1}" / "en.json").write_text('{"a": "b"}')
    for level in range(depth - 1):
        os.symlink(f"../d{level + 1}", chain / f"d{level}" / "a")
        os.symlink(f"../d{level + 1}", chain / f"d{level}" / "b")
    configure(workdir, [{"pattern": "chain/d0/**.json", "lang": "en"}])

    result = upload(parlento, standin, timeout=20)
    assert result.status == 30, result
    assert result.stdout == ""
    message = result.stderr.strip("\n")
    prefix = "The folder `./chain/d0/"
    assert message.startswith(prefix), message
    named = message[len("The folder `"):message.index("`", len(prefix))]
    assert os.path.samefile(workdir / named, chain / f"d{depth - 1}")
    assert message.endswith("` is reached through more than 8 different paths through links to folders; the upload "
                            "stops here. Check the symbolic links below the upload folder."), message
    assert standin.requests == []


def _swap_in_pipe(workdir):
    os.mkfifo(workdir / "swapped")


def _swap_in_link(workdir):
    os.symlink("../package.json", workdir / "swapped")


# The scan takes locales/en.json as a regular file; while the keys are verified, something else is renamed over
# it. The bundle opens only a regular file, without waiting and without following a link the scan did not follow,
# so a pipe cannot block the upload and a link cannot send another file.
@pytest.mark.parametrize("swap_in", [_swap_in_pipe, _swap_in_link], ids=["named-pipe", "link"])
def test_a_source_file_swapped_after_the_scan_is_not_read(parlento, standin, fixture_copy, workdir, swap_in):
    fixture_copy("upload_json")
    target = workdir / "locales" / "en.json"

    def verify_and_swap(request):
        swap_in(workdir)
        os.rename(workdir / "swapped", target)
        return Reply.text("OK")

    standin.reply("GET", "/v2/verify", verify_and_swap)
    result = upload(parlento, standin, timeout=30)
    assert standin.find("/v2/verify"), result
    assert result.status == 90, result
    assert result.stderr == "\nCannot open file ./locales/en.json.\n"
    assert standin.find("/v2", "POST") == []


# A link the scan itself followed, by a literal pattern or by the wildcard walk, is still read through.
@pytest.mark.parametrize("pattern", ["locales/en.json", "locales/*.json"], ids=["literal", "wildcard"])
def test_a_link_the_scan_followed_is_read_through(parlento, standin, fixture_copy, workdir, pattern):
    fixture_copy("upload_json")
    target = workdir / "locales" / "en.json"
    (workdir / "real-en.json").write_bytes(target.read_bytes())
    target.unlink()
    os.symlink("../real-en.json", target)
    configure(workdir, [{"pattern": pattern, "lang": "${autodetectLang}", "path": "${autodetectPath}"}])
    result = upload(parlento, standin)
    assert result.status == 0, result
    [post] = standin.find("/v2", "POST")
    assert "en" in [entry["lang"] for entry in post.bundle_json["files"]]
