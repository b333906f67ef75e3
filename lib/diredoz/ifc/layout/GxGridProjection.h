// The grid of a layout as a view shows it: a tree of rows (a group row per bucket of each
// horizontal field, nested by the field array, with the left pins as leaves) and the columns
// (the buckets of the top axis's first field), with the text of every cell. Read once from the
// layout; a view that follows edits reads it again after each grid batch.
#pragma once

#include "diredoz/diredoz_export.h"

#include <cstddef>
#include <memory>
#include <string>
#include <vector>

namespace Diredoz {

class GxLayout;
class GxPin;

/// One column: a bucket of the top axis's first field.
struct DIREDOZ_EXPORT GxGridColumn {
    std::string value;     // the bucket's value; it names the column and tells it apart
    int order = -1;        // its place in the field's display order
    std::size_t pins = 0;  // the bucket's shown pins
};

/// One cell of a pin row that holds text.
struct DIREDOZ_EXPORT GxGridCell {
    std::size_t column = 0;  // index into the grid's columns
    std::string text;        // what the cell shows

    bool operator==(const GxGridCell& other) const {
        return column == other.column && text == other.text;
    }
    bool operator!=(const GxGridCell& other) const { return !(*this == other); }
};

/// One row of the grid: a group or a pin, and the rows under it.
class DIREDOZ_EXPORT GxGridRow {
public:
    enum Kind { Group, Pin };

    GxGridRow() = default;
    GxGridRow(const GxGridRow&) = delete;
    GxGridRow& operator=(const GxGridRow&) = delete;

    /// The text of the row's first column. A group: "field: value (N pins)", and for a group
    /// of the Net field its drivers ("Net: clk (9 pins, driver clkgen:clk_o)", "no driver",
    /// "2 drivers: a:y, b:y" with at most three names). A pin: its qualified name.
    std::string GetLabel() const;
    /// The text of a cell; empty for a column without text and for a group.
    const std::string& GetCell(std::size_t column) const;
    /// Everything a view shows of the row itself (not of its children) is the same.
    bool SameShown(const GxGridRow& other) const;
    /// Takes what a view shows of the row from another row with the same key.
    void TakeShown(const GxGridRow& other);

    /// Column bookkeeping for a view that applies column changes one at a time: count empty
    /// columns come in at a place, the columns [first, end) go, or one column moves from one
    /// place to another (the others close up behind it).
    void InsertColumns(std::size_t at, std::size_t count);
    void RemoveColumns(std::size_t first, std::size_t end);
    void MoveColumn(std::size_t from, std::size_t to);

    Kind kind = Pin;
    std::size_t level = 0;             // group: its field's index; pin: the number of fields
    std::string key;                   // tells the row apart from its siblings across rebuilds
    std::string field;                 // group: the field's name
    std::string value;                 // group: the bucket's value as its first pin spells it;
                                       // pin: the pin's qualified name
    std::string display;               // group: the value as the field shows it
    std::string collapseKey;           // group: the key of the bucket at this place of the nesting
    bool collapsed = false;            // group: its rows are folded into it, so it has no children
    std::size_t pins = 0;              // group: the pins under it, folded ones too
    bool netGroup = false;             // group: a bucket of the Net field whose pins sit on a net
    std::vector<std::string> drivers;  // net group: the qualified names of the left pins
                                       // that drive the net, in name order
    std::shared_ptr<GxPin> pin;        // pin: the row pin
    std::string direction;             // pin: "input", "output", "inout", or empty
    bool driver = false;               // pin: it drives its net
    std::string constant;              // pin: its tie-off value ("1'b0", "4'b0110"), or
                                       // empty when it is not tied
    std::size_t columns = 0;           // the columns the row spans: the grid's columns
    std::vector<GxGridCell> cells;     // pin: the cells with text, in column order
    GxGridRow* parent = nullptr;       // the group above; null on the top level
    std::size_t place = 0;  // a hint of the row's place among its siblings, checked before use
    std::vector<std::unique_ptr<GxGridRow>> children;  // the rows under a group
};

/// The whole grid of a layout, read once. Rows under a collapsed group are left out; the
/// group counts them.
///
/// A pin row's cell in a column names the column's shown pins that sit on the row pin's net,
/// the row pin left out, in name order and separated by spaces. A pin tied to a constant is a
/// source of its own: its row shows the constant in its own column and names none of the other
/// tied pins of its net, and their rows do not name it; the rows of the net's other pins (the
/// ground or power output, say) name it as usual. So the ground and power nets cost one line
/// per pin, not a line per pin of every other pin.
class DIREDOZ_EXPORT GxGridProjection {
public:
    GxGridProjection() = default;
    GxGridProjection(GxGridProjection&&) = default;
    GxGridProjection& operator=(GxGridProjection&&) = default;
    GxGridProjection(const GxGridProjection&) = delete;
    GxGridProjection& operator=(const GxGridProjection&) = delete;

    /// Reads the grid of the layout: the left pins (each axis holds its shown pins) ordered
    /// field by field in display order, then by qualified name, under a group row wherever a
    /// field's bucket changes; the collapsed state is the fields' own.
    static GxGridProjection Build(GxLayout& layout);

    /// The key of a group row and of a pin row among their siblings.
    static std::string GroupKey(const std::string& bucketValue);
    static std::string PinKey(const GxPin* pin);
    /// A tie-off value of binary digits, most significant first, as a sized constant: in
    /// binary up to eight bits ("0110" gives "4'b0110"), in hexadecimal beyond ("0000011010"
    /// gives "10'h01a"); empty gives empty.
    static std::string ConstantText(const std::string& bits);

    /// Calls visit(row) for every row of the tree in grid order: each group before its rows.
    template <typename Visit>
    void ForEachRow(Visit&& visit) const {
        for (const auto& row : rows) {
            Walk(*row, visit);
        }
    }

    std::string layoutName;                        // the layout's name
    std::vector<std::string> rowFields;            // the horizontal fields' names
    std::string columnField;                       // the top axis's first field's name
    std::vector<GxGridColumn> columns;             // in display order
    std::vector<std::unique_ptr<GxGridRow>> rows;  // the top level, in grid order
    std::size_t pinRows = 0;                       // pin rows in the tree
    std::size_t foldedPins = 0;                    // left pins under collapsed groups

private:
    template <typename Visit>
    static void Walk(const GxGridRow& row, Visit& visit) {
        visit(row);
        for (const auto& child : row.children) {
            Walk(*child, visit);
        }
    }
};

}  // namespace Diredoz
