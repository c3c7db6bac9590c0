// The container packages' twins side by side: ContainerHarness over the twin harness, where the
// Lua statements of a case name the package they work through as T (table) and H (hashtable),
// bound once to the script packages and once to the native bindings (through the global native,
// which checks every call's frame). Besides ContainerHarness's globals:
//   newObject ( )      a handle of a new runtime object;   destroyNewObject ( )  destroys it
//   staleHandle ( )    a handle value past the temporary table's entries
#pragma once

#include <gtest/gtest.h>

#include <lua.hpp>
#include <string>
#include <vector>

#include "tests/EngineCore/HighLevel/AI/API/ContainerHarness.h"
#include "tests/support/NativeTwinHarness.h"

namespace Velmora {
namespace Test {

// Statements and the trace they leave through each twin; an empty sNative is sScript.
struct TwinCase {
    std::string sStatements;
    std::string sScript;
    std::string sNative;
};

class ContainerTwinHarness : public ContainerHarnessOn<NativeTwinHarness> {
protected:
    void SetUp() override {
        ContainerHarnessOn<NativeTwinHarness>::SetUp();
        SetGlobalFunction("newObject", NewObject);
        SetGlobalFunction("destroyNewObject", DestroyNewObject);
        SetGlobalFunction("staleHandle", StaleHandle);
        ASSERT_TRUE(
            RunCommand("scriptTwins = { table = table, hashtable = hashtable }\n"
                       "local function proxy ( package )\n"
                       " return setmetatable ( { }, { __index = function ( _, name )\n"
                       "  return function ( ... ) return native ( package .. '.' .. name, ... ) end end } )\n"
                       "end\n"
                       "nativeTwins = { table = proxy ( 'table' ), hashtable = proxy ( 'hashtable' ) }"));
    }
    void TearDown() override {
        for (EngineCore::Object* object : aObjects) object->Release();
        aObjects.clear();
        ContainerHarnessOn<NativeTwinHarness>::TearDown();
    }

    // The trace of the statements run with T and H bound to one twin ("scriptTwins" or
    // "nativeTwins").
    std::string RunThrough(const char* twins, const std::string& statements) {
        EXPECT_TRUE(RunCommand(std::string("twins = ") + twins));
        return Run("local T, H = twins.table, twins.hashtable " + statements);
    }
    void ExpectTwinCases(const std::vector<TwinCase>& cases) {
        for (const TwinCase& c : cases) {
            EXPECT_EQ(RunThrough("scriptTwins", c.sStatements), c.sScript) << "script: " << c.sStatements;
            EXPECT_EQ(RunThrough("nativeTwins", c.sStatements), c.sNative.empty() ? c.sScript : c.sNative)
                << "native: " << c.sStatements;
        }
    }

private:
    static constexpr EngineCore::u32 kFirstNewObjectID = 0x80000100;

    static int NewObject(lua_State* state) {
        using namespace EngineCore;
        const u32 id = kFirstNewObjectID + static_cast<u32>(aObjects.size());
        Object* object = Kernel::GetInstance()->GetObjectFactory()->CreateObject(Object::kTypeDummy, id);
        if (!object) return 0;
        aObjects.push_back(object);
        if (!Kernel::GetInstance()->GetCurrentGame()->AddRuntimeObjectRecursive(id, object)) return 0;
        return PushHandleResult(state, AIStack::kHandleObject, object);
    }
    static int DestroyNewObject(lua_State*) {
        if (!aObjects.empty())
            EngineCore::Kernel::GetInstance()->GetCurrentGame()->DestroyRuntimeObject(
                kFirstNewObjectID + static_cast<EngineCore::u32>(aObjects.size()) - 1, false, false);
        return 0;
    }
    static int StaleHandle(lua_State* state) {
        EngineCore::AIStack::PushTemporaryHandle(state, 1000);
        return 1;
    }

    static inline std::vector<EngineCore::Object*> aObjects;
};

}  // namespace Test
}  // namespace Velmora
