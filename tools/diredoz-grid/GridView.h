// The connectivity grid as the host shows it: the rows are the left pins in grid order under
// nested group headers (one level per horizontal field), the columns are the buckets of the
// top axis's first field, and a cell names the pins of a column that share the row pin's net.
#pragma once

#include "layout/GxLayout.h"

#include <memory>
#include <set>
#include <string>
#include <vector>

namespace DiredozGrid {

/// One bucket of a field, as the grid reads it.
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

/// One pin of a cell: the column pin linked to the row pin.
struct CellView {
    std::size_t column = 0;         // index into the columns
    std::vector<std::string> pins;  // names of the column's pins on the row pin's net
};

/// One line of the grid: a group header or a pin.
struct RowView {
    enum Kind { Group, Pin };
    Kind kind = Pin;
    std::size_t level = 0;   // nesting level: the field index for a group, the field count
                             // for a pin
    std::string value;       // group: the bucket value; pin: its qualified name
    std::string display;     // group: the value as shown
    bool collapsed = false;  // group: its rows are folded into this line
    bool folded = false;     // the row lies under a collapsed group (only pages that open
                             // groups show it)
    std::size_t pins = 0;    // group: pins under it
    std::shared_ptr<Diredoz::GxPin> pin;  // pin: the row pin
    std::vector<CellView> cells;          // pin: the columns it is linked to
};

/// One column: a bucket of the top axis's first field.
struct ColumnView {
    std::string value;     // the bucket value (an instance name by default)
    int order = -1;        // display order
    std::size_t pins = 0;  // shown pins of the column
};

/// The whole grid of a layout.
struct GridView {
    std::string layoutName;            // the layout's name
    bool netView = false;              // rows group by net first
    std::vector<FieldView> rowFields;  // the horizontal fields
    FieldView columnField;             // the top axis's first field
    std::vector<ColumnView> columns;   // in display order
    std::vector<RowView> rows;         // in grid order
    std::size_t pinRows = 0;           // rows that are pins
    std::size_t hiddenPins = 0;        // left pins folded under collapsed groups
};

/// Reads the grid from a layout. Values in collapse are collapsed wherever they stand on a
/// level other than the last (their keys are recorded in the fields' filters).
GridView BuildGridView(Diredoz::GxLayout& layout, const std::set<std::string>& collapse = {});

}  // namespace DiredozGrid
