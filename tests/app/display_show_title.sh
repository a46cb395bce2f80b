#!/bin/sh
# The console program makes the application object on the (virtual)
# display: its window is titled "Corvel". A new show with its launch
# positions retitles it "Unnamed show (Design)"; a changed setting adds the
# unsaved mark, "Unnamed show (Design) *". The screenshot is kept as
# show_title.png.
#   display_show_title.sh CONSOLE_PROGRAM OUTPUT_FOLDER
# Runs under run_on_display.sh. It waits on state, never on time alone.
set -u
program=$1
out=$2
here=$(cd "$(dirname "$0")" && pwd)
mkdir -p "$out"
out=$(cd "$out" && pwd)
rm -f "$out/show_title.png"
cd "$out" || exit 1
. "$here/display_console.sh"

send console
send '[corvelApp]'
waitFor '[ -n "$(shown)" ]' || fail "no app window appeared"
win=$(shown)
waitFor '[ "$(titleOf "$win")" = "Corvel" ]' || fail "the title is '$(titleOf "$win")', not 'Corvel'"
send '[newShow corvel_ :addInitialLaunchPosition]'
waitFor '[ "$(titleOf "$win")" = "Unnamed show (Design)" ]' ||
  fail "the title is '$(titleOf "$win")', not 'Unnamed show (Design)'"
send "[setPerShowSetting corvel_ 'windSpeed 3.0]"
waitFor '[ "$(titleOf "$win")" = "Unnamed show (Design) *" ]' ||
  fail "the title is '$(titleOf "$win")', not 'Unnamed show (Design) *'"
xwd -root -silent | convert xwd:- "$out/show_title.png" || fail "no screenshot"
send '[closeShow corvel_]'
waitFor '[ "$(titleOf "$win")" = "Corvel" ]' || fail "after closing the title is '$(titleOf "$win")'"
quitAndPass
