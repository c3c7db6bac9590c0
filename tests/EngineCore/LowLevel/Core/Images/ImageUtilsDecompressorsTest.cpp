/*
 * Checks the worker threads that decode JPEG and TGA images. A worker gets a counted copy of the
 * file and a counted output block, is started, and leaves its pixels in pOutput. The two JPG
 * subclasses wrap Run, one to record the thread and the result, the other to hold the decode back.
 * Tests must fill, start, wait and only then read, because the worker writes pOutput and the
 * recorded fields while it runs.
 */
#include <gtest/gtest.h>
#include <unistd.h>

#include <atomic>
#include <cstring>
#include <vector>

#include "EngineCore/LowLevel/Core/Images/ImageUtils.h"
#include "EngineCore/LowLevel/Core/Memory/Memory.h"

using namespace Velmora::EngineCore;
using Bytes = std::vector<u8>;

namespace {

const char* const kTestPath = "tests/ImageUtilsDecompressorsTest";

Bytes Picture(u32 width, u32 height) {
    Bytes pixels(static_cast<size_t>(width) * height * 3);
    for (u32 y = 0; y < height; ++y)
        for (u32 x = 0; x < width; ++x) {
            u8* p = &pixels[(static_cast<size_t>(y) * width + x) * 3];
            // Red and green are ramps, blue is a pattern that wraps modulo 256: x = 37, y = 0
            // gives 259, stored as 3. With width 200 the last red is 199 * 255 / 200 = 253.
            p[0] = u8(x * 255 / width), p[1] = u8(y * 255 / height), p[2] = u8((x ^ y) * 7);
        }
    return pixels;
}

Bytes EncodeJPEG(u32 width, u32 height) {
    const Bytes pixels = Picture(width, height);
    Bytes jpeg(pixels.size());
    // size goes in as the capacity of the buffer and comes back as the encoded length, so the
    // resize below trims the unused tail.
    u32 size = static_cast<u32>(jpeg.size());
    EXPECT_TRUE(ImageUtils::CompressJPG(width, height, 3, pixels.data(), jpeg.data(), size, 90, false));
    jpeg.resize(size);
    return jpeg;
}

// Hands the worker its counted blocks, as the texture loader does.
void Fill(ImageUtils::ImageDecompressor& worker, const Bytes& file, u32 width, u32 height) {
    ASSERT_TRUE(AllocArray(worker.pInput, static_cast<u32>(file.size()), false, kTestPath, __LINE__,
                           Memory::kCategoryTextures));
    std::memcpy(worker.pInput, file.data(), file.size());
    worker.iInputSize = static_cast<u32>(file.size());
    worker.iWidth = width;
    worker.iHeight = height;
    // A failed ASSERT returns from Fill only; the calling test goes on with a partly filled
    // worker.
    ASSERT_TRUE(AllocArray(worker.pOutput, width * height * 3, false, kTestPath, __LINE__, Memory::kCategoryTextures));
}

void WaitUntilStopped(const Thread& worker) {
    while (worker.IsRunning()) usleep(1000);
}

// Records the thread its decode ran on. The test waits for it to stop before destroying it.
class ObservedJPGDecompressor : public ImageUtils::JPGDecompressor {
public:
    int Run() override {
        pThread = Thread::GetCallingThreadID();
        iResult = JPGDecompressor::Run();
        return iResult;
    }
    void* pThread = nullptr;
    // -1 is neither of the results the tests expect (0 and 1), so a Run that never finished can be
    // told apart.
    int iResult = -1;
};

// Holds its decode until the test opens the gate, so that it is surely running when looked at. The
// gate lives outside the worker: the decode may still be waiting on it while the worker is destroyed.
std::atomic<bool> gJPGDecodeGateOpen{false};

class GatedJPGDecompressor : public ImageUtils::JPGDecompressor {
public:
    int Run() override {
        while (!gJPGDecodeGateOpen.load()) usleep(1000);
        return JPGDecompressor::Run();
    }
};

TEST(ImageUtilsDecompressors, JPGDecompressorDecodesOnItsOwnThread) {
    const Bytes jpeg = EncodeJPEG(200, 120);
    // 256 x 128 differs from the encoded 200 x 120, so the comparison covers rescaling too. The
    // expected pixels come from a direct call on the test's own thread.
    Bytes expected(256 * 128 * 3);
    ASSERT_TRUE(ImageUtils::DecompressJPG(jpeg.data(), static_cast<u32>(jpeg.size()), 256, 128, expected.data()));

    ObservedJPGDecompressor worker;
    EXPECT_STREQ(worker.GetName(), "JPGDecompressorThread");
    EXPECT_EQ(worker.GetProcessor(), 4u);
    Fill(worker, jpeg, 256, 128);
    ASSERT_TRUE(worker.Start());
    WaitUntilStopped(worker);
    EXPECT_NE(worker.pThread, nullptr);
    EXPECT_NE(worker.pThread, Thread::GetCallingThreadID());
    EXPECT_EQ(worker.iResult, 0);
    EXPECT_EQ(Bytes(worker.pOutput, worker.pOutput + expected.size()), expected);
}

TEST(ImageUtilsDecompressors, DestroyingARunningWorkerWaitsAndFreesItsBlocks) {
    const Bytes jpeg = EncodeJPEG(1024, 1024);
    // Counted before the worker itself is allocated, so the final comparison covers the worker as
    // well as its input and output blocks.
    const u32 count = Memory::GetAllocCount();
    GatedJPGDecompressor* worker = nullptr;
    ASSERT_TRUE(Alloc(worker, true, kTestPath, __LINE__, Memory::kCategoryTextures));
    Fill(*worker, jpeg, 1024, 1024);
    // The gate must be closed before Start, or the decode could end before IsRunning is looked at.
    gJPGDecodeGateOpen = false;
    ASSERT_TRUE(worker->Start());
    EXPECT_TRUE(worker->IsRunning());
    // Must come before Free, which waits for the thread: with the gate still closed that wait
    // would not end.
    gJPGDecodeGateOpen = true;
    Free(worker);  // the decode writes pOutput until it ends: freeing earlier would be caught by ASan
    EXPECT_EQ(Thread::GetRunningThreadCount(), 0u);
    EXPECT_EQ(Memory::GetAllocCount(), count);
}

TEST(ImageUtilsDecompressors, CorruptInputAndEmptyWorkers) {
    Bytes jpeg = EncodeJPEG(64, 64);
    jpeg.resize(jpeg.size() / 2);
    ImageUtils::JPGDecompressor direct;
    Fill(direct, jpeg, 64, 64);
    // Run called directly decodes on the calling thread and reports failure as 1; the threaded
    // case below must give the same result.
    EXPECT_EQ(direct.Run(), 1);

    ObservedJPGDecompressor threaded;
    Fill(threaded, jpeg, 64, 64);
    ASSERT_TRUE(threaded.Start());
    WaitUntilStopped(threaded);
    EXPECT_EQ(threaded.iResult, 1);

    // Never filled: nothing to free, and Run fails without touching memory.
    const u32 count = Memory::GetAllocCount();
    {
        ImageUtils::JPGDecompressor jpegWorker;
        ImageUtils::TGADecompressor tgaWorker;
        EXPECT_EQ(jpegWorker.Run(), 1);
        EXPECT_EQ(tgaWorker.Run(), 1);
    }
    EXPECT_EQ(Memory::GetAllocCount(), count);
}

TEST(ImageUtilsDecompressors, TGADecompressor) {
    const Bytes pixels = Picture(31, 17);
    // Room for an 18-byte header and 4 bytes per pixel: 18 + 31 * 17 * 4 = 2126. Here size starts
    // at 0 and only carries the length out, unlike the capacity given to CompressJPG.
    Bytes tga(18 + 31 * 17 * 4);
    u32 size = 0;
    ASSERT_TRUE(ImageUtils::CompressTGA(31, 17, 3, pixels.data(), tga.data(), size, true, false));
    tga.resize(size);
    ImageUtils::TGADecompressor worker;
    EXPECT_STREQ(worker.GetName(), "TGADecompressorThread");
    Fill(worker, tga, 31, 17);
    ASSERT_TRUE(worker.Start());
    WaitUntilStopped(worker);
    // TGA loses nothing, so the result can be compared with the source pixels themselves.
    EXPECT_EQ(Bytes(worker.pOutput, worker.pOutput + pixels.size()), pixels);
}

}  // namespace
