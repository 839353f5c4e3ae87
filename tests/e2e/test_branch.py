"""End-to-end tests of the `branch` group's changes and listing: requests, keys, printed lines, failures."""

from __future__ import annotations

import json
import os
import resource
import subprocess

import pytest

from proportion import TENFOLD, assert_in_proportion, processor_seconds
from service.standin import Reply

WEB = "https://app.parlento.example"
W = "write-key-456"
R = "read-key-123"


def run(parlento, standin, *args, keys=("-w", W), timeout=60):
    return parlento("branch", "--no-colors", "-u", standin.url, *keys, *args, timeout=timeout)


@pytest.mark.parametrize("args, route, body", [
    (["create", "dev", "feature"], "/v2/branches/create", {"source": "dev", "target": "feature", "empty": False}),
    (["empty", "dev", "feature"], "/v2/branches/create", {"source": "dev", "target": "feature", "empty": True}),
    (["rename", "old", "new"], "/v2/branches/rename", {"branch": "old", "name": "new"}),
    (["main", "feature", "legacy"], "/v2/branches/main", {"branch": "feature", "name": "legacy"}),
    (["separate", "x"], "/v2/branches/separate", {"branch": "x"}),
    (["delete", "x"], "/v2/branches/delete", {"branch": "x"}),
    (["delete", "a\"b\\ č"], "/v2/branches/delete", {"branch": "a\"b\\ č"}),
])
def test_changes_post_their_record_with_the_write_key(parlento, standin, workdir, args, route, body):
    standin.reply("POST", route, Reply.envelope_ok("Branch done.", "second"))
    result = run(parlento, standin, *args)
    assert result.status == 0, result
    request = standin.last(route, "POST")
    assert request.raw_query == ""
    assert request.key == W
    assert request.json == body
    assert list(request.json) == list(body)
    assert "X-Parlento-Branch" not in request.headers
    assert request.headers["Content-Type"] == "application/octet-stream"
    assert result.stdout.endswith("\nProcessing...\n\nBranch done.\n"), result
    assert "second" not in result.stdout


def test_create_async_adds_the_query_and_group_branch_has_no_effect(parlento, standin, workdir):
    standin.reply("POST", "/v2/branches/create", Reply.envelope_ok())
    result = parlento("branch", "-u", standin.url, "-w", W, "-b", "other", "create", "--async", "dev", "f")
    assert result.status == 0, result
    request = standin.last("/v2/branches/create")
    assert request.raw_query == "async=true"
    assert request.json == {"source": "dev", "target": "f", "empty": False}
    assert "X-Parlento-Branch" not in request.headers
    assert result.stdout.rstrip().endswith("Processing..."), result


def test_keys_come_from_the_configuration_and_a_read_key_alone_is_not_enough(parlento, standin, workdir):
    (workdir / "sub").mkdir()
    (workdir / "sub" / "other.json").write_text(json.dumps({"writeKey": "file-key"}))
    standin.check_keys = False
    standin.reply("POST", "/v2/branches/rename", Reply.envelope_ok("ok"))
    result = parlento("branch", "-u", standin.url, "-d", "sub", "-c", "other.json", "rename", "a", "b")
    assert result.status == 0, result
    assert standin.last("/v2/branches/rename").key == "file-key"

    standin.clear()
    result = parlento("branch", "-u", standin.url, "-r", R, "delete", "a")
    assert result.status == 50, result
    assert "writeKey" in result.stdout
    assert "Processing..." not in result.stdout
    assert standin.requests == []


@pytest.mark.parametrize("reply, status, text", [
    (Reply.status_only(403), 60, "Requested branch cannot be found."),
    (Reply.status_only(401), 60, "Authorization failed! Check your read and write keys."),
    (Reply.envelope_error("Branch exists."), 1, "Branch exists."),
    (Reply.text("plain"), 0, None),
])
def test_change_failures(parlento, standin, workdir, reply, status, text):
    standin.reply("POST", "/v2/branches/delete", reply)
    result = run(parlento, standin, "delete", "x")
    assert result.status == status, result
    assert "Processing..." in result.stdout
    if text is None:
        assert result.stdout.rstrip().endswith("Processing..."), result
    else:
        assert text in result.stdout


@pytest.mark.parametrize("args", [
    ["list", "extra"], ["separate"], ["rename", "a", "b", "-w", W], ["create", "a"],
])
def test_usage_errors_send_nothing(parlento, standin, workdir, args):
    result = run(parlento, standin, *args)
    assert result.status == 1, result
    assert standin.requests == []


def branch(project_id, name, parent=None, source=None):
    return {"projectId": project_id, "name": name, "slug": name.lower(), "parentId": parent, "sourceId": source}


def test_list_prints_the_tree(parlento, standin, workdir):
    long_id = "x" * 26
    standin.reply("GET", "/v2/branches/list", Reply.json({"branches": [
        branch("b1", "zeta", "m", "m"),
        branch("m", ""),
        branch("c1", "child", "a1", None),
        branch("a1", "Beta", "m", "m"),
        branch(long_id, "alpha", "m", "m"),
        branch("r2", "second"),
        branch("lost", "lost", "m", "nowhere"),
    ]}))
    result = parlento("branch", "--no-colors", "-u", standin.url, "-r", R, "-b", "zeta", "list")
    assert result.status == 0, result
    request = standin.last("/v2/branches/list", "GET")
    assert request.key == R
    assert "X-Parlento-Branch" not in request.headers
    rows = [
        f"{WEB}/p/m" + " " * 23 + "main",
        f"{WEB}/p/a1" + " " * 22 + "├─ Beta",
        f"{WEB}/p/c1" + " " * 22 + "│  └─ child",
        f"{WEB}/p/{long_id} ├─ alpha",
        f"{WEB}/p/b1" + " " * 22 + "└─ zeta",
        f"{WEB}/p/r2" + " " * 22 + "second",
    ]
    expected = ("\nDownloading data...\n\nURL" + " " * 44 + "Branch\n" + "-" * 80 + "\n" +
                "\n".join(rows) + "\n" + "-" * 80 + "\n")
    assert result.stdout.endswith(expected), result.stdout
    assert "Using branch" not in result.stdout


def test_list_colours_roots_bold(parlento, standin, workdir):
    standin.reply("GET", "/v2/branches/list", Reply.json({"branches": [branch("m", "main"), branch("d", "dev", "m", "m")]}))
    result = parlento("branch", "-u", standin.url, "-r", R, "list")
    assert f"{WEB}/p/m" + " " * 23 + "\x1b[35m\x1b[0m\x1b[36m\x1b[1mmain\x1b[0m\n" in result.stdout, result
    assert f"{WEB}/p/d" + " " * 23 + "\x1b[35m└─ \x1b[0m\x1b[36mdev\x1b[0m\n" in result.stdout, result


@pytest.mark.parametrize("reply, status, text", [
    (Reply.json({"branches": []}), 0, "\nNo branches found.\n"),
    (Reply.json({}), 0, "\nNo branches found.\n"),
    (Reply.status_only(404), 60, "Data cannot be found. Is your project/tag published?"),
    (Reply.envelope_error("No project."), 1, "No project."),
    (Reply.json({"branches": [{"projectId": "p"}]}), 90, None),
])
def test_list_empty_and_failures(parlento, standin, workdir, reply, status, text):
    standin.reply("GET", "/v2/branches/list", reply)
    result = run(parlento, standin, "list", keys=("-r", R))
    assert result.status == status, result
    assert "URL" not in result.stdout
    if text:
        assert text in result.stdout


def test_list_needs_the_read_key(parlento, standin, workdir):
    result = run(parlento, standin, "list")
    assert result.status == 50, result
    assert "Downloading data..." not in result.stdout
    assert standin.requests == []


def test_list_ends_on_a_reply_that_loops(parlento, standin, workdir):
    standin.reply("GET", "/v2/branches/list", Reply.json({"branches": [
        branch("_e0", "loop", None, "_e0"), branch("a", "a", None, "_e0"), branch("_e0", "again", "a", "a"),
    ]}))
    result = run(parlento, standin, "list", keys=("-r", R))
    assert result.status == 0, result
    assert result.stdout.count("\n") < 20


def tree_rows(stdout):
    """The rows between the two rules of a listing."""
    return stdout.split("-" * 80 + "\n")[1].split("\n")[:-1]


def test_list_of_a_long_chain_needs_no_deep_stack(parlento, standin, workdir):
    # Each branch made from the previous one: the tree is as deep as the reply is long. The listing runs with a
    # 256 KiB stack, so a walk that takes stack per level would crash long before the end.
    depth = 3000
    standin.reply("GET", "/v2/branches/list", Reply.json({"branches": [branch("b0", "main")] + [
        branch(f"b{i}", f"n{i}", f"b{i - 1}", f"b{i - 1}") for i in range(1, depth)]}))
    limit = 256 * 1024
    env = {k: v for k, v in os.environ.items() if "proxy" not in k.lower()}
    done = subprocess.run([os.environ["PARLENTO_BIN"], "branch", "--no-colors", "-u", standin.url, "-r", R, "list"],
                          cwd=workdir, env=env, capture_output=True, timeout=60,
                          preexec_fn=lambda: resource.setrlimit(resource.RLIMIT_STACK, (limit, limit)))
    assert done.returncode == 0, done.stderr
    rows = tree_rows(done.stdout.decode())
    assert len(rows) == depth
    assert rows[0] == f"{WEB}/p/b0" + " " * 22 + "main"
    assert rows[2] == f"{WEB}/p/b2" + " " * 22 + "   └─ n2"
    # Every row stays at most 64 columns wide: past that, an ellipsis stands for the levels above.
    assert rows[65] == f"{WEB}/p/b65" + " " * 21 + " " * 3 * 64 + "└─ n65"
    assert rows[66] == f"{WEB}/p/b66" + " " * 21 + "…  " + " " * 3 * 63 + "└─ n66"
    assert rows[-1] == f"{WEB}/p/b{depth - 1}" + " " * 19 + "…  " + " " * 3 * 63 + f"└─ n{depth - 1}"
    assert len(done.stdout) < 1000 * depth


def test_list_of_many_branches_takes_time_in_proportion(parlento, standin, workdir):
    def list_branches(count):
        standin.reply("GET", "/v2/branches/list", Reply.json({"branches": [branch("m", "main")] + [
            branch(f"b{i:06}", f"n{i:06}", "m", "m") for i in range(1, count)]}))
        result, seconds = processor_seconds(lambda: run(parlento, standin, "list", keys=("-r", R)))
        assert result.status == 0, result.stderr
        rows = tree_rows(result.stdout)
        assert len(rows) == count
        assert rows[1] == f"{WEB}/p/b000001" + " " * 17 + "├─ n000001"
        assert rows[-1] == f"{WEB}/p/b{count - 1:06}" + " " * 17 + f"└─ n{count - 1:06}"
        return seconds

    tenth = list_branches(12_000)
    assert_in_proportion(list_branches(120_000), tenth, TENFOLD, "A list of 120,000 branches")


def test_list_prints_the_children_of_a_repeated_id_once(parlento, standin, workdir):
    # Two branches per level share an id; printing the children under each copy would double the rows per level.
    levels = 40
    branches = [branch("l0", "main")]
    for level in range(1, levels):
        branches += [branch(f"l{level}", f"first{level}", f"l{level - 1}", f"l{level - 1}"),
                     branch(f"l{level}", f"second{level}", f"l{level - 1}", f"l{level - 1}")]
    standin.reply("GET", "/v2/branches/list", Reply.json({"branches": branches}))
    result = run(parlento, standin, "list", keys=("-r", R), timeout=20)
    assert result.status == 0, result.stderr
    rows = tree_rows(result.stdout)
    assert len(rows) == len(branches)
    assert rows[1:4] == [f"{WEB}/p/l1" + " " * 22 + "├─ first1", f"{WEB}/p/l2" + " " * 22 + "│  ├─ first2",
                         f"{WEB}/p/l3" + " " * 22 + "│  │  ├─ first3"]
