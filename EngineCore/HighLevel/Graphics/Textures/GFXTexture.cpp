// Texture life cycle: construction and registration for context loss, destruction, freeing and
// rebuilding the device object, texel updates and the memory figures.
#include "EngineCore/HighLevel/Graphics/Textures/GFXTexture.h"

#include "EngineCore/Kernel/Kernel.h"
#include "EngineCore/Kernel/ResourceFactory.h"
#include "EngineCore/LowLevel/Core/System/Log.h"
#include "EngineCore/LowLevel/Graphics/GFXDevice/GFXDevice.h"

namespace Velmora {
namespace EngineCore {

namespace {

// Ties a texture's description (format, size, levels, usage) to its device object and to the
// memory statistics. The format table supplies the texel sizes and the device byte figures.
// CreateDeviceObject and FreeDeviceData choose the device call from the same usage and depth, and
// the bytes added by CountDeviceMemory are computed again from the description when they are taken
// off. The description must therefore not change while a device object exists, and Destroy clears
// it only after freeing.
struct FormatInfo {
    u8 iTexelSize;
    // Device bytes of the top level: width x height x multiplier / divisor.
    u8 iDeviceMultiplier;
    // Must not be 0, since ComputeDeviceMemoryUsed divides by it; formats without a size use 1.
    u8 iDeviceDivisor;
    // Bytes per texel of the uncompressed image that levels are generated from; 0: never.
    u8 iLevelBytes;
};

// Indexed directly by the format code, so the rows must keep the order of GFXTexture::Format.
const FormatInfo kFormats[] = {
    {0, 0, 1, 0},                                                          // 0 none
    {3, 3, 1, 3}, {3, 3, 1, 3},                                            // 1, 2
    {4, 4, 1, 4}, {4, 4, 1, 4}, {4, 4, 1, 4}, {4, 4, 1, 4},                // 3 to 6
    {4, 4, 1, 4}, {4, 4, 1, 4}, {4, 4, 1, 4}, {4, 4, 1, 4},                // 7 to 10
    {0, 3, 8, 3}, {0, 3, 4, 4}, {0, 3, 4, 4},                              // 11 to 13 DXT
    {4, 4, 1, 0}, {3, 3, 1, 0}, {2, 2, 1, 0}, {4, 4, 1, 0},                // 14 to 17 depth
    {0, 1, 4, 3}, {0, 1, 2, 3}, {0, 1, 4, 4}, {0, 1, 2, 4},                // 18 to 21 PVRTC
    {2, 2, 1, 2}, {0, 3, 8, 3}, {0, 0, 1, 0}, {0, 0, 1, 0},                // 22 to 25
    {2, 2, 1, 2}, {2, 0, 1, 2}, {2, 2, 1, 2}, {0, 3, 8, 3}, {0, 3, 4, 4},  // 26 to 30
    {2, 2, 1, 2}, {1, 1, 1, 1}, {1, 1, 1, 1},                              // 31 to 33
    {0, 1, 4, 3}, {0, 1, 2, 3}, {0, 1, 4, 4}, {0, 1, 2, 4},                // 34 to 37
    {0, 4, 1, 0}, {0, 4, 1, 0}, {0, 4, 1, 0}, {0, 4, 1, 0},                // 38 to 41
};
constexpr u32 kFormatCount = sizeof(kFormats) / sizeof(kFormats[0]);
static_assert(kFormatCount == 42, "one entry per format code");

// The ranges leave out the DXT and depth formats, among others, so UpdateData refuses them. They
// are written as numbers and depend on the codes in GFXTexture::Format.
bool IsUpdatable(u8 format) {
    return (format >= 1 && format <= 10) || (format >= 26 && format <= 28) || (format >= 31 && format <= 33) ||
           (format >= 38 && format <= 41);
}

}  // namespace

bool GFXTexture::CreateEmpty(GFXTexture** out) {
    if (!out) return false;
    if (!Alloc(*out, true, "EngineCore/HighLevel/Graphics/GFXTexture", __LINE__, Memory::kCategoryTextures)) {
        Log::Error(Log::kCategoryNone, "Not enough memory to allocate texture.");
        return false;
    }
    return true;
}

GFXTexture::GFXTexture()
    : Resource(kTypeTexture),
      GFXRenderTexture(),
      iCreationFlags(0),
      cBorderColor(),
      hPixelBuffer(0),
      hAuxiliary(0),
      pPendingDecoder(nullptr) {
    // An inherited member cannot stand in the initializer list, so it is set here. A depth below 2
    // selects the 2D device calls.
    iDepth = 1;
    Kernel::GetInstance()->RegisterAsSensibleToGraphicContextLoss(this);
}

GFXTexture::~GFXTexture() {
    // The virtual FreeDeviceData reached from here resolves to this class's version, as a
    // destructor is running.
    Destroy();
    if (ResourceFactory* factory = GetFactory()) factory->RemoveLoadPendingResource(this);
    Kernel::GetInstance()->UnregisterAsSensibleToGraphicContextLoss(this);
}

void GFXTexture::Destroy() {
    // Comes first because taking over a finished decode can fill the texture, and that content has
    // to be freed as well.
    WaitForPendingDecoder();
    FreeDeviceData();
    iFormat = kFormatNone;
    iWidth = 0;
    iHeight = 0;
    iLevelCount = 0;
    bRectangle = 0;
    hHardware = 0;
    hPixelBuffer = 0;
    hAuxiliary = 0;
}

void GFXTexture::FreeDeviceData() {
    // Without an object nothing was counted, so returning here also keeps the statistics from
    // being reduced twice.
    if (hHardware == 0) return;
    GFXDevice* device = Device();
    if (device) {
        // Usage is tested before depth, as in CreateDeviceObject, so that an object is destroyed
        // by the counterpart of the call that made it.
        if (eUsage == kUsageRenderBuffer)
            device->DestroyHardwareRenderBuffer(hHardware, hAuxiliary);
        else if (iDepth < 2)
            device->DestroyHardwareTexture2D(hHardware, hPixelBuffer, hAuxiliary);
        else
            device->DestroyHardwareTexture3D(hHardware, hPixelBuffer, hAuxiliary);
    }
    hHardware = 0;
    hPixelBuffer = 0;
    hAuxiliary = 0;
    // Relies on the format, size and level count still being those of the time of counting.
    Memory::RemoveDeviceAlloc(Memory::kCategoryTextures, ComputeDeviceMemoryUsed());
}

// Call it after the device object was created; with a handle of 0 it adds nothing.
void GFXTexture::CountDeviceMemory() {
    if (hHardware != 0) Memory::AddDeviceAlloc(Memory::kCategoryTextures, ComputeDeviceMemoryUsed());
}

bool GFXTexture::AllocDeviceData(bool) {
    // A texture marked as loaded gets its pixels back by loading again; the others are rebuilt
    // below without pixels.
    if (iFlags & kFlagLoaded) return Reload();
    GFXDevice* device = Device();
    if (!device || iFormat == kFormatNone) return false;
    // An existing object is already in the statistics, so it must not reach the counting below.
    if (hHardware != 0) return true;
    if (!CreateDeviceObject(*device, nullptr, iFormat)) return false;
    CountDeviceMemory();
    return true;
}

bool GFXTexture::CreateDeviceObject(GFXDevice& device, const void* data, u32 dataFormat) {
    // 3D textures never ask the device to compress: flags of 0xD become 0xC when the depth is 2 or
    // more.
    const u32 deviceFlags = iDepth >= 2 ? iCreationFlags & ~static_cast<u32>(kFlagCompressOnDevice) : iCreationFlags;
    if (eUsage == kUsageRenderBuffer) return device.CreateHardwareRenderBuffer(hHardware, iFormat, iWidth, iHeight, 0);
    if (iDepth < 2)
        return device.CreateHardwareTexture2D(hHardware, iFormat, iWidth, iHeight, iLevelCount, eUsage, deviceFlags,
                                              data, dataFormat, hPixelBuffer, hAuxiliary, cBorderColor);
    return device.CreateHardwareTexture3D(hHardware, iFormat, iWidth, iHeight, iDepth, iLevelCount, eUsage, deviceFlags,
                                          data, dataFormat, hPixelBuffer, hAuxiliary, cBorderColor.iRGBA);
}

bool GFXTexture::UpdateData(const u8* pixels, u16 x, u16 y, u16, u16 width, u16 height, u16, u16 levelCount) {
    if (hHardware == 0 || iDepth >= 2 || !IsUpdatable(iFormat)) return false;
    GFXDevice* device = Device();
    if (!device) return false;
    // All four at 0 stands for the whole texture, the only form accepted for more than one level.
    const bool whole = x == 0 && y == 0 && width == 0 && height == 0;
    if (levelCount == 1)
        return device->UpdateHardwareTexture2D(hHardware, 0, x, y, width ? width : iWidth, height ? height : iHeight,
                                               iWidth, pixels, iFormat, hPixelBuffer, hAuxiliary);
    if (!whole) return false;
    // A count of 0, or one beyond the texture's levels, means all levels; 4 on a texture with 9
    // levels updates the first 4.
    const u32 levels = levelCount > 1 && levelCount < iLevelCount ? levelCount : iLevelCount;
    const u32 texelSize = GetTexelSize();
    u32 levelWidth = iWidth;
    u32 levelHeight = iHeight;
    const u8* level = pixels;
    for (u32 i = 0; i < levels; ++i) {
        // A failure part way leaves the levels before it already replaced.
        if (!device->UpdateHardwareTexture2D(hHardware, i, 0, 0, levelWidth, levelHeight, levelWidth, level, iFormat,
                                             hPixelBuffer, hAuxiliary))
            return false;
        // The levels lie one after the other without gaps. An 8x2 texture of 4-byte texels
        // advances by 64 bytes, then 16 for 4x1, then 8 for 2x1; the side that reaches 1 stays
        // there.
        level += static_cast<size_t>(texelSize) * levelWidth * levelHeight;
        levelWidth = levelWidth > 1 ? levelWidth / 2 : 1;
        levelHeight = levelHeight > 1 ? levelHeight / 2 : 1;
    }
    return true;
}

u32 GFXTexture::GetTexelSize(Format format) { return format < kFormatCount ? kFormats[format].iTexelSize : 0; }

u32 GFXTexture::GetLevelBytes(Format format) { return format < kFormatCount ? kFormats[format].iLevelBytes : 0; }

GFXDevice* GFXTexture::Device() { return Kernel::GetInstance()->GetGFXDevice(); }

u32 GFXTexture::ComputeDeviceMemoryUsed() const {
    u64 level = 0;
    if (iFormat < kFormatCount) {
        const FormatInfo& info = kFormats[iFormat];
        // Worked out in 64 bits and multiplied before dividing, so large sizes do not overflow and
        // the fractions of compressed formats are not lost early.
        level = static_cast<u64>(iWidth) * iHeight * info.iDeviceMultiplier / info.iDeviceDivisor;
    }
    u64 total = level;
    for (u32 i = 1; i < iLevelCount; ++i) {
        // A 256x256 texture of 4-byte texels with 9 levels counts 262144, 65536, 16384 and so on
        // down to 4, together 349524 bytes.
        level /= 4;
        total += level;
    }
    total += Resource::ComputeDeviceMemoryUsed();
    // Totals beyond 32 bits are held at the largest value instead of wrapping round.
    return total > 0xFFFFFFFFu ? 0xFFFFFFFFu : static_cast<u32>(total);
}

}  // namespace EngineCore
}  // namespace Velmora
