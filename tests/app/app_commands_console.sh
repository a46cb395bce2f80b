#!/bin/sh
# The application's commands typed into the console program: the effect
# editor (without the application object it says it needs the main window;
# before a description only the command list is logged; the description goes
# to the clipboard exactly; the node checks and their texts; a node's values
# logged in their columns), a few catch-all commands through the built-in,
# and, in admin mode, the crash built-in ending the program with the
# access-violation crash log.
#   app_commands_console.sh CONSOLE_PROGRAM WORK_FOLDER
# Runs under run_on_display.sh (the clipboard needs the display).
set -u
program=$1
work=$2
rm -rf "$work"
mkdir -p "$work"
failures=0
fail() {
  echo "FAIL: $*"
  failures=$((failures + 1))
}

# Runs the console lines given in the scenario's own per-user folder, with
# the extra environment first; stdout to $out, stderr to $err, the exit
# status in $status.
session() {
  scenario=$1
  environment=$2
  shift 2
  user="$work/$scenario"
  mkdir -p "$user"
  out="$user/out.txt"
  err="$user/err.txt"
  { echo c; for line in "$@"; do echo "$line"; done; echo q; echo q; } |
    env $environment CORVEL3D_USER_DIR="$user" timeout 120 "$program" >"$out" 2>"$err"
  status=$?
}
# The loop's answers, one a line, without the prompts and blank lines.
answers() { grep -v '^> *$' "$out" | sed -n '/^Corvel 3D console$/,/^-------------------------------$/p' | sed '1d;$d' | grep -v '^$'; }
expectAnswers() {
  got=$(answers | tr '\n' '|')
  case "$got" in
    $2) ;;
    *) fail "$1: answers $got, expected $2" ;;
  esac
}

session editor "" \
  "[ee]" "[corvelApp 'noWindow]" "[ee]" "[ee 'copyVdl]" "[ee 'setVdl \"red to blue peony\"]" "[ee 'copyVdl]" \
  "[clipboard]" "[ee 'selectNode]" "[ee 'selectNode \"q\"]" "[ee 'setValue 'e2]" "[ee 'setValue 'e2 'noSuchValue 3]" \
  "[ee 'frob]" "[effectEditorCommand 'setVdl]"
[ $status -eq 0 ] || fail "editor: the console program ended with $status"
expectAnswers editor 'The effect editor can only be used while the main Corvel3D window is open|#{corvelApp 0x*}|ok|Missing effect description.  Set the vdl first, like \[ee '"'"'setVdl "red to blue peony"\].|ok|ok|red to blue peony|Missing node_id argument.|No node named "q"|ok|no value named noSuchValue on node e2|Unrecognized command.|Missing vdl argument.|'
# Three states logged: before a description (the command list alone), after
# it, and with e2 selected.
[ "$(grep -c '^Available commands:$' "$err")" -eq 3 ] || fail "editor: $(grep -c '^Available commands:$' "$err") states logged, expected 3"
first=$(grep -n -m1 '^Available commands:$' "$err" | cut -d: -f1)
firstVdl=$(grep -n -m1 '^VDL  : ' "$err" | cut -d: -f1)
[ -n "$firstVdl" ] && [ "$first" -lt "$firstVdl" ] || fail "editor: the first state logged more than the command list"
grep -q "^\[ee 'setValue 'e2 'launchSpeed 200\]     -- set a value in a node$" "$err" ||
  fail "editor: the command list is not in its columns"
[ "$(grep -c "^Selected node: 'e2$" "$err")" -eq 1 ] || fail "editor: e2 was not shown once"
grep -q '^launchSpeed                         = ' "$err" || fail "editor: e2's values are not in their columns"

session commands "" \
  "[corvelApp 'noWindow]" "[appCommand corvel_ 'activePartsId]" "[appCommand corvel_]" \
  "[appCommand corvel_ \"activePartsId\"]" "[appCommand corvel_ :showMetrics]" \
  "[appCommand corvel_ :matchingEffectCounts]" "[appCommand corvel_ :partsWindowContentIsEditable]" \
  "[appCommand corvel_ 'windowTypeVisible]" "[appCommand corvel_ :createPositionGroup :formValues \"x\"]"
[ $status -eq 0 ] || fail "commands: the console program ended with $status"
expectAnswers commands '#{corvelApp 0x*}|1|error|error|{}|\[0 0 0\]|true|false|error|'

# The crash built-in of the developer menu, in admin mode and without a
# display: the process ends on the signal, its crash log names the access
# violation.
session crash "-u DISPLAY CORVEL3D_ADMIN_MODE=1" "[crash]" "[+ 1 2]"
[ $status -ne 0 ] || fail "crash: the console program ended with 0"
if grep -q 'sanitizer build: its handlers take the crash signals' "$err"; then
  # The sanitizer build leaves the crash to the sanitizers, which say where
  # the null pointer was written; no crash log is written.
  grep -q -e 'runtime error: store to null pointer' -e 'AddressSanitizer: SEGV' "$err" ||
    fail "crash: the sanitizers did not report the null pointer"
else
  log=$(find "$work/crash" -name 'crashlog.*.txt' | head -n 1)
  [ -n "$log" ] || fail "crash: no crash log"
  [ -n "$log" ] && { grep -q 'EXCEPTION_ACCESS_VIOLATION' "$log" || fail "crash: the crash log names no access violation"; }
fi
grep -q 'CRASH() crash_type: :dereference_null crash_where: undefined' "$err" || fail "crash: the crash was not logged"
answers | grep -q '^3$' && fail "crash: the program went on after the crash"

[ $failures -eq 0 ] || exit 1
echo PASS
