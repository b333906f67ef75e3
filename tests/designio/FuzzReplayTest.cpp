// Replays the fuzz seeds and fixed mutations of them through the fuzz entry functions, so that
// sanitizer builds without libFuzzer catch crashes, leaks and designs that do not write back.
#include "FuzzEntries.h"
#include "FuzzSeeds.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cstdint>
#include <string>
#include <vector>

namespace {

std::vector<std::string> Seeds(const std::string& harness) {
    std::vector<std::string> seeds;
    for (auto& seed : FuzzSeeds::Read(std::string(DIREDOZ_FUZZ_CORPUS) + "/" + harness)) {
        seeds.push_back(std::move(seed.second));
    }
    return seeds;
}

/// Fixed mutations of a seed, with characters of JSON's own syntax (and bytes it refuses) to
/// insert.
std::vector<std::string> Mutations(const std::string& seed, std::uint32_t salt, int count) {
    static const char kInserts[] = "{}[]\",:0-9e\\\x00\xff";
    return FuzzSeeds::Mutations(seed, 2463534242u ^ salt,
                                std::string(kInserts, sizeof(kInserts) - 1), count);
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
