#include <gtest/gtest.h>

#include <unistd.h>

#include <atomic>
#include <filesystem>
#include <string>
#include <vector>

#include "EngineCore/Kernel/Kernel.h"
#include "EngineCore/LowLevel/Core/Files/File.h"
#include "EngineCore/LowLevel/Core/Files/FileManager.h"
#include "EngineCore/LowLevel/Core/System/Log.h"
#include "tests/support/FileManagerFixture.h"

using namespace Velmora::EngineCore;
using Velmora::Test::Contents;
using Velmora::Test::NoiseBytes;
using Velmora::Test::TestEntry;

namespace {

constexpr u32 kMiB = 1024 * 1024;

class FileManagerPreloadTest : public Velmora::Test::FileManagerFixture {
protected:
    void SetUp() override {
        FileManagerFixture::SetUp();
        UseFolderAsWorkPath();
    }
    // Preloads name and runs frames until it is preloaded or rejected.
    bool Preload(const std::string& name) {
        const String key(name.c_str());
        if (!Manager().PreloadFile(key)) return false;
        EXPECT_TRUE(RunFramesUntil([&] { return Manager().IsFilePreloaded(key) || Manager().IsFileRejected(key); }));
        return Manager().IsFilePreloaded(key);
    }
    std::string Load(const std::string& name) {
        File file;
        if (!file.OpenForLoad(name.c_str())) return "<not found>";
        return Contents(file.GetStream());
    }
    u32 UseCount(const char* name) { return Manager().GetPreloadedFile(String(name))->iUseCount; }
};

TEST_F(FileManagerPreloadTest, PreloadedDiskFileIsServedFromMemory) {
    const std::string bytes = NoiseBytes(300000, 1);
    const std::string path = oFolder.WriteFile("sub/a.dat", bytes);
    ASSERT_TRUE(Preload("sub/a.dat"));
    // The name with the work path in front designates the same file.
    EXPECT_TRUE(Manager().IsFilePreloaded(String(path.c_str())));
    EXPECT_FALSE(Manager().IsFilePreloading(String("sub/a.dat")));
    EXPECT_EQ(Manager().GetPreloadedSize(), bytes.size());
    EXPECT_EQ(UseCount("sub/a.dat"), 0u);

    std::filesystem::remove(path);
    EXPECT_EQ(Load("sub/a.dat"), bytes);
    EXPECT_EQ(Load(path), bytes);
    EXPECT_EQ(UseCount("sub/a.dat"), 2u);

    // Preloading it again drops the copy and reads the file again: it is gone now.
    EXPECT_FALSE(Preload("sub/a.dat"));
    EXPECT_TRUE(Manager().IsFileRejected(String("sub/a.dat")));
    EXPECT_EQ(Manager().GetPreloadedSize(), 0u);
    EXPECT_EQ(Manager().GetPreloadsInFlight(), 0u);
}

TEST_F(FileManagerPreloadTest, DiskCandidatesAndPacks) {
    // sub/b.dat is found as W/b.dat when W/sub/b.dat does not exist.
    oFolder.WriteFile("b.dat", "below the work path");
    ASSERT_TRUE(Preload("sub/b.dat"));
    EXPECT_EQ(Load("sub/b.dat"), "below the work path");

    // An empty disk file is looked for in the packs, routed through their friendly names.
    oFolder.WriteFile("data/tex/a.tga", "");
    const std::string packed = NoiseBytes(70000, 2) + std::string(50000, 'z');
    PakFile* pak = AddPack({{"tex/a.tga", packed}, {"empty.bin", ""}}, "data");
    ASSERT_TRUE(Preload("data/tex/a.tga"));
    // Rejected: a name the named pack is never asked for, an entry of size 0, nothing has it, a
    // name that does not fit a path.
    EXPECT_FALSE(Preload("tex/a.tga"));
    EXPECT_FALSE(Preload("data/empty.bin"));
    EXPECT_FALSE(Preload("nowhere.dat"));
    EXPECT_FALSE(Preload(std::string(1100, 'n')));
    for (const char* name : {"tex/a.tga", "data/empty.bin", "nowhere.dat"})
        EXPECT_TRUE(Manager().IsFileRejected(String(name))) << name;
    EXPECT_TRUE(Manager().RemoveRejectedFile(String("nowhere.dat")));
    EXPECT_FALSE(Manager().IsFileRejected(String("nowhere.dat")));

    // Served from memory once the pack and the disk file are gone.
    Free(pak);
    std::filesystem::remove(oFolder / "data/tex/a.tga");
    EXPECT_EQ(Load("data/tex/a.tga"), packed);
}

TEST_F(FileManagerPreloadTest, SizeLimits) {
    struct Case {
        const char* sName;
        u32 iSize;
        bool bPreloaded;
    };
    const Case cases[] = {{"just-below.bin", 24 * kMiB - 1, true}, {"limit.bin", 24 * kMiB, false}, {"empty.bin", 0, false}};
    for (const Case& c : cases) {
        oFolder.WriteFile(c.sName, std::string(c.iSize, 'x'));
        EXPECT_EQ(Preload(c.sName), c.bPreloaded) << c.sName;
        EXPECT_EQ(Manager().IsFileRejected(String(c.sName)), !c.bPreloaded) << c.sName;
        Manager().RemovePreloadedFile(String(c.sName));
    }
    EXPECT_EQ(Manager().GetPreloadedSize(), 0u);
}

TEST_F(FileManagerPreloadTest, BudgetWaitsUntilOpenedFilesCanBeEvicted) {
    // 31 MiB reserved by files never opened: nothing can be evicted.
    const u32 big = 31 * kMiB / 4;
    for (int i = 0; i < 4; ++i) {
        const std::string name = "big" + std::to_string(i);
        oFolder.WriteFile(name, std::string(big, static_cast<char>('a' + i)));
        ASSERT_TRUE(Preload(name));
    }
    // Below the budget: a 2 MiB file is admitted and takes the total past it.
    oFolder.WriteFile("two", std::string(2 * kMiB, '2'));
    ASSERT_TRUE(Preload("two"));
    EXPECT_EQ(Manager().GetPreloadedSize(), 33 * kMiB);

    // At the budget: the next file waits.
    oFolder.WriteFile("one", std::string(kMiB, '1'));
    ASSERT_TRUE(Manager().PreloadFile(String("one")));
    EXPECT_FALSE(RunFramesUntil([&] { return Manager().IsFilePreloaded(String("one")); }, 0.3));
    EXPECT_TRUE(Manager().IsFilePreloading(String("one")));
    EXPECT_FALSE(Manager().IsFileRejected(String("one")));

    // Once a file has been opened it can make room.
    EXPECT_EQ(Load("big2"), std::string(big, 'c'));
    EXPECT_TRUE(RunFramesUntil([&] { return Manager().IsFilePreloaded(String("one")); }));
    EXPECT_FALSE(Manager().IsFilePreloaded(String("big2")));
    EXPECT_EQ(Manager().GetPreloadedSize(), 3 * big + 3 * kMiB);
    EXPECT_EQ(Manager().GetPreloadsInFlight(), 0u);
}

TEST_F(FileManagerPreloadTest, EvictionTakesTheLeastOpenedFile) {
    for (const char* name : {"a", "b", "cc", "d", "never"}) {
        oFolder.WriteFile(name, name);
        ASSERT_TRUE(Preload(name));
    }
    // a: 2 opens, b: 1, cc: 2, d: 2, never: 0.
    for (const char* name : {"a", "a", "b", "cc", "cc", "d", "d"}) Load(name);
    const char* expected[] = {"b", "cc", "d", "a"};
    for (const char* name : expected) {
        ASSERT_TRUE(Manager().RemovePreloadedFile(String()));
        EXPECT_FALSE(Manager().IsFilePreloaded(String(name))) << name;
    }
    EXPECT_FALSE(Manager().RemovePreloadedFile(String()));
    EXPECT_TRUE(Manager().IsFilePreloaded(String("never")));
}

TEST_F(FileManagerPreloadTest, EvictionTiesGoByKeyOrder) {
    // Opened once: the first in key order goes first; opened more: the last in key order.
    const std::vector<std::pair<const char*, int>> opens = {{"zz", 1}, {"n", 3}, {"b", 1},
                                                            {"y", 1},  {"m", 3}, {"a", 1}};
    for (const auto& [name, count] : opens) {
        oFolder.WriteFile(name, name);
        ASSERT_TRUE(Preload(name));
        for (int i = 0; i < count; ++i) Load(name);
    }
    for (const char* name : {"a", "b", "y", "zz", "n", "m"}) {
        ASSERT_TRUE(Manager().RemovePreloadedFile(String()));
        EXPECT_FALSE(Manager().IsFilePreloaded(String(name))) << name;
    }
    EXPECT_FALSE(Manager().RemovePreloadedFile(String()));
}

TEST_F(FileManagerPreloadTest, OpenPreloadedFileRangesAndUseCount) {
    oFolder.WriteFile("r.bin", "0123456789");
    ASSERT_TRUE(Preload("r.bin"));
    Buffer out;
    ASSERT_TRUE(Manager().OpenPreloadedFile(String("r.bin"), &out, 4, 0));
    EXPECT_EQ(Contents(out), "456789");
    ASSERT_TRUE(Manager().OpenPreloadedFile(String("r.bin"), &out, 2, 3));
    EXPECT_EQ(Contents(out), "234");
    EXPECT_FALSE(Manager().OpenPreloadedFile(String("r.bin"), &out, 11, 0));
    for (int i = 0; i < 300; ++i) Manager().OpenPreloadedFile(String("r.bin"), &out, 0, 0);
    EXPECT_EQ(UseCount("r.bin"), 255u);

    // A stream served from the copy gets one chunk and is not registered.
    File stream;
    ASSERT_TRUE(stream.OpenForLoad("r.bin", true, nullptr, true, nullptr, true));
    EXPECT_EQ(Contents(stream.GetStream()), "0123456789");
    EXPECT_EQ(stream.GetStreamFlags() & File::kStreamFlagStreaming, 0);
    EXPECT_EQ(Manager().GetStreamFileCount(), 0u);

    // Saving the file drops its preloaded copy.
    File save;
    ASSERT_TRUE(save.OpenForSave((oFolder / "r.bin").c_str(), true, 16));
    EXPECT_FALSE(Manager().IsFilePreloaded(String("r.bin")));
    save.WriteBuffer("new", 1, 3);
    EXPECT_TRUE(save.Close());
    EXPECT_EQ(Load("r.bin"), "new");
}

TEST_F(FileManagerPreloadTest, LoadsOfferTheirBytesToQueuedPreloads) {
    // A withdrawn request takes no bytes.
    oFolder.WriteFile("withdrawn.bin", "w");
    ASSERT_TRUE(Manager().PreloadFile(String("withdrawn.bin")));
    ASSERT_TRUE(Manager().RemovePreloadingFile(String("withdrawn.bin")));
    EXPECT_EQ(Load("withdrawn.bin"), "w");
    EXPECT_EQ(Manager().GetPreloadedSize(), 0u);

    oFolder.WriteFile("offered.bin", "offered bytes");
    // A disk load of a name being preloaded stores its bytes; other names are not kept.
    ASSERT_TRUE(Manager().PreloadFile(String("offered.bin")));
    EXPECT_EQ(Load("offered.bin"), "offered bytes");
    oFolder.WriteFile("other.bin", "other");
    EXPECT_EQ(Load("other.bin"), "other");
    ASSERT_TRUE(RunFramesUntil([&] { return Manager().IsFilePreloaded(String("offered.bin")); }));
    EXPECT_FALSE(Manager().IsFilePreloading(String("other.bin")));
    EXPECT_FALSE(Manager().IsFilePreloaded(String("other.bin")));
    EXPECT_EQ(Manager().GetPreloadedSize(), 13u);
    EXPECT_EQ(Manager().GetPreloadsInFlight(), 0u);
}

TEST_F(FileManagerPreloadTest, ShortReadFailsAndLoadsFallBackToDisk) {
    // Fill the budget with files never opened, so that the next preload is located but waits.
    for (int i = 0; i < 2; ++i) {
        const std::string name = "fill" + std::to_string(i);
        oFolder.WriteFile(name, std::string(16 * kMiB, 'f'));
        ASSERT_TRUE(Preload(name));
    }
    const std::string path = oFolder.WriteFile("shrinks.bin", std::string(100000, 's'));
    ASSERT_TRUE(Manager().PreloadFile(String("shrinks.bin")));
    FileManager::FileEntry* entry = Manager().GetPreloadingFile(String("shrinks.bin"));
    ASSERT_NE(entry, nullptr);
    // The worker keeps the handle it located the file with; the file shrinks behind it. (The size
    // is polled without the worker's lock: this test is not one of the thread sanitizer's.)
    ASSERT_TRUE(RunFramesUntil([&] { return entry->iFileLength != 0; }));
    std::filesystem::resize_file(path, 40000);

    EXPECT_EQ(Load("fill0").size(), 16 * kMiB);
    ASSERT_TRUE(RunFramesUntil([&] { return Manager().IsFileRejected(String("shrinks.bin")); }));
    EXPECT_FALSE(Manager().IsFilePreloaded(String("shrinks.bin")));
    EXPECT_EQ(Load("shrinks.bin"), std::string(40000, 's'));
    EXPECT_EQ(Manager().GetPreloadedSize(), 16 * kMiB);
    EXPECT_EQ(Manager().GetPreloadsInFlight(), 0u);
}

TEST_F(FileManagerPreloadTest, WithdrawalsKeepTheCountersExact) {
    std::vector<std::string> names;
    for (int i = 0; i < 20; ++i) {
        names.push_back("w" + std::to_string(i));
        oFolder.WriteFile(names.back(), std::string(1000 + i, 'w'));
        ASSERT_TRUE(Manager().PreloadFile(String(names.back().c_str())));
    }
    // Withdraw every other one, reserved or not; the rest arrive, in order.
    for (int frame = 0; frame < 5; ++frame) {
        Manager().Update();
        EXPECT_LE(Manager().GetPreloadsInFlight(), 8u);
        usleep(2000);
    }
    for (size_t i = 0; i < names.size(); i += 2) {
        const String name(names[i].c_str());
        if (!Manager().RemovePreloadingFile(name)) Manager().RemovePreloadedFile(name);
    }
    ASSERT_TRUE(RunFramesUntil([&] { return Manager().IsFilePreloaded(String(names.back().c_str())); }));
    u32 expected = 0;
    for (size_t i = 0; i < names.size(); ++i) {
        EXPECT_EQ(Manager().IsFilePreloaded(String(names[i].c_str())), i % 2 == 1) << names[i];
        if (i % 2 == 1) expected += 1000 + static_cast<u32>(i);
    }
    EXPECT_EQ(Manager().GetPreloadedSize(), expected);
    EXPECT_EQ(Manager().GetPreloadsInFlight(), 0u);

    // A full queue refuses new names but accepts one already queued.
    Manager().Reset();
    EXPECT_EQ(Manager().GetPreloadedSize(), 0u);
    for (u32 i = 0; i < FileManager::kQueueCapacity; ++i)
        ASSERT_TRUE(Manager().PreloadFile(String(("q" + std::to_string(i)).c_str())));
    EXPECT_FALSE(Manager().PreloadFile(String("one too many")));
    EXPECT_TRUE(Manager().PreloadFile(String("q0")));
}

TEST_F(FileManagerPreloadTest, AddingAPackDropsPreloadedFiles) {
    oFolder.WriteFile("p.bin", "p");
    oFolder.WriteFile("queued.bin", "queue");
    ASSERT_TRUE(Preload("p.bin"));
    // A queued preload whose memory is reserved already (here by a load offering its bytes).
    ASSERT_TRUE(Manager().PreloadFile(String("queued.bin")));
    EXPECT_EQ(Load("queued.bin"), "queue");
    EXPECT_EQ(Manager().GetPreloadedSize(), 6u);

    AddPack({{"x", "y"}});
    EXPECT_FALSE(Manager().IsFilePreloaded(String("p.bin")));
    // The queued reservation is still held, and still counted.
    EXPECT_EQ(Manager().GetPreloadedSize(), 5u);
    ASSERT_TRUE(RunFramesUntil([&] { return Manager().IsFilePreloaded(String("queued.bin")); }));
    EXPECT_EQ(Manager().GetPreloadedSize(), 5u);
    Manager().RemovePreloadedFile(String("queued.bin"));
    EXPECT_EQ(Manager().GetPreloadedSize(), 0u);
}

}  // namespace
