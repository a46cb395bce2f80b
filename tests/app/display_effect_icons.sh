#!/bin/sh
# Effect icons on the (virtual) display, in a fresh per-user folder: the
# icons are rendered into its icon cache while the table is already shown,
# and must then appear in their cells without any input.
#   display_effect_icons.sh CONSOLE_PROGRAM OUTPUT_FOLDER parts|chooser
# A show of G001, G002 and G003 is made; then parts: the app window turns to
# its parts window (effect_icons_parts.png), once the 3D view's renderer has
# started (the icons wait for it); chooser: the effect chooser is opened over
# it (effect_icons_chooser.png). Either way the first three rows are G001 (a 2"
# red peony), G002 (a 2" green peony) and G003 (a 2.5" blue peony). The
# icon cells are found as the dark squares at the left of the table (the
# icons' night sky; no text or cell is that dark and that large); each must
# be mostly dark, hold lit pixels (the burst, not an empty sky), and its lit
# pixels must have the colour of the icon file's: red, then green, then
# blue. The script waits on state, never on time alone; it runs under
# run_on_display.sh.
set -u
program=$1
out=$2
where=$3
here=$(cd "$(dirname "$0")" && pwd)
mkdir -p "$out"
out=$(cd "$out" && pwd)
shot="$out/effect_icons_$where.png"
rm -f "$shot"
rm -rf "$out/temp/icon_cache"
cd "$out" || exit 1
. "$here/display_console.sh"
cache="$out/temp/icon_cache"
icons="051_21_35_060/2~_red_peony.png 051_21_35_060/2~_green_peony.png 064_25_35_075/2.5~_blue_peony.png"

# The colour of the lit pixels (any channel at 10 or more) of an image:
# "red", "green" or "blue" by the largest mean channel, then the share of
# lit and of dark (every channel below 10) pixels in thousandths.
litColour() {
  convert "$1" -depth 8 txt:- | sed -n 's/^[^(]*(\([0-9]*\),\([0-9]*\),\([0-9]*\).*/\1 \2 \3/p' |
    awk '{ m = $1; if ($2 > m) m = $2; if ($3 > m) m = $3
           if (m >= 10) { n++; r += $1; g += $2; b += $3 } else d++ }
         END { c = "none"
               if (n > 0) { c = "red"; if (g > r && g >= b) c = "green"; else if (b > r && b > g) c = "blue" }
               t = n + d; if (t == 0) t = 1
               printf "%s %d %d\n", c, 1000 * n / t, 1000 * d / t }'
}
# The dark squares (16 to 64 pixels a side) in the left half of the window
# $win on the screenshot, top to bottom: "width height x y" on the screen.
darkSquares() {
  set -- $(geometryOf "$win")
  wx=$1 wy=$2
  convert "$shot" -crop "$(($3 / 2))x$4+$1+$2" +repage -colorspace gray -threshold 6% -negate \
    -define connected-components:verbose=true -connected-components 8 null: 2>/dev/null |
    sed -n 's/^ *[0-9]*: \([0-9]*\)x\([0-9]*\)+\([0-9]*\)+\([0-9]*\) .*gray(255)$/\1 \2 \3 \4/p' |
    awk -v x="$wx" -v y="$wy" '$1 >= 16 && $1 <= 64 && $2 >= 16 && $2 <= 64 && $1 - $2 <= 2 && $2 - $1 <= 2 {
      print $1, $2, $3 + x, $4 + y }' | sort -n -k4
}
# The colours the first three icon cells show, on a new screenshot: one
# "colour lit dark" line per cell.
shownIcons() {
  xwd -root -silent | convert xwd:- "$shot" || return 1
  darkSquares | head -n 3 | while read -r w h x y; do
    convert "$shot" -crop "${w}x${h}+${x}+${y}" +repage "$out/icon_cell.png"
    litColour "$out/icon_cell.png"
  done
}
# Shown as the files are: three cells, each mostly dark, with lit pixels of
# the colour the icon file's lit pixels have.
iconsShown() {
  shownIcons >"$out/icon_cells.txt" || return 1
  [ "$(wc -l <"$out/icon_cells.txt")" -eq 3 ] || return 1
  i=1
  for icon in $icons; do
    set -- $(sed -n "${i}p" "$out/icon_cells.txt")
    [ "$1" = "$(litColour "$cache/$icon" | cut -d' ' -f1)" ] && [ "$2" -ge 1 ] && [ "$3" -ge 500 ] || return 1
    i=$((i + 1))
  done
}

send console
send '[corvelApp]'
waitFor '[ -n "$(shown)" ]' || fail "no app window appeared"
send '[newShow corvel_]'
send '[addToPerShowParts corvel_ [G001 G002 G003]]'
if [ "$where" = parts ]; then
  win=$(shown)
  # Icons are rendered once the 3D view's renderer has started, which it
  # does while the show's 3D view is drawn: the parts window comes after.
  waitFor 'grep -q "reset_task became complete" "$log"' || fail "the renderer never started"
  send "[setAppWindowType corvel_ 'parts]"
else
  send '[replacePart corvel_ :chooseEffectForEvent]'
  chooser() { xwininfo -root -tree | grep '"Choose effect"' | head -n 1 | awk '{print $1}'; }
  waitFor '[ -n "$(chooser)" ]' || fail "no window titled Choose effect appeared"
  win=$(chooser)
fi
for icon in $icons; do
  waitFor '[ -s "$cache/$icon" ]' || fail "no icon $icon was rendered"
  set -- $(litColour "$cache/$icon")
  [ "$2" -ge 1 ] || fail "the icon $icon has no lit pixels ($*)"
done
waitFor iconsShown || fail "the icon cells show $(tr '\n' ';' <"$out/icon_cells.txt"), not red, green and blue icons"
quitAndPass
