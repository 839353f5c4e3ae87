"""Test certificates made with the `openssl` command in a given directory.

`make_test_certs(folder)` creates:
- a test CA (`ca_cert`, PEM) that no system trust store knows;
- a server certificate signed by it for `localhost` and `127.0.0.1` (subject
  alternative names), with its key (`server_cert`, `server_key`);
- a second certificate signed by the same CA for another host name only
  (`OTHER_HOST`), with its key (`other_cert`, `other_key`): a server that
  presents it on 127.0.0.1 fails host-name verification although its chain
  is trusted.

Pointing SSL_CERT_FILE at `ca_cert` is how a test makes the client trust the CA.
"""

from __future__ import annotations

import subprocess
from dataclasses import dataclass
from pathlib import Path

OTHER_HOST = "other.parlento.invalid"

_DAYS = "3"


@dataclass(frozen=True)
class CertSet:
    folder: Path
    ca_cert: Path
    ca_key: Path
    server_cert: Path
    server_key: Path
    other_cert: Path
    other_key: Path


def _openssl(*args: str, cwd: Path) -> None:
    done = subprocess.run(["openssl", *args], cwd=cwd, capture_output=True, text=True, timeout=60)
    if done.returncode != 0:
        raise RuntimeError(f"openssl {' '.join(args)} failed:\n{done.stderr}")


def _leaf(folder: Path, name: str, common_name: str, alt_names: str) -> tuple[Path, Path]:
    key = folder / f"{name}.key"
    csr = folder / f"{name}.csr"
    cert = folder / f"{name}.pem"
    ext = folder / f"{name}.ext"
    ext.write_text(
        "basicConstraints=critical,CA:FALSE\n"
        "keyUsage=critical,digitalSignature,keyEncipherment\n"
        "extendedKeyUsage=serverAuth\n"
        f"subjectAltName={alt_names}\n")
    _openssl("req", "-new", "-newkey", "ec", "-pkeyopt", "ec_paramgen_curve:prime256v1", "-nodes",
             "-keyout", key.name, "-out", csr.name, "-subj", f"/CN={common_name}", cwd=folder)
    _openssl("x509", "-req", "-in", csr.name, "-CA", "ca.pem", "-CAkey", "ca.key",
             "-CAcreateserial", "-days", _DAYS, "-sha256", "-extfile", ext.name,
             "-out", cert.name, cwd=folder)
    return cert, key


def make_test_certs(folder: Path) -> CertSet:
    """Create the CA and both server certificates in `folder` (created if missing)."""
    folder = Path(folder)
    folder.mkdir(parents=True, exist_ok=True)
    _openssl("req", "-x509", "-newkey", "ec", "-pkeyopt", "ec_paramgen_curve:prime256v1", "-nodes",
             "-keyout", "ca.key", "-out", "ca.pem", "-days", _DAYS, "-sha256",
             "-subj", "/CN=Parlento Test CA",
             "-addext", "basicConstraints=critical,CA:TRUE",
             "-addext", "keyUsage=critical,keyCertSign,cRLSign", cwd=folder)
    server_cert, server_key = _leaf(folder, "server", "localhost",
                                    "DNS:localhost,IP:127.0.0.1")
    other_cert, other_key = _leaf(folder, "other", OTHER_HOST, f"DNS:{OTHER_HOST}")
    return CertSet(folder=folder, ca_cert=folder / "ca.pem", ca_key=folder / "ca.key",
                     server_cert=server_cert, server_key=server_key,
                     other_cert=other_cert, other_key=other_key)
