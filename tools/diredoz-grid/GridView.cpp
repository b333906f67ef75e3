// Reads the grid of a layout: rows in grid order under group headers, columns, linked cells.
#include "GridView.h"

#include "layout/GxFieldView.h"
#include "model/GxPin.h"
#include "model/GxPinSet.h"

#include "VxNet.h"

#include <algorithm>
#include <map>
#include <unordered_map>

namespace DiredozGrid {

using Diredoz::GxField;
using Diredoz::GxFieldState;
using Diredoz::GxFieldView;
using Diredoz::GxPin;

namespace {

const char* StateName(GxFieldState state) {
    switch (state) {
    case GxFieldState::AllShown:
        return "all-shown";
    case GxFieldState::PartlyShown:
        return "partly-shown";
    default:
        return "some-hidden";
    }
}

FieldView ReadField(const GxFieldView& field) {
    FieldView view;
    view.name = field.GetField()->GetName();
    view.type = static_cast<int>(field.GetField()->GetType());
    view.order = field.GetField()->GetOrder();
    view.ascending = field.IsSortAscending();
    view.state = StateName(field.GetState());
    view.collapsedKeys.assign(field.GetCollapsedKeys().begin(), field.GetCollapsedKeys().end());
    for (const Diredoz::GxBucketView& bucket : field.GetBuckets()) {
        BucketView b;
        b.value = bucket.GetValue();
        b.order = bucket.GetOrder();
        b.pins = bucket.GetPins().size();
        b.shown = bucket.GetShownPins().size();
        b.enabled = bucket.IsEnabled();
        b.partlyEnabled = bucket.IsPartlyEnabled();
        view.buckets.push_back(std::move(b));
    }
    return view;
}

/// One left pin with what its row needs: its place across the fields and its values.
struct Entry {
    std::shared_ptr<GxPin> pin;
    std::string name;                   // qualified name, the tie-break
    std::vector<std::string> values;    // bucket value per field
    std::vector<std::string> displays;  // shown value per field
    std::vector<int> buckets;           // bucket order per field
    std::vector<bool> collapsed;        // the bucket is collapsed at this place, per field
};

}  // namespace

GridView BuildGridView(Diredoz::GxLayout& layout, const std::set<std::string>& collapse) {
    GridView grid;
    grid.layoutName = layout.GetName();
    grid.netView = layout.IsNetView();

    // A layout read back from a text without a horizontal array has none: no group levels.
    const Diredoz::GxFieldArray& fields = layout.GetHorizontalFields();
    const std::size_t levels = fields ? fields->size() : 0;

    // Each shown left pin gets its key, field by field; a collapsed bucket on the way marks
    // the level under which the pin is folded.
    std::vector<GxFieldView> views;
    for (std::size_t level = 0; level < levels; ++level) {
        views.emplace_back((*fields)[level]);
    }
    std::vector<Entry> entries;
    for (const auto& pin : *layout.GetLeftPins()) {
        Entry entry{pin, pin->GetQualifiedName(false), {}, {}, {}, {}};
        std::string path;
        for (std::size_t level = 0; level < levels; ++level) {
            GxFieldView& field = views[level];
            const std::string value = field.GetField()->GetPinValue(pin);
            const std::string key = GxFieldView::CollapseKey(path, value);
            if (collapse.count(value) != 0) {
                field.SetCollapsed(key, true);
            }
            entry.collapsed.push_back(field.IsCollapsed(key));
            entry.buckets.push_back(field.GetBucketOrder(value));
            entry.values.push_back(value);
            entry.displays.push_back(field.GetField()->GetDisplayValue(pin));
            path += (level == 0 ? "" : "/") + value;
        }
        entries.push_back(std::move(entry));
    }
    // Field by field in display order, then by name.
    std::sort(entries.begin(), entries.end(), [](const Entry& a, const Entry& b) {
        if (a.buckets != b.buckets) {
            return a.buckets < b.buckets;
        }
        return a.name < b.name;
    });

    for (const GxFieldView& field : views) {
        grid.rowFields.push_back(ReadField(field));
    }

    // Columns: the buckets of the top axis's first field, and which of their shown pins sit
    // on which net.
    Diredoz::GxFieldArray top = layout.GetInstanceFields("");
    std::unordered_map<const Vxmodel::VxNetBase*, std::vector<std::pair<std::size_t, GxPin*>>>
        byNet;
    if (top && !top->empty()) {
        const GxFieldView columnField(top->front());
        grid.columnField = ReadField(columnField);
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

    // Rows: a group header wherever a field's bucket changes, and the pins under them. Rows
    // under a collapsed group are marked folded; its header stands for them.
    std::vector<std::size_t> open;  // row index of the open group on each level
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
            RowView group;
            group.kind = RowView::Group;
            group.level = level;
            group.value = entry.values[level];
            group.display = entry.displays[level];
            group.collapsed = entry.collapsed[level];
            group.folded = !open.empty() &&
                           (grid.rows[open.back()].folded || grid.rows[open.back()].collapsed);
            open.push_back(grid.rows.size());
            grid.rows.push_back(std::move(group));
        }
        for (std::size_t row : open) {
            ++grid.rows[row].pins;
        }
        previous = &entry;
        RowView row;
        row.kind = RowView::Pin;
        row.level = levels;
        row.value = entry.name;
        row.pin = entry.pin;
        row.folded =
            !open.empty() && (grid.rows[open.back()].folded || grid.rows[open.back()].collapsed);
        std::map<std::size_t, std::vector<std::string>> linked;
        if (std::shared_ptr<Vxmodel::VxNetBase> net = row.pin->GetNet()) {
            auto found = byNet.find(net.get());
            if (found != byNet.end()) {
                for (const auto& [column, pin] : found->second) {
                    if (pin != row.pin.get()) {
                        linked[column].push_back(pin->GetName());
                    }
                }
            }
        }
        for (auto& [column, names] : linked) {
            std::sort(names.begin(), names.end());
            row.cells.push_back({column, std::move(names)});
        }
        if (row.folded) {
            ++grid.hiddenPins;
        } else {
            ++grid.pinRows;
        }
        grid.rows.push_back(std::move(row));
    }
    return grid;
}

}  // namespace DiredozGrid
