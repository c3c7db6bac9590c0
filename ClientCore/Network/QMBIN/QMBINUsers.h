// What the QMBIN connections need to know of the running game: its key, its default user, the
// kernel's current session name and each user's identifier, scene and side. The main thread reads
// it from the game; the connection worker reads the copy the main thread last published.
#pragma once

#include "EngineCore/LowLevel/Core/Containers/Array.h"
#include "EngineCore/LowLevel/Core/Memory/Memory.h"
#include "EngineCore/LowLevel/Core/Strings/String.h"

namespace Velmora {
namespace ClientCore {

using EngineCore::Array;
using EngineCore::Memory;
using EngineCore::String;
using EngineCore::u32;

class NetworkManager;

struct QMBINUser {
    u32 iID = 0;
    u32 iSceneID = 0;
    bool bLocal = false;
};

struct QMBINUsers {
    // Main thread: fills from the network manager's game manager, its game and the kernel's
    // current server and session.
    void Capture(const NetworkManager* networkManager);
    void Clear();
    // Null when the game has no such user.
    const QMBINUser* Find(u32 id) const;

    bool bHasGame = false;
    u32 iGameKey = 0;
    // 0 without a game.
    u32 iDefaultUserID = 0;
    // The kernel's current session of its current server; "" when either is not chosen or known.
    String sSessionName;
    // The game's user table order (by identifier), which is also its local-user order.
    Array<QMBINUser, Memory::kCategoryNetwork> aUsers;
};

}  // namespace ClientCore
}  // namespace Velmora
