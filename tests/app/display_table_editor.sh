#!/bin/sh
# The console program opens the table editor on the (virtual) display: the
# window shows its menu bar and the header row in its colour (dde3ea). A
# click boxes "Dog", and typing "Wolf" and Return change it,
# and the title ends in " *"; control-z brings "Dog" back (the title keeps
# its mark: an undo is a change of its own). After a save
# under a name, an edit and control-s write the file again without a
# dialog, and the " *" goes. With a change not saved, control-shift-o asks
# "Save changes?": Cancel keeps the window and the change, Save writes the
# file and closes the window. The screenshot is kept as table_editor.png.
#   display_table_editor.sh CONSOLE_PROGRAM OUTPUT_FOLDER
# Runs under run_on_display.sh. It waits on state, never on time alone.
set -u
program=$1
out=$2
here=$(cd "$(dirname "$0")" && pwd)
mkdir -p "$out"
out=$(cd "$out" && pwd)
rm -f "$out/table_editor.png" "$out/out.txt"
cd "$out" || exit 1
. "$here/display_console.sh"
# The points of the shot in a colour, as "x y" lines.
pixels() { convert "$1" -crop "$2" +repage -depth 8 txt:- | grep -i "$3" | sed 's/^\([0-9]*\),\([0-9]*\):.*/\1 \2/'; }
shot="$out/table_editor.png"

send console
send '[setq b [tableEdit '"'"'[["Animal" "Weight"] ["Cat" "13.0"] ["Dog" "33.0"] ["Rat" ".01"]]]]'
waitFor '[ -n "$(shown)" ]' || fail "no table editor window appeared"
win=$(shown)
set -- $(geometryOf "$win")
wx=$1 wy=$2 ww=$3 wh=$4
echo "the table editor's client is ${ww}x${wh} at ($wx, $wy)"
waitFor '[ "$(titleOf "$win")" = "Unnamed file" ]' || fail "the title is '$(titleOf "$win")', not 'Unnamed file'"
header() {
  xwd -root -silent | convert xwd:- "$shot" && [ "$(pixels "$shot" "${ww}x${wh}+$wx+$wy" '#DDE3EA' | wc -l)" -gt 100 ]
}
waitFor header || fail "the screenshot $shot shows no header in dde3ea"
# The header's first and last rows in its colour, and the first row below it.
set -- $(pixels "$shot" "${ww}x${wh}+$wx+$wy" '#DDE3EA' | awk 'NR == 1 {t = $2} {b = $2} END {print t, b}')
top=$1 bottom=$2
echo "the header in dde3ea runs from y $top to $bottom of the client"
[ "$top" -gt 8 ] || fail "nothing above the header: no menu bar"
rowHeight=$((bottom - top + 1))
# "Dog" is the second data row's Animal cell: the column after the line
# numbers (100 points and its padding), in the second row below the header.
dogX=$((wx + 260))
dogY=$((wy + bottom + rowHeight + rowHeight / 2 + 2))
# A click boxes the cell; typing replaces its text.
edit() {
  xdotool mousemove "$dogX" "$dogY" click 1
  sleep 0.4
  xdotool type --delay 40 "$1"
  xdotool key Return
}
edit Wolf
waitFor '[ "$(titleOf "$win")" = "Unnamed file *" ]' || fail "after the edit the title is '$(titleOf "$win")'"
echo "typing Wolf made the title 'Unnamed file *'"
send '[formattedText b 1 2]'
waitFor 'grep -q "Wolf" "$log"' || fail "the cell does not read Wolf"
xwd -root -silent | convert xwd:- "$shot"
xdotool key ctrl+z
# The key comes through the X server, the question through the console's
# pipe: asked again until the key has been handled.
readsDog() { send '[formattedText b 1 2]'; sleep 0.3; grep -q "^Dog" "$log"; }
waitFor readsDog || fail "control-z did not bring Dog back"
echo "control-z brought Dog back"
send '[save b "'"$out"'/out.txt"]'
waitFor '[ -f "$out/out.txt" ]' || fail "save wrote no out.txt"
waitFor '[ "$(titleOf "$win")" = "out.txt" ]' || fail "after the save the title is '$(titleOf "$win")'"
edit Lynx
waitFor '[ "$(titleOf "$win")" = "out.txt *" ]' || fail "after the second edit the title is '$(titleOf "$win")'"
xdotool key ctrl+s
waitFor 'grep -q Lynx "$out/out.txt"' || fail "control-s did not write out.txt"
waitFor '[ "$(titleOf "$win")" = "out.txt" ]' || fail "after control-s the title is '$(titleOf "$win")'"
echo "control-s wrote out.txt without a dialog and the title lost its mark"
xwd -root -silent | convert xwd:- "$shot"
echo "screenshot kept in $shot"
# With a change not saved, control-shift-o asks first: Cancel keeps the
# window and its change, Save writes the file and closes it.
edit Emu
waitFor '[ "$(titleOf "$win")" = "out.txt *" ]' || fail "after the third edit the title is '$(titleOf "$win")'"
question() { xdotool search --onlyvisible --classname corvel3d | grep -v "^$win$" | head -n 1; }
# The dialog's buttons from left to right, as "x y" of their faces' centres.
buttons() {
  set -- $(geometryOf "$1")
  xwd -root -silent | convert xwd:- "$out/question.png"
  pixels "$out/question.png" "${3}x${4}+$1+$2" '#E4E7EB' |
    sort -n | awk -v ox="$1" -v oy="$2" '
      n && $1 > last + 4 { printf "%d %d\n", ox + sx / n, oy + sy / n; sx = sy = n = 0 }
      { sx += $1; sy += $2; n++; last = $1 }
      END { if (n) printf "%d %d\n", ox + sx / n, oy + sy / n }'
}
press() {
  xdotool mousemove $1 $2
  sleep 0.3
  xdotool click 1
}
# The keys go to the window under the pointer; a pointer over the question
# would change a button's face.
ask() {
  xdotool mousemove "$dogX" "$dogY"
  sleep 0.3
  xdotool key ctrl+shift+o
  waitFor '[ -n "$(question)" ]' || fail "control-shift-o with a change not saved asked nothing"
  dialog=$(question)
  xdotool mousemove 1279 1023
  waitFor '[ "$(buttons "$dialog" | wc -l)" -eq 3 ]' || fail "the question shows $(buttons "$dialog" | wc -l) buttons, not 3"
}
ask
echo "control-shift-o asked: $(buttons "$dialog" | tr '\n' ' ')"
press $(buttons "$dialog" | tail -n 1)
waitFor '[ -z "$(question)" ]' || fail "Cancel did not end the question"
[ "$(titleOf "$win")" = "out.txt *" ] || fail "after Cancel the title is '$(titleOf "$win")'"
[ -n "$(shown)" ] || fail "Cancel closed the window"
grep -q Emu "$out/out.txt" && fail "Cancel wrote out.txt"
echo "Cancel kept the window and its change"
ask
press $(buttons "$dialog" | head -n 1)
waitFor 'grep -q Emu "$out/out.txt"' || fail "Save did not write out.txt"
waitFor '[ -z "$(shown)" ]' || fail "the window stayed open after Save"
echo "Save wrote out.txt and closed the window"
quitAndPass
