#!/usr/bin/env bash
# Plays the example game's X11 version as a player would, through XTEST
# (xdotool), in the X display this runs in: hits three targets, saves,
# starts anew, restores, holds a key, plays the game to its end, types a
# name and quits. It knows the layout of the playing field, not where the
# targets are: it clicks the cells in turn and reads the window's title,
# which shows the game's status line, after each click. Prints what the
# library must have recorded, a line each: score N, clicks N, keys N+ (at
# least N), name NAME.
#
#   play_click_target.sh <game>
set -euo pipefail
game=$1
status_height=40 field_size=400 cells=3

fail() {
  echo "play_click_target: $*" >&2
  exit 1
}

cd "$(dirname "$game")"
# The game may be built with the sanitizers; Xlib keeps what it allocates.
ASAN_OPTIONS=detect_leaks=0 "$game" &
pid=$!
window=$(timeout 10 xdotool search --sync --name "^Click the target") ||
  fail "the game shows no window"
xdotool windowfocus --sync "$window"

title() { xdotool getwindowname "$window"; }

# Waits until the title differs from $1; the game sets it after every input
# it handles. Leaves the new title in $now.
after() {
  local i
  for i in $(seq 500); do
    now=$(title)
    [ "$now" != "$1" ] && return 0
    sleep 0.01
  done
  fail "the game did not answer $2; its title: $1"
}

number_after() { sed -n "s/.*$1\([0-9][0-9]*\).*/\1/p" <<<"$now"; }
hits() { sed -n 's/.* \([0-9][0-9]*\) of [0-9]* hit.*/\1/p' <<<"$now"; }

clicks=0
cell=0
# Clicks the cells in turn until the game counts $1 hits, or asks for a name.
hit_targets() {
  local size=$((field_size / cells)) tries=0
  now=$(title)
  while [ "$(hits)" != "$1" ] && [[ "$now" != *Place* ]]; do
    [ $((tries += 1)) -le 400 ] || fail "no target found; title: $now"
    local before=$now
    xdotool mousemove --window "$window" $((cell % cells * size + size / 2)) \
      $((status_height + cell / cells * size + size / 2)) click 1
    clicks=$((clicks + 1))
    after "$before" "a click"
    cell=$(((cell + 1) % (cells * cells)))
  done
}

type_key() {
  local before
  before=$(title)
  xdotool key "$1"
  after "$before" "$1"
}

hit_targets 3
saved=$(number_after "score ")
saved_clicks=$clicks
type_key s
[[ "$now" == *"Saved: "* ]] || fail "not saved: $now"
type_key n
[ "$(number_after "score ")" = 0 ] || fail "no new game: $now"
type_key l
[[ "$now" == *"Restored: "* ]] && [ "$(number_after "score ")" = "$saved" ] ||
  fail "the game saved at $saved points was not restored: $now"
# The restored record brings the clicks counted before it was saved.
clicks=$saved_clicks

# A key held down (x does nothing in the game): the X server repeats it
# after a delay, how often depends on timing.
xdotool keydown x sleep 1.2 keyup x
hit_targets 8
[[ "$now" == *"Place 1 with "* ]] || fail "not placed first: $now"
score=$(number_after "with ")

while [[ "$now" != *"name: _" ]]; do type_key BackSpace; done
for key in shift+t e s t e r; do type_key "$key"; done
type_key Return
[[ "$now" == *"Level 1."* ]] || fail "no list after the name: $now"

xdotool key Escape
wait "$pid" || fail "the game exited with $?"
printf 'score %s\nclicks %s\nkeys 1+\nname Tester\n' "$score" "$clicks"
