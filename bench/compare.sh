#!/usr/bin/env bash
# Times the evaluator on the sample scripts and, side by side, the same
# recursive Fibonacci in lua5.4 when that is installed (for comparison only:
# nothing else needs it). With a second build folder, each script also runs
# on that build, interleaved, and the table gives both medians and the ratio.
#   bench/compare.sh [BUILD_DIR] [OTHER_BUILD_DIR]
# Environment: RUNS (runs per script and build, default 5).
set -euo pipefail
root=$(cd "$(dirname "$0")/.." && pwd)
build=${1:-$root/build}
other=${2:-}
runs=${RUNS:-5}
bench=$build/bench/corvel_eval_bench
if [ ! -x "$bench" ]; then
  echo "no $bench: build the tree first (scripts/build)" >&2
  exit 2
fi
if [ -n "$other" ] && [ ! -x "$other/bench/corvel_eval_bench" ]; then
  echo "no $other/bench/corvel_eval_bench" >&2
  exit 2
fi
work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT

# Milliseconds of one run of the script, timed inside the program.
oneRun() { "$1" "$2" 1 | sed -n 's/^run 1: .*, \([0-9.]*\) ms, .*/\1/p'; }
median() { sort -g | awk '{ v[NR] = $1 } END { if (NR % 2) print v[(NR + 1) / 2]; else print (v[NR / 2] + v[NR / 2 + 1]) / 2 }'; }

echo "Evaluator, median of $runs runs (ms)"
if [ -n "$other" ]; then
  printf '%-24s %12s %12s %8s\n' script this other other/this
else
  printf '%-24s %12s\n' script this
fi
for script in "$root"/bench/scripts/*.txt; do
  name=$(basename "$script" .txt)
  : >"$work/this" && : >"$work/other"
  for ((r = 0; r < runs; ++r)); do
    oneRun "$bench" "$script" >>"$work/this"
    if [ -n "$other" ]; then oneRun "$other/bench/corvel_eval_bench" "$script" >>"$work/other"; fi
  done
  this=$(median <"$work/this")
  if [ -n "$other" ]; then
    that=$(median <"$work/other")
    printf '%-24s %12.1f %12.1f %8.2f\n' "$name" "$this" "$that" "$(awk -v a="$that" -v b="$this" 'BEGIN { print a / b }')"
  else
    printf '%-24s %12.1f\n' "$name" "$this"
  fi
done

# Fibonacci of 27, best of three, each timed in-process.
sed 's/\[fib 25\]/[fib 27]/' "$root/bench/scripts/fib25.txt" >"$work/fib27.txt"
ours=$("$bench" "$work/fib27.txt" 3 | sed -n 's/^run [0-9]*: .*, \([0-9.]*\) ms, .*/\1/p' | sort -g | head -1)
echo
echo "Fibonacci 27, best of 3 (ms)"
printf '%-24s %12.1f\n' corvel_eval_bench "$ours"
if ! command -v lua5.4 >/dev/null 2>&1; then
  echo "lua5.4 is not installed: no comparison (apt-get install lua5.4 to add it)"
  exit 0
fi
cat >"$work/fib.lua" <<'LUA'
local function fib(n) if n < 2 then return n end return fib(n - 1) + fib(n - 2) end
local best
for _ = 1, 3 do
  local t = os.clock()
  fib(27)
  local ms = (os.clock() - t) * 1000
  if not best or ms < best then best = ms end
end
print(string.format("%.3f", best))
LUA
lua=$(lua5.4 "$work/fib.lua")
printf '%-24s %12.1f\n' lua5.4 "$lua"
printf '%-24s %12.1f\n' ratio "$(awk -v a="$ours" -v b="$lua" 'BEGIN { print a / b }')"
