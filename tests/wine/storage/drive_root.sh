#!/bin/bash
# The DLL in the root of a drive, whose directory is two characters ("Q:"):
# a player name of 300 letters still saves, cut so that the game file's
# name fits the 255 bytes one name may have. The drive is a link in the
# prefix's dosdevices to a fresh directory, removed at the end. Runs in the
# wine environment of the build (WINEPREFIX, WINELOADER and the rest).
#
#   drive_root.sh <save_worker_win.exe> <RUvoreViv.dll>
set -euo pipefail
worker=$1 library=$2
work=$(mktemp -d)
drive=
for letter in q r s t u v w x y; do
  link="$WINEPREFIX/dosdevices/$letter:"
  if [[ ! -e $link && ! -L $link ]] && ln -s "$work" "$link" 2>/dev/null; then
    drive=$letter
    break
  fi
done
trap '[[ -n $drive ]] && rm -f "$WINEPREFIX/dosdevices/$drive:"; rm -rf "$work"' EXIT
[[ -n $drive ]] || { echo "no free drive letter in the prefix"; exit 1; }
cp "$library" "$work/RUvoreViv.dll"

player=$(printf 'P%.0s' {1..300})
lines=$("$WINELOADER" "$worker" "$drive:\\RUvoreViv.dll" saves 1 1 1 10 3 "$player" |
  tr -d '\r')
status=0
if [[ $lines != $'ready\ng 1 1' ]]; then
  echo "the save said: $lines"
  status=1
fi
name="RUvoreViv_$(printf 'P%.0s' {1..241}).sav"
if [[ ! -f $work/$name || $(stat -c %s "$work/$name") != 88 ]]; then
  echo "no game file of 88 bytes named with 241 letters; the folder holds:"
  ls "$work"
  status=1
fi
exit $status
