#!/usr/bin/env bash
# Installs the Debian packages that are missing. `program`: only what building and running the program needs (the
# certificate authorities too: libcurl only recommends them, and packages are installed without recommends, so
# without them every HTTPS request fails its certificate check; and python3 for the demo's stand-in service); no
# argument: also what the tests need (GoogleTest, pytest, clang with its sanitizer runtime for the sanitizer and
# fuzz builds, the shells of the completion checks, ...).
# Usage: scripts/setup.sh [program]
set -euo pipefail
program_packages=(g++ cmake ninja-build pkg-config libcurl4-openssl-dev zlib1g-dev libpcre2-dev libicu-dev
                  ca-certificates python3)
test_packages=(clang libclang-rt-14-dev libgtest-dev libgmock-dev python3-pytest openssl zsh fish time acl fusefat
               dosfstools)
case "${1:-}" in
  program) packages=("${program_packages[@]}") ;;
  "") packages=("${program_packages[@]}" "${test_packages[@]}") ;;
  *) echo "Usage: scripts/setup.sh [program]" >&2; exit 2 ;;
esac
missing=()
for p in "${packages[@]}"; do
  dpkg-query -W -f='${Status}' "$p" 2>/dev/null | grep -q "install ok installed" || missing+=("$p")
done
if [ ${#missing[@]} -gt 0 ]; then
  echo "Installing: ${missing[*]}"
  sudo=""; [ "$(id -u)" -ne 0 ] && sudo="sudo"
  $sudo apt-get update -qq
  DEBIAN_FRONTEND=noninteractive $sudo apt-get install -y -qq --no-install-recommends "${missing[@]}" >/dev/null
fi
