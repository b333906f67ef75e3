// The named reports: each identity is its own, and each names a file of the library, so that a
// report points a reader at the code that made it.
#include "GxReports.h"

#include <gtest/gtest.h>

#include <fstream>
#include <set>
#include <string>
#include <utility>

namespace {

using Diredoz::GxReport;

bool FileExists(const std::string& path) {
    return std::ifstream(path).good();
}

TEST(GxReports, NoTwoNamedReportsShareAnIdentityAndEachNamesALibraryFile) {
    std::set<std::pair<std::string, int>> seen;
    for (const GxReport* report : Diredoz::GxReports::kAll) {
        SCOPED_TRACE(std::string(report->source) + ", line " + std::to_string(report->line));
        EXPECT_TRUE(seen.emplace(report->source, report->line).second) << "shared identity";
        const std::string base = std::string(DIREDOZ_SOURCE_DIR) + "/" + report->source;
        EXPECT_TRUE(FileExists(base + ".cpp") || FileExists(base + ".h")) << "no such file";
        EXPECT_GT(report->line, 0);
    }
}

TEST(GxReports, AReportMadeHereIsNamedAfterThisFile) {
    QelAssertionCapture capture;
    QEL_REPORT();
    const int line = __LINE__ - 1;
    Diredoz::Report(Diredoz::GxReports::kLayoutReloadDiffers);
    ASSERT_EQ(capture.Reports().size(), 2u);
    // Named after this file, less the extension.
    const std::string& source = capture.Reports()[0].first;
    const std::string tail = "/tests/diredoz/GxReportsTest";
    ASSERT_GE(source.size(), tail.size());
    EXPECT_EQ(source.substr(source.size() - tail.size()), tail);
    EXPECT_EQ(capture.Reports()[0].second, line);
    EXPECT_EQ(capture.Reports()[1],
              (QelAssertionCapture::Report{"lib/diredoz/src/layout/GxLayout", 1110}));
}

}  // namespace
