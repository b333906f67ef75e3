// The connectivity grid as the host shows it: the library's projection of a layout (rows in grid
// order under nested group rows, one level per horizontal field; columns from the buckets of the
// top axis's first field; the text of every cell) with what the JSON output tells of the fields.
#pragma once

#include "layout/GxGridProjection.h"
#include "layout/GxLayout.h"

#include <set>
#include <string>
#include <vector>

namespace DiredozGrid {

/// One bucket of a field, as the JSON output tells it.
struct BucketView {
    std::string value;           // the bucket's value
    int order = -1;              // its place in the display order
    std::size_t pins = 0;        // its pins, shown and hidden
    std::size_t shown = 0;       // its shown pins
    bool enabled = false;        // at least one pin shown
    bool partlyEnabled = false;  // some, not all, pins shown
};

/// One field of an axis with its buckets in display order.
struct FieldView {
    std::string name;                        // display name
    int type = 0;                            // the field kind's number
    int order = -1;                          // place in its array
    bool ascending = true;                   // sort direction of its filter
    std::string state;                       // "all-shown", "partly-shown" or "some-hidden"
    std::vector<std::string> collapsedKeys;  // the filter's collapsed keys
    std::vector<BucketView> buckets;         // in display order
};

/// The whole grid of a layout.
struct GridView {
    bool netView = false;                         // rows group by net first
    std::vector<FieldView> rowFields;             // the horizontal fields
    FieldView columnField;                        // the top axis's first field
    Diredoz::GxGridProjection projection;         // rows, columns and cells
    std::vector<const Diredoz::GxGridRow*> rows;  // every row of the projection, in grid order

    const std::string& LayoutName() const { return projection.layoutName; }
    const std::vector<Diredoz::GxGridColumn>& Columns() const { return projection.columns; }
};

/// Reads the grid from a layout. Each value in collapse is collapsed wherever a pin carries it
/// on some level (the keys are recorded in the fields' filters, at their places); a value that
/// no pin carries on any level throws std::invalid_argument naming it.
GridView BuildGridView(Diredoz::GxLayout& layout, const std::set<std::string>& collapse = {});

}  // namespace DiredozGrid
