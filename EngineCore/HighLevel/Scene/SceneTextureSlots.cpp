// Scene-level textures: the counted background, sky-box and clouds-shadow slots, released by Clear
// and shared (counted) by Copy.
#include "EngineCore/HighLevel/Scene/Scene.h"

namespace Velmora {
namespace EngineCore {

void Scene::SetCountedResource(Resource*& slot, Resource* resource) {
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
}

void Scene::CopyTextureSlots(const Scene& source) {
    SetBackgroundTexture(source.pBackgroundTexture);
    SetBackgroundPixelMap(source.pBackgroundPixelMap);
    for (u32 face = 0; face < kSkyBoxFaceCount; ++face)
        SetSkyBoxTexture(static_cast<SkyBoxFace>(face), source.aSkyBoxTextures[face]);
    SetCloudsShadowMap(source.pCloudsShadowMap);
}

}  // namespace EngineCore
}  // namespace Velmora
