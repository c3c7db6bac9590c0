// The operations of the "video" package, free of Lua so that its script and native bindings share
// them: the camera list, the capture request (device, size, rate, mirror) and the capture into a
// pixel map, all on the kernel's video capture device. Without that device every answer is the
// default (0, "", false) and the setters do nothing.
#pragma once

#include "EngineCore/LowLevel/Core/Strings/StringView.h"
#include "EngineCore/LowLevel/Core/Types.h"

namespace Velmora {
namespace EngineCore {

class AIScriptAPIVideo {
public:
    static constexpr float kMostCaptureSide = 1024.0f;
    static constexpr float kMostCaptureRate = 60.0f;

    static u32 GetCaptureDeviceCount();
    // The name of the camera at the index's low 8 bits; "" at or past the count.
    static const char* GetCaptureDeviceNameAt(u32 index);
    // The index's low 8 bits; the device ignores it while capturing.
    static void SetActiveCaptureDevice(u32 index);
    // The pixel map resource of that name as given (loaded when needed) becomes the capture's
    // target; false when there is none or the capture does not start.
    static bool StartCaptureToPixelMap(StringView name);
    static void StopCapture();
    // The size the running capture asked for; 0 while none runs.
    static u32 GetCaptureWidth();
    static u32 GetCaptureHeight();
    static bool GetCaptureHorizontalFlip();
    // Held to 0..1024 (NaN reads 0), then truncated; they apply at the next start.
    static void SetCaptureWidth(float width);
    static void SetCaptureHeight(float height);
    // Held to 0..60, then truncated; the device takes 0 as 1.
    static void SetCaptureRate(float rate);
    static void SetCaptureHorizontalFlip(bool flip);
};

}  // namespace EngineCore
}  // namespace Velmora
