// What names from an input become in the outputs: valid UTF-8 always, control characters
// written out, cuts on character boundaries, and CSV cells that a spreadsheet keeps as text.
#include "SafeText.h"

#include <gtest/gtest.h>

#include <string>

namespace {

using namespace DiredozGrid;

TEST(SafeText, EachInvalidByteBecomesOneReplacementCharacter) {
    const std::string r = "\xEF\xBF\xBD";
    const struct {
        std::string in;
        std::string out;
    } cases[] = {
        {"plain", "plain"},
        {"caf\xC3\xA9 \xE2\x82\xAC \xF0\x9F\x98\x80", "caf\xC3\xA9 \xE2\x82\xAC \xF0\x9F\x98\x80"},
        {"a\x80z", "a" + r + "z"},                         // a stray continuation byte
        {"a\xC3", "a" + r},                                // cut short at the end
        {"\xE2\x82z", r + r + "z"},                        // cut short inside
        {"\xC0\xAF", r + r},                               // an overlong slash
        {"\xE0\x80\xAF", r + r + r},                       // an overlong slash in three bytes
        {"\xED\xA0\x80", r + r + r},                       // a surrogate
        {"\xF4\x90\x80\x80", r + r + r + r},               // past U+10FFFF
        {"\xF5\xFF", r + r},                               // bytes that never start a character
        {std::string("a\0b", 3), std::string("a\0b", 3)},  // a zero byte is valid UTF-8
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.in);
        EXPECT_EQ(ValidUtf8(c.in), c.out);
        EXPECT_EQ(ValidUtf8(ValidUtf8(c.in)), c.out);
    }
}

TEST(SafeText, ControlCharactersAreWrittenOutForATerminal) {
    EXPECT_EQ(Printable("\x1b[31mred\x1b[0m"), "\\x1b[31mred\\x1b[0m");
    EXPECT_EQ(Printable("a\nb\rc\td\x7f"), "a\\x0ab\\x0dc\\x09d\\x7f");
    EXPECT_EQ(Printable(std::string("nul\0", 4)), "nul\\x00");
    EXPECT_EQ(Printable("\xC2\x9B"
                        "2J"),
              "\\u009b2J");  // the one-character control sequence
    EXPECT_EQ(Printable("caf\xC3\xA9\xFF"), "caf\xC3\xA9\xEF\xBF\xBD");
}

TEST(SafeText, WidthsAndCutsCountCharactersNotBytes) {
    const std::string text = "\xC3\xA9t\xC3\xA9 \xE2\x82\xAC\xF0\x9F\x98\x80";  // "été €😀"
    EXPECT_EQ(Columns(text), 6u);
    EXPECT_EQ(FirstColumns(text, 0), "");
    EXPECT_EQ(FirstColumns(text, 1), "\xC3\xA9");
    EXPECT_EQ(FirstColumns(text, 5), "\xC3\xA9t\xC3\xA9 \xE2\x82\xAC");
    EXPECT_EQ(FirstColumns(text, 6), text);
    EXPECT_EQ(FirstColumns(text, 60), text);
}

TEST(SafeText, CsvCellsNeverRunAsFormulas) {
    const struct {
        std::string in;
        std::string out;
    } cases[] = {
        {"u1:clk", "u1:clk"},
        {"", ""},
        {"a,b", "\"a,b\""},
        {"say \"hi\"", "\"say \"\"hi\"\"\""},
        {"=HYPERLINK(\"x\")", "\"'=HYPERLINK(\"\"x\"\")\""},
        {"+1", "\"'+1\""},
        {"-1+2", "\"'-1+2\""},
        {"@SUM(A1)", "\"'@SUM(A1)\""},
        {"\tx", "\"'\tx\""},
        {"\r=1", "\"'\r=1\""},
        {"a\rb", "\"a\rb\""},  // a bare carriage return ends a line for some readers
        {"a\nb", "\"a\nb\""},
        {"a=b-c", "a=b-c"},  // only the first character makes a formula
        {"\xFF", "\xEF\xBF\xBD"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.in);
        EXPECT_EQ(CsvCell(c.in), c.out);
    }
}

TEST(SafeText, MiddleCutKeepsBothEndsOfALongName) {
    const struct {
        std::string in;
        std::size_t width;
        std::string out;
    } cases[] = {
        {"short", 8, "short"},
        {"exactly8", 8, "exactly8"},
        {"$flatten\\x_aq_biu_top.x_aq_dcache", 16, "$flatten~_dcache"},
        {"abcdefghij", 5, "ab~ij"},
        {"abcdefghij", 1, "~"},
        {"abcdefghij", 0, ""},
        {"\xC3\xA9\xC3\xA9\xC3\xA9\xC3\xA9\xC3\xA9", 4,
         "\xC3\xA9\xC3\xA9~\xC3\xA9"},  // é, never cut in two
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.in);
        EXPECT_EQ(MiddleCut(c.in, c.width), c.out);
        EXPECT_LE(Columns(MiddleCut(c.in, c.width)), c.width);
    }
}

}  // namespace
