// AI instance and controller tests: a started kernel working in a temporary folder, models written
// as "aim" files whose code is Lua source held by script resources, a game made the kernel's
// current game, and the global Lua string `trace` that the test scripts append to.
#pragma once

#include <lua.hpp>
#include <string>
#include <utility>
#include <vector>

#include "EngineCore/HighLevel/AI/AIModel.h"
#include "EngineCore/HighLevel/AI/AIStack.h"
#include "EngineCore/HighLevel/AI/ScriptAPIPackage.h"
#include "EngineCore/HighLevel/Game/Game.h"
#include "EngineCore/HighLevel/Scripting/Script.h"
#include "EngineCore/Kernel/Kernel.h"
#include "EngineCore/Kernel/ResourceFactory.h"
#include "tests/support/AIModelFileBytes.h"
#include "tests/support/KernelTestFixture.h"
#include "tests/support/TemporaryFolder.h"

namespace Velmora {
namespace Test {

// A piece of a model's code: the script's name after the model's name and '_' (such as
// "Handler_onInit" or "State_idle_onEnter"), and its Lua source.
struct AICode {
    std::string sScript;
    std::string sSource;
};

// A variable of a model, with its initial number (type 1) or text (type 2).
inline AimVariable NumberVariable(const std::string& name, float value) {
    AimVariable v;
    v.sName = name;
    v.iType = AimLayout::kNumber;
    v.fNumber = value;
    return v;
}
inline AimVariable StringVariable(const std::string& name, const std::string& text) {
    AimVariable v;
    v.sName = name;
    v.iType = AimLayout::kString;
    v.sText = text;
    return v;
}

class AIRuntimeFixture : public EngineCore::KernelTestFixture {
protected:
    void SetUp() override {
        KernelTestFixture::SetUp();
        EngineCore::Kernel::GetInstance()->SetWorkPath(EngineCore::String(oFolder.GetPath().c_str()));
    }
    void TearDown() override {
        EngineCore::Kernel::GetInstance()->SetCurrentGame(nullptr);
        for (EngineCore::Resource* resource : aHeld) resource->Release();
        aHeld.clear();
        EngineCore::Kernel::GetInstance()->SetLastAIErrorScript(nullptr);
        EngineCore::Kernel::GetInstance()->SetWorkPath(EngineCore::String(""));
        KernelTestFixture::TearDown();
    }

    // The model loaded from its file, its code taken from script resources made from the sources.
    // The fixture keeps a reference until the end of the test.
    EngineCore::AIModel* MakeModel(const std::string& name, const AimModel& aim, const std::vector<AICode>& code = {}) {
        EngineCore::ResourceFactory* factory = EngineCore::Kernel::GetInstance()->GetResourceFactory();
        for (const AICode& piece : code) {
            EngineCore::Resource* resource = factory->CreatePersistantResource(
                EngineCore::Resource::kTypeScript, EngineCore::String((name + "_" + piece.sScript).c_str()));
            if (!resource) {
                ADD_FAILURE() << piece.sScript;
                continue;
            }
            static_cast<EngineCore::Script*>(resource)->SetSourceText(EngineCore::String(piece.sSource.c_str()));
            aHeld.push_back(resource);
        }
        oFolder.WriteFile("Resources/AIModels/" + name + ".aim", AsString(AimFile(aim, 10)));
        EngineCore::Resource* model = factory->GetResource(EngineCore::Resource::kTypeAIModel,
                                                           EngineCore::String(name.c_str()), EngineCore::String(), true);
        if (!model) {
            ADD_FAILURE() << "model " << name << " does not load";
            return nullptr;
        }
        aHeld.push_back(model);
        return static_cast<EngineCore::AIModel*>(model);
    }

    // A new game, made the kernel's current game, with an empty trace.
    EngineCore::Game* StartGame() {
        EngineCore::Game* game = EngineCore::Game::Create();
        if (!game) return nullptr;
        EngineCore::Kernel::GetInstance()->SetCurrentGame(game);
        game->Release();
        Run("trace = ''");
        return game;
    }
    void StopGame() { EngineCore::Kernel::GetInstance()->SetCurrentGame(nullptr); }
    EngineCore::AIStack* Stack() const {
        EngineCore::Game* game = EngineCore::Kernel::GetInstance()->GetCurrentGame();
        return game ? game->GetAIStack() : nullptr;
    }
    bool Run(const std::string& lua) { return Stack() && Stack()->RunCommand(lua.c_str()); }
    // The global `trace`, emptied after reading.
    std::string TakeTrace() {
        if (!Stack()) return "<no game>";
        lua_State* state = Stack()->GetLuaState();
        lua_getglobal(state, "trace");
        const char* text = lua_tostring(state, -1);
        const std::string trace = text ? text : "<not a string>";
        lua_pop(state, 1);
        Run("trace = ''");
        return trace;
    }
    static bool HasWarning(const std::string& text) {
        for (const std::string& warning : Warnings()) {
            if (warning == text) return true;
        }
        return false;
    }
    // Registers a C function as a global of the current game's Lua state.
    void SetGlobalFunction(const char* name, lua_CFunction function) {
        lua_State* state = Stack()->GetLuaState();
        lua_pushcfunction(state, function);
        lua_setglobal(state, name);
    }
    // Registers a script package's functions as a global table named after the package.
    void SetGlobalPackage(const EngineCore::ScriptAPIPackage& package) {
        lua_State* state = Stack()->GetLuaState();
        lua_newtable(state);
        for (EngineCore::u32 i = 0; i < package.GetFunctionsCount(); ++i) {
            lua_pushcfunction(state, package.GetFunctionAt(i)->pFunction);
            lua_setfield(state, -2, package.GetFunctionAt(i)->szName);
        }
        lua_setglobal(state, package.GetName());
    }

    TemporaryFolder oFolder;
    std::vector<EngineCore::Resource*> aHeld;
};

}  // namespace Test
}  // namespace Velmora
