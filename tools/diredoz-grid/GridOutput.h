// The grid's output formats: text for a terminal, CSV, JSON (the complete structure that tests
// and other tools read) and one self-contained HTML page.
#pragma once

#include "GridView.h"

#include <string>

namespace DiredozGrid {

/// What the outputs say about where the grid came from.
struct GridSource {
    std::string input;  // the design or netlist file
    std::string top;    // the design's top name
};

/// A text table that fits width columns; wider grids are cut with a note.
std::string RenderText(const GridView& grid, const GridSource& source, std::size_t width);
/// One line per row: the group values, the pin, then one field per column.
std::string RenderCsv(const GridView& grid);
/// The whole grid as JSON (described in docs/diredoz-grid.md).
std::string RenderJson(const GridView& grid, const GridSource& source);
/// One page with sticky headers and groups that open and close; no outside assets.
std::string RenderHtml(const GridView& grid, const GridSource& source);

}  // namespace DiredozGrid
