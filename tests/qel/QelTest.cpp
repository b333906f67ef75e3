// System services: assertion reports, filtered and plain prints, build identity.
#include "QelAssert.h"
#include "SysBuildIdentity.h"
#include "SysPrint.h"

#include <gtest/gtest.h>

namespace {

using Reports = std::vector<QelAssertionCapture::Report>;

// A capture collects every report made while it lives, in call order, as a source text and a line
// number; two reports here give two entries, the first made first.
TEST(QelAssertion, CaptureRecordsSourceAndLineInOrder) {
    QelAssertionCapture capture;
    QelDoAssertion("lib/a/src/A", 10);
    QelDoAssertion("lib/b/src/B", 20);
    EXPECT_EQ(capture.Reports(), (Reports{{"lib/a/src/A", 10}, {"lib/b/src/B", 20}}));
}

TEST(QelAssertion, InnermostCaptureReceivesThenOuterResumes) {
    QelAssertionCapture outer;
    {
        // Captures nest: while the inner one lives it alone receives reports, so the outer one
        // sees only the report made after the inner is destroyed.
        QelAssertionCapture inner;
        QelDoAssertion("inner", 1);
        EXPECT_EQ(inner.Reports(), (Reports{{"inner", 1}}));
    }
    QelDoAssertion("outer", 2);
    EXPECT_EQ(outer.Reports(), (Reports{{"outer", 2}}));
}

TEST(QelAssertion, UncapturedReportIsOneLineOnStandardErrorAndReturns) {
    // The count is compared relatively because the total carries over from earlier tests; with no
    // capture alive each report still adds one and returns to the caller.
    const unsigned long before = QelAssertionCount();
    testing::internal::CaptureStderr();
    QelDoAssertion("lib/x/src/X", 42);
    // A null source prints as "(unknown source)".
    QelDoAssertion(nullptr, 7);
    const std::string err = testing::internal::GetCapturedStderr();
    EXPECT_EQ(err, "assertion: lib/x/src/X, line 42\nassertion: (unknown source), line 7\n");
    EXPECT_EQ(QelAssertionCount(), before + 2);
}

// The expected sources keep the path from its last "lib/" on and drop the extension:
// "/home/lib/clone/lib/vxengine/ifc/VxengineCoreModel.h" gives
// "lib/vxengine/ifc/VxengineCoreModel". A dot in a directory such as "/a.b" is not an extension,
// and an empty path gives an empty source.
TEST(QelAssertion, ASourceIsTheFilesPathFromLibOnWithoutItsExtension) {
    const struct {
        const char* file;
        const char* source;
    } cases[] = {
        {"/work/x/lib/publ/src/PublPublisher.cpp", "lib/publ/src/PublPublisher"},
        {"/home/lib/clone/lib/vxengine/ifc/VxengineCoreModel.h",
         "lib/vxengine/ifc/VxengineCoreModel"},
        {"lib/qel/src/QelAssert.cpp", "lib/qel/src/QelAssert"},
        {"/a.b/lib/c/File", "lib/c/File"},
        {"", ""},
    };
    for (const auto& c : cases) {
        EXPECT_EQ(QelSourceOfFile(c.file), c.source) << c.file;
    }
    QelAssertionCapture capture;
    // The path is trimmed the same way before the report reaches the capture.
    QelDoAssertionAt("/src/lib/x/Y.cpp", 7);
    EXPECT_EQ(capture.Reports(), (std::vector<QelAssertionCapture::Report>{{"lib/x/Y", 7}}));
}

TEST(SysPrint, DebugCategoriesAreOffUntilTheHostSwitchesThemOn) {
    SysPrintCapture capture;
    // Debug categories start disabled, so this print leaves no entry at all.
    SysFilteredDebugPrintf("DIREDOZ", "hidden\n");
    EXPECT_TRUE(capture.Entries().empty());

    SysEnableDebugCategory("DIREDOZ", true);
    SysFilteredDebugPrintf("DIREDOZ", "shown\n");
    SysFilteredDebugPrintf("OTHER", "other\n");
    // An empty category passes, while "OTHER" stays filtered, so only "shown" and "uncategorised"
    // are recorded.
    SysFilteredDebugPrintf("", "uncategorised\n");
    SysEnableDebugCategory("DIREDOZ", false);
    SysFilteredDebugPrintf("DIREDOZ", "hidden again\n");

    // ASSERT stops here so the indexing below cannot go out of range.
    ASSERT_EQ(capture.Entries().size(), 2u);
    EXPECT_TRUE(capture.Entries()[0].debug);
    EXPECT_EQ(capture.Entries()[0].category, "DIREDOZ");
    EXPECT_EQ(capture.Text(), "shown\nuncategorised\n");
}

TEST(SysPrint, PlainPrintsAreCapturedOrWrittenToStandardOutput) {
    {
        SysPrintCapture capture;
        SysPrintf("one\n");
        ASSERT_EQ(capture.Entries().size(), 1u);
        EXPECT_FALSE(capture.Entries()[0].debug);
        EXPECT_EQ(capture.Text(), "one\n");
    }
    // Once the capture is gone, plain prints reach standard output.
    testing::internal::CaptureStdout();
    SysPrintf("two\n");
    EXPECT_EQ(testing::internal::GetCapturedStdout(), "two\n");
}

TEST(SysBuildIdentity, TheTenSettersRecordTheIdentityAndCanBeReset) {
    // The identity and its set count are shared process state, so the test resets first; each of
    // the ten setters adds one to the count.
    SysResetBuildIdentity();
    SysSetProgramName("prog");
    SysSetBuildView("view");
    SysSetBuildYear(2026);
    SysSetMajorVersion(1);
    SysSetMinorVersion(2);
    SysSetPatchVersion(3);
    SysSetCaptureNumber(4);
    SysSetBuildNumber(5);
    SysSetExternalReleaseName("ext");
    SysSetReleaseNameWithNumber("rel-5");
    const SysBuildIdentity& id = SysGetBuildIdentity();
    EXPECT_EQ(SysBuildIdentitySetCount(), 10);
    EXPECT_EQ(id.program, "prog");
    EXPECT_EQ(id.buildView, "view");
    EXPECT_EQ(id.buildYear, 2026);
    EXPECT_EQ((std::vector<int>{id.major, id.minor, id.patch, id.captureNumber, id.buildNumber}),
              (std::vector<int>{1, 2, 3, 4, 5}));
    EXPECT_EQ(id.externalReleaseName, "ext");
    EXPECT_EQ(id.releaseNameWithNumber, "rel-5");

    // A reset also returns the count to zero and the strings to empty.
    SysResetBuildIdentity();
    EXPECT_EQ(SysBuildIdentitySetCount(), 0);
    EXPECT_EQ(SysGetBuildIdentity().program, "");
}

}  // namespace
