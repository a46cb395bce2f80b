#!/bin/sh
# The effect chooser over the application window of the console program on
# the (virtual) display: a show of three parts from the generic effects, and
# the chooser opened for the selected event's effect. The chooser window is
# found by its title "Choose effect"; the screenshot is kept as
# effect_chooser.png, and of the bands of one row height across the
# chooser's client at least four hold drawn pixels; tesseract, when
# installed, reads two part numbers of the show (G002, G003) in it. After
# the filter input its top panel shows one custom selector per facet of
# the show's parts (size, colour, subtype, manufacturer, category): a click
# on the colour selector opens its menu (150 points, 200 pixels wide) and
# shades the selector (the screenshot is kept as
# effect_chooser_selector.png), and choosing its first colour (the first
# item after "All") leaves the chooser its few rows of that colour (less
# than half of its height; effect_chooser_rows.png).
#   display_effect_chooser.sh CONSOLE_PROGRAM OUTPUT_FOLDER
# Runs under run_on_display.sh. It waits on state, never on time alone.
set -u
program=$1
out=$2
here=$(cd "$(dirname "$0")" && pwd)
mkdir -p "$out"
out=$(cd "$out" && pwd)
rm -f "$out/effect_chooser.png" "$out/effect_chooser_selector.png" "$out/effect_chooser_rows.png"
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
# The part numbers read back: the left quarter of the chooser's client
# (its line numbers and part numbers), greyed and enlarged three times, as
# the rows' capitals, nine pixels high, are too small for the OCR as drawn.
# The first row, G001, stands white on the selection's blue, which the OCR
# reads only now and then; the show's other two parts stand on plain rows.
if command -v tesseract >/dev/null 2>&1; then
  set -- $(geometryOf "$win")
  convert "$out/effect_chooser.png" -crop "$(($3 / 4))x${4}+${1}+${2}" +repage -colorspace gray -normalize \
    -resize 300% png:- | tesseract - "$out/effect_chooser" --psm 6 >/dev/null 2>&1
  for part in G002 G003; do
    grep -q "$part" "$out/effect_chooser.txt" || fail "tesseract finds no $part in $out/effect_chooser.txt"
  done
fi

# The bands of one row height holding drawn rows, in the left three
# quarters of the chooser's client (the scroll bar along its right edge is
# drawn down the whole height), on a new screenshot.
rowBands() {
  xwd -root -silent | convert xwd:- "$out/effect_chooser_rows.png" || return 1
  set -- $(geometryOf "$win")
  rows=0
  i=0
  while [ $i -lt $(($4 / 16)) ]; do
    spread=$(convert "$out/effect_chooser_rows.png" -crop "$(($3 * 3 / 4))x16+${1}+$(($2 + i * 16))" +repage \
      -colorspace gray -format '%[fx:standard_deviation>0.01?1:0]' info:)
    [ "$spread" = 1 ] && rows=$((rows + 1))
    i=$((i + 1))
  done
  echo $rows
}
# The colour selector: the second of the five after the filter input, which
# together take the filter group's share of the top panel (the chooser of
# 700 points: 28 % of its width in, 11 pixels down).
rowsBefore=$(rowBands)
set -- $(geometryOf "$win")
cx=$1 cy=$2 cw=$3 ch=$4
[ "$rowsBefore" -ge $((ch / 16 - 2)) ] || fail "before the choice only $rowsBefore bands of the chooser hold rows"
menus() { xdotool search --onlyvisible --classname corvel3d | while read -r id; do
  set -- $(geometryOf "$id")
  [ "$3" = 200 ] && echo "$id"
done; }
xdotool mousemove --sync $((cx + cw * 28 / 100)) $((cy + 11))
sleep 0.3
xdotool click 1
waitFor '[ -n "$(menus)" ]' || fail "a click on the colour selector opened no menu 200 pixels wide"
menu=$(menus | head -n 1)
set -- $(geometryOf "$menu")
mx=$1 my=$2
[ "$my" -ge "$cy" ] || fail "the selector's menu stands at $my, above the chooser's top $cy"
# While its menu is open the colour selector is drawn as being changed (its
# light blue, cfe0f5, right of its text), the size selector before it not.
pixelAt() {
  convert "$out/effect_chooser_selector.png" -crop "1x1+$1+$2" +repage -depth 8 txt:- |
    sed -n 's/.*(\([0-9]*\),\([0-9]*\),\([0-9]*\).*/\1 \2 \3/p' | head -n 1
}
waitFor 'xwd -root -silent | convert xwd:- "$out/effect_chooser_selector.png" &&
  [ "$(pixelAt $((cx + cw * 32 / 100)) $((cy + 11)))" = "207 224 245" ]' ||
  fail "the colour selector is $(pixelAt $((cx + cw * 32 / 100)) $((cy + 11))) with its menu open, not 207 224 245"
[ "$(pixelAt $((cx + cw * 17 / 100)) $((cy + 11)))" != "207 224 245" ] || fail "the size selector is drawn as being changed"
# Its rows are 33 pixels high: the first colour is the second row.
xdotool mousemove --sync $((mx + 60)) $((my + 33 + 16))
sleep 0.3
xdotool click 1
waitFor '[ -z "$(menus)" ]' || fail "choosing a colour left its menu open"
waitFor '[ "$(rowBands)" -lt $((rowsBefore / 2)) ]' ||
  fail "after choosing a colour the chooser shows $(rowBands) bands of rows, not fewer than half of $rowsBefore"
quitAndPass
