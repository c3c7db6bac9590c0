// The "video" package's operations on the kernel's VIDDevice.
#include "EngineCore/HighLevel/AI/API/Video/AIScriptAPIVideo.h"

#include "EngineCore/HighLevel/Graphics/PixelMaps/GFXPixelMap.h"
#include "EngineCore/HighLevel/Video/VIDDevice.h"
#include "EngineCore/Kernel/Kernel.h"
#include "EngineCore/Kernel/ResourceFactory.h"
#include "EngineCore/LowLevel/Core/Strings/String.h"

namespace Velmora {
namespace EngineCore {

namespace {
// Carries out the video package's calls on the capture device, which is looked up from the kernel
// anew in each operation, so no pointer is kept between calls. Every operation copes with a null
// device by returning a neutral value or doing nothing. Sizes and rates are clamped before they
// are narrowed to the device's integer types, and starting a capture first resolves a pixel map by
// name.
VIDDevice* Device() { return Kernel::GetInstance()->GetVIDDevice(); }

// value held to 0..most, truncated toward zero; NaN gives 0.
u32 Limited(float value, float most) {
    // Written as a negation because comparisons with NaN are false: testing value <= 0 would let
    // NaN reach the cast, whose result is then undefined.
    if (!(value > 0.0f)) return 0;
    // With most at 1024, 640.9 gives 640 and 5000 gives 1024.
    return static_cast<u32>(value > most ? most : value);
}

u32 CaptureSide(bool width) {
    VIDDevice* device = Device();
    u16 w = 0, h = 0;
    // A failed size query gives 0, the same as having no device.
    if (!device || !device->CaptureGetImageSize(w, h)) return 0;
    return width ? w : h;
}
}  // namespace

u32 AIScriptAPIVideo::GetCaptureDeviceCount() {
    const VIDDevice* device = Device();
    return device ? device->GetCaps()->iDeviceCount : 0;
}

const char* AIScriptAPIVideo::GetCaptureDeviceNameAt(u32 index) {
    const VIDDevice* device = Device();
    // The cast wraps: index 257 asks for device 1.
    const char* name = device ? device->GetDeviceName(static_cast<u8>(index)) : nullptr;
    // Callers get an empty text instead of null.
    return name ? name : "";
}

void AIScriptAPIVideo::SetActiveCaptureDevice(u32 index) {
    if (VIDDevice* device = Device()) device->CaptureSetDesiredDevice(static_cast<u8>(index));
}

bool AIScriptAPIVideo::StartCaptureToPixelMap(StringView name) {
    VIDDevice* device = Device();
    ResourceFactory* factory = Kernel::GetInstance()->GetResourceFactory();
    if (!device || !factory) return false;
    // This gives a reference that must be released below.
    Resource* resource = factory->GetResource(Resource::kTypePixelMap, String(name.GetText()), String(), false);
    if (!resource) return false;
    // The device keeps a reference of its own.
    const bool started =
        resource->GetType() == Resource::kTypePixelMap && device->CaptureToPixelMapStart(static_cast<GFXPixelMap*>(resource));
    // Released after the start, on success and failure alike, and also when the type check has
    // kept the cast from being made.
    resource->Release();
    return started;
}

void AIScriptAPIVideo::StopCapture() {
    if (VIDDevice* device = Device()) device->CaptureToPixelMapStop();
}

u32 AIScriptAPIVideo::GetCaptureWidth() { return CaptureSide(true); }
u32 AIScriptAPIVideo::GetCaptureHeight() { return CaptureSide(false); }

bool AIScriptAPIVideo::GetCaptureHorizontalFlip() {
    const VIDDevice* device = Device();
    return device && device->CaptureGetHorizontalFlip();
}

void AIScriptAPIVideo::SetCaptureWidth(float width) {
    // The limit is applied before the cast, so a large number cannot wrap within 16 bits.
    if (VIDDevice* device = Device()) device->CaptureSetDesiredWidth(static_cast<u16>(Limited(width, kMostCaptureSide)));
}

void AIScriptAPIVideo::SetCaptureHeight(float height) {
    if (VIDDevice* device = Device())
        device->CaptureSetDesiredHeight(static_cast<u16>(Limited(height, kMostCaptureSide)));
}

void AIScriptAPIVideo::SetCaptureRate(float rate) {
    // A rate of 29.97 becomes 29; the limit of 60 fits in 8 bits.
    if (VIDDevice* device = Device()) device->CaptureSetDesiredRate(static_cast<u8>(Limited(rate, kMostCaptureRate)));
}

void AIScriptAPIVideo::SetCaptureHorizontalFlip(bool flip) {
    if (VIDDevice* device = Device()) device->CaptureSetHorizontalFlip(flip);
}

}  // namespace EngineCore
}  // namespace Velmora
