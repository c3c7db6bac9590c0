// Events the "object" package sends to an object's AI model in a running game: queued values in
// order with the refused ones logged once each, delayed ones due after their delay, and immediate
// ones run before the sender goes on, nested, with its handles still valid.
#include <gtest/gtest.h>

#include <lua.hpp>
#include <string>
#include <vector>

#include "EngineCore/HighLevel/AI/API/Object/AIScriptAPI_Object.h"
#include "EngineCore/HighLevel/Game/MessageManager.h"
#include "tests/EngineCore/HighLevel/AI/API/AI/AIScriptAPI_AITestSupport.h"

using namespace Velmora::EngineCore;
using namespace Velmora::Test;

namespace ObjectEventsTest {

class AIScriptAPI_ObjectEventsTest : public AIPackageFixture {
protected:
    void SetUp() override {
        AIPackageFixture::SetUp();
        lua_State* state = Stack()->GetLuaState();
        const AIScriptAPI_Object& package = AIScriptAPI_Object::oInstance;
        lua_newtable(state);
        for (u32 i = 0; i < package.GetFunctionsCount(); ++i) {
            lua_pushcfunction(state, package.GetFunctionAt(i)->pFunction);
            lua_setfield(state, -2, package.GetFunctionAt(i)->szName);
        }
        lua_setglobal(state, "object");
        AimModel model;
        model.aHandlers = {{"onHit", 0}, {"onNest", 0}};
        pInstance = AddRunner(
            "M", model,
            {{"Handler_onHit", "function M.onHit ( ... )\n trace = trace .. describe ( unpack ( arg ) ) .. ';'\nend"},
             {"Handler_onNest",
              "function M.onNest ( n )\n trace = trace .. 'in' .. n .. ';'\n if n < 2 then "
              "object.sendEventImmediate ( this.getObject ( ), 'folder/M', 'onNest', n + 1 ) end\n "
              "trace = trace .. 'out' .. n .. ';'\nend"}});
        ASSERT_NE(pInstance, nullptr);
    }
    MessageManager* Manager() { return Kernel::GetInstance()->GetCurrentGame()->GetMessageManager(); }

    AIInstance* pInstance = nullptr;
};

TEST_F(AIScriptAPI_ObjectEventsTest, QueuedValuesArriveInOrderAndRefusedOnesAreLoggedOnce) {
    Errors().clear();
    EXPECT_EQ(RunAs(pInstance, "object.sendEvent ( this.getObject ( ), 'M', 'onHit', 1, nil, 'a', { }, "
                               "makeHandle ( 4 ), 2 )"),
              "");
    Manager()->FlushAIMessages();
    EXPECT_EQ(TakeTrace(), "1 nil 'a' 2;");
    EXPECT_EQ(Errors(), (std::vector<std::string>{
                            "5:object.sendEvent: Unsupported argument : please contact support (because it should be)",
                            "5:object.sendEvent: Unsupported handle argument type : only use object handles"}));
}

TEST_F(AIScriptAPI_ObjectEventsTest, PostedEventsAreDueAfterTheirDelay) {
    RunAs(pInstance,
          "object.postEvent ( this.getObject ( ), 0, 'M', 'onHit', 'zero' ) "
          "object.postEvent ( this.getObject ( ), -1, 'M', 'onHit', 'minus' ) "
          "object.postEvent ( this.getObject ( ), 0.5, 'M', 'onHit', 'half' )");
    Manager()->FlushAIMessages();
    EXPECT_EQ(TakeTrace(), "");
    Manager()->UpdateAIPendingMessages(0.25f);
    Manager()->FlushAIMessages();
    EXPECT_EQ(TakeTrace(), "'minus';'zero';");
    Manager()->UpdateAIPendingMessages(0.3f);
    Manager()->FlushAIMessages();
    EXPECT_EQ(TakeTrace(), "'half';");
}

TEST_F(AIScriptAPI_ObjectEventsTest, ImmediateEventsRunNestedBeforeTheSenderGoesOn) {
    EXPECT_EQ(RunAs(pInstance, "local t = newTable ( ) tableAdd ( t, 7 ) trace = '' "
                               "object.sendEventImmediate ( this.getObject ( ), 'M', 'onNest', 0 ) "
                               "trace = trace .. describe ( tableAt ( t, 0 ) )"),
              "in0;in1;in2;out2;out1;out0;7");
    // 300 values: 64 arrive, with one warning.
    Warnings().clear();
    EXPECT_EQ(RunAs(pInstance, "trace = '' local v = { } for i = 1, 300 do v[i] = i end "
                               "object.sendEventImmediate ( this.getObject ( ), 'M', 'onHit', unpack ( v ) ) "
                               "local _, _, last = string.find ( trace, '(%d+);$' ) trace = last"),
              "64");
    EXPECT_EQ(Warnings().size(), 1u);
}

}  // namespace ObjectEventsTest
