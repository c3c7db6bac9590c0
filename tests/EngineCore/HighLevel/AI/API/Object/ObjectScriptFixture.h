// A script harness with a scene of named objects for the "object" package's tests: the Lua globals
// obj ( sName ) and scene ( ) push new handles of an object and of the scene, handle ( n ) pushes
// the light user data n, and Twin runs a setter through either twin before a getter reads back.
#pragma once

#include <lua.hpp>

#include <map>
#include <string>

#include "EngineCore/HighLevel/AI/AIStack.h"
#include "EngineCore/HighLevel/AI/API/Object/AIScriptAPI_Object.h"
#include "EngineCore/HighLevel/Object/Object.h"
#include "EngineCore/HighLevel/Scene/Scene.h"
#include "EngineCore/HighLevel/Scene/SceneFactory.h"
#include "EngineCore/Kernel/Kernel.h"
#include "tests/support/NativeTwinHarness.h"

namespace Velmora {
namespace Test {

class ObjectScriptFixture : public NativeTwinHarness {
protected:
    void SetUp() override {
        NativeTwinHarness::SetUp();
        Expose(EngineCore::AIScriptAPI_Object::oInstance);
        pScene = EngineCore::Kernel::GetInstance()->GetSceneFactory()->CreateTemporaryScene(nullptr);
        ASSERT_NE(pScene, nullptr);
        Objects().clear();
        SceneSlot() = pScene;
        SetGlobalFunction("obj", PushObject);
        SetGlobalFunction("scene", PushScene);
        SetGlobalFunction("handle", PushRawHandle);
    }
    void TearDown() override {
        Objects().clear();
        SceneSlot() = nullptr;
        if (pScene) pScene->Release();
        NativeTwinHarness::TearDown();
    }

    // A new object of the scene under a name scripts give obj.
    EngineCore::Object* Add(const std::string& name, EngineCore::u32 type = 0) {
        EngineCore::Object* object = pScene->CreateObject(type);
        Objects()[name] = object;
        return object;
    }
    // An object of another scene under a name scripts give obj.
    void Name(const std::string& name, EngineCore::Object* object) { Objects()[name] = object; }

    // The getter's results after the setter ran through the script twin (native false) or the
    // native one, each after reset in the same call.
    std::string After(bool native, const std::string& setter, const std::string& arguments, const std::string& reset,
                      const std::string& getter) {
        const std::string call = native ? "native ( '" + setter + "', " + arguments + " )"
                                         : setter + " ( " + arguments + " )";
        return Run(reset + " " + call + " trace = show ( " + getter + " )");
    }

    EngineCore::Scene* pScene = nullptr;

private:
    static std::map<std::string, EngineCore::Object*>& Objects() {
        static std::map<std::string, EngineCore::Object*> objects;
        return objects;
    }
    static EngineCore::Scene*& SceneSlot() {
        static EngineCore::Scene* scene = nullptr;
        return scene;
    }
    static int Push(lua_State* state, EngineCore::u32 kind, void* target) {
        EngineCore::AIStack* stack = EngineCore::Kernel::GetInstance()->GetCurrentAIStack();
        EngineCore::AIStack::PushTemporaryHandle(state, stack->CreateTemporaryHandle(kind, target, false));
        return 1;
    }
    static int PushObject(lua_State* state) {
        const auto found = Objects().find(luaL_checkstring(state, 1));
        return Push(state, EngineCore::AIStack::kHandleObject, found == Objects().end() ? nullptr : found->second);
    }
    static int PushScene(lua_State* state) { return Push(state, EngineCore::AIStack::kHandleScene, SceneSlot()); }
    static int PushRawHandle(lua_State* state) {
        lua_pushlightuserdata(state, reinterpret_cast<void*>(static_cast<uintptr_t>(lua_tonumber(state, 1))));
        return 1;
    }
};

}  // namespace Test
}  // namespace Velmora
