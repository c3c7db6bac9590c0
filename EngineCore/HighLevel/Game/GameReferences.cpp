// What the game refers to besides its users' models: the scenes it names, extra resources, the
// native plug-ins it needs, the graphics programs its game file lists, and the models and resources
// it keeps loaded.
#include "EngineCore/HighLevel/Game/Game.h"
#include "EngineCore/HighLevel/Object/ObjectModel.h"
#include "EngineCore/HighLevel/Object/ObjectModelFactory.h"
#include "EngineCore/HighLevel/Scene/Scene.h"
#include "EngineCore/HighLevel/Scene/SceneFactory.h"
#include "EngineCore/Kernel/Kernel.h"
#include "EngineCore/Kernel/ResourceFactory.h"
#include "EngineCore/LowLevel/Core/Digests/Crc32.h"

namespace Velmora {
namespace EngineCore {

bool Game::AddReferencedScene(const String& name, u32 flags) {
    // The key is the CRC-32 of the name, and GetReferencedScene searches the same table by scene
    // ID, so the two values have to agree for a scene to be found.
    const u32 key = Crc32::Compute(name.GetCharCount(), name.GetText(), 0);
    u32 index;
    // A scene already listed counts as success and keeps its old flags; the new ones are dropped.
    if (hReferencedScenes.SearchIndex(key, index)) return true;
    Kernel* kernel = Kernel::GetInstance();
    SceneFactory* factory = kernel->GetSceneFactory();
    Scene* scene = factory ? factory->GetScene(name, kernel->GetDataProfileName()) : nullptr;
    if (!scene) return false;
    const SceneRef reference = {scene, flags};
    // The reference obtained from the factory passes to the table, which gives it up when the
    // entry is removed.
    if (hReferencedScenes.Add(key, reference)) return true;
    // The table did not take the entry, so the reference has no owner and is given back here.
    scene->Release();
    return false;
}

void Game::RemoveAllReferencedScenes() {
    for (u32 i = 0; i < hReferencedScenes.GetCount(); ++i) {
        // Releases come first, because emptying the table drops the pointers without releasing the
        // scenes.
        if (Scene* scene = hReferencedScenes.GetValueAt(i).pScene) scene->Release();
    }
    hReferencedScenes.RemoveAll(true);
}

// Null for an unknown ID. The result points into the table, so it must not be held across the
// removal of that scene.
const Game::SceneRef* Game::GetReferencedScene(u32 sceneID) const {
    u32 index;
    return hReferencedScenes.SearchIndex(sceneID, index) ? &hReferencedScenes.GetValueAt(index) : nullptr;
}

void Game::AddAdditionalResourceReference(Resource::Type type, const String& name) {
    aAdditionalResourceReferences.AddIfNotPresent(ResourceRef(type, name));
}

// Only the name is recorded, once; ForceObjectModelToBeLoaded is what fetches a model and holds on
// to it.
void Game::AddAdditionalObjectModelReference(const String& name) { aAdditionalObjectModelReferences.AddIfNotPresent(name); }

void Game::AddNativePluginReference(const String& name) { aNativePluginReferences.AddIfNotPresent(name); }

void Game::AddReferencedShader(u8 firstTag, u8 secondTag, u64 identifier) {
    // Unlike the name lists above, this one takes duplicates: the same program added twice gives
    // two entries.
    const ShaderInfo shader = {firstTag, secondTag, 0, identifier};
    aReferencedShaders.Add(shader);
}

void Game::AddReferencedShaderLink(u8 tag, const uint128& key) {
    const ShaderLink link = {tag, key};
    aReferencedShaderLinks.Add(link);
}

void Game::RemoveAllReferencedShaders() {
    // Programs and links are emptied together, so no link stays behind from an earlier list.
    aReferencedShaders.RemoveAll();
    aReferencedShaderLinks.RemoveAll();
}

void Game::RemoveAdditionalObjectModelReference(const String& name) {
    // Find returns kInvalidIndex for a name that is not listed, which makes removing it harmless.
    const u32 index = aAdditionalObjectModelReferences.Find(name);
    if (index != kInvalidIndex) aAdditionalObjectModelReferences.RemoveAt(index);
}

void Game::RemoveAdditionalObjectModelReferenceAt(u32 index) {
    if (index < aAdditionalObjectModelReferences.GetCount()) aAdditionalObjectModelReferences.RemoveAt(index);
}

bool Game::HasAdditionalObjectModelReference(const String& name) const {
    return aAdditionalObjectModelReferences.Find(name) != kInvalidIndex;
}

void Game::RemoveAdditionalResourceReference(Resource::Type type, const String& name) {
    const u32 index = aAdditionalResourceReferences.Find(ResourceRef(type, name));
    if (index != kInvalidIndex) aAdditionalResourceReferences.RemoveAt(index);
}

void Game::RemoveAdditionalResourceReferenceAt(u32 index) {
    if (index < aAdditionalResourceReferences.GetCount()) aAdditionalResourceReferences.RemoveAt(index);
}

// The unnamed last parameter has no effect on the answer.
bool Game::HasAdditionalResourceReference(Resource::Type type, const String& name, bool) const {
    return aAdditionalResourceReferences.Find(ResourceRef(type, name)) != kInvalidIndex;
}

// The list holds one reference per model, however often force is requested. Forcing twice and then
// calling once with force false therefore lets the model go: these calls are a switch, not a
// count.
void Game::ForceObjectModelToBeLoaded(const String& name, bool force) {
    for (u32 i = 0; i < aObjectModelsForcedToBeLoaded.GetCount(); ++i) {
        ObjectModel* model = aObjectModelsForcedToBeLoaded[i];
        if (model->GetName() != name) continue;
        if (!force) {
            // Out of the list before the release, which may destroy the model; the list would
            // otherwise hold a dangling pointer whose name the next search reads.
            aObjectModelsForcedToBeLoaded.RemoveAt(i);
            model->Release();
        }
        return;
    }
    // Reached only when the model is not listed. With force false the factory stays null and
    // nothing happens.
    ObjectModelFactory* factory = force ? ObjectModel::GetFactory() : nullptr;
    // The reference from the factory is kept by the list until the model is unforced or the whole
    // list is cleared. A model that can't be obtained is skipped without a report.
    if (ObjectModel* model = factory ? factory->GetObjectModel(name, String()) : nullptr)
        aObjectModelsForcedToBeLoaded.Add(model);
}

void Game::ForceResourceToBeLoaded(Resource::Type type, const String& name, bool force) {
    for (u32 i = 0; i < aResourcesForcedToBeLoaded.GetCount(); ++i) {
        Resource* resource = aResourcesForcedToBeLoaded[i];
        // Type and name must both match, so resources of different types may share a name and be
        // forced separately.
        if (resource->GetType() != type || resource->GetName() != name) continue;
        if (!force) {
            aResourcesForcedToBeLoaded.RemoveAt(i);
            resource->Release();
        }
        return;
    }
    // As with models, a request to stop forcing something unlisted ends here with a null factory.
    ResourceFactory* factory = force ? Kernel::GetInstance()->GetResourceFactory() : nullptr;
    if (Resource* resource = factory ? factory->GetResource(type, name, String(), false) : nullptr)
        aResourcesForcedToBeLoaded.Add(resource);
}

void Game::RemoveAllObjectModelsForcedToBeLoaded() {
    // Gives back the one reference held per entry. The pointers stay in the array until the next
    // line, so nothing may use the list in between.
    for (u32 i = 0; i < aObjectModelsForcedToBeLoaded.GetCount(); ++i) aObjectModelsForcedToBeLoaded[i]->Release();
    aObjectModelsForcedToBeLoaded.RemoveAll();
}

void Game::RemoveAllResourcesForcedToBeLoaded() {
    // Same order as for models; a reload runs both before it unregisters the native plug-ins and
    // reads the game file again.
    for (u32 i = 0; i < aResourcesForcedToBeLoaded.GetCount(); ++i) aResourcesForcedToBeLoaded[i]->Release();
    aResourcesForcedToBeLoaded.RemoveAll();
}

}  // namespace EngineCore
}  // namespace Velmora
