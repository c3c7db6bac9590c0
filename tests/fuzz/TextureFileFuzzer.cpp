// Fuzz target of the texture file loaders on the null graphics device. Input: one control byte,
// then a whole file. Bits 0 to 2 of the control byte pick the loader through the file's ending
// (0 DDS, 1 DDZ, 2 and 7 TGA, 3 JPEG, decoded on its worker and taken over when the texture is
// released, 4 PVR, 5 ETC, 6 ATC, the device claiming those three compressions); bit 3 gives the
// device S3TC support (without it the engine decompresses DXT data itself).
// The device's texture limit is kept small so that each input stays quick; TGA files whose bytes
// could hold more pixels than the limit below (128 a packet of 2 bytes at the least) and JPEG
// streams naming more are skipped, their decode being as slow as it is large. A TGA header that
// names more pixels than its bytes can hold goes to the loader, which must refuse it at once.
#include <cstdint>
#include <string>

#include "EngineCore/HighLevel/Graphics/Textures/GFXTexture.h"
#include "EngineCore/Kernel/Kernel.h"
#include "EngineCore/LowLevel/Core/Images/ImageUtils.h"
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
    static const char* const kNames[] = {"texture.dds", "texture.ddz", "texture.tga", "texture.jpg",
                                         "texture.pvr", "texture.etc", "texture.atc", "texture.tga"};
    const u32 loader = control & 7;
    if ((loader == 2 || loader == 7) && fileSize >= 16) {
        const u64 pixels = static_cast<u64>(ByteOrder::ReadLE16(file + 12)) * ByteOrder::ReadLE16(file + 14);
        const u64 holdable = static_cast<u64>(fileSize) / 2 * 128;
        if (pixels > kMaxTGAPixels && pixels <= holdable) return 0;
    }
    u32 jpegWidth = 0, jpegHeight = 0;
    if (loader == 3 && ImageUtils::ReadHeaderInfosJPG(file, static_cast<u32>(fileSize), jpegWidth, jpegHeight) &&
        static_cast<u64>(jpegWidth) * jpegHeight > kMaxTGAPixels)
        return 0;

    Velmora::Fuzz::KernelScope scope;
    GFXDevice* device = Kernel::GetInstance()->GetGFXDevice();
    if (!device->IsInitialized() &&
        !device->Init(0, 0, 16, 16, false, true, 0, false, nullptr, false, false, false, true))
        return 0;
    device->oCaps.iMaxTextureSize = kMaxTextureSize;
    device->oCaps.bDXTTextures = (control & 8) ? 1 : 0;
    device->oCaps.bPVRTCTextures = 1;
    device->oCaps.bETCTextures = 1;
    device->oCaps.bATCTextures = 1;

    const std::string path = Velmora::Fuzz::WriteScratchFile(kNames[loader], file, fileSize);
    if (path.empty()) return 0;
    GFXTexture* texture = nullptr;
    if (!GFXTexture::CreateEmpty(&texture)) return 0;
    texture->CreateFromFile(String(path.c_str()));
    texture->Release();
    return 0;
}
