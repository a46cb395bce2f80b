#!/bin/sh
# File > Account on the (virtual) display, against the tests' HTTP server:
# [safeAccount corvel_] with nobody signed in shows the sign-in form; the
# e-mail and the password typed into it (drawn hidden) go to the server in
# the :getLoginTicket job, and the account form follows with the signed-in
# e-mail, this build and the machine (kept as account_form.png in the output
# folder for a person to look at). Afterwards the application holds the
# ticket, and neither the session log nor the session events hold the
# password.
#   display_account.sh CONSOLE_PROGRAM OUTPUT_FOLDER
# Runs under run_on_display.sh. It waits on state, never on time alone.
set -u
program=$1
out=$2
here=$(cd "$(dirname "$0")" && pwd)
mkdir -p "$out"
out=$(cd "$out" && pwd)
rm -f "$out/account_form.png"
secret='s3cr3tPass!'

. "$here/display_http_server.sh"
serverCommand "answer /api1/getLoginTicket 200:$(hexOf '{[successResult {[username "u@x"] [auth_token "tok"]}]}')" >/dev/null
CORVEL3D_API_BASE="http://127.0.0.1:$port"
# The sign-in form's sync box starts clear: no synchronisation follows.
CORVEL3D_QUORV_MODE=1
export CORVEL3D_API_BASE CORVEL3D_QUORV_MODE

cd "$out" || exit 1
. "$here/display_console.sh"
windows() { xdotool search --onlyvisible --classname corvel3d; }
count() { windows | wc -l; }
pixels() { convert "$1" -crop "$2" +repage -depth 8 txt:- | grep -i "$3" | sed 's/^\([0-9]*\),\([0-9]*\):.*/\1 \2/'; }
signInRequests() { serverCommand requests | grep -c '^REQUEST POST /api1/getLoginTicket'; }

send console
send "[corvelApp 'noWindow]"
send "[array 'account [safeAccount corvel_]]"
waitFor '[ "$(count)" -ge 1 ]' || fail "no sign-in form appeared"
form=$(windows | head -n 1)
sleep 0.5
xdotool windowfocus --sync "$form" 2>/dev/null || xdotool windowfocus "$form"
xdotool type --delay 50 "u@x"
xdotool key Tab
xdotool type --delay 50 "$secret"
xdotool key Return
waitFor '[ "$(signInRequests)" -eq 1 ]' || fail "the sign-in form sent no sign-in"
serverCommand requests | grep '^B ' | grep -q "$(hexOf "$secret")" || fail "the password did not reach the server"
echo "the sign-in form sent the e-mail and the password"

waitFor '[ -n "$(windows | grep -vx "$form")" ]' || fail "no account form followed the sign-in"
account=$(windows | grep -vx "$form" | head -n 1)
shot="$out/account_form.png"
painted() {
  set -- $(geometryOf "$account")
  xwd -root -silent | convert xwd:- "$shot" && [ "$(pixels "$shot" "${3}x${4}+${1}+${2}" '#E4E7EB' | wc -l)" -gt 200 ]
}
sleep 0.5
waitFor painted || fail "the account form was never drawn"
echo "the account form; screenshot kept in $shot"
# The form has no field to type into: its Enter button, at the lower right
# left of Cancel, closes it.
set -- $(geometryOf "$account")
xdotool mousemove --sync $(($1 + $3 - 159)) $(($2 + $4 - 40)) click 1
waitFor 'grep -q "\[account " "$log"' || fail "safeAccount did not answer"
grep -q '\[account ok\]' "$log" || fail "safeAccount did not answer ok"
waitFor '[ "$(count)" -eq 0 ]' || fail "the account form stayed open"
send "[array 'user [getValue corvel_ :sessionUsername]]"
waitFor 'grep -q "\[user " "$log"' || fail "no user name answered"
grep -q '\[user #\["u@x"\]\]\|\[user "u@x"\]' "$log" || fail "the application holds no ticket of u@x"
echo "signed in as u@x"

send q
send quit
exec 3>&-
waitFor '! kill -0 "$pid"' || fail "the program did not end"
wait "$pid" || fail "the program ended with $?"
kept="${CORVEL3D_USER_DIR:?}/corvel3d-files ${CORVEL3D_USER_DIR}/session.db"
[ -d "$CORVEL3D_USER_DIR/corvel3d-files/logs" ] || fail "no session log under $CORVEL3D_USER_DIR"
if grep -rqa "$secret" $kept 2>/dev/null; then
  fail "the password is in $(grep -rla "$secret" $kept 2>/dev/null)"
fi
echo "the password is in neither the session log nor the session events"
echo PASS
