// Fuzz target of the QMBIN byte stream a connection receives. Input: one byte (bit 0: the stream
// comes to a LAN host on a client's connection, else to a client on its own connection; bit 1:
// the sender speaks version 2), then the stream. It is split and routed, the records delivered go
// into the game's real message manager, which must queue only whole records, and nothing routed
// may outgrow what arrived; then the system commands and the voice are handled as the frame
// handles them, which must use up the system frames and keep at most one block waiting.
#include <netinet/in.h>
#include <sys/socket.h>
#include <unistd.h>

#include <cstdint>
#include <cstdio>
#include <cstdlib>

#include "ClientCore/Engine/GameManager.h"
#include "ClientCore/Network/NetworkManager.h"
#include "ClientCore/Network/QMBIN/QMBINConnectionManager.h"
#include "ClientCore/Network/QMBIN/QMBINRequest.h"
#include "EngineCore/HighLevel/Game/Game.h"
#include "EngineCore/HighLevel/Game/GamePlayer.h"
#include "EngineCore/HighLevel/Game/MessageManager.h"
#include "EngineCore/HighLevel/Object/Object.h"
#include "EngineCore/Kernel/Kernel.h"
#include "tests/fuzz/FuzzSupport.h"

using namespace Velmora::ClientCore;
using namespace Velmora::EngineCore;

namespace {

[[noreturn]] void Fail(const char* why) {
    std::fprintf(stderr, "%s\n", why);
    std::abort();
}

// One client and one host for the process: a host stays a host between inputs.
struct Side {
    GameManager oGames;
    NetworkManager oNetwork;
    QMBINConnectionManager* pManager = nullptr;

    explicit Side(bool host) {
        oNetwork.Init(nullptr, &oGames);
        oGames.Init(&oNetwork);
        pManager = oNetwork.GetQMBINConnectionManager();
        if (!pManager) Fail("no connection manager");
        pManager->SetTag("QMN3");
        pManager->Reset();
        if (!host) return;
        for (int attempt = 0; attempt < 20 && !pManager->IsHostMode(); ++attempt)
            pManager->CreateHost(static_cast<u16>(40000 + (getpid() * 7 + attempt * 131) % 20000));
        if (!pManager->IsHostMode()) Fail("cannot host");
        // The worker has nothing to do here.
        pManager->SetWantStop();
        while (pManager->IsRunning()) usleep(1000);
    }
};

Side& Client() {
    static Side side(false);
    return side;
}

Side& Host() {
    static Side side(true);
    return side;
}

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
    if (size < 1 || size > 0x200000) return 0;
    const bool host = (data[0] & 1) != 0;
    const u8 version = (data[0] & 2) ? 2 : 1;
    Velmora::Fuzz::KernelScope scope;
    Side& side = host ? Host() : Client();
    QMBINConnectionManager* manager = side.pManager;

    Game* game = Game::Create();
    if (!game || !game->GetMessageManager()) Fail("no game");
    // The hand-over starts the game afresh: the users come after it.
    side.oGames.InitGame(game, "");
    // Local users 1 (scene 5) and 2 (scene 6); distant users 3 and 4 in scene 5.
    for (u32 id = 1; id <= 2; ++id) {
        GamePlayer* user = game->CreatePlayer(id, Object::kRuntimeIDFlag, Object::kRuntimeIDFlag);
        if (!user) Fail("no user");
        user->SetSceneID(4 + id);
    }
    side.oGames.AddGamePlayer(3, 5);
    side.oGames.AddGamePlayer(4, 5);

    // The host hears a client speaking for user 3 and relays to another speaking for user 4; the
    // client hears its server. The connections go with the input, and what they queued with them.
    QMBINRequest* from = manager->AddConnection(-1);
    QMBINRequest* other = nullptr;
    if (!from) Fail("no connection");
    if (host) {
        other = manager->AddConnection(-1);
        if (!other) Fail("no connection");
        from->SetLocal(false);
        other->SetLocal(false);
        other->SetClientVersion(version);
        manager->AssignBufferRequest(from, 3);
        manager->AssignBufferRequest(other, 4);
        manager->AddUserToSession("Default", 3);
        manager->AddUserToSession("Default", 4);
    }
    from->SetServerVersion(version);

    Buffer stream;
    stream.AddData(static_cast<u32>(size - 1), data + 1);
    CommandBuffer ai, system;
    Buffer voice;
    const u32 consumed = from->SplitWorkingBuffer(&stream, &ai, &system, &voice);
    if (consumed > stream.GetSize()) Fail("consumed more than arrived");
    // Each byte goes at most once to each local user, and once to the other clients.
    if (ai.GetSize() > 2 * consumed || system.GetSize() > consumed || voice.GetSize() > consumed)
        Fail("routed more than arrived");

    MessageManager* messages = game->GetMessageManager();
    messages->SendAIMessageBuffer(&ai);
    if (!IsWholeRecords(messages->GetMainQueue())) Fail("a malformed record was queued");
    messages->Reset();

    from->GetSystemInput().AddData(system.GetSize(), system.GetData());
    from->ProcessSystem();
    if (from->GetSystemInput().GetSize() != 0) Fail("system frames were left");
    from->GetStreamInput().AddData(voice.GetSize(), voice.GetData());
    from->ProcessStream();
    if (from->GetStreamInput().GetSize() > voice.GetSize()) Fail("voice grew");

    manager->RemoveConnection(from);
    Free(from);
    if (other) {
        manager->RemoveConnection(other);
        Free(other);
    }
    side.oGames.InitGame(nullptr, "");
    game->DestroyAllPlayers();
    game->Release();
    return 0;
}
