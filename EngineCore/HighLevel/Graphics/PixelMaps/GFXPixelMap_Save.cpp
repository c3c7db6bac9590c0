// Pixel map to image: the TGA and JPEG encoders of the canvas, and the save into the cache that
// reloads the loaded texture of the same name.
#include <cstring>

#include "EngineCore/HighLevel/Graphics/PixelMaps/GFXPixelMap.h"
#include "EngineCore/HighLevel/Graphics/Textures/GFXTexture.h"
#include "EngineCore/Kernel/Kernel.h"
#include "EngineCore/Kernel/ResourceFactory.h"
#include "EngineCore/LowLevel/Core/Files/FileUtils.h"
#include "EngineCore/LowLevel/Core/Images/ImageUtils.h"
#include "EngineCore/LowLevel/Core/Memory/Buffer.h"
#include "EngineCore/LowLevel/Core/Strings/TextSearch.h"
#include "EngineCore/LowLevel/Core/System/Log.h"

namespace Velmora {
namespace EngineCore {

namespace {
constexpr u8 kJPGQuality = 90;
// Room for the JPEG headers on top of the pixel bytes, and how often a too small output is doubled.
constexpr u32 kJPGHeaderRoom = 2048;
constexpr u32 kJPGAttempts = 4;

// A byte block of the given size (in the buffer's own size), false when it is too large.
bool SizeBlock(Buffer& block, u64 size) {
    if (size > 0xFFFFFFFFu) return false;
    const u32 bytes = static_cast<u32>(size);
    return block.Reserve(bytes) && block.SetDataSize(bytes);
}
}  // namespace

bool GFXPixelMap::SaveToTexture(const String& name, u16, u16) {
    String confined;
    if (!FileUtils::ConfinePath(String(), name, confined)) {
        Log::WarningF(Log::kCategoryNone, "Refused pixel map texture name ( '%s' )", name.GetText());
        return false;
    }
    const u32 count = name.GetCharCount();
    const char* text = name.GetText();
    const bool hasExtension = count >= 4 && text[count - 4] == '.';
    char format[4] = {'t', 'g', 'a', 0};
    String cacheName(name);
    if (hasExtension) {
        for (u32 i = 0; i < 3; ++i) format[i] = static_cast<char>(TextSearch::ToLower(text[count - 3 + i]));
    } else {
        cacheName += ".tga";
    }
    Buffer encoded;
    bool done = false;
    if (std::strcmp(format, "tga") == 0)
        done = EncodeToTGA(&encoded);
    else if (std::strcmp(format, "jpg") == 0)
        done = EncodeToJPG(&encoded);
    if (!done) return false;
    if (!Kernel::GetInstance()->CreateCacheFile(cacheName, encoded)) return false;

    const String textureName = hasExtension ? name.Left(count - 4) : name;
    // Only a texture loaded from that file reads it again: the factory's search may answer the name
    // with a temporary resource of any type (a runtime mesh, a material), which has no file to
    // read and would be emptied.
    ResourceFactory* factory = Kernel::GetInstance()->GetResourceFactory();
    Resource* texture = factory ? factory->SearchResource(kTypeTexture, textureName, String()) : nullptr;
    if (texture && texture->GetType() == kTypeTexture && (texture->GetFlags() & kFlagPersistent)) {
        texture->AddRef();
        texture->Reload();
        texture->Release();
    }
    return true;
}

bool GFXPixelMap::EncodeToTGA(Buffer* out) {
    if (!out || !Lock()) return false;
    Buffer block;
    u32 size = 0;
    const bool encoded =
        SizeBlock(block, static_cast<u64>(iWidth) * iHeight * 6 + 128) &&
        ImageUtils::CompressTGA(iWidth, iHeight, 4, reinterpret_cast<const u8*>(aPixels.GetItems()), block.GetData(),
                                size, true, false) &&
        out->AddData(size, block.GetData());
    Unlock(true);
    return encoded;
}

bool GFXPixelMap::EncodeToJPG(Buffer* out) {
    if (!out || !Lock()) return false;
    Buffer rgb;
    const u64 rgbSize = static_cast<u64>(iWidth) * iHeight * 3;
    bool encoded = SizeBlock(rgb, rgbSize) &&
                   ImageUtils::Convert(iWidth, iHeight, reinterpret_cast<const u8*>(aPixels.GetItems()),
                                       ImageUtils::kPixelFormatR8G8B8A8, rgb.GetData(), ImageUtils::kPixelFormatR8G8B8);
    if (encoded) {
        // The pixel bytes alone are too little room for the headers of a small canvas: the output
        // grows until the stream fits.
        Buffer block;
        u64 capacity = rgbSize + kJPGHeaderRoom;
        encoded = false;
        for (u32 attempt = 0; attempt < kJPGAttempts && !encoded && SizeBlock(block, capacity); ++attempt) {
            u32 size = block.GetSize();
            encoded = ImageUtils::CompressJPG(iWidth, iHeight, 3, rgb.GetData(), block.GetData(), size, kJPGQuality,
                                              false) &&
                      out->AddData(size, block.GetData());
            capacity *= 2;
        }
    }
    Unlock(true);
    return encoded;
}

}  // namespace EngineCore
}  // namespace Velmora
