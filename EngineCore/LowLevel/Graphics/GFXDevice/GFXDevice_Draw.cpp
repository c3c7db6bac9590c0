// The resources of the next draw, held by the device with one reference each, and the dispatch of
// the draw to the back end.
#include "EngineCore/LowLevel/Core/Memory/RefCounter.h"
#include "EngineCore/LowLevel/Graphics/GFXDevice/GFXDevice.h"
#include "EngineCore/LowLevel/Graphics/Buffers/GFXIndexBuffer.h"
#include "EngineCore/LowLevel/Graphics/Buffers/GFXVertexBuffer.h"

namespace Velmora {
namespace EngineCore {

namespace {

// Takes a reference on the new resource, then releases the old one, so that setting the same
// resource again keeps it alive.
template <typename T>
void Exchange(T*& slot, T* resource) {
    if (resource) resource->AddRef();
    if (slot) slot->Release();
    slot = resource;
}

}  // namespace

void GFXDevice::DrawPrimitives() {
    if (IsOnGL()) DrawPrimitives_GL();
}

void GFXDevice::SetCurrentVertexBuffer(GFXVertexBuffer* buffer) { Exchange(oDraw.pVertexBuffer, buffer); }
void GFXDevice::SetCurrentColorBuffer(GFXVertexBuffer* buffer) { Exchange(oDraw.pColorBuffer, buffer); }
void GFXDevice::SetCurrentTangentBuffer(GFXVertexBuffer* buffer) { Exchange(oDraw.pTangentBuffer, buffer); }
void GFXDevice::SetCurrentLightMapCoordBuffer(GFXVertexBuffer* buffer) { Exchange(oDraw.pLightMapCoordBuffer, buffer); }
void GFXDevice::SetCurrentIndexBuffer(GFXIndexBuffer* buffer) { Exchange(oDraw.pIndexBuffer, buffer); }
void GFXDevice::SetCurrentLightMapTexture(RefCounter* texture, const GFXRenderTexture* description) {
    Exchange(oDraw.pLightMapTexture, texture);
    oDraw.pLightMapDescription = texture ? description : nullptr;
}

void GFXDevice::SetCurrentMaterial(RefCounter* material, const DrawMaterial* description) {
    Exchange(oDraw.pMaterial, material);
    oDraw.oMaterial = material && description ? *description : DrawMaterial();
}

void GFXDevice::ReleaseDrawResources() {
    SetCurrentVertexBuffer(nullptr);
    SetCurrentColorBuffer(nullptr);
    SetCurrentTangentBuffer(nullptr);
    SetCurrentLightMapCoordBuffer(nullptr);
    SetCurrentIndexBuffer(nullptr);
    SetCurrentLightMapTexture(nullptr, nullptr);
    SetCurrentMaterial(nullptr, nullptr);
    for (u32 map = 0; map < 4; ++map) {
        oDraw.aMapTextures[map] = nullptr;
        oDraw.aMapsWithoutMipmaps[map] = 0;
    }
}

}  // namespace EngineCore
}  // namespace Velmora
