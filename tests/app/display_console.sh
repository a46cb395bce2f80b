# Sourced by the display scripts after they set program, out and the files
# they keep: starts the console program reading a fifo (fd 3 writes to it),
# with fail (prints the console's output, ends the program, exits 1) and
# waitFor (polls a command every half second, at most 60 s). Scripts wait on
# state, never on time alone.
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
  tries=0
  until eval "$1" >/dev/null 2>&1; do
    tries=$((tries + 1))
    [ $tries -gt 120 ] && return 1
    sleep 0.5
  done
  return 0
}
