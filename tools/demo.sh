#!/usr/bin/env bash
# The demo in one command: installs what the demo needs, builds the Linux
# library, the demo game and the ruvoreviv tool, and runs the demo. It plays
# a short session on three levels, prints the table and opens the send page
# in the browser. Where no browser starts (no display, no xdg-open, or none
# that xdg-open finds) the page is rendered with headless Chromium into a
# picture instead, when Chromium is there; the last lines say which happened
# and name the page.
#
#   tools/demo.sh [--page send|look|empty]   the Linux library (default)
#   tools/demo.sh --wine [--page ...]         RUvoreViv.dll under wine
set -euo pipefail
cd "$(dirname "$0")/.."

wine=0
if [ "${1:-}" = "--wine" ]; then
  wine=1
  shift
fi

if [ "$wine" -eq 1 ]; then
  bash tools/install-deps.sh demo-wine
else
  bash tools/install-deps.sh demo
fi
jobs=$(nproc)

has_display() { [ -n "${DISPLAY:-}" ] || [ -n "${WAYLAND_DISPLAY:-}" ]; }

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
  chromium=$(command -v chromium || command -v chromium-browser || true)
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
trap 'rm -rf "$quiet"' EXIT
printf '#!/bin/sh\nexit 0\n' >"$quiet/xdg-open"
chmod +x "$quiet/xdg-open"

# Runs the demo, showing its output as it comes (also when it fails), and
# leaves the page's file name in $page.
run_demo() {
  PATH="$quiet:$PATH" "$@" | tee "$quiet/demo.out"
  page=$(tail -n 1 "$quiet/demo.out" | sed 's|^ *file://||')
}

if [ "$wine" -eq 0 ]; then
  build=build/demo-native
  cmake -S . -B "$build" -DCMAKE_BUILD_TYPE=Release -DRUVOREVIV_TESTS=OFF >/dev/null
  cmake --build "$build" -j"$jobs" --target ruvoreviv_demo ruvoreviv >/dev/null
  run_demo "$build/demo/ruvoreviv-demo" "$@"
  show_page "$page" "$PWD/$build/demo/page.png" "$PWD/$build/demo/page.html"
else
  build=build/demo-win32
  cmake -S . -B "$build" -DCMAKE_BUILD_TYPE=MinSizeRel -DRUVOREVIV_TESTS=OFF \
    -DCMAKE_TOOLCHAIN_FILE=cmake/toolchain-mingw-i686.cmake >/dev/null
  cmake --build "$build" -j"$jobs" --target ruvoreviv_demo ruvoreviv >/dev/null
  export WINEPREFIX="$PWD/$build/wineprefix" WINEARCH=win32 WINEDEBUG=-all
  export WINEDLLOVERRIDES="mscoree,mshtml,winemenubuilder.exe=d"
  if [ ! -d "$WINEPREFIX" ]; then
    echo "== Making a wine prefix for the demo (once): $WINEPREFIX"
    wineboot -i >/dev/null 2>&1
    # Without the browser engine .html has no association of its own;
    # winebrowser hands the page to the desktop's browser.
    wine reg add 'HKCR\.html' /ve /d htmlfile /f >/dev/null 2>&1
  fi
  run_demo wine "$build/demo/ruvoreviv-demo.exe" "$@"
  PATH="$quiet:$PATH" wineserver -w
  page="$WINEPREFIX/drive_c/users/$(id -un)/Temp/kv_vovora.html"
  echo "On this machine that is $page"
  show_page "$page" "$PWD/$build/demo/page.png" "$PWD/$build/demo/page.html" \
    --wine-prefix "$WINEPREFIX"
fi
