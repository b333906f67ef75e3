// Narrowed rows, generated names after the design's own, and names a saved text has that the
// design has not.
#include "GridFind.h"

#include "layout/GxFieldView.h"
#include "layout/GxLayoutFilter.h"
#include "model/DiRedoz.h"
#include "model/GxPin.h"
#include "model/GxPinSet.h"

#include "VxModel.h"

#include <pugixml.hpp>
#include <re2/re2.h>

#include <algorithm>
#include <stdexcept>

namespace DiredozGrid {

using Diredoz::GxField;

namespace {

/// Field kinds whose values are names a tool may have generated.
bool HoldsNames(int type) {
    // Every other field type answers false, so Arrange and FoldGenerated leave those levels as
    // they are.
    return type == GxField::Net || type == GxField::Instance || type == GxField::Port;
}

using RowList = std::vector<std::unique_ptr<Diredoz::GxGridRow>>;

/// Orders the sibling rows of a level and, below them, every level down: on a level whose
/// field holds names, the groups of the design's own names first, then the generated ones,
/// then "(unconnected)", each part in the field's order.
void Arrange(const GridView& grid, RowList& rows, std::size_t level) {
    // Children are arranged first and at the next level, so levels below a level that holds no
    // names are still ordered.
    for (auto& row : rows) {
        Arrange(grid, row->children, level + 1);
    }
    // Levels past the last row field hold pin rows, which keep their order.
    if (level >= grid.rowFields.size() || !HoldsNames(grid.rowFields[level].type)) {
        return;
    }
    const bool net = grid.rowFields[level].type == GxField::Net;
    // Pin rows and the groups of the design's own names rank 0, generated groups rank 1, and the
    // unconnected group ranks 2, but only on a net level. For groups $n3, clk, (unconnected) and
    // data on a net level, the order becomes clk, data, $n3, (unconnected).
    auto rank = [&](const std::unique_ptr<Diredoz::GxGridRow>& row) {
        if (row->kind != Diredoz::GxGridRow::Group) {
            return 0;
        }
        if (net && row->value == "(unconnected)") {
            return 2;
        }
        return IsGenerated(row->value) ? 1 : 0;
    };
    // The stable sort keeps the field's order within each rank.
    std::stable_sort(rows.begin(), rows.end(),
                     [&](const auto& a, const auto& b) { return rank(a) < rank(b); });
    // Each row's place is set again to its new index, so place matches the sorted order.
    for (std::size_t place = 0; place < rows.size(); ++place) {
        rows[place]->place = place;
    }
}

/// Gives every cell of the rows and the rows under them its column's new place.
void RenumberCells(RowList& rows, const std::vector<std::size_t>& place) {
    for (auto& row : rows) {
        for (Diredoz::GxGridCell& cell : row->cells) {
            // place maps a column's old index to its new one. The cells are then sorted, since the
            // renderers walk a row's cells in column order.
            cell.column = place[cell.column];
        }
        std::sort(row->cells.begin(), row->cells.end(),
                  [](const Diredoz::GxGridCell& a, const Diredoz::GxGridCell& b) {
                      return a.column < b.column;
                  });
        RenumberCells(row->children, place);
    }
}

}  // namespace

std::shared_ptr<re2::RE2> CompilePattern(const std::string& option, const std::string& pattern) {
    RE2::Options syntax;
    // Errors go into the exception below instead of the library's log.
    syntax.set_log_errors(false);
    auto expression = std::make_shared<RE2>(pattern, syntax);
    if (!expression->ok()) {
        throw std::invalid_argument(option + " " + pattern + ": not a regular expression (" +
                                    expression->error() + ")");
    }
    return expression;
}

bool Matches(const re2::RE2& pattern, const std::string& name) {
    // PartialMatch succeeds when the pattern matches any part of the name, so a matches data; a
    // pattern needs ^ and $ to match a whole name.
    return RE2::PartialMatch(name, pattern);
}

std::size_t KeepRows(Diredoz::GxLayout& layout, const RowPatterns& patterns) {
    // A kind with no patterns passes every name, so only the kinds that were given narrow the
    // rows.
    auto any = [](const std::vector<std::shared_ptr<re2::RE2>>& list, const std::string& name) {
        return list.empty() || std::any_of(list.begin(), list.end(), [&](const auto& pattern) {
                   return Matches(*pattern, name);
               });
    };
    // Dropped pins are gathered and removed after the walk, so the left-pin set is not changed
    // while it is walked. No removal call is made when no pin drops.
    auto dropped = std::make_shared<Diredoz::GxPinSet>();
    std::size_t kept = 0;
    for (const auto& pin : *layout.GetLeftPins()) {
        if (any(patterns.nets, pin->GetNetName()) &&
            any(patterns.instances, pin->GetInstanceName()) &&
            any(patterns.pins, pin->GetQualifiedName(false))) {
            ++kept;
        } else {
            dropped->insert(pin);
        }
    }
    if (!dropped->empty()) {
        layout.RemoveLeftPins(dropped);
    }
    return kept;
}

bool IsGenerated(const std::string& name) {
    return !name.empty() && name[0] == '$';
}

void FoldGenerated(Diredoz::GxLayout& layout) {
    const Diredoz::GxFieldArray& fields = layout.GetHorizontalFields();
    // A layout with no horizontal fields, or with only one, is left as it is.
    if (!fields || fields->size() < 2) {
        return;  // the last level's groups hold the pins themselves: nothing to fold into
    }
    // The last level is never folded.
    for (std::size_t level = 0; level + 1 < fields->size(); ++level) {
        Diredoz::GxFieldView field((*fields)[level]);
        if (!HoldsNames(field.GetField()->GetType())) {
            continue;
        }
        for (const Diredoz::GxBucketView& bucket : field.GetBuckets()) {
            if (IsGenerated(bucket.GetValue())) {
                // CollapseKey builds the field's key for the bucket's value, the form SetCollapsed
                // reads.
                field.SetCollapsed(Diredoz::GxFieldView::CollapseKey("", bucket.GetValue()), true);
            }
        }
    }
}

void PlaceGeneratedLast(GridView& grid) {
    Diredoz::GxGridProjection& projection = grid.projection;
    // grid.rows holds pointers in tree order, so it is rebuilt from the projection after the sort;
    // the old list would keep the old order.
    Arrange(grid, projection.rows, 0);
    grid.rows.clear();
    projection.ForEachRow([&](const Diredoz::GxGridRow& row) { grid.rows.push_back(&row); });
    // Columns move only when the column field holds names.
    if (!HoldsNames(grid.columnField.type)) {
        return;
    }
    std::vector<Diredoz::GxGridColumn>& columns = projection.columns;
    std::vector<std::size_t> order(columns.size());
    for (std::size_t i = 0; i < order.size(); ++i) {
        order[i] = i;
    }
    // The comparator puts a non-generated column before a generated one and treats all others as
    // equal, so the stable sort keeps field order inside each part. For columns $a, b, $c and d,
    // the order is 1, 3, 0, 2.
    std::stable_sort(order.begin(), order.end(), [&](std::size_t a, std::size_t b) {
        return !IsGenerated(columns[a].value) && IsGenerated(columns[b].value);
    });
    std::vector<std::size_t> place(order.size());
    std::vector<Diredoz::GxGridColumn> moved;
    moved.reserve(order.size());
    for (std::size_t i = 0; i < order.size(); ++i) {
        // place is the inverse of order: in the example, place[1] = 0, place[3] = 1, place[0] = 2
        // and place[2] = 3.
        place[order[i]] = i;
        moved.push_back(std::move(columns[order[i]]));
    }
    columns = std::move(moved);
    RenumberCells(projection.rows, place);
}

std::vector<std::string> AbsentHiddenPins(const std::string& text, std::size_t& named) {
    std::vector<std::string> absent;
    // named is zeroed before parsing, so a text that fails to parse answers 0 names and an empty
    // list.
    named = 0;
    pugi::xml_document document;
    if (!document.load_buffer(text.data(), text.size())) {
        return absent;  // the library read the text; what it cannot parse names nothing
    }
    const auto map = Diredoz::GxPinNameMap::GetMap();
    // Every pin element at any depth counts once, duplicates included. Its text is looked up whole
    // in the pin name map.
    for (const pugi::xpath_node& node : document.select_nodes("//pin")) {
        const std::string name = node.node().text().get();
        ++named;
        if (map->count(name) == 0) {
            absent.push_back(name);
        }
    }
    return absent;
}

std::vector<std::string> AbsentLayoutNames(Diredoz::GxLayout& layout) {
    std::vector<std::string> absent;
    auto consider = [&](const Diredoz::GxFieldArray& array) {
        if (!array) {
            return;
        }
        for (const auto& each : *array) {
            Diredoz::GxFieldView field(each);
            for (const std::string& key : field.GetCollapsedKeys()) {
                // The value follows a colon; a value may hold colons of its own.
                bool found = false;
                // Each colon in turn is tried as the one before the value: for key a:b:c, the
                // values b:c and then c are looked up.
                for (std::size_t colon = key.find(':'); colon != std::string::npos && !found;
                     colon = key.find(':', colon + 1)) {
                    found = field.FindBucket(key.substr(colon + 1)).has_value();
                }
                if (!found) {
                    // With no colon, find answers npos and npos + 1 wraps to 0, so the whole key
                    // is reported.
                    absent.push_back(key.substr(key.find(':') + 1));
                }
            }
        }
    };
    consider(layout.GetHorizontalFields());
    const std::shared_ptr<Vxmodel::VxModel> design = layout.GetVxModel();
    for (const auto& [instance, array] : *layout.GetTopInstanceFieldMap()) {
        consider(array);
        // An empty instance name is never reported, and neither is any instance when the layout
        // has no design.
        if (!instance.empty() && design && !design->FindInstance(instance)) {
            absent.push_back(instance);
        }
    }
    return absent;
}

}  // namespace DiredozGrid
