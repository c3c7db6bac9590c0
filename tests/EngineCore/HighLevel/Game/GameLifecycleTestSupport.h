// Lifecycle and frame tests: a game held by the test (not made current), a frame clock the test
// moves by hand whose readings and sleeps are recorded, and a Lua string `trace` in the game's
// script state that handlers, the clock and the host callbacks append to, so the order of a
// frame's work can be read back.
#pragma once

#include <lua.hpp>
#include <string>
#include <vector>

#include "EngineCore/HighLevel/AI/AIController.h"
#include "EngineCore/HighLevel/AI/AIStack.h"
#include "EngineCore/HighLevel/Game/Game.h"
#include "EngineCore/HighLevel/Object/Object.h"
#include "EngineCore/HighLevel/Object/ObjectFactory.h"
#include "EngineCore/HighLevel/Object/ObjectModel.h"
#include "EngineCore/HighLevel/Object/ObjectModelFactory.h"
#include "tests/EngineCore/HighLevel/AI/AIInstanceTestSupport.h"
#include "tests/support/KernelPoolObjects.h"

namespace Velmora {
namespace Test {

class GameFrameFixture : public AIRuntimeFixture {
protected:
    void SetUp() override {
        AIRuntimeFixture::SetUp();
        pGame = EngineCore::Game::Create();
        ASSERT_NE(pGame, nullptr);
        pGame->SetFrameClock(&Clock, &Sleep, this);
        pPlain = EngineCore::ObjectModel::GetFactory()->CreateObjectModel(EngineCore::Object::kTypeDummy);
        ASSERT_NE(pPlain, nullptr);
    }
    void TearDown() override {
        if (pPlain) pPlain->Release();
        if (pGame) pGame->Release();
        EXPECT_EQ(EngineCore::Kernel::GetInstance()->GetObjectFactory()->GetPoolUsedCount(),
                  EngineCore::PoolObjectsHeldByKernel());
        AIRuntimeFixture::TearDown();
    }

    // Runs Lua in the game's state; handlers append to `trace`, which a new state lacks.
    bool Lua(const std::string& code) { return pGame->GetAIStack()->RunCommand(code.c_str()); }
    void Record(const std::string& step) { Lua("trace = (trace or '') .. '" + step + ";'"); }
    std::string TakeGameTrace() {
        lua_State* state = pGame->GetAIStack()->GetLuaState();
        lua_getglobal(state, "trace");
        const char* text = lua_tostring(state, -1);
        const std::string trace = text ? text : "";
        lua_pop(state, 1);
        Lua("trace = ''");
        return trace;
    }
    void SetGameFunction(const char* name, lua_CFunction function) {
        lua_State* state = pGame->GetAIStack()->GetLuaState();
        lua_pushcfunction(state, function);
        lua_setglobal(state, name);
    }
    // A model whose handlers append "<name>.<handler>;" to the trace, each followed by extra Lua.
    EngineCore::AIModel* TracingModel(const std::string& name, const std::vector<std::string>& handlers,
                                      const std::string& extra = "") {
        AimModel aim;
        std::vector<AICode> code;
        for (const std::string& handler : handlers) {
            aim.aHandlers.push_back({handler, 0});
            code.push_back({"Handler_" + handler, "function " + name + "." + handler + " ( )\n trace = (trace or '') .. '" +
                                                      name + "." + handler + ";'\n" + extra + "\nend"});
        }
        return MakeModel(name, aim, code);
    }
    // A runtime object of the game running the model (null: none).
    EngineCore::Object* RuntimeObject(EngineCore::AIModel* model, EngineCore::u32 id = EngineCore::Object::kRuntimeIDFlag) {
        EngineCore::Object* object = pGame->CreateRuntimeObject(pPlain, id);
        if (object && model) {
            EXPECT_TRUE(object->CreateAIController());
            EXPECT_NE(object->GetAIController()->AddAIInstance(model), nullptr);
        }
        return object;
    }

    // The frame clock: each reading is recorded in the trace.
    static double Clock(void* self) {
        GameFrameFixture* fixture = static_cast<GameFrameFixture*>(self);
        if (fixture->bTraceClock) fixture->Record("clock");
        return fixture->fNow;
    }
    static void Sleep(EngineCore::u32 milliseconds, void* self) {
        static_cast<GameFrameFixture*>(self)->aSleeps.push_back(milliseconds);
    }
    // Moves the clock on and measures a frame.
    float Step(double seconds) {
        fNow += seconds;
        pGame->UpdateFrameTimer();
        return pGame->GetFrameTime();
    }

    EngineCore::Game* pGame = nullptr;
    EngineCore::ObjectModel* pPlain = nullptr;
    double fNow = 100.0;
    bool bTraceClock = false;
    std::vector<EngineCore::u32> aSleeps;
};

}  // namespace Test
}  // namespace Velmora
