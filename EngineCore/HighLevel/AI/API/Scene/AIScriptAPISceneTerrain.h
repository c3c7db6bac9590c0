// The "scene" package's terrain rows, free of Lua so that the native bindings call them too: the
// terrain's height, normal and loading progress at a point, its drawing settings and its vegetation
// layers' visibility, instance limit and grass filtering. A null scene (a handle that did not
// resolve) and a scene without terrain are treated alike: setters do nothing, getters give the
// no-terrain results below.
#pragma once

#include "EngineCore/HighLevel/AI/API/AIScriptAPIOptionalResults.h"
#include "EngineCore/LowLevel/Core/Math/Vector.h"
#include "EngineCore/LowLevel/Core/Types.h"

namespace Velmora {
namespace EngineCore {

class Scene;

class AIScriptAPISceneTerrain {
public:
    // Within the terrain's x and z bounds (bounds included) the height there; none (nil)
    // elsewhere and without terrain.
    static AIScriptAPIOptionalNumber GetHeight(Scene* scene, float x, float z);
    // Within the bounds the normal there; straight up (0, 1, 0) elsewhere and without terrain.
    static Vector3 GetNormal(Scene* scene, float x, float z);
    // The loading progress, 0 to 1; -1 without terrain.
    static float GetStatus(Scene* scene);
    // Modes keep their low 8 bits (0 nearest, 1 bilinear, 2 trilinear).
    static void SetTextureFilteringMode(Scene* scene, u32 mode);
    // The screen size at or above which a terrain node is refined, as given.
    static void SetLODSwitchThreshold(Scene* scene, float threshold);
    // The layer setters do nothing for an index at or past the layer count.
    static void SetVegetationLayerMaxVisibleInstances(Scene* scene, u32 layer, u32 count);
    // Changes only the layer's hidden bit.
    static void SetVegetationLayerVisible(Scene* scene, u32 layer, bool visible);
    static void SetVegetationLayerTextureFilteringMode(Scene* scene, u32 layer, u32 mode);
    // 0 without terrain.
    static u32 GetVegetationLayerCount(Scene* scene);
};

}  // namespace EngineCore
}  // namespace Velmora
