#!/bin/sh
# The effect chooser over the application window of the console program on
# the (virtual) display: a show of three parts from the generic effects, and
# the chooser opened for the selected event's effect. The chooser window is
# found by its title "Choose effect"; the screenshot is kept as
# effect_chooser.png, and of the bands of one row height across the
# chooser's client at least four hold drawn pixels; tesseract, when
# installed, reads a part number of the show (G001) in it.
#   display_effect_chooser.sh CONSOLE_PROGRAM OUTPUT_FOLDER
# Runs under run_on_display.sh. It waits on state, never on time alone.
set -u
program=$1
out=$2
here=$(cd "$(dirname "$0")" && pwd)
mkdir -p "$out"
out=$(cd "$out" && pwd)
rm -f "$out/effect_chooser.png"
cd "$out" || exit 1
. "$here/display_console.sh"
chooser() { xwininfo -root -tree | grep '"Choose effect"' | head -n 1 | awk '{print $1}'; }

send console
send '[corvelApp]'
waitFor '[ -n "$(shown)" ]' || fail "no app window appeared"
send '[newShow corvel_]'
send '[addToPerShowParts corvel_ [G001 G002 G003]]'
send '[replacePart corvel_ :chooseEffectForEvent]'
waitFor '[ -n "$(chooser)" ]' || fail "no window titled Choose effect appeared"
win=$(chooser)
# Of the bands of about one row (16 pixels) down the chooser's client, those
# that hold drawn pixels, on a new screenshot.
drawnBands() {
  xwd -root -silent | convert xwd:- "$out/effect_chooser.png" || return 1
  set -- $(geometryOf "$win")
  band=16
  count=$(($4 / band))
  drawn=0
  i=0
  while [ $i -lt "$count" ]; do
    spread=$(convert "$out/effect_chooser.png" -crop "${3}x${band}+${1}+$(($2 + i * band))" +repage \
      -colorspace gray -format '%[fx:standard_deviation>0.01?1:0]' info:)
    [ "$spread" = 1 ] && drawn=$((drawn + 1))
    i=$((i + 1))
  done
  echo $drawn
}
waitFor '[ "$(drawnBands)" -ge 4 ]' || fail "only $(drawnBands) bands of the chooser hold drawn rows"
if command -v tesseract >/dev/null 2>&1; then
  tesseract "$out/effect_chooser.png" "$out/effect_chooser" >/dev/null 2>&1
  grep -q G001 "$out/effect_chooser.txt" || fail "tesseract finds no G001"
fi
quitAndPass
