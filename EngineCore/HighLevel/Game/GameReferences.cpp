// What the game refers to besides its users' models: the scenes it names, extra resources, the
// native plug-ins it needs and the graphics programs its game file lists.
#include "EngineCore/HighLevel/Game/Game.h"
#include "EngineCore/HighLevel/Scene/Scene.h"
#include "EngineCore/HighLevel/Scene/SceneFactory.h"
#include "EngineCore/Kernel/Kernel.h"
#include "EngineCore/LowLevel/Core/Digests/Crc32.h"

namespace Velmora {
namespace EngineCore {

bool Game::AddReferencedScene(const String& name, u32 flags) {
    const u32 key = Crc32::Compute(name.GetCharCount(), name.GetText(), 0);
    u32 index;
    if (hReferencedScenes.SearchIndex(key, index)) return true;
    Kernel* kernel = Kernel::GetInstance();
    SceneFactory* factory = kernel->GetSceneFactory();
    Scene* scene = factory ? factory->GetScene(name, kernel->GetDataProfileName()) : nullptr;
    if (!scene) return false;
    const SceneRef reference = {scene, flags};
    if (hReferencedScenes.Add(key, reference)) return true;
    scene->Release();
    return false;
}

void Game::RemoveAllReferencedScenes() {
    for (u32 i = 0; i < hReferencedScenes.GetCount(); ++i) {
        if (Scene* scene = hReferencedScenes.GetValueAt(i).pScene) scene->Release();
    }
    hReferencedScenes.RemoveAll(true);
}

const Game::SceneRef* Game::GetReferencedScene(u32 sceneID) const {
    u32 index;
    return hReferencedScenes.SearchIndex(sceneID, index) ? &hReferencedScenes.GetValueAt(index) : nullptr;
}

void Game::AddAdditionalResourceReference(Resource::Type type, const String& name) {
    aAdditionalResourceReferences.AddIfNotPresent(ResourceRef(type, name));
}

void Game::AddAdditionalObjectModelReference(const String& name) { aAdditionalObjectModelReferences.AddIfNotPresent(name); }

void Game::AddNativePluginReference(const String& name) { aNativePluginReferences.AddIfNotPresent(name); }

void Game::AddReferencedShader(u8 firstTag, u8 secondTag, u64 identifier) {
    const ShaderInfo shader = {firstTag, secondTag, 0, identifier};
    aReferencedShaders.Add(shader);
}

void Game::AddReferencedShaderLink(u8 tag, const uint128& key) {
    const ShaderLink link = {tag, key};
    aReferencedShaderLinks.Add(link);
}

void Game::RemoveAllReferencedShaders() {
    aReferencedShaders.RemoveAll();
    aReferencedShaderLinks.RemoveAll();
}

}  // namespace EngineCore
}  // namespace Velmora
