// Events sent through the frame's event arguments, as the user and object packages send them:
// values that cannot travel are left out with a warning and the others move up one position.
#include <gtest/gtest.h>

#include <lua.hpp>
#include <string>
#include <vector>

#include "EngineCore/HighLevel/AI/API/AIScriptAPIFrame.h"
#include "EngineCore/HighLevel/Game/MessageManager.h"
#include "tests/EngineCore/HighLevel/AI/API/AI/AIScriptAPI_AITestSupport.h"

using namespace Velmora::EngineCore;
using namespace Velmora::Test;

namespace {

const char* gPrefix = "";

// sendTo (hObject, sModel, sHandler, ...): an event to the model's instance on the object.
int SendTo(lua_State* state) {
    Game* game = Kernel::GetInstance()->GetCurrentGame();
    MessageManager* manager = game->GetMessageManager();
    void* object = ReadHandleArgument(state, 1, HandleKindBit(AIStack::kHandleObject));
    manager->PushMessageArgument(lua_tostring(state, 3));
    EventArgumentRules rules;
    rules.szPrefix = gPrefix;
    PushEventArguments(state, 4, *manager, rules);
    manager->SendAIMessage(object, lua_tostring(state, 2), MessageManager::ObjectEvent);
    return 0;
}

class AIScriptAPIFrameEventsTest : public AIPackageFixture {
protected:
    void SetUp() override {
        AIPackageFixture::SetUp();
        AimModel model;
        model.aHandlers = {{"onHit", 0}};
        pInstance = AddRunner("M", model,
                              {{"Handler_onHit", "function M.onHit ( ... )\n trace = trace .. describe ( unpack ( arg ) ) "
                                                 ".. ';'\nend"}});
        ASSERT_NE(pInstance, nullptr);
        SetGlobalFunction("sendTo", SendTo);
    }
    void TearDown() override {
        gPrefix = "";
        AIPackageFixture::TearDown();
    }
    // Sends from the instance, then delivers; what the handler received.
    std::string Deliver(const std::string& arguments) {
        const std::string sent = RunAs(pInstance, "sendTo ( this.getObject ( ), 'M', 'onHit'" + arguments + " )");
        if (!sent.empty()) return "<send> " + sent;
        Kernel::GetInstance()->GetCurrentGame()->GetMessageManager()->FlushAIMessages();
        return TakeTrace();
    }

    AIInstance* pInstance = nullptr;
};

TEST_F(AIScriptAPIFrameEventsTest, UnsupportedArgumentsAreLeftOutWithAWarning) {
    const std::string unsupported = "Unsupported argument : please contact support (because it should be)";
    const std::string handle = "Unsupported handle argument type : only use object handles";
    const std::string object = "object " + std::to_string(pObject->GetID());
    const struct {
        const char* szArguments;
        std::string sReceived;
        std::vector<std::string> aWarnings;
    } cases[] = {
        {", 3, 'x', true, nil", "3 'x' true nil;", {}},
        {", this.getObject ( ), -0.5", object + " -0.5;", {}},
        {", 1, { }, 2", "1 2;", {unsupported}},
        {", print, { }, 'end'", "'end';", {unsupported, unsupported}},
        // Handles of other kinds, and light user data that is no handle, travel neither.
        {", makeHandle ( 5 ), 1", "1;", {handle}},
        {", newTable ( ), 1", "1;", {handle}},
    };
    for (const auto& c : cases) {
        Warnings().clear();
        EXPECT_EQ(Deliver(c.szArguments), c.sReceived) << c.szArguments;
        EXPECT_EQ(Warnings(), c.aWarnings) << c.szArguments;
        EXPECT_TRUE(Errors().empty()) << c.szArguments;
    }
    // A package's own prefix leads its texts.
    gPrefix = "object.sendEvent: ";
    Warnings().clear();
    EXPECT_EQ(Deliver(", { }, 1"), "1;");
    EXPECT_EQ(Warnings(), std::vector<std::string>{"object.sendEvent: " + unsupported});
}

}  // namespace
