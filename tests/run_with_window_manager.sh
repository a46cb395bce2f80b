#!/bin/sh
# Runs the command on a virtual X display of its own (run_on_display.sh)
# with a window manager on it: openbox, with its stock settings (a user's
# own are not read), started first and waited for until it names itself on
# the root window (_NET_SUPPORTING_WM_CHECK). Tests that need a manager
# find one; those that check the rules of a display without one skip
# themselves.
here=$(cd "$(dirname "$0")" && pwd)
if [ "$1" != "--on-display" ]; then
  exec "$here/run_on_display.sh" /bin/sh "$here/run_with_window_manager.sh" --on-display "$@"
fi
shift
config=$(mktemp -d)
XDG_CONFIG_HOME=$config openbox --sm-disable >"$config/openbox.log" 2>&1 &
manager=$!
# A minute at most: the machine is shared.
tries=0
until xprop -root _NET_SUPPORTING_WM_CHECK 2>/dev/null | grep -q "window id"; do
  tries=$((tries + 1))
  if [ $tries -gt 600 ] || ! kill -0 $manager 2>/dev/null; then
    echo "run_with_window_manager.sh: openbox did not start:" >&2
    cat "$config/openbox.log" >&2
    kill $manager 2>/dev/null
    rm -rf "$config"
    exit 1
  fi
  sleep 0.1
done
"$@"
status=$?
kill $manager 2>/dev/null
wait $manager 2>/dev/null
rm -rf "$config"
exit $status
