// Finding what one looks for in a grid: rows narrowed to the nets, instances or pins whose names
// match a pattern, generated names ("$...") placed after the design's own, and the names of a
// hidden-pin or layout text that the design does not have.
#pragma once

#include "GridView.h"

#include "layout/GxLayout.h"

#include <memory>
#include <string>
#include <vector>

namespace re2 {
class RE2;
}

namespace DiredozGrid {

/// A pattern of the command line, compiled by the host's rules (RE2, matched anywhere in a
/// name). A pattern that is not a regular expression throws std::invalid_argument naming the
/// option.
std::shared_ptr<re2::RE2> CompilePattern(const std::string& option, const std::string& pattern);

/// Whether the pattern matches anywhere in the name.
bool Matches(const re2::RE2& pattern, const std::string& name);

/// The rows to keep: a left pin stays when, for each kind that has patterns, one of them
/// matches its net name, its instance name or its qualified name (instance:pin).
struct RowPatterns {
    std::vector<std::shared_ptr<re2::RE2>> nets;
    std::vector<std::shared_ptr<re2::RE2>> instances;
    std::vector<std::shared_ptr<re2::RE2>> pins;

    bool Empty() const { return nets.empty() && instances.empty() && pins.empty(); }
};

/// Takes the left pins that the patterns do not keep out of the layout's rows. They are not
/// hidden: the fields' buckets no longer hold them, so no field reads as partly shown; a
/// hidden-pin text taken from the layout afterwards counts them as hidden, so take it first.
/// The columns keep every pin, so the cells still show every connection of a row. Answers
/// the number of rows left.
std::size_t KeepRows(Diredoz::GxLayout& layout, const RowPatterns& patterns);

/// Whether a name is one a tool generated (it starts with '$').
bool IsGenerated(const std::string& name);

/// Collapses every group of a generated name on the row fields that hold names (net,
/// instance, port), through the fields' collapse keys.
void FoldGenerated(Diredoz::GxLayout& layout);

/// Places the groups of generated names after the design's own on each row level that holds
/// names (net, instance, port), and the columns of generated names after the others; the
/// order within each part is the fields' own. "(unconnected)" stays last.
void PlaceGeneratedLast(GridView& grid);

/// The names of a hidden-pin text that name no pin of the layout's design, in text order;
/// named counts every name of the text. Call after the text was applied: the pin name map
/// then holds the design's pins.
std::vector<std::string> AbsentHiddenPins(const std::string& text, std::size_t& named);

/// The collapsed groups (by value) and top-axis instance arrays (by instance) of a layout text
/// that name nothing of the design, in field order.
std::vector<std::string> AbsentLayoutNames(Diredoz::GxLayout& layout);

}  // namespace DiredozGrid
