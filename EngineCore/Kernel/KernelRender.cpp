// The kernel's render step: the renderer made on first use, and each frame drawn on the main render
// target, one view per local user of the current game in render order (or the game's overlay
// movie in their place), smoothed by the antialiasing filter when the game asks, then presented.
#include <cstring>

#include "EngineCore/HighLevel/Game/Game.h"
#include "EngineCore/HighLevel/Game/GamePlayer.h"
#include "EngineCore/HighLevel/Graphics/Textures/GFXTexture.h"
#include "EngineCore/HighLevel/HUD/HUDTree.h"
#include "EngineCore/HighLevel/Rendering/Renderer.h"
#include "EngineCore/HighLevel/Rendering/RendererHUDManager.h"
#include "EngineCore/HighLevel/Rendering/RendererShadowManager.h"
#include "EngineCore/HighLevel/Scene/Scene.h"
#include "EngineCore/KVEX/KVEXPlugin.h"
#include "EngineCore/Kernel/Kernel.h"
#include "EngineCore/Kernel/ResourceFactory.h"
#include "EngineCore/LowLevel/Core/Memory/Memory.h"
#include "EngineCore/LowLevel/Core/System/Log.h"
#include "EngineCore/LowLevel/Graphics/Buffers/GFXIndexBuffer.h"
#include "EngineCore/LowLevel/Graphics/Buffers/GFXVertexBuffer.h"
#include "EngineCore/LowLevel/Graphics/Context/GFXRenderTarget.h"
#include "EngineCore/LowLevel/Graphics/GFXDevice/GFXDevice.h"

namespace Velmora {
namespace EngineCore {

namespace {
const char* const kKernelRenderSourcePath = "EngineCore/Kernel/KernelRender";
const float kMinimumViewportSize = 1e-6f;
// The main render target draws on one display.
const u32 kDisplayCount = 1;

// The camera a user sees through: its active camera, else its main camera.
Object* ViewingCamera(const GamePlayer* user) {
    return user->GetActiveCamera() ? user->GetActiveCamera() : user->GetMainCamera();
}

// The user's viewport (x, y, width, height) on the target, turned by the viewport rotation
// option; any other rotation leaves the target's viewport as it is.
void SetRotatedViewport(float* target, const GamePlayer::Viewport& v, u32 rotation) {
    const float x = v.fLeft, y = v.fTop, w = v.fWidth, h = v.fHeight;
    const float table[4][4] = {
        {x, y, w, h}, {1.0f - y - h, x, h, w}, {1.0f - x - w, 1.0f - y - h, w, h}, {y, 1.0f - x - w, h, w}};
    if (rotation >= 4) return;
    for (int i = 0; i < 4; ++i) target[i] = table[rotation][i];
}

// Stereo drawing: the game's stereo options (the mode in the low byte of its option, the others
// float bit patterns) choose DrawStereo over Draw while the mode is not 0.
float FloatOption(const Game& game, u32 option) {
    const u32 bits = game.GetOption(option);
    float value = 0.0f;
    std::memcpy(&value, &bits, sizeof(value));
    return value;
}
bool DrawView(Renderer& renderer, const Game& game, Scene* scene, bool clear) {
    const u8 mode = u8(game.GetOption(Game::kOptionStereoscopic3DMode) & 0xFFu);
    if (mode == 0) return renderer.Draw(scene, clear);
    const Vector2 centerOffset(FloatOption(game, Game::kOptionStereoscopic3DDistortionCenterOffsetX),
                               FloatOption(game, Game::kOptionStereoscopic3DDistortionCenterOffsetY));
    const Vector4 coefficients(FloatOption(game, Game::kOptionStereoscopic3DDistortionCoefficient0),
                               FloatOption(game, Game::kOptionStereoscopic3DDistortionCoefficient1),
                               FloatOption(game, Game::kOptionStereoscopic3DDistortionCoefficient2),
                               FloatOption(game, Game::kOptionStereoscopic3DDistortionCoefficient3));
    const Vector2 scale(FloatOption(game, Game::kOptionStereoscopic3DDistortionScaleX),
                        FloatOption(game, Game::kOptionStereoscopic3DDistortionScaleY));
    return renderer.DrawStereo(scene, FloatOption(game, Game::kOptionStereoscopic3DSeparation),
                               FloatOption(game, Game::kOptionStereoscopic3DConvergence), centerOffset, coefficients,
                               scale, mode, clear);
}

// The device's view of a list of registered objects.
template <class T>
void ToDataHolders(const Array<T*, 0>& objects, Array<GFXDeviceDataHolder*, 0>& holders) {
    for (u32 i = 0; i < objects.GetCount(); ++i) holders.Add(objects[i]);
}
}  // namespace

Renderer* Kernel::GetRenderer() {
    if (!pRenderer && pGFXDevice && pGFXDevice->IsInitialized())
        Alloc(pRenderer, true, kKernelRenderSourcePath, __LINE__, 0);
    return pRenderer;
}

bool Kernel::HandleGraphicContextLoss() {
    if (!pGFXDevice || !pGFXDevice->oCaps.bGraphicContextLoss) return true;
    Log::Message(Log::kCategoryDebug, "Handling graphic context loss...");
    if (Renderer* renderer = GetRenderer()) renderer->HandleGraphicContextLoss();
    Array<GFXDeviceDataHolder*, 0> vertexBuffers;
    Array<GFXDeviceDataHolder*, 0> indexBuffers;
    Array<GFXDeviceDataHolder*, 0> textures;
    ToDataHolders(aContextLossVertexBuffers, vertexBuffers);
    ToDataHolders(aContextLossIndexBuffers, indexBuffers);
    ToDataHolders(aContextLossTextures, textures);
    return pGFXDevice->HandleGraphicContextLoss(vertexBuffers.GetCount(), vertexBuffers.GetItems(),
                                                indexBuffers.GetCount(), indexBuffers.GetItems(), textures.GetCount(),
                                                textures.GetItems());
}

void Kernel::Render(bool swapFirst) {
    if (!bInitialized || bWillShutdown) return;
    bLastRenderingError = false;
    if (!pMainRenderTarget) {
        Log::Warning(Log::kCategoryRendering, "Kernel::Render ( ) failed : main render target not set");
        return;
    }
    if (!GetRenderer()) {
        Log::Warning(Log::kCategoryRendering, "Kernel::Render ( ) failed : main renderer not set");
        return;
    }
    if (!pGFXDevice || !pGFXDevice->IsInitialized()) return;
    if (pResourceFactory) {
        pResourceFactory->FlushLoadPendingResources();
        pResourceFactory->FlushProcessingResources();
    }
    // The previous target is held across the switch, which releases the device's reference.
    GFXRenderTarget* previous = pGFXDevice->oInput.pCurrentRenderTarget;
    if (previous) previous->AddRef();
    pGFXDevice->SetRenderTarget(pMainRenderTarget);
    if (pCurrentGame) {
        RenderCurrentGame(swapFirst);
    } else {
        if (swapFirst) pGFXDevice->Swap();
        // As a user's view refills it: the renderer then views from this frame's active camera,
        // not from one kept since an earlier frame, which may have left the scene since.
        if (pSceneToRender) pSceneToRender->GetViewingCameras().RemoveAll(false);
        pRenderer->Draw(pSceneToRender, true);
        if (!swapFirst) pGFXDevice->Swap();
    }
    pGFXDevice->SetRenderTarget(previous);
    if (previous) previous->Release();
}

void Kernel::RenderCurrentGame(bool swapFirst) {
    // Drawing runs plug-in code and drivers, which may throw: the player goes on with the next frame.
    try {
        if (!DrawCurrentGame(swapFirst)) HandleRenderingFailure();
    } catch (...) {
        HandleRenderingFailure();
    }
}

void Kernel::HandleRenderingFailure() {
    Log::Warning(Log::kCategoryDebug, "Unhandled exception during render... please update your drivers.");
    // As the lowest shaders quality sets them.
    pGFXDevice->oInput.bProgrammableVertex = 0;
    pGFXDevice->oInput.bProgrammableFragment = 0;
    if (pRenderer && pRenderer->GetShadowManager()) pRenderer->GetShadowManager()->Enable(false);
    bLastRenderingError = true;
}

bool Kernel::DrawCurrentGame(bool swapFirst) {
    Game* game = pCurrentGame;
    if (swapFirst) pGFXDevice->Swap();
    if (!game->GetOverlayMoviePath().IsEmpty()) {
        // While an overlay movie plays it replaces the users' views.
        pRenderer->DrawOverlayMovie(game->GetOverlayMovie());
    } else if (game->GetOption(Game::kOptionRenderingEnabled) != 0) {
        float saved[4];
        for (int i = 0; i < 4; ++i) saved[i] = pMainRenderTarget->aViewport[i];
        if (!game->SendPluginEvent(KVEX::Plugin::kEventRenderStart)) return false;
        if (game->GetLocalPlayerCount() == 0) {
            DrawView(*pRenderer, *game, nullptr, true);
        } else {
            const u32 rotation = game->GetOption(Game::kOptionViewportRotation);
            for (u32 i = 0; i < game->GetLocalPlayerCount(); ++i)
                RenderPlayer(game->GetLocalPlayerByRenderPriorityAt(i), rotation);
        }
        // The antialiasing filter smooths the finished frame once, after every view.
        if (game->GetOption(Game::kOptionUseAntialiasingFilter) != 0) pMainRenderTarget->PerformFSAA();
        for (int i = 0; i < 4; ++i) pMainRenderTarget->aViewport[i] = saved[i];
        if (!game->SendPluginEvent(KVEX::Plugin::kEventRenderEnd)) return false;
    }
    if (!swapFirst) pGFXDevice->Swap();
    return true;
}

bool Kernel::RenderPlayer(GamePlayer* user, u32 rotation) {
    if (!user->IsRenderingEnabled()) return false;
    const u8 display = user->GetDisplay();
    if (oDisplayBindCallback) {
        if (!oDisplayBindCallback(display)) return false;
    } else if (display >= kDisplayCount || !pMainRenderTarget->SetCurrentContext(display, false)) {
        return false;
    }
    const GamePlayer::Viewport& viewport = user->GetViewport();
    if (viewport.fWidth < kMinimumViewportSize || viewport.fHeight < kMinimumViewportSize) return false;
    SetRotatedViewport(pMainRenderTarget->aViewport, viewport, rotation);
    user->SetupCamera();
    // The user's HUD is laid out in the viewport and drawn over the view.
    if (HUDTree* hud = user->GetHUDTree()) {
        GFXViewport hudViewport;
        hudViewport.x = viewport.fLeft, hudViewport.y = viewport.fTop;
        hudViewport.width = viewport.fWidth, hudViewport.height = viewport.fHeight;
        hud->SetViewport(hudViewport);
        if (RendererHUDManager* manager = pRenderer->GetHUDManager()) manager->DrawTree(hud);
    }

    Scene* scene = user->GetScene();
    const Game* game = user->GetGame() ? user->GetGame() : pCurrentGame;
    if (scene) {
        Object* camera = ViewingCamera(user);
        if (camera) scene->SetActiveCamera(camera);
        // This user's camera first, then those of the other users drawn in the same scene.
        Array<Object*, 0>& viewing = scene->GetViewingCameras();
        viewing.RemoveAll(false);
        if (camera) viewing.Add(camera);
        for (u32 i = 0; i < game->GetLocalPlayerCount(); ++i) {
            const GamePlayer* other = game->GetLocalPlayerByRenderPriorityAt(i);
            if (other == user || other->GetScene() != scene || !other->IsRenderingEnabled()) continue;
            if (Object* otherCamera = ViewingCamera(other)) viewing.Add(otherCamera);
        }
    }
    DrawView(*pRenderer, *game, scene, user->GetClearMode() == 0);
    return true;
}

}  // namespace EngineCore
}  // namespace Velmora
