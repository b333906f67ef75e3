#!/usr/bin/env bash
# Measures diredoz-grid on one design in every output format: wall time and peak memory (from
# /usr/bin/time -v; the processor time, user and system, is the steadier figure on a busy
# machine), the output's size, and for the HTML page the time to its first screen in
# headless Chromium (tools/browser/first-screen.mjs). Timings are for reading, not for a test
# to assert: they depend on the machine and its load.
#
# Usage: tools/measure-grid.sh [--tool PATH] [--reps N] [DESIGN [OPTIONS...]]
#   --tool PATH  the diredoz-grid to measure (default build/default/tools/diredoz-grid/diredoz-grid)
#   --reps N     runs per format; the fastest is reported (default 3)
#   DESIGN       default ../shared/designs/c906_core_flat.json (every primitive kept)
#   OPTIONS      passed to every run (--top, --no-primitives, --layout, ...)
set -euo pipefail
here="$(cd "$(dirname "$0")/.." && pwd)"
tool="$here/build/default/tools/diredoz-grid/diredoz-grid"
reps=3
while [[ $# -gt 0 ]]; do
    case "$1" in
    --tool) tool="$2"; shift 2 ;;
    --reps) reps="$2"; shift 2 ;;
    *) break ;;
    esac
done
design="${1:-$here/../shared/designs/c906_core_flat.json}"
shift || true
[[ -x "$tool" ]] || { echo "no tool at $tool (build it, or give --tool)" >&2; exit 2; }
[[ -r "$design" ]] || { echo "cannot read $design" >&2; exit 2; }
scratch="$(mktemp -d)"
trap 'rm -rf "$scratch"' EXIT

printf '%-12s %9s %9s %9s %12s\n' format "wall s" "cpu s" "peak MB" "output MB"
for format in text csv json html "csv --long" "json --long"; do
    best_wall="" best_cpu="" best_rss=""
    out="$scratch/out"
    for ((i = 0; i < reps; i++)); do
        # shellcheck disable=SC2086  # the format may carry --long
        if ! /usr/bin/time -v -o "$scratch/time" "$tool" "$design" "$@" --format $format \
            -o "$out" 2> "$scratch/err"; then
            printf '%-12s failed: %s\n' "$format" "$(head -1 "$scratch/err")"
            continue 2
        fi
        wall=$(awk -F': ' '/Elapsed \(wall clock\)/ {n = split($2, t, ":"); s = 0;
                           for (k = 1; k <= n; k++) s = s * 60 + t[k]; print s}' "$scratch/time")
        rss=$(awk -F': ' '/Maximum resident set size/ {print $2}' "$scratch/time")
        cpu=$(awk -F': ' '/User time|System time/ {s += $2} END {print s}' "$scratch/time")
        if [[ -z "$best_cpu" ]] || awk "BEGIN {exit !($cpu < $best_cpu)}"; then
            best_cpu=$cpu
        fi
        if [[ -z "$best_wall" ]] || awk "BEGIN {exit !($wall < $best_wall)}"; then
            best_wall=$wall
        fi
        if [[ -z "$best_rss" || $rss -gt $best_rss ]]; then
            best_rss=$rss
        fi
    done
    size=$(stat -c %s "$out")
    printf '%-12s %9.2f %9.2f %9.0f %12.1f\n' "$format" "$best_wall" "$best_cpu" \
        "$((best_rss / 1024))" \
        "$(awk "BEGIN {print $size / 1048576}")"
    if [[ "$format" == html ]]; then
        cp "$out" "$scratch/page.html"
    fi
done
if [[ ! -f "$scratch/page.html" ]]; then
    echo "no page: no first-screen time"
elif command -v node > /dev/null; then
    node "$here/tools/browser/first-screen.mjs" "$scratch/page.html" || true
else
    echo "node is not installed: no first-screen time"
fi
