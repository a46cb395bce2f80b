#!/bin/sh
# The console program opens the pixel viewer on the (virtual) display with a
# red store of 256 x 256 and no scroll bar: the red square is 256 pixels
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
shown() { xdotool search --onlyvisible --classname corvel3d | head -n 1; }
titleOf() { xprop -id "$1" WM_NAME | sed 's/^[^"]*"\(.*\)"$/\1/'; }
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
# The red run of the canvas's middle row and the white before and after it,
# as "left red right" (widths in pixels).
redRow() {
  xwd -root -silent | convert xwd:- "$1" || return 1
  y=$((wy + bar + (wh - bar) / 2))
  convert "$1" -crop "${ww}x1+$wx+$y" +repage -depth 8 txt:- |
    awk -F'[ ,:]+' 'NR > 1 {
        c = tolower($0) ~ /#ff0000/ ? "r" : tolower($0) ~ /#ffffff/ ? "w" : "o"
        if (c == "r") { red++; if (first == "") first = $1; last = $1 }
        else if (c == "w") { if (first == "") left++; else right++ }
      }
      END { print left + 0, red + 0, right + 0 }'
}
# The first view: 256 pixels of red, white margins equal within one.
waitFor 'set -- $(redRow "$shot"); [ "$2" -ge 255 ] && [ "$2" -le 257 ]' ||
  fail "the middle row shows $(redRow "$shot") (white, red, white), not 256 pixels of red"
set -- $(redRow "$shot")
echo "the middle row: $1 white, $2 red, $3 white"
[ $(($1 - $3)) -le 1 ] && [ $(($3 - $1)) -le 1 ] || fail "the white margins $1 and $3 differ"
[ $(($1 + $2 + $3)) -ge $((ww - 1)) ] || fail "the canvas does not fill the window's width"
echo "screenshot kept in $shot"
# Control-p: twice the size, the whole width.
xdotool key --window "$win" ctrl+p
waitFor 'set -- $(redRow "$scratch"); [ "$2" -ge 511 ]' || fail "after control-p the row shows $(redRow "$scratch")"
echo "control-p: $(redRow "$scratch") (white, red, white)"
# The bar's View menu: open File, go right twice, down to Scale down.
xdotool mousemove $((wx + 12)) $((wy + bar / 2)) click 1
sleep 0.5
xdotool key Right Right Down Down Return
waitFor 'set -- $(redRow "$scratch"); [ "$2" -ge 255 ] && [ "$2" -le 257 ]' ||
  fail "after Scale down the row shows $(redRow "$scratch")"
echo "the View menu's Scale down: $(redRow "$scratch") (white, red, white)"
rm -f "$scratch"
quitAndPass
