// The cameras of Video4Linux: the first /dev/video* capture device that opens, its frames
// converted to 24-bit RGB by libv4l2 and read on a thread of its own.
#pragma once

#include <atomic>
#include <thread>

#include "Platform/Linux/LinuxVideoCapture.h"

namespace Velmora {
namespace Platform {
namespace Linux {

class V4L2Source : public VideoFrameSource {
public:
    ~V4L2Source() override { Stop(); }
    // The name is the driver's card name.
    bool FindDevice(char* name, unsigned capacity) override;
    // A camera busy with another program (EBUSY) or without the size refuses the start.
    bool Start(uint16_t width, uint16_t height, uint8_t rate, VideoFrameOutput* output) override;
    void Stop() override;

private:
    void ReadFrames(VideoFrameOutput* output, uint32_t bytesPerRow, uint32_t imageSize, uint16_t width,
                    uint16_t height);

    int iDevice = -1;
    std::atomic<bool> bStop{false};
    std::thread oReader;
};

}  // namespace Linux
}  // namespace Platform
}  // namespace Velmora
