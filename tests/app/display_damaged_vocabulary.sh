#!/bin/sh
# A damaged vocabulary: the console program runs from an application folder
# of its own whose app/vdl_props.txt does not read as a map. It makes the
# application object on the (virtual) display; a new show's 3D view draws
# the site (sky over ground), and so does the known show (five events from
# 1 to 4 s) at 2.5 s, among its bursts, which are drawn with the built-in
# curves or not at all. The log says once that effect descriptions are not
# parsed until the file is mended, and the program ends with 0. The
# screenshot is kept as damaged_vocabulary.png in SHOT_FOLDER.
#   display_damaged_vocabulary.sh CONSOLE_PROGRAM OUTPUT_FOLDER SHOT_FOLDER KNOWN_SHOW_TABLES
# Runs under run_on_display.sh. It waits on state, never on time alone.
set -u
program=$1
out=$2
shots=$3
tables=$4
mkdir -p "$shots"
shots=$(cd "$shots" && pwd)
here=$(cd "$(dirname "$0")" && pwd)
mkdir -p "$out"
out=$(cd "$out" && pwd)
rm -f "$out/damaged_vocabulary.png"
# k_sig, a copy of app/ with the vocabulary cut inside its first entry, the
# source tree's other folders linked.
source=$(cd "$here/../.." && pwd)
appdir="$out/app_folder"
rm -rf "$appdir"
mkdir -p "$appdir"
: >"$appdir/k_sig"
cp -R "$source/app" "$appdir/app"
printf '{[SYSTEM_PROPERTIES {[namedCurves [[constant [0 1' >"$appdir/app/vdl_props.txt"
for entry in "$source"/*; do
  case "$(basename "$entry")" in app | k_sig | build) continue ;; esac
  ln -s "$entry" "$appdir/$(basename "$entry")"
done
ln "$program" "$appdir/corvel3d-console" 2>/dev/null || cp "$program" "$appdir/corvel3d-console"
program="$appdir/corvel3d-console"
cd "$out" || exit 1
. "$here/display_console.sh"
# The GL area of a screenshot shows a scene: not the renderer's grey, more
# than one colour, and the sky's top unlike the ground's bottom.
scene() {
  set -- "$1" $(glArea)
  [ $# -eq 5 ] || return 1
  convert "$1" -crop "${4}x${5}+${2}+${3}" +repage ppm:- 2>/dev/null | PYTHONPATH="$here" python3 -c '
import sys
from ppm_image import read
w, h, px = read()
grey = sum(1 for y in range(0, h, 4) for x in range(0, w, 4) if px(x, y) == (128, 128, 128))
colours = len({px(x, y) for y in range(0, h, 4) for x in range(0, w, 4)})
def mean(y0, y1):
    s, n = [0, 0, 0], 0
    for y in range(y0, y1):
        for x in range(0, w, 2):
            for c, v in enumerate(px(x, y)):
                s[c] += v
            n += 1
    return [v / n for v in s]
diff = max(abs(a - b) for a, b in zip(mean(0, h // 10), mean(h - h // 10, h)))
samples = len(range(0, h, 4)) * len(range(0, w, 4))
sys.exit(0 if grey < samples // 2 and colours > 1 and diff > 20 else 1)
'
}
shoot() { xwd -root -silent | convert xwd:- "$1"; }
alive() { kill -0 "$pid" 2>/dev/null || fail "the program ended while drawing"; }
mended="effect descriptions are not parsed until the file is mended"

send console
send '[corvelApp]'
waitFor '[ -n "$(shown)" ]' || fail "no app window appeared"
win=$(shown)
send '[newShow corvel_]'
waitFor '[ -n "$(glArea)" ]' || fail "no GL window for the new show"
shot="$out/damaged_vocabulary.png"
waitFor 'alive && shoot "$shot" && scene "$shot"' || fail "the new show's 3D view draws no scene"
send '[closeShow corvel_]'
openShowOfTables "$tables" known_show "$win"
send '[gotoTime corvel_ 2.5]'
waitFor 'alive && shoot "$shot" && scene "$shot"' || fail "the known show's 3D view at 2.5 s draws no scene"
# Frames among the bursts, while the time moves on.
send '[gotoTime corvel_ 3.5]'
waitFor 'alive && shoot "$shot" && scene "$shot"' || fail "the known show's 3D view at 3.5 s draws no scene"
cp "$shot" "$shots/damaged_vocabulary.png" || fail "no copy"
lines=$(grep -c "$mended" "$log")
[ "$lines" = 1 ] || fail "the damaged vocabulary was logged $lines times, not once"
grep -q "BAD U_VERIFY\|DIE:" "$log" && fail "a check failed: $(grep "BAD U_VERIFY\|DIE:" "$log" | head -n 1)"
send '[closeShow corvel_]'
waitFor '[ "$(titleOf "$win")" = "Corvel" ]' || fail "after closing the title is '$(titleOf "$win")'"
quitAndPass
rm -rf "$appdir"
