#!/bin/sh
# SIGTERM ends the interactive program also while its own question waits:
# a show of two events is opened with File > Open (a scripted zenity),
# played with space until the sound card is open (the log names its
# device), paused, changed (Control+L, the title gains " *"), and Control+Q
# asks about the unsaved change. A TERM then ends the program within 5 s,
# killed by the signal as without a question, and the show's folder holds
# the file as it was and nothing else: no half-written file. The question
# is kept as gui_terminate_question.png in SHOT_FOLDER.
#   gui_terminate.sh GUI_PROGRAM USER_FOLDER SHOT_FOLDER
# Runs under run_on_display.sh. Waits on state, never on time alone.
set -u
program=$1
user=$2
shots=$3
rm -rf "$user"
mkdir -p "$user/shows" "$shots"
user=$(cd "$user" && pwd)
log="$user/gui.out"
show="$user/shows/two events.vey"
export CORVEL3D_USER_DIR="$user"
python3 - "$show" <<'PY' || { echo "FAIL: no show file made"; exit 1; }
import sys, zipfile
lines = ["##perShowSettingsHeader\tsettingName\tsettingValue", "##perShowSettingsRow\tdurationMs\t30000",
         "##positionsHeader\tposition", "##positionsRow\tP1",
         "##partsHeader\tpartNumber\tdescription\tpartType\tsize", "##partsRow\t75R\t75mm red peony\tshell\t75mm",
         "##scriptHeader\tactionTime\tpartNumber\tposition", "##scriptRow\t0.5\t75R\tP1", "##scriptRow\t1\t75R\tP1"]
with zipfile.ZipFile(sys.argv[1], "w") as z:
    z.writestr("version.txt", b"10100\0")
    z.writestr("show_tables.txt", ("\n".join(lines) + "\n").encode())
PY
before=$(md5sum "$show" | cut -d' ' -f1)
mkdir -p "$user/bin"
cat >"$user/bin/zenity" <<EOF
#!/bin/sh
echo "$show"
EOF
chmod +x "$user/bin/zenity"
PATH="$user/bin:$PATH" "$program" </dev/null >"$log" 2>&1 &
pid=$!
fail() {
  echo "FAIL: $*"
  echo "---- program output"
  tail -n 60 "$log"
  kill -KILL "$pid" 2>/dev/null
  wait "$pid" 2>/dev/null
  exit 1
}
. "$(dirname "$0")/gui_poll.sh"
appWindow() { windowTitled "Unnamed show (Design)"; }
waitFor 200 appWindow || fail "no window titled 'Unnamed show (Design)' within 20 s"
win=$(appWindow)
titled() { [ "$(titleOf "$win")" = "$1" ]; }
keys() {
  xdotool windowfocus --sync "$win" 2>/dev/null || xdotool windowfocus "$win"
  xdotool key --delay 80 "$@"
}
keys ctrl+o
waitFor 100 'titled "two events.vey (Design)"' || fail "the title is '$(titleOf "$win")' after Control+O"
keys space
waitFor 100 'grep -q "audio device_name" "$log"' || fail "playing opened no sound device"
keys space
keys ctrl+l
waitFor 100 'titled "two events.vey (Design) *"' || fail "the title is '$(titleOf "$win")' after Control+L"
# The program's own message box: a second mapped window of the program.
question() {
  for w in $(xdotool search --onlyvisible --classname corvel3d 2>/dev/null); do
    [ "$w" = "$win" ] && continue
    xwininfo -id "$w" 2>/dev/null | grep -q 'Map State: IsViewable' || continue
    echo "$w"
    return 0
  done
  return 1
}
keys ctrl+q
waitFor 100 question || fail "Control+Q asked nothing"
xwd -root -silent | convert xwd:- "$shots/gui_terminate_question.png"
kill -TERM "$pid"
waitFor 50 '! kill -0 "$pid"' || fail "the program still runs 5 s after SIGTERM with the question open"
wait "$pid"
status=$?
[ $status -eq 143 ] || fail "the program ended with $status, not by SIGTERM (143)"
echo "SIGTERM ended the program with the question open"
[ "$(md5sum "$show" | cut -d' ' -f1)" = "$before" ] || fail "the show file changed"
left=$(ls -A "$user/shows")
[ "$left" = "two events.vey" ] || fail "the show's folder holds: $left"
echo "the show file is as it was, and nothing beside it"
echo PASS
