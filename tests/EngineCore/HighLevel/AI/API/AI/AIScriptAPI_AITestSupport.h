// "ai" package tests: a current game whose models are Lua source, an object whose controller runs
// them, and Lua globals that stand for the container packages (tables, hashtables and XML objects
// made as owned temporaries, as their newInstance functions make them) and describe the values
// scripts receive.
#pragma once

#include <cstdio>
#include <lua.hpp>
#include <string>
#include <vector>

#include "EngineCore/HighLevel/AI/AIController.h"
#include "EngineCore/HighLevel/AI/AIInstance.h"
#include "EngineCore/HighLevel/Game/GamePlayer.h"
#include "EngineCore/HighLevel/Object/Object.h"
#include "EngineCore/HighLevel/Object/ObjectFactory.h"
#include "EngineCore/HighLevel/XML/XMLObject.h"
#include "tests/EngineCore/HighLevel/AI/AIInstanceTestSupport.h"
#include "tests/EngineCore/HighLevel/AI/TestGameObjects.h"

namespace Velmora {
namespace Test {

// The text of a script value: numbers as %g, strings quoted, containers with their elements.
inline std::string Describe(const EngineCore::AIVariable& value) {
    using EngineCore::AIVariable;
    // Containers call Describe again for each element, so nesting shows as nested braces: a table
    // of 1, 'a' and an empty table reads {1,'a',{}}.
    switch (value.GetType()) {
        case AIVariable::kTypeNumber: {
            char text[32];
            snprintf(text, sizeof(text), "%g", value.GetNumberValue());
            return text;
        }
        // The quotes keep a string apart from a number in expected texts: '5' is the string, 5 the
        // number.
        case AIVariable::kTypeString:
            return std::string("'") + value.GetStringValue() + "'";
        case AIVariable::kTypeBoolean:
            return value.GetBooleanValue() ? "true" : "false";
        case AIVariable::kTypeTable: {
            std::string text;
            // A null container pointer is skipped, so it reads as {} just like an empty table.
            if (const AIVariable::Table* table = value.GetTableValue()) {
                for (const AIVariable& element : *table) text += (text.empty() ? "" : ",") + Describe(element);
            }
            return "{" + text + "}";
        }
        case AIVariable::kTypeHashtable: {
            std::string text;
            // Entries come in the hashtable's own index order, keys without quotes, for instance
            // {a=1,b='x'}. Expected texts have to follow that order, not the order of insertion.
            if (const AIVariable::Hashtable* hashtable = value.GetHashtableValue()) {
                for (EngineCore::u32 i = 0; i < hashtable->GetCount(); ++i)
                    text += (i ? "," : "") + std::string(hashtable->GetKeyAt(i).GetText()) + "=" +
                            Describe(hashtable->GetValueAt(i));
            }
            return "{" + text + "}";
        }
        // Scene ID first, then object ID, both in decimal: an object with kObjectID ends in
        // /2147483664.
        case AIVariable::kTypeObject:
            return "object " + std::to_string(value.GetObjectSceneID()) + "/" + std::to_string(value.GetObjectID());
        case AIVariable::kTypeXML: {
            // A missing document or a failed dump gives <no xml>, while a document that dumps to
            // nothing gives an empty text, so a test can tell the two apart.
            EngineCore::String text;
            if (!value.GetXMLValue() || !value.GetXMLValue()->DumpToString(text)) return "<no xml>";
            return text.IsEmpty() ? "" : text.GetText();
        }
        default:
            return "nil";
    }
}

// Tests work through Lua: AddRunner loads a model whose handler calls the global run, RunAs
// redefines run and calls that handler, and the statements leave their result in the trace. The C
// functions registered in SetUp build containers and describe values, using the AI stack of the
// current game.
class AIPackageFixture : public AIRuntimeFixture {
protected:
    // The order matters: the game must be current before MakeRuntimeObject adds the object to it.
    // A failed assertion leaves SetUp early, before the globals and the error callback are set.
    void SetUp() override {
        AIRuntimeFixture::SetUp();
        EngineCore::Game* game = StartGame();
        ASSERT_NE(game, nullptr);
        pObject = MakeRuntimeObject(kObjectID);
        ASSERT_NE(pObject, nullptr);
        const struct {
            const char* szName;
            lua_CFunction pFunction;
        } globals[] = {{"newTable", NewTable},     {"newHashtable", NewHashtable}, {"newXML", NewXML},
                       {"tableAdd", TableAdd},     {"hashtableSet", HashtableSet}, {"tableAt", TableAt},
                       {"makeHandle", MakeHandle}, {"describe", DescribeValues}};
        for (const auto& global : globals) SetGlobalFunction(global.szName, global.pFunction);
        // The list is static and outlives the fixture, so it is emptied for each test. The
        // callback is set after it, which keeps messages logged by the set-up above out of the
        // list.
        Errors().clear();
        EngineCore::Log::SetErrorCallback(RecordError);
    }
    // Recording stops first, so nothing logged while the objects go away is added to Errors. The
    // references are given back before the base fixture's own TearDown runs.
    void TearDown() override {
        EngineCore::Log::SetErrorCallback(nullptr);
        for (EngineCore::Object* object : aObjects) object->Release();
        aObjects.clear();
        AIRuntimeFixture::TearDown();
    }

    static constexpr EngineCore::u32 kObjectID = 0x80000010;

    // A runtime object of the current game with an AI controller, found by script values and by
    // message delivery; the fixture keeps a reference until the end of the test.
    EngineCore::Object* MakeRuntimeObject(EngineCore::u32 id) {
        // The object enters aObjects before its controller is made, so TearDown releases it even
        // when a later step fails and the caller gets null.
        EngineCore::Object* object =
            EngineCore::Kernel::GetInstance()->GetObjectFactory()->CreateObject(EngineCore::Object::kTypeDummy, id);
        if (!object) return nullptr;
        aObjects.push_back(object);
        if (!object->CreateAIController() ||
            !EngineCore::Kernel::GetInstance()->GetCurrentGame()->AddRuntimeObjectRecursive(id, object))
            return nullptr;
        return object;
    }
    // The errors logged, as "category:text".
    static std::vector<std::string>& Errors() {
        // A function-local static, because RecordError is a plain callback without a fixture
        // pointer and needs a list it can reach from a static function.
        static std::vector<std::string> errors;
        return errors;
    }

    // An instance of a model whose handler onRun calls the global function run, with more code
    // when given, on the object or on the controller given.
    EngineCore::AIInstance* AddRunner(const std::string& model, AimModel aim, std::vector<AICode> code = {},
                                      EngineCore::AIController* controller = nullptr) {
        // aim and code are copies, so adding the handler leaves the caller's values as they were.
        // For a model named Door the code is a function Door.onRun whose body calls run; Lua looks
        // that global up at each call, which lets RunAs replace it later.
        aim.aHandlers.push_back({"onRun", 0});
        code.push_back({"Handler_onRun", "function " + model + ".onRun ( )\n run ( )\nend"});
        EngineCore::AIModel* loaded = MakeModel(model, aim, code);
        if (!loaded) return nullptr;
        // Without a controller the instance goes to pObject's, so its owner is the object made in
        // SetUp.
        return (controller ? controller : pObject->GetAIController())->AddAIInstance(loaded);
    }
    // Runs the Lua statements as the instance's code and returns the trace they leave.
    std::string RunAs(EngineCore::AIInstance* instance, const std::string& statements) {
        // The statements stand on lines of their own, so a Lua comment at their end cannot swallow
        // the closing end. Each call replaces the global run for every runner, not just for this
        // instance. A failed handler call still returns the trace left up to then, behind
        // <failed>.
        if (!Run("function run ( )\n" + statements + "\nend")) return "<does not compile>";
        if (!instance->CallHandler("onRun", 0, nullptr)) return "<failed> " + TakeTrace();
        return TakeTrace();
    }
    // describe (expression) as the instance's code.
    std::string Show(EngineCore::AIInstance* instance, const std::string& expression) {
        // The expression may be a list: 1, nil, 'a' gives the text 1 nil 'a'.
        return RunAs(instance, "trace = describe ( " + expression + " )");
    }
    // The instance's value of a variable, null when the model has none of that name.
    static EngineCore::AIVariable* Variable(EngineCore::AIInstance* instance, const char* name) {
        // The index is found by name in the model and used on the instance, which relies on both
        // holding their variables in the same order. The pointer refers to the instance's own
        // element, so a write through it changes the instance.
        EngineCore::u32 index = 0;
        if (!instance->GetModel()->GetVariables().SearchIndex(EngineCore::String(name), index)) return nullptr;
        return &instance->GetVariables()[index];
    }

    std::vector<EngineCore::Object*> aObjects;
    EngineCore::Object* pObject = nullptr;

private:
    static void RecordError(int category, const char* text) {
        Errors().push_back(std::to_string(category) + ":" + text);
    }
    // Null without a current game. The helpers below use the result unchecked, so they may only
    // run while the game from SetUp is current.
    static EngineCore::AIStack* CurrentStack() {
        EngineCore::Game* game = EngineCore::Kernel::GetInstance()->GetCurrentGame();
        return game ? game->GetAIStack() : nullptr;
    }
    // The kind is compared under the mask, so other bits of iKind do not matter. Callers cast the
    // returned pointer to the type that belongs to the kind they asked for; a handle of another
    // kind gives null instead of a wrongly typed pointer.
    static void* HandleObject(lua_State* state, int index, EngineCore::u32 kind) {
        const EngineCore::Handle* handle = CurrentStack()->GetTemporaryHandle(state, index);
        return handle && (handle->iKind & EngineCore::AIStack::kHandleKindMask) == kind ? handle->pObject : nullptr;
    }
    static EngineCore::AIVariable ToValue(lua_State* state, int index) {
        EngineCore::AIVariable value;
        // lua_type is tested rather than lua_isnumber, which also accepts numeric strings: '5'
        // stays a string. A value of another type leaves the variable as constructed.
        if (lua_type(state, index) == LUA_TNUMBER)
            value.SetNumberValue(static_cast<float>(lua_tonumber(state, index)));
        else if (lua_type(state, index) == LUA_TSTRING)
            value.SetStringValue(EngineCore::String(lua_tostring(state, index)));
        return value;
    }
    template <typename T>
    static T* NewOwned(lua_State* state, EngineCore::u32 kind) {
        // The last argument marks the temporary as owning the object, unlike the handles of
        // TableAt and MakeHandle. The handle is pushed before the object has content; callers fill
        // it afterwards through the returned pointer.
        T* object = nullptr;
        EngineCore::Alloc(object, true, "test", __LINE__, EngineCore::Memory::kCategoryAI);
        EngineCore::AIStack::PushTemporaryHandle(state, CurrentStack()->CreateTemporaryHandle(kind, object, true));
        return object;
    }
    static int NewTable(lua_State* state) {
        // Counted before NewOwned pushes the handle, which would otherwise be taken for one more
        // element. The arguments keep their indices below it.
        const int count = lua_gettop(state);
        auto* table = NewOwned<EngineCore::AIVariable::Table>(state, EngineCore::AIStack::kHandleTable);
        for (int i = 1; i <= count; ++i) table->Add(ToValue(state, i));
        return 1;
    }
    static int NewHashtable(lua_State* state) {
        // Arguments are key and value pairs, counted before the handle is pushed. A last key
        // without a value is dropped: with three arguments the loop runs for i = 1 and stops at i
        // = 3, since 4 exceeds 3.
        const int count = lua_gettop(state);
        auto* hashtable = NewOwned<EngineCore::AIVariable::Hashtable>(state, EngineCore::AIStack::kHandleHashtable);
        for (int i = 1; i + 1 <= count; i += 2)
            hashtable->Add(EngineCore::String(lua_tostring(state, i)), ToValue(state, i + 1));
        return 1;
    }
    static int NewXML(lua_State* state) {
        // The text stays valid while its string lies on the Lua stack, below the new handle. The
        // parse result is not looked at, so the script gets a handle either way.
        const char* text = lua_tostring(state, 1);
        NewOwned<EngineCore::XMLObject>(state, EngineCore::AIStack::kHandleXMLObject)->CreateFromString(text);
        return 1;
    }
    static int TableAdd(lua_State* state) {
        // With a handle of another kind nothing is added and no Lua error is raised.
        if (auto* table =
                static_cast<EngineCore::AIVariable::Table*>(HandleObject(state, 1, EngineCore::AIStack::kHandleTable)))
            table->Add(ToValue(state, 2));
        return 0;
    }
    static int HashtableSet(lua_State* state) {
        auto* hashtable = static_cast<EngineCore::AIVariable::Hashtable*>(
            HandleObject(state, 1, EngineCore::AIStack::kHandleHashtable));
        if (hashtable) hashtable->Add(EngineCore::String(lua_tostring(state, 2)), ToValue(state, 3));
        return 0;
    }
    static int TableAt(lua_State* state) {
        auto* table =
            static_cast<EngineCore::AIVariable::Table*>(HandleObject(state, 1, EngineCore::AIStack::kHandleTable));
        // Scripts count from 1, so tableAt (t, 1) reads element 0. A bad handle, an index out of
        // range or an element that is no table returns no value at all, and describe around such a
        // call gives an empty text.
        const int index = static_cast<int>(lua_tonumber(state, 2)) - 1;
        if (!table || index < 0 || index >= static_cast<int>(table->GetCount()) || !(*table)[index].GetTableValue())
            return 0;
        // Not owned: the nested table belongs to its parent element, so the handle points into the
        // parent and changes made through it show there.
        EngineCore::AIStack::PushTemporaryHandle(
            state, CurrentStack()->CreateTemporaryHandle(EngineCore::AIStack::kHandleTable,
                                                         (*table)[index].GetTableValue(), false));
        return 1;
    }
    static int MakeHandle(lua_State* state) {
        // The kind comes from the script and the object is always the running instance's owner, so
        // a test can make a handle of a kind the API under test does not expect. It needs a
        // running instance, as inside RunAs.
        EngineCore::AIInstance* instance = EngineCore::AIInstance::GetRunningInstance();
        EngineCore::AIStack::PushTemporaryHandle(
            state, CurrentStack()->CreateTemporaryHandle(static_cast<EngineCore::u32>(lua_tonumber(state, 1)),
                                                         instance->GetOwnerObject(), false));
        return 1;
    }
    static std::string DescribeHandle(lua_State* state, int index) {
        const EngineCore::Handle* handle = CurrentStack()->GetTemporaryHandle(state, index);
        if (!handle) return "no handle";
        EngineCore::AIVariable value;
        switch (handle->iKind & EngineCore::AIStack::kHandleKindMask) {
            case EngineCore::AIStack::kHandleObject:
                return "object " + std::to_string(static_cast<EngineCore::Object*>(handle->pObject)->GetID());
            case EngineCore::AIStack::kHandleUser:
                return "user " + std::to_string(static_cast<EngineCore::GamePlayer*>(handle->pObject)->GetID());
            case EngineCore::AIStack::kHandleTable:
                // Setting the type first gives the value a container to copy into; Describe then
                // works on the copy and the script's table stays untouched. A table of 1 and 2
                // reads table {1,2}.
                value.SetType(EngineCore::AIVariable::kTypeTable);
                value.GetTableValue()->Copy(*static_cast<EngineCore::AIVariable::Table*>(handle->pObject));
                return "table " + Describe(value);
            case EngineCore::AIStack::kHandleHashtable:
                value.SetType(EngineCore::AIVariable::kTypeHashtable);
                value.GetHashtableValue()->Copy(*static_cast<EngineCore::AIVariable::Hashtable*>(handle->pObject));
                return "hashtable " + Describe(value);
            case EngineCore::AIStack::kHandleXMLObject: {
                EngineCore::String text;
                static_cast<EngineCore::XMLObject*>(handle->pObject)->DumpToString(text);
                return "xml " + std::string(text.IsEmpty() ? "" : text.GetText());
            }
            default:
                // Kinds without a case show only their number, and their object pointer is never
                // read.
                return "kind " + std::to_string(handle->iKind & EngineCore::AIStack::kHandleKindMask);
        }
    }
    // Every argument described, separated by spaces.
    static int DescribeValues(lua_State* state) {
        std::string text;
        // lua_gettop counts nil arguments too, so a nil in the middle or at the end shows up as
        // nil instead of shortening the text.
        for (int i = 1; i <= lua_gettop(state); ++i) {
            if (i > 1) text += " ";
            switch (lua_type(state, i)) {
                case LUA_TNIL:
                    text += "nil";
                    break;
                case LUA_TBOOLEAN:
                    text += lua_toboolean(state, i) ? "true" : "false";
                    break;
                case LUA_TNUMBER: {
                    char number[32];
                    snprintf(number, sizeof(number), "%g", lua_tonumber(state, i));
                    text += number;
                    break;
                }
                case LUA_TSTRING:
                    text += std::string("'") + lua_tostring(state, i) + "'";
                    break;
                // Handles reach scripts as light userdata; one that the stack does not resolve
                // reads no handle.
                case LUA_TLIGHTUSERDATA:
                    text += DescribeHandle(state, i);
                    break;
                default:
                    text += luaL_typename(state, i);
                    break;
            }
        }
        lua_pushstring(state, text.c_str());
        return 1;
    }
};

}  // namespace Test
}  // namespace Velmora
