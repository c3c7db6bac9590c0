// Main thread and worker under a random mix of every kind of request, bounded in frames and time;
// the thread sanitizer build runs these.
#include <gtest/gtest.h>

#include <unistd.h>

#include <atomic>
#include <chrono>
#include <map>
#include <memory>
#include <random>
#include <set>
#include <string>
#include <vector>

#include "EngineCore/Kernel/Kernel.h"
#include "EngineCore/LowLevel/Core/Files/File.h"
#include "EngineCore/LowLevel/Core/Files/FileManager.h"
#include "tests/support/FileManagerFixture.h"

using namespace Velmora::EngineCore;
using Velmora::Test::FakeClock;
using Velmora::Test::gFakeSeconds;
using Velmora::Test::NoiseBytes;
using Velmora::Test::TemporaryFolder;
using Velmora::Test::TestEntry;
using Velmora::Tools::PackWriter;

namespace {

constexpr int kFrames = 1000;
// The run stops at kFrames or after kSeconds, whichever comes first, but never before kMinFrames:
// a loaded machine slows the frames, not the mix of requests they make.
constexpr int kMinFrames = 101;
constexpr double kSeconds = 10.0;

// Sets up ten disk files, six pack entries and one name that exists nowhere. The expected bytes
// are kept by name, so content can be checked whichever way it was loaded.
class FileManagerStressTest : public Velmora::Test::FileManagerFixture {
protected:
    void SetUp() override {
        FileManagerFixture::SetUp();
        UseFolderAsWorkPath();
        // Other tests move this shared time, so it is reset before the worker can read it through
        // the new clock.
        gFakeSeconds.store(0.0);
        Manager().SetIdleClock(FakeClock);
        for (int i = 0; i < 10; ++i) {
            const std::string name = "disk/f" + std::to_string(i) + ".bin";
            // Sizes run from 1000 to 631000 bytes. Each file has its own seed, so the contents of
            // one cannot pass for those of another.
            mExpected[name] = NoiseBytes(1000 + i * 70000, 10 + i);
            oFolder.WriteFile(name, mExpected[name]);
        }
        std::vector<TestEntry> entries;
        for (int i = 0; i < 6; ++i) {
            const std::string name = "pack/e" + std::to_string(i) + ".bin";
            // The run of equal letters gives the compressed entries something to shrink, which
            // noise alone would not. The largest entry, e5, has 450500 + 20000 = 470500 bytes.
            mExpected[name] = NoiseBytes(500 + i * 90000, 30 + i) + std::string(20000, 'p');
            entries.push_back({name, mExpected[name], i % 2 ? PackWriter::kStorageRaw : PackWriter::kStorageCompressed});
        }
        // Kept so that the same pack can be added again during the run; as the contents are equal,
        // mExpected stays right.
        oPackEntries = entries;
        AddPack(entries);
        for (const auto& pair : mExpected) aNames.push_back(pair.first);
        aNames.push_back("missing.bin");
    }

    // Draws one of 17 names. The generator is passed by reference, so each draw advances the one
    // sequence the test uses.
    std::string Pick(std::mt19937& random) { return aNames[random() % aNames.size()]; }

    // Takes what a stream holds; true while it is streaming.
    static bool Take(File& file, std::string& received) {
        file.LockStream(true);
        // Read before the bytes and under the same lock, so false means that the worker will add
        // nothing after this round.
        const bool streaming = file.GetStreamFlags() & File::kStreamFlagStreaming;
        Buffer& stream = file.GetStream();
        received.append(reinterpret_cast<const char*>(stream.GetData()), stream.GetSize());
        stream.SetDataSize(0);
        file.LockStream(false);
        return streaming;
    }

    // Looked up with the index operator, so a name that is not listed yields an empty string and
    // not an error.
    std::map<std::string, std::string> mExpected;
    std::vector<TestEntry> oPackEntries;
    std::vector<std::string> aNames;
};

// A slot for one stream; a null pFile marks it as free. The received bytes are compared with the
// expected ones when the stream ends.
struct Stream {
    std::unique_ptr<File> pFile;
    std::string sName;
    std::string sReceived;
};

TEST_F(FileManagerStressTest, RandomRequestsFromTheMainThread) {
    // The fixed seed repeats the same random numbers, but not the same run: thread timing varies,
    // and some draws are made only when a slot is occupied.
    std::mt19937 random(1234);
    const std::string streamed = oFolder.WriteFile("stream.raw", NoiseBytes(6 * 1024 * 1024, 99));
    mExpected["stream.raw"] = TemporaryFolder::ReadFile(streamed);
    std::vector<Stream> streams(2);
    // Collects the texts accepted for each path. The final file must equal one of them.
    std::map<std::string, std::set<std::string>> written;
    const auto end = std::chrono::steady_clock::now() + std::chrono::duration<double>(kSeconds);
    int frames = 0;
    for (; frames < kFrames && (frames < kMinFrames || std::chrono::steady_clock::now() < end); ++frames) {
        const std::string name = Pick(random);
        const String key(name.c_str());
        switch (random() % 12) {
            case 0:
            case 1:
            case 2:
                // The result is ignored because names are drawn repeatedly; what counts is the
                // content and the settled state, not a single request.
                Manager().PreloadFile(key);
                break;
            case 3:
                // The name may be waiting or already loaded, so the waiting request is tried first
                // and the finished copy after it.
                if (!Manager().RemovePreloadingFile(key)) Manager().RemovePreloadedFile(key);
                break;
            case 4:
            case 5: {
                File file;
                // An ordinary open while the worker may be busy with the same name. The bytes must
                // be exact, and only the missing file may fail.
                if (file.OpenForLoad(name.c_str())) {
                    const Buffer& bytes = file.GetStream();
                    ASSERT_EQ(std::string(reinterpret_cast<const char*>(bytes.GetData()), bytes.GetSize()),
                              mExpected[name])
                        << name;
                } else {
                    ASSERT_EQ(name, "missing.bin");
                }
                break;
            }
            case 6: {
                const std::string path = oFolder / ("out" + std::to_string(random() % 3) + ".bin");
                const std::string data = "write " + std::to_string(frames);
                Buffer buffer;
                buffer.AddData(static_cast<u32>(data.size()), data.data());
                // A path still being written is left alone, so no two writes to one path are
                // pending together. The text is recorded only if the write was accepted.
                if (!Manager().IsFileWriting(String(path.c_str())) && Manager().WriteFile(String(path.c_str()), buffer))
                    written[path].insert(data);
                break;
            }
            case 7:
                Manager().ValidateFile(String((oFolder / "pack0.ypk").c_str()), 0);
                break;
            case 8: {
                Stream& stream = streams[random() % streams.size()];
                if (!stream.pFile) {
                    stream.pFile.reset(new File);
                    // One source lies on disk, the other in the pack; e5 has an odd number and is
                    // therefore stored raw.
                    stream.sName = random() % 2 ? "stream.raw" : "pack/e5.bin";
                    stream.sReceived.clear();
                    ASSERT_TRUE(stream.pFile->OpenForLoad(stream.sName.c_str(), true, nullptr, true, nullptr, true));
                } else if (random() % 4 == 0) {
                    // Closed half way.
                    stream.pFile.reset();
                }
                break;
            }
            case 9:
                // Long enough without work for the worker to pause.
                gFakeSeconds.store(gFakeSeconds.load() + 11.0);
                break;
            case 10:
                // One in twelve times one in eight is one frame in 96, about ten extra packs in a
                // full run.
                if (random() % 8 == 0) AddPack(oPackEntries);
                break;
            default:
                Manager().RemovePreloadedFile(String());
                break;
        }
        for (Stream& stream : streams) {
            // Passes over free slots and streams still running, so the steps below see finished
            // streams only.
            if (!stream.pFile || Take(*stream.pFile, stream.sReceived)) continue;
            Take(*stream.pFile, stream.sReceived);
            const std::string& expected = mExpected[stream.sName];
            // A stream served from a preloaded copy holds only its first chunk.
            const std::string head = expected.substr(0, File::kStreamChunkSize);
            ASSERT_TRUE(stream.sReceived == expected || stream.sReceived == head) << stream.sName;
            stream.pFile.reset();
        }
        Manager().Update();
        // However many preloads the mix has queued, no more than eight may be in flight after any
        // frame.
        ASSERT_LE(Manager().GetPreloadsInFlight(), 8u);
        // Roughly half of the frames give the worker a millisecond, so requests meet it both busy
        // and caught up.
        usleep(random() % 2 ? 0 : 1000);
    }

    // Everything settles: no reservation is left in flight, and each preloaded copy is exact.
    ASSERT_TRUE(RunFramesUntil([&] {
        for (const std::string& name : aNames)
            if (Manager().IsFilePreloading(String(name.c_str()))) return false;
        for (const auto& pair : written)
            if (Manager().IsFileWriting(String(pair.first.c_str()))) return false;
        return true;
    }));
    EXPECT_EQ(Manager().GetPreloadsInFlight(), 0u);
    // Sums the copies that are really there. A removed copy whose size was not given back, or one
    // counted twice, would make the manager's total differ.
    u32 reserved = 0;
    for (const std::string& name : aNames) {
        Buffer bytes;
        if (!Manager().OpenPreloadedFile(String(name.c_str()), &bytes, 0, 0)) continue;
        EXPECT_EQ(std::string(reinterpret_cast<const char*>(bytes.GetData()), bytes.GetSize()), mExpected[name]);
        reserved += bytes.GetSize();
    }
    EXPECT_EQ(Manager().GetPreloadedSize(), reserved);
    // A set holds a text at most once, so 1 means the file is one of the accepted writes in full;
    // a partial or mixed file gives 0.
    for (const auto& pair : written) EXPECT_EQ(pair.second.count(TemporaryFolder::ReadFile(pair.first)), 1u);
    // Streams still open and requests still queued at shutdown.
    Manager().PreloadFile(String("disk/f9.bin"));
    // Fills the free slots so that both hold a file when the shutdown comes.
    for (Stream& stream : streams)
        if (!stream.pFile) {
            stream.pFile.reset(new File);
            stream.pFile->OpenForLoad("stream.raw", true, nullptr, true, nullptr, true);
        }
    // The streams are local to the test and destroyed after this call, so closing a file must also
    // work once the manager has shut down.
    Kernel::GetInstance()->Shutdown();
}

}  // namespace
