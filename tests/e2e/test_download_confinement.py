"""Where a download writes when links stand on the way, and how many folders it can write under a low limit of
open files.

The download folder the user chose holds what lies under it, whether it is a link or not and wherever it leads.
A link inside the project is followed as the system follows it, ".." after it included, and an absolute link
that leads back into the project by another spelling is the project. A loop of links is a file that cannot be
opened, not a way out. A target is judged by the folder it ends in: its way may leave the download folder (or the
working directory) and come back, and what ends inside either is written; what ends outside both, or passes
through a missing folder outside both, is refused. Folders are held open within a budget of descriptors: a run
under a low limit writes every folder, in both modes."""

from __future__ import annotations

import os
import re
import resource
import shutil
import subprocess

import pytest

from download_helpers import NOBODY, download, files_under, reachable_by_nobody, run_as_nobody, write_config
from preload_helpers import build_preload
from service.download_support import android_project, android_strings, big_project

MODES = {"one-by-one": [], "quiet": ["-q"]}
ANDROID_RULE = {"output": "${langAndroidRes}/${file}"}
ANDROID_FILES = {
    "de/strings.xml": android_strings("Hallo"),
    "b+sr+Latn/strings.xml": android_strings("Zdravo \u0111ak"),
    "pt-rBR/strings.xml": android_strings("Ol\u00e1"),
}


def run_download(standin, project, *args, open_files=None):
    """Runs the download in project; with open_files, under that limit of open files (soft and hard)."""
    env = {k: v for k, v in os.environ.items() if "proxy" not in k.lower()}
    env["_PARLENTO_QUIET"] = "1"

    def limit():
        resource.setrlimit(resource.RLIMIT_NOFILE, (open_files, open_files))

    return subprocess.run([os.environ["PARLENTO_BIN"], "download", "-u", standin.url, *args], cwd=project, env=env,
                          capture_output=True, text=True, timeout=120, preexec_fn=limit if open_files else None)


def linked_folder(layout, tmp_path, project):
    """Makes the download folder a link of the given layout; returns its name and where it leads."""
    if layout == "absolute, outside the project":
        destination = tmp_path / "elsewhere" / "out"
        destination.mkdir(parents=True)
        (project / "out").symlink_to(destination, target_is_directory=True)
        return "out", destination
    destination = tmp_path / "shared" / "locales"
    destination.mkdir(parents=True)
    (project / "locales").symlink_to("../shared/locales", target_is_directory=True)
    return "locales", destination


@pytest.mark.parametrize("layout", ["absolute, outside the project", "relative, beside the project"])
def test_a_download_folder_that_is_a_link_is_written_through(standin, tmp_path, layout):
    standin.project = android_project()
    for mode, args in MODES.items():
        project = tmp_path / mode / "project"
        project.mkdir(parents=True)
        name, destination = linked_folder(layout, tmp_path / mode, project)
        write_config(project, {"folder": name, "files": [ANDROID_RULE]})
        simulated = run_download(standin, project, "-s", *args)
        assert (simulated.returncode, simulated.stderr) == (0, ""), simulated
        assert files_under(destination) == {}
        result = run_download(standin, project, *args)
        assert (result.returncode, result.stderr) == (0, ""), result
        assert "Done." in result.stdout
        if not args:
            assert f"Writing file {name}/de/strings.xml..." in result.stdout
        assert files_under(destination) == ANDROID_FILES, mode
        assert set(files_under(project)) == {"parlento.json"}


def one_file(standin, path, name):
    standin.project = big_project(1, 200)
    standin.project.files[0].path = path
    standin.project.files[0].name = name
    return standin.project.files[0].contents["de"]


def test_dot_dot_after_a_link_is_taken_where_the_link_leads(standin, tmp_path):
    """`l/../parlento.json` with l -> sub/deep is sub/parlento.json to the system; the project's own
    configuration stays as it is."""
    content = one_file(standin, "l/..", "parlento.json")
    for mode, args in MODES.items():
        project = tmp_path / mode
        (project / "sub/deep").mkdir(parents=True)
        (project / "l").symlink_to("sub/deep", target_is_directory=True)
        config = write_config(project, {"files": [{"output": "${path}/${file}"}]}).read_bytes()
        result = run_download(standin, project, *args)
        assert (result.returncode, result.stderr) == (0, ""), result
        assert (project / "sub/parlento.json").read_bytes() == content, mode
        assert (project / "parlento.json").read_bytes() == config, mode


@pytest.mark.parametrize("link", ["absolute, through a linked path", "relative, by the project's name"])
def test_a_link_that_leads_back_into_the_project_by_another_way_is_followed(standin, tmp_path, link):
    """a -> <tmp>/logical/<project>/real-a, where logical -> phys; or a -> ../<project>/real-a: another text, the
    same folder."""
    content = one_file(standin, "a", "x.json")
    (tmp_path / "logical").symlink_to("phys", target_is_directory=True)
    for mode, args in MODES.items():
        project = tmp_path / "phys" / mode
        (project / "real-a").mkdir(parents=True)
        if link.startswith("absolute"):
            (project / "a").symlink_to(tmp_path / "logical" / mode / "real-a", target_is_directory=True)
        else:
            (project / "a").symlink_to(f"../{mode}/real-a", target_is_directory=True)
        write_config(project, {"files": [{"output": "${path}/${file}"}]})
        for simulate in (["-s"], []):
            result = run_download(standin, project, *simulate, *args)
            assert (result.returncode, result.stderr) == (0, ""), result
        assert files_under(project / "real-a") == {"x.json": content}, mode


def test_a_loop_of_links_cannot_be_opened(standin, tmp_path):
    one_file(standin, "l1", "x.json")
    for mode, args in MODES.items():
        project = tmp_path / mode
        project.mkdir()
        (project / "l1").symlink_to("l2")
        (project / "l2").symlink_to("l1")
        write_config(project, {"files": [{"output": "${path}/${file}"}]})
        for simulate in (["-s"], []):
            result = run_download(standin, project, *simulate, *args)
            assert result.returncode == 90, result
            assert result.stderr == "\nCannot open file ./l1/x.json.\n\nCAUSE: Too many levels of symbolic links\n"
        assert set(files_under(project)) == {"parlento.json"}


def many_folders(standin, count, per_folder=1):
    standin.project = big_project(count * per_folder, 100)
    for index, service_file in enumerate(standin.project.files):
        service_file.path, service_file.name = f"dir{index // per_folder:04d}", f"f{index % per_folder}.json"
    return {f"{service_file.path}/{service_file.name}": service_file.contents["de"]
            for service_file in standin.project.files}


@pytest.mark.parametrize("mode, open_files, folders, per_folder, existing", [
    ("one-by-one", 256, 300, 1, False),
    ("quiet", 256, 300, 1, False),
    ("one-by-one", 128, 100, 1, True),
    ("quiet", 128, 100, 1, True),
    ("one-by-one", 38, 30, 20, False),
    ("quiet", 38, 30, 20, False),
    ("quiet", 256, 246, 6, True),
], ids=["one-by-one-256-new-folders", "quiet-256-new-folders", "one-by-one-128-existing-folders",
        "quiet-128-existing-folders", "one-by-one-38-shared-folders", "quiet-38-shared-folders",
        "quiet-256-existing-shared-folders"])
def test_a_low_limit_of_open_files_still_writes_every_folder(standin, tmp_path, mode, open_files, folders,
                                                             per_folder, existing):
    expected = many_folders(standin, folders, per_folder)
    project = tmp_path / "project"
    project.mkdir()
    write_config(project, {"files": [{"output": "${path}/${file}"}]})
    if existing:
        for name in expected:
            (project / name).parent.mkdir(exist_ok=True)
            (project / name).write_bytes(b"old")
    result = run_download(standin, project, *MODES[mode], open_files=open_files)
    assert (result.returncode, result.stderr) == (0, ""), result
    assert files_under(project) == {"parlento.json": (project / "parlento.json").read_bytes(), **expected}


# Where a target ends decides, not the way to it. With the download folder "out" (or "pub") inside the working
# directory "proj", or an absolute download folder "ext" beside it: the files each case writes (relative to the
# folder that holds both), or the target that is refused. Links are made before the run (name -> text).
EXT = "<ext>"
CONTENT = b'{"hello": "Hallo"}\n'
METADATA_FILES = {"proj/meta.json", "proj/pub/m.json"}
ENDS_INSIDE = {
    "reply path ../common": ({"folder": "out", "files": "${path}/${file}"}, "../common", {},
                             ["proj/common/x.json"]),
    "output ../strings": ({"folder": "out", "files": "../strings/${file}"}, "", {}, ["proj/strings/x.json"]),
    "metadata ../meta.json": ({"folder": "out", "files": "${lang}/${file}", "metadataFileJson": "../meta.json"}, "",
                              {}, ["proj/meta.json", "proj/out/de/x.json"]),
    "link to a sibling": ({"folder": "out", "files": "common/${lang}.json"}, "", {"proj/out/common": "../common"},
                          ["proj/common/de.json"]),
    "out of pub and back": ({"folder": "pub", "files": "../pub/i18n/${lang}.json"}, "", {},
                            ["proj/pub/i18n/de.json"]),
    "below pub, out and back": ({"folder": "pub", "files": "sub/../../pub/sub/${lang}.json"}, "", {},
                                ["proj/pub/sub/de.json"]),
    "metadata ../pub/m.json": ({"folder": "pub", "files": "${lang}.json", "metadataFileJson": "../pub/m.json"}, "",
                               {}, ["proj/pub/de.json", "proj/pub/m.json"]),
    "absolute folder, out and back": ({"folder": EXT, "files": "../ext/b/${lang}.json"}, "", {}, ["ext/b/de.json"]),
    "the project by its name": ({"files": "../proj/${lang}.json"}, "", {}, ["proj/de.json"]),
}
ENDS_OUTSIDE = {
    "beside the project": ({"folder": "out", "files": "../../${lang}.json"}, {}, "out/../../de.json"),
    "through a missing folder outside": ({"folder": EXT, "files": "../gone/../ext/${lang}.json"}, {},
                                         "<ext>/../gone/../ext/de.json"),
    "a deeper link leading out": ({"folder": "out", "files": "a/b/${lang}.json"}, {"proj/out/a/b": "<base>/elsewhere"},
                                  "out/a/b/de.json"),
    "absolute, beside the download folder": ({"folder": EXT, "files": "../elsewhere/${lang}.json"}, {},
                                             "<ext>/../elsewhere/de.json"),
}


def confined_layout(standin, base, download_section, path, links):
    """Makes proj (the working directory) with out and pub, ext and elsewhere beside it, and the links; returns
    the project folder. The reply holds x.json in de, at path."""
    standin.project = big_project(1, 50)
    standin.project.files[0].path, standin.project.files[0].name = path, "x.json"
    standin.project.files[0].contents["de"] = CONTENT
    project = base / "proj"
    for folder in ("proj/out/a", "proj/pub", "proj/common", "ext", "elsewhere"):
        (base / folder).mkdir(parents=True)
    for name, text in links.items():
        (base / name).symlink_to(text.replace("<base>", str(base)), target_is_directory=True)
    section = dict(download_section)
    if section.get("folder") == EXT:
        section["folder"] = str(base / "ext")
    write_config(project, section)
    return project


def written_under(base):
    return {name for name in files_under(base) if name != "proj/parlento.json"}


@pytest.mark.parametrize("case", ENDS_INSIDE)
@pytest.mark.parametrize("mode", MODES)
def test_a_target_that_ends_inside_is_written_whatever_way_it_takes(standin, tmp_path, mode, case):
    section, path, links, written = ENDS_INSIDE[case]
    project = confined_layout(standin, tmp_path, section, path, links)
    simulated = run_download(standin, project, "-s", *MODES[mode])
    assert (simulated.returncode, simulated.stderr) == (0, ""), simulated
    assert written_under(tmp_path) == set()
    result = run_download(standin, project, *MODES[mode])
    assert (result.returncode, result.stderr) == (0, ""), result
    assert written_under(tmp_path) == set(written)
    assert all(files_under(tmp_path)[name] == CONTENT for name in set(written) - METADATA_FILES)


@pytest.mark.parametrize("case", ENDS_OUTSIDE)
@pytest.mark.parametrize("mode", MODES)
def test_a_target_that_ends_outside_both_allowed_folders_is_refused(standin, tmp_path, mode, case):
    section, links, shown = ENDS_OUTSIDE[case]
    project = confined_layout(standin, tmp_path, section, "", links)
    before = sorted(str(p.relative_to(tmp_path)) for p in tmp_path.rglob("*"))
    shown = shown.replace("<ext>", str(tmp_path / "ext"))
    folder = section["folder"].replace(EXT, str(tmp_path / "ext"))
    for simulate in (["-s"], []):
        result = run_download(standin, project, *simulate, *MODES[mode])
        assert result.returncode == 40, result
        assert result.stderr == (f"\nThe target file `{shown}` lies outside the folder the download may write to. "
                                 "Nothing was written to it.\nIt may write inside the working directory `.` and "
                                 f"the download folder `{folder}`.\n")
        assert "Writing file" not in result.stdout
    assert sorted(str(p.relative_to(tmp_path)) for p in tmp_path.rglob("*")) == before


# The refusal's second line names each allowed folder once: a download folder spelled as the working directory
# (none set, ".", or none with -d) is that folder. Rows: the working directory given with -d (None: none), the
# download section, the target shown and the folders named.
NAMED_ONCE = {
    "no download folder": (None, {"files": "../${lang}.json"}, "./../de.json", "the working directory `.`"),
    "the download folder .": (None, {"folder": ".", "files": "../${lang}.json"}, "./../de.json",
                              "the working directory `.`"),
    "-d, no download folder": ("proj", {"files": "../${lang}.json"}, "proj/../de.json",
                               "the working directory `proj`"),
    "-d and a download folder": ("proj", {"folder": "out", "files": "../../${lang}.json"}, "proj/out/../../de.json",
                                 "the working directory `proj` and the download folder `proj/out`"),
}


@pytest.mark.parametrize("case", NAMED_ONCE)
@pytest.mark.parametrize("mode", MODES)
def test_the_refusal_names_each_allowed_folder_once(parlento, standin, tmp_path, mode, case):
    working, section, shown, folders = NAMED_ONCE[case]
    project = confined_layout(standin, tmp_path, section, "", {})
    before = sorted(str(p.relative_to(tmp_path)) for p in tmp_path.rglob("*"))
    where = {"cwd": tmp_path, "args": ["-d", working]} if working else {"cwd": project, "args": []}
    for simulate in (["-s"], []):
        result = download(parlento, standin, *where["args"], *simulate, *MODES[mode], cwd=where["cwd"])
        assert (result.status, result.stderr) == (
            40, f"\nThe target file `{shown}` lies outside the folder the download may write to. "
                "Nothing was written to it.\nIt may write inside " + folders + ".\n"), result
    assert sorted(str(p.relative_to(tmp_path)) for p in tmp_path.rglob("*")) == before


# A run from a working directory that was removed (`cd x && rm -rf ../x`), the configuration named by an absolute
# path. The removed folder holds nothing: a relative target that stays in it fails as the system fails it, one
# that climbs out of it (the system still finds its old parent) is outside, and an absolute download folder keeps
# its own files in. The way out leads to a folder of this test's own, found from the root, so a run that escapes
# writes there and nowhere else. Rows: download folder ("." or absolute), the reply's path with <escape> for that
# folder's path from the root and <up> for enough ".." to reach the root, then the exit code and the first line of
# standard error (the system's cause follows a failure to open), or the files written below the download folder.
REFUSED = ("The target file `<folder>/<up><escape>/x.json` lies outside the folder the download may write to. "
           "Nothing was written to it.\nIt may write inside the working directory `.`")
REMOVED = {
    "relative folder, path from the root": (".", "<escape>", 90, "Cannot open file ./<escape>/x.json."),
    "relative folder, climbing to the root": (".", "<up><escape>", 40, REFUSED + "."),
    "absolute folder, climbing to the root": ("<ext>", "<up><escape>", 40,
                                              REFUSED + " and the download folder `<folder>`."),
    "absolute folder, path below it": ("<ext>", "<escape>", 0, {"<escape>/x.json"}),
}


@pytest.mark.parametrize("case", REMOVED)
@pytest.mark.parametrize("mode", MODES)
def test_a_removed_working_directory_holds_nothing(standin, tmp_path, mode, case):
    folder, path, status, expected = REMOVED[case]
    escape = tmp_path / "escaped"
    ext = tmp_path / "ext"
    ext.mkdir()
    texts = {"<folder>": folder, "<escape>": str(escape).lstrip("/"), "<up>": "../" * (len(ext.parts) + 2),
             "<ext>": str(ext)}

    def filled(text):
        for key, value in texts.items():
            text = text.replace(key, value)
        return text

    standin.project = big_project(1, 50)
    standin.project.files[0].path, standin.project.files[0].name = filled(path), "x.json"
    standin.project.files[0].contents["de"] = CONTENT
    config = write_config(tmp_path, {"folder": filled(folder), "files": "${path}/${file}"})
    gone = tmp_path / "gone"
    gone.mkdir()
    env = {k: v for k, v in os.environ.items() if "proxy" not in k.lower()}
    env["_PARLENTO_QUIET"] = "1"
    result = subprocess.run([os.environ["PARLENTO_BIN"], "download", "-u", standin.url, "-c", str(config),
                             *MODES[mode]], cwd=gone, env=env, capture_output=True, text=True, timeout=120,
                            preexec_fn=lambda: os.rmdir(os.getcwd()))
    assert not gone.exists()
    written = files_under(escape) if escape.exists() else {}
    shutil.rmtree(escape, ignore_errors=True)
    assert written == {}, result
    if status == 0:
        assert (result.returncode, result.stderr) == (0, ""), result
        assert files_under(ext) == {filled(name): CONTENT for name in expected}
        return
    assert files_under(ext) == {}
    assert result.returncode == status, result
    if status == 40:
        assert result.stderr == f"\n{filled(expected)}\n"
    else:
        first, cause = result.stderr.removeprefix("\n").split("\n\n")
        assert first == filled(expected)
        assert re.fullmatch(r"CAUSE: [A-Z][^\n]+\n", cause), cause


# Folders another user owns, that the user who downloads may search but not read: on the way to the target's
# folder (0711), or the target's folder itself, where files may also be made (0733). Rows: the folders made (name,
# mode; root owns those with a mode, the user the others), the reply's path.
SEARCH_ONLY = {
    "on the way": ({"locked": 0o711, "locked/open": None}, "locked/open"),
    "on the way, left by ..": ({"locked": 0o711, "locked/open": None}, "locked/open/../../up"),
    "the target's folder": ({"drop": 0o733}, "drop"),
}


@pytest.mark.parametrize("case", SEARCH_ONLY)
@pytest.mark.parametrize("mode", MODES)
def test_a_folder_that_may_be_searched_but_not_read_is_passed_through(standin, mode, case):
    if os.geteuid() != 0:
        pytest.skip("running the client as another user needs root")
    folders, path = SEARCH_ONLY[case]
    one_file(standin, path, "x.json")
    content = standin.project.files[0].contents["de"]
    with reachable_by_nobody("parlento-search-only-") as (base, binary):
        project = base / "project"
        project.mkdir()
        write_config(project, {"files": [{"output": "${path}/${file}"}]})
        os.chown(project, NOBODY, NOBODY)
        for name, folder_mode in folders.items():
            (project / name).mkdir()
            if folder_mode is None:
                os.chown(project / name, NOBODY, NOBODY)
            else:
                os.chmod(project / name, folder_mode)
        for simulate in (["-s"], []):
            result = run_as_nobody(binary, ["download", "-u", standin.url, *simulate, *MODES[mode]], project)
            assert (result.returncode, result.stderr) == (0, ""), result
        target = project / os.path.normpath(path) / "x.json"
        assert target.read_bytes() == content
        assert target.stat().st_uid == NOBODY


# A target whose last part is no file name: said to name a folder, refused as a target outside is (exit code 40),
# in a simulated run too, and nothing is made.
@pytest.mark.parametrize("output", ["${lang}/.", "x/..", "${lang}/../.."])
@pytest.mark.parametrize("mode", MODES)
def test_a_target_that_names_a_folder_is_said_to_name_one(standin, tmp_path, mode, output):
    one_file(standin, "", "x.json")
    write_config(tmp_path, {"files": [{"output": output}]})
    shown = "./" + output.replace("${lang}", "de")
    for simulate in (["-s"], []):
        result = run_download(standin, tmp_path, *simulate, *MODES[mode])
        assert (result.returncode, result.stderr) == (
            40, f"\nThe target file `{shown}` names a folder, not a file. Nothing was written to it.\n"), result
        assert "Writing file" not in result.stdout
    assert set(files_under(tmp_path)) == {"parlento.json"}
    assert [p.name for p in tmp_path.iterdir()] == ["parlento.json"]


# A folder the user names with a tab, as the working directory (-d) or the download folder: the control-character
# rule is for the names a target is built from below it, so every file is written; a tab in such a name is
# still refused. Rows: options, download section, the file's name, the file written or the refusal.
TABBED = {
    "working directory": (["-d", "t\tx"], {"files": "${lang}/${file}"}, "x.json", "t\tx/de/x.json", None),
    "download folder": ([], {"folder": "t\tx", "files": "${lang}/${file}"}, "x.json", "t\tx/de/x.json", None),
    "tab below the download folder": ([], {"folder": "t\tx", "files": "${lang}/${file}"}, "a\tb.json", None,
                                      "The target file `t\\u0009x/de/a\\u0009b.json` holds a control character. "
                                      "Nothing was written to it."),
}


@pytest.mark.parametrize("case", TABBED)
@pytest.mark.parametrize("mode", MODES)
def test_a_tab_in_the_users_own_folder_is_no_control_character_of_a_target(standin, tmp_path, mode, case):
    args, section, name, written, refusal = TABBED[case]
    one_file(standin, "", name)
    content = standin.project.files[0].contents["de"]
    (tmp_path / "t\tx").mkdir()
    write_config(tmp_path / "t\tx" if args else tmp_path, section)
    for simulate in (["-s"], []):
        result = run_download(standin, tmp_path, *args, *simulate, *MODES[mode])
        assert (result.returncode, result.stderr) == ((40, f"\n{refusal}\n") if refusal else (0, "")), result
    files = {name: data for name, data in files_under(tmp_path).items() if not name.endswith("parlento.json")}
    assert files == ({written: content} if written else {})


@pytest.mark.parametrize("mode", MODES)
def test_a_link_that_cannot_be_read_fails_with_its_own_cause(standin, tmp_path, tmp_path_factory, mode):
    """A link on the way whose text cannot be read is not taken for a file that is no folder: the run ends with
    the reason the system gave for the link, and nothing is written."""
    library = build_preload(tmp_path_factory, "unreadable_links")
    one_file(standin, "l", "x.json")
    (tmp_path / "sub").mkdir()
    (tmp_path / "l").symlink_to("sub", target_is_directory=True)
    write_config(tmp_path, {"files": [{"output": "${path}/${file}"}]})
    env = {k: v for k, v in os.environ.items() if "proxy" not in k.lower()}
    env.update({"_PARLENTO_QUIET": "1", "LD_PRELOAD": library, "UNREADABLE_LINK": "l"})
    result = subprocess.run([os.environ["PARLENTO_BIN"], "download", "-u", standin.url, *MODES[mode]],
                            cwd=tmp_path, env=env, capture_output=True, text=True, timeout=120)
    assert (result.returncode, result.stderr) == (
        90, "\nCannot open file ./l/x.json.\n\nCAUSE: Input/output error\n"), result
    assert set(files_under(tmp_path)) == {"parlento.json"}
