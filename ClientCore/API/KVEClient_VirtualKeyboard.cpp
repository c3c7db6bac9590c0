// The C interface's virtual keyboard: the host's on-screen keyboard edits the focused edit boxes of
// the running game's local users.
#include "ClientCore/API/KVEClient.h"
#include "ClientCore/API/KVEClientInstance.h"
#include "ClientCore/Engine/ClientEngine.h"
#include "ClientCore/Engine/GameManager.h"
#include "EngineCore/HighLevel/Game/Game.h"
#include "EngineCore/HighLevel/Game/GamePlayer.h"
#include "EngineCore/HighLevel/HUD/HUDElement.h"
#include "EngineCore/HighLevel/HUD/HUDTree.h"

using namespace Velmora::EngineCore;
using Velmora::ClientCore::ClientEngine;
using Velmora::ClientCore::KVEClientInstance;

namespace {

// The last text handed to the host.
String sVirtualKeyboardText;

// The game the game manager holds, else null.
Game* ManagedGame() {
    const ClientEngine* engine = KVEClientInstance::GetEngine();
    return engine && engine->GetGameManager() ? engine->GetGameManager()->GetGame() : nullptr;
}

// A local user's HUD tree, else null.
HUDTree* LocalTree(const GamePlayer* user) { return user && user->IsLocal() ? user->GetHUDTree() : nullptr; }

// The focused component of the tree when it is an edit box, else null.
HUDElement* FocusedEdit(const HUDTree* tree) {
    HUDElement* focused = tree ? tree->GetFocusedElement() : nullptr;
    return focused && focused->GetType() == HUDElement::kTypeEdit ? focused : nullptr;
}

}  // namespace

extern "C" {

KVEClient_Bool KVEClient_IsVirtualKeyboardNeeded(void) {
    const Game* game = ManagedGame();
    if (!game) return false;
    for (u32 i = 0; i < game->GetPlayerCount(); ++i) {
        const HUDTree* tree = LocalTree(game->GetPlayerAt(i));
        if (tree && tree->IsVirtualKeyboardNeeded()) return true;
    }
    return false;
}

void KVEClient_OnVirtualKeyboardTextChanged(const char* text) {
    const Game* game = ManagedGame();
    if (!game) return;
    const String changed(KVEClientInstance::Text(text));
    for (u32 i = 0; i < game->GetPlayerCount(); ++i) {
        if (HUDElement* edit = FocusedEdit(LocalTree(game->GetPlayerAt(i)))) edit->EditSetText(changed);
    }
}

const char* KVEClient_GetVirtualKeyboardText(void) {
    sVirtualKeyboardText = "";
    const Game* game = ManagedGame();
    for (u32 i = 0; game && i < game->GetPlayerCount(); ++i) {
        if (const HUDElement* edit = FocusedEdit(LocalTree(game->GetPlayerAt(i)))) {
            sVirtualKeyboardText = edit->GetText();
            break;
        }
    }
    return sVirtualKeyboardText.GetText();
}

void KVEClient_OnVirtualKeyboardValidate(void) {
    const Game* game = ManagedGame();
    if (!game) return;
    for (u32 i = 0; i < game->GetPlayerCount(); ++i) {
        HUDTree* tree = LocalTree(game->GetPlayerAt(i));
        if (FocusedEdit(tree)) tree->SetFocusedElement(nullptr);
    }
}

}  // extern "C"
