#!/usr/bin/env bash
# Makes the seed corpora of the layout harnesses from texts the host and the library write:
# layout texts and hidden-pin texts saved by diredoz-grid from examples/soc.json, layout
# documents written by layout_doc_seeds, and the example edits file with its batches alone.
#
#   fuzz/make-corpus.sh [BUILD-DIR]      (default build/fuzz, made with the fuzz preset)
#
# The host and the seed writer are taken from BUILD-DIR; DIREDOZ_GRID names another host.
# The seeds are written into fuzz/corpus/<harness>/, replacing the ones made before; seeds
# named found-* (inputs that fuzzing found) stay.
set -euo pipefail
cd "$(dirname "$0")/.."

build="${1:-build/fuzz}"
grid="${DIREDOZ_GRID:-${build}/tools/diredoz-grid/diredoz-grid}"
docs="${build}/fuzz/layout_doc_seeds"
design=examples/soc.json
edits=examples/soc-edits.txt
corpus=fuzz/corpus

for tool in "${grid}" "${docs}"; do
    if [[ ! -x "${tool}" ]]; then
        echo "make-corpus: ${tool} is missing; build it first (cmake --build --preset fuzz)" >&2
        exit 2
    fi
done

layouts="${corpus}/layout_text_fuzz"
hidden="${corpus}/hidden_pins_fuzz"
documents="${corpus}/layout_doc_fuzz"
edited="${corpus}/edits_fuzz"
# Seeds named found-* are inputs that fuzzing once found: they are kept.
for folder in "${layouts}" "${hidden}" "${documents}" "${edited}"; do
    mkdir -p "${folder}"
    find "${folder}" -type f ! -name 'found-*' -delete
done

# run NAME ARGS...: one run of the host over the design, its grid thrown away.
run() {
    "${grid}" "${design}" "$@" > /dev/null
}

# Layout texts: every default layout kind, with and without the design-rule column, and
# layouts with sorted fields and collapsed values.
for kind in net instance; do
    run --layout "${kind}" --save-layout "${layouts}/${kind}.xml"
    run --layout "${kind}" --drc --save-layout "${layouts}/${kind}-drc.xml"
done
run --layout net --sort Net:desc --collapse clk --collapse gpio --save-layout \
    "${layouts}/net-collapsed.xml"
run --layout instance --sort Instance:desc --collapse cpu0 --collapse uart0 --save-layout \
    "${layouts}/instance-collapsed.xml"

# Hidden-pin texts: nothing hidden, nets hidden on the net and the instance layout, and hidden
# pins after the example edits.
run --layout net --save-hidden "${hidden}/net-none.xml"
run --layout net --hide-net '^jtag' --hide-net irq --save-hidden "${hidden}/net-jtag-irq.xml"
run --layout instance --save-hidden "${hidden}/instance-none.xml"
run --layout instance --hide-net '^(clk|rst_n)$' --save-hidden "${hidden}/instance-clock.xml"
run --layout net --edits "${edits}" --hide-net uart --save-hidden "${hidden}/net-edited.xml"

# Layout documents: the default layouts, an edited one, and one for each layout text above.
"${docs}" "${documents}" "${layouts}"/*.xml

# Edits: the example file, each of its batches alone, and a refused batch between two
# accepted ones.
cp "${edits}" "${edited}/soc-edits.txt"
awk -v out="${edited}/soc-edits-batch" '
    /^batch$/ { n++; next }
    { print > (out "-" n + 1 ".txt") }' "${edits}"
cat > "${edited}/refused-between.txt" <<'EOF'
add-net spare0
connect uart0 irq spare0

batch
connect no_such_instance a spare0

batch
rename-net spare0 spare1
EOF

echo "make-corpus: $(find "${layouts}" "${hidden}" "${documents}" "${edited}" -type f | wc -l) seeds"
