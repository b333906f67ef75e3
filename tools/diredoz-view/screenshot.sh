#!/usr/bin/env bash
# Writes the picture of the viewer that the README shows: the example design with the first
# two batches of its edits applied, drawn offscreen (QWidget::grab) into
# docs/images/diredoz-view.png.
#
#   bash tools/diredoz-view/screenshot.sh [BUILD_DIR] [OUTPUT]   (default build/default)
set -euo pipefail
cd "$(dirname "$0")/../.."
build="${1:-build/default}"
output="${2:-docs/images/diredoz-view.png}"
viewer="${build}/tools/diredoz-view/diredoz-view"
if [ ! -x "${viewer}" ]; then
    echo "screenshot: ${viewer} is missing; build the target diredoz-view (Qt 6 needed)" >&2
    exit 2
fi
mkdir -p "$(dirname "${output}")"
QT_QPA_PLATFORM=offscreen "${viewer}" examples/soc.json --edits examples/soc-edits.txt \
    --apply 2 --screenshot "${output}"
echo "screenshot: wrote ${output}"
