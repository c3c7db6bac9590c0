// The video device's front to the camera glue: starts and stops the capture, and copies the
// latest frame out under its frame lock with the horizontal flip it was given. Frames arrive on the
// glue's own thread, so the worker of this thread object is never started. The static pixel
// converters turn camera pixel formats into RGB bytes.
#pragma once

#include "EngineCore/LowLevel/Core/Threads/Thread.h"

namespace Velmora {
namespace EngineCore {

class VIDDeviceThread : public Thread {
public:
    // Host hooks of other platforms: kept, never called here.
    typedef bool (*ExternalCaptureStartCallback)(int device, int width, int height, int rate, void* user);
    typedef void (*ExternalCaptureStopCallback)(int device, void* user);

    // Named "VIDDeviceThread"; not capturing, the copy flipped.
    VIDDeviceThread();
    // Asks the worker to stop and waits for it.
    ~VIDDeviceThread() override;

    // Starts the glue's capture when none runs; whether a capture runs.
    bool CaptureStart(u8 device, u16 width, u16 height, u8 rate);
    // Stops the glue's capture when one runs.
    void CaptureStop();
    bool IsCapturing() const { return bCapturing; }
    // Whether copies mirror each row.
    void CaptureEnableHorizontalFlip(bool enable) { bHorizontalFlip = enable; }
    bool GetHorizontalFlip() const { return bHorizontalFlip; }
    // The frame size asked for while capturing; 0 x 0 and false otherwise.
    bool CaptureGetImageSize(u16& width, u16& height);
    // The latest frame as rows of the requested width of R, G, B, A bytes, bottom row first; false
    // without a frame (the buffer is left as it was).
    bool CaptureGetImageData(u8* buffer);
    void Lock() { oFrameMutex.Lock(); }
    void Unlock() { oFrameMutex.Unlock(); }

    void SetExternalCaptureStartCallback(ExternalCaptureStartCallback callback, void* user) {
        pExternalStart = callback;
        pExternalStartUser = user;
    }
    void SetExternalCaptureStopCallback(ExternalCaptureStopCallback callback, void* user) {
        pExternalStop = callback;
        pExternalStopUser = user;
    }
    // Frames pushed by a host: not taken on this platform.
    void ExternalSetCapturedImage(u8, const u8*, u16, u16, u16, u16) {}

    // Pixel converters. Each reads sourceSize bytes of rows of width pixels and writes the pixels
    // one after the other in the order the flags choose: both, the source from its last pixel to
    // its first; vertical only, the rows from last to first, each left to right; none, first to
    // last; horizontal only, the rows first to last, each right to left.
    // YUY2: nothing.
    static void YUY2ToRGB24(const u8* source, u32 sourceSize, u8* destination, bool horizontalFlip, bool verticalFlip,
                            int width);
    // Y0 U Y1 V to two pixels of R, G, B and an untouched fourth byte (BT.601 video range); only
    // with the vertical flip. Reversed whole, each pair's second pixel comes first.
    static void YUY2ToRGBA32(const u8* source, u32 sourceSize, u8* destination, bool horizontalFlip, bool verticalFlip,
                             int width);
    // Little-endian 5-6-5 to R, G, B (3 bytes, or 4 with the fourth untouched).
    static void RGB16ToRGB24(const u8* source, u32 sourceSize, u8* destination, bool horizontalFlip, bool verticalFlip,
                             int width);
    static void RGB16ToRGBA32(const u8* source, u32 sourceSize, u8* destination, bool horizontalFlip, bool verticalFlip,
                              int width);
    // Three bytes reversed (3 bytes, or 4 with the fourth untouched).
    static void RGB24ToRGB24(const u8* source, u32 sourceSize, u8* destination, bool horizontalFlip, bool verticalFlip,
                             int width);
    static void RGB24ToRGB32(const u8* source, u32 sourceSize, u8* destination, bool horizontalFlip, bool verticalFlip,
                             int width);

protected:
    // Sleeps by tenths of a second, pausing on request, until asked to stop.
    int Run() override;

private:
    bool InternalCaptureStart(u8 device, u16 width, u16 height, u8 rate);
    void InternalCaptureStop();

    Thread::Mutex oFrameMutex;
    bool bCapturing;
    bool bHorizontalFlip;
    ExternalCaptureStartCallback pExternalStart;
    void* pExternalStartUser;
    ExternalCaptureStopCallback pExternalStop;
    void* pExternalStopUser;
};

}  // namespace EngineCore
}  // namespace Velmora
