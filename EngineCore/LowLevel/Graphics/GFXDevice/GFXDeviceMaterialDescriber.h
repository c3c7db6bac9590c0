// How the graphics device learns what a material and a map source show: material and texture
// resources live above the device, so the layer that holds them describes them to the device.
#pragma once

#include "EngineCore/LowLevel/Graphics/GFXDevice/GFXDevice.h"

namespace Velmora {
namespace EngineCore {

class GFXMaterial;
class Resource;

class GFXDeviceMaterialDescriber {
public:
    // The material without overrides, its maps as they show at the time (seconds).
    virtual void DescribeMaterial(const GFXMaterial* material, float time,
                                  GFXDevice::MaterialDescription& description) = 0;
    // The texture a source of the map type (GFXMaterialTypes::TextureMapType) shows at the time;
    // null when it shows none. withoutMipmaps tells whether it is sampled without mipmaps.
    virtual const GFXRenderTexture* DescribeMapSource(u8 mapType, Resource* source, float time, u8& withoutMipmaps) = 0;

protected:
    ~GFXDeviceMaterialDescriber() = default;
};

}  // namespace EngineCore
}  // namespace Velmora
