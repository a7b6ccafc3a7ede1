#!/bin/bash
# As a player who is not an administrator (player_prefix.sh), with the DLL
# in a game folder only root may write, as a game under Program Files run
# by a 64-bit process: the player's scores and games go into their local
# application data, the next session reads them back, and an older table
# that later appears beside the DLL brings no older list back. Then the
# same under a local application data folder whose path holds a letter
# outside ASCII (in the ANSI code page, as the library's text is).
#
#   player_data_folder.sh <save_worker_win.exe> <RUvoreViv.dll> <win32|win64> <wine loader>
set -euo pipefail
worker=$1 library=$2 arch=$3 loader=$4
source "$(dirname "$0")/player_prefix.sh"

status=0
expect() {  # what, the lines expected, the lines got
  if [[ $3 != "$2" ]]; then
    echo "$1: got '${3//$'\n'/|}', expected '${2//$'\n'/|}'"
    status=1
  fi
}
# The one folder of the player's for the install in $2 under the local
# application data folder $1; how its digest is made is the library's
# business.
user_folder() {
  local found=("$1/RUvoreViv/$2"-*)
  if [[ ${#found[@]} -ne 1 || ! -d ${found[0]} ]]; then
    echo "no folder of the player's for $2 under $1:" >&2
    ls -R "$1" >&2 || true
    return 1
  fi
  echo "${found[0]}"
}
# The name of entry 0 of level 0 in a 10 x 3 table file.
first_name() { dd if="$1" bs=1 skip=$((52 + 4 * 30 + 28)) count=3 2>/dev/null; }

expect "the first save" $'ready\nt 0 1' "$(worker_run "$dll" saves 0 0 1 10 3 p)"
local_data="$prefix/drive_c/users/nobody/AppData/Local"
folder=$(user_folder "$local_data" game)
older="$work/older.sav"
cp "$folder/RUvoreViv.sav" "$older"
expect "more saves" $'ready\ng 1 1\nt 2 1\ng 3 1' \
  "$(worker_run "$dll" saves 0 1 3 10 3 p)"
expect "what lies beside the DLL" RUvoreViv.dll "$(ls "$work/game")"
expect "the table read back" $'ready\nfirst 0-2 0' "$(worker_run "$dll" table)"
expect "the game read back" $'ready\nloaded 1 30' "$(worker_run "$dll" load p)"
[[ $(stat -c %U "$folder") == nobody ]] || { echo "$folder is not nobody's"; status=1; }

# The game folder opened to the player, with the older table in it.
chmod 0777 "$work/game"
cp "$older" "$work/game/RUvoreViv.sav"
chmod 0666 "$work/game/RUvoreViv.sav"
expect "the table after the older one came" $'ready\nfirst 0-2 0' \
  "$(worker_run "$dll" table)"
expect "a later save" $'ready\nt 4 1' "$(worker_run "$dll" saves 1 4 1 10 3 p)"
expect "the table it went to" 1-4 "$(first_name "$folder/RUvoreViv.sav")"
cmp -s "$older" "$work/game/RUvoreViv.sav" || { echo "the older table was written"; status=1; }

# A local application data folder under a name with an accented letter.
LC_ALL=C.UTF-8 as_player "$loader" reg add \
  'HKCU\Software\Microsoft\Windows\CurrentVersion\Explorer\User Shell Folders' \
  /v 'Local AppData' /t REG_EXPAND_SZ /d 'C:\users\nobody\Zoé Data' /f >/dev/null
as_player wineserver -w
mkdir "$work/game2"
cp "$library" "$work/game2/RUvoreViv.dll"
chmod -R a+rX "$work/game2"
dll2="Z:${work//\//\\}\\game2\\RUvoreViv.dll"
expect "saves under the accented folder" $'ready\nt 0 1\ng 1 1' \
  "$(worker_run "$dll2" saves 0 0 2 10 3 p)"
accented=$(user_folder "$prefix/drive_c/users/nobody/Zoé Data" game2) || status=1
expect "the table read back there" $'ready\nfirst 0-0 0' "$(worker_run "$dll2" table)"
expect "the game read back there" $'ready\nloaded 1 10' "$(worker_run "$dll2" load p)"
[[ -z ${accented:-} || -f $accented/RUvoreViv_p.sav ]] || { echo "no game file in $accented"; status=1; }
exit $status
