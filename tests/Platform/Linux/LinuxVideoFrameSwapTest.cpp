// The latest frame exchanged by a capture thread while the main thread copies it out; also run
// under ThreadSanitizer.
#include <gtest/gtest.h>

#include <atomic>
#include <thread>
#include <vector>

#include "Platform/Linux/LinuxVideoCapture.h"

namespace Velmora {
namespace Platform {
namespace Linux {
namespace {

// Every copy is one whole frame (all its pixels from the same delivery), and frames never go
// back in time.
TEST(VideoFrameSwap, CopiesSeeWholeFramesInOrderWhileAThreadDelivers) {
    constexpr uint16_t kWidth = 32, kHeight = 16;
    constexpr int kFrames = 2000;
    VideoFrameOutput output;
    std::atomic<bool> done(false);
    std::thread producer([&] {
        VideoFrame frame;
        for (int i = 1; i <= kFrames; ++i) {
            frame.iFormat = kVideoFrameFormatRGB24;
            frame.iWidth = kWidth;
            frame.iHeight = kHeight;
            frame.iBytesPerRow = kWidth * 3;
            frame.aBytes.assign(kWidth * kHeight * 3, static_cast<unsigned char>(i % 250 + 1));
            frame.aBytes[0] = static_cast<unsigned char>(i >> 8);
            frame.aBytes[1] = static_cast<unsigned char>(i & 0xFF);
            output.SwapFrame(frame);
        }
        done.store(true);
    });
    std::vector<unsigned char> image(kWidth * kHeight * 4);
    int last = 0, copies = 0;
    while (!done.load() || copies == 0) {
        if (!output.CopyCurrentFrame(image.data(), kWidth, kHeight, false)) continue;
        ++copies;
        // The frame's top-left pixel is the first pixel of the last row.
        const unsigned char* first = image.data() + (kHeight - 1) * kWidth * 4;
        const int number = first[0] << 8 | first[1];
        ASSERT_GE(number, last);
        last = number;
        const unsigned char fill = static_cast<unsigned char>(number % 250 + 1);
        for (size_t i = 0; i < image.size(); i += 4) {
            if (image.data() + i == first) continue;
            ASSERT_EQ(image[i], fill) << "pixel " << i / 4 << " of frame " << number;
        }
    }
    producer.join();
    ASSERT_TRUE(output.CopyCurrentFrame(image.data(), kWidth, kHeight, true));
    const unsigned char* last_row = image.data() + (kHeight - 1) * kWidth * 4;
    // Mirrored, the top-left pixel is the last one of the last row.
    EXPECT_EQ((last_row[(kWidth - 1) * 4] << 8) | last_row[(kWidth - 1) * 4 + 1], kFrames);
    EXPECT_GT(copies, 0);
}

}  // namespace
}  // namespace Linux
}  // namespace Platform
}  // namespace Velmora
