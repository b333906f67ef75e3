// Design input and output: the closest known name to a mistyped one, by edits without regard to
// letter case.
#include "NameSuggest.h"

#include <algorithm>
#include <cctype>
#include <limits>

namespace Designio {

namespace {

std::string Lower(std::string text) {
    std::transform(text.begin(), text.end(), text.begin(),
                   [](unsigned char c) { return static_cast<char>(std::tolower(c)); });
    return text;
}

/// Edits from a to b: insertions, deletions, changes and swaps of two neighbours. Stops early
/// (answering limit + 1) once no path can stay within limit.
std::size_t Distance(const std::string& a, const std::string& b, std::size_t limit) {
    const std::size_t n = a.size();
    const std::size_t m = b.size();
    if ((n > m ? n - m : m - n) > limit) {
        return limit + 1;
    }
    std::vector<std::size_t> before(m + 1), previous(m + 1), current(m + 1);
    for (std::size_t j = 0; j <= m; ++j) {
        previous[j] = j;
    }
    for (std::size_t i = 1; i <= n; ++i) {
        current[0] = i;
        std::size_t best = current[0];
        for (std::size_t j = 1; j <= m; ++j) {
            const std::size_t change = a[i - 1] == b[j - 1] ? 0 : 1;
            current[j] = std::min({previous[j] + 1, current[j - 1] + 1, previous[j - 1] + change});
            if (i > 1 && j > 1 && a[i - 1] == b[j - 2] && a[i - 2] == b[j - 1]) {
                current[j] = std::min(current[j], before[j - 2] + 1);
            }
            best = std::min(best, current[j]);
        }
        if (best > limit) {
            return limit + 1;
        }
        before.swap(previous);
        previous.swap(current);
    }
    return previous[m];
}

}  // namespace

std::string SuggestName(const std::string& given, const std::vector<std::string>& known) {
    const std::string lower = Lower(given);
    if (lower.empty()) {
        return std::string();
    }
    const std::size_t limit = lower.size() / 3;  // a name of one or two letters: no edit
    std::string best;
    std::size_t bestDistance = std::numeric_limits<std::size_t>::max();
    std::vector<const std::string*> prefixed;
    for (const std::string& name : known) {
        const std::string candidate = Lower(name);
        if (candidate == lower) {
            return name;
        }
        if (candidate.compare(0, lower.size(), lower) == 0) {
            prefixed.push_back(&name);
        }
        const std::size_t distance = Distance(lower, candidate, limit);
        if (distance <= limit && distance < bestDistance) {
            best = name;
            bestDistance = distance;
        }
    }
    if (best.empty() && prefixed.size() == 1) {
        best = *prefixed.front();
    }
    return best;
}

std::string DidYouMean(const std::string& given, const std::vector<std::string>& known) {
    const std::string name = SuggestName(given, known);
    return name.empty() ? std::string() : " (did you mean '" + name + "'?)";
}

}  // namespace Designio
