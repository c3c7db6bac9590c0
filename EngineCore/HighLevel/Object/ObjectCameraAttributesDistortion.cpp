// ObjectCameraAttributes: the distortion map (a texture or a pixel map) and the distortion mesh
// the camera hands to the full-screen effects, each held by one reference.
#include "EngineCore/HighLevel/Graphics/Meshes/GFXMesh.h"
#include "EngineCore/HighLevel/Graphics/PixelMaps/GFXPixelMap.h"
#include "EngineCore/HighLevel/Graphics/Textures/GFXTexture.h"
#include "EngineCore/HighLevel/Object/ObjectCameraAttributes.h"

namespace Velmora {
namespace EngineCore {

// Keeps one slot for a distortion map that is either a texture or a pixel map, with a kind value
// that tells the getters which cast is valid; asking for the other kind gives null. The setters
// empty the slot before they fill it, so pointer and kind change together. The mesh has its own
// slot.
GFXTexture* ObjectCameraAttributes::GetDistortionMapTexture() const {
    return iDistortionMapKind == kDistortionMapTexture ? static_cast<GFXTexture*>(pDistortionMap) : nullptr;
}

GFXPixelMap* ObjectCameraAttributes::GetDistortionMapPixelMap() const {
    return iDistortionMapKind == kDistortionMapPixelMap ? static_cast<GFXPixelMap*>(pDistortionMap) : nullptr;
}

void ObjectCameraAttributes::SetDistortionMapTexture(GFXTexture* texture) {
    // The texture already held must leave here, since the release below could drop its last
    // reference before AddRef runs. Null skips this test and empties the slot, even when it holds
    // a pixel map.
    if (iDistortionMapKind == kDistortionMapTexture && texture && pDistortionMap == static_cast<Resource*>(texture))
        return;
    if (pDistortionMap) pDistortionMap->Release();
    pDistortionMap = nullptr;
    iDistortionMapKind = kDistortionMapNone;
    if (!texture) return;
    texture->AddRef();
    pDistortionMap = static_cast<Resource*>(texture);
    iDistortionMapKind = kDistortionMapTexture;
}

void ObjectCameraAttributes::SetDistortionMapPixelMap(GFXPixelMap* pixelMap) {
    // Past this line the slot is empty or holds a pixel map.
    if (iDistortionMapKind == kDistortionMapTexture) SetDistortionMapTexture(nullptr);
    if (iDistortionMapKind == kDistortionMapPixelMap && pDistortionMap == static_cast<Resource*>(pixelMap)) return;
    if (pDistortionMap) pDistortionMap->Release();
    pDistortionMap = nullptr;
    iDistortionMapKind = kDistortionMapNone;
    if (!pixelMap) return;
    pixelMap->AddRef();
    pDistortionMap = static_cast<Resource*>(pixelMap);
    iDistortionMapKind = kDistortionMapPixelMap;
}

void ObjectCameraAttributes::SetDistortionMesh(GFXMesh* mesh) {
    // Also guards the release, which comes before the AddRef.
    if (mesh == pDistortionMesh) return;
    if (pDistortionMesh) pDistortionMesh->Release();
    pDistortionMesh = mesh;
    if (mesh) mesh->AddRef();
}

}  // namespace EngineCore
}  // namespace Velmora
