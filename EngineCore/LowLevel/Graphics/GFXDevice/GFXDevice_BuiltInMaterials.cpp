// The materials the device owns because no pack provides them: the dummy material with every
// default, and the projector material that the projector passes draw with beside its two border
// textures. The device's material maker makes them.
#include "EngineCore/LowLevel/Graphics/GFXDevice/GFXDevice.h"
#include "EngineCore/LowLevel/Graphics/GFXDevice/GFXDeviceMaterialMaker.h"

namespace Velmora {
namespace EngineCore {

void GFXDevice::SetMaterialMaker(GFXDeviceMaterialMaker* maker) { pMaterialMaker = maker; }

void GFXDevice::ReleaseMaterial(GFXMaterial*& material) {
    if (material && pMaterialMaker) pMaterialMaker->ReleaseMaterial(material);
    material = nullptr;
}

bool GFXDevice::CreateDummyMaterial() {
    ReleaseDummyMaterial();
    if (pMaterialMaker) oInternal.pDummyMaterial = pMaterialMaker->CreateDefaultMaterial();
    return oInternal.pDummyMaterial != nullptr;
}

void GFXDevice::ReleaseDummyMaterial() { ReleaseMaterial(oInternal.pDummyMaterial); }

bool GFXDevice::CheckProjectorMaterial() { return oInternal.pProjectorMaterial || CreateProjectorMaterial(); }

bool GFXDevice::CreateProjectorMaterial() {
    ReleaseProjectorMaterial();
    CreateProjectorTextures();
    if (pMaterialMaker) oInternal.pProjectorMaterial = pMaterialMaker->CreateProjectorMaterial();
    return true;
}

void GFXDevice::ReleaseProjectorMaterial() {
    ReleaseMaterial(oInternal.pProjectorMaterial);
    ReleaseProjectorTextures();
}

void GFXDevice::ReleaseBuiltInMaterials() {
    ReleaseDummyMaterial();
    ReleaseProjectorMaterial();
}

}  // namespace EngineCore
}  // namespace Velmora
