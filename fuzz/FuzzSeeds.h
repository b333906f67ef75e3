// The seeds of a harness and fixed mutations of them, for the plain tests that replay them
// through the harnesses' entry functions in builds without libFuzzer.
#pragma once

#include <algorithm>
#include <cstddef>
#include <cstdint>
#include <dirent.h>
#include <fstream>
#include <iterator>
#include <string>
#include <utility>
#include <vector>

namespace FuzzSeeds {

/// The seeds in the folder, as (file name, text), in name order.
inline std::vector<std::pair<std::string, std::string>> Read(const std::string& folder) {
    std::vector<std::string> names;
    if (DIR* dir = opendir(folder.c_str())) {
        while (dirent* entry = readdir(dir)) {
            if (entry->d_name[0] != '.') {
                names.push_back(entry->d_name);
            }
        }
        closedir(dir);
    }
    std::sort(names.begin(), names.end());
    std::vector<std::pair<std::string, std::string>> seeds;
    for (const std::string& name : names) {
        std::ifstream in(folder + "/" + name, std::ios::binary);
        seeds.emplace_back(name, std::string(std::istreambuf_iterator<char>(in),
                                             std::istreambuf_iterator<char>()));
    }
    return seeds;
}

/// count fixed mutations of a seed: a bit flipped, a cut, one of the inserts put in, a
/// stretch removed or repeated, picked by a small generator that starts from state.
inline std::vector<std::string> Mutations(const std::string& seed, std::uint32_t state,
                                          const std::string& inserts, int count) {
    auto next = [&state]() {
        state ^= state << 13;
        state ^= state >> 17;
        state ^= state << 5;
        return state;
    };
    std::vector<std::string> out;
    for (int i = 0; i < count && !seed.empty(); ++i) {
        std::string text = seed;
        const std::size_t at = next() % text.size();
        switch (i % 5) {
        case 0:
            text[at] = static_cast<char>(text[at] ^ (1 << (next() % 8)));
            break;
        case 1:
            text.resize(at);
            break;
        case 2:
            text.insert(text.begin() + static_cast<std::ptrdiff_t>(at),
                        inserts[next() % inserts.size()]);
            break;
        case 3:
            text.erase(at, 1 + next() % 8);
            break;
        default:
            text.insert(at, text.substr(next() % text.size(), 1 + next() % 40));
            break;
        }
        out.push_back(std::move(text));
    }
    return out;
}

}  // namespace FuzzSeeds
