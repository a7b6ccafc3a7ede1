#!/usr/bin/env bash
# Installs what the builds and tests need on Debian 12: the native
# toolchain and test libraries, the mingw-w64 cross compiler, wine (32-bit)
# and Xvfb. Packages already present are left alone.
set -euo pipefail

packages=(cmake g++ make googletest libgtest-dev libgmock-dev libbenchmark-dev
  libssl-dev python3 clang libclang-rt-14-dev g++-mingw-w64-i686 wine wine32:i386 xvfb xauth)
# The browser tests: Debian's Chromium, and Node.js with npm unless the
# machine has them already, from whatever source.
packages+=(chromium)
command -v node >/dev/null || packages+=(nodejs)
command -v npm >/dev/null || packages+=(npm)

missing=()
for package in "${packages[@]}"; do
  dpkg-query -W -f='${Status}' "$package" 2>/dev/null | grep -q "ok installed" ||
    missing+=("$package")
done
[ ${#missing[@]} -eq 0 ] && exit 0

if [ "$(id -u)" -ne 0 ]; then
  echo "missing packages: ${missing[*]}" >&2
  echo "run as root: dpkg --add-architecture i386 && apt-get update && apt-get install ${missing[*]}" >&2
  exit 1
fi

export DEBIAN_FRONTEND=noninteractive
dpkg --add-architecture i386
apt-get update -qq
# With recommends: wine needs its fonts and X input libraries from them.
apt-get install -y -qq "${missing[@]}" </dev/null
