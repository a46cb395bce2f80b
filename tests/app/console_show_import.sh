#!/bin/sh
# Foreign shows imported from the console program: a cue list of another
# program (hexadecimal addresses) becomes a new active show whose script
# rows carry the addresses of the file, and the import settings given are
# kept for the next form; imported again with :merge its cues join that
# show without a second copy of its parts or positions; a damaged file
# answers error and leaves the open show as it was.
#   console_show_import.sh CONSOLE_PROGRAM WORK_FOLDER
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

printf 'Event Time,Effect Name,Position,ADDR,Prefire\r\n1.5,Red Peony,P1,21,0\r\n2.5,Green Peony,P2,22,0\r\n' \
  >"$work/show.csv"
# A gzip stream cut short, named as an hbs show.
printf '(script (launches (0 (sobInstance (variation (:name "Peony"))))))' | gzip -c | head -c 20 >"$work/cut.hbs"

out="$work/out.txt"
{
  echo c
  echo "[corvelApp 'noWindow]"
  echo "[importExportOperation corvel_ :importShow [quote [\"$work/show.csv\" 0]] :importSettings [quote [[angleConvention guess] [prefireUnits seconds]]]]"
  echo "[numShows corvel_]"
  echo "[getPerUserSetting corvel_ 'prefireUnits]"
  echo "[exportShow corvel_ \"$work/out/first\" 'csv 'utf8NoBom 'lf]"
  echo "[importExportOperation corvel_ :importShow [quote [\"$work/show.csv\" 0]] :merge]"
  echo "[numShows corvel_]"
  echo "[exportShow corvel_ \"$work/out/merged\" 'csv 'utf8NoBom 'lf]"
  echo "[importExportOperation corvel_ :importShow [quote [\"$work/cut.hbs\" 0]] :merge]"
  echo "[importExportOperation corvel_ :importShow [quote [\"$work/cut.hbs\" 0]]]"
  echo "[numShows corvel_]"
  echo "[exportShow corvel_ \"$work/out/after\" 'csv 'utf8NoBom 'lf]"
  echo q
  echo q
} | (cd "$work" && env -u DISPLAY CORVEL3D_USER_DIR="$work" timeout 120 "$program") >"$out" 2>"$work/err.txt"
[ $? -eq 0 ] || fail "the console program did not end cleanly"

answers=$(grep -A1 '^> $' "$out" | grep -v '^> $' | grep -v '^--$' | tail -n +2 | tr '\n' '|')
case "$answers" in
  'ok|1|seconds|ok|ok|1|ok|error|error|1|ok|'*) ;;
  *) fail "answers: $answers" ;;
esac

# Rows of one table of an exported tables file: "count first-key-values".
/usr/bin/python3 - "$work/out" <<'EOF' || fail "the imported tables are not as expected"
import csv, os, sys
folder = sys.argv[1]

def tables(name):
    rows = list(csv.reader(open(os.path.join(folder, name + ".csv"), encoding="utf-8")))
    out, header = {}, None
    for row in rows:
        if not row or not row[0].startswith("##"):
            continue
        tag = row[0]
        if tag.endswith("Header"):
            header = row
            out.setdefault(tag[2:-6], [])
        else:
            out.setdefault(tag[2:-3], []).append(dict(zip(header[1:], row[1:])))
    return out

ok = True
def check(what, got, expected):
    global ok
    if got != expected:
        print("FAIL: %s: %r, expected %r" % (what, got, expected))
        ok = False

first = tables("first")
check("script addresses", [(r.get("railAddress"), r.get("pinAddress")) for r in first["script"]],
      [("02", "1"), ("02", "2")])
check("script positions", [r.get("position") for r in first["script"]], ["P1", "P2"])
check("parts", len(first["parts"]), 2)
check("positions", sorted(r.get("position") for r in first["positions"]), ["P1", "P2"])
merged = tables("merged")
check("merged script rows", len(merged["script"]), 4)
check("merged parts", len(merged["parts"]), 2)
check("merged positions", sorted(r.get("position") for r in merged["positions"]), ["P1", "P2"])
after = tables("after")
check("script rows after the damaged file", len(after["script"]), 4)
check("parts after the damaged file", len(after["parts"]), 2)
sys.exit(0 if ok else 1)
EOF

[ $failures -eq 0 ] && echo "console show import: all passed"
exit $failures
