#!/usr/bin/env bash
# Renders the example's grid as HTML and JSON and checks the page in headless Chromium.
# Usage: html_in_browser.sh TOOL SOURCE_DIR
set -euo pipefail
tool="$1"
source="$2"
if ! command -v node >/dev/null 2>&1; then
    echo "node is not installed; skipping"
    exit 77
fi
scratch="$(mktemp -d)"
trap 'rm -rf "$scratch"' EXIT
cd "$source"
"$tool" examples/soc.json --layout instance --drc --collapse uart0 --format html -o "$scratch/grid.html"
"$tool" examples/soc.json --layout instance --drc --collapse uart0 --format json -o "$scratch/grid.json"
node "$source/tests/grid/html_in_browser.mjs" "$scratch/grid.html" "$scratch/grid.json"
