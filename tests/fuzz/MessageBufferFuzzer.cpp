// Fuzz target of the AI message records received whole (from the network or the host). Input: the
// records buffer. It is handed to the message manager of a running game with a user and an active
// object that both run a model named "Walker"; every record queued must read back whole, and the
// queue is then delivered.
#include <cstdint>
#include <cstdio>
#include <cstdlib>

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
    kernel->SetCurrentGame(nullptr);
    model->Release();
    plain->Release();
    return 0;
}
