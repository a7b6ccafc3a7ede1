#!/usr/bin/env bash
# Builds a distributor's own downloads from the source tree (or the source
# archive): the 32-bit and the 64-bit Windows kit and the Linux kit, each
# with its symbols archive, for the distributor's portal and signed with
# the distributor's string, and the source archive beside them.
#
#   bash tools/build-kits.sh --portal-origin https://portal.example \
#        --signing-string-file FILE [--out DIR] [--build DIR] \
#        [--only win32|win64|linux]...
#
# FILE holds the 10 printable ASCII characters of the signing string, then
# at most a line end. Each build reads it when it is configured; it is
# never on a command line. Everything is made readable by its owner only,
# since the build trees hold the string too. The downloads go to DIR
# (build/kits/downloads), the build trees under build/kits (--build). The
# build tools are needed: on Debian 12, `tools/install-deps.sh demo-wine`,
# with llvm for RUvoreViv.lib, and dpkg-dev and file for the .deb.
set -euo pipefail

usage() {
  echo "usage: bash tools/build-kits.sh --portal-origin ORIGIN --signing-string-file FILE" \
       "[--out DIR] [--build DIR] [--only win32|win64|linux]..." >&2
  exit 64
}

source_dir=$(cd "$(dirname "$0")/.." && pwd)
origin="" signing_file="" out="" build="" systems=()
while (($#)); do
  case "$1" in
    --portal-origin) origin=${2:-}; shift 2 || usage ;;
    --signing-string-file) signing_file=${2:-}; shift 2 || usage ;;
    --out) out=${2:-}; shift 2 || usage ;;
    --build) build=${2:-}; shift 2 || usage ;;
    --only) systems+=("${2:-}"); shift 2 || usage ;;
    *) usage ;;
  esac
done
[[ -n $origin && -n $signing_file ]] || usage
[[ -f $signing_file ]] || { echo "build-kits.sh: no file $signing_file" >&2; exit 2; }
((${#systems[@]})) || systems=(win32 win64 linux)
signing_file=$(realpath "$signing_file")
build=$(realpath -m "${build:-$source_dir/build/kits}")
out=$(realpath -m "${out:-$build/downloads}")
jobs=${RUVOREVIV_JOBS:-$(nproc)}

umask 077
mkdir -p "$out"
for system in "${systems[@]}"; do
  case "$system" in
    win32) options=(-DCMAKE_BUILD_TYPE=MinSizeRel
                    "-DCMAKE_TOOLCHAIN_FILE=$source_dir/cmake/toolchain-mingw-i686.cmake") ;;
    win64) options=(-DCMAKE_BUILD_TYPE=MinSizeRel
                    "-DCMAKE_TOOLCHAIN_FILE=$source_dir/cmake/toolchain-mingw-x86_64.cmake") ;;
    linux) options=(-DCMAKE_BUILD_TYPE=Release) ;;
    *) usage ;;
  esac
  tree=$build/$system
  echo "== $system: $tree"
  cmake -S "$source_dir" -B "$tree" "${options[@]}" -DRUVOREVIV_TESTS=OFF \
    "-DRUVOREVIV_PORTAL_ORIGIN=$origin" \
    "-DRUVOREVIV_SIGNING_STRING_FILE=$signing_file"
  cmake --build "$tree" -j"$jobs"
  # The symbols first: the kit then packs the binaries they belong to.
  cmake --build "$tree" --target symbols
  cp "$tree"/RUvoreViv-*-symbols.* "$out/"
  cpack --config "$tree/CPackConfig.cmake" -B "$out"
done
cpack --config "$build/${systems[0]}/CPackSourceConfig.cmake" -B "$out"
rm -rf "$out/_CPack_Packages"
# The downloads are for others to read.
chmod a+r "$out"/*
echo "== the downloads, in $out:"
ls -l "$out"
