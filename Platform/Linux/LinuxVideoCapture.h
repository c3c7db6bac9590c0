// The camera end of video capture, in plain types for the video device. A frame source delivers
// frames on its own thread; the output keeps only the latest one, exchanged under its lock, and
// the main thread copies it out as 4-byte pixels, bottom row first, mirrored on request. There is
// one capture per process; its source is the first V4L2 camera unless a test puts its own in place.
#pragma once

#include <cstdint>
#include <mutex>
#include <vector>

namespace Velmora {
namespace Platform {
namespace Linux {

// The byte layouts a frame may have.
enum VideoFrameFormat : uint32_t {
    // Red, green, blue.
    kVideoFrameFormatRGB24 = 24,
    // Alpha, red, green, blue.
    kVideoFrameFormatARGB32 = 32,
    // Blue, green, red, alpha (the four characters 'BGRA').
    kVideoFrameFormatBGRA32 = 0x42475241u
};

// One picture: rows top first, iBytesPerRow apart (at least the bytes of iWidth pixels).
struct VideoFrame {
    std::vector<unsigned char> aBytes;
    uint32_t iFormat = 0;
    uint32_t iBytesPerRow = 0;
    uint16_t iWidth = 0;
    uint16_t iHeight = 0;
};

// Where a running source hands its frames: the latest one only.
class VideoFrameOutput {
public:
    // Capture thread: exchanges the frame with the current one under the lock (no pixel is
    // copied); the caller gets the previous frame back to fill again, empty at first.
    void SwapFrame(VideoFrame& frame);
    // Main thread, under the lock: the current frame as rows of maxWidth 4-byte pixels (red,
    // green, blue, alpha), destination row y being source row height - 1 - y, each row right to
    // left when flip is set. False, the buffer untouched, without a frame, for a frame of an
    // unknown format or wider or taller than maxWidth x maxHeight, or one whose bytes are short.
    bool CopyCurrentFrame(unsigned char* buffer, uint16_t maxWidth, uint16_t maxHeight, bool flip);

private:
    std::mutex oMutex;
    VideoFrame oCurrent;
};

// A camera: finds it, and delivers its frames on a thread of its own while it runs.
class VideoFrameSource {
public:
    virtual ~VideoFrameSource() = default;
    // The first camera and its name; false when there is none.
    virtual bool FindDevice(char* name, unsigned capacity) = 0;
    // Opens the camera for frames of width x height at rate frames a second (0: the camera's
    // own), and starts handing them to output. False, nothing left open, when there is no camera,
    // it cannot be opened or another program uses it, or it refuses the size.
    virtual bool Start(uint16_t width, uint16_t height, uint8_t rate, VideoFrameOutput* output) = 0;
    // Ends the delivery (output gets no frame once this returns) and closes the camera.
    virtual void Stop() = 0;
};

// Bytes of one device name, its terminating zero included.
constexpr unsigned kVideoDeviceNameSize = 256;

// Puts a source in place of the V4L2 cameras; null brings them back. Only while no capture runs.
void VideoCapture_SetFrameSource(VideoFrameSource* source);

// The devices: the first camera, listed (count 1, its name at names[0..255]) only when its name
// is plain ASCII. True when one was listed.
bool VideoCapture_DetectCaptureDevices(unsigned char* count, char* names);
// Starts the capture at that size and rate; the device number is not used (the first camera is
// always taken). True at once, changing nothing, while a capture runs.
bool VideoCapture_InternalCaptureStart(unsigned char device, uint16_t width, uint16_t height, unsigned char rate);
// Stops the capture; nothing without one.
void VideoCapture_InternalCaptureStop();
// The size asked for at the start while the capture runs (and both sides are above 0); otherwise
// 0 x 0 and false.
bool VideoCapture_CaptureGetImageSize(uint16_t* width, uint16_t* height);
// The latest frame into buffer (rows of the requested width), as VideoFrameOutput copies it;
// false without a capture or a frame.
bool VideoCapture_CaptureGetImageData(unsigned char* buffer, bool flip);

}  // namespace Linux
}  // namespace Platform
}  // namespace Velmora
