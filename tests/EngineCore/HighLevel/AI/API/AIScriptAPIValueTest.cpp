// The storing and releasing rules the script packages share, called without Lua as native twins
// call them: each kind of value stored over each kind of element, and releases that free at once
// when no handle can designate anything but are kept until the handles are cleared otherwise.
#include <gtest/gtest.h>

#include <cstdio>
#include <string>

#include "EngineCore/HighLevel/AI/AIStack.h"
#include "EngineCore/HighLevel/AI/API/AIScriptAPIValue.h"
#include "tests/support/ScriptHarness.h"

using namespace Velmora::EngineCore;
using namespace Velmora::Test;

namespace {

std::string Describe(const AIVariable& value) {
    switch (value.GetType()) {
        case AIVariable::kTypeNumber: {
            char text[32];
            snprintf(text, sizeof(text), "%g", value.GetNumberValue());
            return text;
        }
        case AIVariable::kTypeString:
            return "'" + std::string(value.GetStringValue()) + "'";
        case AIVariable::kTypeBoolean:
            return value.GetBooleanValue() ? "true" : "false";
        case AIVariable::kTypeTable: {
            std::string text;
            for (const AIVariable& element : *value.GetTableValue()) text += (text.empty() ? "" : ",") + Describe(element);
            return "{" + text + "}";
        }
        case AIVariable::kTypeObject:
            return "object " + std::to_string(value.GetObjectSceneID()) + "/" + std::to_string(value.GetObjectID());
        default:
            return "nil";
    }
}

AIScriptValue Number(float number) {
    AIScriptValue value;
    value.eKind = AIScriptValue::kNumber;
    value.fNumber = number;
    return value;
}

AIScriptValue Text(const char* text, u32 count) {
    AIScriptValue value;
    value.eKind = AIScriptValue::kString;
    value.oText = StringView(text, count);
    return value;
}

AIScriptValue HandleValue(const Handle* handle) {
    AIScriptValue value;
    value.eKind = AIScriptValue::kHandle;
    value.pHandle = handle;
    return value;
}

class AIScriptAPIValueTest : public ScriptHarness {};

TEST_F(AIScriptAPIValueTest, StoringRules) {
    AIVariable::Table source;
    source.AddEmpty(1, true);
    source[0].SetNumberValue(7.0f);
    const Handle table{AIStack::kHandleTable, &source};
    const Handle noTable{AIStack::kHandleTable, nullptr};
    const Handle noObject{AIStack::kHandleObject, nullptr};
    const Handle user{AIStack::kHandleUser, &source};
    AIScriptValue boolean;
    boolean.eKind = AIScriptValue::kBoolean;
    boolean.bBoolean = true;
    AIScriptValue other;
    other.eKind = AIScriptValue::kOther;

    const struct {
        AIScriptValue oValue;
        const char* szStored;
    } cases[] = {
        {boolean, "true"},
        {Number(2.5f), "2.5"},
        // Texts end at their first NUL.
        {Text("ab\0c", 4), "'ab'"},
        {Text("", 0), "''"},
        {AIScriptValue(), "object 0/0"},
        {other, "object 0/0"},
        {HandleValue(&noObject), "object 0/0"},
        {HandleValue(&table), "{7}"},
        // What no rule takes leaves the element as it was.
        {HandleValue(&noTable), "'old'"},
        {HandleValue(&user), "'old'"},
        {HandleValue(nullptr), "'old'"},
    };
    for (const auto& c : cases) {
        AIVariable element;
        element.SetStringValue(String("old"));
        StoreAIScriptValue(element, c.oValue);
        EXPECT_EQ(Describe(element), c.szStored) << c.szStored;
    }
    // Over a table, a table keeps its container; any other value releases it.
    AIVariable element;
    StoreAIScriptValue(element, HandleValue(&table));
    const AIVariable::Table* own = element.GetTableValue();
    source[0].SetNumberValue(8.0f);
    StoreAIScriptValue(element, HandleValue(&table));
    EXPECT_EQ(element.GetTableValue(), own);
    EXPECT_EQ(Describe(element), "{8}");
    StoreAIScriptValue(element, Number(1.0f));
    EXPECT_EQ(Describe(element), "1");
}

TEST_F(AIScriptAPIValueTest, ReleasesWaitForTheHandlesOnlyWhileThereAreAny) {
    AIStack* stack = Stack();
    ASSERT_NE(stack, nullptr);
    AIVariable outer;
    outer.SetType(AIVariable::kTypeTable);
    outer.GetTableValue()->AddEmpty(1, true);
    (*outer.GetTableValue())[0].SetType(AIVariable::kTypeHashtable);
    // No handle: freed at once, nothing recorded.
    ReleaseAIScriptValue(outer);
    EXPECT_EQ(outer.GetType(), AIVariable::kTypeNil);
    EXPECT_EQ(stack->GetTemporaryHandleCount(), 0u);

    // With a handle on the inner hashtable: both containers are emptied and kept by one owned entry.
    outer.SetType(AIVariable::kTypeTable);
    outer.GetTableValue()->AddEmpty(1, true);
    AIVariable& inner = (*outer.GetTableValue())[0];
    inner.SetType(AIVariable::kTypeHashtable);
    AIVariable::Hashtable* hashtable = inner.GetHashtableValue();
    AIVariable number;
    number.SetNumberValue(1.0f);
    hashtable->Add(String("k"), number);
    const u32 first = stack->CreateTemporaryHandle(AIStack::kHandleHashtable, hashtable, false);
    ASSERT_NE(stack->GetTemporaryHandle(first), nullptr);
    ReleaseAIScriptValue(outer);
    EXPECT_EQ(outer.GetType(), AIVariable::kTypeNil);
    EXPECT_EQ(hashtable->GetCount(), 0u);
    const Handle* kept = stack->GetTemporaryHandle(first + 1);
    ASSERT_NE(kept, nullptr);
    EXPECT_EQ(kept->iKind, AIStack::kHandleTable | AIStack::kHandleOwned);
    EXPECT_EQ(static_cast<const AIVariable::Table*>(kept->pObject)->GetCount(), 2u);
    EXPECT_EQ(stack->GetTemporaryHandle(first + 2), nullptr);
    // Clearing the handles frees them (the leak checker sees the rest).
    stack->ClearTemporaryHandles();
    EXPECT_EQ(stack->GetTemporaryHandle(first), nullptr);
}

}  // namespace
