#!/usr/bin/env bash
# The five workloads of bench/peers/ in Mirtel (torva), Lua 5.4 and yabasic:
# each program must print the same result; the table gives the median wall
# time of paired runs and torva's time as a share of each peer's.
# Usage: scripts/bench_peers.sh [TORVA_BINARY] [RUNS]
set -eu
cd "$(dirname "$0")/.."
torva=${1:-build/torva}
runs=${2:-5}
dir=bench/peers
workloads=(scalar arrays strings functions jump)

# The peers come from Debian.
bash scripts/setup.sh lua5.4 yabasic
[ -x "$torva" ] || { echo "no torva binary at $torva (make build first)" >&2; exit 2; }

# Seconds of one run; its output (blank lines dropped) goes to $out.
out=$(mktemp)
trap 'rm -f "$out"' EXIT
timed() {
  local t0 t1
  t0=$(date +%s.%N)
  "$@" </dev/null 2>/dev/null | grep -v '^[[:space:]]*$' >"$out" || true
  t1=$(date +%s.%N)
  awk -v a="$t0" -v b="$t1" 'BEGIN { printf "%.4f\n", b - a }'
}
median() { sort -n | awk '{ v[NR] = $1 } END { print (NR % 2) ? v[(NR + 1) / 2] : (v[NR / 2] + v[NR / 2 + 1]) / 2 }'; }
# Results agree when they are the same number to single precision's digits.
same() { awk -v a="$1" -v b="$2" 'BEGIN { d = a - b; if (d < 0) d = -d; m = (a < 0 ? -a : a); exit !(d <= 2e-6 * m + 1e-9) }'; }

printf '%-10s %9s %9s %9s %15s %15s\n' work torva lua5.4 yabasic 'torva/yabasic' 'torva/Lua'
status=0
for w in "${workloads[@]}"; do
  tt=() tl=() ty=()
  for ((i = 0; i < runs; i++)); do
    tt+=("$(timed "$torva" --screen=headless "$dir/$w.mrt")"); rt=$(tr -d ' ' <"$out")
    tl+=("$(timed lua5.4 "$dir/$w.lua")"); rl=$(tr -d ' ' <"$out")
    ty+=("$(timed yabasic "$dir/$w.yab")"); ry=$(tr -d ' ' <"$out")
  done
  if ! same "$rt" "$rl" || ! same "$rt" "$ry"; then
    echo "$w: the results differ: torva '$rt', lua5.4 '$rl', yabasic '$ry'" >&2
    status=1
    continue
  fi
  mt=$(printf '%s\n' "${tt[@]}" | median)
  ml=$(printf '%s\n' "${tl[@]}" | median)
  my=$(printf '%s\n' "${ty[@]}" | median)
  awk -v w="$w" -v t="$mt" -v l="$ml" -v y="$my" 'BEGIN {
    ry = t / y; rl = t / l
    printf "%-10s %8.3fs %8.3fs %8.3fs %9.2f %-5s %9.2f %-5s\n", w, t, l, y,
      ry, (ry <= 0.5 ? "ok" : "MISS"), rl, (rl <= 2 ? "ok" : "MISS") }'
done
echo "goal: torva/yabasic at most 0.5 (twice as fast), torva/Lua at most 2; medians of $runs paired runs"
exit $status
