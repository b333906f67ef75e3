// The least work any grouping of pin values must do, measured in the same run on the same
// texts as the workloads: a case-insensitive sort of the values, and a hash-intern of the
// values followed by a case-insensitive sort of the distinct ones.
#pragma once

#include <string>
#include <vector>

namespace DiredozBench {

/// Times of the two baselines, in nanoseconds.
struct BaselineTimes {
    double sortNs = 0;    // case-insensitive std::sort of every value
    double internNs = 0;  // hash-intern of every value, then sort of the distinct values

    BaselineTimes& operator+=(const BaselineTimes& other) {
        sortNs += other.sortNs;
        internNs += other.internNs;
        return *this;
    }
};

/// Median of five runs of each baseline over the values (letters folded as the grid folds
/// them: ASCII only).
BaselineTimes MeasureBaselines(const std::vector<std::string>& values);

/// The distinct values under the case-insensitive rule, in first-seen order.
std::vector<std::string> DistinctValues(const std::vector<std::string>& values);

}  // namespace DiredozBench
