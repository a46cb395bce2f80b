# Sourced by the display scripts that talk to the tests' HTTP server (they
# set here and out): starts tests/k/http_test_server.py, which reads its
# commands from fd 5 and answers on fd 6 and ends when the script does, and
# sets port to the port it listens on.
#   serverCommand LINE   one command to the server; prints its answer lines
#   hexOf TEXT           TEXT as hexadecimal bytes (the server's answers)
rm -f "$out/server.in" "$out/server.out"
mkfifo "$out/server.in" "$out/server.out"
python3 "$here/../k/http_test_server.py" <"$out/server.in" >"$out/server.out" &
exec 5>"$out/server.in"
exec 6<"$out/server.out"
read -r port <&6
serverCommand() {
  echo "$1" >&5
  while read -r line <&6; do
    [ "$line" = DONE ] && break
    echo "$line"
  done
}
hexOf() { printf '%s' "$1" | od -An -tx1 | tr -d ' \n'; }
