#!/bin/sh
# The console program opens a context menu on the (virtual) display: three
# items of 33 pixels and a divider of 1 at 96 dots per inch, 300 points
# wide, make a 400 x 100 window 8 pixels right of the point (400, 300).
# Resting the pointer on "More" opens its sub-menu, 140 points (187 pixels)
# wide, with its left edge at the menu's right edge; clicking "Sub" runs its
# action, which changes the console's folder. A mode-quit panel then opens
# 600 x 44 pixels, centred. The screenshot with both menus
# open is kept as menu.png in the output folder for a person to look at.
#   display_context_menu.sh CONSOLE_PROGRAM OUTPUT_FOLDER
# Runs under run_on_display.sh. It waits on state, never on time alone: each
# wait gives up after a generous limit (the machine may be busy).
set -u
program=$1
out=$2
here=$(cd "$(dirname "$0")" && pwd)
mkdir -p "$out/sub"
out=$(cd "$out" && pwd)
rm -f "$out/menu.png"
cd "$out" || exit 1
. "$here/display_console.sh"
windows() { xdotool search --onlyvisible --classname corvel3d; }
count() { windows | wc -l; }

send console
send '[setq menu [contextMenu '"'"'[["||Cut" false false cut [cd "cut"] "Ctrl+X"] [separator] ["||Checked" false true c [cd "c"]] ["||More" false false m [children :widthPoints 140 ["Sub" false false s [cd "sub"]]]]] :x 400 :y 300 :dividerHeightPrp 1 :menuItemHeightRemp 2.5]]'
waitFor '[ -n "$(windows | head -n 1)" ]' || fail "no menu appeared"
menu=$(windows | head -n 1)
set -- $(geometryOf "$menu")
[ "$*" = "408 300 400 100" ] || fail "the menu's client is $3x$4 at ($1, $2), not 400x100 at (408, 300)"
echo "the menu's client is 400x100 at (408, 300)"

# "More" is the fourth row: below two items and the divider.
xdotool mousemove 600 383
subMenu() { windows | grep -v "^$menu\$" | head -n 1; }
waitFor '[ -n "$(subMenu)" ]' || fail "hovering More opened no sub-menu"
sub=$(subMenu)
set -- $(geometryOf "$sub")
sx=$1 sy=$2 sw=$3
[ "$sw" = 187 ] || fail "the sub-menu is $sw pixels wide, not 187"
[ "$sx" = 808 ] || fail "the sub-menu's left edge is at $sx, not at the menu's right edge 808"
echo "the sub-menu is 187 pixels wide at ($sx, $sy)"
shot="$out/menu.png"
# Both menus drawn: the sub-menu's area is not all one colour.
drawn() {
  xwd -root -silent | convert xwd:- "$shot" &&
    [ "$(convert "$shot" -crop "187x30+$sx+$sy" +repage -format %k info:)" -gt 1 ]
}
waitFor drawn || fail "the screenshot $shot shows no sub-menu"
echo "screenshot kept in $shot"

xdotool mousemove $((sx + 60)) $((sy + 16))
sleep 0.3
xdotool click 1
# The click comes through the X server, [pwd] through the console's pipe:
# asked again until the click has been handled (the folder has changed).
inSub() { send '[pwd]'; sleep 0.3; grep -q 'sub"\?$' "$log"; }
waitFor inSub || fail "clicking Sub did not run its action"
echo "clicking Sub ran its action"

# The mode-quit panel: 600 x 44 centred on the screen, above the menus.
before=$(count)
send '[setq panel [modeQuitPanel "||Move" '"'"'[cd "done"]]]'
waitFor '[ "$(count)" -gt "$before" ]' || fail "no mode-quit panel appeared"
panel=$(for w in $(windows); do geometryOf "$w" | grep -q " 600 44$" && echo "$w"; done | head -n 1)
[ -n "$panel" ] || fail "no window of 600 x 44"
set -- $(geometryOf "$panel")
[ "$*" = "340 490 600 44" ] || fail "the panel's client is $3x$4 at ($1, $2), not 600x44 at (340, 490)"
echo "the mode-quit panel's client is 600x44 at (340, 490)"

quitAndPass
