#!/bin/sh
# The console program opens dialogs on the (virtual) display. A form with a
# text field, a checkbox and a selector must get the default client size of
# 525 x 326 points at 96 dots per inch (700 x 434 pixels) centred on the
# 1280 x 1024 screen, at (290, 294); its screenshot (kept as dialog.png in
# the output folder for a person to look at) must show the buttons' face
# (e4e7eb) in the window's lower band and the checked box (2f6fc0, a small
# square) inside the window. A progress dialog at 0.5 (kept as
# progress.png) must show its bar filled over half its width.
#   display_dialog.sh CONSOLE_PROGRAM OUTPUT_FOLDER
# Runs under run_on_display.sh. It waits on state, never on time alone: each
# wait gives up after a generous limit (the machine may be busy).
set -u
program=$1
out=$2
rm -f "$out/dialog.png" "$out/progress.png"
. "$(dirname "$0")/display_console.sh"
shown() { xdotool search --onlyvisible --classname corvel3d | head -n 1; }
# Pixels of the colour in the crop WxH+X+Y of the shot, one "x y" a line.
pixels() { convert "$1" -crop "$2" +repage -depth 8 txt:- | grep -i "$3" | sed 's/^\([0-9]*\),\([0-9]*\):.*/\1 \2/'; }

send console
send '[setq form [dialog "Hello\nSecond line" :title "Test" :formFields '"'"'[[name "Name" "Ada" :width 16] [keep "Keep a copy" true :isCheckbox] [fruit "Fruit" banana :selectorValues [[apple "Apple"] [pear "Pear"]] :selectorValue pear]]]]'

waitFor '[ -n "$(shown)" ]' || fail "no dialog appeared"
window=$(shown)
set -- $(geometryOf "$window")
x=$1 y=$2 w=$3 h=$4
[ "$x $y $w $h" = "290 294 700 434" ] || fail "the dialog's client is ${w}x${h} at ($x, $y), not 700x434 at (290, 294)"
echo "the dialog's client is ${w}x${h} at ($x, $y)"

shot="$out/dialog.png"
band="${w}x$((h / 4))+${x}+$((y + h - h / 4))"
painted() {
  xwd -root -silent | convert xwd:- "$shot" && [ "$(pixels "$shot" "$band" '#E4E7EB' | wc -l)" -gt 200 ]
}
waitFor painted || fail "the screenshot $shot lacks the button face e4e7eb in the window's lower band $band"
echo "$(pixels "$shot" "$band" '#E4E7EB' | wc -l) button-face pixels in the lower band; screenshot kept in $shot"
# The checked box: rows holding a short run of its colour (8 to 20 pixels),
# at least 8 of them; the focus rings of the same colour are long thin lines.
box=$(pixels "$shot" "${w}x${h}+${x}+${y}" '#2F6FC0' | awk '{n[$2]++} END {for (r in n) if (n[r] >= 8 && n[r] <= 20) k++; print k + 0}')
[ "$box" -ge 8 ] || fail "no checked box (2f6fc0) in the dialog: $box rows of it"
echo "the checked box spans $box rows"

# The progress dialog opens over the form, the newest of the two windows.
send '[setq bar [dialog "Working" :noInput :progress 0.5 :buttons '"'"'["||Cancel"]]]'
newest() { xdotool search --onlyvisible --classname corvel3d | tail -n 1; }
waitFor '[ "$(newest)" != "$window" ]' || fail "no progress dialog appeared"
window=$(newest)
set -- $(geometryOf "$window")
x=$1 y=$2 w=$3 h=$4
shot="$out/progress.png"
# The row of the bar holds the most fill pixels; the bar's inside is its
# fill and its white rest.
measure() {
  pixels "$shot" "${w}x${h}+${x}+${y}" '#2F6FC0' | awk '{n[$2]++} END {best = 0; for (r in n) if (n[r] > best) {best = n[r]; row = r} print row + 0, best}'
}
barDrawn() {
  xwd -root -silent | convert xwd:- "$shot" && set -- $(measure) && [ "$2" -gt 100 ]
}
waitFor barDrawn || fail "the screenshot $shot shows no progress bar"
set -- $(measure)
row=$1 fill=$2
rest=$(pixels "$shot" "${w}x1+${x}+$((y + row))" '#FFFFFF' | wc -l)
inside=$((fill + rest))
diff=$((fill * 2 - inside))
[ $diff -ge -4 ] && [ $diff -le 4 ] || fail "the bar is filled over $fill of $inside pixels, not half"
echo "the bar is filled over $fill of its $inside pixels; screenshot kept in $shot"

quitAndPass
