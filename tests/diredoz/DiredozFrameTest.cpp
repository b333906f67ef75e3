// The module's entry functions: initialisation count, build identity, extension link, identity.
#include "Diredoz.h"

#include "SysBuildIdentity.h"

#include <gtest/gtest.h>

namespace {

// The test program has already initialised the module. Its module handle is the handle its
// resources come from, and the version record's name points inside the module.
TEST(DiredozFrame, LoadingTheModuleInitialisedItWithItsOwnHandle) {
    EXPECT_GE(DiredozGetInitCount(), 1);
    const DiredozVersionInfo info = DiredozGetVersionInfo();
    ASSERT_NE(DiredozGetModuleHandle(), nullptr);
    // The version record's name lives in the module, so its address names the module.
    EXPECT_EQ(ModHandleOf(info.moduleName), DiredozGetModuleHandle());
    EXPECT_EQ(DiredozGetResourceHandle(), DiredozGetModuleHandle());
}

TEST(DiredozFrame, OnlyTheFirstInitRecordsTheBuildIdentity) {
    // Every existing user is released so the count reaches zero, and the build identity is reset,
    // so the next init behaves as the first one.
    const int users = DiredozGetInitCount();
    const ModHandle handle = DiredozGetModuleHandle();
    for (int i = 0; i < users; ++i) {
        DiredozExit();
    }
    ASSERT_EQ(DiredozGetInitCount(), 0);
    SysResetBuildIdentity();

    EXPECT_EQ(DiredozInit(handle), 0);
    EXPECT_EQ(DiredozGetInitCount(), 1);
    // The first init sets the build identity, raising the set count to the value checked here. The
    // second init leaves that count unchanged.
    EXPECT_EQ(SysBuildIdentitySetCount(), 10);
    EXPECT_EQ(SysGetBuildIdentity().program, "Diredoz");
    EXPECT_EQ(SysGetBuildIdentity().major, 0);

    EXPECT_EQ(DiredozInit(handle), 0);
    EXPECT_EQ(DiredozGetInitCount(), 2);
    EXPECT_EQ(SysBuildIdentitySetCount(), 10);

    DiredozExit();
    EXPECT_EQ(DiredozGetInitCount(), 1);
    DiredozExit();
    DiredozExit();  // one more than made: the count stays at zero
    EXPECT_EQ(DiredozGetInitCount(), 0);
    // The users released at the start are restored so later tests find the module as they left it.
    for (int i = 0; i < users; ++i) {
        DiredozInit(handle);
    }
}

TEST(DiredozFrame, ExtensionLinkIsMadeOnce) {
    const ModModuleState& state = ModGetModuleState();
    // The second call must not add a link: exactly one link carries the module's handle, and it is
    // found by the resource handle.
    DiredozInitExtensionDLL();
    DiredozInitExtensionDLL();
    std::size_t links = 0;
    for (const auto& each : state.GetLinks()) {
        links += each->GetModuleHandle() == DiredozGetModuleHandle() ? 1 : 0;
    }
    EXPECT_EQ(links, 1u);
    const ModExtensionLink* link = state.Find(DiredozGetResourceHandle());
    ASSERT_NE(link, nullptr);
    EXPECT_FALSE(link->IsSystemModule());
    EXPECT_EQ(link->GetResourceHandle(), DiredozGetModuleHandle());
}

TEST(DiredozFrame, LibrariesAndVersionRecord) {
    const int users = DiredozGetInitCount();
    // Initialising the libraries returns zero and does not count as another user of the module.
    EXPECT_EQ(DiredozInitLibraries(), 0);
    EXPECT_EQ(DiredozGetInitCount(), users);
    const DiredozVersionInfo info = DiredozGetVersionInfo();
    // The version record carries only the module name. Its version strings are empty and its
    // numbers are zero.
    EXPECT_STREQ(info.moduleName, "diredoz");
    EXPECT_STREQ(info.fileVersion, "");
    EXPECT_STREQ(info.productVersion, "");
    EXPECT_EQ(info.major + info.minor + info.patch + info.build, 0);
}

}  // namespace
