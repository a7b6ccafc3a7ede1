#!/usr/bin/env bash
# The wine_prefix ctest fixture. "setup" makes the build tree's prefix once
# (WINEPREFIX, HOME and WINELOADER, the loader of the build's architecture,
# come from the environment) and starts a persistent
# wineserver; "cleanup" stops it. Every wine process is started with its
# standard streams away from ctest's pipes, which ctest would otherwise
# wait on until the helpers exit.
set -euo pipefail
: "${WINEPREFIX:?}" "${HOME:?}" "${WINELOADER:?}"

case "${1:-}" in
  setup)
    mkdir -p "$HOME"
    if [[ ! -f "$WINEPREFIX/.ruvoreviv-ready" ]]; then
      "$WINELOADER" wineboot -i </dev/null >/dev/null 2>&1
      wineserver -w
      # A virtual desktop: windows appear at once under Xvfb, which has no
      # window manager to answer them.
      "$WINELOADER" reg add 'HKCU\Software\Wine\Explorer' /v Desktop /d Default /f \
        </dev/null >/dev/null 2>&1
      "$WINELOADER" reg add 'HKCU\Software\Wine\Explorer\Desktops' /v Default \
        /d 1024x768 /f </dev/null >/dev/null 2>&1
      wineserver -w
      touch "$WINEPREFIX/.ruvoreviv-ready"
    fi
    # A server of this prefix left by an earlier run (or still ending
    # after its cleanup) would make the persistent one refuse to start.
    wineserver -k </dev/null >/dev/null 2>&1 || true
    wineserver -w </dev/null >/dev/null 2>&1
    wineserver -p </dev/null >/dev/null 2>&1
    # Wine's service processes start with the first program and live as
    # long as the server; started here, they hold no test's pipes.
    "$WINELOADER" cmd /c exit </dev/null >/dev/null 2>&1
    # On a display, the virtual desktop's process otherwise starts with the
    # first test that touches a window or hook and ends soon after each,
    # holding that test's pipes until then. Kept open here for the whole
    # run, it ends with the server.
    if [[ -n "${DISPLAY:-}" ]]; then
      setsid "$WINELOADER" explorer /desktop=Default,1024x768 \
        </dev/null >/dev/null 2>&1 &
    fi
    ;;
  cleanup)
    wineserver -k </dev/null >/dev/null 2>&1 || true
    ;;
  *)
    echo "usage: $0 setup|cleanup" >&2
    exit 2
    ;;
esac
