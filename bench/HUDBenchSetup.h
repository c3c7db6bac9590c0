// The running demo game with the hud package in its Lua state, its default user and the native
// table, for the hud package's benchmarks. The user's HUD starts empty: the components the demo's
// menu made are destroyed (its actions, timers and font stay), so the benchmarks count and index
// only the components they make.
#pragma once

#include <string>

#include "EngineCore/HighLevel/AI/API/AINativeAPI.h"
#include "EngineCore/HighLevel/AI/API/HUD/AIScriptAPI_HUD.h"
#include "EngineCore/HighLevel/Game/GamePlayer.h"
#include "EngineCore/HighLevel/HUD/HUDTree.h"
#include "bench/BenchNativeSetup.h"
#include "bench/BenchRunningDemo.h"

namespace Velmora {
namespace Bench {

class HUDBenchSetup {
public:
    HUDBenchSetup() {
        using EngineCore::AIScriptAPI_HUD;
        if (!oDemo.pHero || !oDemo.pGame->GetAIStack()->RegisterScriptAPIPackage(&AIScriptAPI_HUD::oInstance)) return;
        pUser = oDemo.pGame->GetPlayer(oDemo.pGame->GetDefaultPlayerID());
        EngineCore::HUDTree* tree = pUser ? pUser->GetHUDTree() : nullptr;
        if (!tree) {
            pUser = nullptr;
            return;
        }
        while (EngineCore::HUDElement* element = tree->GetElementAt(0)) tree->DestroyElement(element);
        EngineCore::AINativeAPI::RegisterCallbacks(&oTable);
    }
    const RunningDemo& Demo() const { return oDemo; }
    // Null when the demo does not run.
    EngineCore::GamePlayer* User() const { return pUser; }
    EngineCore::AIStack* Stack() const { return oDemo.pGame->GetAIStack(); }
    KVEX::AINativeFunction Slot(const char* function) const { return FindNativeSlot(oTable, "hud", function); }
    // The script function, defined; false when it does not run.
    bool Define(const std::string& function) const { return Stack()->RunCommand(function.c_str()); }

private:
    RunningDemo oDemo;
    EngineCore::AINativeAPI oTable;
    EngineCore::GamePlayer* pUser = nullptr;
};

}  // namespace Bench
}  // namespace Velmora
