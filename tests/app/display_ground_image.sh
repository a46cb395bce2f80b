#!/bin/sh
# The ground of the 3D view drawn from an image file of the user's, on the
# (virtual) display: a magenta picture in place of the green grass, through
# the command the Scenery menu's "Set ground image" runs. A file that is no
# image answers error and leaves the picture; the built-in grass comes back
# on request. The screenshots are kept as ground_image_before.png and
# ground_image.png in SHOT_FOLDER.
#   display_ground_image.sh CONSOLE_PROGRAM OUTPUT_FOLDER SHOT_FOLDER KNOWN_SHOW_TABLES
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
rm -f "$out"/ground_image*.png

# A 64 x 64 PNG of one colour, and a file that only says it is one.
python3 - "$out/magenta.png" <<'PY'
import struct, sys, zlib
row = b"\0" + bytes([255, 0, 255, 255]) * 64
def chunk(kind, data):
    return struct.pack(">I", len(data)) + kind + data + struct.pack(">I", zlib.crc32(kind + data) & 0xffffffff)
png = (b"\x89PNG\r\n\x1a\n" + chunk(b"IHDR", struct.pack(">IIBBBBB", 64, 64, 8, 6, 0, 0, 0)) +
       chunk(b"IDAT", zlib.compress(row * 64, 9)) + chunk(b"IEND", b""))
open(sys.argv[1], "wb").write(png)
PY
printf '\211PNG\r\n\032\nnot really' >"$out/broken.png"

cd "$out" || exit 1
. "$here/display_console.sh"
. "$here/display_view_pictures.sh"
# The magenta picture: red and blue well above green.
magenta() {
  set -- $(groundColour "$1")
  [ $# -eq 3 ] && [ "$1" -gt $(($2 + 20)) ] && [ "$3" -gt $(($2 + 20)) ]
}

send console
send '[corvelApp]'
waitFor '[ -n "$(shown)" ]' || fail "no app window appeared"
win=$(shown)
xdotool windowsize --sync "$win" 1200 960
# A ground image left by an earlier run goes first.
send "[array 'reset [appCommand corvel_ :setGroundImage undefined]]"
waitFor 'grep -q "\[reset " "$log"' || fail "the built-in grass was not set"
openShowOfTables "$tables" known_show "$win"
waitFor '[ -n "$(glArea)" ]' || fail "no GL window"
before="$out/ground_image_before.png"
waitFor 'shoot "$before" && grassy "$before"' || fail "the ground is not grass at first ($(groundColour "$before"))"
cp "$before" "$shots/ground_image_before.png" || fail "no copy"

send "[array 'ground [appCommand corvel_ :setGroundImage \"$out/magenta.png\"]]"
waitFor 'grep -q "\[ground " "$log"' || fail "the ground image command did not answer"
grep -q '\[ground ok\]' "$log" || fail "the ground image command did not answer ok"
shot="$out/ground_image.png"
waitFor 'shoot "$shot" && magenta "$shot"' || fail "the ground is not drawn from the picture ($(groundColour "$shot"))"
cp "$shot" "$shots/ground_image.png" || fail "no copy"
echo "the ground is drawn from the picture: $(groundColour "$shot")"

# A file that is no image: error, and the picture stays.
send "[array 'broken [appCommand corvel_ :setGroundImage \"$out/broken.png\"]]"
waitFor 'grep -q "\[broken " "$log"' || fail "the broken file did not answer"
grep -q '\[broken error\]' "$log" || fail "a file that is no image did not answer error"
shoot "$shot.after-error.png"
magenta "$shot.after-error.png" || fail "a broken file changed the ground ($(groundColour "$shot.after-error.png"))"
echo "a file that is no image answers error and leaves the ground"

send "[array 'grass [appCommand corvel_ :setGroundImage undefined]]"
waitFor 'grep -q "\[grass " "$log"' || fail "the built-in grass did not answer"
grep -q '\[grass ok\]' "$log" || fail "the built-in grass did not answer ok"
waitFor 'shoot "$shot.grass.png" && grassy "$shot.grass.png"' ||
  fail "the grass did not come back ($(groundColour "$shot.grass.png"))"
echo "the built-in grass is back"
send '[closeShow corvel_]'
waitFor '[ "$(titleOf "$win")" = "Corvel" ]' || fail "after closing the title is '$(titleOf "$win")'"
quitAndPass
