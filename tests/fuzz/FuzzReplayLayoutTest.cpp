// Replays the seeds of the layout harnesses and fixed mutations of them through the fuzz entry
// functions, so that builds without libFuzzer check the same oracles: texts we write read back
// the same, refused texts and batches change nothing, and edits leave the grid of a fresh load.
#include "FuzzSeeds.h"
#include "LayoutFuzzEntries.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cstdint>
#include <string>
#include <utility>
#include <vector>

namespace {

using Entry = LayoutFuzz::Outcome (*)(const std::uint8_t*, std::size_t);

/// The seeds of a harness by file name, in name order.
std::vector<std::pair<std::string, std::string>> Seeds(const std::string& harness) {
    return FuzzSeeds::Read(std::string(DIREDOZ_FUZZ_CORPUS) + "/" + harness);
}

/// Fixed mutations of a seed, with characters of the texts' own syntax to insert.
std::vector<std::string> Mutations(const std::string& seed, std::uint32_t salt, int count) {
    static const char kInserts[] = "<>/\"&;=_0123456789-:[] \n#\\";
    return FuzzSeeds::Mutations(seed, 2463534242u ^ (salt * 2654435761u),
                                std::string(kInserts, sizeof(kInserts) - 1), count);
}

LayoutFuzz::Outcome Feed(Entry entry, const std::string& text) {
    return entry(reinterpret_cast<const std::uint8_t*>(text.data()), text.size());
}

/// Every seed is accepted and holds the oracles; so does every mutation, accepted or not.
/// Answers how many mutations were refused, so that a test can see both paths were taken.
int Replay(const std::string& harness, Entry entry, int mutations) {
    const auto seeds = Seeds(harness);
    EXPECT_FALSE(seeds.empty()) << "no seeds for " << harness;
    int refused = 0;
    for (std::size_t s = 0; s < seeds.size(); ++s) {
        SCOPED_TRACE(harness + "/" + seeds[s].first);
        const LayoutFuzz::Outcome outcome = Feed(entry, seeds[s].second);
        EXPECT_TRUE(outcome.ok) << outcome.why;
        EXPECT_TRUE(outcome.accepted) << "the seed is refused";
        for (const std::string& text :
             Mutations(seeds[s].second, static_cast<std::uint32_t>(s), mutations)) {
            const LayoutFuzz::Outcome mutated = Feed(entry, text);
            EXPECT_TRUE(mutated.ok) << mutated.why << "\ninput:\n" << text;
            refused += mutated.accepted ? 0 : 1;
        }
    }
    return refused;
}

TEST(FuzzReplayLayout, LayoutTextSeedsReadBackTheSameAndBrokenOnesChangeNothing) {
    EXPECT_GT(Replay("layout_text_fuzz", LayoutFuzz::LayoutTextInput, 60), 0);
}

TEST(FuzzReplayLayout, HiddenPinTextSeedsHideTheSamePinsAgainAndBrokenOnesChangeNothing) {
    EXPECT_GT(Replay("hidden_pins_fuzz", LayoutFuzz::HiddenPinsInput, 60), 0);
}

TEST(FuzzReplayLayout, LayoutDocumentSeedsWriteBackTheSameAndBrokenOnesChangeNothing) {
    EXPECT_GT(Replay("layout_doc_fuzz", LayoutFuzz::LayoutDocInput, 40), 0);
}

TEST(FuzzReplayLayout, EditsSeedsGiveTheGridOfAFreshLoadAndRefusedBatchesChangeNothing) {
    EXPECT_GT(Replay("edits_fuzz", LayoutFuzz::EditsInput, 40), 0);
}

}  // namespace
