// Lightmaps to and from TGA files: export of an entry's pixels, import of a 24- or 32-bit image.
#include "EngineCore/HighLevel/Scene/SceneLightmapManager.h"
#include "EngineCore/LowLevel/Core/Images/ImageUtils.h"

namespace Velmora {
namespace EngineCore {

namespace {
const char* const kSceneLightmapManagerTGASourcePath = "EngineCore/HighLevel/Scene/SceneLightmapManager_TGA.cpp";
}  // namespace

// Looks the entry up by object ID and picks the writer's input from its format. 24-bit and
// luminance pixels go to the writer straight from the entry, while RGB565 pixels are first
// expanded into a temporary 24-bit buffer. An entry without pixels, or with a format outside the
// enum, gives false.
bool SceneLightmapManager::ExportLightmapToFile(u32 objectID, const String& path) const {
    const Lightmap* entry = GetLightmap(objectID);
    if (!entry || !entry->pPixels) return false;
    const u32 width = entry->iWidth;
    const u32 height = entry->iHeight;
    switch (entry->iFormat) {
        case kFormatRGB24:
            return ImageUtils::WriteTGA(path.GetText(), width, height, 3, entry->pPixels, true, false);
        case kFormatRGB565: {
            u8* expanded = nullptr;
            // The sides are 16-bit, so the product can pass 32 bits: 65535 x 65535 x 3 is about
            // 12.9 billion. Computing it as u64 lets the check below refuse it before the cast
            // could cut it short.
            const u64 size = u64(width) * height * 3;
            if (size > 0xFFFFFFFFu ||
                !AllocArray(expanded, static_cast<u32>(size), false, kSceneLightmapManagerTGASourcePath, __LINE__,
                            Memory::kCategoryTextures) ||
                !expanded)
                return false;
            // The file is written only if the expansion succeeded. The result is kept in a
            // variable so that the buffer is freed on both outcomes.
            const bool written = ImageUtils::DecompressR5G6B5(width, height, 3,
                                                              reinterpret_cast<const u16*>(entry->pPixels), expanded) &&
                                 ImageUtils::WriteTGA(path.GetText(), width, height, 3, expanded, true, false);
            FreeArray(expanded, false);
            return written;
        }
        case kFormatLuminance8:
            return ImageUtils::WriteTGA(path.GetText(), width, height, 1, entry->pPixels, true, false);
        default:
            return false;
    }
}

bool SceneLightmapManager::ImportLightmapFromFile(u32 objectID, const String& path) {
    File file;
    if (!file.OpenForLoad(path.GetText())) return false;
    // This points into the file's own stream, so the file is closed only after decoding has
    // finished reading it.
    const u8* data = file.GetStream().GetData();
    const u32 size = file.GetStream().GetSize();
    u32 width = 0, height = 0, bytesPerPixel = 0;
    if (!data || !ImageUtils::ReadHeaderInfosTGA(data, size, width, height, bytesPerPixel)) return false;
    // Both sides must fit the 16-bit fields of a Lightmap, as they are cast to u16 further down.
    if ((bytesPerPixel != 3 && bytesPerPixel != 4) || width == 0 || height == 0 || width > 0xFFFF || height > 0xFFFF)
        return false;
    const u64 pixelCount = u64(width) * height;
    // Array sizes are 32-bit. A 32768 x 32768 image at 4 bytes needs 4294967296 bytes, one more
    // than fits, and is refused. The 24-bit copy is smaller, so this check covers it too.
    if (pixelCount * bytesPerPixel > 0xFFFFFFFFu) return false;
    u8* decoded = nullptr;
    u8* rgb = nullptr;
    bool ready = AllocArray(decoded, static_cast<u32>(pixelCount * bytesPerPixel), false,
                            kSceneLightmapManagerTGASourcePath, __LINE__, Memory::kCategoryTextures) &&
                 ImageUtils::DecompressTGA(data, size, width, height, decoded);
    // Only a 32-bit image needs the second buffer, which drops its fourth channel. For a 24-bit
    // image rgb stays null, and the decoded pixels are used directly.
    if (ready && bytesPerPixel == 4)
        ready = AllocArray(rgb, static_cast<u32>(pixelCount * 3), false, kSceneLightmapManagerTGASourcePath, __LINE__,
                           Memory::kCategoryTextures) &&
                ImageUtils::Convert(width, height, decoded, ImageUtils::kPixelFormatR8G8B8A8, rgb,
                                    ImageUtils::kPixelFormatR8G8B8);
    file.Close();
    bool added = false;
    // The old lightmap is removed only once the new pixels are ready, so an unreadable image
    // leaves the object's present one in place.
    if (ready) {
        // The pixels are 24-bit whatever the replaced entry held, so the new entry is too.
        RemoveLightmap(objectID);
        added =
            AddLightmap(objectID, kFormatRGB24, static_cast<u16>(width), static_cast<u16>(height), rgb ? rgb : decoded);
    }
    // AddLightmap works on a copy of the pixels, so both buffers are released here whether or not
    // it succeeded.
    FreeArray(decoded, false);
    FreeArray(rgb, false);
    return added;
}

}  // namespace EngineCore
}  // namespace Velmora
