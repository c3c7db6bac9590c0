// The process's one capture: its source, the output that keeps the latest frame, and the size
// asked for. These globals are touched only on the main thread.
#include "Platform/Linux/LinuxVideoCapture.h"

#include <cstring>
#include <memory>

#include "Platform/Linux/LinuxV4L2Source.h"

namespace Velmora {
namespace Platform {
namespace Linux {

namespace {

// Runs the single capture and turns its latest frame into 4-byte pixels for the caller. A start
// records its source and output only once the source has started, so a failed one leaves these
// globals as they were. Frames enter through SwapFrame and leave through CopyCurrentFrame, both
// under the output's mutex. The source holds a plain pointer to the output, so it has to stop
// before the output is freed.
VideoFrameSource* pFrameSource = nullptr;
// Not owned; null means that no capture runs.
VideoFrameSource* pCaptureSource = nullptr;
std::unique_ptr<VideoFrameOutput> pCaptureOutput;
uint16_t iCaptureWidth = 0;
uint16_t iCaptureHeight = 0;

VideoFrameSource* Source() {
    // Built on the first call, after pCaptureOutput, so at exit it is destroyed and its thread
    // joined before that output goes.
    static V4L2Source cameras;
    return pFrameSource ? pFrameSource : &cameras;
}

// Source pixel to red, green, blue, alpha.
void ConvertPixel(uint32_t format, const unsigned char* s, unsigned char* d) {
    // Bytes 10 20 30 40 become 30 20 10 40 from BGRA and 20 30 40 10 from ARGB. RGB24 has no
    // alpha, so it gets 255.
    switch (format) {
        case kVideoFrameFormatBGRA32:
            d[0] = s[2], d[1] = s[1], d[2] = s[0], d[3] = s[3];
            break;
        case kVideoFrameFormatARGB32:
            d[0] = s[1], d[1] = s[2], d[2] = s[3], d[3] = s[0];
            break;
        default:
            d[0] = s[0], d[1] = s[1], d[2] = s[2], d[3] = 255;
            break;
    }
}

}  // namespace

void VideoFrameOutput::SwapFrame(VideoFrame& frame) {
    std::lock_guard<std::mutex> lock(oMutex);
    std::swap(oCurrent, frame);
}

bool VideoFrameOutput::CopyCurrentFrame(unsigned char* buffer, uint16_t maxWidth, uint16_t maxHeight, bool flip) {
    std::lock_guard<std::mutex> lock(oMutex);
    const VideoFrame& frame = oCurrent;
    uint32_t pixelSize = 0;
    if (frame.iFormat == kVideoFrameFormatBGRA32 || frame.iFormat == kVideoFrameFormatARGB32)
        pixelSize = 4;
    else if (frame.iFormat == kVideoFrameFormatRGB24)
        pixelSize = 3;
    // The initial empty frame has format 0, hence pixel size 0, and ends here.
    if (!buffer || pixelSize == 0 || frame.iWidth == 0 || frame.iHeight == 0) return false;
    if (frame.iWidth > maxWidth || frame.iHeight > maxHeight) return false;
    if (frame.iBytesPerRow < frame.iWidth * pixelSize) return false;
    // The last row needs no padding: 3 x 2 RGB24 pixels with rows 12 bytes apart need 12 + 9 = 21
    // bytes.
    if (frame.aBytes.size() < static_cast<size_t>(frame.iBytesPerRow) * (frame.iHeight - 1) + frame.iWidth * pixelSize)
        return false;
    // Rows are spaced by maxWidth, not the frame's width; a narrower frame leaves the rest of each
    // row untouched.
    const size_t pitch = static_cast<size_t>(maxWidth) * 4;
    for (uint32_t y = 0; y < frame.iHeight; ++y) {
        const unsigned char* row =
            frame.aBytes.data() + static_cast<size_t>(frame.iBytesPerRow) * (frame.iHeight - 1 - y);
        unsigned char* out = buffer + pitch * y;
        for (uint32_t x = 0; x < frame.iWidth; ++x) {
            // With a width of 4, flip maps columns 0, 1, 2, 3 to 3, 2, 1, 0.
            const uint32_t column = flip ? frame.iWidth - 1 - x : x;
            ConvertPixel(frame.iFormat, row + column * pixelSize, out + x * 4);
        }
    }
    return true;
}

void VideoCapture_SetFrameSource(VideoFrameSource* source) {
    // Ignored during a capture. The pointer is kept, so the source must outlive its use.
    if (!pCaptureSource) pFrameSource = source;
}

bool VideoCapture_DetectCaptureDevices(unsigned char* count, char* names) {
    *count = 0;
    // Zeroed because all 256 bytes are copied to names, not just the text.
    char name[kVideoDeviceNameSize] = {};
    if (!Source()->FindDevice(name, sizeof(name))) return false;
    name[sizeof(name) - 1] = 0;
    for (const char* c = name; *c; ++c) {
        if (static_cast<unsigned char>(*c) > 127) return false;
    }
    std::memcpy(names, name, sizeof(name));
    *count = 1;
    return true;
}

bool VideoCapture_InternalCaptureStart(unsigned char, uint16_t width, uint16_t height, unsigned char rate) {
    if (pCaptureSource) return true;
    std::unique_ptr<VideoFrameOutput> output(new VideoFrameOutput());
    VideoFrameSource* source = Source();
    if (!source->Start(width, height, rate, output.get())) return false;
    pCaptureSource = source;
    // The reader may already be delivering; moving the pointer leaves the output at the same
    // address.
    pCaptureOutput = std::move(output);
    iCaptureWidth = width;
    iCaptureHeight = height;
    return true;
}

void VideoCapture_InternalCaptureStop() {
    if (!pCaptureSource) return;
    // Once this returns no thread uses the output, so it can be freed below.
    pCaptureSource->Stop();
    pCaptureSource = nullptr;
    pCaptureOutput.reset();
    iCaptureWidth = 0;
    iCaptureHeight = 0;
}

bool VideoCapture_CaptureGetImageSize(uint16_t* width, uint16_t* height) {
    if (pCaptureSource && pCaptureOutput && iCaptureWidth > 0 && iCaptureHeight > 0) {
        *width = iCaptureWidth;
        *height = iCaptureHeight;
        return true;
    }
    *width = 0;
    *height = 0;
    return false;
}

bool VideoCapture_CaptureGetImageData(unsigned char* buffer, bool flip) {
    if (!pCaptureOutput) return false;
    return pCaptureOutput->CopyCurrentFrame(buffer, iCaptureWidth, iCaptureHeight, flip);
}

}  // namespace Linux
}  // namespace Platform
}  // namespace Velmora
