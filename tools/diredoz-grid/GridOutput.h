// The grid's output formats: text for a terminal, CSV, JSON (the complete structure that tests
// and other tools read), their long forms (one line per pin), and one self-contained HTML page.
#pragma once

#include "GridView.h"

#include <string>

namespace DiredozGrid {

/// What the outputs say about where the grid came from.
struct GridSource {
    std::string input;  // the design or netlist file
    std::string top;    // the design's top name
};

/// A text table that fits width columns; wider grids are cut with a note. The label column
/// grows with the width (a third of it, at least 40 characters).
std::string RenderText(const GridView& grid, const GridSource& source, std::size_t width);
/// One line per row: the group values, the pin, its direction, then one field per column.
std::string RenderCsv(const GridView& grid);
/// One line per pin row: pin, net, instance, port, slice, direction, width, constant, driver.
std::string RenderCsvLong(const GridView& grid);
/// The whole grid as JSON (described in docs/diredoz-grid.md).
std::string RenderJson(const GridView& grid, const GridSource& source);
/// The pins of the grid as JSON, one object per pin row, without the matrix.
std::string RenderJsonLong(const GridView& grid, const GridSource& source);
/// One page that draws only the rows and columns in view from the grid's data, embedded once;
/// a search box, collapse and expand all, and full names in tooltips. No outside assets.
std::string RenderHtml(const GridView& grid, const GridSource& source);

}  // namespace DiredozGrid
