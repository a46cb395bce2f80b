#!/bin/sh
# The console program, run from an application folder of its own, makes the
# application object on the (virtual) display and opens the known show (a
# 30-second show of five events, from 1 to 4 s) from a show file made of its
# tables, its events' moment lines drawn in the timeline strip: the
# app window shows the show's design window, the 3D view above the
# timeline strip (130 points, 173 pixels at 96 dpi) and its 13-pixel scroll
# bar at the bottom of the client area. With the show's drawLetterbox
# setting on, in a window wider than 16:9, the columns left and right of
# the 3D view are black. The window's style sheet rewritten as nonsense
# keeps the rules it last gave, with one log line. The screenshots are kept
# as design_window.png and design_window_letterbox.png in SHOT_FOLDER.
#   display_design_window.sh CONSOLE_PROGRAM OUTPUT_FOLDER SHOT_FOLDER KNOWN_SHOW_TABLES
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
rm -f "$out/design_window.png" "$out/design_window_letterbox.png"
# The console program runs from an application folder of its own, so that
# its style sheets can be rewritten: k_sig, a copy of kml/ and the source
# tree's other folders linked.
source=$(cd "$here/../.." && pwd)
appdir="$out/app_folder"
rm -rf "$appdir"
mkdir -p "$appdir"
: >"$appdir/k_sig"
cp -R "$source/kml" "$appdir/kml"
for entry in "$source"/*; do
  case "$(basename "$entry")" in kml | k_sig | build) continue ;; esac
  ln -s "$entry" "$appdir/$(basename "$entry")"
done
ln "$program" "$appdir/corvel3d-console" 2>/dev/null || cp "$program" "$appdir/corvel3d-console"
program="$appdir/corvel3d-console"
cd "$out" || exit 1
. "$here/display_console.sh"
# The colour of a screen pixel as "r g b".
pixel() {
  convert "$1" -crop "1x1+$2+$3" +repage -depth 8 txt:- |
    sed -n 's/.*(\([0-9]*\),\([0-9]*\),\([0-9]*\).*/\1 \2 \3/p' | head -n 1
}
# The number of distinct colours of a screen rectangle (w x h + x + y).
colours() { convert "$1" -crop "$2" +repage -format %k info:; }

send console
send '[corvelApp]'
waitFor '[ -n "$(shown)" ]' || fail "no app window appeared"
win=$(shown)
openShowOfTables "$tables" known_show "$win"
set -- $(geometryOf "$win")
x=$1 y=$2 w=$3 h=$4
bottom=$((y + h))
shot="$out/design_window.png"
# The strip is drawn once the document was laid out: many colours in it.
waitFor 'xwd -root -silent | convert xwd:- "$shot" && [ "$(colours "$shot" "${w}x150+$x+$((bottom - 13 - 160))")" -gt 4 ]' ||
  fail "no timeline strip above the scroll bar"
# The 3D view's GL window is a child of the app window, under its menu bar
# (20 pixels), as wide as the client and as high as what the strip (173
# pixels) and the scroll bar (13) leave.
menu=20
glGeometry() {
  xwininfo -tree -id "$win" | sed -n 's/.*"K_win32GlRenderer".*  \([0-9]*\)x\([0-9]*\)+\([0-9-]*\)+\([0-9-]*\).*/\3 \4 \1 \2/p' | head -n 1
}
waitFor '[ "$(glGeometry)" = "0 $menu $w $((h - menu - 173 - 13))" ]' ||
  fail "the GL window is at '$(glGeometry)', not '0 $menu $w $((h - menu - 173 - 13))'"
xwininfo -root -tree >"$out/design_window_tree.txt"
# Rows of the bar (13 at the bottom), of the strip (173 above it) and the
# view's last row above the strip.
bar=$(pixel "$shot" $((x + w / 2)) $((bottom - 7)))
stripTop=$(pixel "$shot" $((x + w / 2)) $((bottom - 13 - 173)))
stripBottom=$(pixel "$shot" $((x + w / 2)) $((bottom - 14)))
[ -n "$bar" ] || fail "no pixel read"
# The span shows the whole 30-second show: the thumb fills the track.
[ "$bar" = "112 112 112" ] || fail "the bar's thumb is $bar"
[ "$stripBottom" != "$bar" ] || fail "the strip's last row has the bar's colour"
[ "$stripTop" != "0 0 0" ] || fail "the strip's first row is black"
# The show's second event, at 2 of its 30 seconds, draws its moment line
# down the strip at its time: a column of the line's colour between
# columns of the strip's.
moment=$((x + (w * 2000 + 15000) / 30000))
lineRow=$((bottom - 13 - 173 + 80))
momentLine=$(pixel "$shot" $moment $lineRow)
[ "$momentLine" = "81 87 66" ] || fail "the moment line at 2 s (column $moment) is $momentLine"
[ "$(pixel "$shot" $((moment - 3)) $lineRow)" != "$momentLine" ] &&
  [ "$(pixel "$shot" $((moment + 3)) $lineRow)" != "$momentLine" ] || fail "the moment line at 2 s is no line"

# Wider than 16:9 with the letterbox: black columns left and right.
xdotool windowsize --sync "$win" 1200 500
send "[setPerShowSetting corvel_ 'drawLetterbox true]"
shot2="$out/design_window_letterbox.png"
set -- $(geometryOf "$win")
x=$1 y=$2 w=$3 h=$4
# 1200 x 500 pixels: a view of 294 pixels under the menu bar, the strip
# and the scroll bar; 16:9 of it is 522.7 pixels, padded by 338.7 on either
# side; the GL window takes the pixels between the bars (whole pixels, so
# within one of those figures).
viewHeight=$((h - menu - 173 - 13))
letterboxed() {
  set -- $(glGeometry)
  [ "$2" = "$menu" ] && [ "$4" = "$viewHeight" ] &&
    [ $(($1 * 9 * 2 + $3 * 9 - w * 9)) -ge -18 ] && [ $(($1 * 9 * 2 + $3 * 9 - w * 9)) -le 18 ] &&
    [ $(($3 * 9 - viewHeight * 16)) -ge -9 ] && [ $(($3 * 9 - viewHeight * 16)) -le 9 ]
}
waitFor letterboxed ||
  fail "the letterboxed GL window is at '$(glGeometry)', not about '339 $menu 523 $viewHeight'"
# The app window paints the freed columns after the GL window moved: wait
# for that paint rather than reading the first screenshot after the move.
letterboxBlack() {
  xwd -root -silent | convert xwd:- "$shot2" &&
    [ "$(pixel "$shot2" $((x + 3)) $((y + menu + 40)))" = "0 0 0" ] && [ "$(pixel "$shot2" $((x + w - 4)) $((y + menu + 40)))" = "0 0 0" ]
}
waitFor letterboxBlack ||
  fail "the letterbox columns are $(pixel "$shot2" $((x + 3)) $((y + menu + 40))) and $(pixel "$shot2" $((x + w - 4)) $((y + menu + 40)))"
cp "$shot" "$shots/design_window.png" && cp "$shot2" "$shots/design_window_letterbox.png" || fail "no copies"

# The window's style sheet rewritten as nonsense: one log line, and the last
# good rules stay, so the next layout (a new size) keeps the strip and the
# scroll bar under the view.
kept="vey_design_window_style.kss does not read as style rules; keeping its last good rules"
printf '[[body {[backgroundColor "f00"' >"$appdir/kml/vey_design_window_style.kss"
waitFor 'grep -q "$kept" "$log"' || fail "no log line for the nonsense style sheet"
! grep -q "failed to parse file.*vey_design_window_style.kss" "$log" || fail "two log lines for the nonsense style sheet"
send "[setPerShowSetting corvel_ 'drawLetterbox false]"
xdotool windowsize --sync "$win" 1000 600
set -- $(geometryOf "$win")
w=$3 h=$4
waitFor '[ "$(glGeometry)" = "0 $menu $w $((h - menu - 173 - 13))" ]' ||
  fail "after the nonsense sheet the GL window is at '$(glGeometry)', not '0 $menu $w $((h - menu - 173 - 13))'"
# One line per reload (a save may come as more than one change).
reloads=$(grep -c 'apply_hotreload_rules() evt: .*kml/vey_design_window_style.kss' "$log")
[ "$(grep -c "$kept" "$log")" = "$reloads" ] ||
  fail "the nonsense style sheet was logged $(grep -c "$kept" "$log") times in $reloads reloads"
send '[closeShow corvel_]'
waitFor '[ "$(titleOf "$win")" = "Corvel" ]' || fail "after closing the title is '$(titleOf "$win")'"
quitAndPass
# The copy of the program goes with its folder.
rm -rf "$appdir"
