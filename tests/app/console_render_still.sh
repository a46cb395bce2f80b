#!/bin/sh
# A still picture of the active show from the console program, without a
# display (EGL surfaceless): the job writes "out/still.png" relative to the
# working folder, a 1280 x 720 RGB PNG (kept in the work folder for people
# to look at).
#   console_render_still.sh CONSOLE_PROGRAM WORK_FOLDER
set -u
program=$1
work=$2
rm -rf "$work"
mkdir -p "$work/out"
failures=0
fail() {
  echo "FAIL: $*"
  failures=$((failures + 1))
}

out="$work/out.txt"
{
  echo c
  echo "[corvelApp 'noWindow]"
  echo "[newShow corvel_]"
  echo "[setPerShowSetting corvel_ 'movieRenderHeight 720.0]"
  echo "[waitJob corvel_ [newJob corvel_ :renderStillImage \"out/still\"]]"
  echo q
  echo q
} | (cd "$work" && env -u DISPLAY CORVEL3D_USER_DIR="$work" timeout 300 "$program") >"$out" 2>"$work/err.txt"
[ $? -eq 0 ] || fail "the console program did not end cleanly"

grep -q '^ok$' "$out" || fail "waitJob did not answer ok: $(cat "$out")"
[ -f "$work/out/still.png" ] || fail "out/still.png was not written"
/usr/bin/python3 - "$work/out/still.png" <<'PY' || fail "out/still.png is not a 1280 x 720 RGB PNG"
import struct, sys
data = open(sys.argv[1], "rb").read()
assert data[:8] == b"\x89PNG\r\n\x1a\n"
width, height, depth, colour = struct.unpack(">IIBB", data[16:26])
assert (width, height, depth, colour) == (1280, 720, 8, 2), (width, height, depth, colour)
PY

# Started in the work folder, the program still found every texture and
# shader through its application folder.
missing=$(grep -h -e 'failed to load' -e 'missing built-in texture' "$out" "$work/err.txt" | head -n 3)
[ -z "$missing" ] || fail "assets were looked for in the working folder: $missing"

[ $failures -eq 0 ] && echo "console still image: all passed"
exit $failures
