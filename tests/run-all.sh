#!/usr/bin/env bash
# Builds both libraries and runs every test: the native unit tests under
# AddressSanitizer and UndefinedBehaviorSanitizer, then the Windows DLL's
# tests under wine on a virtual X display.
set -euo pipefail
cd "$(dirname "$0")/.."

bash tools/install-deps.sh
jobs=$(nproc)

cmake -S . -B build/native -DRUVOREVIV_SANITIZE=ON -DCMAKE_BUILD_TYPE=Debug
cmake --build build/native -j"$jobs"
ctest --test-dir build/native --output-on-failure -j"$jobs"

cmake -S . -B build/win32 -DCMAKE_BUILD_TYPE=MinSizeRel \
  -DCMAKE_TOOLCHAIN_FILE=cmake/toolchain-mingw-i686.cmake
cmake --build build/win32 -j"$jobs"
xvfb-run -a ctest --test-dir build/win32 --output-on-failure -j1
