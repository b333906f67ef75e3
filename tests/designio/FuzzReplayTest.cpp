// Replays the fuzz seeds and fixed mutations of them through the fuzz entry functions, so that
// sanitizer builds without libFuzzer catch crashes, leaks and designs that do not write back.
#include "FuzzEntries.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cstdint>
#include <dirent.h>
#include <fstream>
#include <sstream>
#include <string>
#include <vector>

namespace {

std::vector<std::string> Seeds(const std::string& harness) {
    const std::string folder = std::string(DIREDOZ_FUZZ_CORPUS) + "/" + harness;
    std::vector<std::string> names;
    if (DIR* dir = opendir(folder.c_str())) {
        while (dirent* entry = readdir(dir)) {
            if (entry->d_name[0] != '.') {
                names.push_back(folder + "/" + entry->d_name);
            }
        }
        closedir(dir);
    }
    std::sort(names.begin(), names.end());
    std::vector<std::string> seeds;
    for (const std::string& name : names) {
        std::ifstream in(name, std::ios::binary);
        std::ostringstream text;
        text << in.rdbuf();
        seeds.push_back(text.str());
    }
    return seeds;
}

/// Fixed mutations of a seed: bit flips, truncations, inserted and removed bytes, and a
/// repeated stretch, picked by a small fixed generator.
std::vector<std::string> Mutations(const std::string& seed, std::uint32_t salt, int count) {
    static const char kInserts[] = "{}[]\",:0-9e\\\x00\xff";
    std::uint32_t state = 2463534242u ^ salt;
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
                        kInserts[next() % (sizeof(kInserts) - 1)]);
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

bool Feed(bool (*entry)(const std::uint8_t*, std::size_t), const std::string& text) {
    return entry(reinterpret_cast<const std::uint8_t*>(text.data()), text.size());
}

TEST(FuzzReplay, DesignFileSeedsLoadAndTheirMutationsNeverBreakTheReader) {
    const std::vector<std::string> seeds = Seeds("design_file_fuzz");
    ASSERT_FALSE(seeds.empty());
    for (std::size_t s = 0; s < seeds.size(); ++s) {
        SCOPED_TRACE("seed " + std::to_string(s));
        auto model = std::make_shared<Vxmodel::VxModel>();
        Designio::LoadOptions quiet;
        quiet.progress = nullptr;
        EXPECT_NO_THROW(Designio::ReadDesignText(seeds[s], "seed", *model, quiet));
        EXPECT_TRUE(Feed(DesignioFuzz::DesignFileInput, seeds[s]));
        for (const std::string& text : Mutations(seeds[s], static_cast<std::uint32_t>(s), 150)) {
            EXPECT_TRUE(Feed(DesignioFuzz::DesignFileInput, text)) << text;
        }
    }
}

TEST(FuzzReplay, NetlistSeedsLoadAndTheirMutationsNeverBreakTheImporter) {
    const std::vector<std::string> seeds = Seeds("netlist_fuzz");
    ASSERT_FALSE(seeds.empty());
    for (std::size_t s = 0; s < seeds.size(); ++s) {
        SCOPED_TRACE("seed " + std::to_string(s));
        auto model = std::make_shared<Vxmodel::VxModel>();
        Designio::NetlistOptions quiet;
        quiet.progress = nullptr;
        EXPECT_NO_THROW(Designio::ImportNetlistText(seeds[s], "seed", "", *model, quiet));
        EXPECT_TRUE(Feed(DesignioFuzz::NetlistInput, seeds[s]));
        for (const std::string& text : Mutations(seeds[s], static_cast<std::uint32_t>(s), 150)) {
            EXPECT_TRUE(Feed(DesignioFuzz::NetlistInput, text)) << text;
        }
    }
}

}  // namespace
