// Render map: its textures and render-to-texture object sized at run time, and its file.
#include "EngineCore/HighLevel/Graphics/Textures/GFXRenderMap.h"

#include "EngineCore/HighLevel/Graphics/Textures/GFXTexture.h"
#include "EngineCore/Kernel/Kernel.h"
#include "EngineCore/Kernel/ResourceFactory.h"
#include "EngineCore/LowLevel/Core/Files/File.h"
#include "EngineCore/LowLevel/Core/Files/RecordReader.h"
#include "EngineCore/LowLevel/Core/System/Log.h"
#include "EngineCore/LowLevel/Graphics/GFXDevice/GFXDevice.h"

namespace Velmora {
namespace EngineCore {

// Keeps a colour texture, and where the device has frame buffer objects a depth texture and a
// render-to-texture object, in step with a wanted size. Sizing starts in AdjustSizeToFrameBuffer,
// which replaces the colour texture and then hands over to CreateDepthAndRenderToTexture for the
// rest. The textures come from the kernel's resource factory, so the kernel must exist before a
// map is constructed. Load and Save deal only with the stored word and the desired size, so a
// loaded map keeps its old textures until it is sized again.
bool GFXRenderMap::Create(GFXRenderMap** out) {
    if (!out) return false;
    if (!Alloc(*out, true, "EngineCore/HighLevel/Graphics/Textures/GFXRenderMap", __LINE__,
               Memory::kCategoryTextures)) {
        Log::Error(Log::kCategoryNone, "Not enough memory to allocate render map.");
        return false;
    }
    return true;
}

GFXRenderMap::GFXRenderMap()
    : Resource(kTypeRenderMap),
      iStoredWord(0),
      iDesiredWidth(kDefaultSize),
      iDesiredHeight(kDefaultSize),
      pColorTexture(NewTemporaryTexture()),
      pDepthTexture(nullptr),
      hRenderToTexture(0) {
    iFlags |= kFlagSavable;
}

GFXRenderMap::~GFXRenderMap() {
    DestroyRenderToTextureObject();
    ReleaseTexture(pColorTexture);
    ReleaseTexture(pDepthTexture);
}

GFXTexture* GFXRenderMap::NewTemporaryTexture() {
    ResourceFactory* factory = Kernel::GetInstance()->GetResourceFactory();
    Resource* resource = factory ? factory->CreateTemporaryResource(kTypeTexture) : nullptr;
    // A resource of another type is given back here, because the cast below would otherwise treat
    // it as a texture. A null resource passes through the cast as null.
    if (resource && resource->GetType() != kTypeTexture) {
        resource->Release();
        return nullptr;
    }
    return static_cast<GFXTexture*>(resource);
}

void GFXRenderMap::ReleaseTexture(GFXTexture*& texture) {
    if (texture) texture->Release();
    texture = nullptr;
}

// A handle of 0 means that there is no object, so this can be called on a map that was never
// sized.
void GFXRenderMap::DestroyRenderToTextureObject() {
    if (hRenderToTexture == 0) return;
    GFXDevice* device = Kernel::GetInstance()->GetGFXDevice();
    if (device) device->DestroyRenderToTextureObject(hRenderToTexture);
}

// Comparing with half the value keeps the doubling inside 16 bits: 65535 stops at 32768. For 300
// the limit is 150, so 128 is doubled once more and 256 is returned; 0 and 1 never enter the loop
// and give 1.
u16 GFXRenderMap::GetPowerOfTwoFloor(u16 value) {
    u16 power = 1;
    while (power <= value / 2) power = static_cast<u16>(power * 2);
    return power;
}

bool GFXRenderMap::AdjustSizeToFrameBuffer(u16 width, u16 height, bool) {
    const u16 floorWidth = GetPowerOfTwoFloor(width);
    const u16 floorHeight = GetPowerOfTwoFloor(height);
    // The smaller of the two wins on each axis. A 1280x720 frame buffer has the floors 1024x512,
    // which the default desired size cuts to 256x256. The desired size is not rounded itself: a
    // floor of 1024 against a desired 300 gives 300.
    const u16 w = floorWidth < iDesiredWidth ? floorWidth : iDesiredWidth;
    const u16 h = floorHeight < iDesiredHeight ? floorHeight : iDesiredHeight;
    if (pColorTexture && pColorTexture->GetWidth() == w && pColorTexture->GetHeight() == h) return true;

    // The object binds the old textures, so it goes before the colour texture is released.
    DestroyRenderToTextureObject();
    ReleaseTexture(pColorTexture);
    pColorTexture = NewTemporaryTexture();
    if (!pColorTexture) return false;
    if (!pColorTexture->CreateColor32(w, h, 1, GFXTexture::kUsageRenderTarget, 0, GFXColor(0u), nullptr,
                                      GFXTexture::kFormatNone, 1))
        return false;
    Log::MessageF(Log::kCategoryRendering, "Resized RenderMap '%s' : %dx%d (desired : %dx%d)", GetName().GetText(),
                  static_cast<int>(w), static_cast<int>(h), static_cast<int>(iDesiredWidth),
                  static_cast<int>(iDesiredHeight));

    const GFXDevice* device = Kernel::GetInstance()->GetGFXDevice();
    // Without frame buffer objects the colour texture alone counts as success.
    if (!device || !device->oCaps.bFrameBufferObjects) return true;
    CreateDepthAndRenderToTexture(w, h);
    return true;
}

// Expects a device and a sized colour texture, both checked by AdjustSizeToFrameBuffer, which has
// also destroyed the previous object.
void GFXRenderMap::CreateDepthAndRenderToTexture(u16 width, u16 height) {
    GFXDevice* device = Kernel::GetInstance()->GetGFXDevice();
    ReleaseTexture(pDepthTexture);
    pDepthTexture = NewTemporaryTexture();
    // A device without depth textures gets a render buffer instead, which still serves the depth
    // test.
    const GFXTexture::Usage usage =
        device->oCaps.bDepthTextures ? GFXTexture::kUsageRenderTarget : GFXTexture::kUsageRenderBuffer;
    if (!pDepthTexture || !pDepthTexture->CreateDepth24(width, height, 1, usage, 0, GFXColor(0u))) {
        ReleaseTexture(pDepthTexture);
        Log::Warning(Log::kCategoryRendering, "Could not create RenderMap depth texture");
        return;
    }
    if (!device->CreateRenderToTextureObject(pColorTexture, pDepthTexture, nullptr, hRenderToTexture)) {
        // Zero keeps the handle's meaning of "no object" for the getter and for the next
        // destruction.
        hRenderToTexture = 0;
        ReleaseTexture(pDepthTexture);
        Log::Warning(Log::kCategoryRendering, "Could not create RenderMap RTT object");
    }
}

bool GFXRenderMap::Load() {
    File file;
    u8 version = 0;
    if (!OpenForLoadAndCheckHeader(file, version, kVersion)) {
        if (file.IsOpened()) file.Close();
        return false;
    }
    RecordReader reader(file);
    // The values go into locals first, so a truncated file leaves the map's fields as they were.
    u32 storedWord = 0;
    u16 width = 0, height = 0;
    const bool read = reader.Read(storedWord) && reader.Read(width) && reader.Read(height);
    file.Close();
    if (!read) {
        Log::WarningF(Log::kCategoryLoadSave, "Render map '%s' is truncated", GetName().GetText());
        return false;
    }
    iStoredWord = storedWord;
    iDesiredWidth = width;
    iDesiredHeight = height;
    iFlags &= ~kFlagModified;
    return true;
}

bool GFXRenderMap::Save(const String& path) {
    StartSave();
    File file;
    if (!OpenForSaveAndSaveHeader(file, kVersion, path)) {
        FinishSave();
        return false;
    }
    // The order and widths must match the reads in Load: 32 bits, then two times 16.
    file << iStoredWord << iDesiredWidth << iDesiredHeight;
    const bool written = file.Close();
    // FinishSave stands first so that it runs even when closing the file failed; with the operands
    // swapped, the short circuit would skip it.
    return FinishSave() && written;
}

}  // namespace EngineCore
}  // namespace Velmora
