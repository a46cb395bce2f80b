#!/bin/sh
# The console program lays its windows out side by side on the (virtual)
# display: [arrangeWindows corvel_ 'designScript] puts the app window on
# the left half and the script window on the right half (no window manager:
# frame and client are one). Control+Tab then activates the script window
# and again the app window; control+shift+Tab goes backwards; with the app
# window alone nothing changes. The screenshot is kept as
# arrange_design_script.png.
#   display_arrange_windows.sh CONSOLE_PROGRAM OUTPUT_FOLDER
# Runs under run_on_display.sh. It waits on state, never on time alone.
set -u
program=$1
out=$2
here=$(cd "$(dirname "$0")" && pwd)
mkdir -p "$out"
out=$(cd "$out" && pwd)
rm -f "$out/arrange_design_script.png"
cd "$out" || exit 1
. "$here/display_console.sh"
titled() { xdotool search --onlyvisible --name "^$1\$" | head -n 1; }
focused() { xdotool getwindowfocus; }

send console
send '[corvelApp]'
waitFor '[ -n "$(titled Corvel)" ]' || fail "no app window appeared"
app=$(titled Corvel)
xdotool windowfocus --sync "$app"
waitFor '[ "$(focused)" = "$app" ]' || fail "the app window has not the focus"
# With the app window alone control+Tab changes nothing. The program takes
# the window input it has before the next console line, so once the marker's
# answer is printed the key has been handled (and cannot reach the windows
# arranged next).
xdotool key ctrl+Tab
send "[array 'loneTabHandled]"
waitFor 'grep -q "loneTabHandled" "$log"' || fail "the console did not answer after control+Tab"
[ "$(focused)" = "$app" ] || fail "control+Tab moved the focus from the lone app window"

send "[arrangeWindows corvel_ 'designScript]"
waitFor '[ -n "$(titled Script)" ]' || fail "no script window appeared"
script=$(titled Script)
waitFor '[ "$(geometryOf "$app")" = "0 0 640 1024" ]' || fail "the app window is at $(geometryOf "$app")"
waitFor '[ "$(geometryOf "$script")" = "640 0 640 1024" ]' || fail "the script window is at $(geometryOf "$script")"
waitFor '[ "$(focused)" = "$app" ]' || fail "the app window is not active after the arrangement"
xwd -root -silent | convert xwd:- "$out/arrange_design_script.png" || fail "no screenshot"

xdotool key ctrl+Tab
waitFor '[ "$(focused)" = "$script" ]' || fail "control+Tab did not activate the script window"
xdotool key ctrl+Tab
waitFor '[ "$(focused)" = "$app" ]' || fail "control+Tab did not come back to the app window"
xdotool key ctrl+shift+Tab
waitFor '[ "$(focused)" = "$script" ]' || fail "control+shift+Tab did not go back to the script window"
quitAndPass
