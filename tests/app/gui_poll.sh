# Sourced by the scripts that drive the interactive program: waitFor TENTHS
# COMMAND polls the command every 0.1 s until it succeeds, at most the given
# tenths of a second, and answers 1 when it never did. heldKeys prints the
# names of the keys the X server holds down (none: nothing): a key a tool
# pressed and never released repeats into whatever window has the focus.
# titleOf ID prints a window's title; windowTitled TITLE prints the id of the
# program's mapped window of that title (and fails when there is none).
waitFor() {
  # Kept apart from $1 and $2, which a condition running "set --" replaces.
  waitTenths=$1 waitCondition=$2
  tries=0
  until eval "$waitCondition" >/dev/null 2>&1; do
    tries=$((tries + 1))
    [ $tries -gt "$waitTenths" ] && return 1
    sleep 0.1
  done
  return 0
}
titleOf() { xprop -id "$1" _NET_WM_NAME 2>/dev/null | sed -n 's/^[^"]*"\(.*\)"$/\1/p'; }
windowTitled() {
  for w in $(xdotool search --classname corvel3d 2>/dev/null); do
    [ "$(titleOf "$w")" = "$1" ] || continue
    xwininfo -id "$w" 2>/dev/null | grep -q 'Map State: IsViewable' || continue
    echo "$w"
    return 0
  done
  return 1
}
heldKeys() {
  python3 -c '
import ctypes
x = ctypes.CDLL("libX11.so.6")
x.XOpenDisplay.restype = ctypes.c_void_p
x.XKeycodeToKeysym.restype = ctypes.c_ulong
x.XKeysymToString.restype = ctypes.c_char_p
d = ctypes.c_void_p(x.XOpenDisplay(None))
if not d.value:
    raise SystemExit("no X display")
keys = (ctypes.c_char * 32)()
x.XQueryKeymap(d, keys)
for code in range(8, 256):
    if keys.raw[code // 8] >> (code % 8) & 1:
        name = x.XKeysymToString(x.XKeycodeToKeysym(d, code, 0))
        print(name.decode() if name else "keycode %d" % code)'
}
