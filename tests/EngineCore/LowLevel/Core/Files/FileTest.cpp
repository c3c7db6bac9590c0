/*
 * Follows File through its sources and its saving. Loading tries the host's cache callback first
 * and then the disk, where a name may be relative to the work path or be shortened until a
 * candidate exists. Saving gathers everything in memory and touches the disk only when the file is
 * closed or reopened, which is why a failed write can leave the previous file intact. The cache
 * tests use two callbacks that record their calls in a CacheCalls object passed as owner. The
 * saving tests also watch the buffer's capacity, its reuse and the warnings logged on failure.
 */
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "EngineCore/Kernel/Kernel.h"
#include "EngineCore/LowLevel/Core/Files/File.h"
#include "EngineCore/LowLevel/Core/System/Log.h"
#include "tests/support/FailingAllocator.h"
#include "tests/support/TemporaryFolder.h"

using namespace Velmora::EngineCore;
using Velmora::Test::TemporaryFolder;

namespace {

std::string FileText(const File& file) {
    return std::string(reinterpret_cast<const char*>(file.GetStream().GetData()), file.GetStream().GetSize());
}

// Each test gets a work path of its own and leaves the cache callbacks unset.
class FileTest : public ::testing::Test {
protected:
    void SetUp() override { Kernel::GetInstance()->SetWorkPath(String(oFolder.GetPath().c_str())); }
    // The callbacks are static in File and their owner pointer refers to a local of the test, so
    // leaving them set would give the next test a dangling pointer. The work path is global too.
    void TearDown() override {
        Kernel::GetInstance()->SetWorkPath(String(""));
        File::SetOpenCacheFileCallback(nullptr, nullptr);
        File::SetCloseCacheFileCallback(nullptr, nullptr);
    }
    TemporaryFolder oFolder;
};

TEST_F(FileTest, LoadsFromDiskAndBelowTheWorkPath) {
    const std::string absolute = oFolder.WriteFile("Games/level.gam", "level");
    File file;
    ASSERT_TRUE(file.OpenForLoad(absolute.c_str()));
    EXPECT_EQ(FileText(file), "level");
    EXPECT_EQ(file.GetFileSize(), 5u);
    EXPECT_TRUE(file.Close());

    // A relative name is found below the work path.
    ASSERT_TRUE(file.OpenForLoad("Games/level.gam"));
    // GetPath reports where the file was found, GetName the name as it was asked for.
    EXPECT_STREQ(file.GetPath().GetText(), absolute.c_str());
    EXPECT_STREQ(file.GetName().GetText(), "Games/level.gam");
    file.Close();

    // A path below the work path whose leading folders do not exist: candidates keep two levels,
    // then one, then the file name alone.
    oFolder.WriteFile("b/c/only2.txt", "2");
    oFolder.WriteFile("c/only1.txt", "1");
    oFolder.WriteFile("name.txt", "0");
    // No folder x exists, so none of the paths built on this base can be opened as given.
    const std::string base = oFolder.GetPath() + "/x/";
    ASSERT_TRUE(file.OpenForLoad((base + "a/b/c/only2.txt").c_str()));
    EXPECT_EQ(file.GetPath().GetText(), oFolder / "b/c/only2.txt");
    // The candidate b/c/only1.txt is missing, so the search drops another folder and finds
    // c/only1.txt. For name.txt both folders have to go.
    ASSERT_TRUE(file.OpenForLoad((base + "a/b/c/only1.txt").c_str()));
    EXPECT_EQ(file.GetPath().GetText(), oFolder / "c/only1.txt");
    ASSERT_TRUE(file.OpenForLoad((base + "a/b/c/name.txt").c_str()));
    EXPECT_EQ(FileText(file), "0");
    EXPECT_FALSE(file.OpenForLoad((base + "a/b/c/none.txt").c_str()));
    EXPECT_FALSE(file.OpenForLoad("missing.bin"));
}

TEST_F(FileTest, EmptyNameAndStreamingFileKeepTheirState) {
    oFolder.WriteFile("one.bin", "first");
    File file;
    ASSERT_TRUE(file.OpenForLoad("one.bin"));
    // An empty or null name is refused before the current file is closed, so "first" stays loaded.
    EXPECT_FALSE(file.OpenForLoad(""));
    EXPECT_FALSE(file.OpenForLoad(nullptr));
    EXPECT_TRUE(file.IsOpened());
    EXPECT_EQ(FileText(file), "first");

    oFolder.WriteFile("stream.bin", "streamed bytes");
    File stream;
    ASSERT_TRUE(stream.OpenForLoad("stream.bin", true, nullptr, true, nullptr, true));
    // Bits 0 to 3 hold the streaming bit and the source, here the disk.
    EXPECT_EQ(stream.GetStreamFlags() & 0x0F, File::kStreamFlagStreaming | File::kStreamFlagFromDisk);
    EXPECT_EQ(stream.GetStreamOffset(), 14u);
    EXPECT_EQ(stream.GetFileSize(), 14u);
    // A true result here does not mean that one.bin was loaded: the call leaves the stream and its
    // contents alone.
    EXPECT_TRUE(stream.OpenForLoad("one.bin"));  // a streaming file stays as it is
    EXPECT_EQ(FileText(stream), "streamed bytes");
    EXPECT_TRUE(stream.LockStream(true));
    EXPECT_TRUE(stream.LockStream(false));
}

struct CacheCalls {
    // Selects the kind of answer: when empty, the callback delivers sBytes itself; otherwise it
    // names this disk file for File to open.
    std::string sRenameTo;
    // How many bytes at the start of the named file belong to the cache and are not part of the
    // contents.
    u32 iOffset = 0;
    std::string sBytes;
    std::vector<std::string> aClosed;
    // The progress value found on entry to each call, kept before the callback overwrites it.
    std::vector<float> aProgressAsked;
};

// Handles only names containing "cached"; returning false sends File on to its other sources. The
// name, offset and size are in/out and tell File where the contents are.
bool OpenFromTestCache(String& name, Buffer* stream, float* progress, u32& offset, u32& size, void* owner) {
    CacheCalls* calls = static_cast<CacheCalls*>(owner);
    calls->aProgressAsked.push_back(*progress);
    if (std::string(name.GetText()).find("cached") == std::string::npos) return false;
    *progress = 1.0f;
    if (!calls->sRenameTo.empty()) {
        name = calls->sRenameTo.c_str();
        offset = calls->iOffset;
        // No size is given for a redirected file, so File has to work it out from the disk file
        // and the offset.
        size = 0;
        return true;
    }
    stream->Realloc(0);
    stream->AddData(static_cast<u32>(calls->sBytes.size()), calls->sBytes.data());
    size = static_cast<u32>(calls->sBytes.size());
    return true;
}

bool CloseInTestCache(const String& path, void* owner) {
    static_cast<CacheCalls*>(owner)->aClosed.push_back(path.GetText());
    return true;
}

TEST_F(FileTest, HostCacheDeliversBytesOrNamesADiskFile) {
    CacheCalls calls;
    File::SetOpenCacheFileCallback(OpenFromTestCache, &calls);
    File::SetCloseCacheFileCallback(CloseInTestCache, &calls);
    // Has the same name but different contents, so the text loaded tells which source answered.
    oFolder.WriteFile("cached.bin", "from disk");  // the cache comes first

    calls.sBytes = "from cache";
    File file;
    ASSERT_TRUE(file.OpenForLoad("cached.bin"));
    EXPECT_EQ(FileText(file), "from cache");
    EXPECT_TRUE(file.IsOpenedByCache());
    EXPECT_EQ(file.GetStreamFlags() & File::kStreamFlagSourceMask, File::kStreamFlagCacheDelivers);
    file.Close();
    // The cache hears of the close under the requested name. After a redirect it hears the path of
    // the disk file instead.
    EXPECT_EQ(calls.aClosed, (std::vector<std::string>{"cached.bin"}));

    // A renamed disk file with a 4-byte cache header: the header is skipped.
    calls.sRenameTo = oFolder.WriteFile("Cache/0001.dat", "HDR!payload");
    calls.iOffset = 4;
    ASSERT_TRUE(file.OpenForLoad("cached.bin"));
    EXPECT_EQ(FileText(file), "payload");
    EXPECT_EQ(file.GetFileSize(), 7u);
    EXPECT_EQ(file.GetPath().GetText(), calls.sRenameTo);
    file.Close();
    EXPECT_EQ(calls.aClosed.back(), calls.sRenameTo);

    File stream;
    ASSERT_TRUE(stream.OpenForLoad("cached.bin", true, nullptr, true, nullptr, true));
    EXPECT_EQ(FileText(stream), "payload");
    EXPECT_EQ(stream.GetFileSize(), 7u);  // the header is not counted
    // A redirect to disk sets every source bit, whereas delivered bytes gave
    // kStreamFlagCacheDelivers.
    EXPECT_EQ(stream.GetStreamFlags() & 0x0F, File::kStreamFlagStreaming | File::kStreamFlagSourceMask);
    // The streaming open, the latest call, came in with progress 0, and the plain open at the
    // start with 1, so the callback can tell them apart.
    EXPECT_EQ(calls.aProgressAsked.back(), 0.0f);
    EXPECT_EQ(calls.aProgressAsked.front(), 1.0f);

    // Names the cache does not hold fall through to the disk.
    oFolder.WriteFile("plain.bin", "plain");
    ASSERT_TRUE(file.OpenForLoad("plain.bin"));
    EXPECT_FALSE(file.IsOpenedByCache());
    EXPECT_EQ(FileText(file), "plain");
}

TEST_F(FileTest, SavingWritesOnCloseAndReopeningWritesFirst) {
    const std::string path = oFolder / "save.bin";
    File file;
    ASSERT_TRUE(file.OpenForSave(path.c_str(), true, 1 << 20));
    EXPECT_GE(file.GetStream().GetCapacity(), 1u << 20);
    // Stored low byte first as 61 62 63 64, which reads as "abcd"; the other constants spell their
    // text the same way.
    file << 0x64636261u;
    EXPECT_EQ(TemporaryFolder::ReadFile(path), "");  // nothing on disk before Close
    ASSERT_TRUE(file.OpenForLoad(path.c_str()));    // reopening writes the old contents first
    EXPECT_EQ(FileText(file), "abcd");

    ASSERT_TRUE(file.OpenForSave(path.c_str(), true, 16));
    file << 0x68676665u;
    // Opening for save writes the pending file just as opening for load does, so "efgh" is on disk
    // without a Close.
    ASSERT_TRUE(file.OpenForSave((oFolder / "other.bin").c_str(), true, 16));
    EXPECT_EQ(TemporaryFolder::ReadFile(path), "efgh");
    // A folder that does not exist is reported when opening, not left until Close.
    EXPECT_FALSE(file.OpenForSave((oFolder / "missing/x.bin").c_str(), true, 16));
}

// A close that keeps the buffer writes the file as any close does and leaves the block to the
// next save, which starts empty in it; a plain close frees it.
TEST_F(FileTest, CloseKeepingTheBufferLeavesItsBlockToTheNextSave) {
    const std::string first = oFolder / "first.bin";
    const std::string second = oFolder / "second.bin";
    File file;
    ASSERT_TRUE(file.OpenForSave(first.c_str(), true, 4096));
    file << 0x64636261u << 0x68676665u;
    // Kept only to compare addresses; the buffer still owns the block.
    const u8* block = file.GetStream().GetData();
    ASSERT_TRUE(file.Close(true));
    EXPECT_EQ(TemporaryFolder::ReadFile(first), "abcdefgh");
    EXPECT_EQ(file.GetStream().GetData(), block);
    EXPECT_EQ(file.GetStream().GetSize(), 0u);

    // Asks for the same 4096 bytes, so the kept block is large enough and need not be replaced.
    ASSERT_TRUE(file.OpenForSave(second.c_str(), true, 4096));
    EXPECT_EQ(file.GetStream().GetData(), block);
    file << 0x6C6B6A69u;
    ASSERT_TRUE(file.Close());
    // Just the 4 new bytes: nothing of the 8 from the first save is carried over.
    EXPECT_EQ(TemporaryFolder::ReadFile(second), "ijkl");
    EXPECT_EQ(file.GetStream().GetCapacity(), 0u);
}

TEST_F(FileTest, SavesPastTheReserveGrowByHalfAndKeepEveryByte) {
    const std::string path = oFolder / "long.bin";
    File file;
    ASSERT_TRUE(file.OpenForSave(path.c_str(), true, 64));
    std::string expected;
    u32 growths = 0;
    u32 capacity = file.GetStream().GetCapacity();
    for (u32 i = 0; i < 5000; ++i) {
        file << i;
        expected.append(reinterpret_cast<const char*>(&i), sizeof(i));
        if (file.GetStream().GetCapacity() != capacity) ++growths;
        capacity = file.GetStream().GetCapacity();
    }
    // 20000 bytes from a reserve of 64 is a factor of about 313, which growth by half reaches in
    // some 15 steps. Growing by a fixed small amount would take far more than 20.
    EXPECT_LT(growths, 20u);
    EXPECT_FALSE(file.HasWriteFailed());
    ASSERT_TRUE(file.Close());
    EXPECT_EQ(TemporaryFolder::ReadFile(path), expected);
}

std::vector<std::string> gFileWarnings;
void OnFileWarning(int, const char* text) {
    // rfind with position 0 tests the beginning of the text only, so unrelated warnings are not
    // counted.
    if (std::string(text).rfind("Could not write", 0) == 0) gFileWarnings.push_back(text);
}

TEST_F(FileTest, FailedSaveKeepsThePreviousFile) {
    const std::string path = oFolder.WriteFile("keep.bin", "previous contents");
    Log::SetWarningCallback(OnFileWarning);
    gFileWarnings.clear();
    {
        File file;
        // With a reserve of 0 the first write already needs memory, which is what makes it fail
        // below.
        ASSERT_TRUE(file.OpenForSave(path.c_str(), true, 0));
        {
            // Confined to this scope so that allocations work again for the checks and for Close.
            Velmora::Test::FailingAllocator failing;
            file << 1u << 2u;  // the buffer cannot grow
        }
        EXPECT_TRUE(file.HasWriteFailed());
        // The failure is remembered until the close, which then refuses to write: a partial buffer
        // must not replace the file.
        EXPECT_FALSE(file.Close());
    }
    EXPECT_EQ(TemporaryFolder::ReadFile(path), "previous contents");

    // The folder disappears between open and close: the write fails and says so.
    const std::string gone = oFolder.WriteFile("gone/file.bin", "old");
    File file;
    ASSERT_TRUE(file.OpenForSave(gone.c_str(), true, 16));
    file << 7u;
    // The file has to go first, as a folder can be removed only when empty.
    std::remove(gone.c_str());
    std::remove((oFolder / "gone").c_str());
    EXPECT_FALSE(file.Close());
    EXPECT_EQ(file.GetStream().GetCapacity(), 0u);  // freed all the same
    Log::SetWarningCallback(nullptr);
    // One warning for each failed Close, in order; destroying the first file after its failed
    // close adds none.
    ASSERT_EQ(gFileWarnings.size(), 2u);
    EXPECT_EQ(gFileWarnings[0], "Could not write file '" + path + "'");
    EXPECT_EQ(gFileWarnings[1], "Could not write file '" + gone + "'");
    EXPECT_TRUE(file.Close());  // closing a closed file does nothing
}

}  // namespace
