// The video capture device: consumers, the capture texture and the pixel map refresh.
#include "EngineCore/HighLevel/Video/VIDDevice.h"

#include <cstring>

#include "EngineCore/HighLevel/Graphics/PixelMaps/GFXPixelMap.h"
#include "EngineCore/HighLevel/Graphics/Textures/GFXTexture.h"
#include "EngineCore/Kernel/Kernel.h"
#include "EngineCore/Kernel/ResourceFactory.h"
#include "EngineCore/LowLevel/Core/Memory/Memory.h"
#include "Platform/Linux/LinuxVideoCapture.h"

namespace Velmora {
namespace EngineCore {

namespace {

// Runs one camera capture for two kinds of consumers: counted users of a shared texture and a
// single pixel map. The first consumer starts the capture through oThread, and it stops when the
// last texture user leaves without a pixel map, or the map is dropped without texture users.
// Texture users pull a frame by calling CaptureGetTexture, which creates or replaces the texture
// as the frame size demands. The pixel map is instead refreshed by Update, which has to be called
// regularly. CaptureStop ends both uses at once.
const char* const kVIDDeviceSourcePath = "EngineCore/HighLevel/Video/VIDDevice.cpp";

constexpr u16 kDefaultWidth = 320;
constexpr u16 kDefaultHeight = 240;
constexpr u8 kDefaultRate = 15;

// A block of count bytes of opaque black pixels (category "Video"); null when memory runs out.
u8* AllocBlackPixels(u32 count) {
    u8* block = nullptr;
    if (!AllocArray(block, count, false, kVIDDeviceSourcePath, __LINE__, Memory::kCategoryVideo) || !block)
        return nullptr;
    // The bound i + 3 < count writes whole pixels only, so a count that is not a multiple of four
    // leaves its last bytes unset.
    for (u32 i = 0; i + 3 < count; i += 4) block[i] = 0, block[i + 1] = 0, block[i + 2] = 0, block[i + 3] = 255;
    return block;
}

// The smallest power of two strictly above side, at least 2; 0 beyond a texture side.
u16 TextureSide(u16 side) {
    // A side of 320 gives 512, and 256 also gives 512 because the loop continues on equality. From
    // 32768 upwards the result would be 65536, which does not fit u16, so 0 reports failure.
    u32 size = 2;
    while (size <= side) size <<= 1;
    return size > 0xFFFF ? 0 : static_cast<u16>(size);
}

// The frame's R, G, B, A bytes into the byte order of the texture's format.
void ToTextureOrder(u8* pixels, u32 count, u8 format) {
    for (u32 i = 0; i < count; ++i, pixels += 4) {
        // All four bytes are read first because the reordering is done in place. The pixel 10, 20,
        // 30, 255 becomes 255, 10, 20, 30 for A8R8G8B8 and 30, 20, 10, 255 for B8G8R8A8.
        const u8 r = pixels[0], g = pixels[1], b = pixels[2], a = pixels[3];
        switch (format) {
            case GFXTexture::kFormatA8B8G8R8:
            case GFXTexture::kFormatX8B8G8R8:
                pixels[0] = a, pixels[1] = b, pixels[2] = g, pixels[3] = r;
                break;
            case GFXTexture::kFormatB8G8R8A8:
            case GFXTexture::kFormatB8G8R8X8:
                pixels[0] = b, pixels[2] = r;
                break;
            case GFXTexture::kFormatA8R8G8B8:
            case GFXTexture::kFormatX8R8G8B8:
                pixels[0] = a, pixels[1] = r, pixels[2] = g, pixels[3] = b;
                break;
            default:
                break;
        }
    }
}

}  // namespace

VIDDevice::VIDDevice()
    : bInitialized(false),
      bCapturing(false),
      bHorizontalFlip(true),
      iTextureUsers(0),
      pTextureBuffer(nullptr),
      pTexture(nullptr),
      pPixelMapBuffer(nullptr),
      pPixelMap(nullptr),
      iDesiredWidth(kDefaultWidth),
      iDesiredHeight(kDefaultHeight),
      iDesiredRate(kDefaultRate),
      iDesiredDevice(0) {
    std::memset(&oCaps, 0, sizeof(oCaps));
    // The thread object holds its own copy of the flip flag, so both are set together here and in
    // CaptureSetHorizontalFlip.
    oThread.CaptureEnableHorizontalFlip(bHorizontalFlip);
    UpdateCaps();
    bInitialized = true;
}

VIDDevice::~VIDDevice() { Shutdown(); }

bool VIDDevice::Init() {
    UpdateCaps();
    bInitialized = true;
    return true;
}

bool VIDDevice::Shutdown() {
    // bInitialized stays set, so the destructor repeats the stop after an explicit Shutdown. By
    // then there is nothing left to release and the thread's CaptureStop returns at once.
    if (bInitialized) CaptureStop();
    return true;
}

bool VIDDevice::Reset() {
    if (pPixelMap) {
        ReleasePixelMap();
        if (iTextureUsers == 0) CaptureStop();
    }
    // A capture kept alive by texture users goes on with its old values, since these are read only
    // when CaptureStart begins a new one.
    iDesiredRate = kDefaultRate;
    iDesiredWidth = kDefaultWidth;
    iDesiredHeight = kDefaultHeight;
    iDesiredDevice = 0;
    return false;
}

const char* VIDDevice::GetDeviceName(u8 index) const {
    // The count can be set from outside to a value above the number of slots, so the index is
    // checked against both. Index 2 reads at offset 512.
    if (index >= oCaps.iDeviceCount || index >= kMostDevices) return nullptr;
    return oCaps.aDeviceNames + index * kDeviceNameSize;
}

void VIDDevice::UpdateCaps() {
    std::memset(&oCaps, 0, sizeof(oCaps));
    Platform::Linux::VideoCapture_DetectCaptureDevices(&oCaps.iDeviceCount, oCaps.aDeviceNames);
}

void VIDDevice::ExternalSetCaptureDeviceName(u8 index, const char* name) {
    if (index >= kMostDevices || !name) return;
    char* slot = oCaps.aDeviceNames + index * kDeviceNameSize;
    // strncpy adds no terminator when the name fills the space, so the last byte is set by hand.
    // Names are cut to 255 characters, and the device count is not changed.
    std::strncpy(slot, name, kDeviceNameSize - 1);
    slot[kDeviceNameSize - 1] = 0;
}

bool VIDDevice::CaptureStart() {
    if (bInitialized && !bCapturing)
        bCapturing = oThread.CaptureStart(iDesiredDevice, iDesiredWidth, iDesiredHeight, iDesiredRate);
    return bCapturing;
}

// Forgets all consumers, whoever calls it, so callers that want to spare the other kind check for
// it first.
void VIDDevice::CaptureStop() {
    bCapturing = false;
    ReleaseTexture();
    ReleasePixelMap();
    iTextureUsers = 0;
    oThread.CaptureStop();
}

void VIDDevice::ReleaseTexture() {
    if (pTexture) pTexture->Release();
    pTexture = nullptr;
    FreeArray(pTextureBuffer, false);
}

void VIDDevice::ReleasePixelMap() {
    if (pPixelMap) pPixelMap->Release();
    pPixelMap = nullptr;
    FreeArray(pPixelMapBuffer, false);
}

bool VIDDevice::CaptureToTextureAddRef() {
    if (!bInitialized) return false;
    if (!bCapturing && !CaptureStart()) return false;
    // Counted only once the capture runs, so a call that returned false must not be paired with a
    // release.
    ++iTextureUsers;
    return true;
}

void VIDDevice::CaptureToTextureRelease() {
    if (iTextureUsers >= 2) {
        --iTextureUsers;
        return;
    }
    // Reached with a count of one or zero, so a surplus release cannot wrap the unsigned counter.
    // If a pixel map keeps the capture running, the texture stays until CaptureCheckTexture next
    // finds no users.
    iTextureUsers = 0;
    if (!pPixelMap) CaptureStop();
}

bool VIDDevice::CaptureCheckTexture() {
    u16 width = 0, height = 0;
    if (!bCapturing || iTextureUsers == 0 || !bInitialized || !oThread.CaptureGetImageSize(width, height)) {
        ReleaseTexture();
        return false;
    }
    // A texture that is large enough is kept when the frame shrinks. Only a frame larger in some
    // side leads to a new one.
    if (pTexture && pTexture->GetWidth() >= width && pTexture->GetHeight() >= height) return true;
    ReleaseTexture();
    const u16 textureWidth = TextureSide(width), textureHeight = TextureSide(height);
    ResourceFactory* factory = Kernel::GetInstance()->GetResourceFactory();
    Resource* made =
        factory && textureWidth && textureHeight ? factory->CreateTemporaryResource(Resource::kTypeTexture) : nullptr;
    // The type is verified before the static_cast below, and a resource of another type is given
    // back.
    if (made && made->GetType() != Resource::kTypeTexture) {
        made->Release();
        made = nullptr;
    }
    if (!made) return false;
    pTexture = static_cast<GFXTexture*>(made);
    // The steps run in order and stop at the first failure, where ReleaseTexture undoes whatever
    // was made. A texel of at least four bytes ensures that the buffer, sized by the texture,
    // holds the four-byte pixels of a smaller frame.
    if (!pTexture->CreateColor32(textureWidth, textureHeight, 1, GFXTexture::kUsageDynamic, 0, GFXColor(0u), nullptr,
                                 GFXTexture::kFormatNone, 1) ||
        pTexture->GetTexelSize() < 4 ||
        !(pTextureBuffer =
              AllocBlackPixels(static_cast<u32>(textureWidth) * textureHeight * pTexture->GetTexelSize()))) {
        ReleaseTexture();
        return false;
    }
    return true;
}

GFXTexture* VIDDevice::CaptureGetTexture() {
    if (!CaptureCheckTexture()) return nullptr;
    u16 width = 0, height = 0;
    // Without a new image the texture is returned with its earlier contents. Each successful copy
    // refills the buffer with R, G, B, A, so the reordering is applied once per frame.
    if (bCapturing && oThread.CaptureGetImageSize(width, height) && oThread.CaptureGetImageData(pTextureBuffer)) {
        ToTextureOrder(pTextureBuffer, static_cast<u32>(width) * height, pTexture->GetFormat());
        pTexture->UpdateData(pTextureBuffer, 0, 0, 0, width, height, 0, 1);
    }
    return pTexture;
}

bool VIDDevice::CaptureToPixelMapStart(GFXPixelMap* pixelMap) {
    if (!pixelMap || !bInitialized) return false;
    if (!bCapturing && !CaptureStart()) return false;
    // The new reference is taken before the old map is released. If the same map is passed again,
    // releasing first could drop its last reference.
    pixelMap->AddRef();
    ReleasePixelMap();
    pPixelMap = pixelMap;
    const u32 size = static_cast<u32>(pixelMap->GetWidth()) * pixelMap->GetHeight() * 4;
    // A map with a zero side gets no buffer but is still held, and Update then skips it.
    if (size != 0 && !(pPixelMapBuffer = AllocBlackPixels(size))) {
        ReleasePixelMap();
        return false;
    }
    return true;
}

void VIDDevice::CaptureToPixelMapStop() {
    if (!pPixelMap) return;
    ReleasePixelMap();
    if (iTextureUsers == 0) CaptureStop();
}

bool VIDDevice::CaptureGetImageSize(u16& width, u16& height) {
    if (bInitialized && bCapturing) return oThread.CaptureGetImageSize(width, height);
    width = 0;
    height = 0;
    return false;
}

bool VIDDevice::CaptureGetImageData(u8* buffer) {
    return bInitialized && bCapturing && oThread.CaptureGetImageData(buffer);
}

void VIDDevice::CaptureSetHorizontalFlip(bool flip) {
    bHorizontalFlip = flip;
    oThread.CaptureEnableHorizontalFlip(flip);
}

bool VIDDevice::Update() {
    if (!bInitialized || !bCapturing || !pPixelMap || !pPixelMapBuffer) return true;
    oTimer.Update();
    // The rate cannot be zero, because the setter turns 0 into 1. At the default of 15 the period
    // is about 0.067 seconds, so a game at 60 frames a second copies on about every fourth update.
    const float period = 1.0f / iDesiredRate;
    if (oTimer.GetElapsed() < period) return true;
    // Restarted before the frame is examined, so a missing or oversized frame also waits a full
    // period for the next try.
    oTimer.Reset();
    u16 width = 0, height = 0;
    if (!oThread.CaptureGetImageSize(width, height)) return true;
    // The buffer was sized from the map, so this check also keeps the copy within it.
    if (width > pPixelMap->GetWidth() || height > pPixelMap->GetHeight()) return true;
    if (oThread.CaptureGetImageData(pPixelMapBuffer) && pPixelMap->Lock()) {
        pPixelMap->SetPixels(reinterpret_cast<const GFXColor*>(pPixelMapBuffer), width, height);
        pPixelMap->Unlock(true);
    }
    return true;
}

}  // namespace EngineCore
}  // namespace Velmora
