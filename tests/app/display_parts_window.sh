#!/bin/sh
# The parts window in the application window of the console program on the
# (virtual) display: the generic effects the program ships are drawn as the
# rows of its table. The screenshot is kept as parts_window.png; of 20 bands
# across the window's lower three quarters (below the filter bar and the
# header), more than half hold drawn pixels; tesseract, when installed,
# reads "Peony" in it.
#   display_parts_window.sh CONSOLE_PROGRAM OUTPUT_FOLDER
# Runs under run_on_display.sh. It waits on state, never on time alone.
set -u
program=$1
out=$2
here=$(cd "$(dirname "$0")" && pwd)
mkdir -p "$out"
out=$(cd "$out" && pwd)
rm -f "$out/parts_window.png"
cd "$out" || exit 1
. "$here/display_console.sh"

send console
send '[corvelApp]'
waitFor '[ -n "$(shown)" ]' || fail "no app window appeared"
win=$(shown)
send "[setAppWindowType corvel_ 'parts]"
waitFor 'titleOf "$win" | grep -q "Generic"' || fail "the title is '$(titleOf "$win")', not the generic effects'"
# Of 20 bands across the window's lower three quarters, those that hold
# drawn pixels, on a new screenshot.
drawnBands() {
  xwd -root -silent | convert xwd:- "$out/parts_window.png" || return 1
  set -- $(geometryOf "$win")
  top=$(($2 + $4 / 4))
  band=$(($4 * 3 / 4 / 20))
  drawn=0
  i=0
  while [ $i -lt 20 ]; do
    spread=$(convert "$out/parts_window.png" -crop "${3}x${band}+${1}+$((top + i * band))" +repage \
      -colorspace gray -format '%[fx:standard_deviation>0.01?1:0]' info:)
    [ "$spread" = 1 ] && drawn=$((drawn + 1))
    i=$((i + 1))
  done
  echo $drawn
}
waitFor '[ "$(drawnBands)" -gt 10 ]' || fail "only $(drawnBands) of 20 bands of the table hold drawn rows"
if command -v tesseract >/dev/null 2>&1; then
  # The window alone, twice the size: the screen's black around it and the
  # 9-point text of the rows are what the reader stumbles over.
  set -- $(geometryOf "$win")
  convert "$out/parts_window.png" -crop "${3}x${4}+${1}+${2}" +repage -scale 200% "$out/parts_window_crop.png"
  tesseract "$out/parts_window_crop.png" "$out/parts_window" >/dev/null 2>&1
  grep -q Peony "$out/parts_window.txt" || fail "tesseract finds no Peony"
fi
quitAndPass
