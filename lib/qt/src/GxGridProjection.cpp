// Reads the grid of a layout into rows and columns, as the command-line host lays it out.
#include "GxGridProjection.h"

#include "layout/GxFieldView.h"
#include "layout/GxLayout.h"
#include "model/GxPin.h"
#include "model/GxPinSet.h"

#include "VxNet.h"

#include <algorithm>
#include <cstdint>
#include <functional>
#include <map>
#include <unordered_map>

namespace DiredozQt {

using Diredoz::GxFieldView;
using Diredoz::GxPin;

std::string GxGridRow::GetLabel() const {
    if (kind == Pin) {
        return value;
    }
    const std::string& shown = display.empty() ? value : display;
    return field + ": " + shown + " (" + std::to_string(pins) + " pin" + (pins == 1 ? "" : "s") +
           ")";
}

bool GxGridRow::SameShown(const GxGridRow& other) const {
    return kind == other.kind && level == other.level && field == other.field &&
           value == other.value && display == other.display && collapseKey == other.collapseKey &&
           collapsed == other.collapsed && pins == other.pins && pin == other.pin &&
           cells == other.cells;
}

void GxGridRow::TakeShown(const GxGridRow& other) {
    kind = other.kind;
    level = other.level;
    field = other.field;
    value = other.value;
    display = other.display;
    collapseKey = other.collapseKey;
    collapsed = other.collapsed;
    pins = other.pins;
    pin = other.pin;
    cells = other.cells;
}

std::string GxGridProjection::GroupKey(const std::string& bucketValue) {
    return "g" + bucketValue;
}

std::string GxGridProjection::PinKey(const GxPin* pin) {
    return "p" + std::to_string(reinterpret_cast<std::uintptr_t>(pin));
}

namespace {

/// One left pin with what its row needs: its place across the fields and its values.
struct Entry {
    std::shared_ptr<GxPin> pin;
    std::string name;                   // qualified name, the tie-break
    std::vector<std::string> values;    // value per field
    std::vector<std::string> displays;  // shown value per field
    std::vector<std::string> keys;      // collapse key per field
    std::vector<int> buckets;           // bucket order per field
    std::vector<bool> collapsed;        // the bucket is collapsed at this place, per field
};

/// A group being filled while the rows are laid out.
struct OpenGroup {
    GxGridRow* row;  // null when the group lies under a collapsed one
    bool closed;     // collapsed, or under a collapsed group: its rows are folded
};

}  // namespace

GxGridProjection GxGridProjection::Build(Diredoz::GxLayout& layout) {
    GxGridProjection grid;
    grid.layoutName = layout.GetName();

    // A layout read back from a text without a horizontal array has none: no group levels.
    const Diredoz::GxFieldArray& fields = layout.GetHorizontalFields();
    const std::size_t levels = fields ? fields->size() : 0;
    std::vector<GxFieldView> views;
    std::vector<std::map<int, std::string>> bucketValues(levels);  // order -> bucket value
    for (std::size_t level = 0; level < levels; ++level) {
        views.emplace_back((*fields)[level]);
        grid.rowFields.push_back((*fields)[level]->GetName());
        for (const Diredoz::GxBucketView& bucket : views.back().GetBuckets()) {
            bucketValues[level].emplace(bucket.GetOrder(), bucket.GetValue());
        }
    }

    std::vector<Entry> entries;
    if (const auto& left = layout.GetLeftPins()) {
        entries.reserve(left->size());
        for (const auto& pin : *left) {
            Entry entry{pin, pin->GetQualifiedName(false), {}, {}, {}, {}, {}};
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

    // Columns: the buckets of the top axis's first field, and which of their shown pins sit
    // on which net.
    const Diredoz::GxFieldArray top = layout.GetInstanceFields("");
    std::unordered_map<const Vxmodel::VxNetBase*, std::vector<std::pair<std::size_t, GxPin*>>>
        byNet;
    if (top && !top->empty()) {
        const GxFieldView columnField(top->front());
        grid.columnField = top->front()->GetName();
        for (const Diredoz::GxBucketView& bucket : columnField.GetBuckets()) {
            const std::size_t column = grid.columns.size();
            grid.columns.push_back(
                {bucket.GetValue(), bucket.GetOrder(), bucket.GetShownPins().size()});
            for (const auto& pin : bucket.GetShownPins()) {
                if (std::shared_ptr<Vxmodel::VxNetBase> net = pin->GetNet()) {
                    byNet[net.get()].emplace_back(column, pin.get());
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
                group->cells.resize(grid.columns.size());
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
        row->cells.resize(grid.columns.size());
        if (std::shared_ptr<Vxmodel::VxNetBase> net = entry.pin->GetNet()) {
            auto found = byNet.find(net.get());
            if (found != byNet.end()) {
                std::map<std::size_t, std::vector<std::string>> linked;
                for (const auto& [column, pin] : found->second) {
                    if (pin != entry.pin.get()) {
                        linked[column].push_back(pin->GetName());
                    }
                }
                for (auto& [column, names] : linked) {
                    std::sort(names.begin(), names.end());
                    std::string& text = row->cells[column];
                    for (const std::string& name : names) {
                        text += (text.empty() ? "" : " ") + name;
                    }
                }
            }
        }
        GxGridRow* parent = open.empty() ? nullptr : open.back().row;
        row->parent = parent;
        row->place = (parent ? parent->children : grid.rows).size();
        (parent ? parent->children : grid.rows).push_back(std::move(row));
        ++grid.pinRows;
    }
    return grid;
}

}  // namespace DiredozQt
