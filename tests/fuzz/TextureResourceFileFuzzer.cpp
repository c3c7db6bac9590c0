// Fuzz target of the texture clip, texture cube and render map files. Input: one control byte,
// then a whole file. The control byte modulo 3 picks the resource: 0 a clip (the frames loaded by
// name, shown at a few times), 1 a cube, 2 a render map (sized to its desired size on the null
// device, with render-to-texture support claimed when bit 2 is set). A resource that loads is saved
// and loaded again, and must come back the same.
#include <cmath>
#include <cstdint>
#include <cstdlib>

#include "EngineCore/HighLevel/Graphics/Textures/GFXRenderMap.h"
#include "EngineCore/HighLevel/Graphics/Textures/GFXTexture.h"
#include "EngineCore/HighLevel/Graphics/Textures/GFXTextureClip.h"
#include "EngineCore/HighLevel/Graphics/Textures/GFXTextureCube.h"
#include "EngineCore/Kernel/Kernel.h"
#include "EngineCore/LowLevel/Graphics/GFXDevice/GFXDevice.h"
#include "tests/fuzz/FuzzSupport.h"

using namespace Velmora::EngineCore;

namespace {

// Keeps each sizing quick: larger textures are refused by the device.
constexpr u32 kMaxTextureSize = 256;

void FuzzClip() {
    GFXTextureClip* clip = nullptr;
    if (!GFXTextureClip::Create(&clip)) return;
    clip->SetName(String("Fuzz"));
    if (clip->Load()) {
        const u32 count = clip->GetTextureCount();
        for (float time : {0.0f, 0.37f, -5.5f, 1e30f, NAN}) {
            GFXTexture* frame = clip->GetTextureAtTime(time);
            if (count != 0 && !frame) std::abort();
        }
        const float duration = clip->GetDuration();
        if (clip->Save(String()) && clip->Reload()) {
            if (clip->GetTextureCount() != count) std::abort();
            if (clip->GetDuration() != duration && !(std::isnan(duration) && std::isnan(clip->GetDuration())))
                std::abort();
        }
    } else if (clip->GetTextureCount() != 0) {
        std::abort();
    }
    clip->Release();
}

void FuzzCube() {
    GFXTextureCube* cube = nullptr;
    if (!GFXTextureCube::Create(&cube)) return;
    cube->SetName(String("Fuzz"));
    if (cube->Load() && cube->Save(String()) && !cube->Load()) std::abort();
    cube->Release();
}

void FuzzRenderMap(bool renderToTexture) {
    GFXDevice* device = Kernel::GetInstance()->GetGFXDevice();
    if (!device->IsInitialized() &&
        !device->Init(0, 0, 16, 16, false, true, 0, false, nullptr, false, false, false, true))
        return;
    device->oCaps.iMaxTextureSize = kMaxTextureSize;
    device->oCaps.bFrameBufferObjects = renderToTexture ? 1 : 0;
    GFXRenderMap* map = nullptr;
    if (!GFXRenderMap::Create(&map)) return;
    map->SetName(String("Fuzz"));
    if (map->Load()) {
        const u32 word = map->GetStoredWord();
        const u16 width = map->GetDesiredWidth(), height = map->GetDesiredHeight();
        if (map->AdjustSizeToDesiredSize() && map->GetColorTexture()) {
            const GFXTexture* color = map->GetColorTexture();
            if (color->GetWidth() > width || color->GetHeight() > height) std::abort();
            if (map->GetRenderToTextureHandle() != 0) std::abort();  // the null device makes none
        }
        if (map->Save(String()) && (!map->Load() || map->GetStoredWord() != word || map->GetDesiredWidth() != width ||
                                    map->GetDesiredHeight() != height))
            std::abort();
    }
    map->Release();
}

}  // namespace

extern "C" int LLVMFuzzerInitialize(int*, char***) {
    Velmora::Fuzz::InitialiseProcess();
    return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    if (size < 1 || size > 0x7FFFFFFFu) return 0;
    const u8 control = data[0];
    static const char* const kPaths[] = {"Resources/TextureClips/Fuzz.txc", "Resources/TextureCubes/Fuzz.tcm",
                                         "Resources/RenderMaps/Fuzz.rmp"};
    const u32 kind = control % 3;
    Velmora::Fuzz::KernelScope scope;
    if (Velmora::Fuzz::WriteScratchFile(kPaths[kind], data + 1, size - 1).empty()) return 0;
    if (kind == 0)
        FuzzClip();
    else if (kind == 1)
        FuzzCube();
    else
        FuzzRenderMap((control & 4) != 0);
    return 0;
}
