#!/usr/bin/env bash
# The demo in one command: installs what the build needs, builds the
# Linux library, the demo game and the ruvoreviv tool, and runs the demo.
# It plays a short session on three levels, prints the table and opens the
# send page in the browser. Without a display the page is rendered with
# headless Chromium into a picture instead, and its path is printed.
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

bash tools/install-deps.sh
jobs=$(nproc)

# Renders the page where no browser can be shown.
render() {
  local page=$1 picture=$2 chromium
  chromium=$(command -v chromium || command -v chromium-browser || true)
  [ -n "$chromium" ] || return 0
  local profile
  profile=$(mktemp -d)
  local sandbox=()
  [ "$(id -u)" -eq 0 ] && sandbox=(--no-sandbox)
  timeout 60 "$chromium" --headless "${sandbox[@]}" --disable-gpu \
    --disable-background-networking --disable-component-update --disable-sync \
    --no-first-run --disable-quic --user-data-dir="$profile" \
    --window-size=800,720 --screenshot="$picture" "file://$page" \
    >/dev/null 2>&1 || true
  rm -rf "$profile"
  [ -s "$picture" ] && echo "No display here: the page was rendered into $picture"
}

has_display() { [ -n "${DISPLAY:-}" ] || [ -n "${WAYLAND_DISPLAY:-}" ]; }

# Without a display xdg-open would look for a text-mode browser; a picture
# of the page serves better there.
quiet=$(mktemp -d)
trap 'rm -rf "$quiet"' EXIT
if ! has_display; then
  printf '#!/bin/sh\nexit 0\n' >"$quiet/xdg-open"
  chmod +x "$quiet/xdg-open"
fi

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
else
  build=build/demo-win32
  cmake -S . -B "$build" -DCMAKE_BUILD_TYPE=MinSizeRel -DRUVOREVIV_TESTS=OFF \
    -DCMAKE_TOOLCHAIN_FILE=cmake/toolchain-mingw-i686.cmake >/dev/null
  cmake --build "$build" -j"$jobs" --target ruvoreviv_demo ruvoreviv >/dev/null
  export WINEPREFIX="$PWD/$build/wineprefix" WINEARCH=win32 WINEDEBUG=-all
  export WINEDLLOVERRIDES="mscoree,mshtml,winemenubuilder.exe=d"
  if [ ! -d "$WINEPREFIX" ]; then
    wineboot -i >/dev/null 2>&1
    # Without the browser engine .html has no association of its own;
    # winebrowser hands the page to the desktop's browser.
    wine reg add 'HKCR\.html' /ve /d htmlfile /f >/dev/null 2>&1
  fi
  run_demo wine "$build/demo/ruvoreviv-demo.exe" "$@"
  PATH="$quiet:$PATH" wineserver -w
  page="$WINEPREFIX/drive_c/users/$(id -un)/Temp/kv_vovora.html"
  echo "On this machine that is $page"
  echo "(its images are addressed by the Windows drive path, which only"
  echo " programs under wine resolve)"
fi
has_display || render "$page" "$PWD/$build/demo/page.png"
