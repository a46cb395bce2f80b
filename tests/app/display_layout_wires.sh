#!/bin/sh
# The racks window of the console program on the (virtual) display, with a
# show of one position P1 and one 10-tube rack whose tubes 0 and 1 are wired
# to pins 1 and 2 of rail 1, opened from a show file made of its tables. The
# position, selected alone, becomes the layout map's choice when the racks
# window is detached into a window of its own. A pointer click on the map's "Edit pins" toggle (the
# second of the two blue toggle texts in the map's bottom band) turns pin
# editing on: the map then shows grey wires (about 0x808080) where it showed
# none. The palette of rack types stands on the map in its box fill. Before
# that the rack's body (its caliber fill, below the palette) is dragged right
# with the real pointer by 1 m (96 points at scale 0.8: 128 pixels): its
# layout row's x, read back from the show's tables exported as CSV, grows
# from 0.5 to 1.5 (within the snap), the map shows the body there, and the
# application's undo brings 0.5 back; redone, the drag is taken back again by
# Control+Z typed into the racks window. With the generic racks hidden, a
# click on RACK10 in the palette adds a second rack, and the undo takes it
# away. The screenshots are kept as site_layout_racks.png,
# site_layout_drag.png, site_layout_palette.png and site_layout_wires.png in
# SHOT_FOLDER.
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
rm -f "$shots/site_layout_racks.png" "$shots/site_layout_drag.png" "$shots/site_layout_palette.png" \
  "$shots/site_layout_wires.png"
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

# The number of layout rows, and the rack's x in its layout row, from the
# show's tables exported as CSV.
layoutRows() {
  exportTables
  grep -c '^##layoutRow,' "$csv.csv"
}
rackX() {
  exportTables
  awk -F, '$1 == "##layoutHeader" { for (i = 2; i <= NF; ++i) if ($i == "coordinates") c = i }
    $1 == "##layoutRow" && c { split($c, at, " "); print at[1]; exit }' "$csv.csv"
}
# Whether the x lies within the snap of the wanted one.
near() { awk -v a="$1" -v b="$2" 'BEGIN { d = a - b; exit !(a != "" && d <= 0.06 && d >= -0.06) }'; }
# The rack's body in its caliber fill (0xE2E1CA), below the palette box
# (whose miniature of the rack has the same colours): the pixels of that
# colour in the screen columns holding at least five of them (the marker's
# and the texts' edges hold a few), between the columns LEFT and RIGHT.
body=14868938
paletteBottom=$(pixelsNear "$racks" "$area" 16054010 "$x" "$y" 1 |
  awk '{ n[$2]++ } END { for (r in n) if (n[r] >= 100 && r + 0 > m) m = r + 0; print m }')
bodyPixels() {
  pixelsNear "$1" "$area" $body "$x" "$y" 2 | awk -v b="$paletteBottom" -v l="${2:-0}" -v r="${3:-100000}" '
    $2 > b && $1 >= l && $1 <= r { p[NR] = $0; n[$1]++ }
    END { for (i in p) { split(p[i], a, " "); if (n[a[1]] >= 5) print p[i] } }'
}
count=$(bodyPixels "$racks" | wc -l)
[ "$count" -gt 40 ] || fail "no rack body on the map below the palette ($count pixels)"
set -- $(bodyPixels "$racks" | sort -k2,2n -k1,1n | sed -n "$((count / 2))p")
grabX=$1 grabY=$2
# The body's columns before the drag.
set -- $(bodyPixels "$racks" | sort -k1,1n | sed -n '1p;$p' | cut -d' ' -f1)
left=$1 right=$2
[ "$(rackX)" = "0.5" ] || fail "the rack stands at x $(rackX), not 0.5"
# Pressed, moved in eight steps of 16 pixels and released; the program
# reads the pointer in its event pump, so the steps are paced.
xdotool mousemove --sync "$grabX" "$grabY"
sleep 0.3
xdotool mousedown 1
sleep 0.3
for step in 1 2 3 4 5 6 7 8; do
  xdotool mousemove --sync $((grabX + step * 16)) "$grabY"
  sleep 0.1
done
sleep 0.3
xdotool mouseup 1
xdotool mousemove $((x + w - 5)) $((y + h - 5))
waitFor 'near "$(rackX)" 1.5' || fail "after the drag the rack stands at x $(rackX), not 1.5"
# A click on the ground 1 m left of where the rack stood clears the
# selection.
clickGround() {
  xdotool mousemove --sync $((grabX - 128)) "$grabY"
  sleep 0.3
  xdotool click 1
  sleep 0.3
  xdotool mousemove $((x + w - 5)) $((y + h - 5))
}
# Unselected, the body shows its fill again, 128 pixels right of where it
# stood, and none of it is left there.
clickGround
drag="$shots/site_layout_drag.png"
waitFor 'xwd -root -silent | convert xwd:- "$drag" &&
  [ "$(bodyPixels "$drag" $((left + 128 - 4)) $((right + 128 + 4)) | wc -l)" -gt $((count / 2)) ] &&
  [ "$(bodyPixels "$drag" $((left - 4)) $((right + 4)) | wc -l)" -eq 0 ]' ||
  fail "the map does not show the body moved: $(bodyPixels "$drag" $((left + 128 - 4)) $((right + 128 + 4)) | wc -l) pixels at the new place, $(bodyPixels "$drag" $((left - 4)) $((right + 4)) | wc -l) at the old"
# The application's undo takes the drag back as one step.
send "[undo corvel_ 0]"
waitFor '[ "$(rackX)" = "0.5" ]' || fail "after the undo the rack stands at x $(rackX), not 0.5"
clickGround
waitFor 'xwd -root -silent | convert xwd:- "$racks" && [ "$(bodyPixels "$racks" $((left - 4)) $((right + 4)) | wc -l)" -gt $((count / 2)) ]' ||
  fail "after the undo the map does not show the body back at its place"
# Redone, the rack stands 1 m right again; Control+Z typed into the racks
# window (the click on the ground gave it the focus) is the application's
# undo too, and takes the drag back once more.
send "[redo corvel_ 0]"
waitFor 'near "$(rackX)" 1.5' || fail "after the redo the rack stands at x $(rackX), not 1.5"
[ "$(xdotool getwindowfocus)" = "$(racksWindow)" ] || xdotool windowfocus --sync "$(racksWindow)"
xdotool key ctrl+z
waitFor '[ "$(rackX)" = "0.5" ]' || fail "after Control+Z in the racks window the rack stands at x $(rackX), not 0.5"

# The palette's box: its first and last columns and rows in its fill, of
# the rows holding at least 40 pixels of it (a stray pixel of that colour
# elsewhere is no part of it).
paletteBox() {
  pixelsNear "$1" "$area" 16054010 "$x" "$y" 1 |
    awk '{ n[$2]++; if (!($2 in l) || $1 < l[$2]) l[$2] = $1; if ($1 > r[$2]) r[$2] = $1 }
      END {
        for (y in n) if (n[y] >= 40) {
          if (!f || y + 0 < t) t = y + 0; if (!f || y + 0 > b) b = y + 0
          if (!f || l[y] < L) L = l[y]; if (!f || r[y] > R) R = r[y]; f = 1
        }
        print L, t, R, b
      }'
}
# A click on "Hide generic racks" (the right end of the palette's bottom
# band) leaves the show's RACK10 alone in the palette, and a click on its
# entry adds a second rack at P1 through the application, one step of
# its undo.
set -- $(paletteBox "$racks")
boxLeft=$1 boxRight=$3 boxBottom=$4
[ "$(layoutRows)" = "1" ] || fail "before the palette click the show holds $(layoutRows) racks, not 1"
xdotool mousemove --sync $((boxRight - 10)) $((boxBottom - 6))
sleep 0.3
xdotool click 1
sleep 0.3
xdotool mousemove $((x + w - 5)) $((y + h - 5))
palette="$shots/site_layout_palette.png"
# The palette's entries are white boxes in it; alone, RACK10's (the second
# of six before) stands at the palette's left: 4 points in, about 15 pixels
# wide.
entryPixels() {
  shot=$1
  set -- $(paletteBox "$shot")
  pixelsNear "$shot" "$area" 16777215 "$x" "$y" 1 | awk -v l="$1" -v t="$2" -v r="$3" -v b="$4" '$1 > l && $1 < r && $2 > t && $2 < b'
}
waitFor 'xwd -root -silent | convert xwd:- "$palette" && [ "$(entryPixels "$palette" | wc -l)" -gt 100 ] &&
  [ "$(entryPixels "$palette" | sort -k1,1n | tail -n 1 | cut -d" " -f1)" -lt $((boxLeft + 25)) ]' ||
  fail "after the click on Hide generic racks RACK10 does not stand alone at the palette's left"
set -- $(entryPixels "$palette" | sort -k2,2n -k1,1n | sed -n "$(($(entryPixels "$palette" | wc -l) / 2))p")
xdotool mousemove --sync "$1" "$2"
sleep 0.3
xdotool click 1
sleep 0.3
xdotool mousemove $((x + w - 5)) $((y + h - 5))
waitFor '[ "$(layoutRows)" = "2" ]' || fail "a click on RACK10 in the palette left $(layoutRows) racks, not 2"
# Kept for the eye: the palette of RACK10 alone, and the rack it added.
xwd -root -silent | convert xwd:- "$palette"
send "[undo corvel_ 0]"
waitFor '[ "$(layoutRows)" = "1" ]' || fail "after the undo of the palette's rack the show holds $(layoutRows) racks, not 1"

greyBefore=$(pixelsNear "$racks" "$area" 8421504 "$x" "$y" | wc -l)
# The toggles' band: the lowest rows holding the blue; "Edit pins" starts
# 50 points (67 pixels at 96 dpi) right of where "Hide rails" starts.
set -- $(pixelsNear "$racks" "$area" 4222144 "$x" "$y" | sort -k2,2n | tail -n 1)
bandY=$2
set -- $(pixelsNear "$racks" "$area" 4222144 "$x" "$y" | awk -v b="$bandY" '$2 >= b - 10' | sort -k1,1n | head -n 1)
leftX=$1
# As for the other clicks: the pointer's arrival is seen before the press,
# or a loaded machine delivers the press to where the pointer was.
xdotool mousemove --sync $((leftX + 67 + 20)) $((bandY - 4)) || fail "no pointer move"
sleep 0.3
xdotool click 1
sleep 0.3
xdotool mousemove $((x + w - 5)) $((y + h - 5))
wires="$shots/site_layout_wires.png"
waitFor 'xwd -root -silent | convert xwd:- "$wires" && [ "$(pixelsNear "$wires" "$area" 8421504 "$x" "$y" | wc -l)" -gt $((greyBefore + 100)) ]' ||
  fail "no wires after the click: $greyBefore grey pixels before, $(pixelsNear "$wires" "$area" 8421504 "$x" "$y" | wc -l) after"
quitAndPass
