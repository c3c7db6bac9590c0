/*
 * Exercises the client's download cache against real files in a temporary work folder, without a
 * download server. Tests plant files in the cache folder or create them through the manager, then
 * compare the reported status, the bytes on disk and the bytes read back through the file layer. A
 * status of 1 stands for a complete file, -1 for one that is unknown or not found, and -2 for a
 * local address that is refused. Several tests begin a new run or replace the options midway, so
 * the order of their steps matters.
 */
#include "ClientCore/Cache/CacheManager.h"

#include <gtest/gtest.h>
#include <sys/stat.h>
#include <unistd.h>
#include <utime.h>

#include <ctime>
#include <string>

#include "EngineCore/LowLevel/Core/Files/File.h"
#include "EngineCore/LowLevel/Core/Files/FileUtils.h"
#include "tests/ClientCore/Cache/CacheFileBytes.h"
#include "tests/ClientCore/Cache/CacheTestFixture.h"

using namespace Velmora::ClientCore;
using namespace Velmora::Test;
using Velmora::EngineCore::Buffer;
using Velmora::EngineCore::File;
using Velmora::EngineCore::String;

namespace {

// Goes through c_str(), so a name would end at its first zero byte; Bytes below passes the length
// instead and keeps such bytes.
String ManagerString(const std::string& text) { return String(text.c_str()); }

Buffer Bytes(const std::string& text) {
    Buffer buffer;
    buffer.AddData(static_cast<unsigned>(text.size()), text.data());
    return buffer;
}

// Sets the access and modification times back by whole days of 24 hours. It must run after the
// file is written, since writing sets the modification time to now again.
void MakeOld(const std::string& path, int days) {
    const std::time_t then = std::time(nullptr) - days * 24 * 3600;
    struct utimbuf times = {then, then};
    utime(path.c_str(), &times);
}

// A downloaded file of today in the cache folder, as an earlier run left it.
std::string CachedCopy(const std::string& content, int day) {
    // The header's length field is the decimal text of the content size, so "abc" gets "3" and
    // agrees with the bytes that follow. The day stored here is separate from the file's
    // modification time, which lets a test age either one alone.
    return CacheHTTPHeaderBytes(static_cast<uint32_t>(day), "n", " Tue, 01 Dec 2026 10:00:00 GMT", "",
                                std::to_string(content.size())) +
           content;
}

// An age of 30 days is kept and 31 is too old: 330 - 300 = 30, 331 - 300 = 31. Days are numbered
// within the year, so a written day above today belongs to the previous year: with 365 days, 25 -
// 360 + 365 = 30 is kept and 26 gives 31.
TEST(CacheManagerAge, FilesExpireAfterThirtyOneCalendarDays) {
    CacheManager cache;
    const struct {
        int today;
        int written;
        bool tooOld;
    } cases[] = {{330, 300, false}, {331, 300, true}, {25, 360, false}, {26, 360, true}, {10, 10, false}, {0, 365, false}};
    for (const auto& c : cases) {
        cache.SetToday(c.today);
        EXPECT_EQ(cache.IsTooOld(c.written), c.tooOld) << c.written << " on " << c.today;
    }
}

class CacheManagerTest : public CacheTestFixture {};

TEST_F(CacheManagerTest, OnlyValidFilesStayInTheFolder) {
    const int today = pCache->GetToday();
    std::string badSize = CachedCopy("abc", today);
    // Overwrites one byte inside the header and leaves the rest intact, so this file differs from
    // the valid one by that byte alone.
    badSize[8] = static_cast<char>(255);
    // The header day and the modification time are varied separately, and either one being 40 days
    // back makes a download invalid. Early in the year the header day wraps: on day 10 it becomes
    // 10 + 325 = 335, which is again 40 days ago. Files that start with the engine's tag are
    // exempt from ageing, even at 400 days.
    const struct {
        const char* name;
        std::string bytes;
        int ageInDays;
        bool valid;
    } cases[] = {
        {"today", CachedCopy("abc", today), 0, true},
        {"old header day", CachedCopy("abc", today >= 40 ? today - 40 : today + 325), 0, false},
        {"modified long ago", CachedCopy("abc", today), 40, false},
        {"engine file, modified long ago", "YEC2abc", 400, true},
        {"header size 255", badSize, 0, false},
        {"no header", "plain", 0, false},
        {"empty", "", 0, false},
    };
    for (const auto& c : cases) {
        const std::string path = oFolder.WriteFile(std::string("Cache/") + c.name, c.bytes);
        MakeOld(path, c.ageInDays);
        EXPECT_EQ(pCache->IsCacheFileValid(ManagerString(path)), c.valid) << c.name;
    }
    // A deleted file's companion folder goes with it; what its links point to stays.
    oFolder.WriteFile("Cache/no header0/inside", "x");
    // Lies outside the cache folder, so a removal that followed the link instead of unlinking it
    // would destroy "kept".
    TemporaryFolder outside;
    ASSERT_EQ(symlink(outside.WriteFile("kept", "k").c_str(), (CachePath() + "no header0/link").c_str()), 0);
    pCache->CleanCache(false);
    for (const auto& c : cases)
        EXPECT_EQ(access((CachePath() + c.name).c_str(), F_OK) == 0, c.valid) << c.name;
    EXPECT_NE(access((CachePath() + "no header0").c_str(), F_OK), 0);
    EXPECT_EQ(TemporaryFolder::ReadFile(outside / "kept"), "k");
    // With true, even the files that passed the validity check are removed; the call with false
    // above had to spare them.
    pCache->CleanCache(true);
    EXPECT_NE(access((CachePath() + "today").c_str(), F_OK), 0);
}

// The copy carries today's day, so age cannot be why the second half refuses it. LocalPath returns
// a full path, and the cache folder prefix is cut off because WriteFile takes a path relative to
// the work folder.
TEST_F(CacheManagerTest, ACopyOnDiskIsUsedAtOnceOnlyWithoutRevalidation) {
    oFolder.WriteFile("Cache/" + LocalPath("Docs/a.txt").substr(CachePath().size()),
                      CachedCopy("content", pCache->GetToday()));
    pCache->UseW3CValidation(false);
    EXPECT_FLOAT_EQ(SettledStatus("Docs/a.txt"), 1.0f);
    EXPECT_EQ(ReadThroughFileLayer("Docs/a.txt"), "content");
    NewRun();
    pCache->UseW3CValidation(true);
    EXPECT_FLOAT_EQ(Status("Docs/a.txt"), -1.0f);
}

TEST_F(CacheManagerTest, GameFilesAreKeptBehindTheirTagAndReadBack) {
    ASSERT_TRUE(pCache->CreateCacheFile(String("Docs/save.txt"), Bytes("saved data")));
    // Read directly from disk, the file shows its four tag bytes before the content; the file
    // layer below must return the content without them.
    EXPECT_EQ(TemporaryFolder::ReadFile(LocalPath("Docs/save.txt")), "YEC2saved data");
    EXPECT_FLOAT_EQ(Status("Docs/save.txt"), 1.0f);
    EXPECT_EQ(ReadThroughFileLayer("Docs/save.txt"), "saved data");
    // A later run finds it again, and it never expires.
    NewRun();
    EXPECT_FLOAT_EQ(SettledStatus("Docs/save.txt"), 1.0f);
    EXPECT_EQ(ReadThroughFileLayer("Docs/save.txt"), "saved data");

    // Memory-only files never reach the disk.
    ASSERT_TRUE(pCache->CreateCacheFile(String("Velmora@@Cache@@Temp/t.txt"), Bytes("in memory")));
    EXPECT_FALSE(Velmora::EngineCore::FileUtils::FileExists(ManagerString(LocalPath("Velmora@@Cache@@Temp/t.txt"))));
    EXPECT_EQ(ReadThroughFileLayer("Velmora@@Cache@@Temp/t.txt"), "in memory");
}

// Leading folders are dropped until the remainder matches an entry, so "Other/Docs/b.txt" finds
// "Docs/b.txt". The entry's own folder is part of its name, which is why "b.txt" directly under
// the work folder finds nothing.
TEST_F(CacheManagerTest, OpenFindsEntriesBehindExtraFolders) {
    ASSERT_TRUE(pCache->CreateCacheFile(String("Docs/b.txt"), Bytes("bbb")));
    const std::string work = oFolder.GetPath() + "/";
    const struct {
        std::string name;
        bool found;
    } cases[] = {
        {"Docs/b.txt", true},
        {work + "Docs/b.txt", true},
        {work + "Cache/Docs/b.txt", true},
        {work + "Sub/Folder/Docs/b.txt", true},
        {"Other/Docs/b.txt", true},
        {"Docs/c.txt", false},
        {work + "b.txt", false},
    };
    for (const auto& c : cases) {
        // Built afresh for each case because the call rewrites it: on a hit it holds the path of
        // the local cache file.
        String name = ManagerString(c.name);
        float ratio = 1.0f;
        unsigned headerSize = 0, size = 0;
        EXPECT_EQ(CacheManager::CacheOpenFile(name, nullptr, &ratio, headerSize, size, pCache.get()), c.found) << c.name;
        if (!c.found) continue;
        EXPECT_EQ(std::string(name.GetText()), LocalPath("Docs/b.txt")) << c.name;
        // The length of the "YEC2" tag, which a reader has to skip to reach the content.
        EXPECT_EQ(headerSize, 4u);
        EXPECT_FLOAT_EQ(ratio, 1.0f);
    }
}

TEST_F(CacheManagerTest, LocalAddressesMustLieInsideTheRoots) {
    oFolder.WriteFile("Local/data.txt", "local data");
    TemporaryFolder outside;
    const std::string stranger = outside.WriteFile("data.txt", "elsewhere");
    // A missing file inside the roots gives -1, while a place outside them gives -2 even though
    // the file exists there. The "up" case starts with the work folder's path and climbs out
    // through "..", taking the last component of the other folder's path: "/tmp/abc" would
    // contribute "abc". A check of the leading text alone would let it through.
    const struct {
        const char* name;
        std::string url;
        float status;
    } cases[] = {
        {"Docs/local.txt", "file://" + oFolder.GetPath() + "/Local/data.txt", 1.0f},
        {"Docs/relative.txt", "Local/data.txt", 1.0f},
        {"Docs/missing.txt", "file://" + oFolder.GetPath() + "/Local/none.txt", -1.0f},
        {"Docs/outside.txt", "file://" + stranger, -2.0f},
        {"Docs/system.txt", "file:///etc/passwd", -2.0f},
        {"Docs/up.txt", "file://" + oFolder.GetPath() + "/../" + outside.GetPath().substr(outside.GetPath().rfind('/') + 1) +
                              "/data.txt", -2.0f},
    };
    for (const auto& c : cases) {
        pCache->SendFileRequest(String(c.name), ManagerString(c.url), String(), String(), nullptr, nullptr, nullptr,
                                false, false);
        EXPECT_FLOAT_EQ(SettledStatus(c.name), c.status) << c.url;
    }
    EXPECT_EQ(ReadThroughFileLayer("Docs/local.txt"), "local data");
    EXPECT_FALSE(Warnings().empty());

    // A file:// name stands for the file itself.
    const std::string named = "file://" + stranger;
    // No request was sent for this name; asking for its status is enough to have the address
    // judged by the same rule.
    EXPECT_FLOAT_EQ(SettledStatus(named.c_str()), -2.0f);
    const std::string inside = "file://" + oFolder.GetPath() + "/Local/data.txt";
    EXPECT_FLOAT_EQ(SettledStatus(inside.c_str()), 1.0f);
}

TEST_F(CacheManagerTest, SavesToLocalFilesStayInsideTheRoots) {
    ASSERT_TRUE(pCache->CreateCacheFile(String("Docs/save.txt"), Bytes("saved data")));
    TemporaryFolder outside;
    // Written for its folder: "Exports" must exist before the link can be created in it.
    oFolder.WriteFile("Exports/placeholder", "");
    ASSERT_EQ(symlink(outside.WriteFile("target", "untouched").c_str(), (oFolder / "Exports/link").c_str()), 0);
    // The first destination needs a folder "New" that does not exist yet, so saving has to create
    // it. The link's own path lies inside the roots but its target does not, so the check has to
    // look at where the link leads.
    const struct {
        std::string destination;
        bool saved;
    } cases[] = {
        {"file://" + oFolder.GetPath() + "/Exports/New/save.txt", true},
        {"file:///etc/passwd", false},
        {"file://../x", false},
        {"file://" + oFolder.GetPath() + "/Exports/../../x", false},
        {"file://" + oFolder.GetPath() + "/Exports/link", false},
    };
    pNetwork->SetClientType(0);  // game-made files are saved whatever the client
    for (const auto& c : cases) {
        EXPECT_EQ(pCache->SendCacheFile(String("Docs/save.txt"), ManagerString(c.destination)), c.saved)
            << c.destination;
        // The cases share one cache entry, so every attempt must replace the previous result: 1
        // after the first save, then -2 once a destination is refused.
        EXPECT_FLOAT_EQ(pCache->GetSendCacheFileProgress(String("Docs/save.txt")), c.saved ? 1.0f : -2.0f);
    }
    EXPECT_EQ(TemporaryFolder::ReadFile(oFolder / "Exports/New/save.txt"), "saved data");
    EXPECT_EQ(TemporaryFolder::ReadFile(outside / "target"), "untouched");
}

TEST_F(CacheManagerTest, DownloadedFilesAreSavedLocallyOnlyByARunningClient) {
    oFolder.WriteFile("Cache/" + LocalPath("Docs/d.txt").substr(CachePath().size()),
                      CachedCopy("downloaded", pCache->GetToday()));
    // Lets the planted copy count as complete without asking a server, which this test does not
    // have.
    pCache->UseW3CValidation(false);
    ASSERT_FLOAT_EQ(SettledStatus("Docs/d.txt"), 1.0f);
    const std::string destination = "file://" + oFolder.GetPath() + "/Exports/d.txt";
    pNetwork->SetClientType(0);
    EXPECT_FALSE(pCache->SendCacheFile(String("Docs/d.txt"), ManagerString(destination)));
    EXPECT_FLOAT_EQ(pCache->GetSendCacheFileProgress(String("Docs/d.txt")), -2.0f);
    // The same entry and destination are tried again, so the client type is the sole difference,
    // and the earlier refusal must not block the later save.
    pNetwork->SetClientType(1);
    EXPECT_TRUE(pCache->SendCacheFile(String("Docs/d.txt"), ManagerString(destination)));
    EXPECT_EQ(TemporaryFolder::ReadFile(oFolder / "Exports/d.txt"), "downloaded");
}

TEST_F(CacheManagerTest, ClearingRemovesEveryFileAndEntry) {
    ASSERT_TRUE(pCache->CreateCacheFile(String("Docs/mine.txt"), Bytes("mine")));
    // Planted directly on disk and never requested through the manager, so its removal shows that
    // clearing covers the folder's files and not just the known entries.
    const std::string other = oFolder.WriteFile("Cache/0123456789abcdef1", CachedCopy("other game", pCache->GetToday()));
    EXPECT_TRUE(pCache->SendCacheFile(String("Docs/mine.txt"),
                                      ManagerString("file://" + oFolder.GetPath() + "/Exports/mine.txt")));
    Velmora::EngineCore::Kernel::GetInstance()->ClearCache();
    EXPECT_NE(access(other.c_str(), F_OK), 0);
    EXPECT_NE(access(LocalPath("Docs/mine.txt").c_str(), F_OK), 0);
    EXPECT_EQ(pCache->GetGameEntry()->GetCacheFileCount(), 0u);
    EXPECT_FLOAT_EQ(Status("Docs/mine.txt"), -1.0f);
}

TEST_F(CacheManagerTest, KernelCallbacksReachTheCache) {
    Velmora::EngineCore::Kernel* kernel = Velmora::EngineCore::Kernel::GetInstance();
    ASSERT_TRUE(kernel->CreateCacheFile(String("note.txt"), Bytes("note")));
    EXPECT_FLOAT_EQ(kernel->GetCacheFileStatus(String("note.txt")), 1.0f);
    EXPECT_TRUE(kernel->DeleteCacheFile(String("note.txt")));
    EXPECT_FLOAT_EQ(kernel->GetCacheFileStatus(String("note.txt")), -1.0f);
    EXPECT_FALSE(Velmora::EngineCore::FileUtils::FileExists(ManagerString(LocalPath("note.txt"))));
    // A file that was never sent reports -1, which keeps it apart from a refused send at -2.
    EXPECT_FLOAT_EQ(kernel->GetCacheFileSendStatus(String("never.txt")), -1.0f);
    // Once the cache is gone, the kernel reports it missing.
    pCache.reset();
    // The kernel outlives the manager, so its calls must no longer reach the destroyed object; the
    // answer is the same -1 as for an unknown file.
    EXPECT_FLOAT_EQ(kernel->GetCacheFileStatus(String("note.txt")), -1.0f);
    EXPECT_FALSE(kernel->CreateCacheFile(String("note.txt"), Bytes("note")));
}

}  // namespace
