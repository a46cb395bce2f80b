# Sourced by the display scripts after they set program, out and the files
# they keep: starts the console program reading a fifo (fd 3 writes to it),
# with fail (prints the console's output, ends the program, exits 1) and
# waitFor (polls a command every half second, at most 60 s), send (one
# console line as it stands) and geometryOf (a window's client: x y width
# height), shown (the program's first visible window) and titleOf (a
# window's title); quitAndPass leaves the console, waits for the program's
# end and passes only when it ended with 0; openShowOfTables makes a show
# file of a tables text and opens it in the app window; exportTables writes
# the show's tables as CSV. Scripts wait on state, never on time alone.
mkdir -p "$out"
fifo="$out/input.fifo"
log="$out/console.out"
rm -f "$fifo" "$log"
mkfifo "$fifo"
"$program" <"$fifo" >"$log" 2>&1 &
pid=$!
exec 3>"$fifo"
fail() {
  echo "FAIL: $*"
  echo "---- console output"
  cat "$log"
  exec 3>&-
  kill "$pid" 2>/dev/null
  wait "$pid" 2>/dev/null
  exit 1
}
waitFor() {
  # The condition is kept apart from the positional parameters: a condition
  # that runs "set --" would otherwise replace itself after its first try.
  waitCondition=$1
  tries=0
  until eval "$waitCondition" >/dev/null 2>&1; do
    tries=$((tries + 1))
    [ $tries -gt 120 ] && return 1
    sleep 0.5
  done
  return 0
}
send() { printf '%s\n' "$1" >&3; }
shown() { xdotool search --onlyvisible --classname corvel3d | head -n 1; }
titleOf() { xprop -id "$1" WM_NAME | sed 's/^[^"]*"\(.*\)"$/\1/'; }
geometryOf() {
  # Without an id xwininfo would wait for a click on some window.
  [ -n "$1" ] || { echo "0 0 0 0"; return 1; }
  info=$(xwininfo -id "$1")
  printf '%s %s %s %s\n' \
    "$(echo "$info" | sed -n 's/.*Absolute upper-left X: *\([0-9-]*\).*/\1/p')" \
    "$(echo "$info" | sed -n 's/.*Absolute upper-left Y: *\([0-9-]*\).*/\1/p')" \
    "$(echo "$info" | sed -n 's/.*Width: *\([0-9]*\).*/\1/p')" \
    "$(echo "$info" | sed -n 's/.*Height: *\([0-9]*\).*/\1/p')"
}
# The place on the screen and the size (x y w h) of the GL window inside
# the window $win.
glArea() {
  xwininfo -tree -id "$win" |
    sed -n 's/.*"K_win32GlRenderer".*  \([0-9]*\)x\([0-9]*\)+[0-9-]*+[0-9-]*  +\([0-9-]*\)+\([0-9-]*\).*/\3 \4 \1 \2/p' |
    head -n 1
}
# exportTables: the show's tables exported as CSV afresh to $csv.csv
# ($csv is $out/tables_N, N counting the exports of this shell; callers in
# a subshell reuse a name, so the file is removed first and never read
# stale). Its own wait: callers may poll it inside waitFor.
exported=0
exportTables() {
  exported=$((exported + 1))
  csv="$out/tables_$exported"
  rm -f "$csv.csv"
  send "[exportShow corvel_ \"$csv\" 'csv 'utf8NoBom 'lf]"
  waited=0
  until [ -s "$csv.csv" ]; do
    waited=$((waited + 1))
    [ $waited -gt 120 ] && fail "the tables were not exported to $csv.csv"
    sleep 0.5
  done
}
quitAndPass() {
  send q
  send quit
  exec 3>&-
  waited=0
  while kill -0 "$pid" 2>/dev/null; do
    waited=$((waited + 1))
    [ $waited -gt 120 ] && fail "the program did not end"
    sleep 0.5
  done
  wait "$pid"
  status=$?
  [ $status -eq 0 ] || fail "the program ended with $status"
  echo PASS
}
# openShowOfTables TABLES NAME WINDOW: the show file $out/NAME.vey (its
# version entry and the tables text TABLES) opened with openShow; waits for
# the app window WINDOW to be titled "NAME.vey (Design)".
openShowOfTables() {
  showName=$2
  showWindow=$3
  showFile="$out/$showName.vey"
  rm -f "$showFile"
  python3 - "$1" "$showFile" <<'PY' || fail "no show file made"
import sys, zipfile
with zipfile.ZipFile(sys.argv[2], "w", zipfile.ZIP_DEFLATED) as z:
    z.writestr("version.txt", b"10100\0")
    z.writestr("show_tables.txt", open(sys.argv[1], "rb").read())
PY
  send "[openShow corvel_ \"$showFile\"]"
  waitFor '[ "$(titleOf "$showWindow")" = "$showName.vey (Design)" ]' ||
    fail "the title is '$(titleOf "$showWindow")', not '$showName.vey (Design)'"
}
