// Two instances playing over a few frames: "Hero", whose code is the real Lua 5.0 chunks of
// tests/data/lua50/ai, and "Foe", in Lua source, on two objects of the game. Foe strikes Hero and
// switches Hero's state through messages, posts its own next strike with a delay and changes its
// own state; Hero answers a taunt. The frames run the controllers, then age and flush the
// messages, as the game's frame does.
#include <gtest/gtest.h>

#include <lua.hpp>
#include <string>

#include "EngineCore/HighLevel/AI/API/AIScriptAPIFrame.h"
#include "EngineCore/HighLevel/Game/MessageManager.h"
#include "tests/EngineCore/HighLevel/AI/AIModelTestSupport.h"
#include "tests/EngineCore/HighLevel/AI/API/AI/AIScriptAPI_AITestSupport.h"
#include "tests/EngineCore/HighLevel/AI/AIStackTestSupport.h"

using namespace Velmora::EngineCore;
using namespace Velmora::Test;

namespace {

// sendTo (hObject, sModel, sHandler, ...) and changeStateOf (hObject, sModel, sState): messages to
// another object's instance, as the object package sends them.
int SendMessageTo(lua_State* state, MessageManager::AIMessageType type) {
    Game* game = Kernel::GetInstance()->GetCurrentGame();
    const Handle* handle = game->GetAIStack()->GetTemporaryHandle(state, 1);
    MessageManager* manager = game->GetMessageManager();
    manager->PushMessageArgument(lua_tostring(state, 3));
    PushEventArguments(state, 4, *manager, EventArgumentRules());
    manager->SendAIMessage(handle ? handle->pObject : nullptr, lua_tostring(state, 2), type);
    return 0;
}
int SendTo(lua_State* state) { return SendMessageTo(state, MessageManager::ObjectEvent); }
int ChangeStateOf(lua_State* state) { return SendMessageTo(state, MessageManager::ObjectStateChange); }

class AIScriptAPI_AIFramesTest : public AIPackageFixture {
protected:
    void SetUp() override {
        AIPackageFixture::SetUp();
        SetGlobalFunction("sendTo", SendTo);
        SetGlobalFunction("changeStateOf", ChangeStateOf);
        // The two functions of the table package the chunks use.
        lua_State* state = Stack()->GetLuaState();
        lua_newtable(state);
        lua_pushcfunction(state, TableInsert);
        lua_setfield(state, -2, "insert");
        lua_pushcfunction(state, TableConcat);
        lua_setfield(state, -2, "concat");
        lua_setglobal(state, "table");
    }
};

TEST_F(AIScriptAPI_AIFramesTest, ACompiledModelAndASourceModelExchangeEventsAndStates) {
    for (const char* code : {"Handler_onInit", "Handler_onEnterFrame", "Handler_onHit", "State_idle_onEnter",
                             "State_idle_onLoop", "State_idle_onLeave"})
        oFolder.WriteFile(std::string("Resources/Scripts/Hero_") + code + ".lub", HeroChunk(code));
    AimModel hero;
    hero.aStates = {{"idle", 0}};
    hero.aHandlers = {{"onEnterFrame", 0}, {"onHit", 0}, {"onInit", 0}, {"onTaunt", 0}};
    AIModel* heroModel = MakeModel("Hero", hero,
                                   {{"Handler_onTaunt",
                                     "function Hero.onTaunt ( hFoe )\n"
                                     " sendTo ( hFoe, 'Foe', 'onPong', Hero.nFrames )\nend"}});
    ASSERT_NE(heroModel, nullptr);
    AIInstance* heroInstance = pObject->GetAIController()->AddAIInstance(heroModel);
    ASSERT_NE(heroInstance, nullptr);

    AimModel foe;
    foe.aVariables = {NumberVariable("nHits", 0), NumberVariable("nPong", 0)};
    AimVariable oHero;
    oHero.sName = "oHero";
    oHero.iType = AimLayout::kObject;
    foe.aVariables.push_back(oHero);
    // Only attack has code: its onEnter.
    foe.aStates = {{"wait", 7}, {"attack", 6}};
    foe.sInitialState = "wait";
    foe.aHandlers = {{"onInit", 0}, {"onPong", 0}, {"onStrike", 0}};
    AIModel* foeModel =
        MakeModel("Foe", foe,
                  {{"Handler_onInit", "function Foe.onInit ( )\n this.postEvent ( 0.05, 'onStrike', 12, 'orc' )\nend"},
                   {"Handler_onStrike",
                    "function Foe.onStrike ( nDamage, sFrom )\n"
                    " sendTo ( this.oHero ( ), 'Hero', 'onHit', nDamage, sFrom )\n"
                    " this.nHits ( this.nHits ( ) + 1 )\n"
                    " this.attack ( )\nend"},
                   {"State_attack_onEnter",
                    "function Foe.attack_onEnter ( )\n"
                    " changeStateOf ( this.oHero ( ), 'Hero', 'idle' )\n"
                    " sendTo ( this.oHero ( ), 'Hero', 'onTaunt', this.getObject ( ) )\n"
                    " this.postEvent ( 0.1, 'onStrike', 3, 'bat' )\nend"},
                   {"Handler_onPong", "function Foe.onPong ( nFrames )\n this.nPong ( nFrames )\nend"}});
    ASSERT_NE(foeModel, nullptr);
    Object* foeObject = MakeRuntimeObject(kObjectID + 1);
    ASSERT_NE(foeObject, nullptr);
    AIInstance* foeInstance = foeObject->GetAIController()->AddAIInstance(foeModel);
    ASSERT_NE(foeInstance, nullptr);
    Variable(foeInstance, "oHero")->SetObjectValue(0, pObject->GetID());

    MessageManager* manager = Kernel::GetInstance()->GetCurrentGame()->GetMessageManager();
    for (int frame = 0; frame < 6; ++frame) {
        for (Object* object : {pObject, foeObject}) ASSERT_TRUE(object->GetAIController()->RunOneFrame(0.04f));
        manager->UpdateAIPendingMessages(0.04f);
        ASSERT_TRUE(manager->FlushAIMessages());
    }

    ASSERT_TRUE(Run("trace = table.concat ( Hero.tLog, '|' ) .. ' frames ' .. Hero.nFrames"));
    EXPECT_EQ(TakeTrace(), "init|orc:12|enter idle|third frame|bat:3 frames 5");
    EXPECT_EQ(heroInstance->GetCurrentState(), 0);
    EXPECT_EQ(Describe(*Variable(foeInstance, "nHits")), "2");
    // Hero answered the taunt in the frame of the first strike.
    EXPECT_EQ(Describe(*Variable(foeInstance, "nPong")), "1");
    EXPECT_STREQ(foeModel->GetStates().GetKeyAt(static_cast<u32>(foeInstance->GetCurrentState())).GetText(), "attack");
    EXPECT_EQ(manager->GetMainQueue().GetSize(), 0u);
    EXPECT_EQ(manager->GetDelayedQueue().GetSize(), 0u);
    EXPECT_TRUE(Errors().empty());
}

}  // namespace
