// The AI controller's list: one instance per model, removals that keep the order, the frame walk
// that re-reads the count while scripts add and remove instances, disabled instances, copies and
// resource searches.
#include <gtest/gtest.h>

#include "EngineCore/HighLevel/AI/AIController.h"
#include "EngineCore/HighLevel/AI/AIInstance.h"
#include "tests/EngineCore/HighLevel/AI/AIInstanceTestSupport.h"

using namespace Velmora::EngineCore;
using namespace Velmora::Test;

namespace {

// The Lua callbacks below receive nothing but the Lua state, so the test hands them its controller
// through this global. It points to a local of the test body.
AIController* gController = nullptr;
AIModel* gLateModel = nullptr;

// Called from a script while RunOneFrame is walking the list, so the entries shift down under the
// walk. Returning 0 tells Lua there are no results.
int RemoveFirst(lua_State*) {
    gController->RemoveAIInstanceAt(0);
    return 0;
}
// Appends behind the instance that is running, so the walk in progress can still reach the new
// one.
int AddLate(lua_State*) {
    gController->AddAIInstance(gLateModel);
    return 0;
}

class AIControllerTest : public AIRuntimeFixture {
protected:
    // The controller was destroyed when the test body ended, so the globals are cleared before the
    // base fixture takes the runtime down.
    void TearDown() override {
        gController = nullptr;
        gLateModel = nullptr;
        AIRuntimeFixture::TearDown();
    }
    // A model whose onInit and onEnterFrame append "<name>init;" and "<name>;", then run extra.
    AIModel* FrameModel(const std::string& name, const std::string& extra = "") {
        AimModel aim;
        aim.aVariables = {NumberVariable("nValue", 1)};
        aim.aHandlers = {{"onInit", 0}, {"onEnterFrame", 0}};
        return MakeModel(name, aim,
                         {{"Handler_onInit", "function " + name + ".onInit ( )\n trace = trace .. '" + name +
                                                 "init;'\nend"},
                          {"Handler_onEnterFrame", "function " + name + ".onEnterFrame ( )\n trace = trace .. '" +
                                                       name + ";'\n" + extra + "\nend"}});
    }
    std::string Models(const AIController& controller) {
        std::string names;
        for (u32 i = 0; i < controller.GetAIInstanceCount(); ++i)
            names += std::string(controller.GetAIInstanceAt(i)->GetModel()->GetName().GetText()) + ";";
        return names;
    }
};

TEST_F(AIControllerTest, OneInstancePerModelInListOrder) {
    AIModel* a = FrameModel("A");
    AIModel* b = FrameModel("B");
    AIModel* c = FrameModel("C");
    AIController controller;
    EXPECT_EQ(controller.AddAIInstance(nullptr), nullptr);
    AIInstance* first = controller.AddAIInstance(a);
    ASSERT_NE(first, nullptr);
    EXPECT_TRUE(first->IsEnabled());
    // Adding does not initialise; that waits for the first frame.
    EXPECT_FALSE(first->IsInitialized());
    // A null model and a model already listed both give null, and the list stays as it was.
    EXPECT_EQ(controller.AddAIInstance(a), nullptr);
    controller.AddAIInstance(b);
    controller.AddAIInstance(c);
    EXPECT_EQ(Models(controller), "A;B;C;");
    EXPECT_EQ(controller.GetAIInstance(b), controller.GetAIInstanceAt(1));
    // Index 3 is one past the last of three entries and is ignored. Removing b a second time below
    // has no effect either.
    controller.RemoveAIInstanceAt(3);
    controller.RemoveAIInstance(b);
    EXPECT_EQ(Models(controller), "A;C;");
    controller.RemoveAIInstance(b);
    controller.RemoveAIInstanceAt(0);
    EXPECT_EQ(Models(controller), "C;");
    EXPECT_EQ(controller.GetAIInstance(a), nullptr);
}

TEST_F(AIControllerTest, FrameWalkFollowsRemovalsAndAdditionsMadeByScripts) {
    ASSERT_NE(StartGame(), nullptr);
    SetGlobalFunction("removeFirst", RemoveFirst);
    SetGlobalFunction("addLate", AddLate);
    AIModel* a = FrameModel("A");
    // The Lua global removed starts as nil, so the removal happens once. Without the guard B, by
    // then at index 0, would remove itself on the next frame.
    AIModel* b = FrameModel("B", "if not removed then removed = true removeFirst() end");
    AIModel* c = FrameModel("C", "if not added then added = true addLate() end");
    gLateModel = FrameModel("D");
    AIController controller;
    gController = &controller;
    for (AIModel* model : {a, b, c}) controller.AddAIInstance(model);
    // First frame: initialisation only.
    EXPECT_TRUE(controller.RunOneFrame(0.016f));
    EXPECT_EQ(TakeTrace(), "Ainit;Binit;Cinit;");
    // B removes A: C lands on B's index and misses this frame.
    EXPECT_TRUE(controller.RunOneFrame(0.016f));
    // A runs at index 0 and B at index 1. The list is then B, C with a count of 2, so the walk
    // ends at index 2 without C.
    EXPECT_EQ(TakeTrace(), "A;B;");
    EXPECT_EQ(Models(controller), "B;C;");
    // C appends D, which is initialised in the same walk.
    EXPECT_TRUE(controller.RunOneFrame(0.016f));
    // C raises the count from 2 to 3 while at index 1, so the walk goes on to D at index 2. D gets
    // its onInit here and its first onEnterFrame one frame later.
    EXPECT_EQ(TakeTrace(), "B;C;Dinit;");
    EXPECT_TRUE(controller.RunOneFrame(0.016f));
    EXPECT_EQ(TakeTrace(), "B;C;D;");
}

TEST_F(AIControllerTest, DisabledInstancesMissFramesAndActivationButNotReinitCopiesOrRecords) {
    ASSERT_NE(StartGame(), nullptr);
    AIController controller;
    AIInstance* a = controller.AddAIInstance(FrameModel("A"));
    AIInstance* b = controller.AddAIInstance(FrameModel("B"));
    // Disabled before the first frame, so b misses its initialisation as well.
    b->Enable(false);
    EXPECT_TRUE(controller.RunOneFrame(0));
    controller.OnObjectActivate();
    EXPECT_EQ(TakeTrace(), "Ainit;");
    EXPECT_FALSE(b->IsInitialized());
    b->Enable(true);
    controller.RunOneFrame(0);
    // Once enabled, b starts with its own first frame: it is initialised while a already runs
    // onEnterFrame.
    EXPECT_EQ(TakeTrace(), "A;Binit;");
    b->Enable(false);
    // Both were initialised by now, so the two checks below show that Reinit resets the disabled
    // instance too.
    EXPECT_TRUE(controller.Reinit());
    EXPECT_FALSE(a->IsInitialized());
    EXPECT_FALSE(b->IsInitialized());

    AIVariable value;
    value.SetNumberValue(5);
    b->GetInitialValues().Add(String("nValue"), value);
    // A state other than -1, together with the disabled flag, gives the copy something it must not
    // take over.
    b->SetCurrentState(3);
    AIController copy;
    // The copy starts with an unrelated model to show that Copy replaces the list instead of
    // adding to it.
    copy.AddAIInstance(FrameModel("C"));
    EXPECT_TRUE(copy.Copy(&controller));
    EXPECT_EQ(Models(copy), "A;B;");
    const AIInstance* copied = copy.GetAIInstanceAt(1);
    // Only the initial values travel: the copy starts as a new instance.
    EXPECT_TRUE(copied->IsEnabled());
    EXPECT_EQ(copied->GetCurrentState(), -1);
    ASSERT_EQ(copied->GetInitialValues().GetCount(), 1u);
    EXPECT_FLOAT_EQ(copied->GetInitialValues().GetValueAt(0).GetNumberValue(), 5.0f);
    // Copying from null fails, but it still empties the target: the old list is not kept.
    EXPECT_FALSE(copy.Copy(nullptr));
    EXPECT_EQ(copy.GetAIInstanceCount(), 0u);
    // Copying a controller onto itself must leave the list alone; clearing the target first would
    // lose the source.
    EXPECT_TRUE(controller.Copy(&controller));
    EXPECT_EQ(Models(controller), "A;B;");
}

TEST_F(AIControllerTest, ResourceSearchListsEachModelOnceWithItsScripts) {
    AIController controller;
    controller.AddAIInstance(FrameModel("A"));
    ResourceRefList resources;
    EXPECT_TRUE(controller.SearchReferencedResources(Resource::kTypeAIModel, resources, false));
    ASSERT_EQ(resources.GetCount(), 1u);
    EXPECT_EQ(resources[0], ResourceRef(Resource::kTypeAIModel, String("A")));
    // The result tells whether the list grew, so false means nothing new was found. The same list
    // is passed throughout and keeps its earlier entries.
    EXPECT_FALSE(controller.SearchReferencedResources(Resource::kTypeAIModel, resources, false));
    // The model is already listed, so true comes from the scripts: 1 + 2 gives the 3 entries
    // checked below.
    EXPECT_TRUE(controller.SearchReferencedResources(Resource::kTypeAll, resources, false));
    // The model, then its two handler scripts.
    EXPECT_EQ(resources.GetCount(), 3u);
    EXPECT_FALSE(controller.SearchReferencedResources(Resource::kTypeTexture, resources, false));
}

}  // namespace
