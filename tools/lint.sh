#!/usr/bin/env bash
# Lint: checks that the tracked C++ files are formatted as .clang-format says, then runs
# clang-tidy with the checks of .clang-tidy over the library and tool sources, compiled as the
# given build compiles them (its compile_commands.json; the presets write it), and checks that
# public headers include each other in the qualified form users see. Any format difference,
# short public include or tidy finding fails the run.
#
#   bash tools/lint.sh [BUILD_DIR]      (default build/default; LINT_JOBS=N runs N at once)
set -euo pipefail
cd "$(dirname "$0")/.."
root="$(pwd -P)"
build="${1:-build/default}"
jobs="${LINT_JOBS:-2}"

if [ ! -f "${build}/compile_commands.json" ]; then
    echo "lint: ${build}/compile_commands.json is missing; configure that build first" >&2
    exit 2
fi

# The tracked files when this is a git checkout, so that work not yet added is left alone.
if git rev-parse --is-inside-work-tree > /dev/null 2>&1; then
    tracked() { git ls-files -- "$@"; }
else
    tracked() { find lib tools tests bench examples fuzz -type f \( -name '*.cpp' -o -name '*.h' \); }
fi

failed=0

echo "=== clang-format"
tracked '*.cpp' '*.h' | xargs -r clang-format --dry-run --Werror || failed=1

echo "=== public headers include public headers in the installed form"
# An installed copy resolves only <diredoz/...>: a short include in a public header breaks users.
if tracked 'lib/*/ifc/*.h' | xargs -r grep -nE '^[[:space:]]*#[[:space:]]*include[[:space:]]*"' |
        grep -vE '#[[:space:]]*include[[:space:]]*"diredoz/'; then
    echo "lint: the includes above are not qualified (write \"diredoz/<library>/...\")" >&2
    failed=1
fi

echo "=== clang-tidy"
# The sources the build compiles, of the libraries and the tools, that are tracked.
mapfile -t sources < <(
    jq -r '.[].file' "${build}/compile_commands.json" | sed "s|^${root}/||" |
        grep -E '^(lib/[^/]+/src|tools/[^/]+)/' | sort -u |
        grep -Fx -f <(tracked 'lib/*.cpp' 'tools/*.cpp') || true)
if [ "${#sources[@]}" -eq 0 ]; then
    echo "lint: no library or tool sources in ${build}/compile_commands.json" >&2
    exit 2
fi
# Each file's findings are printed together, after its run, so that parallel runs do not
# interleave; xargs fails when any run fails.
printf '%s\n' "${sources[@]}" |
    xargs -P "${jobs}" -I{} bash -c \
        'out=$(clang-tidy -p "$1" --quiet "$2" 2>&1) || { printf "%s\n" "$out"; exit 1; }' \
        _ "${build}" {} || failed=1

if [ "${failed}" -ne 0 ]; then
    echo "lint: findings above" >&2
    exit 1
fi
echo "lint: formatting and ${#sources[@]} sources clean"
