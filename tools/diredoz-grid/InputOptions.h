// The command-line options that say what the host and the viewer open, described once for both.
#pragma once

#include <CLI/CLI.hpp>

#include <string>

namespace DiredozGrid {

/// Where the options that choose the input put their values.
struct InputOptionTargets {
    std::string& input;   // a design file or a synthesis netlist
    std::string& top;     // the netlist module to show; empty for the marked top
    bool& noPrimitives;   // leave out a netlist's primitive cells
    std::string& layout;  // net, instance, or a saved layout text
    std::string& hidden;  // a saved hidden-pin text
};

/// Adds the input and --top, --no-primitives, --layout and --hidden to the command line.
inline void AddInputOptions(CLI::App& app, const InputOptionTargets& to) {
    app.add_option("input", to.input,
                   "design file (JSON, see docs/design-file.md) or synthesis netlist (JSON)")
        ->required();
    app.add_option("--top", to.top, "netlist module to show (default: the module marked as top)");
    app.add_flag("--no-primitives", to.noPrimitives,
                 "leave out the netlist's primitive cells (operators, multiplexers, flip-flops)");
    app.add_option("--layout", to.layout, "net, instance, or a saved layout text (default net)");
    app.add_option("--hidden", to.hidden, "hide the pins named by a saved hidden-pin text");
}

}  // namespace DiredozGrid
