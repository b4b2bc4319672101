#!/usr/bin/env bash
# The five workloads of bench/peers/ run by the web build under Node beside
# the native build: both must print the same result; the table gives the
# median wall time of paired runs and the web build's time as a multiple of
# native (goal: at most 2). torva-async.js is the page's build as Node runs
# it (Asyncify, exceptions done in JavaScript): its column is what those cost
# over torva.js, the Node runner. Node alone (an empty script) is timed too:
# no run of the web build can take less.
# Usage: scripts/bench_web.sh [RUNS]
set -eu
cd "$(dirname "$0")/.."
runs=${1:-5}
native=build/torva
web=(node build-web/torva.js)
async=(node build-web/torva-async.js)
dir=bench/peers
workloads=(scalar arrays strings functions jump)
[ -x "$native" ] || { echo "no native binary at $native (make build first)" >&2; exit 2; }
[ -f build-web/torva.js ] || { echo "no web build (make web first)" >&2; exit 2; }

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

# The start-ups are measured apart, on a run that does nothing.
empty=$(mktemp --suffix=.js)
trap 'rm -f "$out" "$empty"' EXIT
tn=() tw=() te=()
for ((i = 0; i < runs; i++)); do
  tn+=("$(timed "$native" --screen=headless /?)")
  tw+=("$(timed "${web[@]}" --screen=headless /?)")
  te+=("$(timed node "$empty")")
done
sn=$(printf '%s\n' "${tn[@]}" | median)
sw=$(printf '%s\n' "${tw[@]}" | median)
se=$(printf '%s\n' "${te[@]}" | median)
printf 'start-up: native %.3fs, web under Node %.3fs (Node alone %.3fs)\n' "$sn" "$sw" "$se"

printf '%-10s %9s %9s %12s %10s %10s %10s\n' work native web web/native 'less start' 'page build' 'page/web'
status=0
for w in "${workloads[@]}"; do
  tn=() tw=() ta=()
  for ((i = 0; i < runs; i++)); do
    tn+=("$(timed "$native" --screen=headless "$dir/$w.mrt")"); rn=$(cat "$out")
    tw+=("$(timed "${web[@]}" --screen=headless "$dir/$w.mrt")"); rw=$(cat "$out")
    ta+=("$(timed "${async[@]}" --screen=headless "$dir/$w.mrt")"); ra=$(cat "$out")
  done
  if [ "$rn" != "$rw" ] || [ "$rn" != "$ra" ]; then
    echo "$w: the results differ: native '$rn', web '$rw', page build '$ra'" >&2
    status=1
    continue
  fi
  mn=$(printf '%s\n' "${tn[@]}" | median)
  mw=$(printf '%s\n' "${tw[@]}" | median)
  ma=$(printf '%s\n' "${ta[@]}" | median)
  awk -v w="$w" -v n="$mn" -v x="$mw" -v a="$ma" -v sn="$sn" -v sw="$sw" 'BEGIN {
    r = x / n; rs = (x - sw) / (n - sn)
    printf "%-10s %8.3fs %8.3fs %8.2f %-3s %10.2f %9.3fs %10.2f\n", w, n, x, r, (r <= 2 ? "ok" : "MISS"), rs, a, a / x }'
done
echo "goal: web/native at most 2; medians of $runs paired runs, Node's start-up included ('less start': without either start-up)"
exit $status
