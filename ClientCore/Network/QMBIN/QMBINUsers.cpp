// Reading the running game's users and the current session for the QMBIN connections.
#include "ClientCore/Network/QMBIN/QMBINUsers.h"

#include "ClientCore/Engine/GameManager.h"
#include "ClientCore/Network/NetworkManager.h"
#include "EngineCore/HighLevel/Game/Game.h"
#include "EngineCore/HighLevel/Game/GamePlayer.h"
#include "EngineCore/Kernel/KernelNetworkInfos.h"

namespace Velmora {
namespace ClientCore {

using namespace EngineCore;

void QMBINUsers::Clear() {
    bHasGame = false;
    iGameKey = 0;
    iDefaultUserID = 0;
    sSessionName.Empty();
    aUsers.RemoveAll(false);
}

// Clears first because several exits follow, and none may leave values from an earlier capture
// behind.
void QMBINUsers::Capture(const NetworkManager* networkManager) {
    Clear();
    if (!networkManager) return;
    if (const GameManager* games = networkManager->GetGameManager()) {
        // The key is taken even when no game is running, so bHasGame, not a nonzero key, tells
        // whether there is one.
        iGameKey = games->GetGameKey();
        if (const Game* game = games->GetGame()) {
            bHasGame = true;
            iDefaultUserID = game->GetDefaultPlayerID();
            for (u32 i = 0; i < game->GetPlayerCount(); ++i) {
                const GamePlayer* player = game->GetPlayerAt(i);
                QMBINUser user;
                user.iID = player->GetID();
                user.iSceneID = player->GetSceneID();
                user.bLocal = player->IsLocal();
                aUsers.Add(user);
            }
        }
    }
    const Kernel* kernel = networkManager->GetKernel();
    const Kernel::NetworkInfos* infos = kernel ? kernel->GetNetworkInfos() : nullptr;
    // An identifier of 0 means nothing is chosen. The users captured above are kept and only the
    // session name stays empty.
    if (!infos || infos->iCurrentServerID == 0 || infos->iCurrentSessionID == 0) return;
    u32 index;
    if (!infos->oServers.SearchIndex(infos->iCurrentServerID, index)) return;
    const Kernel::ServerInfos& server = infos->oServers.GetValueAt(index);
    // index is reused here for the session's place in the server's own table; server was bound
    // beforehand, so overwriting it does no harm.
    if (server.oSessions.SearchIndex(infos->iCurrentSessionID, index)) sSessionName = server.oSessions.GetValueAt(index).sName;
}

// The pointer leads into aUsers, so it must not be kept across a later Capture or Clear.
const QMBINUser* QMBINUsers::Find(u32 id) const {
    for (const QMBINUser& user : aUsers)
        if (user.iID == id) return &user;
    return nullptr;
}

}  // namespace ClientCore
}  // namespace Velmora
