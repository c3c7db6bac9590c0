// Scene copy: rebuilds this scene from another one: the sector tree, the navigation grid, the
// referenced musics, the terrain, the root objects with their hierarchies, IDs, tags, lightmaps and active
// camera, then the render settings.
#include "EngineCore/HighLevel/Object/ObjectFactory.h"
#include "EngineCore/HighLevel/Scene/Scene.h"
#include "EngineCore/HighLevel/Scene/SceneNavigationManager.h"
#include "EngineCore/HighLevel/Scene/SceneSectorManager.h"
#include "EngineCore/HighLevel/Scene/SceneSoundManager.h"
#include "EngineCore/HighLevel/Terrain/Terrain.h"

namespace Velmora {
namespace EngineCore {

bool Scene::Copy(const Scene& source) {
    // Clearing first would leave nothing to copy.
    if (&source == this) return true;
    StopPreloading(true);
    Clear();
    if (pSectorManager) pSectorManager->Copy(source.pSectorManager);
    if (pNavigationManager) pNavigationManager->Copy(source.pNavigationManager);
    if (pSoundManager && source.pSoundManager) pSoundManager->Copy(*source.pSoundManager);
    if (source.pTerrain && CreateTerrain()) pTerrain->Copy(source.pTerrain);
    ObjectFactory* factory = Object::GetFactory();
    // The copies' tags are filed together once every copy is registered.
    ObjectTagList tags;
    for (u32 i = 0; factory && i < source.oObjects.GetCount(); ++i) {
        const Object* original = source.oObjects.GetValueAt(i);
        if (original->GetFlags() & Object::kFlagHasParent) continue;
        Object* copy = factory->CreateObject(original, original->GetID());
        if (!copy) continue;
        CopyRecursivelyObjectHierarchyIDs(original, copy);
        if (AddObject(copy, false)) {
            if (original == source.pActiveCamera) SetActiveCamera(copy);
            ListHierarchyTags(original, copy, tags);
            CopyRecursivelyObjectHierarchyLightmaps(original, copy);
        }
        copy->Update(true);
        copy->Release();
    }
    AddObjectTags(tags);
    ComputeNextValidObjectID();
    CopyRenderSettings(source);
    CopyTextureSlots(source);
    CopyOceanSettings(source);
    return true;
}

}  // namespace EngineCore
}  // namespace Velmora
