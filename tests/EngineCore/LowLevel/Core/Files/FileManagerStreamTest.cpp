/*
 * Streams files from disk, from a pack and from a growing cache file, and checks that the reader
 * gets the exact bytes. A worker appends to a bounded buffer in the File while the test, holding
 * the stream lock, takes what is there and empties it. The streaming flag is read under the same
 * lock and before the bytes, so a cleared flag means that this round takes the last of them.
 * Emptying the buffer is what gives the worker room to go on.
 */
#include <gtest/gtest.h>

#include <unistd.h>

#include <atomic>
#include <chrono>
#include <cstdlib>
#include <fstream>
#include <string>

#include "EngineCore/Kernel/Kernel.h"
#include "EngineCore/LowLevel/Core/Files/File.h"
#include "EngineCore/LowLevel/Core/Files/FileManager.h"
#include "tests/support/FileManagerFixture.h"

using namespace Velmora::EngineCore;
using Velmora::Test::FakeClock;
using Velmora::Test::gFakeSeconds;
using Velmora::Test::NoiseBytes;
using Velmora::Tools::PackWriter;

namespace {

class FileManagerStreamTest : public Velmora::Test::FileManagerFixture {
protected:
    // The work path is set after the base fixture is ready; short names such as "movie.raw" are
    // then found in the temporary folder.
    void SetUp() override {
        FileManagerFixture::SetUp();
        UseFolderAsWorkPath();
    }
    // Consumes a stream the way a movie player does: under the lock, everything in the buffer is
    // taken and the buffer emptied, until the worker has cleared the streaming bit. The bytes go
    // to a file beside the source.
    bool Drain(File& file, const std::string& output) {
        std::ofstream out(output, std::ios::binary);
        const auto end = std::chrono::steady_clock::now() + std::chrono::seconds(60);
        for (;;) {
            file.LockStream(true);
            // Read in the same locked section as the data. Looked at after unlocking, it could
            // have been cleared by a last append that this round did not take, and those bytes
            // would be lost.
            const bool streaming = file.GetStreamFlags() & File::kStreamFlagStreaming;
            Buffer& stream = file.GetStream();
            out.write(reinterpret_cast<const char*>(stream.GetData()), stream.GetSize());
            stream.SetDataSize(0);
            file.LockStream(false);
            if (!streaming) return true;
            if (std::chrono::steady_clock::now() > end) return false;
            Manager().Update();
            usleep(500);
        }
    }
    // cmp exits with 0 only for identical files; a difference or an unreadable file gives another
    // status. The paths stand in single quotes, so they must not contain one.
    static bool SameBytes(const std::string& a, const std::string& b) {
        return std::system(("cmp -s '" + a + "' '" + b + "'").c_str()) == 0;
    }
};

TEST_F(FileManagerStreamTest, DiskFileIsDeliveredExactly) {
    const std::string source = oFolder.WriteFile("movie.raw", NoiseBytes(20000000, 5));
    File file;
    ASSERT_TRUE(file.OpenForLoad("movie.raw", true, nullptr, true, nullptr, true));
    // The worker may already be filling the stream, so flags, capacity and size are looked at
    // under the lock.
    file.LockStream(true);
    EXPECT_EQ(file.GetStreamFlags() & File::kStreamFlagSourceMask, File::kStreamFlagFromDisk);
    EXPECT_EQ(file.GetStream().GetCapacity(), Manager().GetStreamBufferSize());
    EXPECT_EQ(file.GetFileSize(), 20000000u);
    file.LockStream(false);
    ASSERT_TRUE(Drain(file, oFolder / "movie.out"));
    // The output stream is local to Drain() and closed when it returns, so all bytes are in the
    // file by now.
    EXPECT_TRUE(SameBytes(source, oFolder / "movie.out"));
    // The offset counts what was read from the source, so emptying the buffer does not set it
    // back.
    EXPECT_EQ(file.GetStreamOffset(), 20000000u);
    // The worker let go of the exhausted file.
    ASSERT_TRUE(RunFramesUntil([&] { return Manager().GetStreamFileCount() == 0; }));
    file.Close();
}

TEST_F(FileManagerStreamTest, RawPackEntryIsDeliveredExactly) {
    // The size is 9449529 bytes, an odd number, so reading in blocks of any larger power of two
    // leaves a short last piece.
    const std::string bytes = NoiseBytes(9 * 1024 * 1024 + 12345, 6);
    // A loose copy for the comparison, under another name than the pack entry, so that opening the
    // entry cannot find this file instead.
    const std::string source = oFolder.WriteFile("source.raw", bytes);
    AddPack({{"Movies/intro.raw", bytes, PackWriter::kStorageRaw}}, "");
    File file;
    ASSERT_TRUE(file.OpenForLoad("Movies/intro.raw", true, nullptr, true, nullptr, true));
    file.LockStream(true);
    EXPECT_EQ(file.GetStreamFlags() & 0x0E, File::kStreamFlagFromPack);
    EXPECT_EQ(file.GetFileSize(), bytes.size());
    file.LockStream(false);
    ASSERT_TRUE(Drain(file, oFolder / "intro.out"));
    EXPECT_TRUE(SameBytes(source, oFolder / "intro.out"));
    file.Close();
}

TEST_F(FileManagerStreamTest, FullBufferWaitsAndClosingUnregisters) {
    Manager().SetIdleClock(FakeClock);
    oFolder.WriteFile("long.raw", NoiseBytes(9 * 1024 * 1024, 7));
    File file;
    ASSERT_TRUE(file.OpenForLoad("long.raw", true, nullptr, true, nullptr, true));
    // The worker fills the buffer to its capacity and no further while nobody reads.
    ASSERT_TRUE(RunFramesUntil([&] {
        file.LockStream(true);
        const bool full = file.GetStream().GetSize() == file.GetStream().GetCapacity();
        file.LockStream(false);
        return full;
    }));
    // One more turn of the worker after the buffer was seen full, so that an append beyond the
    // capacity would show in the checks below.
    ASSERT_TRUE(WaitForTheWorkerToReadTheClock());
    file.LockStream(true);
    EXPECT_EQ(file.GetStream().GetSize(), Manager().GetStreamBufferSize());
    // Nothing has been taken yet, so the bytes read from the source equal the bytes in the buffer.
    EXPECT_EQ(file.GetStreamOffset(), Manager().GetStreamBufferSize());
    EXPECT_TRUE(file.GetStreamFlags() & File::kStreamFlagStreaming);
    file.LockStream(false);
    EXPECT_EQ(Manager().GetStreamFileCount(), 1u);
    // A full stream gives the worker no work, but it stays awake for the reader.
    gFakeSeconds.store(1000.0);
    ASSERT_TRUE(WaitForTheWorkerToReadTheClock());
    EXPECT_FALSE(Manager().IsPaused() || Manager().GetWantPause());
    // Reopening a streaming file keeps it as it is.
    EXPECT_TRUE(file.OpenForLoad("other name"));
    EXPECT_EQ(Manager().GetStreamFileCount(), 1u);
    // Closing unregisters the stream at once: the count is checked without a frame in between.
    file.Close();
    EXPECT_EQ(Manager().GetStreamFileCount(), 0u);
}

// A cache that names a disk file it is still filling, behind a header of its own.
struct CacheState {
    std::string sDiskFile;
    // Length of what precedes the payload in the disk file, handed out as the offset at which
    // reading starts.
    u32 iHeader = 0;
    // Length of the complete payload without the header, reported from the start even while half
    // of it is missing.
    u32 iTotal = 0;
    // Read by the worker.
    std::atomic<float> fProgress{0.0f};
};
CacheState gCache;
// An offset of 0 marks the first opening and is answered with the disk file and the header length,
// here 100. With another offset, name and offset stay as they are and just progress and size are
// reported.
bool OpenFromCache(String& name, Buffer*, float* progress, u32& offset, u32& size, void*) {
    if (offset == 0) {
        offset = gCache.iHeader;
        name = gCache.sDiskFile.c_str();
    }
    *progress = gCache.fProgress;
    size = gCache.iTotal;
    return true;
}

TEST_F(FileManagerStreamTest, CacheFileIsFollowedUntilTheDownloadCompletes) {
    const std::string payload = NoiseBytes(6 * 1024 * 1024, 8);
    const u32 header = 100;
    const std::string cacheFile = oFolder / "cache.bin";
    // Half the download has arrived.
    {
        // The scope closes the file before it is opened for streaming. It then holds 100 header
        // bytes and 3145728 of payload.
        std::ofstream out(cacheFile, std::ios::binary);
        out << std::string(header, 'H') << payload.substr(0, payload.size() / 2);
    }
    gCache.sDiskFile = cacheFile;
    gCache.iHeader = header;
    gCache.iTotal = static_cast<u32>(payload.size());
    gCache.fProgress = 0.5f;
    File::SetOpenCacheFileCallback(OpenFromCache, nullptr);
    File file;
    ASSERT_TRUE(file.OpenForLoad("remote/clip.raw", true, nullptr, true, nullptr, true));
    EXPECT_TRUE(file.IsOpenedByCache());
    EXPECT_EQ(file.GetStreamFlags() & File::kStreamFlagSourceMask, File::kStreamFlagSourceMask);

    std::string received;
    auto take = [&] {
        file.LockStream(true);
        const bool streaming = file.GetStreamFlags() & File::kStreamFlagStreaming;
        received.append(reinterpret_cast<const char*>(file.GetStream().GetData()), file.GetStream().GetSize());
        file.GetStream().SetDataSize(0);
        file.LockStream(false);
        return streaming;
    };
    // take() comes first, so the size includes the bytes of this round. It must also return true:
    // reaching the end of the data on disk does not end the stream while progress is 0.5.
    ASSERT_TRUE(RunFramesUntil([&] { return take() && received.size() == payload.size() / 2; }));
    // The rest arrives; the stream ends once the cache reports the download complete.
    {
        std::ofstream out(cacheFile, std::ios::binary | std::ios::app);
        out << payload.substr(payload.size() / 2);
    }
    usleep(20000);
    // The whole payload is on disk by now, yet the stream must still be open, as the cache has not
    // reported completion.
    EXPECT_TRUE(take());
    gCache.fProgress = 1.0f;
    ASSERT_TRUE(RunFramesUntil([&] { return !take(); }));
    take();
    // Compared inside EXPECT_TRUE so that a mismatch does not print megabytes of data.
    EXPECT_TRUE(received == payload);
    file.Close();
    // The callback is set for the File class, not for one object, so it would otherwise serve
    // files opened by later tests.
    File::SetOpenCacheFileCallback(nullptr, nullptr);
}

}  // namespace
