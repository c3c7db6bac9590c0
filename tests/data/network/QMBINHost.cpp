// A LAN host in a process of its own, for the QMBIN tests: a game with its default user 1 hosts on
// 127.0.0.1 and serves clients until terminated.
//
//     QMBINHost RECORD
//
// It prints its port on the first line (0 when it cannot host). Each AI message its user receives
// is appended to RECORD as a line "message <record in hex>" and sent back to every distant user of
// the game as a message of user 1, as a script answering it would.
#include <netinet/in.h>
#include <signal.h>
#include <sys/socket.h>
#include <unistd.h>

#include <cstdio>
#include <string>

#include "ClientCore/Engine/GameManager.h"
#include "ClientCore/Network/NetworkManager.h"
#include "ClientCore/Network/QMBIN/QMBINConnectionManager.h"
#include "ClientCore/Network/QMBIN/QMBINFrame.h"
#include "ClientCore/Network/QMBIN/QMBINRequest.h"
#include "EngineCore/HighLevel/Game/Game.h"
#include "EngineCore/HighLevel/Game/GamePlayer.h"
#include "EngineCore/HighLevel/Game/MessageManager.h"
#include "EngineCore/Kernel/Kernel.h"
#include "tests/support/LoopbackPort.h"

using namespace Velmora;
using namespace Velmora::ClientCore;
using namespace Velmora::EngineCore;

namespace {

volatile sig_atomic_t gStop = 0;

void OnTerminate(int) { gStop = 1; }

// A port nothing listens on now, chosen by the system.
u16 FreePort() { return Test::FreeLoopbackPort(); }

// Records and answers what the game's user received.
void Answer(Game* game, QMBINConnectionManager* manager, FILE* record) {
    MessageManager* messages = game->GetMessageManager();
    const CommandBuffer& queue = messages->GetMainQueue();
    for (u32 at = 0; at + 2 <= queue.GetSize();) {
        const u8* bytes = queue.GetData() + at;
        const u32 size = static_cast<u32>(bytes[0] | (bytes[1] << 8)) + 2;
        if (size < 7 || at + size > queue.GetSize()) break;
        std::string line = "message ";
        for (u32 i = 0; i < size; ++i) {
            char hex[3];
            std::snprintf(hex, sizeof(hex), "%02x", bytes[i]);
            line += hex;
        }
        std::fprintf(record, "%s\n", line.c_str());
        std::fflush(record);
        for (u32 i = 0; i < game->GetPlayerCount(); ++i) {
            const GamePlayer* user = game->GetPlayerAt(i);
            QMBINRequest* c = user->IsLocal() ? nullptr : manager->GetBufferRequestForUser(user->GetID());
            if (!c) continue;
            Buffer reply;
            Buffer body;
            body.AddData(size, bytes);
            QMBINFrame::StoreU32(body.GetData() + 3, user->GetID());
            QMBINFrame::AppendHeader(&reply, manager->GetTag(), QMBINFrame::kKindUserMessage, size, 1, user->GetID());
            reply.AddData(body.GetSize(), body.GetData());
            c->SendAIMessages(reply.GetSize(), reply.GetData());
        }
        at += size;
    }
    messages->Reset();
}

}  // namespace

int main(int argc, char** argv) {
    if (argc < 2) return 2;
    FILE* record = std::fopen(argv[1], "a");
    if (!record || !Kernel::GetInstance()->Init(Kernel::kModeRuntime)) return 1;
    signal(SIGTERM, OnTerminate);
    Game* game = Game::Create();
    if (!game) return 1;
    // The hand-over starts the game with its default user 0, renumbered 1.
    GameManager games;
    games.InitGame(game, "");
    if (!game->SetPlayerID(0, 1)) return 1;
    int status = 0;
    {
        NetworkManager network;
        network.Init(Kernel::GetInstance(), &games);
        games.Init(&network);
        QMBINConnectionManager* manager = network.GetQMBINConnectionManager();
        for (int attempt = 0; manager && attempt < 10 && !manager->IsHostMode(); ++attempt)
            manager->CreateHost(FreePort());
        const bool hosting = manager && manager->IsHostMode();
        std::printf("%d\n", hosting ? static_cast<int>(manager->GetHostRequest()->GetHostPort()) : 0);
        std::fflush(stdout);
        status = hosting ? 0 : 1;
        while (hosting && !gStop) {
            network.RunOneFrame();
            Answer(game, manager, record);
            usleep(1000);
        }
        games.Reset(false);
        games.Init(nullptr);
    }
    games.InitGame(nullptr, "");
    game->DestroyAllPlayers();
    game->Release();
    Kernel::GetInstance()->Shutdown();
    std::fclose(record);
    return status;
}
