#!/usr/bin/env bash
# Times the console program's start-up as people use it piped: from the
# start of the process to the first "> " prompt after the menu's console
# command (platform, session log, crash handler, cache folders, graphics
# checks, evaluator and the script start-up), then quits it. Prints each
# run and the median in milliseconds.
#   bench/startup.sh [BUILD_DIR]
# Environment: RUNS (default 5). Each run has a per-user folder of its own
# and sends its session events to a port where nothing listens.
set -euo pipefail
root=$(cd "$(dirname "$0")/.." && pwd)
build=${1:-$root/build}
program=$build/corvel3d-console
if [ ! -x "$program" ]; then
  echo "no $program: build the tree first (scripts/build)" >&2
  exit 2
fi
work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT
CORVEL3D_API_BASE=http://127.0.0.1:9 CORVEL3D_USER_DIR=$work RUNS=${RUNS:-5} python3 - "$program" <<'PY'
import os, statistics, subprocess, sys, time

program = sys.argv[1]
runs = int(os.environ["RUNS"])
times = []
for run in range(runs):
    start = time.monotonic()
    child = subprocess.Popen([program], stdin=subprocess.PIPE, stdout=subprocess.PIPE,
                             stderr=subprocess.DEVNULL)
    child.stdin.write(b"c\n")
    child.stdin.flush()
    seen = b""
    while b"> " not in seen:
        chunk = os.read(child.stdout.fileno(), 4096)
        if not chunk:
            sys.exit("the console program ended before its prompt")
        seen += chunk
    elapsed = (time.monotonic() - start) * 1000.0
    child.stdin.write(b"q\nq\n")
    child.stdin.close()
    child.stdout.read()
    child.wait()
    times.append(elapsed)
    print(f"run {run + 1}: {elapsed:.1f} ms")
print(f"start-up to the first prompt, median of {runs}: {statistics.median(times):.1f} ms")
PY
