#!/usr/bin/env bash
# Plays the LÖVE example as a player would, through XTEST (xdotool), in the
# X display this runs in: clicks the cells in turn until three squares are
# hit (reading the window's title, which the game sets after every input),
# ends the game, types a name and quits. Prints what the library must have
# recorded, a line each: score N, clicks N, name NAME.
#
#   [GAME_PRELOAD=<libraries>] play_love_scores.sh <love> <game folder>
#
# GAME_PRELOAD: what LD_PRELOAD must hold for the game alone (the sanitizer
# runtimes of a sanitized library).
set -euo pipefail
love=$1 folder=$2
top=40 cell=160 cells=3

fail() {
  echo "play_love_scores: $*" >&2
  exit 1
}

LD_PRELOAD=${GAME_PRELOAD:-} ASAN_OPTIONS=detect_leaks=0 "$love" "$folder" \
  >/dev/null 2>&1 &
pid=$!
window=$(timeout 20 xdotool search --sync --name "^Hit the square - ") ||
  fail "the game shows no window"
xdotool windowfocus --sync "$window"
title() { xdotool getwindowname "$window"; }

# Waits until the title differs from $1; leaves the new one in $now.
after() {
  local i
  for i in $(seq 500); do
    now=$(title)
    [ "$now" != "$1" ] && return 0
    sleep 0.01
  done
  fail "the game did not answer $2; its title: $1"
}
type_key() {
  local before
  before=$(title)
  xdotool key "$1"
  after "$before" "$1"
}

clicks=0 index=0
now=$(title)
while [[ "$now" != *", 3 hit - "* ]]; do
  [ $clicks -le 200 ] || fail "no square found; title: $now"
  before=$now
  xdotool mousemove --window "$window" $((index % cells * cell + cell / 2)) \
    $((top + index / cells * cell + cell / 2)) click 1
  clicks=$((clicks + 1))
  after "$before" "a click"
  index=$(((index + 1) % (cells * cells)))
done
score=$(sed -n 's/.*score \([0-9]*\),.*/\1/p' <<<"$now")
type_key Return
[[ "$now" == *"Place 1 with $score"* ]] || fail "not placed first: $now"
for key in shift+a n n; do type_key "$key"; done
type_key Return
[[ "$now" == *"Place 1: Ann"* ]] || fail "the name was not taken: $now"
xdotool key Escape
wait "$pid" || fail "the game exited with $?"
printf 'score %s\nclicks %s\nname Ann\n' "$score" "$clicks"
