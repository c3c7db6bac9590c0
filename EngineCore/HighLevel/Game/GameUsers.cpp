// Game: its users. Creating, renumbering and destroying them with the tables of users that joined
// and left since the last frame, the local user lists and their rendering order, the scene user
// lists' frame passes, the initial environment and the environment server's address.
#include <cstdlib>

#include "EngineCore/HighLevel/AI/AIController.h"
#include "EngineCore/HighLevel/Game/Game.h"
#include "EngineCore/HighLevel/Game/GamePlayer.h"
#include "EngineCore/HighLevel/Game/MessageManager.h"
#include "EngineCore/HighLevel/Object/Object.h"
#include "EngineCore/HighLevel/Scene/Scene.h"
#include "EngineCore/Kernel/Kernel.h"
#include "EngineCore/Kernel/KernelNetworkInfos.h"
#include "EngineCore/LowLevel/Core/System/Log.h"

namespace Velmora {
namespace EngineCore {

namespace {
const char* const kGameUsersSourcePath = "EngineCore/HighLevel/Game/GameUsers";

// Tells each local user's scripts of every user of the table but itself, then empties the table.
void AnnouncePlayers(MessageManager* messages, const Array<GamePlayer*, Memory::kCategoryMisc>& locals,
                     Game::PlayerIDTable& table, const char* handler) {
    // A missing message manager or an empty table skips the sending, but the table is still
    // emptied at the end, so IDs recorded without a manager are not announced later.
    const u32 count = locals.GetCount();
    for (u32 i = 0; messages && table.GetCount() != 0 && i < count; ++i) {
        GamePlayer* user = locals[i];
        Array<float, Memory::kCategoryMisc> others;
        // With the table holding 1 and 2, local user 1 is sent only 2, while local user 3 is sent
        // both. The IDs travel as floats because the event takes an array of floats.
        for (u32 j = 0; j < table.GetCount(); ++j)
            if (table.GetKeyAt(j) != user->GetID()) others.Add(static_cast<float>(table.GetKeyAt(j)));
        messages->SendUserEventToHandlers(user, handler, others.GetItems(), 1, others.GetCount(), -1.0f);
    }
    table.RemoveAll(false);
}
}  // namespace

// Order for qsort: lower display first, then higher render priority, then lower ID. Users with
// display and priority (0, 5), (0, 9) and (1, 20) come out as (0, 9), (0, 5), (1, 20). The
// elements are pointers, so each argument is a pointer to a GamePlayer pointer.
int Game_SortFunc_LocalPlayersByRenderPriority(const void* a, const void* b) {
    const GamePlayer* first = *static_cast<GamePlayer* const*>(a);
    const GamePlayer* second = *static_cast<GamePlayer* const*>(b);
    if (first->GetDisplay() != second->GetDisplay()) return first->GetDisplay() < second->GetDisplay() ? -1 : 1;
    if (first->GetRenderPriority() != second->GetRenderPriority())
        return first->GetRenderPriority() > second->GetRenderPriority() ? -1 : 1;
    // qsort is not stable, so the ID settles ties and keeps the order the same from one rebuild to
    // the next.
    if (first->GetID() != second->GetID()) return first->GetID() < second->GetID() ? -1 : 1;
    return 0;
}

// Null means either that the ID is not in the table or that its entry holds no user.
GamePlayer* Game::GetPlayer(u32 id) const {
    u32 index = 0;
    return hPlayers.SearchIndex(id, index) ? hPlayers.GetValueAt(index) : nullptr;
}

// Returns the user that has this ID, creating it if needed. An ID already in use gives back the
// existing entry, and the other arguments are then ignored. Null is returned when the allocation
// or the table insertion fails.
GamePlayer* Game::CreatePlayer(u32 id, u32 mainObjectID, u32 mainCameraID, bool local) {
    u32 index = 0;
    if (id == kChoosePlayerID) {
        // Of the count + 1 candidates at most count are taken.
        id = hPlayers.GetCount();
        while (hPlayers.SearchIndex(id, index)) --id;
    }
    if (hPlayers.SearchIndex(id, index)) return hPlayers.GetValueAt(index);

    GamePlayer* user = nullptr;
    if (!Alloc(user, true, kGameUsersSourcePath, __LINE__, Memory::kCategoryMisc)) return nullptr;
    if (!hPlayers.Add(id, user)) {
        // The table did not take the user, so the reference created above is dropped here.
        user->Release();
        return nullptr;
    }
    user->SetID(id);
    // Before the user knows its game, so that the change rebuilds nothing.
    if (!local) user->SetLocal(false);
    user->SetGame(this);
    // The rebuild walks the user table, so it has to come after the user was added and its local
    // state settled.
    if (local) RebuildLocalPlayerList();

    // Only the default user receives the game's AI models, main object, main camera and initial
    // environment. Other users start without them.
    if (id == iDefaultPlayerID) {
        if (AIController* controller = user->GetAIController()) {
            for (u32 i = 0; i < aDefaultPlayerAIModels.GetCount(); ++i)
                controller->AddAIInstance(aDefaultPlayerAIModels[i]);
        }
        // The main object and camera are runtime objects (Object::kRuntimeIDFlag alone: the next
        // free runtime ID).
        if (pDefaultPlayerMainObjectModel) {
            if (Object* object = CreateRuntimeObject(pDefaultPlayerMainObjectModel, mainObjectID))
                user->SetMainObject(object);
        }
        if (pDefaultPlayerMainCameraModel) {
            if (Object* object = CreateRuntimeObject(pDefaultPlayerMainCameraModel, mainCameraID))
                user->SetMainCamera(object);
        }
        AffectPlayerInitialEnvironment(user);
    }
    // Recorded for HandleNewConnectedPlayers, which later tells the local users' scripts.
    hNewConnectedPlayers.Add(id, id);
    Log::MessageF(Log::kCategoryGame, "Created player %d", static_cast<int>(id));
    return user;
}

// False means the ID is unknown. Otherwise the user's main object and camera are destroyed while
// the user can still name them, then the user is released and its ID leaves the tables.
bool Game::DestroyPlayer(u32 id) {
    u32 index = 0;
    if (!hPlayers.SearchIndex(id, index)) return false;
    GamePlayer* user = hPlayers.GetValueAt(index);
    if (!user) {
        hPlayers.RemoveAt(index);
        return true;
    }
    // Read now because the user must not be touched after its release below.
    const bool local = user->IsLocal();
    if (Object* object = user->GetMainObject()) DestroyRuntimeObject(object->GetID(), false, true);
    if (Object* object = user->GetMainCamera()) DestroyRuntimeObject(object->GetID(), false, true);
    user->Release();
    if (pMessageManager) pMessageManager->InvalidatePlayerReferences(id);
    // A user that goes before its arrival was announced is just taken off the arrivals, so scripts
    // hear of neither event. One already announced is recorded as having left.
    if (!hNewConnectedPlayers.Remove(id)) hNewDisconnectedPlayers.Add(id, id);
    Log::MessageF(Log::kCategoryGame, "Destroyed player %d", static_cast<int>(id));
    hPlayers.Remove(id);
    // Has to follow the removal from the user table, or the rebuilt lists would pick up the
    // released pointer again.
    if (local) RebuildLocalPlayerList();
    return true;
}

void Game::DestroyAllPlayers() {
    // Takes the first entry each time because destroying it shifts the table. Each pass removes
    // one entry, including one that holds no user, so the loop ends.
    while (hPlayers.GetCount()) {
        if (GamePlayer* user = hPlayers.GetValueAt(0)) user->SetScene(nullptr);
        DestroyPlayer(hPlayers.GetKeyAt(0));
    }
    aLocalPlayers.RemoveAll(true);
    aLocalPlayersByRenderPriority.RemoveAll(true);
}

// Moves the entry to the new key and updates the user's own ID. Adding before removing means that
// a refused new ID leaves the old entry intact.
bool Game::RenumberPlayer(u32 oldID, u32 newID) {
    GamePlayer* user = GetPlayer(oldID);
    if (!hPlayers.Add(newID, user)) return false;
    hPlayers.Remove(oldID);
    user->SetID(newID);
    return true;
}

// Changes the ID of a user together with what is keyed by it: the default user ID, message
// references, the scene's user list and the pending arrivals and departures. A taken new ID is
// refused before any of these change.
bool Game::SetPlayerID(u32 oldID, u32 newID) {
    if (oldID == newID) return true;
    if (newID == kChoosePlayerID) return false;
    GamePlayer* user = GetPlayer(oldID);
    // With no such user there is nothing to move, but the default ID may be reserved before its
    // user is created and then follows the change. This counts as success.
    if (!user) {
        if (oldID == iDefaultPlayerID) iDefaultPlayerID = newID;
        return true;
    }
    if (!RenumberPlayer(oldID, newID)) {
        Log::WarningF(Log::kCategoryGame, "Cannot change user ID from %d to %d: the new ID is taken",
                      static_cast<int>(oldID), static_cast<int>(newID));
        return false;
    }
    if (oldID == iDefaultPlayerID) iDefaultPlayerID = newID;
    if (pMessageManager) pMessageManager->ChangePlayerIDReferences(oldID, newID);
    if (Scene* scene = user->GetScene()) {
        // The scene lists its users by ID, so the old entry is replaced by the new one.
        scene->RemovePlayer(oldID);
        scene->AddPlayer(newID);
    }
    // A pending announcement moves to the new ID, so scripts are not told of an ID that no longer
    // exists.
    if (hNewConnectedPlayers.Remove(oldID)) hNewConnectedPlayers.Add(newID, newID);
    if (hNewDisconnectedPlayers.Remove(oldID)) hNewDisconnectedPlayers.Add(newID, newID);
    Log::MessageF(Log::kCategoryGame, "Changed user ID from %d to %d", static_cast<int>(oldID),
                  static_cast<int>(newID));
    if (pMessageManager) {
        // The old ID comes first, then the new one; handlers receive them in this order.
        const float ids[] = {static_cast<float>(oldID), static_cast<float>(newID)};
        for (u32 i = 0; i < aLocalPlayers.GetCount(); ++i)
            pMessageManager->SendUserEventToHandlers(aLocalPlayers[i], "onUserIDChange", ids, 2, 1, -1.0f);
    }
    return true;
}

// Changes which ID marks the default user. If a user already has the previous ID it is renumbered
// too; otherwise only the number is stored for a later CreatePlayer. A taken ID leaves both
// unchanged.
bool Game::SetDefaultPlayerID(u32 id) {
    if (id == iDefaultPlayerID) return true;
    if (id == kChoosePlayerID) return false;
    const u32 previous = iDefaultPlayerID;
    const bool renumber = GetPlayer(previous) != nullptr;
    if (renumber && !RenumberPlayer(previous, id)) {
        Log::WarningF(Log::kCategoryGame, "Cannot change default user ID from %#.8x to %#.8x: the new ID is taken",
                      previous, id);
        return false;
    }
    iDefaultPlayerID = id;
    if (renumber) Log::MessageF(Log::kCategoryGame, "Changed default user ID from %#.8x to %#.8x", previous, id);
    return true;
}

// Rebuilds both lists from the user table: one in table order, the other sorted for rendering.
// They hold the same users, and the pointers are valid only while those users stay in the table.
void Game::RebuildLocalPlayerList() {
    aLocalPlayers.RemoveAll(false);
    aLocalPlayersByRenderPriority.RemoveAll(false);
    for (u32 i = 0; i < hPlayers.GetCount(); ++i) {
        GamePlayer* user = hPlayers.GetValueAt(i);
        if (!user || !user->IsLocal()) continue;
        aLocalPlayers.Add(user);
        aLocalPlayersByRenderPriority.Add(user);
    }
    if (aLocalPlayersByRenderPriority.GetCount() >= 2)
        std::qsort(aLocalPlayersByRenderPriority.GetItems(), aLocalPlayersByRenderPriority.GetCount(),
                   sizeof(GamePlayer*), Game_SortFunc_LocalPlayersByRenderPriority);
}

bool Game::IsSceneUsedByAnyLocalPlayer(u32 sceneID) const {
    for (u32 i = 0; i < aLocalPlayers.GetCount(); ++i)
        if (aLocalPlayers[i]->GetSceneID() == sceneID) return true;
    return false;
}

// Two loops, so that every local user has had the true pass before the first one gets the false
// pass. Merging them would interleave the passes.
void Game::UpdateScenesPlayerList() {
    for (u32 i = 0; i < aLocalPlayers.GetCount(); ++i) aLocalPlayers[i]->UpdateScenePlayerList(true);
    for (u32 i = 0; i < aLocalPlayers.GetCount(); ++i) aLocalPlayers[i]->UpdateScenePlayerList(false);
}

void Game::HandleNewConnectedPlayers() {
    AnnouncePlayers(pMessageManager, aLocalPlayers, hNewConnectedPlayers, "onUserEnterSession");
}

void Game::HandleNewDisconnectedPlayers() {
    AnnouncePlayers(pMessageManager, aLocalPlayers, hNewDisconnectedPlayers, "onUserLeaveSession");
}

void Game::AffectPlayerInitialEnvironment(GamePlayer* user) {
    if (user) user->CopyEnvironmentVariables(hPlayerInitialEnvironment);
}

bool Game::SetCurrentPlayerEnvironmentURL(const String& url) {
    Kernel::NetworkInfos* infos = Kernel::GetInstance()->GetNetworkInfos();
    if (!infos) return false;
    infos->sCurrentUserEnvironmentURL = url;
    return true;
}

const String& Game::GetCurrentPlayerEnvironmentURL() const {
    // The function returns a reference, so the fallback must outlive the call; a temporary string
    // would leave the caller with a dangling reference.
    static const String kNone;
    const Kernel::NetworkInfos* infos = Kernel::GetInstance()->GetNetworkInfos();
    return infos ? infos->sCurrentUserEnvironmentURL : kNone;
}

}  // namespace EngineCore
}  // namespace Velmora
