#!/bin/sh
# A person's session with the interactive program, from the keyboard, on
# the new show it opens on (nine launch positions):
# - space plays: two screenshots 1 s apart differ under the timeline's play
#   head, the time under it grew (the timeline keeps the play head in its
#   column and moves the ruler left under it); space again pauses it (two
#   later screenshots show the ruler in one place);
# - Control+2 Control+E shows the positions table in the app window
#   (gui_positions.png); Control+L adds a position and the title ends " *";
#   Control+Z takes it away again (the shows saved before and after hold
#   ten and nine positions); undone back to the rows last saved, the title
#   loses its " *";
# - Control+Shift+S (File > Save as, its file dialog answered by a scripted
#   zenity) writes a .vey file that unzip lists with version.txt and
#   show_tables.txt; File > Open of it (Control+O) opens it under the file's
#   name;
# - with an unsaved change, the app window's close box and Control+Q ask
#   (the program's own message box): Escape (Cancel) keeps the program
#   running with the change; "Don't save" (Tab, Return) ends it with exit
#   code 0 and the clean-shutdown event set.
#   gui_session.sh GUI_PROGRAM CLOSE_CLIENT USER_FOLDER SHOT_FOLDER
# Runs under run_on_display.sh. Waits on state, never on time alone (but for
# the one second playback is given to move).
set -u
program=$1
close=$2
user=$3
shots=$4
rm -rf "$user"
mkdir -p "$user" "$shots"
user=$(cd "$user" && pwd)
log="$user/gui.out"
export CORVEL3D_USER_DIR="$user"
# The file dialogs: a zenity of our own answers the pathname of the file
# named in $user/answer.txt (a cancel when there is none).
mkdir -p "$user/bin"
cat >"$user/bin/zenity" <<'EOF'
#!/bin/sh
[ -s "$CORVEL3D_USER_DIR/answer.txt" ] || exit 1
cat "$CORVEL3D_USER_DIR/answer.txt"
echo "$*" >>"$CORVEL3D_USER_DIR/zenity_calls.txt"
EOF
chmod +x "$user/bin/zenity"
PATH="$user/bin:$PATH" "$program" </dev/null >"$log" 2>&1 &
pid=$!
fail() {
  echo "FAIL: $*"
  echo "---- program output"
  tail -n 80 "$log"
  kill "$pid" 2>/dev/null
  wait "$pid" 2>/dev/null
  exit 1
}
. "$(dirname "$0")/gui_poll.sh"
appWindow() { windowTitled "Unnamed show (Design)"; }
waitFor 200 appWindow || fail "no window titled 'Unnamed show (Design)' within 20 s"
win=$(appWindow)
[ -n "$win" ] || fail "the app window went away"
titled() { [ "$(titleOf "$win")" = "$1" ]; }
keys() {
  xdotool windowfocus --sync "$win" 2>/dev/null || xdotool windowfocus "$win"
  xdotool key --delay 80 "$@"
}
shot() { xwd -root -silent | convert xwd:- "$1"; }

# The timeline strip: below the 3D view, the width of the window.
glView() {
  xwininfo -tree -id "$win" |
    sed -n 's/.*"K_win32GlRenderer".*  \([0-9]*\)x\([0-9]*\)+[0-9-]*+[0-9-]*  +\([0-9-]*\)+\([0-9-]*\).*/\3 \4 \1 \2/p' |
    head -n 1 | grep .
}
waitFor 200 glView || fail "no 3D view in the app window"
view=$(glView)
set -- $view
vy=$2 vh=$4
stripTop=$((vy + vh))
# The ruler's major ticks (one each 5 s) on a row of the strip: their x,
# each a pixel lighter than the row's darkest. While the show plays the
# timeline keeps the play head in its column and the ruler moves left under
# it: the time under the play head grows.
majorTicks() {
  convert "$1" -crop "1280x1+0+$((stripTop + 130))" +repage -depth 8 txt:- | awk '
    NR > 1 {
      split($1, at, "[,:]"); gsub(/[()]/, "", $2); split($2, c, ",")
      x[NR] = at[1]; sum[NR] = c[1] + c[2] + c[3]
      if (NR == 2 || sum[NR] < ground) ground = sum[NR]
    }
    END { for (i = 2; i <= NR; i++) if (sum[i] >= ground + 30) printf "%s ", x[i] }'
}
# How far the ruler moved left from the first shot to the second, in
# pixels (modulo the ticks' spacing, so in [0, spacing)); -1 without ticks.
rulerShift() {
  set -- $(majorTicks "$1") / $(majorTicks "$2")
  a=$1
  shift
  [ "$a" != "/" ] && [ "$1" != "/" ] || { echo -1; return; }
  spacing=$(( $1 - a ))
  while [ "$1" != "/" ]; do shift; done
  shift
  [ $# -ge 2 ] || { echo -1; return; }
  b=$1
  spacing=$(( $2 - $1 ))
  echo $(( ((a - b) % spacing + spacing) % spacing ))
}
# Screenshots taken quickly (the conversion comes after).
grab() { xwd -root -silent >"$1.xwd" && convert "$1.xwd" "$1" && rm -f "$1.xwd"; }
# Waits for a finished first frame before the keys.
waitFor 300 'grep -q "first finished frame" "$log"' || fail "no finished frame of the 3D view"

# ---- Space plays and pauses
grab "$user/still.png"
[ -n "$(majorTicks "$user/still.png")" ] || fail "no ruler ticks in the timeline strip of $user/still.png"
keys space
waitFor 100 'grab "$user/a.png"; [ "$(rulerShift "$user/still.png" "$user/a.png")" != 0 ]' ||
  fail "space did not start playback: the ruler stands still"
xwd -root -silent >"$user/one.xwd"
sleep 1
xwd -root -silent >"$user/two.xwd"
convert "$user/one.xwd" "$shots/gui_playing_1.png"
convert "$user/two.xwd" "$shots/gui_playing_2.png"
moved=$(rulerShift "$shots/gui_playing_1.png" "$shots/gui_playing_2.png")
spacing=$(set -- $(majorTicks "$shots/gui_playing_1.png"); echo $(($2 - $1)))
# A second of play is about spacing / 5 pixels: more than nothing, less than
# half a spacing (a slow screenshot may add some).
[ "$moved" -gt 0 ] && [ "$moved" -lt $((spacing / 2)) ] ||
  fail "in 1 s of play the ruler moved $moved pixels left (ticks $spacing apart)"
echo "playing: in 1 s the ruler moved $moved pixels left under the play head (5 s is $spacing pixels)"
keys space
waitFor 100 'grab "$user/p1.png"; sleep 0.5; grab "$user/p2.png"; [ "$(rulerShift "$user/p1.png" "$user/p2.png")" = 0 ]' ||
  fail "space did not pause: the ruler goes on moving"
sleep 1
grab "$user/p3.png"
[ "$(rulerShift "$user/p2.png" "$user/p3.png")" = 0 ] || fail "paused, the ruler still moved in 1 s"
echo "paused: the ruler stands still"

# ---- The positions table, a position added and taken away
keys ctrl+2 ctrl+e
waitFor 100 'titled "Unnamed show (Positions)"' || fail "the title is '$(titleOf "$win")' after Control+2 Control+E"
sleep 0.5
shot "$shots/gui_positions.png"
keys ctrl+l
waitFor 100 'titled "Unnamed show (Positions) *"' || fail "the title is '$(titleOf "$win")' after Control+L"
# The positions a saved show file holds.
positionsIn() { unzip -p "$1" show_tables.txt | grep -c '^##positionsRow'; }
# Save as, its dialog answered with the pathname: the file and the title.
saveAs() {
  target=$1
  printf '%s\n' "$target" >"$user/answer.txt"
  keys ctrl+shift+s
  waitFor 100 '[ -s "$target" ] && titled "$(basename "$target") (Positions)"' ||
    fail "Save as wrote no '$target' (the title is '$(titleOf "$win")')"
}
# File > Open, its dialog answered with the pathname: the show replaces the
# one shown (unchanged, so nothing is asked).
openFile() {
  target=$1
  printf '%s\n' "$target" >"$user/answer.txt"
  keys ctrl+o
  waitFor 100 'titled "$(basename "$target") (Positions)"' ||
    fail "opening '$target' gave the title '$(titleOf "$win")'"
}
ten="$user/ten positions.vey"
saveAs "$ten"
[ "$(positionsIn "$ten")" -eq 10 ] || fail "the show saved after Control+L holds $(positionsIn "$ten") positions, not 10"
# Another position and its undo: back at the saved rows, the mark goes.
keys ctrl+l
waitFor 100 'titled "ten positions.vey (Positions) *"' || fail "the title is '$(titleOf "$win")' after Control+L"
keys ctrl+z
waitFor 100 'titled "ten positions.vey (Positions)"' ||
  fail "back at the saved rows after Control+L Control+Z the title is '$(titleOf "$win")'"
keys ctrl+z
waitFor 100 'titled "ten positions.vey (Positions) *"' || fail "the title is '$(titleOf "$win")' after Control+Z"
echo "positions table shown; Control+L added a tenth position (the title marked), Control+Z took it away"
echo "undone back to the saved rows the title has no mark; undone past them it has"

# ---- Save as, and the file opened again
saved="$user/first show.vey"
saveAs "$saved"
listing=$(unzip -l "$saved")
echo "$listing" | grep -q ' version.txt$' || fail "unzip does not list version.txt in $saved: $listing"
echo "$listing" | grep -q ' show_tables.txt$' || fail "unzip does not list show_tables.txt in $saved: $listing"
[ "$(positionsIn "$saved")" -eq 9 ] || fail "the show saved after Control+Z holds $(positionsIn "$saved") positions, not 9"
openFile "$ten"
openFile "$saved"
sleep 0.5
shot "$shots/gui_opened.png"
echo "saved as '$saved' (version.txt, show_tables.txt, 9 positions) and opened again"
: >"$user/answer.txt"

# ---- Closing with an unsaved change: the question, Cancel, Don't save
keys ctrl+l
waitFor 100 'titled "first show.vey (Positions) *"' || fail "the title is '$(titleOf "$win")' after Control+L"
# The program's own message box: a second mapped window of the program.
question() {
  for w in $(xdotool search --onlyvisible --classname corvel3d 2>/dev/null); do
    [ "$w" = "$win" ] && continue
    xwininfo -id "$w" 2>/dev/null | grep -q 'Map State: IsViewable' || continue
    xwininfo -id "$w" | grep -q 'Width: *[1-9][0-9][0-9]' || continue
    echo "$w"
    return 0
  done
  return 1
}
answerWith() {
  box=$(question)
  xdotool windowfocus --sync "$box" 2>/dev/null || xdotool windowfocus "$box"
  xdotool key --delay 80 "$@"
}
running() { kill -0 "$pid" 2>/dev/null; }
"$close" "$win" || fail "the close request could not be sent"
waitFor 100 question || fail "the close box asked nothing"
shot "$shots/gui_question.png"
answerWith Escape
waitFor 50 '! question' || fail "Escape did not close the question"
sleep 1
running || fail "the program ended on Cancel"
titled "first show.vey (Positions) *" || fail "after Cancel the title is '$(titleOf "$win")'"
echo "the close box asked; Cancel kept the program and the change"
keys ctrl+q
waitFor 100 question || fail "Control+Q asked nothing"
answerWith Escape
waitFor 50 '! question' || fail "Escape did not close the question"
sleep 1
running || fail "the program ended on Cancel"
keys ctrl+q
waitFor 100 question || fail "Control+Q asked nothing the second time"
answerWith Tab Return
# The sanitizer build (its crash signals left to the sanitizers, as the log
# says at the start) also scans the whole heap for leaks at the end, and has
# no crash handler to tell the agent of a clean shutdown.
sanitized() { grep -q 'sanitizer build: its handlers take the crash signals' "$log"; }
endTenths=100
sanitized && endTenths=300
waitFor $endTenths '! running' || fail "Don't save did not end the program"
wait "$pid"
status=$?
[ $status -eq 0 ] || fail "the program ended with $status"
session=$(ls "$user"/corvel3d-files/logs/log.*.txt 2>/dev/null | head -n 1)
[ -n "$session" ] || fail "no session log"
sanitized || grep -q 'signalProcessEvent(): CORVEL_clean_shutdown' "$session" ||
  fail "the clean-shutdown event was not set"
echo "Control+Q asked; Cancel kept it running; Don't save ended it with 0 and a clean shutdown"
echo PASS
