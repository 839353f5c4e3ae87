"""The HTTP transport end to end: TLS trust, proxies and body framing, seen from the stand-in."""

from __future__ import annotations

import shutil
import socket
import subprocess

import pytest

from service.standin import Reply

CONNECTION_FAILED = "The connection to the Parlento servers has failed."
QUIET = {"_PARLENTO_QUIET": "1"}
KEY = "RK-7f3c-not-to-be-shown"


def no_reply(cause: str) -> str:
    """What standard error holds for a request that got no reply: our line and the transport's reason."""
    return f"\n{CONNECTION_FAILED}\n\nCAUSE: {cause}\n"


def closed_port() -> int:
    """A loopback port on which nothing listens (bound once, then released)."""
    with socket.socket() as probe:
        probe.bind(("127.0.0.1", 0))
        return probe.getsockname()[1]


def https_url(server) -> str:
    return f"https://127.0.0.1:{server.port}/cli"


@pytest.mark.parametrize("case, cause", [
    ("nothing-listening", "Couldn't connect to server"),
    ("untrusted-certificate", "SSL peer certificate or SSH remote key was not OK"),
    ("missing-ssl-cert-file", "Problem with the SSL CA cert (path? access rights?)"),
    ("dead-proxy", "Couldn't connect to server"),
    ("socks-proxy", "Only plain HTTP proxies are supported."),
    ("not-a-url", "URL using bad/illegal format or missing URL"),
])
def test_a_request_without_reply_is_reported_with_the_transport_cause(parlento, request, workdir, tmp_path, case,
                                                                       cause):
    served = None
    options, url, env = [], f"http://127.0.0.1:{closed_port()}/cli", dict(QUIET)
    if case in ("untrusted-certificate", "missing-ssl-cert-file"):
        served = request.getfixturevalue("standin_tls")
        url = https_url(served)
        if case == "missing-ssl-cert-file":
            env["SSL_CERT_FILE"] = tmp_path / "no-such-ca.pem"
    elif case in ("dead-proxy", "socks-proxy"):
        served = request.getfixturevalue("standin")
        url = served.url
        options = ["--proxy", f"{'http' if case == 'dead-proxy' else 'socks5'}://127.0.0.1:{closed_port()}"]
    elif case == "not-a-url":
        url = "not a url"
    status, out, err = parlento(*options, "ios", "-u", url, "-r", KEY, env=env)
    assert status == 60
    assert err == no_reply(cause)
    assert KEY not in out + err
    assert not (workdir / "parlento.ios").exists()
    if served is not None:
        assert served.requests == []


def test_a_reply_with_status_500_keeps_the_server_error_text(parlento, standin):
    standin.reply("GET", "/ios", Reply.status_only(500))
    status, _, err = parlento("ios", "-u", standin.url, "-r", standin.read_key, env=QUIET)
    assert status == 60
    assert err == "\nServer error ocurred. Please contact us at support@parlento.example.\n"


# --allow-exceptions prints a failure's chain once, where the run ends: the failure, the transport's reason and
# the request's address (without credentials) with libcurl's details. An unencoded "#" in the password ends the
# authority early for other URL parsers; the trace must still hide it.
@pytest.mark.parametrize("args, route, user", [
    (["list"], "/cli/v2/project", ""),
    (["list"], "/cli/v2/project", "alice:S3cr#tPw@"),
    (["download"], "/cli/v2/download", ""),
    (["upload"], "/cli/v2/verify", "alice:S3cr3tPw@"),
    (["languages"], "/cli/v2/languages", ""),
], ids=["list", "list-with-credentials", "download", "upload", "languages"])
def test_allow_exceptions_prints_the_chain_of_a_refused_connection_once(parlento, fixture_copy, args, route, user):
    fixture_copy("upload_json")
    port = closed_port()
    status, out, err = parlento(*args, "--allow-exceptions", "-u", f"http://{user}127.0.0.1:{port}/cli", "-r", KEY,
                                env=QUIET)
    assert status == 60, out + err
    trace, _, message = err.partition("\n\n")
    assert "\n" + message == no_reply("Couldn't connect to server")
    lines = trace.split("\n")
    assert lines[:2] == ["ConnectionException: The connection to the Parlento servers has failed.",
                         "Caused by: HttpTransportException: Couldn't connect to server"], err
    assert len(lines) == 3, err
    assert lines[2].startswith(f"Caused by: HttpTransportException: The request to http://127.0.0.1:{port}{route} "
                               f"failed: Failed to connect to 127.0.0.1 port {port} "), err
    for secret in ("S3cr", "tPw", "alice", KEY):
        assert secret not in out + err


def test_a_certificate_for_another_host_fails_although_its_ca_is_trusted(parlento, make_standin, tls_certs):
    other = make_standin(cert=tls_certs.other_cert, key=tls_certs.other_key)
    status, _, err = parlento("ios", "-u", https_url(other), "-r", other.read_key,
                              env={**QUIET, "SSL_CERT_FILE": tls_certs.ca_cert})
    assert status == 60
    assert err == no_reply("SSL peer certificate or SSH remote key was not OK")
    assert other.requests == []


def test_a_ca_trusted_through_ssl_cert_file_is_accepted(parlento, standin_tls, workdir):
    status, out, err = parlento("ios", "-u", https_url(standin_tls), "-r", standin_tls.read_key,
                                env={"SSL_CERT_FILE": standin_tls.ca_file})
    assert status == 0, out + err
    assert (workdir / "parlento.ios").read_bytes() == standin_tls.ios_data
    assert standin_tls.last("/ios").headers["Authorization"] == f"bearer {standin_tls.read_key}"


@pytest.mark.skipif(shutil.which("openssl") is None, reason="needs the openssl command")
def test_a_ca_trusted_through_ssl_cert_dir_is_accepted(parlento, standin_tls, tmp_path):
    folder = tmp_path / "cas"
    folder.mkdir()
    shutil.copy(standin_tls.ca_file, folder / "test-ca.pem")
    subprocess.run(["openssl", "rehash", str(folder)], check=True, capture_output=True)
    status, out, err = parlento("ios", "-u", https_url(standin_tls), "-r", standin_tls.read_key,
                                env={"SSL_CERT_DIR": folder})
    assert status == 0, out + err


def test_the_proxy_option_carries_the_request(parlento, standin, proxy, workdir):
    status, out, err = parlento("--proxy", proxy.url, "ios", "-u", standin.url, "-r", standin.read_key)
    assert status == 0, out + err
    assert [(r.method, r.host, r.port) for r in proxy.records] == [("GET", "127.0.0.1", standin.port)]
    assert proxy.records[0].header("X-Parlento-User") == "parlento-cli-v2.0.11"
    assert len(standin.requests) == 1
    assert (workdir / "parlento.ios").read_bytes() == standin.ios_data


def test_https_goes_through_the_proxy_as_a_tunnel(parlento, standin_tls, proxy):
    status, out, err = parlento("--proxy", proxy.url, "ios", "-u", https_url(standin_tls),
                                "-r", standin_tls.read_key, env={"SSL_CERT_FILE": standin_tls.ca_file})
    assert status == 0, out + err
    assert [(r.tunnel, r.port) for r in proxy.records] == [(True, standin_tls.port)]


# A socks proxy is a row of the table of requests without reply above.
def test_an_https_proxy_fails_every_request(parlento, standin, proxy):
    address = proxy.url.replace("http://", "https://")
    status, _, err = parlento("--proxy", address, "ios", "-u", standin.url, "-r", standin.read_key, env=QUIET)
    assert status == 60
    assert err == no_reply("Only plain HTTP proxies are supported.")
    assert standin.requests == [] and proxy.records == []


def test_proxy_variables_of_the_environment_are_not_used(parlento, standin, proxy):
    env = {"http_proxy": proxy.url, "HTTP_PROXY": proxy.url, "all_proxy": proxy.url, "ALL_PROXY": proxy.url}
    status, out, err = parlento("ios", "-u", standin.url, "-r", standin.read_key, env=env)
    assert status == 0, out + err
    assert proxy.records == []
    assert len(standin.requests) == 1


def test_a_blank_proxy_option_means_no_proxy(parlento, standin, proxy):
    status, out, err = parlento("--proxy", "  ", "ios", "-u", standin.url, "-r", standin.read_key,
                                env={"http_proxy": proxy.url})
    assert status == 0, out + err
    assert proxy.records == []


@pytest.mark.parametrize("endpoint, framing", [
    ("local", "chunked"),
    ("url", "content-length"),
    ("url-disabled", "chunked"),
])
def test_byte_bodies_are_chunked_only_while_content_length_is_disabled(parlento, standin, fixture_copy,
                                                                       endpoint, framing):
    fixture_copy("upload_json")
    args = {"local": ["--local", str(standin.port)],
            "url": ["-u", standin.url],
            "url-disabled": ["-u", standin.url, "--disable-content-length"]}[endpoint]
    status, out, err = parlento("upload", *args)
    assert status == 0, out + err
    [upload] = standin.find("/v2", "POST")
    assert upload.framing == framing
    assert ("Content-Length" in upload.headers) == (framing == "content-length")
    assert upload.bundle_json is not None
