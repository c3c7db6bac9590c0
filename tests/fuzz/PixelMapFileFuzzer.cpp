// Fuzz target of the pixel map's files on the null graphics device. Input: one control byte, then
// a whole file. Control byte % 5: 0 a pixel map file, loaded, then saved and loaded again when it
// loads; 1 to 4 a brush file (DDS, PVR, JPEG, TGA) read by CreateBrushFromTexture, then stamped
// over the canvas. The device's texture limit is kept small so that each input stays quick, and it
// takes every size so that a loaded map always has one.
#include <cstdint>
#include <cstdlib>

#include "EngineCore/HighLevel/Graphics/PixelMaps/GFXPixelMap.h"
#include "EngineCore/Kernel/Kernel.h"
#include "EngineCore/LowLevel/Graphics/GFXDevice/GFXDevice.h"
#include "tests/fuzz/FuzzSupport.h"

using namespace Velmora::EngineCore;

namespace {
constexpr u32 kMaxTextureSize = 256;
const char* const kBrushFiles[] = {"Resources/Textures/Brush.dds", "Resources/Textures/Brush.pvr",
                                   "Resources/Textures/Brush.jpg", "Resources/Textures/Brush.tga"};
}  // namespace

extern "C" int LLVMFuzzerInitialize(int*, char***) {
    Velmora::Fuzz::InitialiseProcess();
    return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    if (size < 1 || size > 0x7FFFFFFFu) return 0;
    const u32 choice = data[0] % 5;
    Velmora::Fuzz::KernelScope scope;
    GFXDevice* device = Kernel::GetInstance()->GetGFXDevice();
    if (!device->IsInitialized() &&
        !device->Init(0, 0, 16, 16, false, true, 0, false, nullptr, false, false, false, true))
        return 0;
    device->oCaps.iMaxTextureSize = kMaxTextureSize;
    device->oCaps.bNonPowerOfTwoTextures = 1;

    GFXPixelMap* map = nullptr;
    if (!GFXPixelMap::Create(&map)) return 0;
    if (choice == 0) {
        if (Velmora::Fuzz::WriteScratchFile("Resources/PixelMaps/Fuzz.pmp", data + 1, size - 1).empty()) {
            map->Release();
            return 0;
        }
        map->SetName(String("Fuzz"));
        if (map->Load()) {
            const u16 width = map->GetWidth(), height = map->GetHeight();
            if (width < 8 || height < 8 || width > kMaxTextureSize || height > kMaxTextureSize) std::abort();
            if (map->Save(String()) && (!map->Load() || map->GetWidth() != width || map->GetHeight() != height))
                std::abort();
        }
    } else {
        const char* file = kBrushFiles[choice - 1];
        if (!Velmora::Fuzz::WriteScratchFile(file, data + 1, size - 1).empty() && map->Resize(16, 16) &&
            map->CreateBrushFromTexture(String("b"), String("Brush"))) {
            const GFXPixelMap::Brush* brush = map->GetBrush(String("b"));
            if (!brush || brush->iWidth == 0 || brush->iHeight == 0 || brush->iWidth > kMaxTextureSize ||
                brush->iHeight > kMaxTextureSize)
                std::abort();
            map->SetPenMode(GFXPixelMap::kPenModeBrush);
            map->SetPenBrush(String("b"));
            map->SetFillMode(GFXPixelMap::kFillModeBrush);
            map->SetFillBrush(String("b"));
            if (map->Lock()) {
                map->DrawRectangle(0, 0, 15, 15);
                map->Unlock(true);
            }
        }
        Velmora::Fuzz::WriteScratchFile(file, "", 0);
    }
    map->Release();
    return 0;
}
