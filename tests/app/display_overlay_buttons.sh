#!/bin/sh
# The console program makes the application object on the (virtual) display
# and opens the known show from a show file made of its tables: the 3D view
# draws its round buttons over the picture where the layout rules put them
# for the GL window's size (the size step by height, the control bar along
# the bottom, the camera presets at the right edge, the position groups at
# the left). At the centre of each control-bar button a pixel near it has
# that icon's key colour (the image generator's table); the positions lock
# sits left of the statistics box, so it is looked for along its row. The
# "Front" caption's yellow text stands under the first preset button, clear
# of the next button, and the statistics lines in the bottom-right corner. Locking the positions
# turns the lock's icon into the closed padlock at the next frame. The
# screenshot is kept as overlay_buttons.png in SHOT_FOLDER.
#   display_overlay_buttons.sh CONSOLE_PROGRAM OUTPUT_FOLDER SHOT_FOLDER KNOWN_SHOW_TABLES KEYS_TABLE
# Runs under run_on_display.sh. It waits on state, never on time alone.
set -u
program=$1
out=$2
shots=$3
tables=$4
keys=$5
mkdir -p "$shots"
shots=$(cd "$shots" && pwd)
here=$(cd "$(dirname "$0")" && pwd)
mkdir -p "$out"
out=$(cd "$out" && pwd)
rm -f "$out"/overlay_buttons*.png
cd "$out" || exit 1
. "$here/display_console.sh"
# Checks of the GL area of a screenshot (python3 on its PPM crop); prints
# what it measured and answers by its status.
#   measure SHOT CHECK   with CHECK buttons (the lock unlocked), locked
measure() {
  set -- "$1" "$2" $(glArea)
  [ $# -eq 6 ] || return 1
  convert "$1" -crop "${5}x${6}+${3}+${4}" +repage ppm:- 2>/dev/null | PYTHONPATH="$here" python3 -c '
import math, re, sys
from ppm_image import read
w, h, px = read()
keys = {}
for stem, colour in re.findall(r"\[([A-Za-z0-9_]+) \"[A-Za-z]+\" \"([0-9A-Fa-f]{6})\"\]", open(sys.argv[2]).read()):
    keys[stem] = tuple(int(colour[i:i + 2], 16) for i in (0, 2, 4))
def near(p, key, within=40):
    return max(abs(a - b) for a, b in zip(p, key)) <= within
# The size step by height and the two styles.
steps = [(150, 16, False), (250, 16, True), (400, 32, False), (700, 32, True), (1000, 64, False)]
s, large = 64, True
for limit, size, big in steps:
    if h < limit:
        s, large = size, big
        break
g = 0.12 * s if large else -0.15 * s
margin = 0.15 * s if large else 0
pitch = s + g
inset = 0 if large else 0.135
capScale = 0.7 * min(1.0, (1 - 2 * inset) * s / 48)
# The columns leave a caption (a label 32 high, scaled) between the image
# of an icon and that of the next.
columnPitch = max(pitch, (1 - 2 * inset) * s + 32 * capScale)
# Does some pixel near the centre (within a third of the radius of the icon,
# where the glyph may stand) have the key colour?
def found(cx, cy, key):
    radius = int(0.3 * s)
    for y in range(int(cy) - radius, int(cy) + radius + 1):
        for x in range(int(cx) - radius, int(cx) + radius + 1):
            if 0 <= x < w and 0 <= y < h and (x - cx) ** 2 + (y - cy) ** 2 <= radius ** 2 and near(px(x, y), key):
                return True
    return False
# The icon square of size z at (x, y): its centre.
def centre(x, y, z):
    return x + z / 2, y + z / 2
misses = []
# Tools along the bottom centre.
for c, stem in enumerate(["navigation_buttons_selection_mode", "navigation_buttons_axes", "navigation_buttons_rotate"]):
    x = w / 2 - (2 * g + 3 * s) / 2 + c * pitch
    cx, cy = centre(x, h - s - margin, s)
    if not found(cx, cy, keys[stem]):
        misses.append("%s at (%.1f, %.1f) is %s" % (stem, cx, cy, px(int(cx), int(cy))))
# Rewind (size class 1) and play (size class 2) along the bottom left.
def leftRow():
    out, leftX, started = [], 0, False
    for z, a, b, f in ((s, 0, 0, large), (2 * s, -0.19, -0.09, False) if large else (s, 0.1, -0.02, True)):
        if not started:
            started, leftX = True, (0.15 * z if f else 0)
        out.append((a * z + leftX, h - z - (0.15 * z if f else 0) - b * z, z))
        leftX += z + 0.12 * z if f else z - 0.15 * z
    return out
rewind, play = leftRow()
for (x, y, z), stem in ((rewind, "rewind_button"), (play, "play_button")):
    cx, cy = centre(x, y, z)
    if not found(cx, cy, keys[stem]):
        misses.append("%s at (%.1f, %.1f) is %s" % (stem, cx, cy, px(int(cx), int(cy))))
# The lock: its row at the bottom right, left of the statistics box.
lockStem = "navigation_buttons_locked_padlock_button" if sys.argv[1] == "locked" else "navigation_buttons_unlocked_padlock_button"
ly = h - s - margin + s / 2
lockAt = [x for x in range(0, int(w - g - s / 2) + 1) if near(px(x, int(ly)), keys[lockStem])]
lockAt = [x for x in lockAt if x > w / 2 + 2 * s]
if not lockAt:
    misses.append("no %s along row %.1f" % (lockStem, ly))
# The preset column: Front, Top, Side and the add button at the right.
n = 4
top = h / 2 - ((n - 1) * columnPitch + s) / 2
for r, stem in enumerate(["navigation_buttons_camera"] * 3 + ["navigation_buttons_big_green_plus"]):
    cx, cy = centre(w - s - margin, top + r * columnPitch, s)
    if not found(cx, cy, keys[stem]):
        misses.append("preset %d (%s) at (%.1f, %.1f) is %s" % (r, stem, cx, cy, px(int(cx), int(cy))))
# The Front caption: yellow text under the first preset button.
capTop = int(top + (1 - inset) * s)
# Shrunk, the yellow of the text blends with its dark backing: yellowish and
# light, unlike the orange sky and the brown backing.
def yellowish(p):
    r, g, b = p
    return g > 110 and g - b > 50 and r - g < 60
capX = w - s - margin + s / 2
yellow = sum(1 for y in range(capTop, min(h, capTop + int(24 * capScale) + 1))
             for x in range(int(capX - 30), min(w, int(capX + 30))) if yellowish(px(x, y)))
if yellow < 5:
    misses.append("no caption text under the first preset button (%d pixels)" % yellow)
# The whole label of the caption is clear of the next button: no pixel of
# the colour of its disc below the first rows of the caption (the disc of
# the first button may reach them).
capBottom = min(h, int(top + (1 - inset) * s + 32 * capScale))
covered = sum(1 for y in range(capTop + 2, capBottom) for x in range(int(capX - 30), min(w, int(capX + 30)))
              if near(px(x, y), keys["navigation_buttons_camera"]))
if covered:
    misses.append("the next preset button covers %d pixels of the first caption" % covered)
# The group column: All positions and the add button at the left.
n = 2
top = h / 2 - ((n - 1) * columnPitch + s) / 2
for r, stem in enumerate(["navigation_buttons_position_group", "navigation_buttons_big_green_plus"]):
    cx, cy = centre(margin, top + r * columnPitch, s)
    if not found(cx, cy, keys[stem]):
        misses.append("group %d (%s) at (%.1f, %.1f) is %s" % (r, stem, cx, cy, px(int(cx), int(cy))))
# The statistics lines: yellow text in the bottom-right corner.
stats = sum(1 for y in range(h - 84, h) for x in range(w - 200, w) if near(px(x, y), (240, 208, 96), 48))
if stats < 20:
    misses.append("no statistics text in the bottom-right corner (%d pixels)" % stats)
print("canvas", w, "x", h, "icons", s, "large" if large else "normal", "lock at", lockAt[:1], "misses", misses)
sys.exit(1 if misses else 0)
' "$2" "$keys"
}
shoot() { xwd -root -silent | convert xwd:- "$1"; }

send console
send '[corvelApp]'
waitFor '[ -n "$(shown)" ]' || fail "no app window appeared"
win=$(shown)
xdotool windowsize --sync "$win" 1200 960
openShowOfTables "$tables" known_show "$win"
waitFor '[ -n "$(glArea)" ]' || fail "no GL window"
shot="$out/overlay_buttons.png"
waitFor 'shoot "$shot" && measure "$shot" buttons' || {
  measure "$shot" buttons
  fail "the overlay buttons are not where their layout puts them ($(glArea))"
}
cp "$shot" "$shots/overlay_buttons.png" || fail "no copy"

# Locked, the lock shows the closed padlock.
send "[setPerShowSetting corvel_ 'positionsLockedInPlace true]"
locked="$out/overlay_buttons_locked.png"
waitFor 'shoot "$locked" && measure "$locked" locked' || {
  measure "$locked" locked
  fail "the locked positions do not show the closed padlock"
}
send '[closeShow corvel_]'
waitFor '[ "$(titleOf "$win")" = "Corvel" ]' || fail "after closing the title is '$(titleOf "$win")'"
quitAndPass
