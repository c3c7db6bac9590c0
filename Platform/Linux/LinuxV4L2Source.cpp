// Video4Linux cameras through libv4l2, which converts whatever the camera gives to RGB24 and
// emulates read() over the driver's streaming buffers.
#include "Platform/Linux/LinuxV4L2Source.h"

#include <errno.h>
#include <fcntl.h>
#include <libv4l2.h>
#include <linux/videodev2.h>
#include <poll.h>
#include <unistd.h>

#include <cstdio>
#include <cstring>

namespace Velmora {
namespace Platform {
namespace Linux {

namespace {

// Scans for the first usable camera, negotiates RGB24 with it and passes its frames to an output
// from a reader thread. FindDevice and Start share the same scan, so both settle on the same
// camera while the device nodes stay unchanged. Start gives the reader the negotiated layout by
// value, leaving the device descriptor and the stop flag as the state both threads use. Stop joins
// the reader before it closes the descriptor.
constexpr int kMostDevices = 64;

// A request interrupted by a signal is repeated, so callers see -1 only for other errors.
int Control(int device, unsigned long request, void* argument) {
    int result;
    do {
        result = v4l2_ioctl(device, request, argument);
    } while (result == -1 && errno == EINTR);
    return result;
}

// The first device node that opens as a video capture device, with its capabilities; -1 when none.
int OpenFirstCamera(v4l2_capability& capability) {
    // Node numbers may have gaps, so a missing or unopenable node is skipped rather than ending
    // the scan.
    for (int i = 0; i < kMostDevices; ++i) {
        char path[32];
        std::snprintf(path, sizeof(path), "/dev/video%d", i);
        if (access(path, F_OK) != 0) continue;
        // Non-blocking, so that a read without a frame returns EAGAIN and the reader can look at
        // its stop flag.
        const int device = v4l2_open(path, O_RDWR | O_NONBLOCK | O_CLOEXEC);
        if (device < 0) continue;
        std::memset(&capability, 0, sizeof(capability));
        if (Control(device, VIDIOC_QUERYCAP, &capability) == 0) {
            // The capabilities field covers the whole device, device_caps just this node; a
            // camera's metadata node is therefore passed over.
            const uint32_t caps =
                (capability.capabilities & V4L2_CAP_DEVICE_CAPS) ? capability.device_caps : capability.capabilities;
            if (caps & V4L2_CAP_VIDEO_CAPTURE) return device;
        }
        v4l2_close(device);
    }
    return -1;
}

}  // namespace

bool V4L2Source::FindDevice(char* name, unsigned capacity) {
    v4l2_capability capability;
    const int device = OpenFirstCamera(capability);
    if (device < 0) return false;
    v4l2_close(device);
    if (capacity == 0) return true;
    // The precision bounds the read to the card field even if it had no terminating zero.
    std::snprintf(name, capacity, "%.*s", static_cast<int>(sizeof(capability.card)),
                  reinterpret_cast<const char*>(capability.card));
    return true;
}

bool V4L2Source::Start(uint16_t width, uint16_t height, uint8_t rate, VideoFrameOutput* output) {
    // A reader still running must be joined first: assigning to a joinable std::thread ends the
    // process.
    Stop();
    v4l2_capability capability;
    const int device = OpenFirstCamera(capability);
    if (device < 0) return false;
    v4l2_format format;
    std::memset(&format, 0, sizeof(format));
    format.type = V4L2_BUF_TYPE_VIDEO_CAPTURE;
    format.fmt.pix.width = width;
    format.fmt.pix.height = height;
    format.fmt.pix.pixelformat = V4L2_PIX_FMT_RGB24;
    format.fmt.pix.field = V4L2_FIELD_NONE;
    // EBUSY here means another program holds the camera.
    if (Control(device, VIDIOC_S_FMT, &format) != 0 || format.fmt.pix.pixelformat != V4L2_PIX_FMT_RGB24 ||
        format.fmt.pix.width == 0 || format.fmt.pix.height == 0 || format.fmt.pix.width > 0xFFFF ||
        format.fmt.pix.height > 0xFFFF) {
        // VIDIOC_S_FMT writes back what the driver settled on, so a size other than the one asked
        // for is accepted. A side above 65535 is refused because frames carry 16-bit sizes.
        v4l2_close(device);
        return false;
    }
    if (rate != 0) {
        v4l2_streamparm parameters;
        std::memset(&parameters, 0, sizeof(parameters));
        parameters.type = V4L2_BUF_TYPE_VIDEO_CAPTURE;
        // The interval is the inverse of the rate: 30 frames a second is 1/30.
        parameters.parm.capture.timeperframe.numerator = 1;
        parameters.parm.capture.timeperframe.denominator = rate;
        // A camera with a fixed rate keeps it.
        Control(device, VIDIOC_S_PARM, &parameters);
    }
    // A row length of 0 is taken as packed rows: 640 pixels give 1920 bytes.
    const uint32_t bytesPerRow = format.fmt.pix.bytesperline ? format.fmt.pix.bytesperline : format.fmt.pix.width * 3;
    uint32_t imageSize = format.fmt.pix.sizeimage;
    if (imageSize < bytesPerRow * format.fmt.pix.height) imageSize = bytesPerRow * format.fmt.pix.height;
    // Both members are set before the thread starts, since it reads them at once; an earlier Stop
    // may have left the flag true.
    iDevice = device;
    bStop.store(false);
    oReader = std::thread(&V4L2Source::ReadFrames, this, output, bytesPerRow, imageSize,
                          static_cast<uint16_t>(format.fmt.pix.width), static_cast<uint16_t>(format.fmt.pix.height));
    return true;
}

void V4L2Source::Stop() {
    if (oReader.joinable()) {
        bStop.store(true);
        // A reader that ended on an error is still joinable and is joined here too.
        oReader.join();
    }
    if (iDevice >= 0) {
        v4l2_close(iDevice);
        iDevice = -1;
    }
}

void V4L2Source::ReadFrames(VideoFrameOutput* output, uint32_t bytesPerRow, uint32_t imageSize, uint16_t width,
                            uint16_t height) {
    VideoFrame frame;
    while (!bStop.load()) {
        // The buffer that came back from the last swap may be empty or of another size.
        frame.aBytes.resize(imageSize);
        const ssize_t read = v4l2_read(iDevice, frame.aBytes.data(), imageSize);
        if (read < 0) {
            // Any other error ends the reader; the descriptor stays open until Stop.
            if (errno != EAGAIN && errno != EINTR) return;
            // Waits a tenth of a second at most, so that a stop is seen soon.
            pollfd wait = {iDevice, POLLIN, 0};
            poll(&wait, 1, 100);
            continue;
        }
        // A short read is dropped, so the output keeps its previous frame.
        if (static_cast<uint32_t>(read) < bytesPerRow * height) continue;
        frame.iFormat = kVideoFrameFormatRGB24;
        frame.iBytesPerRow = bytesPerRow;
        frame.iWidth = width;
        frame.iHeight = height;
        output->SwapFrame(frame);
    }
}

}  // namespace Linux
}  // namespace Platform
}  // namespace Velmora
