#!/bin/sh
# The console program opens the effect previewer on the (virtual) display
# with a red peony: its client is 512 x 512 and titled "vdlPreviewer"; the
# screenshot, kept as previewer.png in the output folder, is neither the
# grey failure fill nor one colour, its bottom-right corner holds pixels of
# the time text (near (240, 208, 96)) and the sky above them the burst; a
# click in the top-left corner makes the client 1536 x 1536 and a second one
# 512 again; a right click closes the window.
#   display_previewer.sh CONSOLE_PROGRAM WORK_FOLDER OUTPUT_FOLDER
# Runs under run_on_display.sh. It waits on state, never on time alone.
set -u
program=$1
out=$2
shots=$3
here=$(cd "$(dirname "$0")" && pwd)
mkdir -p "$out" "$shots"
out=$(cd "$out" && pwd)
shots=$(cd "$shots" && pwd)
shot="$shots/previewer.png"
rm -f "$shot"
cd "$out" || exit 1
. "$here/display_console.sh"
shown() { xdotool search --onlyvisible --name '^vdlPreviewer$' | head -n 1; }
sizeOf() { set -- $(geometryOf "$1"); echo "$3x$4"; }

send console
send '[vdlPreviewer "red peony" {}]'
waitFor '[ -n "$(shown)" ]' || fail "no previewer window appeared"
win=$(shown)
waitFor '[ "$(sizeOf "$win")" = 512x512 ]' || fail "the previewer's client is $(sizeOf "$win"), not 512x512"
set -- $(geometryOf "$win")
wx=$1 wy=$2
echo "the previewer's client is 512x512 at ($wx, $wy)"

# Counts of a shot's pixels in a rectangle (crop geometry): all of them,
# the grey fill, the most common colour, and those near the time text's.
counts() {
  convert "$1" -crop "$2" +repage -depth 8 txt:- |
    awk 'NR > 1 {
        match($0, /\(([0-9]+),([0-9]+),([0-9]+)/)
        split(substr($0, RSTART + 1, RLENGTH - 1), c, ",")
        n++; key = c[1] "," c[2] "," c[3]; seen[key]++
        if (c[1] == 128 && c[2] == 128 && c[3] == 128) grey++
        dr = c[1] - 240; dg = c[2] - 208; db = c[3] - 96
        if (dr < 0) dr = -dr; if (dg < 0) dg = -dg; if (db < 0) db = -db
        if (dr <= 48 && dg <= 48 && db <= 48) text++
      }
      END { top = 0; for (k in seen) if (seen[k] > top) top = seen[k]; print n + 0, grey + 0, top + 0, text + 0 }'
}
# Pixels of a rectangle of a shot brighter than the night sky.
lit() {
  convert "$1" -crop "$2" +repage -depth 8 txt:- |
    awk 'NR > 1 { match($0, /\(([0-9]+),([0-9]+),([0-9]+)/)
      split(substr($0, RSTART + 1, RLENGTH - 1), c, ",")
      if (c[1] + c[2] + c[3] > 30) n++ } END { print n + 0 }'
}
# The frame comes once the renderer has started (its shaders compile on the
# software rasteriser, which takes long on a busy machine), and the burst
# with every turn of the loop: retake the shot until its corner shows the
# time text and the sky above it the burst, for up to five minutes.
take() { xwd -root -silent | convert xwd:- "$shot"; }
corner="120x40+$((wx + 392))+$((wy + 472))"
sky="512x440+$wx+$wy"
framed() { set -- $(counts "$shot" "$corner") && [ "$4" -gt 20 ]; }
# Between bursts the sky holds no lit pixel; the peony lights some 60 to
# 100 of them.
burst() { [ "$(lit "$shot" "$sky")" -gt 20 ]; }
started=$(date +%s)
until take && framed && burst; do
  [ $(($(date +%s) - started)) -gt 300 ] && break
  sleep 0.3
done
framed || fail "the bottom-right corner shows no time text: $(counts "$shot" "$corner")"
burst || fail "no shot caught the burst: $(lit "$shot" "$sky") lit pixels above the time text"
set -- $(counts "$shot" "512x512+$wx+$wy")
echo "the client: $1 pixels, $2 grey, $3 of its most common colour"
[ "$2" -lt $(($1 / 2)) ] || fail "the client shows the grey failure fill"
[ "$3" -lt "$1" ] || fail "the client is one colour"
set -- $(counts "$shot" "$corner")
echo "the bottom-right corner: $4 of $1 pixels near (240, 208, 96); the burst: $(lit "$shot" "$sky") lit pixels above"
echo "screenshot kept in $shot"

# The top-left corner toggles three times the size, and back.
xdotool mousemove $((wx + 20)) $((wy + 20)) click 1
waitFor '[ "$(sizeOf "$win")" = 1536x1536 ]' || fail "after the corner click the client is $(sizeOf "$win")"
echo "the corner click: $(sizeOf "$win")"
set -- $(geometryOf "$win")
xdotool mousemove $(($1 + 20)) $(($2 + 20)) click 1
waitFor '[ "$(sizeOf "$win")" = 512x512 ]' || fail "after the second corner click the client is $(sizeOf "$win")"
echo "the second corner click: $(sizeOf "$win")"

# A right click closes it.
set -- $(geometryOf "$win")
xdotool mousemove $(($1 + 256)) $(($2 + 256)) click 3
waitFor '[ -z "$(shown)" ]' || fail "the previewer did not close on a right click"
echo "the right click closed the previewer"
quitAndPass
