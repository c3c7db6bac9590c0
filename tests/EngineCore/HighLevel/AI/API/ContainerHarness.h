// A script harness for the container packages: "table" and "hashtable" exposed, a runtime object
// of the game, and Lua globals that make handles of other kinds and show values (over any script
// harness: ContainerHarnessOn<NativeTwinHarness> for the native twins, whose own show it replaces):
//   objectHandle ( )   a handle of the object;        destroyObject ( )  destroys it for the game
//   userHandle ( )     a handle of kind user;          handleKind ( v )   the kind of a handle, or -1
//   show ( v )         the text of a value: tables as {a,b}, hashtables as {k=v}, objects as @,
//                      texts quoted, the rest through tostring
//   join ( ... )       the texts of the values, separated by commas
#pragma once

#include <gtest/gtest.h>

#include <lua.hpp>
#include <string>
#include <vector>

#include "EngineCore/HighLevel/AI/AIStack.h"
#include "EngineCore/HighLevel/AI/API/AIScriptAPIFrame.h"
#include "EngineCore/HighLevel/AI/API/HashTable/AIScriptAPI_HashTable.h"
#include "EngineCore/HighLevel/AI/API/Table/AIScriptAPI_Table.h"
#include "EngineCore/HighLevel/Game/Game.h"
#include "EngineCore/HighLevel/Object/Object.h"
#include "EngineCore/HighLevel/Object/ObjectFactory.h"
#include "EngineCore/Kernel/Kernel.h"
#include "tests/support/ScriptHarness.h"

namespace Velmora {
namespace Test {

// Lua statements and the trace they leave.
struct ScriptCase {
    std::string sStatements;
    std::string sTrace;
};

template <typename Base>
class ContainerHarnessOn : public Base {
protected:
    static constexpr EngineCore::u32 kObjectID = 0x80000020;

    void SetUp() override {
        Base::SetUp();
        using namespace EngineCore;
        this->Expose(AIScriptAPI_Table::oInstance);
        this->Expose(AIScriptAPI_HashTable::oInstance);
        pObject = Kernel::GetInstance()->GetObjectFactory()->CreateObject(Object::kTypeDummy, kObjectID);
        ASSERT_NE(pObject, nullptr);
        ASSERT_TRUE(Kernel::GetInstance()->GetCurrentGame()->AddRuntimeObjectRecursive(kObjectID, pObject));
        this->SetGlobalFunction("objectHandle", ObjectHandle);
        this->SetGlobalFunction("destroyObject", DestroyObject);
        this->SetGlobalFunction("userHandle", UserHandle);
        this->SetGlobalFunction("handleKind", HandleKind);
        ASSERT_TRUE(this->RunCommand(
            "function show ( v )\n"
            " local k = handleKind ( v )\n"
            " if k == 8 then\n"
            "  local s = ''\n"
            "  for i = 0, table.getSize ( v ) - 1 do s = s .. ( i > 0 and ',' or '' ) .. show ( table.getAt ( v, i ) ) end\n"
            "  return '{' .. s .. '}'\n"
            " elseif k == 11 then\n"
            "  local s = ''\n"
            "  for i = 0, hashtable.getSize ( v ) - 1 do\n"
            "   s = s .. ( i > 0 and ',' or '' ) .. hashtable.getKeyAt ( v, i ) .. '=' .. show ( hashtable.getAt ( v, i ) )\n"
            "  end\n"
            "  return '{' .. s .. '}'\n"
            " elseif k == 2 then return '@'\n"
            " elseif type ( v ) == 'string' then return \"'\" .. v .. \"'\"\n"
            " end\n"
            " return tostring ( v )\n"
            "end\n"
            "function join ( ... )\n"
            " local s = ''\n"
            " for i = 1, select ( '#', ... ) do s = s .. ( i > 1 and ',' or '' ) .. show ( ( select ( i, ... ) ) ) end\n"
            " return s\n"
            "end"));
    }
    void ExpectCases(const std::vector<ScriptCase>& cases) {
        for (const ScriptCase& c : cases) EXPECT_EQ(this->Run(c.sStatements), c.sTrace) << c.sStatements;
    }

    void TearDown() override {
        if (pObject) pObject->Release();
        pObject = nullptr;
        Base::TearDown();
    }

    static inline EngineCore::Object* pObject = nullptr;

private:
    static int ObjectHandle(lua_State* state) {
        return EngineCore::PushHandleResult(state, EngineCore::AIStack::kHandleObject, pObject);
    }
    static int DestroyObject(lua_State*) {
        EngineCore::Kernel::GetInstance()->GetCurrentGame()->DestroyRuntimeObject(kObjectID, false, false);
        return 0;
    }
    static int UserHandle(lua_State* state) {
        static int user = 0;
        return EngineCore::PushHandleResult(state, EngineCore::AIStack::kHandleUser, &user);
    }
    static int HandleKind(lua_State* state) {
        const EngineCore::Handle* handle = EngineCore::ReadHandleEntry(state, 1);
        lua_pushnumber(state, handle ? static_cast<double>(handle->iKind & EngineCore::AIStack::kHandleKindMask) : -1.0);
        return 1;
    }
};

using ContainerHarness = ContainerHarnessOn<ScriptHarness>;

}  // namespace Test
}  // namespace Velmora
