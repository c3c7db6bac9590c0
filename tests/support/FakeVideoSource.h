// A camera that tests drive: found and started on demand, frames handed over when the test (or a
// thread of its own) delivers them. Installed in place of the V4L2 cameras for one scope.
#pragma once

#include <cstdint>
#include <cstdio>
#include <cstring>
#include <string>

#include "Platform/Linux/LinuxVideoCapture.h"

namespace Velmora {
namespace Test {

namespace Glue = Platform::Linux;

class FakeVideoSource : public Glue::VideoFrameSource {
public:
    FakeVideoSource() { Glue::VideoCapture_SetFrameSource(this); }
    ~FakeVideoSource() override {
        Glue::VideoCapture_InternalCaptureStop();
        Glue::VideoCapture_SetFrameSource(nullptr);
    }

    bool FindDevice(char* name, unsigned capacity) override {
        if (!bPresent) return false;
        std::snprintf(name, capacity, "%s", sName.c_str());
        return true;
    }
    bool Start(uint16_t width, uint16_t height, uint8_t rate, Glue::VideoFrameOutput* output) override {
        if (!bPresent || bBusy) return false;
        ++iStarts;
        iWidth = width;
        iHeight = height;
        iRate = rate;
        pOutput = output;
        return true;
    }
    void Stop() override { pOutput = nullptr; }

    bool IsRunning() const { return pOutput != nullptr; }
    void Deliver(Glue::VideoFrame frame) {
        if (pOutput) pOutput->SwapFrame(frame);
    }

    std::string sName = "Test Camera";
    bool bPresent = true;
    bool bBusy = false;
    int iStarts = 0;
    uint16_t iWidth = 0;
    uint16_t iHeight = 0;
    uint8_t iRate = 0;
    Glue::VideoFrameOutput* pOutput = nullptr;
};

// The bytes of one pixel of colour (r, g, b, a) in a frame format.
inline void PutVideoPixel(uint32_t format, unsigned char* out, unsigned char r, unsigned char g, unsigned char b,
                          unsigned char a) {
    if (format == Glue::kVideoFrameFormatBGRA32) {
        out[0] = b, out[1] = g, out[2] = r, out[3] = a;
    } else if (format == Glue::kVideoFrameFormatARGB32) {
        out[0] = a, out[1] = r, out[2] = g, out[3] = b;
    } else {
        out[0] = r, out[1] = g, out[2] = b;
    }
}

inline uint32_t VideoPixelSize(uint32_t format) { return format == Glue::kVideoFrameFormatRGB24 ? 3 : 4; }

// A frame of opaque blue with a red top-left pixel; rows padded by padding bytes.
inline Glue::VideoFrame RedCornerFrame(uint32_t format, uint16_t width, uint16_t height, uint32_t padding = 0) {
    Glue::VideoFrame frame;
    frame.iFormat = format;
    frame.iWidth = width;
    frame.iHeight = height;
    const uint32_t size = format == Glue::kVideoFrameFormatRGB24 || format == Glue::kVideoFrameFormatARGB32 ||
                                  format == Glue::kVideoFrameFormatBGRA32
                              ? VideoPixelSize(format)
                              : 2;
    frame.iBytesPerRow = width * size + padding;
    frame.aBytes.assign(static_cast<size_t>(frame.iBytesPerRow) * height, 0xEE);
    for (uint32_t y = 0; y < height; ++y) {
        for (uint32_t x = 0; x < width; ++x) {
            unsigned char* pixel = frame.aBytes.data() + y * frame.iBytesPerRow + x * size;
            if (size == 2) continue;
            if (x == 0 && y == 0)
                PutVideoPixel(format, pixel, 255, 0, 0, 200);
            else
                PutVideoPixel(format, pixel, 0, 0, 255, 255);
        }
    }
    return frame;
}

}  // namespace Test
}  // namespace Velmora
