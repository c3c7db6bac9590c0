// HUD command streams: the bytes the builders write, locked pushes, the readers' conversions of
// every kind, runtime values against the tree's cursor and the value slots, peek and skip by kind,
// reference tokens resolved through the tree and the game (objects in their own scene, whichever
// scene the user is in), and streams cut short.
#include <gtest/gtest.h>

#include <cstring>
#include <string>
#include <vector>

#include "EngineCore/HighLevel/Game/Game.h"
#include "EngineCore/HighLevel/Game/GamePlayer.h"
#include "EngineCore/HighLevel/HUD/HUDAction.h"
#include "EngineCore/HighLevel/HUD/HUDTimer.h"
#include "EngineCore/HighLevel/HUD/HUDTree.h"
#include "EngineCore/HighLevel/Object/Object.h"
#include "EngineCore/HighLevel/Scene/Scene.h"
#include "EngineCore/LowLevel/Core/Digests/Crc32.h"
#include "tests/EngineCore/HighLevel/Game/GameUserTestSupport.h"
#include "tests/EngineCore/HighLevel/HUD/HUDTestSeam.h"
#include "tests/support/KernelTestFixture.h"
#include "tests/support/LogRecorder.h"

namespace Velmora {
namespace EngineCore {
namespace {

typedef std::vector<u8> Bytes;

Bytes StreamOf(const HUDAction& action) {
    const CommandBuffer& stream = action.GetCommandStream();
    return Bytes(stream.GetData(), stream.GetData() + stream.GetSize());
}

Bytes FloatBytes(float value) {
    Bytes bytes(4);
    std::memcpy(bytes.data(), &value, 4);
    return bytes;
}

Bytes Concat(std::initializer_list<Bytes> parts) {
    Bytes out;
    for (const Bytes& part : parts) out.insert(out.end(), part.begin(), part.end());
    return out;
}

// A string read back: the expected characters, or null.
void ExpectText(const char* actual, const char* expected) {
    if (expected)
        EXPECT_STREQ(actual, expected);
    else
        EXPECT_EQ(actual, nullptr);
}

const std::string kLocked = "5:HUD : Trying to push an argument into a locked action...";

class HUDActionStreamTest : public KernelTestFixture {
protected:
    void SetUp() override {
        KernelTestFixture::SetUp();
        pTree = NewHUDTree();
        ASSERT_NE(pTree, nullptr);
        pAction = pTree->CreateAction("a");
        ASSERT_NE(pAction, nullptr);
    }
    // Replaces the stream with the bytes, read from the start.
    void SetStream(const Bytes& bytes) {
        pTree->DestroyAction(pAction);
        pAction = pTree->CreateAction("a");
        HUDTestSeam::AppendBytes(*pAction, static_cast<u32>(bytes.size()), bytes.data());
    }
    u32 ReadOffset() const { return pAction->GetCommandStream().GetReadOffset(); }

    HUDTreeHolder pTree;
    HUDAction* pAction = nullptr;
};

TEST_F(HUDActionStreamTest, PushesOutsideACommandAreRefusedAndLogged) {
    Velmora::Test::LogRecorder log;
    auto pushAll = [this]() {
        return std::vector<bool>{pAction->PushCommandArgument(true), pAction->PushCommandArgument(1.0f),
                                 pAction->PushCommandArgument("x"),
                                 pAction->PushCommandArgument(static_cast<const HUDAction*>(pAction)),
                                 pAction->PushCommandRuntimeArgument(HUDAction::kRuntimeValueCurrentUser)};
    };
    EXPECT_EQ(pushAll(), std::vector<bool>(5, false));
    EXPECT_TRUE(StreamOf(*pAction).empty());
    EXPECT_EQ(log.Get(), std::vector<std::string>(5, kLocked));

    log.Clear();
    ASSERT_TRUE(pAction->BeginCommand(HUDAction::kCommandTypeSleep));
    ASSERT_TRUE(pAction->EndCommand());
    EXPECT_EQ(pushAll(), std::vector<bool>(5, false));
    // A command without arguments is its type and the terminator.
    EXPECT_EQ(StreamOf(*pAction), (Bytes{13, 0xFF}));
    EXPECT_EQ(log.Get(), std::vector<std::string>(5, kLocked));
}

TEST_F(HUDActionStreamTest, ArgumentsAreWrittenKindByteFirstLittleEndian) {
    HUDElement* label = pTree->CreateElement(HUDElement::kTypeLabel, "l");
    HUDElement* gone = pTree->CreateElement(HUDElement::kTypeLabel, nullptr);
    pTree->DestroyElement(gone);
    ASSERT_TRUE(pAction->BeginCommand(HUDAction::kCommandTypeCallAction));
    EXPECT_TRUE(pAction->PushCommandArgument(true));
    EXPECT_TRUE(pAction->PushCommandArgument(-2.5f));
    EXPECT_TRUE(pAction->PushCommandArgument("ab"));
    EXPECT_TRUE(pAction->PushCommandArgument(static_cast<const char*>(nullptr)));
    EXPECT_TRUE(pAction->PushCommandRuntimeArgument(static_cast<HUDAction::RuntimeValue>(0x10E)));
    EXPECT_TRUE(pAction->PushCommandArgument(label));
    EXPECT_TRUE(pAction->PushCommandArgument(label));
    // Not a component of the tree any more, and none at all: the null token.
    EXPECT_TRUE(pAction->PushCommandArgument(gone));
    EXPECT_TRUE(pAction->PushCommandArgument(static_cast<const HUDTimer*>(nullptr)));
    EXPECT_TRUE(pAction->EndCommand());
    const Bytes token = {1, 0, 0, 0};
    EXPECT_EQ(StreamOf(*pAction), Concat({{2, 1, 1, 8}, FloatBytes(-2.5f), {9, 3, 0, 0, 0, 'a', 'b', 0},
                                          {9, 0, 0, 0, 0}, {11, 0x0E}, {10}, token, {10}, token,
                                          {10, 0, 0, 0, 0}, {10, 0, 0, 0, 0}, {0xFF}}));
}

TEST_F(HUDActionStreamTest, ReadersConvertEveryKind) {
    struct Case {
        const char* pName;
        Bytes oArgument;
        float fNumber;
        bool bBoolean;
        const char* pString;
        u32 iConsumed;
    };
    const Case cases[] = {
        {"true", {1, 1}, 1.0f, true, nullptr, 2},
        {"byte 7", {1, 7}, 1.0f, true, nullptr, 2},
        {"false", {1, 0}, 0.0f, false, nullptr, 2},
        {"-1", Concat({{8}, FloatBytes(-1.0f)}), -1.0f, false, nullptr, 5},
        {"0.5", Concat({{8}, FloatBytes(0.5f)}), 0.5f, true, nullptr, 5},
        {"0", Concat({{8}, FloatBytes(0.0f)}), 0.0f, false, nullptr, 5},
        {"string", {9, 3, 0, 0, 0, 'h', 'i', 0}, 0.0f, false, "hi", 8},
        {"null string", {9, 0, 0, 0, 0}, 0.0f, false, nullptr, 5},
        {"unterminated string", {9, 2, 0, 0, 0, 'h', 'i'}, 0.0f, false, nullptr, 7},
        {"reference", {10, 1, 0, 0, 0}, 0.0f, false, nullptr, 5},
        {"empty register", {11, 14}, 0.0f, false, nullptr, 2},
        {"unknown runtime value", {11, 99}, 0.0f, false, nullptr, 2},
        // Integer kinds are never written: read alone, as nothing.
        {"kind 2", {2, 5}, 0.0f, false, nullptr, 1},
        {"kind 0", {0}, 0.0f, false, nullptr, 1},
        {"terminator", {0xFF}, 0.0f, false, nullptr, 1},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.pName);
        SetStream(c.oArgument);
        EXPECT_EQ(pAction->CommandRead_Number(), c.fNumber);
        EXPECT_EQ(ReadOffset(), c.iConsumed);
        HUDTestSeam::SetReadOffset(*pAction, 0);
        EXPECT_EQ(pAction->CommandRead_Boolean(), c.bBoolean);
        EXPECT_EQ(ReadOffset(), c.iConsumed);
        HUDTestSeam::SetReadOffset(*pAction, 0);
        ExpectText(pAction->CommandRead_String(), c.pString);
        EXPECT_EQ(ReadOffset(), c.iConsumed);
        HUDTestSeam::SetReadOffset(*pAction, 0);
        EXPECT_EQ(pAction->CommandRead_Timer(), nullptr);
        EXPECT_EQ(ReadOffset(), c.iConsumed);
    }
}

TEST_F(HUDActionStreamTest, RuntimeValuesReadTheCursorAndSlotsOfTheirOwnType) {
    HUDTestSeam::SetCursorPositions(*pTree, Vector2(0.25f, -0.5f), Vector2(-0.75f, 0.125f), Vector2(0.5f, -0.25f));
    struct Case {
        u8 iValue;
        float fNumber;
        bool bBoolean;
        const char* pString;
    };
    const Case cases[] = {
        {3, 500.0f, false, nullptr},   {4, -250.0f, false, nullptr}, {11, 0.25f, false, nullptr},
        {12, -0.5f, false, nullptr},   {18, -0.75f, false, nullptr}, {19, 0.125f, false, nullptr},
        {7, 2.5f, false, nullptr},     {8, 0.0f, true, nullptr},     {9, 0.0f, false, "text"},
        {10, 0.0f, false, nullptr},    {14, 0.0f, false, nullptr},   {15, 7.0f, false, nullptr},
        {1, 0.0f, false, nullptr},     {2, 0.0f, false, nullptr},    {5, 0.0f, false, nullptr},
        {13, 0.0f, false, nullptr},    {20, 0.0f, false, nullptr},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(static_cast<int>(c.iValue));
        // Its own slots, read through a stream of its own.
        HUDAction* callee = pTree->CreateAction(nullptr);
        callee->AddCallArgument(2.5f);
        callee->AddCallArgument(true);
        callee->AddCallArgument("text");
        callee->SetRegister(1, 7.0f);
        const Bytes bytes = {11, c.iValue};
        HUDTestSeam::AppendBytes(*callee, 2, bytes.data());
        EXPECT_EQ(callee->CommandRead_Number(), c.fNumber);
        HUDTestSeam::SetReadOffset(*callee, 0);
        EXPECT_EQ(callee->CommandRead_Boolean(), c.bBoolean);
        HUDTestSeam::SetReadOffset(*callee, 0);
        ExpectText(callee->CommandRead_String(), c.pString);
        pTree->DestroyAction(callee);
    }
}

TEST_F(HUDActionStreamTest, PeekTypesAndSkipSizesByKind) {
    struct Case {
        Bytes oBytes;
        HUDAction::ArgumentType eType;
        u32 iSkipped;
    };
    const Case cases[] = {
        {{1, 1}, HUDAction::kArgumentTypeBoolean, 2},
        {{2, 0}, HUDAction::kArgumentTypeNumber, 2},
        {{3, 0}, HUDAction::kArgumentTypeNumber, 2},
        {{4, 0, 0}, HUDAction::kArgumentTypeNumber, 3},
        {{5, 0, 0}, HUDAction::kArgumentTypeNumber, 3},
        {{6, 0, 0, 0, 0}, HUDAction::kArgumentTypeNumber, 5},
        {{7, 0, 0, 0, 0}, HUDAction::kArgumentTypeNumber, 5},
        {{8, 0, 0, 0, 0}, HUDAction::kArgumentTypeNumber, 5},
        {{9, 2, 0, 0, 0, 'a', 0}, HUDAction::kArgumentTypeString, 7},
        {{9, 0, 0, 0, 0}, HUDAction::kArgumentTypeString, 5},
        {{10, 0, 0, 0, 0}, HUDAction::kArgumentTypeNone, 5},
        {{11, 5}, HUDAction::kArgumentTypePointer, 2},
        {{11, 13}, HUDAction::kArgumentTypePointer, 2},
        {{11, 3}, HUDAction::kArgumentTypeNumber, 2},
        {{11, 19}, HUDAction::kArgumentTypeNumber, 2},
        {{11, 7}, HUDAction::kArgumentTypeNumber, 2},
        {{11, 8}, HUDAction::kArgumentTypeString, 2},
        {{11, 9}, HUDAction::kArgumentTypeEmpty, 2},
        {{11, 14}, HUDAction::kArgumentTypeEmpty, 2},
        {{11, 1}, HUDAction::kArgumentTypeNone, 2},
        {{11, 200}, HUDAction::kArgumentTypeNone, 2},
        {{0}, HUDAction::kArgumentTypeNone, 1},
        {{12}, HUDAction::kArgumentTypeNone, 1},
        {{0xFF}, HUDAction::kArgumentTypeEnd, 1},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(testing::PrintToString(c.oBytes));
        // Runtime values 7 and 8 name a number and a string call argument.
        SetStream(Concat({c.oBytes, {0xFF}}));
        pAction->AddCallArgument(1.0f);
        pAction->AddCallArgument("s");
        EXPECT_EQ(pAction->PeekCommandArgumentType(), c.eType);
        EXPECT_EQ(ReadOffset(), 0u);
        pAction->SkipCommandArgument();
        EXPECT_EQ(ReadOffset(), c.iSkipped);
    }
}

TEST_F(HUDActionStreamTest, StreamsCutShortAreNeverReadPastTheirEnd) {
    struct Case {
        const char* pName;
        Bytes oBytes;
        u32 iEnd;
    };
    // Each value would run past the end: it reads as nothing and leaves the read position at the
    // end; the skip stops there too.
    const Case cases[] = {
        {"boolean", {1}, 1},
        {"number", {8, 0, 0}, 3},
        {"string count", {9, 5, 0}, 3},
        {"string bytes", {9, 200, 0, 0, 0, 'a'}, 6},
        {"huge string", {9, 0xFF, 0xFF, 0xFF, 0xFF, 'a'}, 6},
        {"reference", {10, 1, 0}, 3},
        {"runtime value", {11}, 1},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.pName);
        // Copied into a block of exactly its size, so that the sanitizer sees any read beyond.
        SetStream(c.oBytes);
        EXPECT_EQ(pAction->CommandRead_Number(), 0.0f);
        EXPECT_EQ(ReadOffset(), c.iEnd);
        HUDTestSeam::SetReadOffset(*pAction, 0);
        EXPECT_EQ(pAction->CommandRead_String(), nullptr);
        HUDTestSeam::SetReadOffset(*pAction, 0);
        pAction->SkipCommandArgument();
        EXPECT_EQ(ReadOffset(), c.iEnd);
        EXPECT_EQ(pAction->PeekCommandArgumentType(), HUDAction::kArgumentTypeEnd);
        // Past the end the kind byte is the stream's first, and its value is nothing.
        EXPECT_EQ(pAction->CommandRead_Number(), 0.0f);
        EXPECT_EQ(ReadOffset(), c.iEnd);
    }
}

class HUDActionReferenceTest : public GameUserTest {
protected:
    // A scene the game refers to, loaded, as the scenes users play in are; the game holds it.
    Scene* LoadedScene(const char* name) {
        if (!pGame->AddReferencedScene(name, 0)) return nullptr;
        const Game::SceneRef* reference = pGame->GetReferencedScene(Crc32::Compute(name));
        Scene* scene = reference ? reference->pScene : nullptr;
        if (scene) scene->SetFlags(scene->GetFlags() | Scene::kFlagLoaded);
        return scene;
    }
};

TEST_F(HUDActionReferenceTest, TokensResolveToTheirKindWhileTheObjectLives) {
    GamePlayer* user = pGame->CreatePlayer(0, 0, 0);
    ASSERT_NE(user, nullptr);
    GamePlayer* other = pGame->CreatePlayer(7, 0, 0);
    ASSERT_NE(other, nullptr);
    Scene* scene = LoadedScene("Stage");
    ASSERT_NE(scene, nullptr);
    user->SetScene(scene);
    Object* object = scene->CreateObject(Object::kTypeDummy);
    ASSERT_NE(object, nullptr);
    user->SetMainObject(object);
    HUDTree* tree = user->GetHUDTree();
    HUDElement* label = tree->CreateElement(HUDElement::kTypeLabel, nullptr);
    HUDTimer* timer = tree->CreateTimer(nullptr);
    HUDAction* action = tree->CreateAction(nullptr);
    HUDAction* reader = tree->CreateAction(nullptr);
    reader->BeginCommand(HUDAction::kCommandTypeCallAction);
    reader->PushCommandArgument(label);
    reader->PushCommandArgument(timer);
    reader->PushCommandArgument(action);
    reader->PushCommandArgument(object);
    reader->PushCommandArgument(other);
    reader->PushCommandRuntimeArgument(HUDAction::kRuntimeValueCurrentUserMainObject);
    reader->PushCommandRuntimeArgument(HUDAction::kRuntimeValueCurrentUser);
    reader->EndCommand();

    auto readAll = [&]() {
        HUDTestSeam::SetReadOffset(*reader, 1);
        std::vector<const void*> read = {reader->CommandRead_Element(), reader->CommandRead_Timer(),
                                         reader->CommandRead_Action(), reader->CommandRead_Object(),
                                         reader->CommandRead_User(), reader->CommandRead_Object(),
                                         reader->CommandRead_User()};
        return read;
    };
    EXPECT_EQ(readAll(), (std::vector<const void*>{label, timer, action, object, other, object, user}));
    // Read as another kind, every reference is null.
    HUDTestSeam::SetReadOffset(*reader, 1);
    EXPECT_EQ(reader->CommandRead_Action(), nullptr);
    EXPECT_EQ(reader->CommandRead_Element(), nullptr);
    EXPECT_EQ(reader->CommandRead_Timer(), nullptr);
    EXPECT_EQ(reader->CommandRead_User(), nullptr);
    EXPECT_EQ(reader->CommandRead_Object(), nullptr);

    // Destroyed ones leave stale tokens, also when a new component may take the same address.
    tree->DestroyElement(label);
    tree->DestroyTimer(timer);
    tree->DestroyAction(action);
    HUDElement* newcomer = tree->CreateElement(HUDElement::kTypeLabel, nullptr);
    ASSERT_NE(newcomer, nullptr);
    user->SetMainObject(nullptr);
    ASSERT_TRUE(scene->RemoveObject(object, true));
    pGame->DestroyPlayer(7);
    EXPECT_EQ(readAll(), (std::vector<const void*>{nullptr, nullptr, nullptr, nullptr, nullptr, nullptr, user}));

    pGame->DestroyAllPlayers();
}

// Scene IDs of objects are per scene: a token finds the object it was written for, in its own
// scene, whichever scene the user is in when the action runs (the object is still the game's and
// the action names it, as an object value of a script does), and never the object of the user's
// scene that has the same ID, also once its own object is gone.
TEST_F(HUDActionReferenceTest, AnObjectTokenFindsItsOwnSceneObjectOnly) {
    GamePlayer* user = pGame->CreatePlayer(0, 0, 0);
    ASSERT_NE(user, nullptr);
    Scene* first = LoadedScene("First");
    Scene* second = LoadedScene("Second");
    ASSERT_TRUE(first && second);
    Object* mine = first->CreateObject(Object::kTypeDummy);
    Object* namesake = second->CreateObject(Object::kTypeDummy);
    ASSERT_TRUE(mine && namesake);
    ASSERT_EQ(mine->GetID(), namesake->GetID());
    HUDTree* tree = user->GetHUDTree();
    auto written = [&](const Object* object) {
        HUDAction* action = tree->CreateAction(nullptr);
        action->BeginCommand(HUDAction::kCommandTypeCallAction);
        action->PushCommandArgument(object);
        action->EndCommand();
        return action;
    };
    auto read = [](HUDAction* action) {
        HUDTestSeam::SetReadOffset(*action, 1);
        return action->CommandRead_Object();
    };
    user->SetScene(first);
    HUDAction* beforeTheMove = written(mine);
    EXPECT_EQ(read(beforeTheMove), mine);
    user->SetScene(second);
    HUDAction* afterTheMove = written(mine);
    EXPECT_EQ(read(beforeTheMove), mine);
    EXPECT_EQ(read(afterTheMove), mine);
    EXPECT_EQ(read(written(namesake)), namesake);
    // Its scene no longer loaded, or the object gone from it: nothing, not the namesake.
    first->SetFlags(first->GetFlags() & ~Scene::kFlagLoaded);
    EXPECT_EQ(read(beforeTheMove), nullptr);
    first->SetFlags(first->GetFlags() | Scene::kFlagLoaded);
    ASSERT_TRUE(first->RemoveObject(mine, true));
    EXPECT_EQ(read(beforeTheMove), nullptr);
    EXPECT_EQ(read(afterTheMove), nullptr);

    // A destroyed runtime object's token finds nothing, also when a new one takes its ID.
    const u32 id = 0x80000040;
    Object* runtime = NewObject(Object::kTypeDummy, id);
    ASSERT_TRUE(pGame->AddRuntimeObjectRecursive(id, runtime));
    runtime->Release();
    HUDAction* naming = written(runtime);
    EXPECT_EQ(read(naming), runtime);
    ASSERT_TRUE(pGame->DestroyRuntimeObject(id, false, true));
    Object* successor = NewObject(Object::kTypeDummy, id);
    ASSERT_TRUE(pGame->AddRuntimeObjectRecursive(id, successor));
    successor->Release();
    EXPECT_EQ(read(naming), nullptr);
    EXPECT_EQ(read(written(successor)), successor);

    pGame->DestroyAllPlayers();
}

}  // namespace
}  // namespace EngineCore
}  // namespace Velmora
