# Sourced by the scripts that run the DLL as a player who is not an
# administrator, which wine run by root never is: the user nobody, in a
# wine prefix of nobody's own, with private copies of the programs, and the
# DLL in the game folder $work/game, owned by root. Needs root to become
# nobody; exits 77 (skipped) otherwise.
#
# Takes: worker (save_worker_win.exe), library (RUvoreViv.dll), arch
# (win32|win64), loader (the wine loader). Gives: work, prefix, dll (the
# DLL's Windows path), as_player COMMAND..., worker_run ARGUMENTS... (the
# worker's lines, without carriage returns).
if [[ $(id -u) -ne 0 ]] || ! id nobody >/dev/null 2>&1; then
  echo "needs root and the user nobody: skipped"
  exit 77
fi

work=$(mktemp -d)
prefix="$work/home/prefix"
as_player() {
  runuser -u nobody -- env HOME="$work/home" WINEPREFIX="$prefix" \
    WINEARCH="$arch" WINELOADER="$loader" WINEDEBUG=-all \
    WINEDLLOVERRIDES='mscoree,mshtml,winemenubuilder.exe=d' "$@"
}
cleanup() {
  as_player wineserver -k >/dev/null 2>&1 || true
  rm -rf "$work"
}
trap cleanup EXIT

chmod 0755 "$work"
mkdir "$work/home" "$work/programs" "$work/game"
chown nobody "$work/home"
cp "$worker" "$work/programs/save_worker_win.exe"
cp "$library" "$work/game/RUvoreViv.dll"
chmod -R a+rX "$work/programs" "$work/game"
dll="Z:${work//\//\\}\\game\\RUvoreViv.dll"
worker_run() {
  as_player "$loader" "$work/programs/save_worker_win.exe" "$@" | tr -d '\r'
}
