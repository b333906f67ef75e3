// Engine core: models found or created by type, and the shared design-event publisher.
#include "QelAssert.h"
#include "VxengineCoreModel.h"

#include <gtest/gtest.h>

namespace {

// Test model that counts its Initialize calls and records whether its link to the engine core was
// already set when Initialize ran.
class CountingModel : public VxengineCoreModel<CountingModel> {
public:
    void Initialize() override {
        ++initializeCalls;
        // expired() is false only while the core is alive and linked, so true here means GetModel
        // linked the model before initialising it.
        coreAtInitialize = !GetEngineCore().expired();
    }
    int initializeCalls = 0;
    bool coreAtInitialize = false;
};

TEST(VxengineCoreModel, GetModelCreatesRegistersAndInitialisesOnce) {
    auto core = std::make_shared<VxengineCore>();
    auto first = CountingModel::GetModel(core);
    ASSERT_TRUE(first);
    EXPECT_EQ(first->initializeCalls, 1);
    EXPECT_TRUE(first->coreAtInitialize);
    // The model is filed under typeid(CountingModel).name(), so a lookup by that string returns
    // the object GetModel created.
    EXPECT_EQ(core->GetModel(typeid(CountingModel).name()), first);

    // The second call finds the filed model instead of creating one, and Initialize does not run
    // again.
    auto second = CountingModel::GetModel(core);
    EXPECT_EQ(second, first);
    EXPECT_EQ(second->initializeCalls, 1);
}

TEST(VxengineCoreModel, GoneCoreIsReportedAndGivesNoModel) {
    std::weak_ptr<VxengineCore> gone;
    {
        auto core = std::make_shared<VxengineCore>();
        // The core dies at the end of the block, leaving gone expired.
        gone = core;
    }
    // Collects the assertion reports raised while it lives, so they can be compared below.
    QelAssertionCapture capture;
    EXPECT_FALSE(CountingModel::GetModel(gone));
    // Exactly one report is expected, coming from the core-model source.
    EXPECT_EQ(capture.Reports(), (std::vector<QelAssertionCapture::Report>{
                                     {"lib/vxengine/ifc/VxengineCoreModel", 64}}));
}

TEST(VxengineCore, ModelsByNameAndOnePublisherWithBatchEvents) {
    auto core = std::make_shared<VxengineCore>();
    // An unknown name gives an empty pointer, not an error.
    EXPECT_FALSE(core->GetModel("missing"));
    auto model = std::make_shared<CountingModel>();
    core->SetModel("m", model);
    EXPECT_EQ(core->GetModel("m"), model);
    auto replacement = std::make_shared<CountingModel>();
    // Setting a name already in use replaces its model.
    core->SetModel("m", replacement);
    EXPECT_EQ(core->GetModel("m"), replacement);

    ASSERT_TRUE(core->GetPublisher());
    // The publisher is made once, and every call returns that same object.
    EXPECT_EQ(core->GetPublisher(), core->GetPublisher());
    EXPECT_TRUE(core->GetPublisher()->GetBeginEvent());
    EXPECT_TRUE(core->GetPublisher()->GetEndEvent());
    EXPECT_NE(core->GetPublisher()->GetBeginEvent(), core->GetPublisher()->GetEndEvent());
}

}  // namespace
