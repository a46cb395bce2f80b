#!/bin/sh
# The console program asks the user on the (virtual) display and waits:
# [getUserInput "Your name?" :value "x"] opens a dialog with the input's
# text selected; while it waits 3 s the program uses under 0.3 s of
# processor time; typing "Dora" and Return makes the console print Dora.
# [messageDialog "Saved."] answered with Return prints cancel. A mode-quit
# panel's Done button, clicked, runs its action (the console's folder
# becomes done/). A password typed into a :hideText field is in neither the
# session log nor the session events afterwards. A selector of thirty
# choices drops down a scrolling menu whose rows draw their labels.
# Screenshots of the dialog, the panel and the selectors' menus are kept as
# input.png, panel.png, selector.png and long_selector.png in the output
# folder for a person to look at.
#   display_user_input.sh CONSOLE_PROGRAM OUTPUT_FOLDER
# Runs under run_on_display.sh. It waits on state, never on time alone
# (but for the 3 s of waiting it measures).
set -u
program=$1
out=$2
here=$(cd "$(dirname "$0")" && pwd)
mkdir -p "$out/done"
out=$(cd "$out" && pwd)
rm -f "$out/input.png" "$out/panel.png" "$out/selector.png" "$out/long_selector.png"
cd "$out" || exit 1
. "$here/display_console.sh"
windows() { xdotool search --onlyvisible --classname corvel3d; }
count() { windows | wc -l; }
# Processor time of the console program so far, in clock ticks.
ticks() { awk '{print $14 + $15}' "/proc/$pid/stat"; }
# Pixels of the colour in the crop WxH+X+Y of the shot, one "x y" a line.
pixels() { convert "$1" -crop "$2" +repage -depth 8 txt:- | grep -i "$3" | sed 's/^\([0-9]*\),\([0-9]*\):.*/\1 \2/'; }

send console
send '[getUserInput "Your name?" :value "x"]'
waitFor '[ "$(count)" -ge 1 ]' || fail "no dialog appeared"
dialog=$(windows | head -n 1)
shot="$out/input.png"
painted() {
  set -- $(geometryOf "$dialog")
  xwd -root -silent | convert xwd:- "$shot" && [ "$(pixels "$shot" "${3}x${4}+${1}+${2}" '#E4E7EB' | wc -l)" -gt 200 ]
}
waitFor painted || fail "the dialog was never drawn"
echo "the dialog is drawn; screenshot kept in $shot"

hz=$(getconf CLK_TCK)
before=$(ticks)
sleep 3
after=$(ticks)
used=$((after - before))
[ $((used * 10)) -lt $((hz * 3)) ] || fail "waiting 3 s for the answer used $used of $hz ticks a second"
echo "waiting 3 s used $used ticks of processor time ($hz a second)"

xdotool windowfocus --sync "$dialog" 2>/dev/null || xdotool windowfocus "$dialog"
xdotool type --delay 50 Dora
xdotool key Return
waitFor 'grep -q "^Dora$" "$log"' || fail "typing Dora and Return did not answer Dora"
waitFor '[ "$(count)" -eq 0 ]' || fail "the dialog stayed open after its answer"
echo "the console printed Dora"

# A password typed into a :hideText field reaches the script's answer but
# neither the session log nor the session events (checked at the end).
secret=Qz7secretPw
send '[getUserInput "Sign in" :formFields '"'"'[[pw "Password" "" :hideText]]]'
waitFor '[ "$(count)" -ge 1 ]' || fail "no password form appeared"
form=$(windows | head -n 1)
sleep 0.5
xdotool windowfocus --sync "$form" 2>/dev/null || xdotool windowfocus "$form"
xdotool type --delay 50 "$secret"
xdotool key Return
waitFor 'grep -q "\[\[pw #\[\"$secret\"\]\]\]" "$log"' || fail "the password form did not answer its pair"
waitFor '[ "$(count)" -eq 0 ]' || fail "the password form stayed open"
echo "the password form answered its pair"

# A form's selector takes the focus and Down steps it from Pear to Plum;
# pressed, it drops down its menu of choices below itself, Plum checked
# (kept as selector.png); choosing Apple there sets it, and Tab and Return
# then answer the form's pair.
send '[getUserInput "Fruit" :formFields '"'"'[[fruit "Fruit" pear :selectorValues [[apple "Apple"] [pear "Pear"] [plum "Plum"]] :selectorValue pear]]]'
waitFor '[ "$(count)" -ge 1 ]' || fail "no selector form appeared"
form=$(windows | head -n 1)
set -- $(geometryOf "$form")
fx=$1 fy=$2 fw=$3 fh=$4
shot="$out/selector.png"
# The selector is the one white box in the form's upper half.
white() { pixels "$shot" "${fw}x$((fh / 2))+${fx}+${fy}" '#FFFFFF'; }
whiteDrawn() { xwd -root -silent | convert xwd:- "$shot" && [ "$(white | wc -l)" -ge 1000 ]; }
waitFor whiteDrawn || fail "the selector form shows no selector"
set -- $(white | awk '{x += $1; y += $2; n++} END {printf "%d %d\n", x / n, y / n}')
sx=$((fx + $1)) sy=$((fy + $2))
# The selector has the focus: Down steps it from Pear to Plum, with no menu.
xdotool windowfocus --sync "$form" 2>/dev/null || xdotool windowfocus "$form"
xdotool key Down
sleep 0.5
[ "$(count)" -eq 1 ] || fail "Down opened a window"
xdotool mousemove "$sx" "$sy"
sleep 0.3
xdotool click 1
waitFor '[ "$(count)" -ge 2 ]' || fail "pressing the selector opened no menu"
menu=$(windows | grep -v "^$form\$" | head -n 1)
set -- $(geometryOf "$menu")
mx=$1 my=$2 mw=$3 mh=$4
[ "$my" -gt "$sy" ] || fail "the menu's top $my is not below the selector at $sy"
echo "the selector's menu is ${mw}x${mh} at ($mx, $my), below the selector at ($sx, $sy)"
menuDrawn() {
  xwd -root -silent | convert xwd:- "$shot" && [ "$(pixels "$shot" "${mw}x${mh}+${mx}+${my}" '#E4E7EB' | wc -l)" -gt 100 ]
}
waitFor menuDrawn || fail "the selector's menu was never drawn"
echo "screenshot with the menu kept in $shot"
# The menu checks the current value, Plum, the last of its three rows.
set -- $(pixels "$shot" "${mw}x${mh}+${mx}+${my}" '#101820' | awk '$1 < 30 {y += $2; n++} END {printf "%d\n", n ? y / n : -1}')
[ "$1" -gt $((mh * 2 / 3)) ] || fail "the check mark is at $1 of the menu's $mh pixels, not on Plum's row"
# Apple is the first of its three rows.
xdotool mousemove $((mx + 20)) $((my + mh / 6))
sleep 0.3
xdotool click 1
waitFor '[ "$(count)" -eq 1 ]' || fail "choosing Apple left the menu open"
sleep 0.5
xdotool windowfocus --sync "$form" 2>/dev/null || xdotool windowfocus "$form"
xdotool key Tab
xdotool key Return
waitFor 'grep -q "^\[\[fruit apple\]\]$" "$log"' || fail "the selector form did not answer [[fruit apple]]"
waitFor '[ "$(count)" -eq 0 ]' || fail "the selector form stayed open"
echo "the selector form answered [[fruit apple]]"

# A selector of thirty choices drops down more rows than fit below it: the
# menu scrolls, and every row it shows draws its label (kept as
# long_selector.png); a click on its third row chooses c3.
choices=""
for i in $(seq 1 30); do choices="$choices [c$i \"Choice $i\"]"; done
send '[getUserInput "Pick" :formFields '"'"'[[pick "Pick" c1 :selectorValues ['"$choices"'] :selectorValue c1]]]'
waitFor '[ "$(count)" -ge 1 ]' || fail "no form with the long selector appeared"
form=$(windows | head -n 1)
set -- $(geometryOf "$form")
fx=$1 fy=$2 fw=$3 fh=$4
shot="$out/long_selector.png"
waitFor whiteDrawn || fail "the form shows no long selector"
set -- $(white | awk '{x += $1; y += $2; n++} END {printf "%d %d\n", x / n, y / n}')
sx=$((fx + $1)) sy=$((fy + $2))
xdotool mousemove "$sx" "$sy"
sleep 0.3
xdotool click 1
waitFor '[ "$(count)" -ge 2 ]' || fail "pressing the long selector opened no menu"
menu=$(windows | grep -v "^$form\$" | head -n 1)
set -- $(geometryOf "$menu")
mx=$1 my=$2 mw=$3 mh=$4
[ $((my + mh)) -le 1024 ] || fail "the long selector's menu reaches below the screen: ${mw}x${mh} at ($mx, $my)"
# The rows' labels, less the scroll bar's 20 pixels (menu_ink.py).
menuInk() { convert "$shot" -crop "$((mw - 20))x${mh}+${mx}+${my}" +repage ppm:- 2>/dev/null | PYTHONPATH="$here" python3 "$here/menu_ink.py"; }
inked() {
  xwd -root -silent | convert xwd:- "$shot" && ink=$(menuInk) &&
    [ "$(echo "$ink" | head -n 1)" -ge 200 ] && [ "$(echo "$ink" | tail -n +2 | wc -l)" -ge 5 ]
}
waitFor inked || fail "the long selector's menu (${mw}x${mh} at ($mx, $my)) draws no labels: $(echo "$ink" | head -n 1) text pixels in $(echo "$ink" | tail -n +2 | wc -l) bands"
rows=$(echo "$ink" | tail -n +2 | wc -l)
[ "$rows" -lt 30 ] || fail "the long selector's menu shows all its $rows rows: it should scroll"
echo "the long selector's menu is ${mw}x${mh} at ($mx, $my) and draws $rows rows; screenshot kept in $shot"
set -- $(echo "$ink" | sed -n 4p)
xdotool mousemove $((mx + mw / 3)) $((my + ($1 + $2) / 2))
sleep 0.3
xdotool click 1
waitFor '[ "$(count)" -eq 1 ]' || fail "choosing the third row left the long selector's menu open"
sleep 0.5
xdotool windowfocus --sync "$form" 2>/dev/null || xdotool windowfocus "$form"
xdotool key Tab
xdotool key Return
waitFor 'grep -q "^\[\[pick c3\]\]$" "$log"' || fail "the long selector's form did not answer [[pick c3]]"
waitFor '[ "$(count)" -eq 0 ]' || fail "the long selector's form stayed open"
echo "the long selector's form answered [[pick c3]]"

send '[messageDialog "Saved."]'
waitFor '[ "$(count)" -ge 1 ]' || fail "no message box appeared"
box=$(windows | head -n 1)
sleep 0.5
xdotool windowfocus --sync "$box" 2>/dev/null || xdotool windowfocus "$box"
xdotool key Return
waitFor 'grep -q "^cancel$" "$log"' || fail "Return in the message box did not answer cancel"
echo "the message box answered cancel"

send '[setq panel [modeQuitPanel "||Move" '"'"'[cd "done"]]]'
waitFor '[ "$(count)" -ge 1 ]' || fail "no mode-quit panel appeared"
panel=$(windows | head -n 1)
set -- $(geometryOf "$panel")
px=$1 py=$2 pw=$3 ph=$4
[ "$px $py $pw $ph" = "340 490 600 44" ] || fail "the panel's client is ${pw}x${ph} at ($px, $py), not 600x44 at (340, 490)"
shot="$out/panel.png"
# The Done button's face: the centre of its pixels.
face() { pixels "$shot" "${pw}x${ph}+${px}+${py}" '#E4E7EB'; }
panelDrawn() { xwd -root -silent | convert xwd:- "$shot" && [ "$(face | wc -l)" -gt 100 ]; }
waitFor panelDrawn || fail "the panel shows no Done button"
set -- $(face | awk '{x += $1; y += $2; n++} END {printf "%d %d\n", x / n, y / n}')
bx=$((px + $1)) by=$((py + $2))
echo "the Done button's face is centred at ($bx, $by); screenshot kept in $shot"
xdotool mousemove "$bx" "$by"
sleep 0.3
xdotool click 1
# The click reaches the program through the X server and [pwd] through the
# console's pipe: a [pwd] read before the click was handled prints the old
# folder, so it is asked again until the folder has changed.
inDone() { send '[pwd]'; sleep 0.3; grep -q 'done"\?$' "$log"; }
waitFor inDone || fail "clicking Done did not run the panel's action"
echo "clicking Done ran the panel's action"

send q
send quit
exec 3>&-
waitFor '! kill -0 "$pid"' || fail "the program did not end"
wait "$pid" || fail "the program ended with $?"
# The session log and the session events; the console's own output (which
# may lie in the same folder) shows the answer, as it should.
kept="${CORVEL3D_USER_DIR:?}/corvel3d-files ${CORVEL3D_USER_DIR}/session.db"
[ -d "$CORVEL3D_USER_DIR/corvel3d-files/logs" ] || fail "no session log under $CORVEL3D_USER_DIR"
if grep -rqa "$secret" $kept 2>/dev/null; then
  fail "the typed password is in $(grep -rla "$secret" $kept 2>/dev/null)"
fi
echo "the typed password is in neither the session log nor the session events"
echo PASS
