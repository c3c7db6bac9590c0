// The options manager's start, the settings it derives and the host's game options.
#include "ClientCore/Engine/OptionsManager.h"

#include "ClientCore/Engine/ClientEngine.h"
#include "ClientCore/Engine/LocalizationOptions.h"
#include "ClientCore/Network/NetworkManager.h"
#include "EngineCore/HighLevel/Game/Game.h"
#include "EngineCore/HighLevel/Game/GameFactory.h"
#include "EngineCore/Kernel/Kernel.h"
#include "EngineCore/LowLevel/Core/System/Log.h"

namespace Velmora {
namespace ClientCore {

using namespace EngineCore;

// Ties the stored settings to the services that use them: the kernel's localisation and graphics
// device at start, the kernel's first game for full screen, the network manager for the trusted
// authorities. Init supplies the engine pointer through which the last two are reached; without it
// their setters still store the value but pass it to nobody. The render and antialiasing getters
// work out the level that applies on each call and leave the stored choice unchanged.
void OptionsManager::Init(ClientEngine* engine) {
    pEngine = engine;
    if (!engine) return;
    Kernel* kernel = Kernel::GetInstance();
    if (Localization* localization = kernel->GetLocalization()) {
        // Must precede BuildLocalization, which writes into the service set last.
        LocalizationOptions::SetLocalization(localization, localization->FindLanguage());
        LocalizationOptions::BuildLocalization();
    }
    if (GFXDevice* device = kernel->GetGFXDevice()) {
        device->DetectValidDisplayModes(oGraphic.aDisplayModes);
        device->DetectCurrentDisplayMode(oGraphic.oCurrentDisplayMode);
    }
}

void OptionsManager::SetFullScreenState(bool state) {
    oGraphic.bFullScreen = state;
    Kernel* kernel = pEngine ? pEngine->GetCoreKernel() : nullptr;
    GameFactory* games = kernel ? kernel->GetGameFactory() : nullptr;
    if (games && games->GetGameCount() > 0) games->GetGameAt(0)->SetOption(0, state ? 1u : 0u, false);
}

int OptionsManager::GetRenderLevel() const {
    if (oGraphic.bForceSoftRender) return GraphicOptions::kRenderSoftware;
    // Lowers a higher level to fail-safe; a level already at or below it stays as configured.
    if (oGraphic.bForceFailsafe && oGraphic.eRenderLevel > GraphicOptions::kRenderFailsafe)
        return GraphicOptions::kRenderFailsafe;
    return oGraphic.eRenderLevel;
}

int OptionsManager::GetAppAALevel() const {
    // Tested before Effective, which would let a user's level of 2 win over the -1.
    if (oGraphic.iAppAALevel == -1) {
        Log::Message(Log::kCategoryNone, "Antialias disabled to enable Post Render Effects based on Zbuffer.");
        return GraphicOptions::kAANone;
    }
    return Effective(oGraphic.eAALevel, oGraphic.iAppAALevel);
}

void OptionsManager::SetTrustedCAFile(const String& path) {
    oServer.sTrustedCAFile = path;
    NetworkManager* network = pEngine ? pEngine->GetNetworkManager() : nullptr;
    if (network) network->SetTrustedCAFile(path);
}

void OptionsManager::SetGameOption(u32 option, u32 value) {
    u32 index = 0;
    // An option set twice keeps one entry, holding the newer value.
    if (oGameOptions.SearchIndex(option, index)) {
        oGameOptions.GetValueAt(index) = value;
    } else {
        oGameOptions.Add(option, value);
    }
}

bool OptionsManager::GetGameOption(u32 option, u32& value) const {
    u32 index = 0;
    // The caller's value is left untouched when the option was not set.
    if (!oGameOptions.SearchIndex(option, index)) return false;
    value = oGameOptions.GetValueAt(index);
    return true;
}

}  // namespace ClientCore
}  // namespace Velmora
