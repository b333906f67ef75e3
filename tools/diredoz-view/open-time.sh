#!/usr/bin/env bash
# Measures how long the viewer takes to open a design: from the start of the program to the
# first paint of its window (offscreen), the best of several runs. The figure is recorded in
# docs/diredoz-view.md; it is a measurement, not a test.
#
#   bash tools/diredoz-view/open-time.sh [BUILD_DIR] [DESIGN] [RUNS] [-- viewer options]
#   (default build/default, ../shared/designs/c906_core_flat.json beside the clone, 5 runs)
set -euo pipefail
cd "$(dirname "$0")/../.."
build="${1:-build/default}"
design="${2:-../shared/designs/c906_core_flat.json}"
runs="${3:-5}"
shift $(( $# < 3 ? $# : 3 ))
[ "${1:-}" = "--" ] && shift
viewer="${build}/tools/diredoz-view/diredoz-view"
if [ ! -x "${viewer}" ]; then
    echo "open-time: ${viewer} is missing; build the target diredoz-view (Qt 6 needed)" >&2
    exit 2
fi
best=""
for _ in $(seq "${runs}"); do
    ms=$(QT_QPA_PLATFORM=offscreen "${viewer}" "${design}" --open-time "$@" 2>/dev/null |
         sed -n 's/^opened in \([0-9]*\) ms$/\1/p')
    if [ -z "${ms}" ]; then
        echo "open-time: the viewer did not open ${design}" >&2
        exit 1
    fi
    echo "run: ${ms} ms"
    if [ -z "${best}" ] || [ "${ms}" -lt "${best}" ]; then
        best="${ms}"
    fi
done
echo "best of ${runs}: ${best} ms to open ${design} $*"
