# Sourced by the scripts that drive the interactive program: waitFor TENTHS
# COMMAND polls the command every 0.1 s until it succeeds, at most the given
# tenths of a second, and answers 1 when it never did.
waitFor() {
  tries=0
  until eval "$2" >/dev/null 2>&1; do
    tries=$((tries + 1))
    [ $tries -gt "$1" ] && return 1
    sleep 0.1
  done
  return 0
}
