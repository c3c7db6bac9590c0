/*
 * Exercises AIVariable in memory: changes of type, string storage, comparison, copying, failed
 * allocations and references to scene objects. Small builders make the values, and nested ones are
 * copied on their way into a container, so many checks also lean on deep copying. Object values
 * behave differently: copying one looks the object up in the running game and stores zero
 * identifiers if that fails. The object tests therefore depend on whether a TestGameObjects is
 * alive at that moment, and they build some values in place to avoid the copy.
 */
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "EngineCore/HighLevel/AI/AIVariable.h"
#include "EngineCore/HighLevel/XML/XMLObject.h"
#include "EngineCore/LowLevel/Core/Strings/StringManager.h"
#include "tests/EngineCore/HighLevel/AI/TestGameObjects.h"
#include "tests/support/FailingAllocator.h"
#include "tests/support/SceneTestFixture.h"
#include "tests/support/StringBytes.h"

using namespace Velmora::EngineCore;
using Velmora::Test::TestGameObjects;

namespace {

AIVariable NumberVariable(float value) {
    AIVariable v;
    v.SetNumberValue(value);
    return v;
}
AIVariable TextVariable(const char* text) {
    AIVariable v;
    v.SetStringValue(String(text));
    return v;
}
AIVariable Boolean(bool value) {
    AIVariable v;
    v.SetBooleanValue(value);
    return v;
}
// The elements are copied into the vector and handed on to Add. An object value passed this way
// without a running game would lose its identifiers.
AIVariable TableOf(const std::vector<AIVariable>& elements) {
    AIVariable v;
    v.SetType(AIVariable::kTypeTable);
    for (const AIVariable& element : elements) v.GetTableValue()->Add(element);
    return v;
}
AIVariable HashtableOf(const std::vector<std::pair<const char*, AIVariable>>& entries) {
    AIVariable v;
    v.SetType(AIVariable::kTypeHashtable);
    for (const auto& entry : entries) v.GetHashtableValue()->Add(String(entry.first), entry.second);
    return v;
}
AIVariable XML(const char* text) {
    AIVariable v;
    v.SetType(AIVariable::kTypeXML);
    v.GetXMLValue()->CreateFromString(text);
    return v;
}
// The value has to hold an XML payload, since the pointer is not checked. The result is a
// std::string of its own, because the local String goes on return.
std::string Dump(const AIVariable& v) {
    String text;
    v.GetXMLValue()->DumpToString(text);
    return text.GetText();
}

TEST(AIVariableTest, SetTypeKeepsThePayloadOfTheSameType) {
    AIVariable v = NumberVariable(2.5f);
    v.SetType(AIVariable::kTypeNumber);
    EXPECT_EQ(v.GetNumberValue(), 2.5f);

    v = TableOf({NumberVariable(1)});
    // The pointer is kept to show that setting the same type leaves the payload where it is, not
    // merely that an equal one is made.
    AIVariable::Table* table = v.GetTableValue();
    v.SetType(AIVariable::kTypeTable);
    EXPECT_EQ(v.GetTableValue(), table);
    EXPECT_EQ(table->GetCount(), 1u);

    // Another type starts from an empty payload; codes past the last type give nil.
    v.SetType(AIVariable::kTypeObject);
    EXPECT_EQ(v.GetObjectID(), 0u);
    EXPECT_EQ(v.GetObjectSceneID(), 0u);
    // 8 is one past kTypeXML, the last type.
    v.SetType(static_cast<AIVariable::Type>(8));
    EXPECT_EQ(v.GetType(), AIVariable::kTypeNil);

    // A nil value is all zero bytes, which is how containers make their elements.
    const AIVariable nil;
    const unsigned char zeros[sizeof(AIVariable)] = {};
    // The raw bytes of the whole object are compared, so the flags have to be zero too.
    EXPECT_EQ(std::memcmp(&nil, zeros, sizeof(AIVariable)), 0);
}

TEST(AIVariableTest, Strings) {
    AIVariable v = TextVariable("");
    EXPECT_EQ(v.GetType(), AIVariable::kTypeString);
    EXPECT_EQ(v.GetStringLength(), 0u);
    EXPECT_STREQ(v.GetStringValue(), "");

    v.SetStringValue(String("abc"));
    // The length counts the terminator: "abc" gives 4. An empty text is the exception with 0,
    // though its value still reads as "".
    EXPECT_EQ(v.GetStringLength(), 4u);
    const char* buffer = v.GetStringValue();
    v.SetStringValue(String("xyz"));
    // A text of the same length is written into the buffer already held.
    EXPECT_EQ(v.GetStringValue(), buffer);
    EXPECT_STREQ(v.GetStringValue(), "xyz");

    // The text stops at its first NUL; the rest of the length is NULs.
    v.SetStringValue(Velmora::Test::StringFromBytes(std::string("ab\0cd", 5)));
    // Five source bytes and the terminator make 6. The "cd" behind the NUL is dropped but still
    // counts in the length.
    ASSERT_EQ(v.GetStringLength(), 6u);
    EXPECT_EQ(std::string(v.GetStringValue(), 6), std::string("ab\0\0\0\0", 6));
    AIVariable same;
    same.SetStringValue(Velmora::Test::StringFromBytes(std::string("ab\0xy", 5)));
    EXPECT_EQ(v, same);  // equal lengths and bytes
    // The same visible text, but with a length of 3 against 6.
    EXPECT_NE(v, TextVariable("ab"));

    // An empty source hands the buffer back.
    const u32 buffers = StringManager::GetInstance()->GetPoolBufferCount();
    v.SetStringValue(String());
    EXPECT_EQ(v.GetStringLength(), 0u);
    // The earlier count was taken while v still held a pool buffer, so giving it back lowers the
    // count by exactly one.
    EXPECT_EQ(StringManager::GetInstance()->GetPoolBufferCount(), buffers - 1);
}

TEST(AIVariableTest, Comparison) {
    // Some results are easy to get wrong. Nil equals nothing, not even nil, so two tables holding
    // one nil each differ while two empty tables are equal. Table order matters, and 0 does not
    // equal false. XML values compare equal whatever their documents hold.
    const struct {
        AIVariable a, b;
        bool equal;
    } cases[] = {
        {AIVariable(), AIVariable(), false},
        {NumberVariable(1), NumberVariable(1), true},
        {NumberVariable(1), NumberVariable(2), false},
        {NumberVariable(0), Boolean(false), false},
        {TextVariable("a"), TextVariable("a"), true},
        {TextVariable("a"), TextVariable("ab"), false},
        {TextVariable(""), TextVariable(""), true},
        {Boolean(true), Boolean(true), true},
        {Boolean(true), Boolean(false), false},
        {TableOf({NumberVariable(1), TextVariable("x")}), TableOf({NumberVariable(1), TextVariable("x")}), true},
        {TableOf({NumberVariable(1), TextVariable("x")}), TableOf({TextVariable("x"), NumberVariable(1)}), false},
        {TableOf({NumberVariable(1)}), TableOf({NumberVariable(1), NumberVariable(1)}), false},
        {TableOf({AIVariable()}), TableOf({AIVariable()}), false},
        {TableOf({}), TableOf({}), true},
        {HashtableOf({{"k", NumberVariable(1)}}), HashtableOf({{"k", NumberVariable(1)}}), true},
        {HashtableOf({{"k", NumberVariable(1)}}), HashtableOf({{"j", NumberVariable(1)}}), false},
        {HashtableOf({{"k", NumberVariable(1)}}), HashtableOf({{"k", NumberVariable(2)}}), false},
        {XML("<a/>"), XML("<b x='1'/>"), true},
    };
    for (const auto& c : cases) {
        EXPECT_EQ(c.a == c.b, c.equal) << int(c.a.GetType()) << " " << int(c.b.GetType());
        // Swapping the sides has to give the same answer.
        EXPECT_EQ(c.b == c.a, c.equal);
    }
}

TEST(AIVariableTest, CopiesAreDeep) {
    AIVariable source =
        TableOf({NumberVariable(1), TextVariable("two"),
                 HashtableOf({{"inner", TableOf({Boolean(true), TextVariable("deep")})}}), XML("<r a='1'/>")});
    // Flags take no part in the type or payload, so they are checked separately as something a
    // copy has to carry along.
    source.SetFlags(0x5A);

    AIVariable copy = source;
    EXPECT_EQ(copy.GetFlags(), 0x5A);
    EXPECT_EQ(copy, source);
    ASSERT_NE(copy.GetTableValue(), source.GetTableValue());
    // Element 2 is the hashtable, and its entry 0 is the table stored under "inner": two levels
    // down, where a shallow copy would still share.
    AIVariable& copiedInner = (*copy.GetTableValue())[2].GetHashtableValue()->GetValueAt(0);
    const AIVariable& sourceInner = (*source.GetTableValue())[2].GetHashtableValue()->GetValueAt(0);
    EXPECT_NE(copiedInner.GetTableValue(), sourceInner.GetTableValue());
    // The text is compared because == would accept any two XML values.
    EXPECT_EQ(Dump((*copy.GetTableValue())[3]), "<r a=\"1\" />");

    (*copiedInner.GetTableValue())[1].SetStringValue(String("changed"));
    (*copy.GetTableValue())[3].GetXMLValue()->Empty();
    EXPECT_STREQ((*sourceInner.GetTableValue())[1].GetStringValue(), "deep");
    EXPECT_EQ(Dump((*source.GetTableValue())[3]), "<r a=\"1\" />");
    // The difference comes from the changed string alone; the emptied XML does not count in the
    // comparison.
    EXPECT_NE(copy, source);
}

TEST(AIVariableTest, AssignmentFromItselfOrFromInside) {
    AIVariable v = TableOf({TextVariable("keep"), TableOf({NumberVariable(7)})});
    // The reference names v itself, so the assignment below has the same object on both sides and
    // must not release the payload first.
    const AIVariable& self = v;
    v = self;
    ASSERT_EQ(v.GetTableValue()->GetCount(), 2u);
    EXPECT_STREQ((*v.GetTableValue())[0].GetStringValue(), "keep");

    // The destination owns the source: the table is released only once the copy is made.
    v = (*v.GetTableValue())[1];
    ASSERT_EQ(v.GetType(), AIVariable::kTypeTable);
    EXPECT_EQ((*v.GetTableValue())[0], NumberVariable(7));

    v = HashtableOf({{"h", TextVariable("inside")}});
    // The same with a hashtable as the owner, and with a change of type: the string has to be
    // copied before the hashtable holding it is released.
    v = v.GetHashtableValue()->GetValueAt(0);
    EXPECT_STREQ(v.GetStringValue(), "inside");
}

TEST(AIVariableTest, AllocationFailures) {
    // Long enough for the string manager to go to the heap.
    const String longText(std::string(300, 'x').c_str());
    // Declared after longText, which needs memory of its own; from here to the end of the test
    // allocations fail.
    Velmora::Test::FailingAllocator failing;
    AIVariable v;
    for (AIVariable::Type type : {AIVariable::kTypeTable, AIVariable::kTypeHashtable, AIVariable::kTypeXML}) {
        v.SetType(type);
        EXPECT_EQ(v.GetType(), type);
        // The type is set even though no payload could be made, so a matching type does not
        // promise a non-null pointer. Code using these getters has to check it.
        EXPECT_EQ(v.GetTableValue(), nullptr);
        EXPECT_EQ(v.GetHashtableValue(), nullptr);
        EXPECT_EQ(v.GetXMLValue(), nullptr);
        AIVariable copy = v;
        EXPECT_EQ(copy.GetType(), type);
        // Two values of the same type that both lack a payload compare equal.
        EXPECT_EQ(copy, v);
    }
    v.SetStringValue(longText);
    EXPECT_EQ(v.GetType(), AIVariable::kTypeString);
    // The failed string keeps its type and reads as empty instead of keeping a length without a
    // buffer.
    EXPECT_EQ(v.GetStringLength(), 0u);
}

class AIVariableObjectTest : public SceneTestFixture {
protected:
    // The local has to reach the caller without the copy constructor: "named" below is made while
    // no game runs and still has to resolve later, and a copy made then would hold ID 0.
    AIVariable ObjectValue(u32 sceneID, u32 objectID) {
        AIVariable v;
        v.SetObjectValue(sceneID, objectID);
        return v;
    }
};

TEST_F(AIVariableObjectTest, ValuesResolveThroughTheRunningGame) {
    pScene->SetSceneID(0x1234);
    Object* inScene = pScene->CreateObject(Object::kTypeDummy);
    // The flag in the ID marks a runtime object. The test holds a reference to it, released at the
    // end.
    Object* runtime = NewObject(Object::kTypeDummy, Object::kRuntimeIDFlag | 9);

    // Without a running game nothing resolves, and a copy names no object.
    const AIVariable named = ObjectValue(0x1234, inScene->GetID());
    EXPECT_EQ(named.GetObjectValue(), nullptr);
    AIVariable copy = named;
    EXPECT_EQ(copy.GetObjectID(), 0u);

    {
        // Stands for the running game until the end of this block.
        TestGameObjects game;
        game.Add(inScene);
        game.Add(runtime);
        EXPECT_EQ(named.GetObjectValue(), inScene);
        // A runtime object is found without a scene, by scene ID 0 and its own ID.
        EXPECT_EQ(ObjectValue(0, runtime->GetID()).GetObjectValue(), runtime);
        EXPECT_EQ(ObjectValue(0x1234, 0).GetObjectValue(), nullptr);
        EXPECT_EQ(ObjectValue(0x9999, inScene->GetID()).GetObjectValue(), nullptr);

        // A copy stores the object's current identifiers.
        pScene->SetSceneID(0x5678);
        // The value still holds 0x1234 while the scene now answers to 0x5678; stored identifiers
        // do not follow the scene.
        EXPECT_EQ(named.GetObjectValue(), nullptr);
        copy = ObjectValue(0x5678, inScene->GetID());
        EXPECT_EQ(copy.GetObjectSceneID(), 0x5678u);
        EXPECT_EQ(copy.GetObjectID(), inScene->GetID());
        EXPECT_EQ(copy, ObjectValue(0x5678, inScene->GetID()));
        EXPECT_NE(copy, ObjectValue(0, runtime->GetID()));

        // Once gone, copies name no object, and values of gone objects compare equal.
        game.Remove(inScene);
        copy = ObjectValue(0x5678, inScene->GetID());
        EXPECT_EQ(copy.GetObjectSceneID(), 0u);
        EXPECT_EQ(copy.GetObjectID(), 0u);
        // The identifiers differ, but neither side resolves, and comparison goes by the object
        // found.
        EXPECT_EQ(ObjectValue(0x5678, inScene->GetID()), ObjectValue(0, 12345));
    }
    // Released only after the block, once the game that listed the object is gone.
    runtime->Release();
}

TEST_F(AIVariableObjectTest, ForgettingAnObject) {
    pScene->SetSceneID(0x1234);
    Object* inScene = pScene->CreateObject(Object::kTypeDummy);
    const u32 id = inScene->GetID();
    Object* runtime = NewObject(Object::kTypeDummy, Object::kRuntimeIDFlag | 9);

    // Copies would resolve the objects: the values are made in place.
    AIVariable values;
    values.SetType(AIVariable::kTypeTable);
    // The elements end up as: 0 the scene object, 1 the same ID in another scene, 2 another ID, 3
    // a hashtable and 4 a table each holding the scene object, 5 the runtime object with a scene
    // ID, 6 the runtime object with scene ID 0.
    AIVariable::Table& table = *values.GetTableValue();
    const auto addObject = [](AIVariable::Table& to, u32 sceneID, u32 objectID) {
        // AddEmpty gives the index of the new element, which is then filled where it stands.
        to[to.AddEmpty(1, true)].SetObjectValue(sceneID, objectID);
    };
    addObject(table, 0x1234, id);
    addObject(table, 0x4321, id);
    addObject(table, 0x1234, id + 1);
    table[table.AddEmpty(1, true)].SetType(AIVariable::kTypeHashtable);
    AIVariable::Hashtable& hashtable = *table[3].GetHashtableValue();
    hashtable.AddEmpty(String("o"));
    hashtable.GetValueAt(0).SetObjectValue(0x1234, id);
    table[table.AddEmpty(1, true)].SetType(AIVariable::kTypeTable);
    addObject(*table[4].GetTableValue(), 0x1234, id);
    addObject(table, 0x1234, runtime->GetID());
    addObject(table, 0, runtime->GetID());

    // Passing null has to be harmless; the entries expected to survive below would show if it had
    // cleared them.
    values.InvalidateObjectReferences(nullptr);
    values.InvalidateObjectReferences(inScene);
    EXPECT_EQ(table[0].GetObjectID(), 0u);
    EXPECT_EQ(table[0].GetObjectSceneID(), 0u);
    EXPECT_EQ(table[1].GetObjectID(), id);  // another scene's object of the same ID
    EXPECT_EQ(table[2].GetObjectID(), id + 1);
    // The search goes into nested hashtables and tables, not just the top level.
    EXPECT_EQ(table[3].GetHashtableValue()->GetValueAt(0).GetObjectID(), 0u);
    EXPECT_EQ((*table[4].GetTableValue())[0].GetObjectID(), 0u);
    // Forgetting the scene object leaves the runtime object's entry alone, though both hold scene
    // ID 0x1234.
    EXPECT_EQ(table[5].GetObjectID(), runtime->GetID());

    // A runtime object is forgotten whatever scene ID the value holds.
    values.InvalidateObjectReferences(runtime);
    EXPECT_EQ(table[5].GetObjectID(), 0u);
    EXPECT_EQ(table[6].GetObjectID(), 0u);
    runtime->Release();
}

}  // namespace
