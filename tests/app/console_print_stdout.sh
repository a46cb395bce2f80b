#!/bin/sh
# Standard output during a print holds the console's answers and nothing
# else: a show whose effects have no icon yet is printed twice from the
# console program, so the second print asks again for images already known
# to be missing (which the image provider notes with a mark). Standard
# output must be the program's menu, then exactly a prompt and an answer
# per command; the mark must have gone to standard error instead.
#   console_print_stdout.sh CONSOLE_PROGRAM WORK_FOLDER
set -u
program=$(cd "$(dirname "$1")" && pwd)/$(basename "$1")
work=$2
rm -rf "$work"
mkdir -p "$work"
failures=0
fail() {
  echo "FAIL: $*"
  failures=$((failures + 1))
}

/usr/bin/python3 - "$work/cues.vey" <<'PY' || fail "the show file could not be made"
import sys, zipfile
rows = [
    ["##partsHeader", "partNumber", "description"],
    ["##partsRow", "p10000", "E-peony"],
    ["##partsRow", "p10001", "F-peony"],
    ["##scriptHeader", "actionTime", "partNumber", "position"],
    ["##scriptRow", "4", "p10000", "pos11"],
    ["##scriptRow", "5.2", "p10001", "pos11"],
]
width = max(len(r) for r in rows)
text = "".join("\t".join(r + [""] * (width - len(r))) + "\n" for r in rows)
with zipfile.ZipFile(sys.argv[1], "w") as z:
    z.writestr("version.txt", b"10100\0")
    z.writestr("show_tables.txt", text.encode("utf-8"))
    z.writestr("song_assets_list.txt", b"[]")
    z.writestr("model_assets_list.txt", b"[]")
PY

run() {
  (cd "$work" && env -u DISPLAY CORVEL3D_USER_DIR="$work/user" timeout 300 "$program") >"$work/$1.out" 2>"$work/$1.err"
}

# The menu alone: what standard output holds around the console's part.
printf 'q\n' | run menu || fail "the console program did not end cleanly on q"
{
  echo c
  echo "[corvelApp 'noWindow]"
  echo "[openShow corvel_ \"$work/cues.vey\"]"
  echo "[printOperation corvel_ 'script :save [array \"$work/first\" 2 'banana 'pdf]]"
  echo "[printOperation corvel_ 'script :save [array \"$work/second\" 2 'banana 'pdf]]"
  echo "[printOperation corvel_ 'parts :save [array \"$work/parts\" 2 'banana 'pdf]]"
  echo q
  echo q
} | run print || fail "the console program did not end cleanly after the prints"

for pdf in first second parts; do
  [ -s "$work/$pdf.pdf" ] || fail "$pdf.pdf was not written"
done
grep -q 'D@' "$work/print.err" ||
  fail "no image known to be missing was asked for again: the prints did not take the path this checks"

/usr/bin/python3 - "$work/menu.out" "$work/print.out" <<'PY' || fail "standard output holds more than the answers"
import re, sys
menu = open(sys.argv[1], encoding="utf-8", errors="replace").read()
out = open(sys.argv[2], encoding="utf-8", errors="replace").read()
# The menu, the console's own lines, then the menu again (without the
# program's first line) for the last q.
rule, head = "-------------------------------\n", "Corvel 3D console\n"
again = menu[menu.find("Corvel 3D Menu"):]
prefix, suffix = menu + rule + head, rule + again
if not out.startswith(prefix) or not out.endswith(suffix) or len(out) < len(prefix) + len(suffix):
    print("standard output is not the menu, the console and the menu again:\n" + out)
    sys.exit(1)
console = out[len(prefix):len(out) - len(suffix)]
expected = r"> \n#\{corvelApp 0x[0-9A-F]+\}\n\n(> \nok\n\n){4}> \n"
if not re.fullmatch(expected, console):
    print("standard output between the prompts is not the answers alone:\n%r" % console)
    sys.exit(1)
PY

[ $failures -eq 0 ] && echo "1 passed, 0 failed" || echo "0 passed, 1 failed"
[ $failures -eq 0 ]
