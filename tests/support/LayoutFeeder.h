// Test support: the library's grid client feeding layouts as an editor does, and texts of a
// layout's buckets that compare layouts regardless of (or including) their display order.
#pragma once

#include "filter/GxFilter.h"
#include "filter/GxFilterValue.h"
#include "filter/GxFilterValueBag.h"
#include "layout/GxGridClient.h"
#include "layout/GxLayout.h"
#include "support/GridRecorder.h"

#include <map>
#include <memory>
#include <string>
#include <vector>

namespace DiredozTest {

/// The library's grid client following the given layouts (which it does not feed at once).
class LayoutFeeder : public Diredoz::GxGridClient {
public:
    LayoutFeeder(std::shared_ptr<Diredoz::DiRedoz> grid,
                 std::vector<std::shared_ptr<Diredoz::GxLayout>> layouts)
        : GxGridClient(std::move(grid)) {
        for (auto& layout : layouts) {
            AddLayout(std::move(layout), false);
        }
    }
};

/// A field's buckets by name: "name[pins|shown]" with the qualified pin names, in name order.
inline std::string Buckets(const std::shared_ptr<Diredoz::GxField>& field) {
    std::map<std::string, std::string> byName;
    auto bag = field->GetFilter()->GetValueMap();
    for (auto it = bag->begin_by_order(); it != bag->end_by_order(); ++it) {
        const auto& bucket = *it;
        byName[bucket->GetName()] =
            "[" + Names(*bucket->GetRefPins()) + "|" + Names(*bucket->GetShowPins()) + "]";
    }
    std::string text;
    for (const auto& entry : byName) {
        text += (text.empty() ? "" : " ") + entry.first + entry.second;
    }
    return text;
}

/// The buckets of every field of both axes of a layout, one line per field.
inline std::string AllBuckets(Diredoz::GxLayout& layout) {
    std::string text;
    for (const auto& field : *layout.GetHorizontalFields()) {
        text += "left " + field->GetName() + ": " + Buckets(field) + "\n";
    }
    for (const auto& field : *layout.GetInstanceFields("")) {
        text += "top " + field->GetName() + ": " + Buckets(field) + "\n";
    }
    return text;
}

/// The fields of both axes of a layout: the rows, then the top axis's array.
inline std::vector<std::shared_ptr<Diredoz::GxField>> AxisFields(Diredoz::GxLayout& layout) {
    std::vector<std::shared_ptr<Diredoz::GxField>> fields(layout.GetHorizontalFields()->begin(),
                                                          layout.GetHorizontalFields()->end());
    const auto top = layout.GetInstanceFields("");
    fields.insert(fields.end(), top->begin(), top->end());
    return fields;
}

/// The first field (if any) of the layout whose buckets are not numbered 0, 1, 2, ... along
/// their display sequence, with its sequence, or "" when every field's are.
inline std::string UnnumberedField(Diredoz::GxLayout& layout) {
    for (const auto& field : AxisFields(layout)) {
        auto bag = field->GetFilter()->GetValueMap();
        int expected = 0;
        std::string sequence;
        bool dense = true;
        for (auto it = bag->begin_by_order(); it != bag->end_by_order(); ++it) {
            sequence += " " + (*it)->GetName() + "=" + std::to_string((*it)->GetOrder());
            dense = dense && (*it)->GetOrder() == expected++;
        }
        if (!dense) {
            return field->GetName() + ":" + sequence;
        }
    }
    return "";
}

/// Every field of both axes as its buckets along the display sequence, each with its order
/// number: compares layouts including their display order.
inline std::string Sequences(Diredoz::GxLayout& layout) {
    std::string text;
    for (const auto& field : AxisFields(layout)) {
        auto bag = field->GetFilter()->GetValueMap();
        text += field->GetName() + ":";
        for (auto it = bag->begin_by_order(); it != bag->end_by_order(); ++it) {
            text += " " + std::to_string((*it)->GetOrder()) + "." + (*it)->GetName();
        }
        text += "\n";
    }
    return text;
}

/// Sorts every field of both axes.
inline void SortAxes(Diredoz::GxLayout& layout, bool ascending) {
    for (const auto& field : AxisFields(layout)) {
        field->GetFilter()->Sort(ascending);
    }
}

}  // namespace DiredozTest
