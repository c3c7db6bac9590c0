// Fuzz target of the AI message records received whole (from the network or the host). Input: the
// records buffer. It is handed to the message manager of a running game with a user and an active
// object that both run a model named "Walker"; every record queued must read back whole, and the
// queue is then delivered. The game is the game manager's, so each record also passes its flush
// callback, where a host hook watches "Walker" events "onAny"; the raw input goes to that callback
// too, record by record, unchecked.
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <cstring>

#include "ClientCore/Engine/GameManager.h"
#include "EngineCore/HighLevel/AI/AIController.h"
#include "EngineCore/HighLevel/AI/AIModel.h"
#include "EngineCore/HighLevel/Game/Game.h"
#include "EngineCore/HighLevel/Game/GamePlayer.h"
#include "EngineCore/HighLevel/Game/MessageManager.h"
#include "EngineCore/HighLevel/Object/Object.h"
#include "EngineCore/HighLevel/Object/ObjectModel.h"
#include "EngineCore/HighLevel/Object/ObjectModelFactory.h"
#include "EngineCore/Kernel/Kernel.h"
#include "tests/fuzz/FuzzSupport.h"

using namespace Velmora::EngineCore;

namespace {

// Whether the queue is a run of whole, well-formed records.
bool IsWholeRecords(const CommandBuffer& queue) {
    MessageRecord record;
    for (u32 at = 0; at < queue.GetSize(); at += record.iSize)
        if (!record.Parse(queue.GetData() + at, queue.GetSize() - at)) return false;
    return true;
}

// Touches every byte a hook is shown.
void WatchEvent(u8 count, const void* arguments, void* userData) {
    const KVEX::AIVariable* values = static_cast<const KVEX::AIVariable*>(arguments);
    size_t* seen = static_cast<size_t*>(userData);
    for (u8 i = 0; i < count; ++i)
        if (values[i].iTag == KVEX::AIVariable::kTagString && values[i].szString) *seen += std::strlen(values[i].szString);
}

}  // namespace

extern "C" int LLVMFuzzerInitialize(int*, char***) {
    Velmora::Fuzz::InitialiseProcess();
    return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    if (size > 0x100000) return 0;
    Velmora::Fuzz::KernelScope scope;
    Kernel* kernel = Kernel::GetInstance();
    Game* game = Game::Create();
    AIModel* model = nullptr;
    ObjectModel* plain = ObjectModel::GetFactory()->CreateObjectModel(Object::kTypeDummy);
    if (!game || !game->GetMessageManager() || !AIModel::Create(&model) || !plain) {
        std::fprintf(stderr, "no game, model or object model\n");
        std::abort();
    }
    kernel->SetCurrentGame(game);
    game->Release();
    Velmora::ClientCore::GameManager games;
    games.InitGame(game, String());
    size_t seen = 0;
    games.InstallCurrentUserEventHook("Walker", "onAny", WatchEvent, &seen);
    model->SetName("Walker");
    if (GamePlayer* user = game->CreatePlayer(1, Object::kRuntimeIDFlag, Object::kRuntimeIDFlag))
        user->GetAIController()->AddAIInstance(model);
    if (Object* object = game->CreateRuntimeObject(plain, Object::kRuntimeIDFlag)) {
        object->CreateAIController();
        object->GetAIController()->AddAIInstance(model);
        object->SetState(object->GetState() | Object::kStateActive);
    }

    MessageManager* messages = game->GetMessageManager();
    CommandBuffer input;
    if (size) input.AddData(static_cast<u32>(size), data);
    messages->SendAIMessageBuffer(&input);
    if (messages->GetMainQueue().GetSize() > size || !IsWholeRecords(messages->GetMainQueue())) {
        std::fprintf(stderr, "a malformed record was queued\n");
        std::abort();
    }
    messages->FlushAIMessages();
    if (messages->GetMainQueue().GetSize() != 0) {
        std::fprintf(stderr, "the flush left records behind\n");
        std::abort();
    }
    for (u32 at = 0; at < input.GetSize();) {
        input.SetReadOffset(at);
        games.SendAIMetaMessage(&input);
        MessageRecord record;
        record.Parse(input.GetData() + at, input.GetSize() - at);
        if (!record.bFramed) break;
        at += record.iSize;
    }
    games.InitGame(nullptr, String());
    kernel->SetCurrentGame(nullptr);
    model->Release();
    plain->Release();
    return 0;
}
