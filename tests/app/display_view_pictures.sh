# Sourced by the display scripts of the 3D view after display_console.sh
# (they set out and win): screenshots of the screen and the comparisons of
# their GL areas, and the pointer's drags.
#   shoot FILE              the whole screen into FILE
#   compare A B changed|same the GL area of two screenshots: changed when at
#                           least 1% of the pixels differ by more than 15%,
#                           same when at most 0.5% do; prints what it
#                           measured and answers by its status
#   scene FILE              the GL area shows the scene, not the grey of the
#                           renderer starting (at most half of it that grey)
#   groundColour FILE       the mean colour of the ground below the view's
#                           centre (seen from low down the horizon lies a
#                           quarter of the height above the lower edge: the
#                           band below the markers at the camera's target
#                           and above the buttons, the middle two fifths
#                           across), as "r g b"
#   grassy FILE             that ground is grass: green above red and blue
#   pointerDrag X Y DX DY STEPS [DURING]
#                           the left button pressed at (X, Y) and moved by
#                           (DX, DY) per step; DURING runs before the
#                           release. The program reads the pointer in its
#                           event pump: the press and each move are paced so
#                           that they reach it apart.
shoot() { xwd -root -silent | convert xwd:- "$1"; }
compare() {
  set -- "$1" "$2" "$3" $(glArea)
  [ $# -eq 7 ] || return 1
  crop="${6}x${7}+${4}+${5}"
  convert "$1" -crop "$crop" +repage "$out/a.png" 2>/dev/null &&
    convert "$2" -crop "$crop" +repage "$out/b.png" 2>/dev/null || return 1
  differ=$(command compare -metric AE -fuzz 15% "$out/a.png" "$out/b.png" null: 2>&1 | sed 's/[^0-9].*//')
  [ -n "$differ" ] || return 1
  n=$(($6 * $7))
  echo "pixels that differ $differ of $n"
  if [ "$3" = changed ]; then [ $((differ * 100)) -ge "$n" ]; else [ $((differ * 200)) -le "$n" ]; fi
}
scene() {
  set -- "$1" $(glArea)
  [ $# -eq 5 ] || return 1
  grey=$(convert "$1" -crop "${4}x${5}+${2}+${3}" +repage -fill black +opaque "rgb(128,128,128)" \
    -fill white -opaque "rgb(128,128,128)" -format "%[fx:mean*w*h]" info: 2>/dev/null | sed 's/\..*//')
  [ -n "$grey" ] || return 1
  echo "grey pixels $grey of $(($4 * $5))"
  [ $((grey * 2)) -le $(($4 * $5)) ]
}
groundColour() {
  set -- "$1" $(glArea)
  [ $# -eq 5 ] || return 1
  convert "$1" -crop "${4}x${5}+${2}+${3}" +repage ppm:- 2>/dev/null | PYTHONPATH="$here" python3 -c '
import sys
from ppm_image import read
w, h, px = read()
s, n = [0, 0, 0], 0
for y in range(int(h * 0.83), int(h * 0.9)):
    for x in range(int(w * 0.3), int(w * 0.7), 2):
        for c, v in enumerate(px(x, y)):
            s[c] += v
        n += 1
print(" ".join(str(round(v / n)) for v in s))
'
}
grassy() {
  set -- $(groundColour "$1")
  [ $# -eq 3 ] && [ "$2" -gt "$1" ] && [ "$2" -gt "$3" ]
}
pointerDrag() {
  xdotool mousemove --sync "$1" "$2"
  sleep 0.3
  xdotool mousedown 1
  sleep 0.3
  for step in $(seq 1 "$5"); do
    xdotool mousemove --sync $(($1 + step * $3)) $(($2 + step * $4))
    sleep 0.1
  done
  sleep 0.3
  [ $# -lt 6 ] || eval "$6"
  xdotool mouseup 1
  sleep 0.3
}
