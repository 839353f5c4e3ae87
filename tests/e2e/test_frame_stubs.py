"""Commands whose implementation is not part of the build yet must fail clearly (exit 90 with
"not available in this build"), never end as a silent success.

Remove a command's row when its implementation lands; its own tests take over from there.
"""

from __future__ import annotations

import pytest

CLOSED = "http://127.0.0.1:9/cli"  # the discard port: nothing listens there


@pytest.mark.parametrize("args", [
], ids=lambda args: args[0] if args[0] != "branch" else "branch-list")
def test_unbuilt_command_fails_clearly(parlento, workdir, args):
    (workdir / "parlento.json").write_text("{}")
    result = parlento(*args)
    assert result.status == 90, result
    assert "not available in this build\x1b[0m\n" in result.stdout, result
