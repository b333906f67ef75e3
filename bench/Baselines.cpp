// The two baselines: case-insensitive sort, and hash-intern plus sort of the distinct values.
#include "Baselines.h"

#include <benchmark/benchmark.h>

#include <algorithm>
#include <chrono>
#include <cstdint>
#include <unordered_map>

namespace DiredozBench {

namespace {

// Lowers only ASCII A to Z; every other byte, including those above 127, passes through and is
// compared as an unsigned value.
unsigned char Fold(char c) {
    return static_cast<unsigned char>(c >= 'A' && c <= 'Z' ? c - 'A' + 'a' : c);
}

// Compares folded bytes up to the shorter length, and when one is a prefix of the other the
// shorter sorts first, so "ab" sorts before "ABC" while "Ab" and "aB" are equivalent.
bool LessNoCase(const std::string& a, const std::string& b) {
    const std::size_t common = std::min(a.size(), b.size());
    for (std::size_t i = 0; i < common; ++i) {
        const unsigned char ca = Fold(a[i]);
        const unsigned char cb = Fold(b[i]);
        if (ca != cb) {
            return ca < cb;
        }
    }
    return a.size() < b.size();
}

// Hashes the folded bytes, so any two strings EqualNoCase accepts get the same hash, as the map
// requires.
struct HashNoCase {
    std::size_t operator()(const std::string& text) const {
        std::uint64_t hash = 1469598103934665603ull;  // FNV-1a
        for (const char c : text) {
            hash = (hash ^ Fold(c)) * 1099511628211ull;
        }
        return static_cast<std::size_t>(hash);
    }
};

struct EqualNoCase {
    bool operator()(const std::string& a, const std::string& b) const {
        if (a.size() != b.size()) {
            return false;
        }
        for (std::size_t i = 0; i < a.size(); ++i) {
            if (Fold(a[i]) != Fold(b[i])) {
                return false;
            }
        }
        return true;
    }
};

using InternMap = std::unordered_map<std::string, std::uint32_t, HashNoCase, EqualNoCase>;

// With the five runs MeasureBaselines passes, index 2 of the sorted times is the middle one.
double Median(std::vector<double> runs) {
    std::sort(runs.begin(), runs.end());
    return runs[runs.size() / 2];
}

double ElapsedNs(std::chrono::steady_clock::time_point start) {
    return std::chrono::duration<double, std::nano>(std::chrono::steady_clock::now() - start)
        .count();
}

}  // namespace

BaselineTimes MeasureBaselines(const std::vector<std::string>& values) {
    constexpr int kRuns = 5;
    std::vector<double> sortRuns;
    std::vector<double> internRuns;
    for (int run = 0; run < kRuns; ++run) {
        // The copy is made before the clock starts, so only the sort is timed.
        std::vector<std::string> copy(values);
        auto start = std::chrono::steady_clock::now();
        std::sort(copy.begin(), copy.end(), LessNoCase);
        benchmark::DoNotOptimize(copy.data());
        sortRuns.push_back(ElapsedNs(start));

        start = std::chrono::steady_clock::now();
        InternMap interned;
        for (const std::string& value : values) {
            // try_emplace keeps the first spelling of each value, and ids follow first-seen order.
            interned.try_emplace(value, static_cast<std::uint32_t>(interned.size()));
        }
        // Pointers into the map's nodes stay valid while interned lives, so the distinct strings
        // are sorted without being copied.
        std::vector<const std::string*> distinct;
        distinct.reserve(interned.size());
        for (const auto& entry : interned) {
            distinct.push_back(&entry.first);
        }
        std::sort(distinct.begin(), distinct.end(),
                  [](const std::string* a, const std::string* b) { return LessNoCase(*a, *b); });
        benchmark::DoNotOptimize(distinct.data());
        internRuns.push_back(ElapsedNs(start));
    }
    return BaselineTimes{Median(sortRuns), Median(internRuns)};
}

std::vector<std::string> DistinctValues(const std::vector<std::string>& values) {
    InternMap seen;
    std::vector<std::string> distinct;
    for (const std::string& value : values) {
        // second is true only for the first value of each case-insensitive class, so "Clk"
        // followed by "clk" keeps just "Clk".
        if (seen.try_emplace(value, 0).second) {
            distinct.push_back(value);
        }
    }
    return distinct;
}

}  // namespace DiredozBench
