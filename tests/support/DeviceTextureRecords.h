// The device's own textures (such as the ambient occlusion's noise) and the render target's effect
// textures made as real textures of a GL device, for tests and benchmarks that draw on llvmpipe.
#pragma once

#include <deque>
#include <vector>

#include "EngineCore/LowLevel/Graphics/GFXDevice/GFXDevice.h"
#include "EngineCore/LowLevel/Graphics/GFXDevice/GFXDeviceTextureMaker.h"

namespace Velmora {
namespace Test {

class DeviceTextureRecords : public EngineCore::GFXDeviceTextureMaker {
public:
    explicit DeviceTextureRecords(EngineCore::GFXDevice& device) : oDevice(device) {}
    EngineCore::GFXTexture* CreateTexture(EngineCore::u16 width, EngineCore::u16 height,
                                          const EngineCore::u8* pixels) override {
        // Without pixels the texture is all white, as the maker's contract has it.
        std::vector<EngineCore::u8> white;
        if (!pixels) {
            white.assign(size_t(width) * height * 4, 0xFF);
            pixels = white.data();
        }
        aRecords.push_back({0, 0, 0, width, height, 1, 1, 3});
        EngineCore::GFXDevice::HardwareHandle pixelBuffer = 0;
        if (!oDevice.CreateHardwareTexture2D(aRecords.back().hHardware, 3, width, height, 1, 0, 0, pixels, 3,
                                             pixelBuffer, 0, EngineCore::GFXColor(0xFFFFFFFFu)))
            return nullptr;
        return reinterpret_cast<EngineCore::GFXTexture*>(&aRecords.back());
    }
    // Colour in the device's 32-bit (or 16-bit) format, depth as format 15; a size that is not a
    // power of two makes a rectangle texture.
    EngineCore::GFXTexture* CreateEffectTexture(EngineCore::u16 width, EngineCore::u16 height, EffectKind kind,
                                                EffectUsage usage) override {
        const EngineCore::GFXDeviceCaps& caps = oDevice.oCaps;
        const EngineCore::u32 format = kind == kEffectDepth24   ? 15u
                                       : kind == kEffectColor16 ? caps.i16BitColorTextureFormat
                                                                : caps.i32BitColorTextureFormat;
        const bool powers = width && height && (width & (width - 1)) == 0 && (height & (height - 1)) == 0;
        aRecords.push_back({EngineCore::u32(usage), EngineCore::u8(powers ? 0 : 1), 0, width, height, 1, 1,
                            EngineCore::u8(format)});
        EngineCore::GFXRenderTexture& record = aRecords.back();
        EngineCore::GFXDevice::HardwareHandle pixelBuffer = 0;
        const bool made =
            format != 0 &&
            (usage == kEffectRenderBuffer
                 ? oDevice.CreateHardwareRenderBuffer(record.hHardware, format, width, height, 0)
                 : oDevice.CreateHardwareTexture2D(record.hHardware, format, width, height, 1, usage, 0, nullptr,
                                                   format, pixelBuffer, 0, EngineCore::GFXColor(0u)));
        return made ? reinterpret_cast<EngineCore::GFXTexture*>(&record) : nullptr;
    }
    void ReleaseTexture(EngineCore::GFXTexture* texture) override {
        EngineCore::GFXRenderTexture* record = reinterpret_cast<EngineCore::GFXRenderTexture*>(texture);
        EngineCore::GFXDevice::HardwareHandle pixelBuffer = 0;
        if (record->eUsage == EngineCore::GFXRenderTexture::kUsageDepthRenderBuffer)
            oDevice.DestroyHardwareRenderBuffer(record->hHardware, 0);
        else
            oDevice.DestroyHardwareTexture2D(record->hHardware, pixelBuffer, 0);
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
