#!/bin/bash
# As a player who is not an administrator, which wine run by root never is:
# a table the player may write, in a folder that refuses them new files, is
# updated in place (the same file, no temporary file left); in a folder
# open to them, a read-only leftover at the temporary name does not make
# it count as refusing. Runs the DLL through save_worker_win as nobody
# (player_prefix.sh).
#
#   player_in_place.sh <save_worker_win.exe> <RUvoreViv.dll> <win32|win64> <wine loader>
set -euo pipefail
worker=$1 library=$2 arch=$3 loader=$4
source "$(dirname "$0")/player_prefix.sh"
save() { worker_run "$dll" saves "$@"; }

# The first table, saved by the player while the folder was open to them;
# then the folder is locked and only the table left writable.
chmod 0777 "$work/game"
first=$(save 1 0 1 10 3 p)
[[ $first == $'ready\nt 0 1' ]] || { echo "first save: $first"; exit 1; }
table="$work/game/RUvoreViv.sav"
chown root:root "$work/game" "$table"
chmod 0755 "$work/game"
chmod 0666 "$table"
inode=$(stat -c %i "$table")
before=$(od -An -tx1 "$table")

second=$(save 2 2 1 10 3 p)
status=0
if [[ $second != $'ready\nt 2 1' ]]; then
  echo "save in the locked folder: $second"
  status=1
fi
if [[ $(stat -c %i "$table") != "$inode" ]]; then
  echo "the table was replaced, not updated in place"
  status=1
fi
if [[ $(od -An -tx1 "$table") == "$before" ]]; then
  echo "the table did not change"
  status=1
fi
# The entry the second save placed first: "2-2".
if [[ $(dd if="$table" bs=1 skip=$((52 + 4 * 30 + 28)) count=3 2>/dev/null) != 2-2 ]]; then
  echo "the first entry is not the second save's"
  status=1
fi
leftovers() {
  local left
  left=$(ls "$work/game" | grep -v -x -e RUvoreViv.dll -e RUvoreViv.sav || true)
  if [[ -n $left ]]; then
    echo "left in the folder: $left"
    status=1
  fi
}
leftovers

# A read-only file left at the temporary name, in a folder open to the
# player, is cleared: the save replaces the table as usual, not in place.
chmod 0777 "$work/game"
runuser -u nobody -- touch "$work/game/RUvoreViv.tmp"
chmod 0444 "$work/game/RUvoreViv.tmp"
inode=$(stat -c %i "$table")
third=$(save 3 4 1 10 3 p)
if [[ $third != $'ready\nt 4 1' ]]; then
  echo "save over a read-only leftover: $third"
  status=1
fi
if [[ $(stat -c %i "$table") == "$inode" ]]; then
  echo "with a read-only leftover the table was rewritten in place"
  status=1
fi
leftovers
exit $status
