// Temporary material resources for the graphics device: the default material and the one the
// projector passes draw with.
#include "EngineCore/HighLevel/Graphics/Materials/GFXTemporaryMaterialMaker.h"

#include "EngineCore/HighLevel/Graphics/Materials/GFXMaterial.h"
#include "EngineCore/Kernel/Kernel.h"
#include "EngineCore/Kernel/ResourceFactory.h"

namespace Velmora {
namespace EngineCore {

namespace {
constexpr u8 kProjectorEffectMap0Mapping = 5;
constexpr u8 kProjectorEffectMap1Mapping = 4;
}  // namespace

GFXTemporaryMaterialMaker* GFXTemporaryMaterialMaker::GetInstance() {
    // Built on the first call and kept until the process ends, so callers must not delete it.
    static GFXTemporaryMaterialMaker oTheMaker;
    return &oTheMaker;
}

GFXMaterial* GFXTemporaryMaterialMaker::CreateDefaultMaterial() {
    ResourceFactory* factory = Kernel::GetInstance()->GetResourceFactory();
    Resource* resource = factory ? factory->CreateTemporaryResource(Resource::kTypeMaterial) : nullptr;
    // The cast relies on the factory having been asked for kTypeMaterial. Without a factory the
    // result is null, which CreateProjectorMaterial checks for.
    return static_cast<GFXMaterial*>(resource);
}

GFXMaterial* GFXTemporaryMaterialMaker::CreateProjectorMaterial() {
    GFXMaterial* material = CreateDefaultMaterial();
    if (!material) return nullptr;
    // Red, green and blue are 0x7F, about half, and the last byte is 0xFF.
    material->SetEmissiveColor(GFXColor(0x7F7F7FFFu));
    material->SetAmbientColor(GFXColor(0u));
    material->SetDiffuseColor(GFXColor(0u));
    material->SetSpecularColor(GFXColor(0u));
    material->SetUseDepthWrite(false);
    material->SetTextureEffectType(GFXMaterial::kEffectModulate);
    material->SetTextureAddressingMode(GFXMaterial::kAddressingClamp);
    material->SetTextureFilteringMode(GFXMaterial::kFilteringBilinearNoMipmap);
    // The mapping type lives in the modifier, so the modifier has to be created first. If that
    // fails, the mode is left unset and the material is still returned.
    if (material->CreateEffectMap0Modifier())
        material->GetEffectMap0Modifier()->iMappingType = kProjectorEffectMap0Mapping;
    if (material->CreateEffectMap1Modifier())
        material->GetEffectMap1Modifier()->iMappingType = kProjectorEffectMap1Mapping;
    return material;
}

void GFXTemporaryMaterialMaker::ReleaseMaterial(GFXMaterial* material) {
    // Null is accepted, so the result of a failed create call can be passed straight back.
    if (material) material->Release();
}

}  // namespace EngineCore
}  // namespace Velmora
