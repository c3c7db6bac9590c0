// Game: the scenes it refers to, by table index (the table is in key order), loading them all at
// start and queueing one for unloading at the end of the frame.
#include "EngineCore/HighLevel/Game/Game.h"
#include "EngineCore/HighLevel/Scene/Scene.h"
#include "EngineCore/LowLevel/Core/Digests/Crc32.h"

namespace Velmora {
namespace EngineCore {

void Game::RemoveReferencedScene(const String& name) {
    u32 index;
    if (hReferencedScenes.SearchIndex(Crc32::Compute(name.GetCharCount(), name.GetText(), 0), index))
        RemoveReferencedSceneAt(index);
}

void Game::RemoveReferencedSceneAt(u32 index) {
    if (index >= hReferencedScenes.GetCount()) return;
    Scene* scene = hReferencedScenes.GetValueAt(index).pScene;
    if (!scene) return;
    hReferencedScenes.RemoveAt(index);
    scene->Release();
}

const String* Game::GetReferencedSceneNameAt(u32 index) const {
    const Scene* scene = index < hReferencedScenes.GetCount() ? hReferencedScenes.GetValueAt(index).pScene : nullptr;
    return scene ? &scene->GetName() : nullptr;
}

void Game::SetReferencedSceneExternalAt(u32 index, bool external) {
    if (index >= hReferencedScenes.GetCount()) return;
    u32& flags = hReferencedScenes.GetValueAt(index).iFlags;
    flags = external ? (flags | SceneRef::kFlagExternal) : (flags & ~static_cast<u32>(SceneRef::kFlagExternal));
}

bool Game::LoadAllReferencedScenes() {
    bool loaded = true;
    for (u32 i = 0; i < hReferencedScenes.GetCount(); ++i) {
        const SceneRef reference = hReferencedScenes.GetValueAt(i);
        if ((reference.iFlags & SceneRef::kFlagAddedAtRuntime) || !reference.pScene) continue;
        if (!reference.pScene->Load(false) && !(reference.iFlags & SceneRef::kFlagExternal)) loaded = false;
    }
    return loaded;
}

void Game::UnloadReferencedScene(u32 sceneID) { aScenesToUnload.AddIfNotPresent(sceneID); }

}  // namespace EngineCore
}  // namespace Velmora
