#!/usr/bin/env bash
# Builds the libraries and runs every test: the native unit tests under
# AddressSanitizer and UndefinedBehaviorSanitizer, the fuzzers for a short
# while, the benchmarks once (they print ratios, they assert nothing), then
# the 32-bit and the 64-bit DLL's tests and benchmarks under wine on a
# virtual X display. Each build's kit is installed and used by a consumer;
# the downloads go to build/packages.
set -euo pipefail
cd "$(dirname "$0")/.."

bash tools/install-deps.sh
# Every wine process is handed to the nearest reaper when it ends. Where that
# is a PID 1 that reaps nothing (some containers), the zombies of the
# hundreds of programs the wine tests start pile up, and under a task limit
# a later start then fails; tini, as a subreaper, reaps them.
if [[ -z ${RUVOREVIV_REAPED:-} ]]; then
  RUVOREVIV_REAPED=1 exec tini -s -- bash tests/run-all.sh "$@"
fi
jobs=$(nproc)

cmake -S . -B build/native -DRUVOREVIV_SANITIZE=ON -DCMAKE_BUILD_TYPE=Debug
cmake --build build/native -j"$jobs"
ctest --test-dir build/native --output-on-failure -j"$jobs"

CC=clang CXX=clang++ cmake -S . -B build/fuzz -DRUVOREVIV_FUZZ=ON \
  -DRUVOREVIV_TESTS=OFF -DCMAKE_BUILD_TYPE=RelWithDebInfo
cmake --build build/fuzz -j"$jobs"
ctest --test-dir build/fuzz --output-on-failure -j"$jobs"

cmake -S . -B build/release -DRUVOREVIV_BENCH=ON -DRUVOREVIV_TESTS=OFF \
  -DCMAKE_BUILD_TYPE=Release
cmake --build build/release -j"$jobs" --target ruvoreviv_bench
build/release/tests/bench/ruvoreviv_bench --benchmark_min_time=0.05 --benchmark_color=false
cmake --build build/release -j"$jobs" --target ruvoreviv_save_bench
build/release/tests/bench/ruvoreviv_save_bench --benchmark_min_time=0.02
cmake --build build/release -j"$jobs" --target ruvoreviv_portal_bench
bash tests/native/portal/postgresql_cluster.sh run \
  build/release/tests/bench/ruvoreviv_portal_bench --seconds=0.5

# The downloads, from the release builds: the Linux tar.gz and .deb here,
# a zip per Windows architecture below.
packages=$PWD/build/packages
cmake --build build/release -j"$jobs"
cpack --config build/release/CPackConfig.cmake -B "$packages"

cmake -S . -B build/win32 -DCMAKE_BUILD_TYPE=MinSizeRel \
  -DCMAKE_TOOLCHAIN_FILE=cmake/toolchain-mingw-i686.cmake
cmake --build build/win32 -j"$jobs"
xvfb-run -a ctest --test-dir build/win32 --output-on-failure -j1 -LE bench
ctest --test-dir build/win32 -L bench --output-on-failure --verbose
cpack --config build/win32/CPackConfig.cmake -B "$packages"

# The 64-bit DLL: the same tests in a win64 prefix, and the files written
# by each of the three builds read by the other two.
cmake -S . -B build/win64 -DCMAKE_BUILD_TYPE=MinSizeRel \
  -DCMAKE_TOOLCHAIN_FILE=cmake/toolchain-mingw-x86_64.cmake \
  "-DRUVOREVIV_KIT_PEERS=$PWD/build/native;$PWD/build/win32"
cmake --build build/win64 -j"$jobs"
xvfb-run -a ctest --test-dir build/win64 --output-on-failure -j1 -LE bench
ctest --test-dir build/win64 -L bench --output-on-failure --verbose
cpack --config build/win64/CPackConfig.cmake -B "$packages"
ls -l "$packages"
