#!/bin/sh
# The console program opens the pixel viewer on the (virtual) display with a
# red store of 256 x 256 and no scroll bar: its client is 512 x 316 below
# the menu bar, and the red square is 256 pixels
# wide (within one) with equal white margins left and right (within one);
# control-p doubles it to 512 pixels, and Scale down of the bar's View menu
# (opened on File and reached with the arrow keys) makes it 256 again. The
# screenshot of the first view is kept as pixel_view.png.
#   display_pixel_view.sh CONSOLE_PROGRAM OUTPUT_FOLDER
# Runs under run_on_display.sh. It waits on state, never on time alone.
set -u
program=$1
out=$2
here=$(cd "$(dirname "$0")" && pwd)
mkdir -p "$out"
out=$(cd "$out" && pwd)
rm -f "$out/pixel_view.png"
cd "$out" || exit 1
. "$here/display_console.sh"
shot="$out/pixel_view.png"
scratch="$out/scratch.png"
bar=20

send console
send '[setq s [pixelEdit [pixelStore 256 256 "ff0000"] :noScrollBars]]'
waitFor '[ -n "$(shown)" ]' || fail "no pixel viewer window appeared"
win=$(shown)
waitFor '[ "$(titleOf "$win")" = "Unnamed file" ]' || fail "the title is '$(titleOf "$win")', not 'Unnamed file'"
set -- $(geometryOf "$win")
wx=$1 wy=$2 ww=$3 wh=$4
echo "the pixel viewer's window is ${ww}x${wh} at ($wx, $wy)"
[ "$ww" -eq 512 ] && [ "$wh" -eq $((316 + bar)) ] || fail "the client below the menu bar is not 512 x 316"
# The red run of a line of the shot (crop geometry), and the white before
# and after it, as "before red after" (in pixels).
redRun() {
  convert "$1" -crop "$2" +repage -depth 8 txt:- |
    awk 'NR > 1 {
        c = tolower($0) ~ /#ff0000/ ? "r" : tolower($0) ~ /#ffffff/ ? "w" : "o"
        if (c == "r") { red++; seen = 1 }
        else if (c == "w") { if (!seen) before++; else after++ }
      }
      END { print before + 0, red + 0, after + 0 }'
}
# The canvas's middle row, from a new shot.
redRow() {
  xwd -root -silent | convert xwd:- "$1" || return 1
  redRun "$1" "${ww}x1+$wx+$((wy + bar + (wh - bar) / 2))"
}
# The canvas's middle column of the last shot, below the bar.
redColumn() { redRun "$1" "1x$((wh - bar))+$((wx + ww / 2))+$((wy + bar))"; }
# The first view: 256 pixels of red, white margins equal within one.
waitFor 'set -- $(redRow "$shot"); [ "$2" -ge 255 ] && [ "$2" -le 257 ]' ||
  fail "the middle row shows $(redRow "$shot") (white, red, white), not 256 pixels of red"
set -- $(redRow "$shot")
echo "the middle row: $1 white, $2 red, $3 white"
[ $(($1 - $3)) -le 1 ] && [ $(($3 - $1)) -le 1 ] || fail "the white margins $1 and $3 differ"
[ $(($1 + $2 + $3)) -ge $((ww - 1)) ] || fail "the canvas does not fill the window's width"
set -- $(redColumn "$shot")
echo "the middle column: $1 white, $2 red, $3 white"
[ "$2" -ge 255 ] && [ "$2" -le 257 ] && [ $(($1 - $3)) -le 1 ] && [ $(($3 - $1)) -le 1 ] ||
  fail "the middle column shows $1 white, $2 red, $3 white: not centred"
echo "screenshot kept in $shot"
# Control-p: twice the size, the whole width.
xdotool key --window "$win" ctrl+p
waitFor 'set -- $(redRow "$scratch"); [ "$2" -ge 511 ]' || fail "after control-p the row shows $(redRow "$scratch")"
echo "control-p: $(redRow "$scratch") (white, red, white)"
# The bar's View menu: open File, go right twice (the drop-down a key
# reaches opens on its first item), down to Scale down, the second.
xdotool mousemove $((wx + 12)) $((wy + bar / 2)) click 1
sleep 0.5
xdotool key Right Right Down Return
waitFor 'set -- $(redRow "$scratch"); [ "$2" -ge 255 ] && [ "$2" -le 257 ]' ||
  fail "after Scale down the row shows $(redRow "$scratch")"
echo "the View menu's Scale down: $(redRow "$scratch") (white, red, white)"
rm -f "$scratch"
quitAndPass
