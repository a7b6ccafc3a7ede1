#!/usr/bin/env bash
# Builds the libraries and runs the tests, in stages; all of them by
# default, as CI runs it, or the ones named:
#
#   bash tests/run-all.sh [STAGE...]      e.g. bash tests/run-all.sh native win32
#
#   native  the Linux library's unit tests under AddressSanitizer and
#           UndefinedBehaviorSanitizer, its kit's consumers, the browser tests
#   linux32 the portable core and its unit tests built for 32-bit x86 Linux
#           (32-bit size_t and pointers), run under qemu-i386-static
#   fuzz    the fuzzers, for a short while
#   bench   the native benchmarks, once (they print ratios, they assert
#           nothing)
#   win32   the 32-bit DLL's tests, then its benchmarks, under wine on a
#           virtual X display; where the kernel runs no 32-bit x86 code,
#           the DLL and the tool built and read as they ship, not run
#   win64   the same for the 64-bit DLL, in a win64 prefix, through the
#           64-bit loader itself
#   kit     the downloads into build/packages (the Linux tar.gz and .deb of
#           the game kit and of the portal's receiver, a zip per Windows
#           architecture, the Unity package), the files written by each of
#           the three builds read by the other two, and the 32-bit DLL's
#           send page posted to the receiver through Chromium (without
#           32-bit code: the 64-bit DLL's, and the two builds that run)
#
# Whether this machine runs 32-bit x86 code is found out once, by starting
# the 32-bit wine loader (RUVOREVIV_WINE32_LOADER names another), and said
# in one line before the stages.
#
# A stage installs what it needs first (tools/install-deps.sh) and builds
# what it uses. A failed stage does not stop the later ones; the run ends
# with one line per stage, passed or failed and its time, and fails when
# any stage did. A new stage is a function stage_<name> and its name in
# the list below (and its packages in tools/install-deps.sh).
set -euo pipefail
cd "$(dirname "$0")/.."

all_stages=(native linux32 fuzz bench win32 win64 kit)

stages=("$@")
[ ${#stages[@]} -gt 0 ] || stages=("${all_stages[@]}")
for stage in "${stages[@]}"; do
  if [[ " ${all_stages[*]} " != *" $stage "* ]]; then
    echo "usage: bash tests/run-all.sh [STAGE...]   (stages: ${all_stages[*]})" >&2
    exit 64
  fi
done

if [[ -z ${RUVOREVIV_REAPED:-} ]]; then
  if [ $# -eq 0 ]; then
    bash tools/install-deps.sh test
  else
    bash tools/install-deps.sh "${stages[@]}"
  fi
  # Every wine process is handed to the nearest reaper when it ends. Where
  # that is a PID 1 that reaps nothing (some containers), the zombies of
  # the hundreds of programs the wine tests start pile up, and under a task
  # limit a later start then fails; tini, as a subreaper, reaps them.
  RUVOREVIV_REAPED=1 exec tini -s -- bash tests/run-all.sh "$@"
fi
jobs=$(nproc)
packages=$PWD/build/packages

# Whether the 32-bit loader starts: a kernel without 32-bit x86 support
# refuses it whatever its version says. Sets runs_32bit (yes or no) and
# not_run_32bit, the reason.
probe_32bit() {
  local loader=${RUVOREVIV_WINE32_LOADER:-}
  if [[ -z $loader ]]; then
    loader=/usr/lib/wine/wine
    [[ -x $loader ]] || loader=$(command -v wine || echo wine)
  fi
  wine32_loader=$loader
  local said
  if said=$("$loader" --version 2>&1 </dev/null); then
    runs_32bit=yes
    echo "== This machine runs 32-bit x86 programs ($loader: $said): the 32-bit DLL's tests run"
  else
    runs_32bit=no
    not_run_32bit="this machine's kernel runs no 32-bit x86 code ($loader: ${said##*: })"
    echo "== The 32-bit programs are not run: $not_run_32bit; the 32-bit DLL and tool are built and read as they ship, the 64-bit DLL runs in their place"
  fi
}
for stage in "${stages[@]}"; do
  case $stage in win32|kit) probe_32bit; break ;; esac
done

# The build trees, each configured the same way by every stage that uses it.
# configure_native [the 32-bit Windows build tree whose DLL's send page the
# portal's browser test posts too]
configure_native() {
  cmake -S . -B build/native -DRUVOREVIV_SANITIZE=ON -DCMAKE_BUILD_TYPE=Debug \
    -DRUVOREVIV_REQUIRE_TEST_PACKAGES=ON "-DRUVOREVIV_DLL_BUILD=${1:-}"
}
configure_release() {
  cmake -S . -B build/release -DRUVOREVIV_BENCH=ON -DRUVOREVIV_TESTS=OFF \
    -DCMAKE_BUILD_TYPE=Release
}
# configure_windows win32|win64 [other build trees whose files it reads]
configure_windows() {
  local arch=$1 peers=${2:-} toolchain
  case "$arch" in
    win32) toolchain=cmake/toolchain-mingw-i686.cmake ;;
    win64) toolchain=cmake/toolchain-mingw-x86_64.cmake ;;
  esac
  local loader=()
  [[ $arch == win64 || -z ${wine32_loader:-} ]] ||
    loader=("-DRUVOREVIV_WINE_LOADER=$wine32_loader")
  cmake -S . -B "build/$arch" -DCMAKE_BUILD_TYPE=MinSizeRel \
    -DCMAKE_TOOLCHAIN_FILE="$toolchain" -DRUVOREVIV_REQUIRE_TEST_PACKAGES=ON \
    "-DRUVOREVIV_KIT_PEERS=$peers" "${loader[@]}"
}

stage_native() {
  configure_native
  cmake --build build/native -j"$jobs"
  ctest --test-dir build/native --output-on-failure -j"$jobs"
}

# The unit tests under a 32-bit size_t and 32-bit pointers, each program run
# by user-mode emulation (the kernel need run no 32-bit code); the tests of
# the build machine's programs are left out, and the build says which.
stage_linux32() {
  cmake -S . -B build/linux32 -DCMAKE_BUILD_TYPE=Debug \
    -DCMAKE_TOOLCHAIN_FILE=cmake/toolchain-i686-linux.cmake \
    -DRUVOREVIV_REQUIRE_TEST_PACKAGES=ON
  cmake --build build/linux32 -j"$jobs"
  ctest --test-dir build/linux32 --output-on-failure -j"$jobs"
  cat build/linux32/left_out_tests.txt
}

stage_fuzz() {
  CC=clang CXX=clang++ cmake -S . -B build/fuzz -DRUVOREVIV_FUZZ=ON \
    -DRUVOREVIV_TESTS=OFF -DCMAKE_BUILD_TYPE=RelWithDebInfo
  cmake --build build/fuzz -j"$jobs"
  ctest --test-dir build/fuzz --output-on-failure -j"$jobs"
}

stage_bench() {
  configure_release
  cmake --build build/release -j"$jobs" --target ruvoreviv_bench ruvoreviv_save_bench ruvoreviv_portal_bench ruvoreviv_portal_scale_bench
  build/release/tests/bench/ruvoreviv_bench --benchmark_min_time=0.05 --benchmark_color=false
  build/release/tests/bench/ruvoreviv_save_bench --benchmark_min_time=0.02
  # The receiver on PostgreSQL too, against a throw-away server.
  bash tests/native/portal/postgresql_cluster.sh run \
    build/release/tests/bench/ruvoreviv_portal_bench --seconds=0.5
  # The leaderboards at small sizes only; the large ones (--rows=10000,
  # 1000000,10000000, its default) are run by hand, for a while.
  bash tests/native/portal/postgresql_cluster.sh run \
    build/release/tests/bench/ruvoreviv_portal_scale_bench \
    --rows=2000,20000 --machines=5000 --samples=50
}

# One Windows DLL: its tests one at a time under wine on a virtual X
# display, then its benchmarks.
windows_stage() {
  local arch=$1
  configure_windows "$arch"
  cmake --build "build/$arch" -j"$jobs"
  xvfb-run -a ctest --test-dir "build/$arch" --output-on-failure -j1 -LE bench
  ctest --test-dir "build/$arch" -L bench --output-on-failure --verbose
}
# Without 32-bit code the 32-bit build's tests are the ones that read its
# files (tests/wine/binaries).
stage_win32() {
  if [[ $runs_32bit == yes ]]; then
    windows_stage win32
    return
  fi
  configure_windows win32
  cmake --build build/win32 -j"$jobs"
  ctest --test-dir build/win32 --output-on-failure -j"$jobs"
  echo "== The 32-bit programs were not run: $not_run_32bit"
}
stage_win64() { windows_stage win64; }

kit_symbols() {
  cmake --build "$1" --target symbols
  mkdir -p "$packages"
  cp "$1"/RUvoreViv-*-symbols.* "$packages/"
}

stage_kit() {
  configure_release
  cmake --build build/release -j"$jobs"
  # Each kit's symbols beside it, made first, so that the kit packs the
  # very binaries whose debug files they are; and the source archive.
  kit_symbols build/release
  cpack --config build/release/CPackConfig.cmake -B "$packages"
  # The game kit and the portal's receiver, each a download of its own.
  cmake -DPACKAGES="$packages" -P tests/kit/linux_downloads_test.cmake
  cpack --config build/release/CPackSourceConfig.cmake -B "$packages"
  local arch
  for arch in win32 win64; do
    configure_windows "$arch"
    cmake --build "build/$arch" -j"$jobs"
    kit_symbols "build/$arch"
    cpack --config "build/$arch/CPackConfig.cmake" -B "$packages"
  done
  # The Unity package: the C# binding with the three builds' libraries.
  cmake -DWIN32_DLL="$PWD/build/win32/src/api/RUvoreViv.dll" \
    -DWIN64_DLL="$PWD/build/win64/src/api/RUvoreViv.dll" \
    -DLINUX_LIBRARY="$PWD/build/release/src/api/libruvoreviv.so" \
    -DOUTPUT_DIR="$packages" -P bindings/unity/make_package.cmake
  # Each build's kit consumer writes and reads the files; the 64-bit
  # build's test hands them round, with the other trees that run named.
  # The DLL's send page is posted to the receiver in the native tree.
  local dll_build=$PWD/build/win32 peers="$PWD/build/native;$PWD/build/win32"
  if [[ $runs_32bit == no ]]; then
    dll_build=$PWD/build/win64 peers=$PWD/build/native
  fi
  configure_native "$dll_build"
  cmake --build build/native -j"$jobs"
  ctest --test-dir build/native --output-on-failure \
    -R '^(kit\.installed_and_consumed|browser\.portal_dll)$'
  if [[ $runs_32bit == yes ]]; then
    xvfb-run -a ctest --test-dir build/win32 --output-on-failure -j1 \
      -R '^kit\.installed_and_consumed$'
  fi
  configure_windows win64 "$peers"
  xvfb-run -a ctest --test-dir build/win64 --output-on-failure -j1 \
    -R '^kit\.files_interchangeable$'
  if [[ $runs_32bit == no ]]; then
    echo "== The 32-bit kit's consumers were not run: $not_run_32bit"
  fi
  echo "== The downloads, in build/packages:"
  (cd "$packages" && find . -maxdepth 1 -type f \( -name '*.zip' -o -name '*.tar.gz' \
    -o -name '*.tgz' -o -name '*.deb' \) -printf '   %f\n' | sort)
}

# "1m 05s"
duration() { printf '%dm %02ds' $(($1 / 60)) $(($1 % 60)); }

results=()
failed=0
started=$SECONDS
for stage in "${stages[@]}"; do
  echo
  echo "== Stage $stage"
  stage_start=$SECONDS
  # In a subshell of its own with errexit, so that its first failing step
  # ends the stage and not the run.
  set +e
  (
    set -e
    "stage_$stage"
  )
  status=$?
  set -e
  if [ $status -eq 0 ]; then
    verdict=passed
  else
    verdict="FAILED (status $status)"
    failed=1
  fi
  results+=("$(printf '   %-8s %-20s %s' "$stage" "$verdict" "$(duration $((SECONDS - stage_start)))")")
done

echo
echo "== Summary"
printf '%s\n' "${results[@]}"
printf '   %-8s %-20s %s\n' all "$([ $failed -eq 0 ] && echo passed || echo FAILED)" \
  "$(duration $((SECONDS - started)))"
[[ ${runs_32bit:-} != no ]] || echo "   The 32-bit programs were not run: $not_run_32bit"
exit $failed
