// The runtime's temporary handle table: numbering (counted on from call to call, round the 32-bit
// range), lookups from C++ and from Lua values, what a clear frees, and object arguments of script
// calls.
#include <gtest/gtest.h>

#include <lua.hpp>
#include <string>
#include <vector>

#include "EngineCore/HighLevel/AI/AIStack.h"
#include "EngineCore/HighLevel/AI/AIVariable.h"
#include "EngineCore/HighLevel/XML/XMLObject.h"
#include "EngineCore/LowLevel/Core/Memory/Memory.h"

using namespace Velmora::EngineCore;

namespace Velmora {
namespace EngineCore {
// Puts the next call's first handle value where a test needs it.
struct AIStackHandlesTestAccess {
    static void SetNextCallsFirstValue(AIStack& stack, u32 value) { stack.iHandleBase = value; }
};
}  // namespace EngineCore
}  // namespace Velmora

namespace {

const char* const kSource = "tests/EngineCore/HighLevel/AI/AIStackHandlesTest";

TEST(AIStackHandlesTest, NumbersAndLookups) {
    AIStack stack;
    int first = 0, second = 0;
    EXPECT_EQ(stack.CreateTemporaryHandle(AIStack::kHandleObject, &first, false), 1u);
    EXPECT_EQ(stack.CreateTemporaryHandle(AIStack::kHandleScene, &second, false), 2u);
    // The same object twice: two numbers, one object.
    EXPECT_EQ(stack.CreateTemporaryHandle(AIStack::kHandleObject, &first, false), 3u);
    EXPECT_EQ(stack.CreateTemporaryHandle(AIStack::kHandleMesh, nullptr, false), 4u);
    ASSERT_NE(stack.GetTemporaryHandle(3), nullptr);
    EXPECT_EQ(stack.GetTemporaryHandle(3)->pObject, &first);
    EXPECT_EQ(stack.GetTemporaryHandle(1)->pObject, &first);
    EXPECT_EQ(stack.GetTemporaryHandle(2)->iKind, static_cast<u32>(AIStack::kHandleScene));
    EXPECT_EQ(stack.GetTemporaryHandle(4)->pObject, nullptr);
    for (u32 stale : {0u, 5u, AIStack::kInvalidHandle}) EXPECT_EQ(stack.GetTemporaryHandle(stale), nullptr) << stale;

    // After a reset numbering goes on: the values of the call before name nothing.
    stack.Reset();
    EXPECT_EQ(stack.CreateTemporaryHandle(AIStack::kHandleUser, &second, false), 5u);
    for (u32 stale : {1u, 4u, 6u}) EXPECT_EQ(stack.GetTemporaryHandle(stale), nullptr) << stale;

    // From Lua values: light user data holding a valid number, nothing else.
    lua_State* state = stack.GetLuaState();
    AIStack::PushTemporaryHandle(state, 5);
    AIStack::PushTemporaryHandle(state, 1);
    AIStack::PushTemporaryHandle(state, 0);
    lua_pushnumber(state, 5);
    lua_pushlightuserdata(state, reinterpret_cast<void*>(uintptr_t{0x100000005}));
    ASSERT_NE(stack.GetTemporaryHandle(state, 1), nullptr);
    EXPECT_EQ(stack.GetTemporaryHandle(state, 1)->pObject, &second);
    for (int index = 2; index <= 6; ++index) EXPECT_EQ(stack.GetTemporaryHandle(state, index), nullptr) << index;
    stack.Reset();
    EXPECT_EQ(lua_gettop(state), 0);
}

TEST(AIStackHandlesTest, NumberingComesRoundTheRangeSkippingTheValuesThatNameNothing) {
    AIStack stack;
    int object = 0;
    struct Case {
        u32 iFirst;
        std::vector<u32> aValues;
    };
    const Case cases[] = {{0xFFFFFFFDu, {0xFFFFFFFDu, 0xFFFFFFFEu, 1u, 2u}},
                          {0xFFFFFFFFu, {1u, 2u, 3u, 4u}},
                          {0u, {1u, 2u, 3u, 4u}}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.iFirst);
        AIStackHandlesTestAccess::SetNextCallsFirstValue(stack, c.iFirst);
        std::vector<u32> values;
        for (size_t i = 0; i < c.aValues.size(); ++i)
            values.push_back(stack.CreateTemporaryHandle(AIStack::kHandleObject, &object, false));
        EXPECT_EQ(values, c.aValues);
        for (u32 value : values) EXPECT_EQ(stack.GetTemporaryHandle(value)->pObject, &object) << value;
        for (u32 none : {0u, AIStack::kInvalidHandle, c.aValues.back() + 1}) EXPECT_EQ(stack.GetTemporaryHandle(none), nullptr) << none;
        // The next call goes on after the last value given.
        stack.Reset();
        EXPECT_EQ(stack.CreateTemporaryHandle(AIStack::kHandleObject, &object, false), c.aValues.back() + 1);
        EXPECT_EQ(stack.GetTemporaryHandle(c.aValues.back()), nullptr);
        stack.Reset();
    }
}

// Made as table.newInstance, hashtable.newInstance and xml.newInstance make them: owned entries
// of a table holding a string and a hashtable, a hashtable and an XML object; and a table that
// something else owns. Returns the first entry's value.
u32 MakeOwnedObjects(AIStack& stack, AIVariable::Table& kept) {
    AIVariable::Table* table = nullptr;
    EXPECT_TRUE(Alloc(table, true, kSource, __LINE__, 0));
    AIVariable text;
    text.SetStringValue(String(std::string(300, 's').c_str()));
    table->Add(text);
    AIVariable nested;
    nested.SetType(AIVariable::kTypeHashtable);
    nested.GetHashtableValue()->Add(String("key"), text);
    table->Add(nested);
    AIVariable::Hashtable* hashtable = nullptr;
    EXPECT_TRUE(Alloc(hashtable, true, kSource, __LINE__, 0));
    hashtable->Add(String("k"), text);
    XMLObject* xml = nullptr;
    EXPECT_TRUE(Alloc(xml, true, kSource, __LINE__, 0));
    EXPECT_TRUE(xml->CreateFromString("<a><b c='1'/></a>"));

    const u32 first = stack.CreateTemporaryHandle(AIStack::kHandleTable, table, true);
    EXPECT_EQ(stack.CreateTemporaryHandle(AIStack::kHandleTable, &kept, false), first + 1);
    EXPECT_EQ(stack.CreateTemporaryHandle(AIStack::kHandleHashtable, hashtable, true), first + 2);
    EXPECT_EQ(stack.CreateTemporaryHandle(AIStack::kHandleXMLObject, xml, true), first + 3);
    EXPECT_EQ(stack.CreateTemporaryHandle(AIStack::kHandleXMLObject, nullptr, true), first + 4);
    return first;
}

TEST(AIStackHandlesTest, OwnedObjectsAreFreedWithTheirContent) {
    AIStack stack;
    AIVariable::Table kept;
    kept.Add(AIVariable());
    // Once first, so that the pools the objects draw on exist before the count is taken.
    MakeOwnedObjects(stack, kept);
    stack.Reset();
    const u32 before = Memory::GetAllocSize();

    const u32 first = MakeOwnedObjects(stack, kept);
    // An owned entry keeps its kind in the low byte.
    EXPECT_EQ(stack.GetTemporaryHandle(first)->iKind, AIStack::kHandleTable | AIStack::kHandleOwned);
    EXPECT_EQ(stack.GetTemporaryHandle(first)->iKind & AIStack::kHandleKindMask,
              static_cast<u32>(AIStack::kHandleTable));
    EXPECT_EQ(stack.GetTemporaryHandle(first + 1)->iKind, static_cast<u32>(AIStack::kHandleTable));
    EXPECT_GT(Memory::GetAllocSize(), before);

    stack.Reset();
    EXPECT_EQ(Memory::GetAllocSize(), before);
    EXPECT_EQ(kept.GetCount(), 1u);
    EXPECT_EQ(stack.GetTemporaryHandle(first), nullptr);
}

TEST(AIStackHandlesTest, HandlesDuringPlayAllocateNothing) {
    AIStack stack;
    int object = 0;
    const u32 allocations = Memory::GetAllocCount();
    for (int call = 0; call < 3; ++call) {
        for (u32 i = 1; i <= 64; ++i)
            ASSERT_EQ(stack.CreateTemporaryHandle(AIStack::kHandleObject, &object, false), call * 64u + i);
        stack.ClearTemporaryHandles();
    }
    EXPECT_EQ(Memory::GetAllocCount(), allocations);
}

// Forgetting an object empties its handles and only those, made before or after the first
// forgetting of the call, in calls of thousands of objects and of a few in turn (the index of a
// large call is kept for the next, then given back by a small one).
TEST(AIStackHandlesTest, ForgettingAnObjectEmptiesItsHandlesAloneInEveryCall) {
    AIStack stack;
    std::vector<int> objects(5000);
    for (int call = 0; call < 5; ++call) {
        SCOPED_TRACE(call);
        const u32 count = call % 2 == 0 ? 5000u : 3u;
        std::vector<const void*> made;
        for (u32 i = 0; i < count; ++i) made.push_back(&objects[(i + call) % count]);
        made.push_back(&objects[1]);
        std::vector<u32> values;
        for (const void* object : made)
            values.push_back(stack.CreateTemporaryHandle(AIStack::kHandleObject, const_cast<void*>(object), false));
        stack.ForgetTemporaryHandleObject(&objects[1]);
        made.push_back(&objects[1]);
        made.push_back(&objects[2]);
        values.push_back(stack.CreateTemporaryHandle(AIStack::kHandleObject, &objects[1], false));
        values.push_back(stack.CreateTemporaryHandle(AIStack::kHandleObject, &objects[2], false));
        stack.ForgetTemporaryHandleObject(&objects[1]);
        ASSERT_EQ(stack.GetTemporaryHandleCount(), made.size());
        for (size_t i = 0; i < made.size(); ++i) {
            const void* object = made[i];
            EXPECT_EQ(stack.GetTemporaryHandle(values[i])->pObject, object == &objects[1] ? nullptr : object) << i;
        }
        stack.ClearTemporaryHandles();
    }
}

TEST(AIStackHandlesTest, ObjectArgumentsBecomeObjectHandles) {
    static int objects[2];
    AIVariable::SetObjectLookup(
        [](u32, u32 objectID, void*) {
            return objectID == 7 ? reinterpret_cast<Object*>(&objects[0]) : static_cast<Object*>(nullptr);
        },
        nullptr);
    AIStack stack;
    ASSERT_TRUE(stack.RunCommand("function onHit(a, b, c) first, second, third = a, b, c end"));
    AIVariable arguments[3];
    arguments[0].SetObjectValue(0, 7);
    arguments[1].SetObjectValue(0, 8);
    arguments[2].SetObjectValue(0, 7);
    ASSERT_TRUE(stack.CallFunction(Array<String>(), nullptr, "onHit", 3, arguments));
    AIVariable::SetObjectLookup(nullptr, nullptr);

    lua_State* state = stack.GetLuaState();
    // A gone object arrives as nil; the same object twice as two handles.
    lua_getfield(state, LUA_GLOBALSINDEX, "first");
    lua_getfield(state, LUA_GLOBALSINDEX, "second");
    lua_getfield(state, LUA_GLOBALSINDEX, "third");
    const Handle* first = stack.GetTemporaryHandle(state, 1);
    ASSERT_NE(first, nullptr);
    EXPECT_EQ(first->iKind, static_cast<u32>(AIStack::kHandleObject));
    EXPECT_EQ(first->pObject, &objects[0]);
    EXPECT_TRUE(lua_isnil(state, 2));
    EXPECT_NE(lua_topointer(state, 1), lua_topointer(state, 3));
    ASSERT_NE(stack.GetTemporaryHandle(state, 3), nullptr);
    EXPECT_EQ(stack.GetTemporaryHandle(state, 3)->pObject, &objects[0]);
    // After the call is over the numbers name nothing.
    stack.Reset();
    lua_getfield(state, LUA_GLOBALSINDEX, "first");
    EXPECT_EQ(stack.GetTemporaryHandle(state, 1), nullptr);
    stack.Reset();
}

}  // namespace
