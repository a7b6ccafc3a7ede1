#!/usr/bin/env bash
# Installs the Debian 12 packages that a task needs; packages already
# present are left alone.
#
#   tools/install-deps.sh demo        the Linux library, the tool, the demo
#   tools/install-deps.sh demo-wine   the same cross-built for Windows, run
#                                     under wine
#   tools/install-deps.sh [test]      everything tests/run-all.sh builds and
#                                     runs (the default)
set -euo pipefail
cd "$(dirname "$0")/.."

task=${1:-test}
build=(cmake g++ make python3)
windows=(g++-mingw-w64-i686)
# The portal's receiver, ruvoreviv-portal, which the demo posts to.
portal=(pkg-config libcpp-httplib-dev libsqlite3-dev libpq-dev
  nlohmann-json3-dev libcli11-dev)
# Wine's recommended packages are relied on: its fonts, and the X input
# libraries that the hook and window tests need. They are asked for by
# name of the group, not left to apt's default.
wine=(wine wine32:i386)
case "$task" in
  demo)
    purpose="the demo: the build tools for the Linux library, its tool, the demo game and the portal's receiver"
    build+=("${portal[@]}")
    wine=()
    ;;
  demo-wine)
    purpose="the demo under wine: the build tools, the mingw-w64 cross compiler, wine and the portal's receiver"
    build+=("${windows[@]}" "${portal[@]}")
    ;;
  test)
    purpose="every test: native, sanitized and fuzzed builds, both Windows DLLs under wine on a virtual X display, the kit's consumers, the browser tests"
    build+=("${windows[@]}" g++-mingw-w64-x86-64 googletest libgtest-dev
      libgmock-dev libbenchmark-dev libssl-dev clang libclang-rt-14-dev lld llvm
      pkg-config dpkg-dev libx11-dev xdotool xvfb xauth chromium tini
      "${portal[@]}" postgresql wrk)
    wine+=(wine64)
    # Node.js and npm unless the machine has them already, from whatever
    # source.
    command -v node >/dev/null || build+=(nodejs)
    command -v npm >/dev/null || build+=(npm)
    ;;
  *)
    echo "usage: tools/install-deps.sh [demo|demo-wine|test]" >&2
    exit 64
    ;;
esac

missing() {
  local package
  for package in "$@"; do
    dpkg-query -W -f='${Status}' "$package" 2>/dev/null | grep -q "ok installed" ||
      echo "$package"
  done
}
mapfile -t plain < <(missing "${build[@]}")
mapfile -t recommended < <(missing "${wine[@]}")
all=("${plain[@]}" "${recommended[@]}")
[ ${#all[@]} -eq 0 ] && exit 0

echo "== Installing ${#all[@]} Debian packages for $purpose:"
echo "   ${all[*]}"
if [ "$(id -u)" -ne 0 ]; then
  echo "run as root:" >&2
  [ ${#recommended[@]} -eq 0 ] || echo "  dpkg --add-architecture i386 &&" >&2
  echo "  apt-get update && apt-get install ${all[*]}" >&2
  exit 1
fi

mkdir -p build
log=build/install-deps.log
echo "   (this takes a few minutes; apt's output goes to $log)"
export DEBIAN_FRONTEND=noninteractive
{
  [ ${#recommended[@]} -eq 0 ] || dpkg --add-architecture i386
  apt-get update
  [ ${#plain[@]} -eq 0 ] ||
    apt-get install -y --no-install-recommends "${plain[@]}" </dev/null
  [ ${#recommended[@]} -eq 0 ] ||
    apt-get install -y --install-recommends "${recommended[@]}" </dev/null
} >"$log" 2>&1 || {
  tail -n 30 "$log" >&2
  echo "== The installation failed; the whole of apt's output is in $log" >&2
  exit 1
}
echo "== Installed."
