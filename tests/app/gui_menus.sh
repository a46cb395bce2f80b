#!/bin/sh
# The menu bar of the interactive program at work, as a person uses it: the
# bar's thirteen titles (the screenshot BAR_SHOT, kept for a person to look
# at, has the ink of thirteen words across it), then with the pointer and
# the keys File > New opens a show (the title holds "Unnamed show"),
# Positions > Add > Add position changes it (the title's unsaved mark),
# Script > Insert empty cue or effect > Add empty event adds a cue (the
# strip at the bottom of the window, the timeline and its event count,
# changes), Help > Filter
# syntax opens a window titled "Filter syntax" with the help's text
# (HELP_SHOT), File > Print > Report > cue_list writes the show's cue list as
# a PDF to the file the save dialog answers (pdfinfo reads it; its first page,
# report_page1.png in USER_FOLDER, has text on it) and hands it to the
# desktop's handler, and File > Close closes the show (the title is "Corvel"
# again). Help > About Corvel3D with nobody signed in opens the sign-in
# form (account_sign_in.png in USER_FOLDER), which Cancel closes without a
# request. File > Admin has five items, no "Crash Corvel3D...". With
# CORVEL3D_ADMIN_MODE=1 the bar has a fourteenth title, Admin, and File >
# Admin has the crash item too.
#   gui_menus.sh GUI_PROGRAM CLOSE_CLIENT USER_FOLDER BAR_SHOT HELP_SHOT SOURCE_ROOT
# Runs under run_on_display.sh. Waits on state, never on time alone.
set -u
program=$1
close=$2
user=$3
barShot=$4
helpShot=$5
root=$6
rm -rf "$user"
mkdir -p "$user"
export CORVEL3D_USER_DIR="$user"
unset CORVEL3D_ADMIN_MODE
# The save dialogs: a zenity of our own answers the pathname in
# $user/answer.txt (a cancel when there is none); the desktop's handler, an
# xdg-open of our own, notes the file it is given.
mkdir -p "$user/bin"
cat >"$user/bin/zenity" <<'EOF'
#!/bin/sh
[ -s "$CORVEL3D_USER_DIR/answer.txt" ] || exit 1
cat "$CORVEL3D_USER_DIR/answer.txt"
EOF
cat >"$user/bin/xdg-open" <<'EOF'
#!/bin/sh
echo "$1" >>"$CORVEL3D_USER_DIR/opened.txt"
EOF
chmod +x "$user/bin/zenity" "$user/bin/xdg-open"
export PATH="$user/bin:$PATH"
pid=
fail() {
  echo "FAIL: $*"
  xwd -root -silent 2>/dev/null | convert xwd:- "$user/failed.png" 2>/dev/null && echo "the screen: $user/failed.png"
  dropDowns 2>/dev/null | sed 's/^/drop-down at /'
  echo "---- program output"
  tail -n 60 "$user/gui.out" 2>/dev/null
  [ -n "$pid" ] && kill "$pid" 2>/dev/null
  exit 1
}
. "$(dirname "$0")/gui_poll.sh"

run=$program

# The app window: of the class corvel3d, mapped, showing the new show the
# program opens at start in its design window.
appWindow() { windowTitled "Unnamed show (Design)"; }
windowTitle() { titleOf "$window"; }

# The titles of the bar: runs of ink columns (darker than mid-grey) in the
# 20 rows of the bar, apart by at least 8 columns; prints their centres'
# x, one a line.
barTitles() {
  xwd -root -silent | convert xwd:- -crop "${w}x20+${x}+${y}" +repage "$1" || return 1
  convert "$1" -colorspace gray -depth 8 gray:- | python3 -c '
import sys
width = int(sys.argv[1])
data = sys.stdin.buffer.read()
rows = len(data) // width
ink = [any(data[r * width + c] < 128 for r in range(3, rows - 3)) for c in range(width)]
runs, start, gap = [], None, 0
for c, dark in enumerate(ink + [False] * 9):
    if dark:
        if start is None: start = c
        last, gap = c, 0
    elif start is not None:
        gap += 1
        if gap >= 8:
            runs.append((start + last) // 2); start = None
print("\n".join(str(r) for r in runs))' "$w"
}

start() {
  "$run" </dev/null >"$user/gui.out" 2>&1 &
  pid=$!
  waitFor 200 appWindow || fail "no mapped window titled Unnamed show (Design) within 20 s"
  window=$(appWindow)
  [ -n "$window" ] || fail "the app window went away"
  # The design arrangement gives the window the screen, room for the whole
  # bar (no window manager places or sizes it).
  waitFor 50 'xwininfo -id "$window" | grep -q "Width: 1280"' || fail "the window is not 1280 wide"
  geometry=$(xwininfo -id "$window")
  x=$(echo "$geometry" | sed -n 's/.*Absolute upper-left X: *\([0-9-]*\).*/\1/p')
  y=$(echo "$geometry" | sed -n 's/.*Absolute upper-left Y: *\([0-9-]*\).*/\1/p')
  w=$(echo "$geometry" | sed -n 's/.*Width: *\([0-9]*\).*/\1/p')
  h=$(echo "$geometry" | sed -n 's/.*Height: *\([0-9]*\).*/\1/p')
  [ -n "$x" ] && [ -n "$w" ] || fail "no geometry of window $window"
}
stop() {
  "$close" "$window" || kill "$pid"
  waitFor 100 '! kill -0 "$pid"' || fail "the program did not end"
  wait "$pid"
  pid=
}

# The open drop-downs, "x y height" of each: mapped override-redirect
# windows.
dropDowns() {
  for d in $(xwininfo -root -children | sed -n 's/^ *\(0x[0-9a-f]*\) .*/\1/p'); do
    info=$(xwininfo -id "$d" 2>/dev/null) || continue
    echo "$info" | grep -q 'Override Redirect State: yes' || continue
    echo "$info" | grep -q 'Map State: IsViewable' || continue
    printf '%s %s %s\n' "$(echo "$info" | sed -n 's/.*Absolute upper-left X: *\([0-9-]*\).*/\1/p')" \
      "$(echo "$info" | sed -n 's/.*Absolute upper-left Y: *\([0-9-]*\).*/\1/p')" \
      "$(echo "$info" | sed -n 's/.*Height: *\([0-9]*\).*/\1/p')"
  done
}
# Opens the bar's menu at title index $1 with a click, then goes down the
# rows given, one a drop-down: a row's top in its drop-down (1, then 22
# for each item above it and 8 for each separator). The last row is
# clicked; the ones before it open their sub-menus under the pointer.
choose() {
  title=$1
  shift
  cx=$(sed -n "$((title + 1))p" "$user/titles.txt")
  [ -n "$cx" ] || fail "no title $title on the bar"
  xdotool mousemove $((x + cx)) $((y + 10)) click 1
  level=0
  : >"$user/seen.txt"
  for top in "$@"; do
    level=$((level + 1))
    waitFor 50 '[ "$(dropDowns | wc -l)" -ge $level ]' || fail "no drop-down $level of title $title"
    # The drop-down that opened last: the one not seen before.
    at=$(dropDowns | grep -vxF -f "$user/seen.txt" | head -n 1)
    [ -n "$at" ] || fail "no new drop-down $level of title $title"
    echo "$at" >>"$user/seen.txt"
    dx=$(echo "$at" | cut -d' ' -f1)
    dy=$(echo "$at" | cut -d' ' -f2)
    xdotool mousemove $((dx + 30)) $((dy + top + 11))
    sleep 0.2
  done
  if [ "${keepOpen:-}" ]; then
    # The last drop-down's height; a click away from the menus (on the 3D
    # view's open sky, which the open menus keep it from; not near its
    # buttons, whose tool tips are windows of their own) closes them.
    opened=$(echo "$at" | cut -d' ' -f3)
    xdotool mousemove $((x + w / 2)) $((y + h / 4)) click 1
  else
    xdotool click 1
  fi
  waitFor 50 '[ "$(dropDowns | wc -l)" -eq 0 ]' || fail "the menus of title $title stay open"
}
# The height of File > Admin's drop-down: 22 a row, and 2 for its frame.
# The rows above Admin in File: thirteen items and three separators.
adminRows() {
  keepOpen=1 choose 0 $((1 + 13 * 22 + 3 * 8)) 1
  echo $(((opened - 2) / 22))
}

start
waitFor 100 'barTitles "$barShot" >"$user/titles.txt" && [ "$(wc -l <"$user/titles.txt")" -eq 13 ]' ||
  fail "the bar in $barShot has $(wc -l <"$user/titles.txt") titles, not 13: $(tr '\n' ' ' <"$user/titles.txt")"
echo "13 titles on the bar at x $(tr '\n' ' ' <"$user/titles.txt"); screenshot kept in $barShot"
if command -v tesseract >/dev/null 2>&1; then
  words=$(convert "$barShot" -scale 300% png:- | tesseract - - 2>/dev/null)
  for t in File Edit Show Script Effects Positions Addressing Racks Scenery Music Camera Window Help; do
    echo "$words" | grep -q "$t" || fail "tesseract does not read $t on the bar"
  done
  echo "tesseract reads the thirteen titles"
fi

# File > New.
choose 0 1
waitFor 100 'windowTitle | grep -q "Unnamed show"' || fail "after File > New the title is '$(windowTitle)'"
echo "File > New: the title is '$(windowTitle)'"
# Positions > Add > Add position: the show has changes.
choose 5 1 1
waitFor 100 'windowTitle | grep -q " \*$"' || fail "after Add position the title is '$(windowTitle)', without the unsaved mark"
echo "Positions > Add > Add position: the title is '$(windowTitle)'"
# Script > Insert empty cue or effect > Add empty event: the strip at the
# bottom of the window (the timeline and the event count above it) changes.
strip() { xwd -root -silent | convert xwd:- -crop "${w}x260+${x}+$((y + h - 260))" +repage "$1"; }
# The strip is still before the cue comes (no animation counts as the change).
steady() {
  strip "$user/strip_before.png" && sleep 0.5 && strip "$user/strip_again.png" &&
    [ "$(compare -metric AE "$user/strip_before.png" "$user/strip_again.png" null: 2>&1 | sed 's/ .*//')" = 0 ]
}
waitFor 100 steady || fail "the strip at the bottom of the window does not keep still"
choose 3 1 1
changed() {
  strip "$user/strip_after.png" || return 1
  d=$(compare -metric AE "$user/strip_before.png" "$user/strip_after.png" null: 2>&1 | sed 's/ .*//')
  [ "${d%.*}" -gt 20 ]
}
waitFor 100 changed || fail "the timeline did not change after Add empty event"
echo "Script > Add empty event: $d pixels of the timeline changed"
# File > Print > Report > cue_list, the fourth report by name (File: five
# items and a separator above Print; Report is Print's first item).
report="$user/report.pdf"
echo "$report" >"$user/answer.txt"
choose 0 $((1 + 5 * 22 + 8)) 1 $((1 + 3 * 22))
waitFor 150 'grep -qxF "$report" "$user/opened.txt" 2>/dev/null' ||
  fail "File > Print > Report > cue_list handed no $report to the desktop's handler"
rm -f "$user/answer.txt"
pdfinfo "$report" >"$user/report_info.txt" 2>&1 || fail "pdfinfo cannot read $report: $(cat "$user/report_info.txt")"
pages=$(sed -n 's/^Pages: *//p' "$user/report_info.txt")
[ "${pages:-0}" -ge 1 ] || fail "the report has ${pages:-no} pages"
pdftoppm -r 60 -f 1 -l 1 -singlefile -png "$report" "$user/report_page1" || fail "pdftoppm cannot draw $report"
inkOnPage=$(convert "$user/report_page1.png" -colorspace gray -threshold 50% -negate -format "%[fx:int(mean*w*h)]" info:)
[ "${inkOnPage:-0}" -gt 500 ] || fail "the report's first page has ${inkOnPage:-no} dark pixels"
echo "File > Print > Report > cue_list: $pages page(s), $inkOnPage dark pixels on the first ($user/report_page1.png)"
# Help > Filter syntax: a window of its own with the help text.
# About, a separator, five help items: Filter syntax is the sixth item.
choose 12 $((1 + 5 * 22 + 8))
helpWindow() { xdotool search --onlyvisible --name "Filter syntax" 2>/dev/null | head -n 1 | grep .; }
waitFor 100 helpWindow || fail "no window titled Filter syntax"
help=$(helpWindow)
sleep 0.5
hg=$(xwininfo -id "$help")
hx=$(echo "$hg" | sed -n 's/.*Absolute upper-left X: *\([0-9-]*\).*/\1/p')
hy=$(echo "$hg" | sed -n 's/.*Absolute upper-left Y: *\([0-9-]*\).*/\1/p')
hw=$(echo "$hg" | sed -n 's/.*Width: *\([0-9]*\).*/\1/p')
hh=$(echo "$hg" | sed -n 's/.*Height: *\([0-9]*\).*/\1/p')
inked() {
  xwd -root -silent | convert xwd:- -crop "${hw}x${hh}+${hx}+${hy}" +repage "$helpShot" || return 1
  n=$(convert "$helpShot" -colorspace gray -threshold 50% -negate -format "%[fx:int(mean*w*h)]" info:)
  [ "$n" -gt 1500 ]
}
waitFor 50 inked || fail "the help window in $helpShot has $n dark pixels"
echo "Help > Filter syntax: a window of ${hw}x${hh} with $n dark pixels; screenshot kept in $helpShot"
if command -v tesseract >/dev/null 2>&1; then
  tesseract "$helpShot" - 2>/dev/null | grep -qi "sort" || fail "tesseract does not read the help text in $helpShot"
fi
# Return typed into the focused help window. (Not "xdotool key --window":
# when that window has the focus xdotool presses the key through the X
# server, the press closes the window, and the release, sent to the window
# that is gone, fails and ends xdotool with the key still held: the
# server's key repeat then answered the next dialog, the unsaved-changes
# question, with Save.)
xdotool mousemove $((hx + hw / 2)) $((hy + hh / 2))
xdotool windowfocus --sync "$help" 2>/dev/null || xdotool windowfocus "$help"
xdotool key Return
waitFor 100 '! helpWindow' || fail "the help window stays after Return"
held=$(heldKeys)
[ -z "$held" ] || fail "keys still held down in the X server after the help window: $held"
# Help > About Corvel3D, the first item: nobody is signed in, so the
# sign-in form comes; its Cancel button (at the lower right) closes it.
otherWindow() {
  for q in $(xdotool search --onlyvisible --classname corvel3d 2>/dev/null); do
    [ "$q" = "$window" ] && continue
    xwininfo -id "$q" 2>/dev/null | grep -q 'Map State: IsViewable' || continue
    xwininfo -id "$q" | grep -q 'Width: *[1-9][0-9][0-9]' || continue
    echo "$q"
    return 0
  done
  return 1
}
choose 12 1
waitFor 100 otherWindow || fail "Help > About opened no window"
form=$(otherWindow)
fg=$(xwininfo -id "$form")
fx=$(echo "$fg" | sed -n 's/.*Absolute upper-left X: *\([0-9-]*\).*/\1/p')
fy=$(echo "$fg" | sed -n 's/.*Absolute upper-left Y: *\([0-9-]*\).*/\1/p')
fw=$(echo "$fg" | sed -n 's/.*Width: *\([0-9]*\).*/\1/p')
fh=$(echo "$fg" | sed -n 's/.*Height: *\([0-9]*\).*/\1/p')
signInShot="$user/account_sign_in.png"
formDrawn() {
  xwd -root -silent | convert xwd:- -crop "${fw}x${fh}+${fx}+${fy}" +repage "$signInShot" || return 1
  n=$(convert "$signInShot" -colorspace gray -threshold 50% -negate -format "%[fx:int(mean*w*h)]" info:)
  [ "$n" -gt 300 ]
}
waitFor 50 formDrawn || fail "the sign-in form in $signInShot has $n dark pixels"
echo "Help > About: the sign-in form, ${fw}x${fh}; screenshot kept in $signInShot"
xdotool mousemove --sync $((fx + fw - 61)) $((fy + fh - 30)) click 1
waitFor 100 '! otherWindow' || fail "the sign-in form stays after Cancel"
# File > Admin: without admin mode no crash item.
rows=$(adminRows) || { echo "$rows"; exit 1; }
[ "$rows" -eq 5 ] || fail "File > Admin has $rows items, not 5"
echo "File > Admin: $rows items (no Crash Corvel3D...)"
# File > Close, after the help window and File > Admin: the show has
# changes, so the program's own message box asks first; "Don't save" (Tab,
# Return) closes the show.
question() {
  for q in $(xdotool search --onlyvisible --classname corvel3d 2>/dev/null); do
    [ "$q" = "$window" ] && continue
    xwininfo -id "$q" 2>/dev/null | grep -q 'Map State: IsViewable' || continue
    xwininfo -id "$q" | grep -q 'Width: *[1-9][0-9][0-9]' || continue
    echo "$q"
    return 0
  done
  return 1
}
choose 0 $((1 + 4 * 22))
waitFor 100 question || fail "File > Close of a changed show asked nothing"
box=$(question)
xdotool windowfocus --sync "$box" 2>/dev/null || xdotool windowfocus "$box"
xdotool key --delay 80 Tab Return
waitFor 100 '[ "$(windowTitle)" = "Corvel" ]' || fail "after File > Close and Don't save the title is '$(windowTitle)'"
echo "File > Close: asked about the changes; after Don't save the title is Corvel again"
stop

# Admin mode: the fourteenth title.
export CORVEL3D_ADMIN_MODE=1
start
waitFor 100 'barTitles "$user/admin_bar.png" >"$user/titles.txt" && [ "$(wc -l <"$user/titles.txt")" -eq 14 ]' ||
  fail "with admin mode the bar has $(wc -l <"$user/titles.txt") titles, not 14"
echo "admin mode: 14 titles"
rows=$(adminRows) || { echo "$rows"; exit 1; }
[ "$rows" -eq 6 ] || fail "in admin mode File > Admin has $rows items, not 6"
echo "admin mode: File > Admin has $rows items (with Crash Corvel3D...)"
stop
echo PASS
