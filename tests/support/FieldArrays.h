// Test support: a field array as the kinds and the orders of its fields, for comparing arrays.
#pragma once

#include "layout/GxLayout.h"

#include <vector>

namespace DiredozTest {

using Kinds = std::vector<Diredoz::GxField::FieldType>;

inline Kinds KindsOf(const Diredoz::GxFieldArray& array) {
    Kinds kinds;
    for (const auto& field : *array) {
        kinds.push_back(field->GetType());
    }
    return kinds;
}

inline std::vector<int> OrdersOf(const Diredoz::GxFieldArray& array) {
    std::vector<int> orders;
    for (const auto& field : *array) {
        orders.push_back(field->GetOrder());
    }
    return orders;
}

}  // namespace DiredozTest
