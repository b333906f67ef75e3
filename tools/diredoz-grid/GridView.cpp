// Reads the grid of a layout through the library's projection, after the host's collapses.
#include "GridView.h"

#include "layout/GxFieldView.h"
#include "model/GxPin.h"
#include "model/GxPinSet.h"

#include <stdexcept>

namespace DiredozGrid {

using Diredoz::GxFieldState;
using Diredoz::GxFieldView;

namespace {

const char* StateName(GxFieldState state) {
    switch (state) {
    case GxFieldState::AllShown:
        return "all-shown";
    case GxFieldState::PartlyShown:
        return "partly-shown";
    // Every state other than the two above is reported as "some-hidden".
    default:
        return "some-hidden";
    }
}

FieldView ReadField(const GxFieldView& field) {
    FieldView view;
    view.name = field.GetField()->GetName();
    // The type is kept as the numeric value of the library's enum, not as a name.
    view.type = static_cast<int>(field.GetField()->GetType());
    view.order = field.GetField()->GetOrder();
    view.ascending = field.IsSortAscending();
    view.state = StateName(field.GetState());
    view.collapsedKeys.assign(field.GetCollapsedKeys().begin(), field.GetCollapsedKeys().end());
    for (const Diredoz::GxBucketView& bucket : field.GetBuckets()) {
        BucketView b;
        b.value = bucket.GetValue();
        b.order = bucket.GetOrder();
        // pins counts every pin in the bucket and shown counts only the pins that are still shown.
        b.pins = bucket.GetPins().size();
        b.shown = bucket.GetShownPins().size();
        b.enabled = bucket.IsEnabled();
        b.partlyEnabled = bucket.IsPartlyEnabled();
        view.buckets.push_back(std::move(b));
    }
    return view;
}

/// Collapses each value of collapse at every place where a left pin carries it; answers the
/// values that no pin carries.
std::set<std::string> Collapse(Diredoz::GxLayout& layout, const std::set<std::string>& collapse) {
    // The set starts with every requested value and loses each one that is found. An empty
    // request, no horizontal fields or no left pins returns the whole request unchanged.
    std::set<std::string> missing = collapse;
    const Diredoz::GxFieldArray& fields = layout.GetHorizontalFields();
    if (collapse.empty() || !fields || !layout.GetLeftPins()) {
        return missing;
    }
    // The views are built once, outside the pin loop, so collapses set for one pin stay in place
    // while the later pins are read.
    std::vector<GxFieldView> views(fields->begin(), fields->end());
    for (const auto& pin : *layout.GetLeftPins()) {
        std::string path;
        for (std::size_t level = 0; level < views.size(); ++level) {
            const std::string value = views[level].GetField()->GetPinValue(pin);
            if (collapse.count(value) != 0) {
                views[level].SetCollapsed(GxFieldView::CollapseKey(path, value), true);
                missing.erase(value);
            }
            // The key path is made from the values at the levels above. For values "top" then
            // "u1", level 0 is keyed under "", level 1 under "top" and level 2 under "top/u1".
            path += (level == 0 ? "" : "/") + value;
        }
    }
    return missing;
}

}  // namespace

GridView BuildGridView(Diredoz::GxLayout& layout, const std::set<std::string>& collapse) {
    // The collapses are applied before the fields and the projection are read, so both already
    // show them. An unknown value throws and names the first missing value in sorted order.
    const std::set<std::string> missing = Collapse(layout, collapse);
    if (!missing.empty()) {
        throw std::invalid_argument("--collapse " + *missing.begin() + ": no group has this value");
    }
    GridView grid;
    grid.netView = layout.IsNetView();
    if (const Diredoz::GxFieldArray& fields = layout.GetHorizontalFields()) {
        for (const auto& field : *fields) {
            grid.rowFields.push_back(ReadField(GxFieldView(field)));
        }
    }
    // Only the first instance field of the top level becomes the column field; with none,
    // columnField keeps its default.
    const Diredoz::GxFieldArray top = layout.GetInstanceFields("");
    if (top && !top->empty()) {
        grid.columnField = ReadField(GxFieldView(top->front()));
    }
    grid.projection = Diredoz::GxGridProjection::Build(layout);
    // The rows are pointers into grid.projection's rows and keep the order ForEachRow visits them
    // in.
    grid.projection.ForEachRow(
        [&grid](const Diredoz::GxGridRow& row) { grid.rows.push_back(&row); });
    return grid;
}

}  // namespace DiredozGrid
