// The device's own textures (such as the ambient occlusion's noise) made as real textures of a
// GL device, for tests and benchmarks that draw on llvmpipe.
#pragma once

#include <deque>

#include "EngineCore/LowLevel/Graphics/GFXDevice/GFXDevice.h"
#include "EngineCore/LowLevel/Graphics/GFXDevice/GFXDeviceTextureMaker.h"

namespace Velmora {
namespace Test {

class DeviceTextureRecords : public EngineCore::GFXDeviceTextureMaker {
public:
    explicit DeviceTextureRecords(EngineCore::GFXDevice& device) : oDevice(device) {}
    EngineCore::GFXTexture* CreateTexture(EngineCore::u16 width, EngineCore::u16 height,
                                          const EngineCore::u8* pixels) override {
        aRecords.push_back({0, 0, 0, width, height, 1, 1, 3});
        EngineCore::GFXDevice::HardwareHandle pixelBuffer = 0;
        if (!oDevice.CreateHardwareTexture2D(aRecords.back().hHardware, 3, width, height, 1, 0, 0, pixels, 3,
                                             pixelBuffer, 0, EngineCore::GFXColor(0xFFFFFFFFu)))
            return nullptr;
        return reinterpret_cast<EngineCore::GFXTexture*>(&aRecords.back());
    }
    void ReleaseTexture(EngineCore::GFXTexture* texture) override {
        EngineCore::GFXDevice::HardwareHandle pixelBuffer = 0;
        oDevice.DestroyHardwareTexture2D(reinterpret_cast<EngineCore::GFXRenderTexture*>(texture)->hHardware,
                                         pixelBuffer, 0);
    }
    const EngineCore::GFXRenderTexture* Describe(const EngineCore::GFXTexture* texture) override {
        return reinterpret_cast<const EngineCore::GFXRenderTexture*>(texture);
    }

private:
    EngineCore::GFXDevice& oDevice;
    std::deque<EngineCore::GFXRenderTexture> aRecords;
};

}  // namespace Test
}  // namespace Velmora
