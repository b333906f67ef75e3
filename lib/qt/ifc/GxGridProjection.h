// The grid of a layout as a view shows it: a tree of rows (a group header per bucket of each
// horizontal field, nested by the field array, with the left pins as leaves) and the columns
// (the buckets of the top axis's first field), with the text of every cell.
#pragma once

#include "diredoz/qt/diredoz_qt_export.h"

#include <cstddef>
#include <memory>
#include <string>
#include <vector>

namespace Diredoz {
class GxLayout;
class GxPin;
}  // namespace Diredoz

namespace DiredozQt {

/// One column: a bucket of the top axis's first field.
struct DIREDOZ_QT_EXPORT GxGridColumn {
    std::string value;     // the bucket's value; it names the column and tells it apart
    int order = -1;        // its place in the field's display order
    std::size_t pins = 0;  // the bucket's shown pins
};

/// One row of the grid: a group header or a pin, and the rows under it.
class DIREDOZ_QT_EXPORT GxGridRow {
public:
    enum Kind { Group, Pin };

    GxGridRow() = default;
    GxGridRow(const GxGridRow&) = delete;
    GxGridRow& operator=(const GxGridRow&) = delete;

    /// The text of the row's first column: "field: value (N pins)" for a group, the qualified
    /// name for a pin.
    std::string GetLabel() const;
    /// Everything a view shows of the row itself (not of its children) is the same.
    bool SameShown(const GxGridRow& other) const;
    /// Takes what a view shows of the row from another row with the same key.
    void TakeShown(const GxGridRow& other);

    Kind kind = Pin;
    std::size_t level = 0;    // group: its field's index; pin: the number of fields
    std::string key;          // tells the row apart from its siblings across rebuilds
    std::string field;        // group: the field's name
    std::string value;        // group: the bucket's value as its first pin spells it;
                              // pin: the pin's qualified name
    std::string display;      // group: the value as the field shows it
    std::string collapseKey;  // group: the key of the bucket at this place of the nesting
    bool collapsed = false;   // group: its rows are folded into it, so it has no children
    std::size_t pins = 0;     // group: the pins under it, folded ones too
    std::shared_ptr<Diredoz::GxPin> pin;  // pin: the row pin
    std::vector<std::string> cells;       // one text per column: the names of the column's
                                          // shown pins on the row pin's net, but the row pin;
                                          // empty for a group
    GxGridRow* parent = nullptr;          // the group above; null on the top level
    std::size_t place = 0;  // a hint of the row's place among its siblings, checked before use
    std::vector<std::unique_ptr<GxGridRow>> children;  // the rows under a group
};

/// The whole grid of a layout, read once. Rows under a collapsed group are left out; the
/// group counts them.
class DIREDOZ_QT_EXPORT GxGridProjection {
public:
    GxGridProjection() = default;
    GxGridProjection(GxGridProjection&&) = default;
    GxGridProjection& operator=(GxGridProjection&&) = default;
    GxGridProjection(const GxGridProjection&) = delete;
    GxGridProjection& operator=(const GxGridProjection&) = delete;

    /// Reads the grid of the layout: the left pins (each axis holds its shown pins) ordered
    /// field by field in display order, then by qualified name, under a group header wherever
    /// a field's bucket changes; the collapsed state is the fields' own.
    static GxGridProjection Build(Diredoz::GxLayout& layout);

    /// The key of a group row and of a pin row among their siblings.
    static std::string GroupKey(const std::string& bucketValue);
    static std::string PinKey(const Diredoz::GxPin* pin);

    std::string layoutName;                        // the layout's name
    std::vector<std::string> rowFields;            // the horizontal fields' names
    std::string columnField;                       // the top axis's first field's name
    std::vector<GxGridColumn> columns;             // in display order
    std::vector<std::unique_ptr<GxGridRow>> rows;  // the top level, in grid order
    std::size_t pinRows = 0;                       // pin rows in the tree
    std::size_t foldedPins = 0;                    // left pins under collapsed groups
};

}  // namespace DiredozQt
