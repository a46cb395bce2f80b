#!/bin/sh
# The application object in the console program, each scenario with a
# per-user folder of its own: creation and the one-object rule, the first
# argument's cases, the settings database (its tables, an old table dropped,
# and a file that cannot serve: the session goes on in memory), the render
# settings chosen for the GPU (kept once chosen; with GL disabled the
# low-performance ones and the warning), quit without a window, a map a
# script kept after the object went, the per-machine settings commands, and
# the start-up function corvel without a window.
# Every command of the list of those not built yet answers error.
#   app_object.sh CONSOLE_PROGRAM WORK_FOLDER PENDING_LIST
set -u
program=$1
work=$2
pendingList=$3
rm -rf "$work"
mkdir -p "$work"
failures=0
fail() {
  echo "FAIL: $*"
  failures=$((failures + 1))
}

# Runs the console session of the lines given, in the scenario's folder;
# its standard output goes to $out, its standard error to $err.
session() {
  scenario=$1
  shift
  user="$work/$scenario"
  mkdir -p "$user"
  out="$user/out.txt"
  err="$user/err.txt"
  { echo c; for line in "$@"; do echo "$line"; done; echo q; echo q; } |
    env -u DISPLAY CORVEL3D_USER_DIR="$user" timeout 120 "$program" >"$out" 2>"$err"
  status=$?
  [ $status -eq 0 ] || fail "$scenario: the console program ended with $status"
}
# As session, the lines read from a file.
sessionFile() {
  scenario=$1
  user="$work/$scenario"
  mkdir -p "$user"
  out="$user/out.txt"
  err="$user/err.txt"
  { echo c; cat "$2"; echo q; echo q; } |
    env -u DISPLAY CORVEL3D_USER_DIR="$user" timeout 120 "$program" >"$out" 2>"$err"
  status=$?
  [ $status -eq 0 ] || fail "$scenario: the console program ended with $status"
}
# The answers of the loop, one a line, without the prompts.
answers() { grep -v '^> *$' "$out" | sed -n '/^Corvel 3D console$/,/^-------------------------------$/p' | sed '1d;$d' | grep -v '^$'; }
expectAnswers() {
  got=$(answers | tr '\n' '|')
  case "$got" in
    $2) ;;
    *) fail "$1: answers $got, expected $2" ;;
  esac
}
setting() { sqlite3 "$user/settings.db" "SELECT v FROM per_machine_settings WHERE k = '$1'"; }

# One object: a second call answers error and corvel_ still holds the first.
session once "[setq first [corvelApp 'noWindow]]" "[corvelApp 'noWindow]" "[= first corvel_]" \
  "[quit corvel_]"
expectAnswers once '#{corvelApp 0x*}|error|true|error|'
[ "$(sqlite3 "$user/settings.db" .tables | tr -s ' ')" = "blobs per_machine_settings" ] ||
  fail "once: settings.db holds $(sqlite3 "$user/settings.db" .tables)"

# The first argument: a computed text naming a .vey or .csv file passes, a
# .txt one does not; a number passes; a rectangular table passes, a ragged
# one does not. Each object that was made goes when corvel_ lets it go.
session arguments \
  "[corvelApp [printify \"a.vey\"] 'noWindow]" "[setq corvel_ undefined]" \
  "[corvelApp [printify \"a.csv\"] 'noWindow]" "[setq corvel_ undefined]" \
  "[corvelApp [printify \"a.txt\"] 'noWindow]" \
  "[corvelApp 5 'noWindow]" "[setq corvel_ undefined]" \
  "[corvelApp [array [array \"a\" \"b\"] [array \"c\" \"d\"]] 'noWindow]" "[setq corvel_ undefined]" \
  "[corvelApp [array [array \"a\" \"b\"] [array \"c\"]] 'noWindow]"
expectAnswers arguments '#{corvelApp 0x*}|undefined|#{corvelApp 0x*}|undefined|error|#{corvelApp 0x*}|undefined|#{corvelApp 0x*}|undefined|error|'
[ "$(grep -c 'Vey_app::~Vey_app()' "$err")" -eq 4 ] || fail "arguments: $(grep -c 'Vey_app::~Vey_app()' "$err") teardowns, expected 4"

# A map a script kept reaches nothing once the object went.
session kept "[setq m [corvelApp 'noWindow]]" "[setq corvel_ undefined]" "[setq m2 m]" \
  "[quit m]"
expectAnswers kept '#{corvelApp 0x*}|undefined|#{corvelApp 0x*}|error|'

# An old table of earlier versions is dropped; the tables are made.
mkdir -p "$work/oldTable"
sqlite3 "$work/oldTable/settings.db" "CREATE TABLE cached_user_blobs (k TEXT, v TEXT); INSERT INTO cached_user_blobs VALUES ('a', 'b');"
session oldTable "[corvelApp 'noWindow]"
[ "$(sqlite3 "$user/settings.db" .tables | tr -s ' ')" = "blobs per_machine_settings" ] ||
  fail "oldTable: settings.db holds $(sqlite3 "$user/settings.db" .tables)"

# The render settings on this machine's GPU (llvmpipe, vendor Mesa), kept
# once chosen: the user's own drawSmoke survives a restart.
session gpu "[corvelApp 'noWindow]"
[ "$(setting downscaleRender)|$(setting disable_motion_paths)|$(setting drawReflections)|$(setting drawSmoke)" = \
  "none|false|true|true" ] || fail "gpu: render settings $(sqlite3 "$user/settings.db" 'SELECT * FROM per_machine_settings')"
grep -q 'low-performance GPU' "$err" && fail "gpu: the low-performance warning was shown"
sqlite3 "$user/settings.db" "UPDATE per_machine_settings SET v = 'false' WHERE k = 'drawSmoke'"
session gpu "[corvelApp 'noWindow]"
[ "$(setting drawSmoke)" = false ] || fail "gpu: the user's drawSmoke became $(setting drawSmoke) at the restart"

# With GL disabled: the low-performance settings and the warning.
MESA_LOADER_DRIVER_OVERRIDE=nonexistent GALLIUM_DRIVER=nonexistent
export MESA_LOADER_DRIVER_OVERRIDE GALLIUM_DRIVER
# Under the sanitizers: Mesa's eglInitialize, its driver refused, leaves
# what the driver it loaded and unloaded again had allocated. The fast
# unwinder stops in the unloaded driver; the whole stack names libEGL_mesa,
# which tests/lsan.supp suppresses.
saved_asan_options=${ASAN_OPTIONS-}
ASAN_OPTIONS=${ASAN_OPTIONS:+$ASAN_OPTIONS:}fast_unwind_on_malloc=0
export ASAN_OPTIONS
session noGl "[corvelApp 'noWindow]"
unset MESA_LOADER_DRIVER_OVERRIDE GALLIUM_DRIVER
ASAN_OPTIONS=$saved_asan_options
[ "$(setting downscaleRender)|$(setting disable_motion_paths)|$(setting drawReflections)|$(setting drawSmoke)" = \
  "downscale2x|true|false|false" ] || fail "noGl: render settings $(sqlite3 "$user/settings.db" 'SELECT * FROM per_machine_settings')"
grep -q '^Warning: Corvel$' "$err" && grep -q 'running on a low-performance GPU' "$err" ||
  fail "noGl: no low-performance warning"

# A settings.db that cannot serve: a folder in its place, garbage bytes, a
# file another program holds locked. The session goes on with its settings
# in memory, after one warning, and the object answers as ever.
mkdir -p "$work/folder/settings.db"
mkdir -p "$work/garbage"
head -c 4096 /dev/urandom >"$work/garbage/settings.db"
mkdir -p "$work/locked"
sqlite3 "$work/locked/settings.db" "CREATE TABLE per_machine_settings (k TEXT PRIMARY KEY, v TEXT)"
for scenario in folder garbage locked; do
  holder=
  if [ $scenario = locked ]; then
    # Holds an exclusive lock until its input ends.
    mkfifo "$work/locked/hold"
    sqlite3 "$work/locked/settings.db" <"$work/locked/hold" &
    holder=$!
    exec 4>"$work/locked/hold"
    echo "BEGIN EXCLUSIVE; INSERT INTO per_machine_settings VALUES ('x', 'y');" >&4
    sleep 0.5
  fi
  session $scenario "[corvelApp 'noWindow]" "[corvelApp 'noWindow]"
  if [ -n "$holder" ]; then
    exec 4>&-
    wait "$holder"
  fi
  expectAnswers $scenario '#{corvelApp 0x*}|error|'
  grep -q 'settings.db cannot be used' "$err" || fail "$scenario: the failure was not logged"
  [ "$(grep -c 'could not open its settings file' "$err")" -eq 1 ] || fail "$scenario: the user was not told once"
done
[ -d "$work/folder/settings.db" ] || fail "folder: the folder in the settings file's place was touched"

# The settings commands from a script: a per-machine setting with quotes
# outlives the session, its value never reaches the log.
session machine "[corvelApp 'noWindow]" "[setPerMachineSetting corvel_ \"it's\" \"say \\\"secret-value\\\"\"]" \
  "[getPerMachineSetting corvel_ \"it's\" 'extra]"
expectAnswers machine '#{corvelApp 0x*}|ok|error|'
grep -q 'secret-value' "$err" && fail "machine: the stored value was logged"
session machine "[corvelApp 'noWindow]" "[getPerMachineSetting corvel_ \"it's\"]" "[getPerMachineSetting corvel_ 'neverSet]"
expectAnswers machine '#{corvelApp 0x*}|say "secret-value"|undefined|'

# Shows from a script: none at first, a new one with its duration, closed
# again.
session shows "[corvelApp 'noWindow]" "[activeShowId corvel_]" "[newShow corvel_ :durationMs 30000]" \
  "[perShowSetting corvel_ 'durationMs]" "[numShows corvel_]" "[showTitle corvel_ 0]" "[closeShow corvel_]" \
  "[numShows corvel_]" "[closeShow corvel_]"
expectAnswers shows '#{corvelApp 0x*}|0|*|30000|1|error|ok|0|error|'

# The start-up function: without an app window it opens no show; it
# answers what corvelApp answered, and a second call makes nothing.
session corvel "[corvel 'noWindow]" "[numShows corvel_]" "[corvel 'noWindow]" "[numShows corvel_]"
expectAnswers corvel '#{corvelApp 0x*}|0|error|0|'

# The window commands without an app window: nothing to arrange, an
# unlisted language accepted and ignored, a bad type refused.
session windows "[corvelApp 'noWindow]" "[arrangeWindows corvel_ 'designScript]" "[setLanguage corvel_ 'xx]" \
  "[activateWindowType corvel_ 'fooType]" "[detachOrReattachWindowType corvel_ 'models :detachOnly]" \
  "[detachOrReattachWindowType corvel_ \"models\"]"
expectAnswers windows '#{corvelApp 0x*}|error|ok|error|ok|error|'

# The commands not built yet, each with the object: error, every one.
count=$(grep -c '^\[' "$pendingList")
[ "$count" -eq 0 ] || fail "pending: $count commands listed, expected 0"
mkdir -p "$work/pending"
{ echo "[corvelApp 'noWindow]"; grep '^\[' "$pendingList"; } >"$work/pending/commands.txt"
sessionFile pending "$work/pending/commands.txt"
expected="#{corvelApp 0x*}|"
i=0
while [ $i -lt "$count" ]; do
  expected="${expected}error|"
  i=$((i + 1))
done
expectAnswers pending "$expected"

[ $failures -eq 0 ] || exit 1
echo PASS
