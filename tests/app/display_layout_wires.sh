#!/bin/sh
# The racks window of the console program on the (virtual) display, with a
# show of one position P1 and one 10-tube rack whose tubes 0 and 1 are wired
# to pins 1 and 2 of rail 1, opened from a show file made of its tables. The
# position, selected alone, becomes the layout map's choice when the racks
# window is detached into a window of its own. A pointer click on the map's "Edit pins" toggle (the
# second of the two blue toggle texts in the map's bottom band) turns pin
# editing on: the map then shows grey wires (about 0x808080) where it showed
# none. The palette of rack types stands on the map in its box fill. The screenshots are kept as site_layout_racks.png and
# site_layout_wires.png in SHOT_FOLDER.
#   display_layout_wires.sh CONSOLE_PROGRAM OUTPUT_FOLDER SHOT_FOLDER SHOW_TABLES
# Runs under run_on_display.sh. It waits on state, never on time alone.
set -u
program=$1
out=$2
shots=$3
tables=$4
mkdir -p "$shots"
shots=$(cd "$shots" && pwd)
here=$(cd "$(dirname "$0")" && pwd)
mkdir -p "$out"
out=$(cd "$out" && pwd)
rm -f "$shots/site_layout_racks.png" "$shots/site_layout_wires.png"
cd "$out" || exit 1
. "$here/display_console.sh"
# The screen pixels of one colour (within 24 a channel, or the sixth
# argument) in a rectangle (w x h + x + y) of a screenshot, as lines "x y".
pixelsNear() {
  convert "$1" -crop "$2" +repage -depth 8 txt:- | awk -v want="$3" -v ox="$4" -v oy="$5" -v tol="${6:-24}" '
    BEGIN { wr = int(want / 65536); wg = int(want / 256) % 256; wb = want % 256; t = tol * tol }
    /^[0-9]/ {
      split($1, at, "[,:]"); gsub(/[()]/, "", $2); split($2, c, ",")
      if ((c[1] - wr) ^ 2 <= t && (c[2] - wg) ^ 2 <= t && (c[3] - wb) ^ 2 <= t) print at[1] + ox, at[2] + oy
    }'
}

send console
send '[corvelApp]'
waitFor '[ -n "$(shown)" ]' || fail "no app window appeared"
win=$(shown)
openShowOfTables "$tables" rack_show "$win"
send "[selectAll corvel_ 'positions]"
# Detached, the racks window takes the selected position as its map's
# choice.
send "[detachOrReattachWindowType corvel_ 'layout]"
racksWindow() { xdotool search --onlyvisible --name "Racks" | grep -v "^$win\$" | head -n 1; }
waitFor '[ -n "$(racksWindow)" ]' || fail "no racks window of its own appeared"
set -- $(geometryOf "$(racksWindow)")
x=$1 y=$2 w=$3 h=$4
area="${w}x$((h * 2 / 3))+$x+$y"
racks="$shots/site_layout_racks.png"
# The map is drawn with its two toggles once its document is laid out.
waitFor 'xwd -root -silent | convert xwd:- "$racks" && [ "$(pixelsNear "$racks" "$area" 4222144 "$x" "$y" | wc -l)" -gt 20 ]' ||
  fail "no blue toggle texts on the map"
# The palette of rack types, filled from the application's rack parts, in
# its own box fill (0xF4F6FA).
[ "$(pixelsNear "$racks" "$area" 16054010 "$x" "$y" 1 | wc -l)" -gt 500 ] || fail "no palette box on the map"
greyBefore=$(pixelsNear "$racks" "$area" 8421504 "$x" "$y" | wc -l)
# The toggles' band: the lowest rows holding the blue; "Edit pins" starts
# 50 points (67 pixels at 96 dpi) right of where "Hide rails" starts.
set -- $(pixelsNear "$racks" "$area" 4222144 "$x" "$y" | sort -k2,2n | tail -n 1)
bandY=$2
set -- $(pixelsNear "$racks" "$area" 4222144 "$x" "$y" | awk -v b="$bandY" '$2 >= b - 10' | sort -k1,1n | head -n 1)
leftX=$1
xdotool mousemove $((leftX + 67 + 20)) $((bandY - 4)) || fail "no pointer move"
xdotool click 1
xdotool mousemove $((x + w - 5)) $((y + h - 5))
wires="$shots/site_layout_wires.png"
waitFor 'xwd -root -silent | convert xwd:- "$wires" && [ "$(pixelsNear "$wires" "$area" 8421504 "$x" "$y" | wc -l)" -gt $((greyBefore + 100)) ]' ||
  fail "no wires after the click: $greyBefore grey pixels before, $(pixelsNear "$wires" "$area" 8421504 "$x" "$y" | wc -l) after"
quitAndPass
