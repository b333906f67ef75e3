// The benchmark design generator: the same size gives the same design, and a design has the
// advertised shape (exact pin count, buses with slices, nets of about four pins, a few
// unconnected pins, mixed letter case).
#include "DesignGenerator.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cctype>
#include <fstream>
#include <map>
#include <sstream>
#include <string>

namespace {

using DiredozBench::FlatTable;
using DiredozBench::GenerateDesign;
using DiredozBench::ReadFlatTable;

bool MixesCase(const std::string& text) {
    const bool upper =
        std::any_of(text.begin(), text.end(), [](unsigned char c) { return std::isupper(c) != 0; });
    const bool lower =
        std::any_of(text.begin(), text.end(), [](unsigned char c) { return std::islower(c) != 0; });
    return upper && lower;
}

TEST(DesignGenerator, TheSameSizeGivesTheSameTable) {
    const FlatTable first = ReadFlatTable(*GenerateDesign(3000));
    const FlatTable second = ReadFlatTable(*GenerateDesign(3000));
    EXPECT_EQ(first.net, second.net);
    EXPECT_EQ(first.instance, second.instance);
    EXPECT_EQ(first.port, second.port);
    EXPECT_EQ(first.slice, second.slice);
    EXPECT_EQ(first.direction, second.direction);
    EXPECT_NE(first.net, ReadFlatTable(*GenerateDesign(3000, 2)).net);
}

TEST(DesignGenerator, MakesExactlyTheAskedNumberOfGridPins) {
    for (const std::size_t pins : {1u, 2u, 5u, 43u, 1000u, 10001u}) {
        SCOPED_TRACE(pins);
        const auto design = GenerateDesign(pins);
        EXPECT_EQ(design->pins, pins);
        EXPECT_EQ(ReadFlatTable(*design).size(), pins);
    }
}

TEST(DesignGenerator, HasTheAdvertisedShape) {
    const std::size_t pins = 20000;
    const auto design = GenerateDesign(pins);
    const FlatTable table = ReadFlatTable(*design);

    std::map<std::string, std::size_t> perNet;
    std::map<std::string, std::size_t> perInstance;
    std::size_t buses = 0;
    std::size_t slices = 0;
    for (std::size_t i = 0; i < table.size(); ++i) {
        ++perNet[table.net[i]];
        ++perInstance[table.instance[i]];
        buses += table.slice[i] == "[7:0]" ? 1 : 0;
        slices += table.slice[i] == "[7:4]" || table.slice[i] == "[3:0]" ? 1 : 0;
    }
    // One pin in eight is a bus (the last, shorter instance may hold fewer).
    EXPECT_NEAR(double(buses), double(pins / 8), 5.0);
    EXPECT_EQ(slices, 2 * buses);

    // Instances of 40 pins, and the top instance with its ports.
    EXPECT_EQ(perInstance.at("top"), pins / 1000);
    EXPECT_EQ(perInstance.size(), 1 + (pins - pins / 1000 + 39) / 40);

    // One pin in fifty is unconnected; three large nets hold one percent each; the others
    // hold four pins on average.
    const std::size_t unconnected = perNet.at("(unconnected)");
    EXPECT_EQ(unconnected, pins / 50);
    ASSERT_EQ(design->largeNets, 3u);
    for (std::size_t i = 0; i < design->largeNets; ++i) {
        EXPECT_EQ(perNet.at(design->nets[i]->GetName()), pins / 100);
    }
    const std::size_t ordinaryNets = perNet.size() - 1 - design->largeNets;
    const double average = double(pins - unconnected - 3 * pins / 100) / double(ordinaryNets);
    EXPECT_NEAR(average, 4.0, 0.05);
    EXPECT_EQ(design->nets.size(), perNet.size() - 1);

    const auto mixed = std::count_if(perNet.begin(), perNet.end(),
                                     [](const auto& entry) { return MixesCase(entry.first); });
    EXPECT_GT(mixed, static_cast<long>(perNet.size() / 2));
    EXPECT_TRUE(std::any_of(table.port.begin(), table.port.end(), MixesCase));
    EXPECT_TRUE(std::any_of(table.instance.begin(), table.instance.end(), MixesCase));
}

TEST(DesignGenerator, WritesTheTableAsJsonColumns) {
    FlatTable table;
    table.net = {"n\"1", "(unconnected)"};
    table.instance = {"U1", "top"};
    table.port = {"a", "b"};
    table.slice = {"[7:0]", ""};
    table.direction = {"input", "output"};
    const std::string path = testing::TempDir() + "/flat_table.json";
    DiredozBench::WriteFlatTable(path, table);
    std::ifstream file(path);
    std::stringstream text;
    text << file.rdbuf();
    EXPECT_EQ(text.str(), "{\"id\":[0,1],\n"
                          "\"net\":[\"n\\\"1\",\"(unconnected)\"],\n"
                          "\"instance\":[\"U1\",\"top\"],\n"
                          "\"port\":[\"a\",\"b\"],\n"
                          "\"slice\":[\"[7:0]\",\"\"],\n"
                          "\"direction\":[\"input\",\"output\"]}\n");
    EXPECT_THROW(DiredozBench::WriteFlatTable("/nonexistent-folder/t.json", table),
                 std::runtime_error);
}

}  // namespace
