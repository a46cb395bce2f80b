#!/bin/sh
# The exports from the console program on a show opened from a show file:
# the firing script written to a path relative to the working folder, and
# the show's tables written as CSV in UTF-8 with line feeds.
#   console_exports.sh CONSOLE_PROGRAM WORK_FOLDER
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

# A show file of two parts and three addressed Cobra cues, the first pin
# fired again at 6 s (a re-fired cue is two cue lines).
/usr/bin/python3 - "$work/cues.vey" <<'EOF' || fail "the show file could not be made"
import sys, zipfile
rows = [
    ["##partsHeader", "partNumber", "description"],
    ["##partsRow", "p10000", "E-peony"],
    ["##partsRow", "p10001", "F-peony"],
    ["##scriptHeader", "actionTime", "partNumber", "position", "railAddress", "pinAddress", "moduleType"],
    ["##scriptRow", "4", "p10000", "pos11", "10", "1", "cobra_18m_100ths"],
    ["##scriptRow", "5.2", "p10001", "pos11", "10", "2", "cobra_18m_100ths"],
    ["##scriptRow", "6", "p10000", "pos11", "10", "1", "cobra_18m_100ths"],
]
width = max(len(r) for r in rows)
text = "".join("\t".join(r + [""] * (width - len(r))) + "\n" for r in rows)
with zipfile.ZipFile(sys.argv[1], "w") as z:
    z.writestr("version.txt", b"10100\0")
    z.writestr("show_tables.txt", text.encode("utf-8"))
    z.writestr("song_assets_list.txt", b"[]")
    z.writestr("model_assets_list.txt", b"[]")
EOF

out="$work/out.txt"
{
  echo c
  echo "[corvelApp 'noWindow]"
  echo "[openShow corvel_ \"$work/cues.vey\"]"
  echo "[exportScript corvel_ :exportFiles \"out/s.csv\"]"
  echo "[exportShow corvel_ \"$work/out/t\" 'csv 'utf8NoBom 'lf]"
  echo q
  echo q
} | (cd "$work" && env -u DISPLAY CORVEL3D_USER_DIR="$work" timeout 120 "$program") >"$out" 2>"$work/err.txt"
[ $? -eq 0 ] || fail "the console program did not end cleanly"

grep -q '^\[ok #\["Summary of exported files' "$out" || fail "exportScript did not answer ok with the summary: $(cat "$out")"
[ -f "$work/out/s.csv" ] || fail "the script out/s.csv was not written"
grep -q "channel 10,cue 1,E-peony" "$work/out/s.csv" || fail "the script lacks its first cue: $(cat "$work/out/s.csv")"
grep -q "channel 10,cue 2,F-peony" "$work/out/s.csv" || fail "the script lacks its second cue"
grep -q "^00:00:06.00s,channel 10,cue 1,E-peony" "$work/out/s.csv" || fail "the script lacks the re-fired cue 1"
[ -f "$work/out/t.csv" ] || fail "the tables out/t.csv were not written"
grep -q '^##scriptRow,' "$work/out/t.csv" || fail "out/t.csv holds no script rows"
if grep -q "$(printf '\r')" "$work/out/t.csv"; then fail "out/t.csv has carriage returns"; fi
[ "$(head -c 3 "$work/out/t.csv" | od -An -tx1 | tr -d ' ')" != "efbbbf" ] || fail "out/t.csv starts with a mark"

# A show file whose times do not read: it opens, naming the rows, and its
# script is refused naming them, the previous script kept; nothing fires at
# 00:00.
/usr/bin/python3 - "$work/times.vey" <<'EOF' || fail "the show file of bad times could not be made"
import sys, zipfile
rows = [["##scriptHeader", "actionTime", "partNumber", "position", "railAddress", "pinAddress", "moduleType"]]
for i, t in enumerate(["abc", "99999999999", "-1", "-99:99:99", "4"]):
    rows.append(["##scriptRow", t, "P%d" % i, "pos11", "10", str(i + 1), "cobra_18m_100ths"])
text = "".join("\t".join(r) + "\n" for r in rows)
with zipfile.ZipFile(sys.argv[1], "w") as z:
    z.writestr("version.txt", b"10100\0")
    z.writestr("show_tables.txt", text.encode("utf-8"))
    z.writestr("song_assets_list.txt", b"[]")
    z.writestr("model_assets_list.txt", b"[]")
EOF
echo "previous script" >"$work/out/times.csv"
out="$work/times.txt"
{
  echo c
  echo "[corvelApp 'noWindow]"
  echo "[openShow corvel_ \"$work/times.vey\"]"
  echo "[openShow corvel_ :lastMessage]"
  echo "[exportScript corvel_ :exportFiles \"out/times.csv\"]"
  echo q
  echo q
} | (cd "$work" && env -u DISPLAY CORVEL3D_USER_DIR="$work" timeout 120 "$program") >"$out" 2>>"$work/err.txt"
grep -q 'could not be read' "$out" || fail "opening the show of bad times said nothing: $(cat "$out")"
for row in "row 1 (part P0, position pos11): abc" "row 3 (part P2, position pos11): -1" \
           "row 4 (part P3, position pos11): -99:99:99"; do
  grep -qF "$row" "$out" || fail "the open message does not name $row"
done
[ "$(grep -c 'Time that could not' "$out")" -ge 1 ] || fail "the export did not refuse the rows: $(cat "$out")"
[ "$(cat "$work/out/times.csv")" = "previous script" ] || fail "the previous script was replaced: $(cat "$work/out/times.csv")"

[ $failures -eq 0 ] && echo "console exports: all passed"
exit $failures
