// Reads the grid of a layout into a tree of rows and the columns, with the text of each cell.
#include "layout/GxGridProjection.h"

#include "layout/GxField.h"
#include "layout/GxFieldView.h"
#include "layout/GxLayout.h"
#include "model/GxPin.h"
#include "model/GxPinSet.h"

#include "VxNet.h"
#include "VxPin.h"

#include <algorithm>
#include <cstdint>
#include <functional>
#include <map>
#include <tuple>
#include <unordered_map>

namespace Diredoz {

namespace {

const std::string kNoText;

/// Most driver names a group's label spells out.
constexpr std::size_t kLabelDrivers = 3;

/// The widest constant written in binary digits; wider ones are written in hexadecimal.
constexpr std::size_t kBinaryBits = 8;

}  // namespace

std::string GxGridRow::GetLabel() const {
    if (kind == Pin) {
        return value;
    }
    const std::string& shown = display.empty() ? value : display;
    std::string label =
        field + ": " + shown + " (" + std::to_string(pins) + " pin" + (pins == 1 ? "" : "s");
    if (netGroup) {
        if (drivers.empty()) {
            label += ", no driver";
        } else if (drivers.size() == 1) {
            label += ", driver " + drivers.front();
        } else {
            label += ", " + std::to_string(drivers.size()) + " drivers: ";
            for (std::size_t i = 0; i < drivers.size() && i < kLabelDrivers; ++i) {
                label += (i ? ", " : "") + drivers[i];
            }
            if (drivers.size() > kLabelDrivers) {
                label += ", ...";
            }
        }
    }
    return label + ")";
}

const std::string& GxGridRow::GetCell(std::size_t column) const {
    const auto found = std::lower_bound(
        cells.begin(), cells.end(), column,
        [](const GxGridCell& cell, std::size_t wanted) { return cell.column < wanted; });
    return found != cells.end() && found->column == column ? found->text : kNoText;
}

namespace {

/// What a view shows of a row itself, as one tuple of its members: compared by SameShown and
/// taken by TakeShown, so that both name the same members.
template <typename Row>
auto ShownOf(Row& row) {
    return std::tie(row.kind, row.level, row.field, row.value, row.display, row.collapseKey,
                    row.collapsed, row.pins, row.netGroup, row.drivers, row.pin, row.direction,
                    row.driver, row.constant, row.columns, row.cells);
}

}  // namespace

bool GxGridRow::SameShown(const GxGridRow& other) const {
    return ShownOf(*this) == ShownOf(other);
}

void GxGridRow::TakeShown(const GxGridRow& other) {
    ShownOf(*this) = ShownOf(other);
}

void GxGridRow::InsertColumns(std::size_t at, std::size_t count) {
    for (GxGridCell& cell : cells) {
        if (cell.column >= at) {
            cell.column += count;
        }
    }
    columns += count;
}

void GxGridRow::RemoveColumns(std::size_t first, std::size_t end) {
    if (end <= first) {
        return;
    }
    const std::size_t count = end - first;
    cells.erase(std::remove_if(cells.begin(), cells.end(),
                               [&](const GxGridCell& cell) {
                                   return cell.column >= first && cell.column < end;
                               }),
                cells.end());
    for (GxGridCell& cell : cells) {
        if (cell.column >= end) {
            cell.column -= count;
        }
    }
    columns = columns >= count ? columns - count : 0;
}

void GxGridRow::MoveColumn(std::size_t from, std::size_t to) {
    if (from == to) {
        return;
    }
    for (GxGridCell& cell : cells) {
        if (cell.column == from) {
            cell.column = to;
        } else if (from < to && cell.column > from && cell.column <= to) {
            --cell.column;
        } else if (to < from && cell.column >= to && cell.column < from) {
            ++cell.column;
        }
    }
    std::sort(cells.begin(), cells.end(),
              [](const GxGridCell& a, const GxGridCell& b) { return a.column < b.column; });
}

std::string GxGridProjection::GroupKey(const std::string& bucketValue) {
    return "g" + bucketValue;
}

std::string GxGridProjection::PinKey(const GxPin* pin) {
    return "p" + std::to_string(reinterpret_cast<std::uintptr_t>(pin));
}

std::string GxGridProjection::ConstantText(const std::string& bits) {
    if (bits.empty()) {
        return std::string();
    }
    const std::string size = std::to_string(bits.size());
    if (bits.size() <= kBinaryBits) {
        return size + "'b" + bits;
    }
    // Hexadecimal digits of four bits each, the first taking what is left over.
    static const char kHex[] = "0123456789abcdef";
    std::string digits;
    std::size_t first = bits.size() % 4 == 0 ? 4 : bits.size() % 4;
    for (std::size_t at = 0; at < bits.size(); first = 4) {
        unsigned value = 0;
        for (std::size_t k = 0; k < first; ++k, ++at) {
            value = value * 2 + (bits[at] == '1' ? 1u : 0u);
        }
        digits += kHex[value];
    }
    return size + "'h" + digits;
}

namespace {

/// One left pin with what its row needs: its place across the fields and its values.
struct Entry {
    std::shared_ptr<GxPin> pin;
    std::shared_ptr<Vxmodel::VxPinBase> design;  // its design pin, while the row is read
    const Vxmodel::VxNetBase* net = nullptr;     // the net it sits on, if any
    std::string name;                            // qualified name, the tie-break
    std::vector<std::string> values;             // value per field
    std::vector<std::string> displays;           // shown value per field
    std::vector<std::string> keys;               // collapse key per field
    std::vector<int> buckets;                    // bucket order per field
    std::vector<bool> collapsed;                 // the bucket is collapsed at this place, per field
};

/// A group being filled while the rows are laid out.
struct OpenGroup {
    GxGridRow* row;  // null when the group lies under a collapsed one
    bool closed;     // collapsed, or under a collapsed group: its rows are folded
};

/// A shown pin of a column that sits on a net.
struct ColumnPin {
    std::size_t column;
    const GxPin* pin;
};

/// The column pins of one net, the tied ones apart: a tied row reads only the others.
struct NetPins {
    std::vector<ColumnPin> plain;
    std::vector<ColumnPin> tied;
};

}  // namespace

GxGridProjection GxGridProjection::Build(GxLayout& layout) {
    GxGridProjection grid;
    grid.layoutName = layout.GetName();

    // A layout read back from a text without a horizontal array has none: no group levels.
    const GxFieldArray& fields = layout.GetHorizontalFields();
    const std::size_t levels = fields ? fields->size() : 0;
    std::vector<GxFieldView> views;
    std::vector<bool> netLevel(levels, false);
    std::vector<std::map<int, std::string>> bucketValues(levels);  // order -> bucket value
    for (std::size_t level = 0; level < levels; ++level) {
        views.emplace_back((*fields)[level]);
        grid.rowFields.push_back((*fields)[level]->GetName());
        netLevel[level] = (*fields)[level]->GetType() == GxField::Net;
        for (const GxBucketView& bucket : views.back().GetBuckets()) {
            bucketValues[level].emplace(bucket.GetOrder(), bucket.GetValue());
        }
    }

    // The left pins with their places, and the drivers of each net among them.
    std::vector<Entry> entries;
    std::unordered_map<const Vxmodel::VxNetBase*, std::vector<std::string>> drivers;
    if (const auto& left = layout.GetLeftPins()) {
        entries.reserve(left->size());
        for (const auto& pin : *left) {
            Entry entry;
            entry.pin = pin;
            entry.name = pin->GetQualifiedName(false);
            entry.design = pin->GetVxPin();
            // The net through the grid pin, which also knows the net of an empty net's pin.
            const std::shared_ptr<Vxmodel::VxNetBase> net = pin->GetNet();
            entry.net = net.get();
            if (entry.net && entry.design && entry.design->IsDriver()) {
                drivers[entry.net].push_back(entry.name);
            }
            std::string path;
            for (std::size_t level = 0; level < levels; ++level) {
                const GxFieldView& field = views[level];
                std::string value = field.GetField()->GetPinValue(pin);
                std::string key = GxFieldView::CollapseKey(path, value);
                entry.collapsed.push_back(field.IsCollapsed(key));
                entry.buckets.push_back(field.GetBucketOrder(value));
                entry.displays.push_back(field.GetField()->GetDisplayValue(pin));
                path += (level == 0 ? "" : "/") + value;
                entry.values.push_back(std::move(value));
                entry.keys.push_back(std::move(key));
            }
            entries.push_back(std::move(entry));
        }
    }
    for (auto& [net, names] : drivers) {
        std::sort(names.begin(), names.end());
    }
    // Field by field in display order, then by name; pins of the same name keep one order.
    std::sort(entries.begin(), entries.end(), [](const Entry& a, const Entry& b) {
        if (a.buckets != b.buckets) {
            return a.buckets < b.buckets;
        }
        if (a.name != b.name) {
            return a.name < b.name;
        }
        return std::less<const GxPin*>()(a.pin.get(), b.pin.get());
    });

    // Columns: the buckets of the top axis's first field, which of their shown pins sit on
    // which net, and the column of each of those pins.
    const GxFieldArray top = layout.GetInstanceFields("");
    std::unordered_map<const Vxmodel::VxNetBase*, NetPins> byNet;
    std::unordered_map<const GxPin*, std::size_t> columnOf;
    if (top && !top->empty()) {
        const GxFieldView columnField(top->front());
        grid.columnField = top->front()->GetName();
        for (const GxBucketView& bucket : columnField.GetBuckets()) {
            const std::size_t column = grid.columns.size();
            grid.columns.push_back(
                {bucket.GetValue(), bucket.GetOrder(), bucket.GetShownPins().size()});
            for (const auto& pin : bucket.GetShownPins()) {
                columnOf.emplace(pin.get(), column);
                const std::shared_ptr<Vxmodel::VxPinBase> design = pin->GetVxPin();
                const std::shared_ptr<Vxmodel::VxNetBase> net =
                    design ? design->GetNet().lock() : nullptr;
                if (net) {
                    NetPins& pins = byNet[net.get()];
                    (design->IsTiedToConstantValue() ? pins.tied : pins.plain)
                        .push_back({column, pin.get()});
                }
            }
        }
    }

    // Rows: a group wherever a field's bucket changes, and the pins under it. A collapsed
    // group keeps no rows; it counts the pins folded into it.
    std::vector<OpenGroup> open;
    const Entry* previous = nullptr;
    for (const Entry& entry : entries) {
        std::size_t first = 0;
        if (previous) {
            while (first < levels && previous->buckets[first] == entry.buckets[first]) {
                ++first;
            }
        }
        open.resize(std::min(first, open.size()));
        for (std::size_t level = open.size(); level < levels; ++level) {
            const bool folded = !open.empty() && open.back().closed;
            GxGridRow* row = nullptr;
            if (!folded) {
                auto group = std::make_unique<GxGridRow>();
                group->kind = GxGridRow::Group;
                group->level = level;
                const auto bucket = bucketValues[level].find(entry.buckets[level]);
                group->key =
                    GroupKey(entry.buckets[level] >= 0 && bucket != bucketValues[level].end()
                                 ? bucket->second
                                 : entry.values[level]);
                group->field = grid.rowFields[level];
                group->value = entry.values[level];
                group->display = entry.displays[level];
                group->collapseKey = entry.keys[level];
                group->collapsed = entry.collapsed[level];
                group->columns = grid.columns.size();
                if (netLevel[level] && entry.net) {
                    group->netGroup = true;
                    const auto found = drivers.find(entry.net);
                    if (found != drivers.end()) {
                        group->drivers = found->second;
                    }
                }
                GxGridRow* parent = open.empty() ? nullptr : open.back().row;
                group->parent = parent;
                group->place = (parent ? parent->children : grid.rows).size();
                row = group.get();
                (parent ? parent->children : grid.rows).push_back(std::move(group));
            }
            open.push_back({row, folded || entry.collapsed[level]});
        }
        for (const OpenGroup& group : open) {
            if (group.row) {
                ++group.row->pins;
            }
        }
        previous = &entry;
        if (!open.empty() && open.back().closed) {
            ++grid.foldedPins;
            continue;
        }
        auto row = std::make_unique<GxGridRow>();
        row->kind = GxGridRow::Pin;
        row->level = levels;
        row->key = PinKey(entry.pin.get());
        row->value = entry.name;
        row->pin = entry.pin;
        row->columns = grid.columns.size();
        const bool tied = entry.design && entry.design->IsTiedToConstantValue();
        if (entry.design) {
            row->direction = entry.design->GetDirection().toString();
            row->driver = entry.design->IsDriver();
            row->constant = ConstantText(entry.design->GetConstantValue());
        }
        // The linked names of each column: the net's column pins, but the row pin, and for a
        // tied row none of the other tied pins; a tied row's own column shows its constant.
        std::map<std::size_t, std::vector<std::string>> linked;
        if (tied) {
            const auto own = columnOf.find(entry.pin.get());
            if (own != columnOf.end()) {
                linked[own->second];  // the constant's cell, even without linked names
            }
        }
        const auto found = entry.net ? byNet.find(entry.net) : byNet.end();
        if (found != byNet.end()) {
            const auto take = [&](const std::vector<ColumnPin>& pins) {
                for (const ColumnPin& other : pins) {
                    if (other.pin != entry.pin.get()) {
                        linked[other.column].push_back(other.pin->GetName());
                    }
                }
            };
            take(found->second.plain);
            if (!tied) {
                take(found->second.tied);
            }
        }
        const auto own = tied ? columnOf.find(entry.pin.get()) : columnOf.end();
        row->cells.reserve(linked.size());
        for (auto& [column, names] : linked) {
            std::sort(names.begin(), names.end());
            std::string text;
            if (own != columnOf.end() && own->second == column) {
                text = row->constant;
            }
            for (const std::string& name : names) {
                text += (text.empty() ? "" : " ") + name;
            }
            row->cells.push_back({column, std::move(text)});
        }
        GxGridRow* parent = open.empty() ? nullptr : open.back().row;
        row->parent = parent;
        row->place = (parent ? parent->children : grid.rows).size();
        (parent ? parent->children : grid.rows).push_back(std::move(row));
        ++grid.pinRows;
    }
    return grid;
}

}  // namespace Diredoz
