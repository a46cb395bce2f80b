#!/bin/sh
# Jobs a script keeps longer than their show or the application, in the
# console program: each kind is made on a show and started, then its show is
# closed and the job asked again, or the program quits with the job still
# held. Either way the job answers, and the program ends with 0 (under the
# sanitizers, a read of the freed show or application ends it otherwise).
#   console_jobs_outlive_show.sh CONSOLE_PROGRAM WORK_FOLDER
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

# One console session of the lines given in a folder of its own, then quit.
session() {
  scenario=$1
  shift
  user="$work/$scenario"
  mkdir -p "$user/out"
  { echo c; for line in "$@"; do echo "$line"; done; echo q; echo q; } |
    (cd "$user" && env -u DISPLAY CORVEL3D_USER_DIR="$user" timeout 300 "$program") >"$user/out.txt" 2>"$user/err.txt"
  status=$?
  if [ $status -ne 0 ]; then
    fail "$scenario: the console program ended with $status"
    grep -m 8 -E 'ERROR: |SUMMARY: |uncaught|signal|Segmentation' "$user/err.txt"
  fi
}

n=0
while read -r kind; do
  n=$((n + 1))
  made="[setq j [newJob corvel_ $kind]]"
  session "kind$n-show-closed" "[corvelApp 'noWindow]" "[newShow corvel_]" "$made" "[startJob corvel_ j]" \
    "[jobStatus corvel_ j]" "[closeShow corvel_]" "[jobStatus corvel_ j]" "[jobStatus corvel_ j]" "[setq j 0]"
  session "kind$n-quit" "[corvelApp 'noWindow]" "[newShow corvel_]" "$made" "[startJob corvel_ j]" \
    "[jobStatus corvel_ j]"
done <<'EOF'
:addressShowWithBlueprints
:addressShow '[[addressingDefaultSortBy1 eventTime]]
:renderStillImage "out/still"
:renderMovie "out/movie.mp4"
:exportSoundTrack "out/sound.wav"
:loadModel "missing.skp"
:loadSong "missing.wav"
:importParts "missing.csv" 1
EOF

# The case the fault was found with: the addressing job waited for, then quit.
session waited "[corvelApp 'noWindow]" "[newShow corvel_]" "[setq j [newJob corvel_ :addressShowWithBlueprints]]" \
  "[startJob corvel_ j]" "[waitJob corvel_ j]"

[ $failures -eq 0 ] || exit 1
echo "every job kind outlived its show and the application"
