// What the graphics device reads of a material resource and of the sources of its maps: the
// render-state and stage records, and the texture each map shows at the device's time, a mesh
// instance's map overrides taking the place of the material's maps.
#pragma once

#include "EngineCore/LowLevel/Graphics/GFXDevice/GFXDeviceMaterialDescriber.h"

namespace Velmora {
namespace EngineCore {

class GFXMaterial;

class GFXMaterialDescriber : public GFXDeviceMaterialDescriber {
public:
    // The one describer of the process; it keeps no state.
    static GFXMaterialDescriber* GetInstance();

    // The material with the overrides (none: null), its maps at the time. A null material gives
    // an empty description.
    static void Describe(const GFXMaterial* material, const GFXDevice::MaterialOverrides* overrides, float time,
                         GFXDevice::MaterialDescription& description);
    // Makes the material (null: none) the device's current one, described with the device's
    // current overrides at the device's time: the renderer sets the overrides first.
    static void SetCurrentMaterial(GFXDevice& device, GFXMaterial* material);

    void DescribeMaterial(const GFXMaterial* material, float time,
                          GFXDevice::MaterialDescription& description) override;
    // Render maps, pixel maps and movies are sampled without mipmaps; a movie shows its newest
    // frame (asking for it starts a movie waiting for its first use).
    const GFXRenderTexture* DescribeMapSource(u8 mapType, Resource* source, float time, u8& withoutMipmaps) override;
};

}  // namespace EngineCore
}  // namespace Velmora
