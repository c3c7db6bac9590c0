// Pixel map brushes: made empty, cut from the canvas or read from a texture file, and their origin.
#include <cstring>

#include "EngineCore/HighLevel/Graphics/PixelMaps/GFXPixelMap.h"
#include "EngineCore/Kernel/Kernel.h"
#include "EngineCore/Kernel/ResourceFactory.h"
#include "EngineCore/LowLevel/Core/Files/File.h"
#include "EngineCore/LowLevel/Core/Files/FileUtils.h"
#include "EngineCore/LowLevel/Core/Images/ImageUtils.h"
#include "EngineCore/LowLevel/Core/Memory/Buffer.h"
#include "EngineCore/LowLevel/Core/System/Log.h"
#include "EngineCore/LowLevel/Graphics/GFXDevice/GFXDevice.h"

namespace Velmora {
namespace EngineCore {

namespace {
// The files a brush is read from, after the refused ".ddz", in the order they are tried.
const char* const kBrushExtensions[] = {"dds", "pvr", "jpg", "tga"};

bool OpenFile(File& file, const String& path) { return file.OpenForLoad(path.GetText(), true, " ", true, nullptr, false); }
}  // namespace

// Points at the entry inside the table, not at a copy, so a change made through the result changes
// the stored brush. Null means there is no brush of that name, and callers test for it.
GFXPixelMap::Brush* GFXPixelMap::FindBrush(const String& name) {
    u32 index = 0;
    return oBrushes.SearchIndex(name, index) ? &oBrushes.GetValueAt(index) : nullptr;
}

const GFXPixelMap::Brush* GFXPixelMap::GetBrush(const String& name) const {
    u32 index = 0;
    return oBrushes.SearchIndex(name, index) ? &oBrushes.GetValueAt(index) : nullptr;
}

GFXPixelMap::Brush* GFXPixelMap::CreateEmptyBrush(const String& name, u16 width, u16 height) {
    // An empty brush would be tiled and stamped by dividing by its size.
    if (width == 0 || height == 0) return nullptr;
    // A brush that already has this name is reused in place: its size, origin and pixels are all
    // replaced.
    Brush* brush = FindBrush(name);
    if (!brush) {
        // AddEmpty only tells whether the entry was made, so a second search fetches its address.
        if (!oBrushes.AddEmpty(name)) return nullptr;
        brush = FindBrush(name);
        if (!brush) return nullptr;
    }
    // The cast keeps the product unsigned: two u16 values would be multiplied as signed int, which
    // 65535 x 65535 overflows, while u32 holds it.
    const u32 count = static_cast<u32>(width) * height;
    // Emptied first, so that AddEmpty below leaves exactly count entries. Storage grows only by
    // what is lacking: with room for 64 entries and 100 needed, Grow is asked for 36.
    brush->aPixels.RemoveAll(false);
    if ((brush->aPixels.GetCapacity() < count && !brush->aPixels.Grow(count - brush->aPixels.GetCapacity())) ||
        brush->aPixels.AddEmpty(count, false) == kInvalidIndex) {
        // Without its pixels the entry must not stay, since drawing indexes aPixels by the brush's
        // width and height. A brush that held this name before the call goes too.
        oBrushes.Remove(name);
        return nullptr;
    }
    brush->iReserved = 0;
    brush->iWidth = width;
    brush->iHeight = height;
    // A reused brush may carry an origin that lies outside its new size, so both coordinates start
    // again at 0.
    brush->iOriginX = 0;
    brush->iOriginY = 0;
    return brush;
}

bool GFXPixelMap::CreateBrushFromRectangle(const String& name, u16 x1, u16 y1, u16 x2, u16 y2) {
    // The canvas is only read, so no lock is asked for. A zero size must stop here, because the
    // limits below subtract 1 from it.
    if (name.IsEmpty() || iWidth == 0 || iHeight == 0) return false;
    const u16 left = x1 < x2 ? x1 : x2, right = x1 < x2 ? x2 : x1;
    const u16 top = y1 < y2 ? y1 : y2, bottom = y1 < y2 ? y2 : y1;
    // Both edges are inclusive. On a canvas 100 wide, x1 = 120 and x2 = 90 give left 90 and right
    // 99, so the brush is 10 wide. A rectangle wholly past the edge shrinks to the last column or
    // row, so the size is at least 1.
    const u16 l = left < iWidth ? left : iWidth - 1, r = right < iWidth ? right : iWidth - 1;
    const u16 t = top < iHeight ? top : iHeight - 1, b = bottom < iHeight ? bottom : iHeight - 1;
    const u16 width = static_cast<u16>(r - l + 1), height = static_cast<u16>(b - t + 1);
    Brush* brush = CreateEmptyBrush(name, width, height);
    if (!brush) return false;
    // Rows are copied one at a time because the brush is packed to its own width while canvas rows
    // lie iWidth entries apart.
    for (u32 row = 0; row < height; ++row)
        std::memcpy(brush->aPixels.GetItems() + row * width, aPixels.GetItems() + (t + row) * iWidth + l,
                    width * sizeof(GFXColor));
    return true;
}

bool GFXPixelMap::CreateBrushFromTexture(const String& brushName, const String& textureName) {
    Kernel* kernel = Kernel::GetInstance();
    if (kernel->GetMode() != Kernel::kModeRuntime) return false;
    // Names come from scripts: only plain relative names reach the file system.
    String confined;
    if (!FileUtils::ConfinePath(String(), textureName, confined)) return false;
    // Splits the name after its last slash, because the resource folders go between directory and
    // file: "walls/brick" gives fileStart 6, and the path becomes "walls/Resources/", the texture
    // folder, then "brick".
    u32 fileStart = 0;
    for (u32 i = 0; i < textureName.GetCharCount(); ++i) {
        if (textureName.GetText()[i] == '/') fileStart = i + 1;
    }
    String base(kernel->GetWorkPath());
    base += textureName.Left(fileStart);
    base += "Resources/";
    base += ResourceFactory::GetResourceTypeFolder(kTypeTexture);
    base += fileStart < textureName.GetCharCount()
                ? textureName.Mid(fileStart, textureName.GetCharCount() - fileStart)
                : textureName;
    File file;
    String path(base);
    path += ".ddz";
    // Tried before the other extensions, so a DDZ file stops the search even when a readable
    // format lies beside it.
    if (OpenFile(file, path)) {
        file.Close();
        Log::WarningF(Log::kCategoryNone, "Could not open file '%s' : unhandled compression type", path.GetText());
        return false;
    }
    for (const char* extension : kBrushExtensions) {
        path = base;
        path += ".";
        path += extension;
        // The first file that opens decides the result; if its decoding fails, the remaining
        // extensions are not tried.
        if (OpenFile(file, path)) {
            // The data pointer belongs to the file's stream, so the brush is built before the file
            // is closed.
            const bool created =
                CreateBrushFromFile(brushName, file.GetStream().GetData(), file.GetStream().GetSize(), extension);
            file.Close();
            return created;
        }
    }
    return false;
}

// Reads the header, checks the size, decodes into a temporary buffer and only then touches the
// brush table. A file that fails up to and including the decode leaves an existing brush of that
// name as it was.
bool GFXPixelMap::CreateBrushFromFile(const String& brushName, const u8* data, u32 size, const char* extension) {
    if (!data) return false;
    u32 width = 0, height = 0, bytesPerPixel = 0;
    bool header = false;
    const bool dds = std::strcmp(extension, "dds") == 0, pvr = std::strcmp(extension, "pvr") == 0;
    const bool jpg = std::strcmp(extension, "jpg") == 0;
    if (dds)
        header = ImageUtils::ReadHeaderInfosDDS(data, size, width, height, bytesPerPixel);
    else if (pvr)
        header = ImageUtils::ReadHeaderInfosPVR(data, size, width, height, bytesPerPixel);
    else if (jpg)
        header = ImageUtils::ReadHeaderInfosJPG(data, size, width, height), bytesPerPixel = 3;
    else
        header = ImageUtils::ReadHeaderInfosTGA(data, size, width, height, bytesPerPixel);
    // Sizes the device could not show are refused before anything is decoded.
    const GFXDevice* device = Kernel::GetInstance()->GetGFXDevice();
    // Without a device the limit is 0, which refuses every image.
    const u32 limit = device ? device->oCaps.iMaxTextureSize : 0;
    // The 0xFFFF tests keep the u16 casts below from cutting the size, and 3 and 4 bytes per pixel
    // are the two layouts the copy at the end handles.
    if (!header || width == 0 || height == 0 || width > limit || height > limit || width > 0xFFFF ||
        height > 0xFFFF || (bytesPerPixel != 3 && bytesPerPixel != 4))
        return false;

    Buffer decoded;
    // Computed in 64 bits because 32768 x 32768 x 4 is exactly 2^32, which would wrap to 0 in 32
    // bits and pass as a tiny buffer.
    const u64 decodedSize = static_cast<u64>(width) * height * bytesPerPixel;
    if (decodedSize > 0xFFFFFFFFu || !decoded.Reserve(static_cast<u32>(decodedSize)) ||
        !decoded.SetDataSize(static_cast<u32>(decodedSize)))
        return false;
    bool done;
    if (dds)
        done = ImageUtils::DecompressDDS(data, size, width, height, decoded.GetData());
    else if (pvr)
        done = ImageUtils::DecompressPVR(data, size, width, height, decoded.GetData());
    else if (jpg)
        done = ImageUtils::DecompressJPG(data, size, width, height, decoded.GetData());
    else
        done = ImageUtils::DecompressTGA(data, size, width, height, decoded.GetData());
    if (!done) return false;

    Brush* brush = CreateEmptyBrush(brushName, static_cast<u16>(width), static_cast<u16>(height));
    if (!brush) return false;
    u8* pixels = reinterpret_cast<u8*>(brush->aPixels.GetItems());
    // Four-byte pixels are taken over byte for byte; three-byte ones have to be widened to R, G,
    // B, A entries first.
    if (bytesPerPixel == 4) {
        std::memcpy(pixels, decoded.GetData(), static_cast<size_t>(width) * height * 4);
        return true;
    }
    return ImageUtils::Convert(width, height, decoded.GetData(), ImageUtils::kPixelFormatR8G8B8, pixels,
                               ImageUtils::kPixelFormatR8G8B8A8);
}

// The pen and the fill keep only a brush name, so one that still names this brush finds nothing at
// its next lookup and stamps or tiles nothing.
void GFXPixelMap::DestroyBrush(const String& name) { oBrushes.Remove(name); }

bool GFXPixelMap::SetBrushOrigin(const String& name, u16 x, u16 y) {
    Brush* brush = FindBrush(name);
    if (!brush) return false;
    // Brushes are at least 1 x 1, so the subtraction cannot go below 0. For a brush 16 wide, x =
    // 20 becomes 15.
    brush->iOriginX = x < brush->iWidth ? x : static_cast<u16>(brush->iWidth - 1);
    brush->iOriginY = y < brush->iHeight ? y : static_cast<u16>(brush->iHeight - 1);
    return true;
}

}  // namespace EngineCore
}  // namespace Velmora
