#!/usr/bin/env bash
# Installs the Debian 12 packages that a task needs; packages already
# present are left alone.
#
#   tools/install-deps.sh demo        the Linux library, the tool, the demo
#   tools/install-deps.sh demo-wine   the same cross-built for Windows, run
#                                     under wine
#   tools/install-deps.sh [test]      everything tests/run-all.sh builds and
#                                     runs (the default): all of its stages
#   tools/install-deps.sh STAGE...    what those stages of tests/run-all.sh
#                                     need (native, linux32, fuzz, bench,
#                                     win32, win64, kit)
set -euo pipefail
cd "$(dirname "$0")/.."

build=(cmake g++ make python3)
# Wine's recommended packages are relied on: its fonts, and the X input
# libraries that the hook and window tests need. They are asked for by
# name of the group, not left to apt's default.
wine=()
# What the Windows builds' tests need besides their compiler and wine: the
# virtual display, GoogleTest's sources and, for the kit's consumers,
# pkg-config, clang and lld-link for the MSVC ABI, llvm-dlltool.
windows_tests=(googletest clang lld llvm pkg-config xvfb xauth)
# The ruvoreviv tool's command line, in every build of the tool (its header
# is the same for every target).
tool=(libcli11-dev)
# The portal's receiver, ruvoreviv-portal: built with the native library,
# posted to by the demo, the browser tests, the fuzzer and the benchmark.
portal=(pkg-config libboost1.81-dev libcpp-httplib-dev libsqlite3-dev libpq-dev
  nlohmann-json3-dev libcli11-dev python3-prometheus-client debootstrap curl
  iproute2)
# Ninja builds the demo's receiver beside its library instead of after it;
# the native stage runs the demo.
demo=(ninja-build)

# Adds what one task needs to the lists, and its words to $purposes.
purposes=()
add_task() {
  case "$1" in
    demo)
      purposes+=("the demo: the build tools for the Linux library, its tool, the demo game and the portal's receiver")
      build+=("${portal[@]}" "${demo[@]}" "${tool[@]}")
      ;;
    demo-wine)
      purposes+=("the demo under wine: the build tools, the mingw-w64 cross compilers, wine and the portal's receiver")
      build+=(g++-mingw-w64-i686 g++-mingw-w64-x86-64 "${portal[@]}" "${demo[@]}"
        "${tool[@]}")
      wine+=(wine wine32:i386 wine64)
      ;;
    test)
      local stage
      for stage in native linux32 fuzz bench win32 win64 kit; do add_task "$stage"; done
      ;;
    native)
      purposes+=("native: the sanitized unit tests, the kit's consumers and its .deb, the browser tests, the C# and Lua bindings")
      build+=(googletest libgtest-dev libgmock-dev libssl-dev pkg-config libx11-dev
        xdotool xvfb xauth chromium tini mono-mcs mono-runtime luajit love
        libgl1-mesa-dri dpkg-dev file "${portal[@]}" "${demo[@]}" postgresql)
      # Node.js and npm unless the machine has them already, from whatever
      # source.
      command -v node >/dev/null || build+=(nodejs)
      command -v npm >/dev/null || build+=(npm)
      ;;
    linux32)
      purposes+=("linux32: the portable core's unit tests built for 32-bit x86 Linux, run under qemu-user")
      build+=(g++-i686-linux-gnu qemu-user-static googletest tini "${tool[@]}")
      # The i386 libraries the test programs link and run with.
      build+=(libc6:i386 libstdc++6:i386 libssl-dev:i386)
      ;;
    fuzz)
      purposes+=("fuzz: the fuzzers, built with clang")
      build+=(clang libclang-rt-14-dev tini "${portal[@]}")
      ;;
    bench)
      purposes+=("bench: the native benchmarks")
      build+=(libbenchmark-dev libssl-dev tini "${portal[@]}" postgresql)
      ;;
    win32)
      purposes+=("win32: the 32-bit DLL's tests under wine on a virtual X display")
      build+=(g++-mingw-w64-i686 "${windows_tests[@]}" "${tool[@]}" tini)
      wine+=(wine wine32:i386)
      ;;
    win64)
      purposes+=("win64: the 64-bit DLL's tests under wine on a virtual X display")
      build+=(g++-mingw-w64-x86-64 "${windows_tests[@]}" "${tool[@]}" tini)
      wine+=(wine wine32:i386 wine64)
      ;;
    kit)
      # The downloads of every build (the .deb through dpkg-shlibdeps,
      # which needs file), and the files of each build read by the others.
      add_task native
      add_task win32
      add_task win64
      purposes+=("kit: the downloads, and the files of each build read by the other two")
      build+=(dpkg-dev file)
      ;;
    *)
      echo "usage: tools/install-deps.sh [demo|demo-wine|test|STAGE...]" >&2
      echo "  (stages: native linux32 fuzz bench win32 win64 kit)" >&2
      exit 64
      ;;
  esac
}
[ $# -gt 0 ] || set -- test
for task in "$@"; do add_task "$task"; done

# The packages of a list that are not installed, each once.
missing() {
  local package
  for package in "$@"; do
    dpkg-query -W -f='${Status}' "$package" 2>/dev/null | grep -q "ok installed" ||
      echo "$package"
  done | awk '!seen[$0]++'
}
mapfile -t plain < <(missing "${build[@]}")
mapfile -t recommended < <(missing "${wine[@]}")
all=("${plain[@]}" "${recommended[@]}")
# Packages of the i386 architecture need dpkg told of it before the update.
foreign=0
[[ " ${all[*]} " != *":i386 "* ]] || foreign=1
[ ${#all[@]} -eq 0 ] && exit 0

echo "== Installing ${#all[@]} Debian packages for:"
printf '   - %s\n' "${purposes[@]}" | awk '!seen[$0]++'
echo "   ${all[*]}"
if [ "$(id -u)" -ne 0 ]; then
  echo "run as root:" >&2
  [ $foreign -eq 0 ] || echo "  dpkg --add-architecture i386 &&" >&2
  echo "  apt-get update && apt-get install ${all[*]}" >&2
  exit 1
fi

# A log per task list, so that the tests' install keeps the demo's log.
mkdir -p build
log="build/install-deps-$(IFS=-; echo "$*").log"
echo "   (this takes a few minutes; apt's output goes to $log)"
export DEBIAN_FRONTEND=noninteractive
{
  [ $foreign -eq 0 ] || dpkg --add-architecture i386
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
