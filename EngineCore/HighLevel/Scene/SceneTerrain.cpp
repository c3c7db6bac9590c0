// Scene: the terrain it owns.
#include "EngineCore/HighLevel/Scene/Scene.h"
#include "EngineCore/HighLevel/Terrain/Terrain.h"

namespace Velmora {
namespace EngineCore {

namespace {
const char* const kSceneTerrainSourcePath = "EngineCore/HighLevel/Scene/SceneTerrain.cpp";
}  // namespace

bool Scene::CreateTerrain() {
    // The old terrain goes first, as Alloc fills the same pointer; when the allocation fails,
    // false is returned and the earlier terrain is already gone.
    DestroyTerrain();
    if (!Alloc(pTerrain, true, kSceneTerrainSourcePath, __LINE__, Memory::kCategoryTerrain)) return false;
    pTerrain->SetScene(this);
    return true;
}

void Scene::DestroyTerrain() { Free(pTerrain); }

}  // namespace EngineCore
}  // namespace Velmora
