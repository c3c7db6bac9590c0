// The video capture device: the image of a camera for two kinds of consumers, the HUD components
// that share one capture texture (counted users) and the one pixel map a script chose, refreshed
// at the capture rate. It keeps the requested device, size, rate and mirror, and the list of
// cameras. The capture runs while at least one consumer exists.
#pragma once

#include "EngineCore/HighLevel/Video/VIDDeviceThread.h"
#include "EngineCore/LowLevel/Core/Threads/Timer.h"

namespace Velmora {
namespace EngineCore {

class GFXPixelMap;
class GFXTexture;

class VIDDevice {
public:
    static constexpr u32 kDeviceNameSize = 256;
    static constexpr u32 kMostDevices = 8;
    // The cameras: the count, then the names, each NUL-terminated in its slot of kDeviceNameSize.
    struct Caps {
        u8 iDeviceCount;
        char aDeviceNames[kDeviceNameSize * kMostDevices];
    };

    // Requests 320 x 240 at 15 frames a second from device 0, mirrored; reads the camera list.
    VIDDevice();
    // Stops the capture.
    ~VIDDevice();
    VIDDevice(const VIDDevice&) = delete;
    VIDDevice& operator=(const VIDDevice&) = delete;

    // Reads the camera list again; true.
    bool Init();
    bool IsInitialized() const { return bInitialized; }
    // Stops the capture, releasing the texture and the pixel map; true.
    bool Shutdown();
    // Drops the pixel map (stopping a capture that no texture user keeps) and brings the requested
    // values back to their defaults (not the mirror). False.
    bool Reset();
    const Caps* GetCaps() const { return &oCaps; }
    // The name of camera index; null beyond the count.
    const char* GetDeviceName(u8 index) const;
    void UpdateCaps();

    // Starts the capture with the requested values when none runs; whether one runs.
    bool CaptureStart();
    // Releases the texture and the pixel map with their buffers, forgets the texture users, and
    // stops the capture.
    void CaptureStop();
    bool IsCapturing() const { return bCapturing; }

    // A HUD component shows the capture: starts it when needed (false when it does not start).
    bool CaptureToTextureAddRef();
    // A HUD component no longer shows it: the last one stops a capture no pixel map keeps.
    void CaptureToTextureRelease();
    u32 GetTextureUserCount() const { return iTextureUsers; }
    // The capture texture with the latest frame uploaded at its origin; null without a capture,
    // users or a frame size. The texture is a power of two above each side of the frame.
    GFXTexture* CaptureGetTexture();

    // Copies the latest frames into the pixel map (one reference held) from now on, starting the
    // capture when needed. False for no map, or when the capture or the map's buffer cannot be had.
    bool CaptureToPixelMapStart(GFXPixelMap* pixelMap);
    // Drops the pixel map; the capture stops when no texture user keeps it.
    void CaptureToPixelMapStop();
    GFXPixelMap* CaptureGetPixelMap() const { return pPixelMap; }

    // The size the camera was asked for while capturing; 0 x 0 and false otherwise.
    bool CaptureGetImageSize(u16& width, u16& height);
    // The latest frame as rows of R, G, B, A bytes, bottom row first; false without one.
    bool CaptureGetImageData(u8* buffer);

    // The requested values apply at the next start.
    void CaptureSetDesiredWidth(u16 width) { iDesiredWidth = width; }
    void CaptureSetDesiredHeight(u16 height) { iDesiredHeight = height; }
    // 0 is taken as 1.
    void CaptureSetDesiredRate(u8 rate) { iDesiredRate = rate == 0 ? 1 : rate; }
    // Ignored while capturing.
    void CaptureSetDesiredDevice(u8 device) {
        if (!bCapturing) iDesiredDevice = device;
    }
    void CaptureSetHorizontalFlip(bool flip);
    u16 CaptureGetDesiredWidth() const { return iDesiredWidth; }
    u16 CaptureGetDesiredHeight() const { return iDesiredHeight; }
    u8 CaptureGetDesiredRate() const { return iDesiredRate; }
    u8 CaptureGetDesiredDevice() const { return iDesiredDevice; }
    bool CaptureGetHorizontalFlip() const { return bHorizontalFlip; }

    // Host entry points of other platforms.
    void SetExternalCaptureStartCallback(VIDDeviceThread::ExternalCaptureStartCallback callback, void* user) {
        oThread.SetExternalCaptureStartCallback(callback, user);
    }
    void SetExternalCaptureStopCallback(VIDDeviceThread::ExternalCaptureStopCallback callback, void* user) {
        oThread.SetExternalCaptureStopCallback(callback, user);
    }
    void ExternalSetCaptureDeviceCount(u8 count) { oCaps.iDeviceCount = count; }
    void ExternalSetCaptureDeviceName(u8 index, const char* name);
    void ExternalSetCapturedImage(u8 device, const u8* pixels, u16 width, u16 height, u16 pitch, u16 format) {
        oThread.ExternalSetCapturedImage(device, pixels, width, height, pitch, format);
    }

    // Once per game frame: the latest frame into the pixel map, at most once per period of the
    // requested rate, when it fits the map.
    bool Update();

private:
    // Keeps a texture of at least the frame's size while the capture runs for texture users;
    // whether one exists.
    bool CaptureCheckTexture();
    void ReleaseTexture();
    void ReleasePixelMap();

    Caps oCaps;
    bool bInitialized;
    bool bCapturing;
    bool bHorizontalFlip;
    VIDDeviceThread oThread;
    u32 iTextureUsers;
    u8* pTextureBuffer;
    GFXTexture* pTexture;
    u8* pPixelMapBuffer;
    GFXPixelMap* pPixelMap;
    Timer oTimer;
    u16 iDesiredWidth;
    u16 iDesiredHeight;
    u8 iDesiredRate;
    u8 iDesiredDevice;
};

}  // namespace EngineCore
}  // namespace Velmora
