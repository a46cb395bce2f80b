#!/bin/sh
# The satellite picture of a place laid over the 3D view's ground, on the
# (virtual) display, against the tests' map server: each of the nine levels
# is one colour, zoom 20 red and every other level blue. After
# [setGroundToLatLong corvel_ "52.1, 5.3"] the server saw the nine requests,
# zoom 20 first, and the ground around the view's centre, green grass
# before, is drawn through the zoom-20 picture: red above green and blue,
# where the blue levels would leave blue above red. A place the server does
# not know answers error and leaves the ground as it was. The screenshots
# are kept as satellite_ground_before.png and satellite_ground.png in
# SHOT_FOLDER.
#   display_satellite_ground.sh CONSOLE_PROGRAM OUTPUT_FOLDER SHOT_FOLDER KNOWN_SHOW_TABLES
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
rm -f "$out"/satellite_ground*.png
key=testkey

# A 512 x 512 PNG of one colour, as hex.
pngHex() {
  python3 - "$1" "$2" "$3" <<'PY'
import struct, sys, zlib
r, g, b = (int(v) for v in sys.argv[1:4])
row = b"\0" + bytes([r, g, b, 255]) * 512
def chunk(kind, data):
    return struct.pack(">I", len(data)) + kind + data + struct.pack(">I", zlib.crc32(kind + data) & 0xffffffff)
png = (b"\x89PNG\r\n\x1a\n" + chunk(b"IHDR", struct.pack(">IIBBBBB", 512, 512, 8, 6, 0, 0, 0)) +
       chunk(b"IDAT", zlib.compress(row * 512, 9)) + chunk(b"IEND", b""))
sys.stdout.write(png.hex())
PY
}
mapPath() { echo "/maps/api/staticmap?center=52.1,%205.3&zoom=$1&size=512x512&maptype=satellite&key=$key"; }

. "$here/display_http_server.sh"
red=$(pngHex 255 0 0)
blue=$(pngHex 0 0 255)
zoom=12
while [ $zoom -le 20 ]; do
  if [ $zoom -eq 20 ]; then image=$red; else image=$blue; fi
  serverCommand "answer $(mapPath $zoom) 200:$image" >/dev/null
  zoom=$((zoom + 1))
done

cd "$out" || exit 1
. "$here/display_console.sh"
. "$here/display_view_pictures.sh"
# The ground is drawn through the red zoom-20 picture.
throughRed() {
  set -- $(groundColour "$1")
  [ $# -eq 3 ] && [ "$1" -gt $(($2 + 10)) ] && [ "$1" -gt $(($3 + 10)) ]
}

send console
send '[corvelApp]'
waitFor '[ -n "$(shown)" ]' || fail "no app window appeared"
win=$(shown)
xdotool windowsize --sync "$win" 1200 960
openShowOfTables "$tables" known_show "$win"
waitFor '[ -n "$(glArea)" ]' || fail "no GL window"
before="$out/satellite_ground_before.png"
waitFor 'shoot "$before" && grassy "$before"' ||
  fail "the ground around the centre is not grass before the picture came ($(groundColour "$before"))"
cp "$before" "$shots/satellite_ground_before.png" || fail "no copy"

send "[setPerMachineSetting corvel_ 'satelliteMapServiceAddress \"http://127.0.0.1:$port\"]"
send "[setPerMachineSetting corvel_ 'satelliteMapServiceKey \"$key\"]"
send "[array 'placed [setGroundToLatLong corvel_ \"52.1, 5.3\"]]"
waitFor 'grep -q "\[placed " "$log"' || fail "setGroundToLatLong did not answer"
grep -q '\[placed ok\]' "$log" || fail "setGroundToLatLong did not answer ok"
requests=$(serverCommand requests | grep '^REQUEST ')
[ "$(echo "$requests" | wc -l)" -eq 9 ] || fail "the map server saw $(echo "$requests" | wc -l) requests, not 9"
[ "$(echo "$requests" | head -n 1)" = "REQUEST GET $(mapPath 20)" ] || fail "the first request is not zoom 20"
[ "$(echo "$requests" | tail -n 1)" = "REQUEST GET $(mapPath 12)" ] || fail "the last request is not zoom 12"
echo "the nine levels were fetched, zoom 20 first"
[ -f "$CORVEL3D_USER_DIR/temp/asset_cache/staticmap20.png" ] || fail "no staticmap20.png in the asset cache"

shot="$out/satellite_ground.png"
waitFor 'shoot "$shot" && throughRed "$shot"' ||
  fail "the ground around the centre is not drawn through the zoom-20 picture ($(groundColour "$shot"))"
cp "$shot" "$shots/satellite_ground.png" || fail "no copy"
echo "the ground is drawn through the zoom-20 picture: $(groundColour "$shot")"

# A place the server does not know: error, and the picture stays.
send "[array 'again [setGroundToLatLong corvel_ \"1, 2\"]]"
waitFor 'grep -q "\[again " "$log"' || fail "the second setGroundToLatLong did not answer"
grep -q '\[again error\]' "$log" || fail "an unknown place did not answer error"
shoot "$shot.after-error.png"
throughRed "$shot.after-error.png" || fail "a failed place changed the ground ($(groundColour "$shot.after-error.png"))"
echo "an unknown place answers error and leaves the ground"
send '[closeShow corvel_]'
waitFor '[ "$(titleOf "$win")" = "Corvel" ]' || fail "after closing the title is '$(titleOf "$win")'"
quitAndPass
