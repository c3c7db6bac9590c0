// Scene-level textures: the counted background, sky-box, clouds-shadow and colour-grading slots,
// released by Clear and shared (counted) by Copy.
#include <initializer_list>

#include "EngineCore/HighLevel/Graphics/Textures/GFXTexture.h"
#include "EngineCore/HighLevel/Scene/Scene.h"
#include "EngineCore/LowLevel/Core/System/Log.h"

namespace Velmora {
namespace EngineCore {

void Scene::SetCountedResource(Resource*& slot, Resource* resource) {
    // Must come before the release: dropping the last reference to the held resource and then
    // counting the same one again would touch a destroyed object.
    if (slot == resource) return;
    if (slot) slot->Release();
    slot = resource;
    if (resource) resource->AddRef();
}

void Scene::ReleaseTextureSlots() {
    SetBackgroundTexture(nullptr);
    SetBackgroundPixelMap(nullptr);
    for (u32 face = 0; face < kSkyBoxFaceCount; ++face) SetSkyBoxTexture(static_cast<SkyBoxFace>(face), nullptr);
    SetCloudsShadowMap(nullptr);
    // Released directly, because SetColorGradingLUT(nullptr) would move the current LUT into the
    // previous slot, still counted.
    for (GFXTexture** table : {&pColorGradingLUT, &pColorGradingPreviousLUT}) {
        if (*table) (*table)->Release();
        *table = nullptr;
    }
}

void Scene::CopyTextureSlots(const Scene& source) {
    SetBackgroundTexture(source.pBackgroundTexture);
    SetBackgroundPixelMap(source.pBackgroundPixelMap);
    for (u32 face = 0; face < kSkyBoxFaceCount; ++face)
        SetSkyBoxTexture(static_cast<SkyBoxFace>(face), source.aSkyBoxTextures[face]);
    SetCloudsShadowMap(source.pCloudsShadowMap);
    // The source's previous LUT is not taken; if the LUT differs and is accepted, this scene's own
    // former LUT becomes the previous one.
    SetColorGradingLUT(source.pColorGradingLUT);
}

void Scene::SetColorGradingLUT(GFXTexture* lut) {
    if (lut == pColorGradingLUT) return;
    // Null passes this test and removes the current LUT.
    if (lut && lut->iDepth < 2) {
        Log::WarningF(Log::kCategoryRendering, "Volume texture required for color grading LUT, ignoring this one: %s",
                      lut->GetName().GetText());
        return;
    }
    if (pColorGradingPreviousLUT) pColorGradingPreviousLUT->Release();
    // The current LUT's reference moves with the pointer, so only the new LUT needs counting.
    pColorGradingPreviousLUT = pColorGradingLUT;
    pColorGradingLUT = lut;
    if (lut) lut->AddRef();
    fColorGradingLUTCrossfadeElapsed = 0.0f;
}

}  // namespace EngineCore
}  // namespace Velmora
