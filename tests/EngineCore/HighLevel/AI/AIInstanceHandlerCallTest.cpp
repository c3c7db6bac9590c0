// Handler calls through the names the runtime keeps per model: they follow the model's handler
// table as it is edited, reloaded and renamed, and a new Lua state; they read the model's table as
// scripts leave it (functions replaced or removed, the table replaced, metamethods) at every call,
// with or without arguments; they find a handler by its name's text and a model in the state of
// each game; and an instance may be removed by its own handler.
#include <gtest/gtest.h>

#include <cstring>

#include "EngineCore/HighLevel/AI/AIController.h"
#include "EngineCore/HighLevel/AI/AIInstance.h"
#include "tests/EngineCore/HighLevel/AI/AIInstanceTestSupport.h"

using namespace Velmora::EngineCore;
using namespace Velmora::Test;

namespace {

AIController* gHandlerController = nullptr;

int HandlerRemoveFirst(lua_State*) {
    gHandlerController->RemoveAIInstanceAt(0);
    return 0;
}

// A handler of M that appends text to the trace.
AICode TracedHandler(const std::string& name, const std::string& text) {
    return {"Handler_" + name, "function M." + name + " ( )\n trace = trace .. '" + text + "'\nend"};
}

AimModel HandlersModel(const std::vector<std::string>& names) {
    AimModel aim;
    for (const std::string& name : names) aim.aHandlers.push_back({name, 0});
    return aim;
}

class AIInstanceHandlerCallTest : public AIRuntimeFixture {
protected:
    void TearDown() override {
        gHandlerController = nullptr;
        AIRuntimeFixture::TearDown();
    }
    // M with the handlers named, each tracing its name's last letter and ';'; onC has code but is
    // left out of the model's file until a test writes it again.
    AIModel* MakeTracedModel(const std::vector<std::string>& names) {
        return MakeModel("M", HandlersModel(names),
                         {TracedHandler("onA", "A;"), TracedHandler("onB", "B;"), TracedHandler("onC", "C;")});
    }
    // Calls the handler and returns the trace it left, with "!" in front when the call failed.
    std::string Call(AIInstance& instance, const char* name, u8 count = 0, const AIVariable* arguments = nullptr) {
        const bool called = instance.CallHandler(name, count, arguments);
        return (called ? "" : "!") + TakeTrace();
    }
};

TEST_F(AIInstanceHandlerCallTest, CallsFollowTheHandlerTableThroughEditsReloadsRenamesAndANewState) {
    ASSERT_NE(StartGame(), nullptr);
    AIModel* model = MakeTracedModel({"onA", "onB"});
    ASSERT_NE(model, nullptr);
    AIInstance instance;
    instance.SetModel(model);
    EXPECT_EQ(Call(instance, "onB"), "B;");
    EXPECT_EQ(Call(instance, "onA"), "A;");

    // onB moves to the first place of the table.
    model->RemoveHandler(String("onA"));
    EXPECT_EQ(Call(instance, "onB"), "B;");
    EXPECT_EQ(Call(instance, "onA"), "!");

    // Reloaded with a third handler; the model's chunks ran at its registration already, so onC
    // is called once a script defines it.
    oFolder.WriteFile("Resources/AIModels/M.aim", AsString(AimFile(HandlersModel({"onA", "onB", "onC"}), 10)));
    ASSERT_TRUE(model->Reload());
    EXPECT_EQ(Call(instance, "onC"), "!");
    ASSERT_TRUE(Run("function M.onC ( ) trace = trace .. 'C2;' end"));
    EXPECT_EQ(Call(instance, "onC"), "C2;");
    EXPECT_EQ(Call(instance, "onA"), "A;");
    EXPECT_EQ(Call(instance, "onB"), "B;");

    // Renamed, the model is reached under its new Lua name.
    model->SetName(String("N"));
    ASSERT_TRUE(Run("N = { onB = function ( ) trace = trace .. tostring ( this == N ) .. ';' end }"));
    EXPECT_EQ(Call(instance, "onB"), "true;");
    model->SetName(String("M"));

    // A new Lua state: the model registers again, nothing of the old state is used.
    ASSERT_TRUE(Stack()->Reinit());
    ASSERT_TRUE(Run("trace = ''"));
    EXPECT_EQ(Call(instance, "onA"), "A;");
    ASSERT_TRUE(Run("function M.onA ( ) trace = trace .. 'again;' end"));
    EXPECT_EQ(Call(instance, "onA"), "again;");
    ASSERT_TRUE(model->Reload());
    EXPECT_EQ(Call(instance, "onA"), "again;");
}

TEST_F(AIInstanceHandlerCallTest, CallsReadTheModelsTableAsScriptsLeaveIt) {
    ASSERT_NE(StartGame(), nullptr);
    AIModel* model = MakeModel(
        "M", HandlersModel({"onB"}),
        {{"Handler_onB", "function M.onB ( n, b, x )\n trace = trace .. tostring ( this == M ) .. tostring ( n ) .. "
                         "tostring ( b ) .. tostring ( x ) .. ';'\nend"}});
    ASSERT_NE(model, nullptr);
    AIInstance instance;
    instance.SetModel(model);
    AIVariable arguments[3];
    arguments[0].SetNumberValue(4);
    arguments[1].SetBooleanValue(true);
    struct Case {
        const char* szScript;
        const char* szTrace;
        u32 iCalls;
        u32 iErrors;
    };
    const Case cases[] = {
        {"", "true4truenil;", 1, 0},
        // Setting `this` anew is the one binding that may allocate.
        {"this = nil", "true4truenil;", 1, 0},
        {"this = 1", "true4truenil;", 1, 0},
        {"Original = M; OriginalOnB = M.onB; function M.onB ( ) trace = trace .. 'replaced;' end", "replaced;", 1, 0},
        {"M.onB = nil", "!", 0, 0},
        {"M.onB = 3", "!", 1, 1},
        {"M.onB = function ( ) error ( 'failed' ) end", "!", 1, 1},
        {"M = { onB = function ( n ) trace = trace .. tostring ( this == M ) .. n .. ';' end }", "true4;", 1, 0},
        // Only a metamethod finds the model's table.
        {"Shadow = M; M = nil; setmetatable ( _G, { __index = function ( t, k ) if k == 'M' then return Shadow end end } )",
         "true4;", 1, 0},
        {"setmetatable ( _G, nil )", "!", 0, 0},
        {"M = 5", "!", 0, 0},
        {"M = { }", "!", 0, 0},
        {"M = Shadow", "true4;", 1, 0},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.szScript);
        ASSERT_TRUE(Run(c.szScript));
        // A model loaded again reads the same.
        ASSERT_TRUE(model->Reload());
        const u32 calls = Stack()->GetCallCount(), errors = Stack()->GetErrorCount();
        EXPECT_EQ(Call(instance, "onB", 3, arguments), c.szTrace);
        EXPECT_EQ(Stack()->GetCallCount() - calls, c.iCalls);
        EXPECT_EQ(Stack()->GetErrorCount() - errors, c.iErrors);
    }
    // `this` is what the last binding read: nil while M was no table.
    ASSERT_TRUE(Run("M = 5"));
    ASSERT_TRUE(model->Reload());
    instance.CallHandler("onB", 0, nullptr);
    ASSERT_TRUE(Run("trace = tostring ( this )"));
    EXPECT_EQ(TakeTrace(), "nil");

    // After a call, a script's edit is seen at the next call, whatever the arguments (numbers and
    // booleans, none), without the model loaded again.
    struct Edit {
        const char* szScript;
        const char* szWithArguments;
        const char* szWithout;
    };
    const Edit edits[] = {
        {"function M.onB ( ) trace = trace .. 'replaced;' end", "replaced;", "replaced;"},
        {"M.onB = nil", "!", "!"},
        {"M.onB = function ( ) error ( 'failed' ) end", "!", "!"},
        {"M = { onB = function ( n ) trace = trace .. tostring ( this == M ) .. tostring ( n ) .. ';' end }", "true4;",
         "truenil;"},
        {"M = nil", "!", "!"},
        {"this = nil", "true4truenil;", "truenilnilnil;"},
    };
    for (const Edit& e : edits) {
        SCOPED_TRACE(e.szScript);
        ASSERT_TRUE(Run("M = Original; M.onB = OriginalOnB"));
        ASSERT_TRUE(model->Reload());
        EXPECT_EQ(Call(instance, "onB", 3, arguments), "true4truenil;");
        EXPECT_EQ(Call(instance, "onB"), "truenilnilnil;");
        ASSERT_TRUE(Run(e.szScript));
        EXPECT_EQ(Call(instance, "onB", 3, arguments), e.szWithArguments);
        EXPECT_EQ(Call(instance, "onB"), e.szWithout);
    }
}

TEST_F(AIInstanceHandlerCallTest, CallsFindTheHandlerByTheNamesTextAndTheModelInEachGamesState) {
    Game* first = StartGame();
    ASSERT_NE(first, nullptr);
    first->AddRef();
    AIModel* model = MakeTracedModel({"onA", "onB"});
    ASSERT_NE(model, nullptr);
    AIInstance instance;
    instance.SetModel(model);
    // One buffer holds one name after another.
    const struct {
        const char* szName;
        const char* szTrace;
    } names[] = {{"onA", "A;"}, {"onB", "B;"}, {"onC", "!"}, {"onB", "B;"}, {"", "!"}, {"onA", "A;"}};
    char name[8];
    for (const auto& n : names) {
        std::strcpy(name, n.szName);
        EXPECT_EQ(Call(instance, name), n.szTrace) << n.szName;
    }

    // A second game registers the model in its own state; each game then calls it in its own.
    Game* second = StartGame();
    ASSERT_NE(second, nullptr);
    second->AddRef();
    EXPECT_EQ(Call(instance, "onA"), "A;");
    ASSERT_TRUE(Run("function M.onB ( ) trace = trace .. 'second;' end"));
    ASSERT_TRUE(model->Reload());
    for (int round = 0; round < 2; ++round) {
        Kernel::GetInstance()->SetCurrentGame(first);
        EXPECT_EQ(Call(instance, "onB"), "B;");
        Kernel::GetInstance()->SetCurrentGame(second);
        EXPECT_EQ(Call(instance, "onB"), "second;");
    }
    // Gone with its game, the second state leaves the first one calling as before.
    Kernel::GetInstance()->SetCurrentGame(first);
    second->Release();
    EXPECT_TRUE(Stack()->IsAIModelRegistered(model));
    EXPECT_EQ(Call(instance, "onB"), "B;");
    first->Release();
}

TEST_F(AIInstanceHandlerCallTest, AnInstanceRemovedByItsOwnHandlerEndsTheCallCleanly) {
    ASSERT_NE(StartGame(), nullptr);
    SetGlobalFunction("removeFirst", HandlerRemoveFirst);
    AIModel* model = MakeModel(
        "M", HandlersModel({"onA"}),
        {{"Handler_onA", "function M.onA ( )\n removeFirst ( )\n trace = trace .. tostring ( this == M ) .. ';'\nend"}});
    ASSERT_NE(model, nullptr);
    AIController controller;
    gHandlerController = &controller;
    AIInstance* instance = controller.AddAIInstance(model);
    ASSERT_NE(instance, nullptr);
    EXPECT_TRUE(instance->CallHandler("onA", 0, nullptr));
    EXPECT_EQ(TakeTrace(), "true;");
    EXPECT_EQ(controller.GetAIInstanceCount(), 0u);
    EXPECT_EQ(AIInstance::GetRunningInstance(), nullptr);
    // The model is called as before by another instance.
    AIInstance other;
    other.SetModel(model);
    ASSERT_TRUE(Run("function removeFirst ( ) end"));
    EXPECT_EQ(Call(other, "onA"), "true;");
}

}  // namespace
