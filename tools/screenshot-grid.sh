#!/usr/bin/env bash
# Writes docs/images/grid.png, the picture of the grid page that the README shows: the HTML page
# of examples/soc.json (net layout) as headless Chromium draws it in a 1200x640 window.
#
# Usage: tools/screenshot-grid.sh [--tool PATH] [OUT.png]
#   --tool PATH  the diredoz-grid to run (default build/default/tools/diredoz-grid/diredoz-grid)
# Needs node, chromium and chromium-driver (Debian packages).
set -euo pipefail
here="$(cd "$(dirname "$0")/.." && pwd)"
tool="$here/build/default/tools/diredoz-grid/diredoz-grid"
if [[ "${1:-}" == --tool ]]; then
    tool="$2"
    shift 2
fi
out="${1:-$here/docs/images/grid.png}"
[[ -x "$tool" ]] || { echo "no tool at $tool (build it, or give --tool)" >&2; exit 2; }
scratch="$(mktemp -d)"
trap 'rm -rf "$scratch"' EXIT
cd "$here"
"$tool" examples/soc.json --format html -o "$scratch/grid.html"
mkdir -p "$(dirname "$out")"
node "$here/tools/browser/screenshot.mjs" "$scratch/grid.html" "$out" 1200 640
echo "wrote $out"
