// What a user's AI model receives from user.sendEventImmediate: values in order, a nil in its own
// slot (the object value naming no object, which a script reads as nil), refused values logged and
// left out so that the later ones move up, and a model named with a folder found by the part after
// the slash.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "EngineCore/HighLevel/AI/AIController.h"
#include "EngineCore/HighLevel/AI/API/User/AIScriptAPI_User.h"
#include "EngineCore/HighLevel/Game/Game.h"
#include "EngineCore/HighLevel/Game/GamePlayer.h"
#include "tests/EngineCore/HighLevel/AI/API/AI/AIScriptAPI_AITestSupport.h"

using namespace Velmora::EngineCore;
using namespace Velmora::Test;

namespace UserEventsTest {

class AIScriptAPI_UserEventsTest : public AIPackageFixture {
protected:
    void SetUp() override {
        AIPackageFixture::SetUp();
        SetGlobalPackage(AIScriptAPI_User::oInstance);
        GamePlayer* user =
            Kernel::GetInstance()->GetCurrentGame()->CreatePlayer(0, Object::kRuntimeIDFlag, Object::kRuntimeIDFlag);
        ASSERT_NE(user, nullptr);
        AimModel model;
        model.aHandlers = {{"onHit", 0}};
        // The arguments' count, whether the second is an object value, and all of them described.
        pInstance = AddRunner("M", model,
                              {{"Handler_onHit",
                                "function M.onHit ( ... )\n trace = trace .. arg.n .. ' ' .. "
                                "type ( arg[2] ) .. ': ' .. describe ( unpack ( arg ) ) .. ';'\nend"}},
                              user->GetAIController());
        ASSERT_NE(pInstance, nullptr);
    }

    AIInstance* pInstance = nullptr;
};

TEST_F(AIScriptAPI_UserEventsTest, ValuesArriveInOrderWithRefusedOnesLeftOut) {
    const struct {
        const char* szArguments;
        const char* szTrace;
        std::vector<std::string> aErrors;
    } cases[] = {
        {"'M', 'onHit', 1, true, 'a'", "3 boolean: 1 true 'a';", {}},
        // The object value that names no object reads as nil, in its own slot.
        {"'folder/M', 'onHit', 1, nil, 'a'", "3 nil: 1 nil 'a';", {}},
        {"'M', 'onHit', 1, { }, 'a', 2",
         "3 string: 1 'a' 2;",
         {"5:user.sendEventImmediate ( ) : Unsupported argument : please contact support (because it should be)"}},
        {"'M', 'onHit', 1, makeHandle ( 4 ), 'a'",
         "2 string: 1 'a';",
         {"5:user.sendEventImmediate ( ) : Unsupported handle argument type : only use object handles"}},
        {"'Other', 'onHit', 1", "", {}},
    };
    for (const auto& c : cases) {
        Errors().clear();
        EXPECT_EQ(RunAs(pInstance,
                        std::string("trace = '' user.sendEventImmediate ( this.getUser ( ), ") + c.szArguments + " )"),
                  c.szTrace)
            << c.szArguments;
        EXPECT_EQ(Errors(), c.aErrors) << c.szArguments;
    }
}

}  // namespace UserEventsTest
