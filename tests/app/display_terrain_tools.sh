#!/bin/sh
# The terrain tools in the running program: the console program makes the
# application object on the (virtual) display and opens the known show (its
# three positions at the origin, the camera's target, seen from 120 m at a
# pitch of 5 degrees). [setTerrainDrawMode corvel_ :hills] shows the hint
# panel of the steep-hill tool, a borderless window across the app window
# above the timeline (x 7, width w - 14 at 96 ppi). A steep hill raised
# 150 m beyond the target changes the ground's pixels in the 3D view
# (terrain.png stays in SHOT_FOLDER), and the application's undo brings the
# earlier picture back within a small tolerance; a hill under the positions
# lifts them, and its undo sets them down again. Leaving the mode closes
# the panel. The hills come from the terrain command a click of the tool
# calls ([modifyTerrain corvel_ :bump x z 30 100] for the steep-hill tool):
# the first by an xdotool click on the ground, the one under the positions
# (a click there would press a position) by that command.
#   display_terrain_tools.sh CONSOLE_PROGRAM OUTPUT_FOLDER SHOT_FOLDER KNOWN_SHOW_TABLES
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
rm -f "$out"/terrain*.png "$out"/tables_*.csv "$out"/a.png "$out"/b.png
cd "$out" || exit 1
. "$here/display_console.sh"
. "$here/display_view_pictures.sh"
# The visible windows of the program whose width is the panel's (the app
# window's less 14 pixels) and whose height is at most 60 pixels.
panels() {
  for id in $(xdotool search --onlyvisible --classname corvel3d); do
    set -- $(geometryOf "$id")
    [ "$3" = $((appWidth - 14)) ] && [ "$4" -le 60 ] && echo "$id"
  done
}
# The positions table (its header and rows, one line) of the show's tables
# exported as CSV.
positions() {
  exportTables
  grep '^##positions' "$csv.csv" | tr '\n' ' '
}

send console
send '[corvelApp]'
waitFor '[ -n "$(shown)" ]' || fail "no app window appeared"
win=$(shown)
xdotool windowsize --sync "$win" 1200 900
openShowOfTables "$tables" known_show "$win"
set -- $(geometryOf "$win")
appWidth=$3
waitFor '[ -n "$(glArea)" ]' || fail "no GL window"
send '[setTerrainDrawMode corvel_ :hills]'
waitFor '[ -n "$(panels)" ]' || fail "no hint panel $((appWidth - 14)) pixels wide appeared"
[ "$(panels | wc -l)" -eq 1 ] || fail "$(panels | wc -l) hint panels"
# The pictures to compare all show the panel (it lies over the view's lower
# edge).
before="$out/terrain_before.png"
# The renderer starts, then draws the scene progressively: the picture is
# taken once two in a row agree.
waitFor 'shoot "$before" && scene "$before"' || fail "the 3D view shows no scene"
waitFor 'shoot "$out/terrain_settled.png" && compare "$before" "$out/terrain_settled.png" same ||
  { cp "$out/terrain_settled.png" "$before"; false; }' || fail "the 3D view does not settle"
flat=$(positions)
[ -n "$flat" ] || fail "no positions exported"

# A hill beyond the camera's target (the target rises with ground raised
# under it, and stays up after an undo), raised by a click of the tool on
# the ground 150 m beyond the target: the eye stands 120 m from it at a
# pitch of 5 degrees, and the target shows (1 - 0.3 - 0.7 x 5 / 90) of the
# half height below the picture's centre (display_design_view.sh), so the
# picture's centre looks 15.9 degrees above the level and the ground point
# 2.2 degrees below it shows 0.57 of the half height below the centre.
set -- $(glArea)
groundX=$(($1 + $3 / 2))
groundY=$(python3 -c "
import math
fov = math.radians(30)
eye = 120 * math.sin(math.radians(5))
target = (1 - 0.3 - 0.7 * 5 / 90) * math.tan(fov)
centre = math.atan(target) - math.radians(5)
down = math.atan(eye / (120 * math.cos(math.radians(5)) + 150))
print($2 + int($4 / 2 + math.tan(down + centre) / math.tan(fov) * $4 / 2 + 0.5))")
xdotool mousemove --sync "$groundX" "$groundY" && sleep 0.3 && xdotool mousedown 1 && sleep 0.3 &&
  xdotool mouseup 1 || fail "no click on the ground"
shot="$out/terrain.png"
waitFor 'shoot "$shot" && compare "$before" "$shot" changed' || {
  compare "$before" "$shot" changed
  fail "the hill did not change the ground's pixels"
}
cp "$shot" "$shots/terrain.png" || fail "no copy"
[ "$(positions)" = "$flat" ] || fail "the positions moved for a hill 150 m away"
send '[undo corvel_ 0]'
undone="$out/terrain_undone.png"
waitFor 'shoot "$undone" && compare "$before" "$undone" same' || {
  compare "$before" "$undone" same
  fail "the undo did not bring the flat ground's picture back"
}

# A hill under the positions lifts them; its undo sets them down again.
send '[modifyTerrain corvel_ :bump 0 0 30 100]'
waitFor '[ "$(positions)" != "$flat" ]' || fail "the positions did not move onto the hill ($(positions))"
send '[undo corvel_ 0]'
waitFor '[ "$(positions)" = "$flat" ]' || fail "after the undo the positions are $(positions), not $flat"

send '[setSpecialInteractionMode corvel_ :specialInteractionModeNull]'
waitFor '[ -z "$(panels)" ]' || fail "the hint panel stayed after leaving the mode"
send '[closeShow corvel_]'
waitFor '[ "$(titleOf "$win")" = "Corvel" ]' || fail "after closing the title is '$(titleOf "$win")'"
quitAndPass
