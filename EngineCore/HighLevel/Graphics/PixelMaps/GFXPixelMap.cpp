// Pixel map: construction, the canvas and its texture, lock and upload, pixel writes with the
// blend modes, and the pmp file.
#include "EngineCore/HighLevel/Graphics/PixelMaps/GFXPixelMap.h"

#include <cstring>

#include "EngineCore/HighLevel/Graphics/PixelMaps/GFXPixelMapChannels.h"
#include "EngineCore/HighLevel/Graphics/Textures/GFXTexture.h"
#include "EngineCore/Kernel/Kernel.h"
#include "EngineCore/Kernel/ResourceFactory.h"
#include "EngineCore/LowLevel/Core/Files/File.h"
#include "EngineCore/LowLevel/Core/Files/RecordReader.h"
#include "EngineCore/LowLevel/Core/System/Log.h"
#include "EngineCore/LowLevel/Graphics/GFXDevice/GFXDevice.h"

namespace Velmora {
namespace EngineCore {

using namespace GFXPixelMapChannels;

namespace {
const char* const kGFXPixelMapSourcePath = "EngineCore/HighLevel/Graphics/PixelMaps/GFXPixelMap";
constexpr u16 kMinSize = 8;

u16 ClampSize(u16 value, u32 maximum) {
    // The minimum wins for small values: 4 becomes 8, and 5000 with a maximum of 4096 becomes
    // 4096. The maximum is narrowed only when value reaches it, so it fits 16 bits.
    if (value <= kMinSize) return kMinSize;
    return value >= maximum ? static_cast<u16>(maximum) : value;
}

bool IsBlueFirst(u8 format) { return format == 2 || format == 5 || format == 6 || format == 9 || format == 10; }
bool IsAlphaFirst(u8 format) { return format >= 7 && format <= 10; }

// The decal blend of the colour channels: nothing for alpha 0, a copy for 255, a mix otherwise.
u32 Decal(u32 d, u32 s, u32 alpha) {
    if (alpha == 0) return d;
    // Every path keeps the target's own alpha; the modes that change it do so after this call.
    if (alpha == 255) return (s & 0x00FFFFFFu) | (d & 0xFF000000u);
    u32 result = d;
    for (u32 channel = 0; channel < 3; ++channel) {
        const s32 dc = static_cast<s32>(Channel(d, channel));
        const s32 sc = static_cast<s32>(Channel(s, channel));
        // The difference is signed because a channel may fall. From 100 to 200 with alpha 128 the
        // step is 12800 / 255 = 50, giving 150.
        result = WithChannel(result, channel, static_cast<u32>(dc + (sc - dc) * static_cast<s32>(alpha) / 255));
    }
    return result;
}
}  // namespace

bool GFXPixelMap::Create(GFXPixelMap** out) {
    if (!out) return false;
    if (!Alloc(*out, true, kGFXPixelMapSourcePath, __LINE__, Memory::kCategoryTextures)) {
        Log::Error(Log::kCategoryNone, "Not enough memory to allocate pixel map.");
        return false;
    }
    return true;
}

GFXPixelMap::GFXPixelMap()
    : Resource(kTypePixelMap),
      iReserved(0),
      iWidth(0),
      iHeight(0),
      pTexture(nullptr),
      iDirtyLeft(0),
      iDirtyTop(0),
      iDirtyRight(0),
      iDirtyBottom(0),
      iPenMode(kPenModeSolid),
      iFillMode(kFillModeNone),
      iBlendMode(kBlendModeDecal),
      iStateFlags(0),
      cPenColor(0xFFFFFFFFu),
      cFillColor(0xFFFFFFFFu) {
    iFlags |= kFlagSavable;
    // Without a factory, or when it yields no texture, pTexture stays null; Resize and Lock then
    // return false.
    if (ResourceFactory* factory = Kernel::GetInstance()->GetResourceFactory()) {
        Resource* texture = factory->CreateTemporaryResource(kTypeTexture);
        if (texture && texture->GetType() == kTypeTexture)
            pTexture = static_cast<GFXTexture*>(texture);
        else if (texture)
            texture->Release();
    }
}

GFXPixelMap::~GFXPixelMap() {
    if (pTexture) pTexture->Release();
    pTexture = nullptr;
}

// The texture must exist and match the canvas in size. Lock and the upload both rely on this,
// since the upload passes the canvas dimensions on to the texture.
bool GFXPixelMap::IsTextureUsable() const {
    return pTexture && pTexture->GetFormat() != GFXTexture::kFormatNone && pTexture->GetWidth() != 0 &&
           pTexture->GetHeight() != 0 && pTexture->GetWidth() == iWidth && pTexture->GetHeight() == iHeight;
}

bool GFXPixelMap::Resize(u16 width, u16 height) {
    const GFXDevice* device = Kernel::GetInstance()->GetGFXDevice();
    if (!pTexture || !device) return false;
    const u32 maximum = device->oCaps.iMaxTextureSize;
    width = ClampSize(width, maximum);
    height = ClampSize(height, maximum);
    // Nothing is done when the size already fits, so the pixels are kept; any other successful
    // path clears them.
    if (pTexture->GetWidth() == width && pTexture->GetHeight() == height && iWidth == width && iHeight == height)
        return true;
    if (!pTexture->CreateColor32(width, height, 1, GFXTexture::kUsageDynamic, 0, GFXColor(0u), nullptr,
                                 GFXTexture::kFormatNone, 1))
        return false;
    // The canvas is cleared (transparent black) so that nothing undefined ever reaches the device.
    const u32 count = static_cast<u32>(width) * height;
    aPixels.RemoveAll(false);
    // Grow takes the number of extra slots, hence the difference from the present capacity.
    if ((aPixels.GetCapacity() < count && !aPixels.Grow(count - aPixels.GetCapacity())) ||
        aPixels.AddEmpty(count, false) == kInvalidIndex) {
        Log::Error(Log::kCategoryNone, "Not enough memory to allocate pixel map.");
        // With no canvas the texture must go too; the zero size then makes IsTextureUsable false,
        // so the map cannot be locked.
        pTexture->Destroy();
        aPixels.RemoveAll(true);
        iWidth = iHeight = 0;
        return false;
    }
    std::memset(static_cast<void*>(aPixels.GetItems()), 0, static_cast<size_t>(count) * sizeof(GFXColor));
    iWidth = width;
    iHeight = height;
    // The whole canvas counts as changed, so the next upload sends the cleared pixels.
    MarkDirty(0, 0, width, height);
    // Read only after the texture was created, as its actual format decides whether the upload
    // reorders channels. Both flags are cleared first because the former format may have differed.
    const u8 format = pTexture->GetFormat();
    iStateFlags &= ~(kStateBlueFirst | kStateAlphaFirst);
    if (IsBlueFirst(format)) iStateFlags |= kStateBlueFirst;
    if (IsAlphaFirst(format)) iStateFlags |= kStateAlphaFirst;
    return true;
}

// Only sets a flag and touches no device memory: pixel writes go to the canvas and reach the
// texture on upload. SetPixels and SetPixel do nothing unless this succeeded.
bool GFXPixelMap::Lock() {
    if (!IsTextureUsable()) return false;
    iStateFlags |= kStateLocked;
    return true;
}

void GFXPixelMap::Unlock(bool upload) {
    if (!IsLocked()) return;
    // Without an upload the dirty region stays, so a later one still sends these changes.
    if (upload) UploadDeviceData();
    iStateFlags &= ~kStateLocked;
}

void GFXPixelMap::UploadDeviceData() {
    if (!IsTextureUsable()) return;
    if (iDirtyLeft >= iDirtyRight && iDirtyTop >= iDirtyBottom) return;
    const u32 count = static_cast<u32>(iWidth) * iHeight;
    const GFXColor* source = aPixels.GetItems();
    if (iStateFlags & (kStateBlueFirst | kStateAlphaFirst)) {
        aUploadScratch.RemoveAll(false);
        if ((aUploadScratch.GetCapacity() < count && !aUploadScratch.Grow(count - aUploadScratch.GetCapacity())) ||
            aUploadScratch.AddEmpty(count, false) == kInvalidIndex)
            return;
        for (u32 i = 0; i < count; ++i) {
            const u32 entry = aPixels[i].iRGBA;
            // Swaps the lowest byte with the third and leaves the other two: 0xAABBCCDD becomes
            // 0xAADDCCBB. It works on a scratch copy, so the canvas keeps its own order for later
            // blending.
            aUploadScratch[i].iRGBA = (entry & 0xFF00FF00u) | ((entry & 0xFFu) << 16) | ((entry >> 16) & 0xFFu);
        }
        source = aUploadScratch.GetItems();
    }
    // The whole canvas is sent; the dirty region only decides whether to send at all.
    pTexture->UpdateData(reinterpret_cast<const u8*>(source), 0, 0, 0, iWidth, iHeight, 1, 1);
    // Left and top at the far edge with right and bottom at 0 form an inverted rectangle, which
    // counts as empty.
    iDirtyLeft = iWidth;
    iDirtyTop = iHeight;
    iDirtyRight = 0;
    iDirtyBottom = 0;
}

void GFXPixelMap::GetDirtyRegion(u16& left, u16& top, u16& right, u16& bottom) const {
    left = iDirtyLeft;
    top = iDirtyTop;
    right = iDirtyRight;
    bottom = iDirtyBottom;
}

// Replaces the region and does not join it with the former one. Right and bottom lie one past the
// last changed pixel.
void GFXPixelMap::MarkDirty(u16 left, u16 top, u16 right, u16 bottom) {
    iDirtyLeft = left;
    iDirtyTop = top;
    iDirtyRight = right;
    iDirtyBottom = bottom;
}

// Takes the last changed column and row themselves and stores them plus one. From an empty region,
// pixel (3, 5) gives 3, 5, 4, 6, and pixel (10, 2) then widens it to 3, 2, 11, 6.
void GFXPixelMap::GrowDirty(u32 left, u32 top, u32 right, u32 bottom) {
    const bool empty = iDirtyLeft >= iDirtyRight && iDirtyTop >= iDirtyBottom;
    if (empty) {
        MarkDirty(static_cast<u16>(left), static_cast<u16>(top), static_cast<u16>(right + 1),
                  static_cast<u16>(bottom + 1));
        return;
    }
    if (left < iDirtyLeft) iDirtyLeft = static_cast<u16>(left);
    if (top < iDirtyTop) iDirtyTop = static_cast<u16>(top);
    if (right + 1 > iDirtyRight) iDirtyRight = static_cast<u16>(right + 1);
    if (bottom + 1 > iDirtyBottom) iDirtyBottom = static_cast<u16>(bottom + 1);
}

void GFXPixelMap::SetPixels(const GFXColor* colours) {
    if (!IsLocked() || !colours) return;
    // The source must hold a colour for every canvas pixel. The entries are copied as they are,
    // without the ToCanvas conversion that SetPixel makes.
    std::memcpy(aPixels.GetItems(), colours, static_cast<size_t>(iWidth) * iHeight * sizeof(GFXColor));
    MarkDirty(0, 0, iWidth, iHeight);
}

void GFXPixelMap::SetPixels(const GFXColor* colours, u16 width, u16 height) {
    if (!IsLocked() || !colours) return;
    const u16 columns = width < iWidth ? width : iWidth;
    const u16 rows = height < iHeight ? height : iHeight;
    // The source advances by its own width and the canvas by iWidth. From a source 100 wide onto a
    // canvas of 64, each row copies 64 colours and passes over 36. Canvas pixels outside the
    // source keep their colours.
    for (u32 row = 0; row < rows; ++row)
        std::memcpy(aPixels.GetItems() + row * iWidth, colours + static_cast<size_t>(row) * width,
                    columns * sizeof(GFXColor));
    MarkDirty(0, 0, columns, rows);
}

void GFXPixelMap::SetPixel(u16 x, u16 y, GFXColor colour) {
    // Points outside the canvas are ignored, which also keeps the index below within the array.
    if (!IsLocked() || x >= iWidth || y >= iHeight) return;
    // Overwrites the pixel directly; the blend mode plays no part here.
    aPixels[x + static_cast<u32>(y) * iWidth].iRGBA = ToCanvas(colour);
    GrowDirty(x, y, x, y);
}

// Blends one source colour into the canvas by the current mode. It checks neither the lock nor the
// index and does not grow the dirty region, so the caller must see to all three.
void GFXPixelMap::WritePixel(u32 index, u32 s) {
    u32& d = aPixels[index].iRGBA;
    const u32 alpha = Channel(s, 3);
    switch (iBlendMode) {
        case kBlendModeDecal:
            d = Decal(d, s, alpha);
            break;
        case kBlendModeReplace:
            d = s;
            break;
        case kBlendModeMultiply:
            d = Modulate(d, s);
            break;
        case kBlendModeAdd: {
            u32 result = 0;
            for (u32 channel = 0; channel < 4; ++channel) {
                // All four channels are summed, alpha too, and held at 255: 200 and 100 give 255
                // and cannot carry into the next channel.
                const u32 sum = Channel(d, channel) + Channel(s, channel);
                result = WithChannel(result, channel, sum > 255 ? 255 : sum);
            }
            d = result;
            break;
        }
        case kBlendModeDecalAddAlpha: {
            const u32 sum = Channel(d, 3) + alpha;
            // Decal mixes the colours and keeps the old alpha, which is then replaced by the
            // limited sum.
            d = WithChannel(Decal(d, s, alpha), 3, sum > 255 ? 255 : sum);
            break;
        }
        case kBlendModeDecalSubtractAlpha: {
            const u32 target = Channel(d, 3);
            // Compared before subtracting because the values are unsigned: 50 less 80 would wrap
            // to a huge number, so it becomes 0.
            d = WithChannel(Decal(d, s, alpha), 3, target > alpha ? target - alpha : 0);
            break;
        }
        default:
            break;
    }
}

// The file holds a reserved value and the size but no pixels. The members are set only once all
// three values were read, so a truncated file leaves the map as it was.
bool GFXPixelMap::Load() {
    File file;
    u8 version = 0;
    if (!OpenForLoadAndCheckHeader(file, version, kVersion)) {
        // The header check can fail with the file already open, so it is closed here.
        if (file.IsOpened()) file.Close();
        return false;
    }
    RecordReader reader(file);
    u32 reserved = 0;
    u16 width = 0, height = 0;
    // Reading stops at the first value that is missing.
    const bool whole = reader.Read(reserved) && reader.Read(width) && reader.Read(height);
    file.Close();
    if (!whole) {
        Log::WarningF(Log::kCategoryLoadSave, "Pixel map '%s' is truncated", GetName().GetText());
        return false;
    }
    iReserved = reserved;
    Resize(width, height);
    iFlags &= ~kFlagModified;
    return true;
}

bool GFXPixelMap::Reload() { return Load() && FinishReload(); }

bool GFXPixelMap::Save(const String& path) {
    StartSave();
    File file;
    if (!OpenForSaveAndSaveHeader(file, kVersion, path)) {
        // Ends what StartSave began; this path needs it as much as the successful one.
        FinishSave();
        return false;
    }
    // The order and widths must match the reads in Load.
    file << iReserved << iWidth << iHeight;
    const bool written = file.Close();
    // FinishSave stands first so that it runs even when closing the file failed.
    return FinishSave() && written;
}

}  // namespace EngineCore
}  // namespace Velmora
