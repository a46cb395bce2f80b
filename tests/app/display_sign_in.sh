#!/bin/sh
# Signing in through the login form, on the (virtual) display, against the
# tests' HTTP server: getUserInput shows the form of [objectFormFields
# corvel_ :login], E-mail and Password; the password typed into it is drawn
# hidden (the screenshot is kept as login_form.png in the output folder for a
# person to look at). The form's answers make the :getLoginTicket job, which
# waitJob finishes with ok and the server's ticket. The password went to the
# server in the sign-in request, and afterwards neither the session log nor
# the session events hold it.
#   display_sign_in.sh CONSOLE_PROGRAM OUTPUT_FOLDER
# Runs under run_on_display.sh. It waits on state, never on time alone.
set -u
program=$1
out=$2
here=$(cd "$(dirname "$0")" && pwd)
mkdir -p "$out"
out=$(cd "$out" && pwd)
rm -f "$out/login_form.png"
secret='s3cr3tPass!'

. "$here/display_http_server.sh"
serverCommand "answer /api1/getLoginTicket 200:$(hexOf '{[successResult {[username "u@x"] [auth_token "tok"]}]}')" >/dev/null
CORVEL3D_API_BASE="http://127.0.0.1:$port"
export CORVEL3D_API_BASE

cd "$out" || exit 1
. "$here/display_console.sh"
windows() { xdotool search --onlyvisible --classname corvel3d; }
count() { windows | wc -l; }
pixels() { convert "$1" -crop "$2" +repage -depth 8 txt:- | grep -i "$3" | sed 's/^\([0-9]*\),\([0-9]*\):.*/\1 \2/'; }

send console
send "[corvelApp 'noWindow]"
send '[setq answer [getUserInput "||Login" :formFields [objectFormFields corvel_ :login]]]'
waitFor '[ "$(count)" -ge 1 ]' || fail "no login form appeared"
form=$(windows | head -n 1)
sleep 0.5
xdotool windowfocus --sync "$form" 2>/dev/null || xdotool windowfocus "$form"
xdotool type --delay 50 "u@x"
xdotool key Tab
xdotool type --delay 50 "$secret"
shot="$out/login_form.png"
painted() {
  set -- $(geometryOf "$form")
  xwd -root -silent | convert xwd:- "$shot" && [ "$(pixels "$shot" "${3}x${4}+${1}+${2}" '#E4E7EB' | wc -l)" -gt 200 ]
}
sleep 0.5
waitFor painted || fail "the login form was never drawn"
echo "the login form with the typed password; screenshot kept in $shot"
xdotool key Return
waitFor 'grep -q "syncWithNetwork true" "$log"' || fail "the login form did not answer its fields"
waitFor '[ "$(count)" -eq 0 ]' || fail "the login form stayed open"
grep -q '\[username #\["u@x"\]\]' "$log" || fail "the form's e-mail is not u@x"
echo "the login form answered"

send '[setq job [newJob corvel_ :getLoginTicket [valueAt [valueAt answer 0] 1] [valueAt [valueAt answer 1] 1]]]'
send '[waitJob corvel_ job]'
send '[jobStatus corvel_ job]'
waitFor 'grep -q "successResult" "$log"' || fail "the sign-in job did not finish"
grep -q '^ok$' "$log" || fail "waitJob did not answer ok"
grep -q '{\[successResult {\[username "u@x"\] \[auth_token "tok"\]}\]}' "$log" || fail "jobStatus shows no ticket"
echo "the sign-in job finished with the server's ticket"
serverCommand requests | grep '^B ' | grep -q "$(hexOf "$secret")" || fail "the password did not reach the server"

quitAndPassEnd() {
  send q
  send quit
  exec 3>&-
  waitFor '! kill -0 "$pid"' || fail "the program did not end"
  wait "$pid" || fail "the program ended with $?"
}
quitAndPassEnd
kept="${CORVEL3D_USER_DIR:?}/corvel3d-files ${CORVEL3D_USER_DIR}/session.db"
[ -d "$CORVEL3D_USER_DIR/corvel3d-files/logs" ] || fail "no session log under $CORVEL3D_USER_DIR"
if grep -rqa "$secret" $kept 2>/dev/null; then
  fail "the password is in $(grep -rla "$secret" $kept 2>/dev/null)"
fi
echo "the password is in neither the session log nor the session events"
echo PASS
