// The client engine's window and options: the graphics device's creation in the shell's window,
// full screen, the viewport rotation, shadows, the audio volumes, the cache and download settings,
// and the game's options in both directions.
#include "ClientCore/Cache/CacheManager.h"
#include "ClientCore/Engine/ClientEngine.h"
#include "ClientCore/Engine/OptionsManager.h"
#include "ClientCore/Network/HTTP/HTTPConnectionManager.h"
#include "ClientCore/Network/NetworkManager.h"
#include "EngineCore/HighLevel/Game/Game.h"
#include "EngineCore/HighLevel/Rendering/Renderer.h"
#include "EngineCore/HighLevel/Rendering/RendererShadowManager.h"
#include "EngineCore/Kernel/Kernel.h"
#include "EngineCore/LowLevel/Graphics/Context/GFXRenderTarget.h"
#include "EngineCore/LowLevel/Graphics/GFXDevice/GFXDevice.h"
#include "EngineCore/LowLevel/Input/INPDevice.h"
#include "EngineCore/LowLevel/Sound/SNDDevice.h"

namespace Velmora {
namespace ClientCore {

using namespace EngineCore;

namespace {

// The degrees a rotation code turns the view by; false for an unknown code.
bool RotationAngle(int code, s16& angle) {
    // The code indexes the table directly, so the range check must stay in step with its four
    // entries: code 1 gives -90, code 3 gives 90. An unknown code leaves the caller's angle
    // untouched.
    static const s16 kAngles[] = {0, -90, 180, 90};
    if (code < 0 || code > 3) return false;
    angle = kAngles[code];
    return true;
}

// Samples per pixel for an antialiasing level.
u8 MultisampleTaps(int aaLevel) {
    if (aaLevel == GraphicOptions::kAA2x) return 2;
    if (aaLevel == GraphicOptions::kAA4x) return 4;
    // Any other level means no multisampling, which _InitGraphics passes to the device as 0
    // samples.
    return 0;
}

// The main render target at the options' window position and size.
void PlaceMainRenderTarget(GFXDevice* device, const OptionsManager* options) {
    GFXRenderTarget* target = device->GetMainRenderTarget();
    if (!target) return;
    target->Reposition(static_cast<u16>(options->GetPosX()), static_cast<u16>(options->GetPosY()));
    target->Resize(options->GetWidth(), options->GetHeight());
}

}  // namespace

// A device that exists but has not been initialised counts as none, so callers can store an option
// now and leave the device for later. A non-null result also proves that pKernel is set, which
// SwitchFullScreen relies on.
GFXDevice* ClientEngine::GetInitializedGraphicsDevice() const {
    GFXDevice* device = pKernel ? pKernel->GetGFXDevice() : nullptr;
    return device && device->IsInitialized() ? device : nullptr;
}

// Records the shell's window and its rectangle in the options, which InitGraphics and
// PlaceMainRenderTarget read later. The edges come in as top, left, bottom, right and are kept as
// position and size: left 10 and right 650 give x 10 and width 640.
void ClientEngine::SetGraphicContainer(GLWindowSource* container, s32 top, s32 left, s32 bottom, s32 right) {
    if (!pOptionsManager) return;
    OptionsManager& options = *pOptionsManager;
    const s16 x = static_cast<s16>(left);
    const s16 y = static_cast<s16>(top);
    const u16 width = static_cast<u16>(right - left);
    const u16 height = static_cast<u16>(bottom - top);
    // The comparison has to come before the setters below, which overwrite the old rectangle. It
    // uses the narrowed values, the same ones that get stored.
    const bool changed =
        options.GetPosX() != x || options.GetPosY() != y || options.GetWidth() != width || options.GetHeight() != height;
    const bool sameContainer = container == pGraphicContainer;
    pGraphicContainer = container;
    oSystemCursor.SetDrivesDesktop(container != nullptr);
    options.SetPosX(x);
    options.SetPosY(y);
    options.SetWidth(width);
    options.SetHeight(height);
    // Only a moved or resized rectangle in the same container touches the live render target. A
    // new container is just remembered here.
    if (!sameContainer || !changed) return;
    GFXDevice* device = GetInitializedGraphicsDevice();
    // In full screen the target keeps its place. The new rectangle waits in the options until
    // SwitchFullScreen goes back to the window and places the target from them.
    if (device && !device->GetFullScreenState()) PlaceMainRenderTarget(device, pOptionsManager);
}

void ClientEngine::SetInputContainer(InputSource* container, s32 top, s32 left, s32 bottom, s32 right) {
    if (!pOptionsManager) return;
    pInputContainer = container;
    const s32 rect[4] = {top, left, bottom, right};
    GFXDevice* device = GetInitializedGraphicsDevice();
    // Full screen runs with an empty input rectangle, so the new one is only saved.
    // SwitchFullScreen applies it through ApplyInputRectangle when the window comes back.
    if (device && device->GetFullScreenState()) {
        for (int i = 0; i < 4; ++i) aInputRect[i] = rect[i];
        return;
    }
    INPDevice* input = pKernel ? pKernel->GetINPDevice() : nullptr;
    if (!input || !input->IsInitialized()) return;
    for (int i = 0; i < 4; ++i) aInputRect[i] = rect[i];
    input->SetWindow(container);
    ApplyInputRectangle();
    input->EnableMouseHandling();
    input->EnableKeyboardHandling();
    input->EnableJoypadHandling();
}

// Turns the saved edges, held in the order top, left, bottom, right, into the position and size
// the input device takes. Edges 20, 10, 500, 650 become x 10, y 20, width 640 and height 480.
void ClientEngine::ApplyInputRectangle() {
    INPDevice* input = pKernel ? pKernel->GetINPDevice() : nullptr;
    if (!input) return;
    const s32 top = aInputRect[0], left = aInputRect[1], bottom = aInputRect[2], right = aInputRect[3];
    input->SetWindowRect(static_cast<u16>(left), static_cast<u16>(top), static_cast<u16>(right - left),
                         static_cast<u16>(bottom - top));
}

// Makes the switch on the device, the input and the render target together. It neither reads nor
// changes the full screen option, so callers settle the option first and pass the matching
// direction.
void ClientEngine::SwitchFullScreen(FullScreenSwitch direction) {
    GFXDevice* device = GetInitializedGraphicsDevice();
    if (!device || !pOptionsManager) return;
    INPDevice* input = pKernel->GetINPDevice();
    if (direction == kEnterFullScreen) {
        device->SwitchToFullScreen(pOptionsManager->GetFullWidth(), pOptionsManager->GetFullHeight());
        if (input) {
            // The window's rectangle does not hold in full screen, so it is cleared on the device.
            // aInputRect keeps its values for the way back.
            input->SetWindowRect(0, 0, 0, 0);
            input->SetFocus(true);
        }
        return;
    }
    device->SwitchToWindowed();
    ApplyInputRectangle();
    // The window's rectangle may have changed while full screen was on, so the target is placed
    // again from the options after the device has left full screen.
    PlaceMainRenderTarget(device, pOptionsManager);
}

void ClientEngine::SetFullScreenState(bool state) {
    if (!pOptionsManager) return;
    // Without a running device the wish is only stored. StartPackDevices later calls
    // ApplyGraphicsOptions, which compares the option with the device and makes the switch.
    if (!GetInitializedGraphicsDevice()) {
        pOptionsManager->SetFullScreenState(state);
        return;
    }
    const bool before = pOptionsManager->GetFullScreenState();
    pOptionsManager->SetFullScreenState(state);
    // The state is read back instead of trusting the argument, so the switch follows what the
    // options really hold. If they end up unchanged, the device is left alone.
    const bool after = pOptionsManager->GetFullScreenState();
    if (after != before) SwitchFullScreen(after ? kEnterFullScreen : kLeaveFullScreen);
}

// Toggles from the device's actual state, not from the stored option, so the key press in
// RunOneFrame reverses what is on screen even if the two differ. The option is then read back, and
// no switch happens if it still matches the device.
void ClientEngine::ChangeFullScreenState() {
    GFXDevice* device = GetInitializedGraphicsDevice();
    if (!device || !pOptionsManager) return;
    pOptionsManager->SetFullScreenState(!device->GetFullScreenState());
    const bool wanted = pOptionsManager->GetFullScreenState();
    if (wanted != device->GetFullScreenState()) SwitchFullScreen(wanted ? kEnterFullScreen : kLeaveFullScreen);
}

// Passes the stored rotation on as degrees. An unknown code changes nothing, so the last valid
// angle stays in force. The graphics device gets the angle only once initialised; the input device
// gets it only when the caller asks.
void ClientEngine::ApplyViewportRotation(bool toInputDevice) {
    s16 angle = 0;
    if (!pOptionsManager || !RotationAngle(pOptionsManager->GetViewportRotation(), angle)) return;
    if (GFXDevice* device = GetInitializedGraphicsDevice()) device->oInput.iViewportRotation = angle;
    INPDevice* input = pKernel ? pKernel->GetINPDevice() : nullptr;
    if (toInputDevice && input) input->SetViewportRotation(angle);
}

void ClientEngine::SetViewportRotation(int code) {
    if (!pOptionsManager) return;
    const int before = pOptionsManager->GetViewportRotation();
    pOptionsManager->SetViewportRotation(code);
    // The option is stored in any case. Before the device is up nothing more is needed, because
    // _InitGraphics applies the stored rotation once its Init succeeds.
    if (GetInitializedGraphicsDevice() && code != before) ApplyViewportRotation(true);
}

void ClientEngine::EnableShadows(int shadowLevel) {
    Renderer* renderer = pKernel ? pKernel->GetRenderer() : nullptr;
    RendererShadowManager* shadows = renderer ? renderer->GetShadowManager() : nullptr;
    // Only the level kShadowOn turns shadows on; any other value turns them off.
    if (shadows) shadows->Enable(shadowLevel == GraphicOptions::kShadowOn);
}

// Chooses the starting rectangle and hands the application's own antialiasing, shadow and post
// effect levels to _InitGraphics. Null means that no device could be had, which StartPackDevices
// treats as a failed pack load.
GFXDevice* ClientEngine::InitGraphics(GLWindowSource* container) {
    if (!pOptionsManager || !pKernel || !pKernel->GetGFXDevice()) return nullptr;
    const OptionsManager& options = *pOptionsManager;
    INPDevice* input = pKernel->GetINPDevice();
    // These are the full screen values: origin 0, 0 and the full size. The windowed branch below
    // replaces all four.
    s32 x = 0, y = 0, width = options.GetFullWidth(), height = options.GetFullHeight();
    if (options.GetFullScreenState()) {
        if (input) {
            input->SetWindowRect(0, 0, 0, 0);
            input->SetFocus(true);
        }
    } else {
        ApplyInputRectangle();
        x = options.GetPosX();
        y = options.GetPosY();
        width = options.GetWidth();
        height = options.GetHeight();
    }
    return _InitGraphics(x, y, width, height, false, options.GetAppAALevel(), options.GetAppShadowLevel(),
                         options.GetAppPostRELevel(), container);
}

GFXDevice* ClientEngine::_InitGraphics(s32 x, s32 y, s32 width, s32 height, bool, int aaLevel, int shadowLevel,
                                       int postEffectLevel, GLWindowSource* container) {
    GFXDevice* device = pKernel ? pKernel->GetGFXDevice() : nullptr;
    if (!device || !pOptionsManager) return nullptr;
    // A device that is already up is reset and returned at once, so the rectangle, levels and
    // container passed in have no effect on it.
    if (device->IsInitialized()) {
        device->Reset();
        return device;
    }
    OptionsManager& options = *pOptionsManager;
    device->oInput.cClearColor = GFXColor(options.GetClearColor());
    const int renderLevel = options.GetRenderLevel();
    // Full screen comes afterwards, from the options.
    if (!device->Init(static_cast<u16>(x), static_cast<u16>(y), static_cast<u16>(width), static_cast<u16>(height),
                      false, true, MultisampleTaps(aaLevel), postEffectLevel == GraphicOptions::kPostREOn, container,
                      renderLevel == GraphicOptions::kRenderFailsafe, renderLevel == GraphicOptions::kRenderSoftware,
                      options.GetAllowExperimentalRenderer(), false))
        return nullptr;

    // Records that software rendering was forced on the user, not chosen. Without hardware
    // rendering, a render level other than kRenderSoftware gives true; with kRenderSoftware, or
    // with hardware rendering, it is false.
    options.SetForceSoftRender(device->oCaps.bHardwareRendering ? false
                                                                : renderLevel != GraphicOptions::kRenderSoftware);
    // A software renderer goes full screen in the display's second, smaller mode.
    const auto& modes = options.GetDisplayModes();
    // Widths up to 640 are kept, and a display with fewer than two modes has no second one to
    // take. This has to happen before ApplyGraphicsOptions, since SwitchFullScreen reads the full
    // size from the options.
    if (options.GetForceSoftRender() && options.GetFullWidth() > 640 && modes.GetCount() >= 2) {
        options.SetFullWidth(modes[1].iWidth);
        options.SetFullHeight(modes[1].iHeight);
    }
    pKernel->SetMainRenderTarget(device->GetMainRenderTarget());
    EnableShadows(shadowLevel);
    // Only the graphics device gets the angle here; ApplyGraphicsOptions passes it to the input
    // device when it makes a switch.
    ApplyViewportRotation(false);
    return device;
}

void ClientEngine::ApplyGraphicsOptions() {
    GFXDevice* device = GetInitializedGraphicsDevice();
    if (!device || !pOptionsManager) return;
    const bool wanted = pOptionsManager->GetFullScreenState();
    // While the loading pack is awaited (state 1) the switch is made even if the device already
    // agrees with the option, so the input rectangle and render target are set up as well. Later
    // packs switch only on a difference.
    if (iLoadingState == 1 || wanted != device->GetFullScreenState()) {
        SwitchFullScreen(wanted ? kEnterFullScreen : kLeaveFullScreen);
        ApplyViewportRotation(true);
    }
    EnableShadows(pOptionsManager->GetAppShadowLevel());
}

void ClientEngine::ApplyAudioOptions() {
    SNDDevice* sound = pKernel ? pKernel->GetSNDDevice() : nullptr;
    if (!sound || !pOptionsManager) return;
    const int soundLevel = pOptionsManager->GetSoundLevel();
    const int musicLevel = pOptionsManager->GetMusicLevel();
    // With both levels at zero or below, the master volume alone silences everything and the two
    // separate volumes keep their old values.
    if (soundLevel <= 0 && musicLevel <= 0) {
        sound->SetMasterVolume(0.0f);
        return;
    }
    sound->SetMasterVolume(1.0f);
    // Levels are percentages, so 75 becomes 0.75. A level of zero or below mutes its own group
    // while the other still plays.
    sound->SetSoundsVolume(soundLevel > 0 ? static_cast<float>(soundLevel) / 100.0f : 0.0f);
    sound->SetMusicsVolume(musicLevel > 0 ? static_cast<float>(musicLevel) / 100.0f : 0.0f);
}

void ClientEngine::SetStreamLimit(s32 value) {
    HTTPConnectionManager* http = pNetworkManager ? pNetworkManager->GetHTTPConnectionManager() : nullptr;
    if (http) http->SetRequestLimit(static_cast<s16>(value));
}

void ClientEngine::ApplyCacheOptions() {
    if (!pOptionsManager) return;
    // One setting drives two things: a non-zero channel turns on the cache's W3C validation, and
    // the same number becomes the limit on HTTP requests.
    const s16 channel = static_cast<s16>(pOptionsManager->GetDownloadChannel());
    if (pCacheManager) {
        pCacheManager->SetClearCacheOnQuit(pOptionsManager->GetEmptyCacheOnQuit());
        pCacheManager->UseW3CValidation(channel != 0);
    }
    SetStreamLimit(channel);
}

// Copies the stored options into the game by index. LoadPackFile calls this before it registers
// GameSetOption as the game's option callback.
void ClientEngine::ApplyGameOptions() {
    if (!pGame || !pOptionsManager) return;
    for (u32 i = 0; i < pOptionsManager->GetGameOptionCount(); ++i)
        pGame->SetOption(pOptionsManager->GetGameOptionKeyAt(i), pOptionsManager->GetGameOptionValueAt(i), true);
}

// Carries option changes from the game back to the engine. LoadPackFile registers it with the
// engine as owner, so the cast is valid only for that pointer. Options without a case here are
// ignored.
void ClientEngine::GameSetOption(Game*, u32 option, u32 value, void* owner) {
    ClientEngine* engine = static_cast<ClientEngine*>(owner);
    if (!engine) return;
    OptionsManager* options = engine->pOptionsManager;
    NetworkManager* network = engine->pNetworkManager;
    switch (option) {
        case Game::kOptionFullscreen:
            engine->SetFullScreenState(value != 0);
            break;
        case Game::kOptionNetworkStreams:
            // The value sets the request limit and also decides on validation: 4 allows four
            // requests with validation on, 0 turns validation off.
            engine->SetStreamLimit(static_cast<s32>(value));
            if (engine->pCacheManager) engine->pCacheManager->UseW3CValidation(static_cast<s16>(value) > 0);
            break;
        case Game::kOptionViewportRotation:
            if (options) options->SetViewportRotation(static_cast<int>(value));
            break;
        case Game::kOptionFullscreenWidth:
            // Only the option changes. The device reads the new size the next time
            // SwitchFullScreen enters full screen.
            if (options) options->SetFullWidth(static_cast<u16>(value));
            break;
        case Game::kOptionFullscreenHeight:
            if (options) options->SetFullHeight(static_cast<u16>(value));
            break;
        case Game::kOptionNetworkStreamsUseBrowser:
            if (network && network->GetHTTPConnectionManager())
                network->GetHTTPConnectionManager()->SetUseBrowserForStreams(value != 0);
            break;
        case Game::kOptionNetworkSocketTimeout:
            if (network) network->SetIdleTimeOut(static_cast<int>(value));
            break;
        default:
            break;
    }
}

}  // namespace ClientCore
}  // namespace Velmora
