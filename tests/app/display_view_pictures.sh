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
