// Fuzz target of the texture file loaders on the null graphics device. Input: one control byte,
// then a whole file. Bits 0 and 1 of the control byte pick the loader (0 DDS, 1 DDZ, 2 and 3
// TGA); bit 2 gives the device S3TC support (without it the engine decompresses DXT data itself).
// The device's texture limit is kept small so that each input stays quick; TGA headers naming
// more pixels than the limit below are skipped, their decode being as slow as it is large.
#include <cstdint>
#include <string>

#include "EngineCore/HighLevel/Graphics/Textures/GFXTexture.h"
#include "EngineCore/Kernel/Kernel.h"
#include "EngineCore/LowLevel/Core/Memory/ByteOrder.h"
#include "EngineCore/LowLevel/Graphics/GFXDevice/GFXDevice.h"
#include "tests/fuzz/FuzzSupport.h"

using namespace Velmora::EngineCore;

namespace {

constexpr u32 kMaxTextureSize = 256;
constexpr u64 kMaxTGAPixels = 1u << 20;

}  // namespace

extern "C" int LLVMFuzzerInitialize(int*, char***) {
    Velmora::Fuzz::InitialiseProcess();
    return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    if (size < 1 || size > 0x7FFFFFFFu) return 0;
    const u8 control = data[0];
    const u8* file = data + 1;
    const size_t fileSize = size - 1;
    const u32 loader = (control & 3) < 2 ? (control & 3) : 2;
    if (loader == 2 && fileSize >= 16) {
        const u64 pixels = static_cast<u64>(ByteOrder::ReadLE16(file + 12)) * ByteOrder::ReadLE16(file + 14);
        if (pixels > kMaxTGAPixels) return 0;
    }

    Velmora::Fuzz::KernelScope scope;
    GFXDevice* device = Kernel::GetInstance()->GetGFXDevice();
    if (!device->IsInitialized() &&
        !device->Init(0, 0, 16, 16, false, true, 0, false, nullptr, false, false, false, true))
        return 0;
    device->oCaps.iMaxTextureSize = kMaxTextureSize;
    device->oCaps.bDXTTextures = (control & 4) ? 1 : 0;

    static const char* const kNames[] = {"texture.dds", "texture.ddz", "texture.tga"};
    const std::string path = Velmora::Fuzz::WriteScratchFile(kNames[loader], file, fileSize);
    if (path.empty()) return 0;
    GFXTexture* texture = nullptr;
    if (!GFXTexture::CreateEmpty(&texture)) return 0;
    const String name(path.c_str());
    if (loader == 0)
        texture->CreateFromFileDDS(name);
    else if (loader == 1)
        texture->CreateFromFileDDZ(name);
    else
        texture->CreateFromFileTGA(name);
    texture->Release();
    return 0;
}
