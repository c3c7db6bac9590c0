// Shared set-up of the QMBIN tests: a started kernel with one game whose message manager makes the
// AI message records, a game manager and a network manager around it, a frame writer built from
// the frame table, and a wait that runs the network frame until a condition holds.
#pragma once

#include <netinet/in.h>
#include <sys/socket.h>
#include <unistd.h>

#include <chrono>
#include <functional>
#include <memory>
#include <string>

#include "ClientCore/Engine/GameManager.h"
#include "ClientCore/Network/NetworkInfos.h"
#include "ClientCore/Network/NetworkManager.h"
#include "ClientCore/Network/QMBIN/QMBINConnectionManager.h"
#include "ClientCore/Network/QMBIN/QMBINRequest.h"
#include "EngineCore/HighLevel/Game/MessageManager.h"
#include "EngineCore/Kernel/KernelNetworkInfos.h"
#include "EngineCore/LowLevel/Core/Digests/Crc32.h"
#include "tests/EngineCore/HighLevel/Game/GameUserTestSupport.h"
#include "tests/support/LoopbackPort.h"

namespace Velmora {
namespace Test {

using ClientCore::QMBINConnectionManager;
using ClientCore::QMBINRequest;
using EngineCore::u32;
using EngineCore::u8;

inline std::string U32Bytes(u32 value) {
    std::string bytes(4, '\0');
    for (int i = 0; i < 4; ++i) bytes[i] = static_cast<char>(value >> (8 * i));
    return bytes;
}

// One frame as the frame table lays it out.
inline std::string Frame(char kind, u32 user, u32 target, const std::string& payload, const char* tag = "QMN3") {
    return std::string(tag, 4) + kind + U32Bytes(static_cast<u32>(payload.size())) + U32Bytes(user) +
           U32Bytes(target) + payload;
}

// A text field of a record: its size with the closing zero, the characters, the zero.
inline std::string Text(const std::string& text) { return U32Bytes(static_cast<u32>(text.size() + 1)) + text + '\0'; }

inline std::string Bytes(const EngineCore::Buffer& buffer) {
    return std::string(reinterpret_cast<const char*>(buffer.GetData()), buffer.GetSize());
}

inline std::string Hex(const std::string& bytes) {
    static const char digits[] = "0123456789abcdef";
    std::string text;
    for (unsigned char c : bytes) {
        text += digits[c >> 4];
        text += digits[c & 15];
    }
    return text;
}

// A TCP port nothing listens on right now.
inline unsigned short FreePort() { return FreeLoopbackPort(); }

class QMBINTest : public EngineCore::GameUserTest {
protected:
    void SetUp() override {
        GameUserTest::SetUp();
        // The hand-over starts the game with its default user 0; renumbered, user 1 is the
        // default, local user.
        oGames.InitGame(pGame, "");
        ASSERT_TRUE(pGame->SetPlayerID(0, 1));
        pNetwork.reset(new ClientCore::NetworkManager());
        ASSERT_TRUE(pNetwork->Init(EngineCore::Kernel::GetInstance(), &oGames));
        oGames.Init(pNetwork.get());
        pManager = pNetwork->GetQMBINConnectionManager();
        ASSERT_NE(pManager, nullptr);
    }
    void TearDown() override {
        pNetwork.reset();
        oGames.InitGame(nullptr, "");
        QMBINConnectionManager::SetLocalAddressOverride(0);
        GameUserTest::TearDown();
    }

    // A user event record for the user, as the message manager writes it.
    std::string Record(u32 user, const char* handler, float value = 1.0f) {
        EngineCore::MessageManager* messages = pGame->GetMessageManager();
        messages->Reset();
        messages->PushMessageArgument(handler);
        messages->PushMessageArgument(value);
        messages->SendAIMessage(pGame->GetPlayer(user), "Model", EngineCore::MessageManager::UserEvent);
        const std::string record = Bytes(messages->GetMainQueue());
        messages->Reset();
        return record;
    }
    // The same record addressed to the users of a scene.
    std::string SceneRecord(u32 user, u32 scene, const char* handler) {
        std::string record = Record(user, handler);
        record[2] = static_cast<char>(EngineCore::MessageManager::SceneEvent);
        record.replace(3, 4, U32Bytes(scene));
        return record;
    }
    std::string MainQueue() const { return Bytes(pGame->GetMessageManager()->GetMainQueue()); }
    // The game's users in order: identifier, then L for a local one or R and its scene.
    std::string Users() const {
        std::string users;
        for (u32 i = 0; i < pGame->GetPlayerCount(); ++i) {
            const EngineCore::GamePlayer* user = pGame->GetPlayerAt(i);
            users += (users.empty() ? "" : " ") + std::to_string(user->GetID());
            users += user->IsLocal() ? "L" : "R" + std::to_string(user->GetSceneID());
        }
        return users;
    }

    // The server "server" with the session "Default" chosen, in the client's records and the
    // kernel's, as a script would; the key of the server's record.
    u32 ChooseServer() {
        const u32 serverKey = EngineCore::Crc32::Compute("server");
        const u32 sessionKey = EngineCore::Crc32::Compute("Default");
        ClientCore::NetworkInfos* infos = pNetwork->GetNetworkInfos();
        infos->oQMBINServers.AddEmpty(serverKey);
        infos->iCurrentServerKey = serverKey;
        infos->iCurrentSessionKey = sessionKey;
        EngineCore::Kernel::NetworkInfos* kernel = EngineCore::Kernel::GetInstance()->GetNetworkInfos();
        kernel->oServers.AddEmpty(serverKey);
        u32 index;
        kernel->oServers.SearchIndex(serverKey, index);
        EngineCore::Kernel::SessionInfos session;
        session.sName = "Default";
        kernel->oServers.GetValueAt(index).oSessions.Add(sessionKey, session);
        kernel->iCurrentServerID = serverKey;
        kernel->iCurrentSessionID = sessionKey;
        return serverKey;
    }
    ClientCore::ServerInfos& ChosenServer() {
        ClientCore::NetworkInfos* infos = pNetwork->GetNetworkInfos();
        u32 index = 0;
        infos->oQMBINServers.SearchIndex(infos->iCurrentServerKey, index);
        return infos->oQMBINServers.GetValueAt(index);
    }

    // Runs the network frame every millisecond until done() or the time is up.
    bool RunUntil(const std::function<bool()>& done, double seconds = 60.0) {
        const auto start = std::chrono::steady_clock::now();
        while (!done()) {
            if (std::chrono::steady_clock::now() - start > std::chrono::duration<double>(seconds)) return false;
            pNetwork->RunOneFrame();
            usleep(1000);
        }
        return true;
    }

    ClientCore::GameManager oGames;
    std::unique_ptr<ClientCore::NetworkManager> pNetwork;
    QMBINConnectionManager* pManager = nullptr;
};

}  // namespace Test
}  // namespace Velmora
