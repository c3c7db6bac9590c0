// Shared set-up of the message manager tests: a current game whose object values resolve through
// it, objects and users running AI models written as Lua, Lua functions that send, flush and read
// object handles through the game's message manager, a recording double of the host's flush
// callback, and a writer of message records field by field.
#pragma once

#include <lua.hpp>
#include <string>
#include <vector>

#include "EngineCore/HighLevel/AI/AIController.h"
#include "EngineCore/HighLevel/AI/AIInstance.h"
#include "EngineCore/HighLevel/Game/GamePlayer.h"
#include "EngineCore/HighLevel/Game/MessageManager.h"
#include "EngineCore/HighLevel/Object/Object.h"
#include "EngineCore/HighLevel/Object/ObjectFactory.h"
#include "EngineCore/HighLevel/Object/ObjectModel.h"
#include "EngineCore/HighLevel/Object/ObjectModelFactory.h"
#include "tests/EngineCore/HighLevel/AI/AIInstanceTestSupport.h"
#include "tests/support/KernelPoolObjects.h"
#include "tests/support/RecordBytes.h"

namespace Velmora {
namespace Test {

// A message record written from the record table: the caller gives every field, the length too.
class MessageBytes {
public:
    MessageBytes& Head(EngineCore::u32 length, EngineCore::u8 type) {
        oBytes.U16(length).U8(type);
        return *this;
    }
    MessageBytes& U8(EngineCore::u32 v) {
        oBytes.U8(v);
        return *this;
    }
    MessageBytes& U16(EngineCore::u32 v) {
        oBytes.U16(v);
        return *this;
    }
    MessageBytes& U32(EngineCore::u32 v) {
        oBytes.U32(v);
        return *this;
    }
    MessageBytes& F32(float v) {
        oBytes.F32(v);
        return *this;
    }
    // A u32 size counting the NUL, the text and its NUL (as names and kind-9 payloads are).
    MessageBytes& Text(const std::string& text) {
        oBytes.U32(static_cast<EngineCore::u32>(text.size() + 1)).Bytes(Raw(text)).U8(0);
        return *this;
    }
    // A kind-9 argument.
    MessageBytes& TextArgument(const std::string& text) { return U8(9).Text(text); }
    MessageBytes& Append(const std::vector<EngineCore::u8>& bytes) {
        oBytes.Bytes(bytes);
        return *this;
    }
    const std::vector<EngineCore::u8>& Get() const { return oBytes.Get(); }

private:
    static std::vector<EngineCore::u8> Raw(const std::string& text) { return {text.begin(), text.end()}; }
    RecordBytes oBytes;
};

inline std::vector<EngineCore::u8> Bytes(const EngineCore::Buffer& buffer) {
    return {buffer.GetData(), buffer.GetData() + buffer.GetSize()};
}

inline void Fill(EngineCore::CommandBuffer& buffer, const std::vector<EngineCore::u8>& bytes) {
    buffer.SetDataSize(0);
    buffer.SetReadOffset(0);
    if (!bytes.empty()) buffer.AddData(static_cast<EngineCore::u32>(bytes.size()), bytes.data());
}

// Stands in for the host's flush callback: records each record offered to it and consumes the
// user events of the users it is told are distant, and every scene event.
class RecordingFlushHost {
public:
    void Install(EngineCore::MessageManager& messages) { messages.SetAIMessageFlushCallback(&Offer, this); }

    std::vector<EngineCore::u32> aDistantUsers;
    std::vector<std::vector<EngineCore::u8>> aOffered;
    std::vector<std::vector<EngineCore::u8>> aConsumed;

private:
    static bool Offer(EngineCore::CommandBuffer* queue, void* host) {
        RecordingFlushHost* self = static_cast<RecordingFlushHost*>(host);
        const EngineCore::u8* record = queue->GetData() + queue->GetReadOffset();
        const EngineCore::u32 size = 2 + (record[0] | (record[1] << 8));
        std::vector<EngineCore::u8> bytes(record, record + size);
        self->aOffered.push_back(bytes);
        EngineCore::u32 user = 0;
        std::memcpy(&user, record + 3, 4);
        bool distant = false;
        for (EngineCore::u32 id : self->aDistantUsers) distant = distant || (record[2] == 17 && id == user);
        if (!distant && record[2] != 34) return false;
        self->aConsumed.push_back(bytes);
        queue->SetReadOffset(queue->GetReadOffset() + size);
        return true;
    }
};

class MessageManagerFixture : public AIRuntimeFixture {
protected:
    void SetUp() override {
        AIRuntimeFixture::SetUp();
        pGame = StartGame();
        ASSERT_NE(pGame, nullptr);
        pMessages = pGame->GetMessageManager();
        ASSERT_NE(pMessages, nullptr);
        EngineCore::AIVariable::SetObjectLookup(&LookUp, pGame);
        pPlain = EngineCore::ObjectModel::GetFactory()->CreateObjectModel(EngineCore::Object::kTypeDummy);
        ASSERT_NE(pPlain, nullptr);
        gFixture = this;
        SetGlobalFunction("send", &Send);
        SetGlobalFunction("post", &Post);
        SetGlobalFunction("flush", &Flush);
        SetGlobalFunction("objectID", &ObjectID);
        SetGlobalFunction("depth", &Depth);
    }
    void TearDown() override {
        gFixture = nullptr;
        EngineCore::AIVariable::SetObjectLookup(nullptr, nullptr);
        StopGame();
        if (pPlain) pPlain->Release();
        EXPECT_EQ(EngineCore::Kernel::GetInstance()->GetObjectFactory()->GetPoolUsedCount(),
                  EngineCore::PoolObjectsHeldByKernel());
        AIRuntimeFixture::TearDown();
    }

    // A model whose handlers and states are given as Lua bodies (the function's parameters are
    // a, b, c, d, e); each handler name is taken as an engine event unless listed in custom.
    EngineCore::AIModel* MakeTracedModel(const std::string& name,
                                         const std::vector<std::pair<std::string, std::string>>& handlers,
                                         const std::vector<std::string>& states = {},
                                         const std::vector<std::string>& custom = {}) {
        AimModel aim;
        std::vector<AICode> code;
        for (const auto& handler : handlers) {
            bool isCustom = false;
            for (const std::string& c : custom) isCustom = isCustom || c == handler.first;
            aim.aHandlers.push_back({handler.first, static_cast<EngineCore::u8>(isCustom ? 2 : 0)});
            code.push_back({"Handler_" + handler.first, "function " + name + "." + handler.first +
                                                            " ( a, b, c, d, e )\n" + handler.second + "\nend"});
        }
        for (const std::string& state : states) {
            aim.aStates.push_back({state, 0});
            for (const char* part : {"onEnter", "onLoop", "onLeave"})
                code.push_back({"State_" + state + "_" + part, "function " + name + "." + state + "_" + part +
                                                                   " ( )\n trace = trace .. '" + state + "_" + part +
                                                                   ";'\nend"});
        }
        return MakeModel(name, aim, code);
    }
    // An active runtime object running the model.
    EngineCore::Object* NewAgent(EngineCore::AIModel* model) {
        EngineCore::Object* object = pGame->CreateRuntimeObject(pPlain, EngineCore::Object::kRuntimeIDFlag);
        if (!object) return nullptr;
        object->CreateAIController();
        object->GetAIController()->AddAIInstance(model);
        object->SetState(object->GetState() | EngineCore::Object::kStateActive);
        return object;
    }
    // The user with that ID running the model.
    EngineCore::GamePlayer* NewUser(EngineCore::u32 id, EngineCore::AIModel* model) {
        EngineCore::GamePlayer* user =
            pGame->CreatePlayer(id, EngineCore::Object::kRuntimeIDFlag, EngineCore::Object::kRuntimeIDFlag);
        if (user && model) user->GetAIController()->AddAIInstance(model);
        return user;
    }
    void Frame(float elapsed = 0.02f) {
        pMessages->UpdateAIPendingMessages(elapsed);
        pMessages->FlushAIMessages();
    }

    EngineCore::Game* pGame = nullptr;
    EngineCore::MessageManager* pMessages = nullptr;
    EngineCore::ObjectModel* pPlain = nullptr;

private:
    static EngineCore::Object* LookUp(EngineCore::u32 sceneID, EngineCore::u32 objectID, void* game) {
        return static_cast<EngineCore::Game*>(game)->GetObject(objectID, sceneID);
    }
    // send(handler [, number]): the running instance's event to its own owner object or user;
    // post(handler, delay [, number]) the same after the delay.
    static int Send(lua_State* state) { return SendOrPost(state, false); }
    static int Post(lua_State* state) { return SendOrPost(state, true); }
    static int SendOrPost(lua_State* state, bool post) {
        EngineCore::AIInstance* running = EngineCore::AIInstance::GetRunningInstance();
        EngineCore::MessageManager* messages = gFixture->pMessages;
        const int number = post ? 3 : 2;
        messages->PushMessageArgument(lua_tostring(state, 1));
        if (lua_isnumber(state, number)) messages->PushMessageArgument(static_cast<float>(lua_tonumber(state, number)));
        const char* model = running->GetModel()->GetLuaName().GetText();
        const bool object = running->GetOwnerObject() != nullptr;
        const void* target = object ? static_cast<const void*>(running->GetOwnerObject()) : running->GetOwnerUser();
        const EngineCore::MessageManager::AIMessageType type =
            object ? EngineCore::MessageManager::ObjectEvent : EngineCore::MessageManager::UserEvent;
        if (post)
            messages->PostAIMessage(target, model, type, static_cast<float>(lua_tonumber(state, 2)));
        else
            messages->SendAIMessage(target, model, type);
        return 0;
    }
    static int Flush(lua_State*) {
        gFixture->pMessages->FlushAIMessages();
        return 0;
    }
    // The ID of the object an object handle names, or -1.
    static int ObjectID(lua_State* state) {
        const EngineCore::Handle* handle = gFixture->Stack()->GetTemporaryHandle(state, 1);
        const EngineCore::Object* object = handle ? static_cast<const EngineCore::Object*>(handle->pObject) : nullptr;
        lua_pushnumber(state, object ? static_cast<double>(object->GetID()) : -1.0);
        return 1;
    }
    static int Depth(lua_State* state) {
        lua_pushnumber(state, gFixture->pMessages->GetFlushDepth());
        return 1;
    }

    static inline MessageManagerFixture* gFixture = nullptr;
};

}  // namespace Test
}  // namespace Velmora
