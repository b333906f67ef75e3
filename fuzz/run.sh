#!/usr/bin/env bash
# Runs the fuzz harnesses of a fuzz build (cmake --preset fuzz; cmake --build --preset fuzz):
# each one over its seed corpus in fuzz/corpus/<harness>/ (a replay), then, with --seconds N,
# N seconds of fuzzing from those seeds. A crash, a leak, a timeout or a broken oracle fails
# the run; libFuzzer leaves the input that did it in <build>/findings/<harness>/.
#
#   fuzz/run.sh [--seconds N] [--build DIR] [HARNESS ...]
#
# Without harness names every harness runs. New inputs that fuzzing finds go to
# <build>/corpus/<harness>/, never into the committed seeds.
set -euo pipefail
cd "$(dirname "$0")/.."

seconds=0
build=build/fuzz
harnesses=()
while [[ $# -gt 0 ]]; do
    case "$1" in
    --seconds) seconds="$2"; shift 2 ;;
    --build) build="$2"; shift 2 ;;
    -h|--help) sed -n '2,11p' "$0"; exit 0 ;;
    *) harnesses+=("$1"); shift ;;
    esac
done
if [[ ${#harnesses[@]} -eq 0 ]]; then
    harnesses=(design_file_fuzz netlist_fuzz layout_text_fuzz hidden_pins_fuzz layout_doc_fuzz
               edits_fuzz)
fi

failed=()
for harness in "${harnesses[@]}"; do
    binary="${build}/fuzz/${harness}"
    seeds="fuzz/corpus/${harness}"
    if [[ ! -x "${binary}" ]]; then
        echo "fuzz/run.sh: ${binary} is missing; build the fuzz preset first" >&2
        exit 2
    fi
    findings="${build}/findings/${harness}"
    work="${build}/corpus/${harness}"
    mkdir -p "${findings}" "${work}"
    options=(-timeout=25 -rss_limit_mb=2048 -artifact_prefix="${findings}/")

    echo "=== ${harness}: replay of $(find "${seeds}" -type f | wc -l) seeds"
    if ! "${binary}" "${options[@]}" "${seeds}"/* > "${build}/${harness}-replay.log" 2>&1; then
        tail -n 40 "${build}/${harness}-replay.log"
        failed+=("${harness} (replay)")
        continue
    fi
    if [[ "${seconds}" -gt 0 ]]; then
        echo "=== ${harness}: ${seconds} s of fuzzing"
        if ! "${binary}" "${options[@]}" -max_total_time="${seconds}" -print_final_stats=1 \
            "${work}" "${seeds}" > "${build}/${harness}-fuzz.log" 2>&1; then
            tail -n 40 "${build}/${harness}-fuzz.log"
            failed+=("${harness} (fuzzing)")
            continue
        fi
        grep -E '^stat::number_of_executed_units' "${build}/${harness}-fuzz.log" || true
    fi
done

if [[ ${#failed[@]} -gt 0 ]]; then
    echo "fuzz/run.sh: found something in: ${failed[*]} (inputs in ${build}/findings/)" >&2
    exit 1
fi
echo "fuzz/run.sh: nothing found"
