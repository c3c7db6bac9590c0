// Mesh instance: stripping the per-vertex colours, alphas and lightmap coordinates that the
// subsets' materials cannot use, before saving and after loading old records.
#include "EngineCore/HighLevel/Graphics/Materials/GFXMaterial.h"
#include "EngineCore/HighLevel/Graphics/Meshes/GFXMesh.h"
#include "EngineCore/HighLevel/Graphics/Meshes/GFXMeshInstance.h"
#include "EngineCore/HighLevel/Graphics/Meshes/GFXMeshSubset.h"
#include "EngineCore/HighLevel/Graphics/Textures/GFXTexture.h"
#include "EngineCore/LowLevel/Graphics/Buffers/GFXVertexBuffer.h"

namespace Velmora {
namespace EngineCore {

namespace {

typedef GFXMaterial M;

// What of the per-vertex data a subset's material (null: none) draws with.
struct PerVertexUse {
    bool bColor;
    bool bAlpha;
    bool bLightMap;
};

PerVertexUse UseOf(const GFXMaterial* material) {
    PerVertexUse use = {false, false, false};
    if (!material) return use;
    const u32 main = material->GetMainFlags();
    const u32 extra = material->GetExtraFlags();
    const bool receiver = (main & M::kFlagPreLightingReceiver) != 0;
    // Pre-lighting types 2 and 4 light by the lightmap alone, type 1 by the vertex colours alone.
    const bool typeA = (main & M::kFlagPreLightingTypeA) != 0;
    const bool typeB = (extra & M::kExtraPreLightingTypeB) != 0;
    use.bColor = receiver && !typeA;
    use.bAlpha = (extra & M::kExtraVertexAlphaOpacity) || material->GetTextureEffectType() == M::kEffectVertexAlphaBlend;
    use.bLightMap = receiver && (typeA || typeB);
    return use;
}

}  // namespace

void GFXMeshInstance::Optimize() {
    if (!pMesh) return;
    const u32 subsetCount = pMesh->GetSubsetCount();
    for (u32 i = 0; i < subsetCount; ++i) {
        const PerVertexUse use = UseOf(GetMaterialAt(i));
        const GFXVertexBuffer* vertices = pMesh->GetSubsetAt(i)->GetVB();
        const GFXVertexBuffer* colors = GetColorVB(i);
        if (colors && vertices && colors->GetVertexCount() != vertices->GetVertexCount()) {
            SetColorVB(i, nullptr);
        } else if (colors) {
            if (!use.bColor && !use.bAlpha)
                SetColorVB(i, nullptr);
            else if (!use.bColor)
                ClearColorVBColor(i);
            else if (!use.bAlpha)
                ClearColorVBAlpha(i);
        }
        if (!use.bLightMap) SetLightMapVB(i, nullptr);
    }

    bool colorsLeft = false;
    bool lightMapsLeft = false;
    for (u32 i = 0; i < subsetCount; ++i) {
        colorsLeft = colorsLeft || GetColorVB(i);
        lightMapsLeft = lightMapsLeft || GetLightMapVB(i);
    }
    if (!colorsLeft) ClearColorVBs();
    if (!lightMapsLeft) {
        ClearLightMapVBs();
        SetLightMapTexture(nullptr);
    }
}

}  // namespace EngineCore
}  // namespace Velmora
