// The client engine's system cursor, which follows what the local users' HUDs ask while the mouse
// is over them, and its context menu on mouse button 1.
#include "ClientCore/Engine/ClientEngine.h"
#include "ClientCore/Engine/OptionsManager.h"
#include "EngineCore/HighLevel/Game/Game.h"
#include "EngineCore/HighLevel/Game/GamePlayer.h"
#include "EngineCore/HighLevel/HUD/HUDTree.h"
#include "EngineCore/Kernel/Kernel.h"
#include "EngineCore/LowLevel/Input/INPDevice.h"

namespace Velmora {
namespace ClientCore {

using namespace EngineCore;

namespace {

constexpr int kDataPackRunsState = 5;
constexpr u8 kContextMenuButton = 1;

SystemCursor::Shape ThemeCursorOf(u8 hudShape) {
    switch (hudShape) {
        case HUDTree::kCursorShapeHandPointing:
            return SystemCursor::kPointingHand;
        case HUDTree::kCursorShapeCross:
            return SystemCursor::kCross;
        case HUDTree::kCursorShapeWaiting:
            return SystemCursor::kWatch;
        case HUDTree::kCursorShapeIBeam:
            return SystemCursor::kIBeam;
        default:
            return SystemCursor::kArrow;
    }
}

// The HUD of a local user, when the user has one.
const HUDTree* LocalHUDAt(const Game* game, u32 index) {
    const GamePlayer* user = game->GetLocalPlayerAt(index);
    return user && user->IsLocal() ? user->GetHUDTree() : nullptr;
}

}  // namespace

void ClientEngine::ResetCursor() { oSystemCursor.Show(); }

bool ClientEngine::UpdateCursor() {
    if (iClientType == kClientTypeOptions || iClientType == kClientTypeAbout) {
        if (pGame && pGame->GetPlayer(pGame->GetDefaultPlayerID())) {
            oSystemCursor.SetShape(SystemCursor::kArrow);
            return false;
        }
    }
    if (WantStop() && iLoadingState == kDataPackRunsState) {
        oSystemCursor.SetShape(SystemCursor::kArrow);
        oSystemCursor.Show();
        return false;
    }
    if (!pGameManager || !pGame) return false;

    const INPDevice* input = pKernel ? pKernel->GetINPDevice() : nullptr;
    const bool focused = input && input->HasFocus();
    bool wantedVisible = false;
    u8 shape = HUDTree::kCursorShapeDefault;
    bool mouseInside = false;
    for (u32 i = 0; focused && i < pGame->GetLocalPlayerCount(); ++i) {
        const HUDTree* hud = LocalHUDAt(pGame, i);
        if (!hud || !hud->GetInputState().bMouseInsideWindow) continue;
        mouseInside = true;
        if (!hud->IsCursorVisible()) continue;
        wantedVisible = true;
        const u8 asked = hud->GetInputState().iCursorShape;
        // A shape asked by an earlier user is not undone by a later one's default.
        if (shape == HUDTree::kCursorShapeDefault || asked != HUDTree::kCursorShapeDefault) shape = asked;
    }

    // Outside every HUD the arrow shows; inside, the shape asked, or nothing where the HUDs hide it.
    if (mouseInside && !wantedVisible) {
        oSystemCursor.Hide();
        oSystemCursor.SetShape(SystemCursor::kArrow);
        return true;
    }
    oSystemCursor.Show();
    oSystemCursor.SetShape(mouseInside ? ThemeCursorOf(shape) : SystemCursor::kArrow);
    return true;
}

void ClientEngine::DisplayMenuContext() {
    if (!bContextMenuEnabled || iClientType != kClientTypeNone || !pGame || !pGameManager || !pKernel) return;
    const INPDevice* input = pKernel->GetINPDevice();
    if (!input || !input->IsMouseButtonDown(kContextMenuButton)) return;
    for (u32 i = 0; i < pGame->GetLocalPlayerCount(); ++i) {
        const HUDTree* hud = LocalHUDAt(pGame, i);
        if (!hud || !hud->GetInputState().bMouseInsideWindow) continue;
        if (pOptionsManager && pOptionsManager->GetFullScreenState())
            SetFullScreenState(false);
        else
            oMenuContext.ShowMenuContext();
        return;
    }
}

}  // namespace ClientCore
}  // namespace Velmora
