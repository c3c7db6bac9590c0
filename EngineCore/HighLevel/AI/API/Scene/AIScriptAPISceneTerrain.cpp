// The "scene" package's terrain rows over the scene's Terrain.
#include "EngineCore/HighLevel/AI/API/Scene/AIScriptAPISceneTerrain.h"

#include "EngineCore/HighLevel/Scene/Scene.h"
#include "EngineCore/HighLevel/Terrain/Terrain.h"

namespace Velmora {
namespace EngineCore {

namespace {
// Carries the terrain calls of the "scene" package from a scene pointer to that scene's Terrain.
// TerrainOf folds a null scene and a scene without terrain into one null pointer, so a method
// needs a single test before it forwards its arguments. After a failed test setters return with
// nothing done and getters return a fallback chosen here.
Terrain* TerrainOf(Scene* scene) { return scene ? scene->GetTerrain() : nullptr; }
}  // namespace

AIScriptAPIOptionalNumber AIScriptAPISceneTerrain::GetHeight(Scene* scene, float x, float z) {
    AIScriptAPIOptionalNumber height;
    const Terrain* terrain = TerrainOf(scene);
    // bFound takes the terrain's own answer and fValue is its output, so without terrain height
    // goes back as it was constructed.
    if (terrain) height.bFound = terrain->GetHeight(x, z, height.fValue);
    return height;
}

Vector3 AIScriptAPISceneTerrain::GetNormal(Scene* scene, float x, float z) {
    // Set before the call, so that up remains the answer when no terrain writes another.
    Vector3 normal(0.0f, 1.0f, 0.0f);
    if (const Terrain* terrain = TerrainOf(scene)) terrain->GetNormal(x, z, normal);
    return normal;
}

float AIScriptAPISceneTerrain::GetStatus(Scene* scene) {
    const Terrain* terrain = TerrainOf(scene);
    // -1 lies outside the progress range, so a caller can tell no terrain from loading at 0.
    return terrain ? terrain->GetLoadingProgress() : -1.0f;
}

void AIScriptAPISceneTerrain::SetTextureFilteringMode(Scene* scene, u32 mode) {
    // The cast drops the upper bits: 258 arrives as 2.
    if (Terrain* terrain = TerrainOf(scene)) terrain->SetTextureFilteringMode(static_cast<u8>(mode));
}

void AIScriptAPISceneTerrain::SetLODSwitchThreshold(Scene* scene, float threshold) {
    if (Terrain* terrain = TerrainOf(scene)) terrain->SetNodeScreenSizeThreshold(threshold);
}

void AIScriptAPISceneTerrain::SetVegetationLayerMaxVisibleInstances(Scene* scene, u32 layer, u32 count) {
    if (Terrain* terrain = TerrainOf(scene)) terrain->SetVegetationLayerMaxVisibleInstancesAt(layer, count);
}

void AIScriptAPISceneTerrain::SetVegetationLayerVisible(Scene* scene, u32 layer, bool visible) {
    if (Terrain* terrain = TerrainOf(scene)) terrain->SetVegetationLayerVisibleAt(layer, visible);
}

void AIScriptAPISceneTerrain::SetVegetationLayerTextureFilteringMode(Scene* scene, u32 layer, u32 mode) {
    if (Terrain* terrain = TerrainOf(scene))
        terrain->SetVegetationLayerGrassTextureFilteringModeAt(layer, static_cast<u8>(mode));
}

u32 AIScriptAPISceneTerrain::GetVegetationLayerCount(Scene* scene) {
    const Terrain* terrain = TerrainOf(scene);
    // With 0 a loop over the layers simply does not run.
    return terrain ? terrain->GetVegetationLayerCount() : 0;
}

}  // namespace EngineCore
}  // namespace Velmora
