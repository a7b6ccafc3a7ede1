#!/usr/bin/env bash
# The demo in one command: installs what the demo needs, builds the Linux
# library, the demo game and the ruvoreviv tool, and runs the demo. It plays
# a short session on three levels, prints the table and opens the send page
# in the browser. Where no browser starts (no display, no xdg-open, or none
# that xdg-open finds) the page is rendered with headless Chromium into a
# picture instead, when Chromium is there; the demo says which happened
# and names the page.
#
# The send page then goes to the portal's receiver, ruvoreviv-portal, which
# the demo runs on a free loopback port for as long as it runs; the pages
# are built with that port as the portal's origin. Headless Chromium, where
# it is there, presses the page's button and renders the receiver's answer
# and the leaderboards into pictures; elsewhere the page's form is posted by
# tools/demo/receiver.py. The page is posted twice: the second time nothing
# new is recorded. The leaderboards are read back from the receiver.
#
#   tools/demo.sh [--page send|look|empty]   the Linux library (default)
#   tools/demo.sh --wine [--page ...]         RUvoreViv.dll under wine
#
# RUVOREVIV_CHROMIUM names the Chromium to use (empty: none, as where it is
# not installed); RUVOREVIV_DEMO_BUILD the folder of the demo's builds, in the
# source tree unless absolute (default build).
set -euo pipefail
cd "$(dirname "$0")/.."

wine=0
if [ "${1:-}" = "--wine" ]; then
  wine=1
  shift
fi
# Only the send page goes to the receiver.
kind=send
for ((i = 1; i < $#; ++i)); do
  [ "${!i}" != --page ] || { next=$((i + 1)); kind=${!next}; }
done

if [ "$wine" -eq 1 ]; then
  bash tools/install-deps.sh demo-wine
else
  bash tools/install-deps.sh demo
fi
jobs=$(nproc)

has_display() { [ -n "${DISPLAY:-}" ] || [ -n "${WAYLAND_DISPLAY:-}" ]; }

find_chromium() {
  if [ -n "${RUVOREVIV_CHROMIUM+set}" ]; then
    echo "$RUVOREVIV_CHROMIUM"
  else
    command -v chromium || command -v chromium-browser || true
  fi
}

# Configures a build folder. Ninja, where it is there, builds the receiver
# beside the library instead of after it; a folder keeps the generator it
# was made with.
configure() {
  local folder=$1 generator=()
  shift
  if [ ! -f "$folder/CMakeCache.txt" ] && command -v ninja >/dev/null; then
    generator=(-G Ninja)
  fi
  cmake -S . -B "$folder" "${generator[@]}" "$@" >/dev/null
}

cached() { sed -n "s/^$2:[A-Z]*=//p" "$1/CMakeCache.txt" 2>/dev/null; }

# The receiver: a fresh database in the folder $receiver, the demo game as
# its configuration (tools/demo/demo.cc) names it, with the signing string
# of the library's build. Starts it on $port and waits until it listens;
# returns 2 when the port was taken meanwhile.
start_receiver() {
  local program=$1
  mkdir -p "$receiver"
  rm -f "$receiver"/demo.sqlite*
  python3 tools/demo/receiver.py configure "$receiver/portal.json" "$port" \
    "$library_build" puzzle_demo /vovora/score_post.php Leicht Mittel Schwer
  receiver_log=$receiver/portal.log
  # Its output goes to the log alone, so that it holds no pipe of the caller.
  "$program" serve --config "$receiver/portal.json" >"$receiver_log" 2>&1 &
  receiver_pid=$!
  for _ in $(seq 100); do
    grep -q "listening on" "$receiver_log" && return 0
    receiver_running || break
    sleep 0.1
  done
  stop_receiver >/dev/null
  grep -q "cannot listen" "$receiver_log" && return 2
  cat "$receiver_log" >&2
  echo "The receiver did not start; its log is above." >&2
  return 1
}

# Whether the receiver runs: a process that has ended but is not yet
# waited for is a zombie.
receiver_running() {
  local state=Z
  { read -r _ _ state _ <"/proc/$receiver_pid/stat"; } 2>/dev/null || true
  [ "$state" != Z ]
}

# Stops the receiver as its operator would, with SIGTERM: it answers what
# is in flight and closes the database. After 10 s it is killed.
stop_receiver() {
  [ -n "$receiver_pid" ] || return 0
  kill -TERM "$receiver_pid" 2>/dev/null || true
  for _ in $(seq 100); do
    receiver_running || break
    sleep 0.1
  done
  kill -KILL "$receiver_pid" 2>/dev/null || true
  wait "$receiver_pid" 2>/dev/null || true
  receiver_pid=
  echo "The receiver has stopped; its log: $receiver_log"
}

# Builds the library's pages for the receiver's origin, and the receiver,
# and starts it: on the port of the last run while it is free, so that the
# pages need not be built again. A port taken between the choice and the
# start is chosen again.
build_and_start_receiver() {
  local status
  for _ in 1 2 3; do
    port=$(python3 tools/demo/receiver.py free-port \
      "$(cached "$library_build" RUVOREVIV_PORTAL_ORIGIN)")
    origin=http://127.0.0.1:$port
    "$@"
    status=0
    start_receiver "$portal_build/portal/ruvoreviv-portal" || status=$?
    if [ "$status" -eq 0 ]; then
      echo "== The pages were built for the receiver at $origin; it runs there now"
      echo "   (ruvoreviv-portal, pid $receiver_pid; its configuration and database:"
      echo "   $receiver/portal.json and demo.sqlite)."
      return 0
    fi
    [ "$status" -eq 2 ] || return 1
  done
  echo "No free loopback port could be kept for the receiver." >&2
  return 1
}

# Posts the send page to the receiver and shows what it recorded and its
# leaderboards.
post_to_receiver() {
  local page=$1 chromium options=()
  chromium=$(find_chromium)
  [ -z "$chromium" ] || options=(--chromium "$chromium" --pictures "$library_build/demo")
  echo
  echo "== Posting the send page to the receiver"
  python3 tools/demo/receiver.py post "$page" "$origin" puzzle_demo "${options[@]}"
  stop_receiver
}

# Hands the page to xdg-open and tells whether a browser took it: xdg-open
# ends with 0 when the desktop's browser has it, or is still running a few
# seconds on when the browser it started runs in the foreground.
open_in_browser() {
  xdg-open "$1" >/dev/null 2>&1 &
  local opener=$!
  for _ in $(seq 50); do
    kill -0 "$opener" 2>/dev/null || {
      wait "$opener"
      return
    }
    sleep 0.1
  done
  return 0
}

# Shows the page: in a browser where one starts, else as a picture, and says
# which. A page that the DLL wrote under wine addresses its images by
# Windows drive paths; its copy for this machine names them by this
# machine's paths. A page whose images are missing gets no picture, and
# says why.
show_page() {
  local page=$1 picture=$2 host_page=$3
  shift 3
  if ! python3 tools/demo/page_for_host.py "$page" "$host_page" "$@"; then
    echo "No browser started and no picture: the images above are missing, and the page"
    echo "would show them broken. Its file: $host_page"
    return 0
  fi
  local why
  if ! has_display; then
    why="there is no display here"
  elif ! command -v xdg-open >/dev/null; then
    why="there is no xdg-open here (apt-get install xdg-utils)"
  elif open_in_browser "file://$host_page"; then
    echo "A browser was started with the page: file://$host_page"
    return 0
  else
    why="xdg-open found no browser to start"
  fi
  local chromium
  chromium=$(find_chromium)
  if [ -z "$chromium" ]; then
    echo "No browser started: $why, and no chromium to render the page"
    echo "(apt-get install chromium, then run the demo again). Its file: $host_page"
    return 0
  fi
  local profile sandbox=()
  profile=$(mktemp -d)
  [ "$(id -u)" -eq 0 ] && sandbox=(--no-sandbox)
  rm -f "$picture"
  timeout 60 "$chromium" --headless "${sandbox[@]}" --disable-gpu \
    --disable-background-networking --disable-component-update --disable-sync \
    --no-first-run --disable-quic --user-data-dir="$profile" \
    --window-size=800,720 --screenshot="$picture" "file://$host_page" \
    >/dev/null 2>&1 || true
  rm -rf "$profile"
  if [ -s "$picture" ]; then
    echo "No browser started ($why): headless chromium rendered the page"
    echo "into $picture. Its file: $host_page"
  else
    echo "No browser started ($why), and chromium did not render the page."
    echo "Its file: $host_page"
  fi
}

# While the demo runs, xdg-open only records: without a display it would
# look for a text-mode browser, under wine the browser would get the page
# with its Windows paths, and the demo could not tell whether a browser
# started. The page is shown after the demo, by show_page.
quiet=$(mktemp -d)
receiver_pid=
trap 'stop_receiver; rm -rf "$quiet"' EXIT
trap 'exit 130' INT
trap 'exit 143' TERM
printf '#!/bin/sh\nexit 0\n' >"$quiet/xdg-open"
chmod +x "$quiet/xdg-open"

# Runs the demo, showing its output as it comes (also when it fails), and
# leaves the page's file name in $page.
run_demo() {
  PATH="$quiet:$PATH" "$@" | tee "$quiet/demo.out"
  page=$(tail -n 1 "$quiet/demo.out" | sed 's|^ *file://||')
}

builds=$(realpath -m "${RUVOREVIV_DEMO_BUILD:-build}")
portal_build=$builds/demo-native
# The builds of the targets given; with $origin set, the pages are built for
# the receiver there.
origin=
native_build() {
  configure "$portal_build" -DCMAKE_BUILD_TYPE=Release -DRUVOREVIV_TESTS=OFF \
    ${origin:+"-DRUVOREVIV_PORTAL_ORIGIN=$origin"}
  cmake --build "$portal_build" -j"$jobs" --target "$@" >/dev/null
}
windows_build() {
  configure "$build" -DCMAKE_BUILD_TYPE=MinSizeRel -DRUVOREVIV_TESTS=OFF \
    -DCMAKE_TOOLCHAIN_FILE="$toolchain" \
    ${origin:+"-DRUVOREVIV_PORTAL_ORIGIN=$origin"}
  cmake --build "$build" -j"$jobs" --target ruvoreviv_demo ruvoreviv >/dev/null
}
if [ "$wine" -eq 0 ]; then
  build=$portal_build
  library_build=$build
  receiver=$build/demo-portal
  if [ "$kind" = send ]; then
    build_and_start_receiver native_build ruvoreviv_demo ruvoreviv \
      ruvoreviv_portal_server
  else
    native_build ruvoreviv_demo ruvoreviv
  fi
  run_demo "$build/demo/ruvoreviv-demo" "$@"
  show_page "$page" "$build/demo/page.png" "$build/demo/page.html"
  [ "$kind" != send ] || post_to_receiver "$page"
else
  # The 32-bit DLL, as most games ship it; where the kernel runs no 32-bit
  # x86 code (its loader does not start), the 64-bit one through the 64-bit
  # loader itself, which Debian's wine script would not pick.
  if /usr/lib/wine/wine --version >/dev/null 2>&1; then
    arch=win32 loader=/usr/lib/wine/wine
    toolchain=cmake/toolchain-mingw-i686.cmake
  else
    echo "== This machine runs no 32-bit x86 code: the demo plays the 64-bit DLL"
    arch=win64 loader=/usr/lib/wine/wine64
    toolchain=cmake/toolchain-mingw-x86_64.cmake
  fi
  build=$builds/demo-$arch
  library_build=$build
  receiver=$build/demo-portal
  if [ "$kind" = send ]; then
    # The receiver is a Linux program, from the native build.
    native_build ruvoreviv_portal_server
    build_and_start_receiver windows_build
  else
    windows_build
  fi
  export WINEPREFIX="$build/wineprefix" WINEARCH=$arch WINEDEBUG=-all
  export WINEDLLOVERRIDES="mscoree,mshtml,winemenubuilder.exe=d" WINELOADER=$loader
  if [ ! -d "$WINEPREFIX" ]; then
    echo "== Making a wine prefix for the demo (once): $WINEPREFIX"
    "$loader" wineboot -i >/dev/null 2>&1
    # Without the browser engine .html has no association of its own;
    # winebrowser hands the page to the desktop's browser.
    "$loader" reg add 'HKCR\.html' /ve /d htmlfile /f >/dev/null 2>&1
  fi
  run_demo "$loader" "$build/demo/ruvoreviv-demo.exe" "$@"
  PATH="$quiet:$PATH" wineserver -w
  page="$WINEPREFIX/drive_c/users/$(id -un)/Temp/kv_vovora.html"
  echo "On this machine that is $page"
  show_page "$page" "$build/demo/page.png" "$build/demo/page.html" \
    --wine-prefix "$WINEPREFIX"
  [ "$kind" != send ] || post_to_receiver "$build/demo/page.html"
fi
