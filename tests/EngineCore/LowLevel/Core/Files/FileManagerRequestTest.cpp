/*
 * Exercises requests made to the file manager from the calling thread: writes, preloads, pack
 * validation, idle pausing, reset and shutdown. A test queues its requests, then runs frames until
 * a condition holds, because a worker thread does the work and the result is seen some frames
 * later. Write tests put their paths in aWritten, which WritesDone() polls; the contents are then
 * read back from disk. Log text arrives through two callbacks that append to global vectors. The
 * idle tests swap in a clock driven by gFakeSeconds, so ten idle seconds pass without being waited
 * for.
 */
#include <gtest/gtest.h>

#include <unistd.h>

#include <algorithm>
#include <atomic>
#include <filesystem>
#include <memory>
#include <string>
#include <thread>
#include <vector>

#include "EngineCore/Kernel/Kernel.h"
#include "EngineCore/LowLevel/Core/Files/File.h"
#include "EngineCore/LowLevel/Core/Files/FileManager.h"
#include "EngineCore/LowLevel/Core/System/Log.h"
#include "tests/support/FileManagerFixture.h"

using namespace Velmora::EngineCore;
using Velmora::Test::FakeClock;
using Velmora::Test::gFakeSeconds;
using Velmora::Test::EditableOptions;
using Velmora::Test::MakePack;
using Velmora::Test::NoiseBytes;
using Velmora::Test::TemporaryFolder;

namespace {

// Outlives the single test, so a test that counts its entries clears it first.
std::vector<std::string> gRequestWarnings;
void OnRequestWarning(int, const char* text) { gRequestWarnings.push_back(text); }
std::vector<std::string> gRequestMessages;
void OnRequestMessage(int, const char* text) { gRequestMessages.push_back(text); }

// The fake clock, except that while gHoldWorkerReading is set the worker's reading waits: the worker
// reads the clock after the steps of its turn, so the test acts between those steps and the idle
// decision that follows them.
std::thread::id gTestThread;
// Set and cleared by the test, polled by the worker, hence atomic. It has to be cleared again
// before the test waits for anything the worker must do.
std::atomic<bool> gHoldWorkerReading{false};
// Raised by the worker once it is really inside the held reading. The test waits for this, since
// setting the hold alone does not tell where in its turn the worker is.
std::atomic<bool> gWorkerHeld{false};
// A call from the test thread skips the wait, as that is the thread that has to release the hold.
// The time is loaded after the wait, so a worker held at 100.0 and released once 111.0 is stored
// returns 111.0.
double HeldClock() {
    if (std::this_thread::get_id() != gTestThread) {
        while (gHoldWorkerReading.load()) {
            gWorkerHeld.store(true);
            usleep(100);
        }
    }
    return gFakeSeconds.load();
}

class FileManagerRequestTest : public Velmora::Test::FileManagerFixture {
protected:
    // Both callbacks are set back to null whether or not the test installed them, so that a
    // recorder does not outlast the test that wanted it.
    void TearDown() override {
        Log::SetWarningCallback(nullptr);
        Log::SetMessageCallback(nullptr);
        FileManagerFixture::TearDown();
    }
    // Takes text.size() bytes, without a terminating zero: "tail" adds 4 bytes, and a file written
    // from it can be compared with the plain string.
    Buffer Bytes(const std::string& text) {
        Buffer buffer;
        buffer.AddData(static_cast<u32>(text.size()), text.data());
        return buffer;
    }
    // True once no path in aWritten is being written any more, false if the time runs out first.
    // It does not tell success from failure, because a failed write ends as well; callers check
    // contents or flags afterwards.
    bool WritesDone(double seconds = 60.0) {
        return RunFramesUntil(
            [&] {
                for (const std::string& path : aWritten)
                    if (Manager().IsFileWriting(String(path.c_str()))) return false;
                return true;
            },
            seconds);
    }
    // Full paths, spelled as they were given to WriteFile(), because IsFileWriting() is asked with
    // the same text. An empty list would make WritesDone() succeed at once.
    std::vector<std::string> aWritten;
};

// Queues a replacement, an append and a write into a folder that does not exist. The last must end
// with a warning and leave the other two untouched.
TEST_F(FileManagerRequestTest, WritesReplaceAppendAndReportFailures) {
    Log::SetWarningCallback(OnRequestWarning);
    gRequestWarnings.clear();
    const std::string replaced = oFolder.WriteFile("replaced.bin", "old contents that are longer");
    const std::string appended = oFolder.WriteFile("appended.bin", "head-");
    const std::string missing = oFolder / "no/such/folder/file.bin";
    aWritten = {replaced, appended, missing};

    ASSERT_TRUE(Manager().WriteFile(String(replaced.c_str()), Bytes("new")));
    // This entry belongs to the test and is passed by pointer. It must live until its write has
    // ended, because the outcome is reported in its flags.
    FileManager::FileEntry append(String(appended.c_str()));
    // A value of 1 selects appending: "head-" followed by "tail" must give "head-tail", while the
    // write above leaves just "new" of a longer file.
    append.iParam = 1;
    append.oFileData = Bytes("tail");
    ASSERT_TRUE(Manager().WriteFile(&append));
    FileManager::FileEntry failing(String(missing.c_str()));
    failing.oFileData = Bytes("lost");
    // A stale failure is planted so that the check after WriteFile() shows that handing an entry
    // over clears it. Otherwise a reused entry would look failed before its write was tried.
    failing.SetFlags(FileManager::FileEntry::kFlagFailed);
    ASSERT_TRUE(Manager().WriteFile(&failing));
    EXPECT_FALSE(failing.HasFlag(FileManager::FileEntry::kFlagFailed));
    ASSERT_TRUE(WritesDone());

    EXPECT_EQ(TemporaryFolder::ReadFile(replaced), "new");
    EXPECT_EQ(TemporaryFolder::ReadFile(appended), "head-tail");
    EXPECT_TRUE(append.HasFlag(FileManager::FileEntry::kFlagDone));
    EXPECT_FALSE(append.HasFlag(FileManager::FileEntry::kFlagFailed | FileManager::FileEntry::kFlagWriteReady));
    EXPECT_TRUE(failing.HasFlag(FileManager::FileEntry::kFlagDone | FileManager::FileEntry::kFlagFailed));
    // One warning in all: the two good writes log none, and the bad one is reported once instead
    // of on each attempt or frame.
    ASSERT_EQ(gRequestWarnings.size(), 1u);
    EXPECT_EQ(gRequestWarnings[0], "Could not write file '" + missing + "'");
}

// Writes are performed in the order of the requests, so one without data blocks those behind it.
// The test ends the blockage in two ways: by filling the entry, then by withdrawing it.
TEST_F(FileManagerRequestTest, AnUnreadyWriteHoldsUpTheQueueUntilWithdrawn) {
    const std::string first = oFolder / "first.bin";
    const std::string second = oFolder / "second.bin";
    aWritten = {first, second};
    // Without a buffer the entry is queued but not ready. Its owner reaches it later through
    // GetPendingWrite() and fills it.
    ASSERT_TRUE(Manager().WriteFile(String(first.c_str())));
    ASSERT_TRUE(Manager().WriteFile(String(second.c_str()), Bytes("second")));
    // This wait is meant to run out. The second write has its data, yet after 0.2 seconds of
    // frames it must still be waiting behind the first.
    EXPECT_FALSE(RunFramesUntil([&] { return !Manager().IsFileWriting(String(second.c_str())); }, 0.2));

    // Filled and marked ready by the caller, the first write goes, then the second.
    FileManager::FileEntry* pending = Manager().GetPendingWrite(String(first.c_str()));
    ASSERT_NE(pending, nullptr);
    pending->oFileData = Bytes("first");
    // The flag comes after the data because it is what releases the write. Raised first, it could
    // let the worker take an entry that is still empty.
    pending->SetFlags(FileManager::FileEntry::kFlagWriteReady);
    ASSERT_TRUE(WritesDone());
    EXPECT_EQ(TemporaryFolder::ReadFile(first), "first");
    EXPECT_EQ(TemporaryFolder::ReadFile(second), "second");

    // Withdrawing one that never gets ready lets the queue move on.
    const std::string third = oFolder / "third.bin";
    // The third path is listed although it will never be written: a withdrawn write must stop
    // counting as being written too, or WritesDone() would time out.
    aWritten = {third, second};
    ASSERT_TRUE(Manager().WriteFile(String(third.c_str())));
    ASSERT_TRUE(Manager().WriteFile(String(second.c_str()), Bytes("again")));
    EXPECT_TRUE(Manager().RemoveWriteFile(String(third.c_str())));
    ASSERT_TRUE(WritesDone());
    EXPECT_EQ(TemporaryFolder::ReadFile(second), "again");
}

TEST_F(FileManagerRequestTest, PreloadOfAFileBeingWrittenWaitsForTheWrite) {
    UseFolderAsWorkPath();
    const std::string path = oFolder / "late.bin";
    ASSERT_TRUE(Manager().WriteFile(String(path.c_str())));
    // The write names the full path, the preload the name below the work path: the same file.
    ASSERT_TRUE(Manager().PreloadFile(String(path.c_str())));
    FileManager::FileEntry* pending = Manager().GetPendingWrite(String(path.c_str()));
    ASSERT_NE(pending, nullptr);
    // Gives the worker time to go wrong. The file does not exist yet, so a preload that ignored
    // the pending write would fail here instead of delivering the text expected below.
    usleep(20000);
    pending->oFileData = Bytes("written first");
    pending->SetFlags(FileManager::FileEntry::kFlagWriteReady);
    ASSERT_TRUE(RunFramesUntil([&] { return Manager().IsFilePreloaded(String("late.bin")); }));
    Buffer out;
    ASSERT_TRUE(Manager().OpenPreloadedFile(String("late.bin"), &out, 0, 0));
    EXPECT_EQ(std::string(reinterpret_cast<const char*>(out.GetData()), out.GetSize()), "written first");
}

// Validates three files together: an intact pack, one with a changed byte, and an intact one that
// does not start at the beginning of its file.
TEST_F(FileManagerRequestTest, ValidationAcceptsIntactPacksAndRejectsDamagedOnes) {
    const std::string pack = MakePack(EditableOptions(6), {{"a.txt", NoiseBytes(5000, 3)}});
    std::string damaged = pack;
    // XOR with a non-zero value is certain to change the byte. The length stays the same, so the
    // damage can be found only from the contents.
    damaged[damaged.size() - 10] ^= 0x55;
    const std::string good = oFolder.WriteFile("good.ypk", pack);
    const std::string bad = oFolder.WriteFile("bad.ypk", damaged);
    // The pack starts behind 64 bytes of padding, so the offset given to ValidateFile() for this
    // file has to be 64 as well.
    const std::string offset = oFolder.WriteFile("offset.ypk", std::string(64, '\0') + pack);
    ASSERT_TRUE(Manager().ValidateFile(String(good.c_str()), 0));
    ASSERT_TRUE(Manager().ValidateFile(String(bad.c_str()), 0));
    ASSERT_TRUE(Manager().ValidateFile(String(offset.c_str()), 64));
    ASSERT_TRUE(RunFramesUntil([&] {
        return !Manager().IsFileValidating(String(good.c_str())) && !Manager().IsFileValidating(String(bad.c_str())) &&
               !Manager().IsFileValidating(String(offset.c_str()));
    }));
    EXPECT_TRUE(Manager().IsFileValidated(String(good.c_str())));
    EXPECT_TRUE(Manager().IsFileValidated(String(offset.c_str())));
    EXPECT_FALSE(Manager().IsFileValidated(String(bad.c_str())));
    // Not being validated would also be true of a file still waiting for its turn; the rejection
    // shows that the check ran and failed.
    EXPECT_TRUE(Manager().IsFileRejected(String(bad.c_str())));
    EXPECT_TRUE(Manager().RemoveValidatedFile(String(good.c_str())));
    EXPECT_FALSE(Manager().IsFileValidated(String(good.c_str())));
}

TEST_F(FileManagerRequestTest, WorkerPausesWhenIdleAndResumesOnTheNextRequest) {
    UseFolderAsWorkPath();
    // Stored before the clock is installed, so that the first reading taken through it is 100.0
    // and not a value left by another test.
    gFakeSeconds.store(100.0);
    Manager().SetIdleClock(FakeClock);
    oFolder.WriteFile("a.bin", "a");
    oFolder.WriteFile("b.bin", "b");
    ASSERT_TRUE(Manager().PreloadFile(String("a.bin")));
    ASSERT_TRUE(RunFramesUntil([&] { return Manager().IsFilePreloaded(String("a.bin")); }));
    // The worker notes the end of its work at its reading of the clock after the file is handed
    // over: wait for it, or the idle time would count from a later reading.
    ASSERT_TRUE(WaitForTheWorkerToReadTheClock());

    // Ten seconds without work are not enough; just over ten are.
    gFakeSeconds.store(110.0);
    // After this the worker has seen 110.0, exactly ten seconds past its last work, and has had
    // the chance to decide. Without the wait the next check could pass merely because the worker
    // had not looked yet.
    ASSERT_TRUE(WaitForTheWorkerToReadTheClock());
    // The wish to pause is checked along with the pause itself, since a pause that was asked for
    // but not yet reached would already be too early.
    EXPECT_FALSE(Manager().IsPaused() || Manager().GetWantPause());
    gFakeSeconds.store(110.5);
    ASSERT_TRUE(RunFramesUntil([&] { return Manager().IsPaused(); }));

    ASSERT_TRUE(Manager().PreloadFile(String("b.bin")));
    // No frame has run since the request, so PreloadFile() itself must have ended the pause.
    EXPECT_FALSE(Manager().IsPaused());
    ASSERT_TRUE(RunFramesUntil([&] { return Manager().IsFilePreloaded(String("b.bin")); }));
    EXPECT_TRUE(Manager().IsRunning());
}

// Aims at the gap between the worker finding nothing to do and its decision to pause. If a write
// handed over in that gap went unnoticed, the worker would pause with the write still queued and
// WritesDone() would run out of time.
TEST_F(FileManagerRequestTest, AWriteHandedOverAsTheWorkerReachesItsIdleMarkIsPerformed) {
    // Must be set before the clock is installed, because HeldClock() compares against it from the
    // first call on.
    gTestThread = std::this_thread::get_id();
    gFakeSeconds.store(100.0);
    Manager().SetIdleClock(HeldClock);
    const std::string path = oFolder / "late.bin";
    aWritten = {path};
    // An empty write holds up the queue until its owner fills it, which wakes nobody.
    ASSERT_TRUE(Manager().WriteFile(String(path.c_str())));
    gHoldWorkerReading.store(true);
    // Only once the worker is held has it passed the working steps of its turn. Filling the write
    // earlier could let it be picked up in the ordinary way, and the gap would not be tested.
    ASSERT_TRUE(RunFramesUntil([] { return gWorkerHeld.load(); }));

    // The worker found nothing to do in this turn and is about to read a clock past its idle mark,
    // when the write becomes ready and the next frame hands it over.
    gFakeSeconds.store(111.0);
    FileManager::FileEntry* pending = Manager().GetPendingWrite(String(path.c_str()));
    ASSERT_NE(pending, nullptr);
    pending->oFileData = Bytes("written");
    pending->SetFlags(FileManager::FileEntry::kFlagWriteReady);
    // Runs while the worker is still held. Releasing it first could let the idle decision come
    // before the handover, which is not the order wanted here.
    Manager().Update();
    gHoldWorkerReading.store(false);
    ASSERT_TRUE(WritesDone(10.0));
    EXPECT_EQ(TemporaryFolder::ReadFile(path), "written");
}

// No Update() runs between a request, its withdrawal and the repeated request. A withdrawal
// remembered by name alone would cancel the new request together with the old one.
TEST_F(FileManagerRequestTest, ARequestWithdrawnAndMadeAgainInOneFrameIsServed) {
    UseFolderAsWorkPath();
    oFolder.WriteFile("again.bin", "again");
    oFolder.WriteFile("twice.bin", "twice");
    const String pack(oFolder.WriteFile("again.ypk", MakePack(EditableOptions(6), {{"a.txt", "a"}})).c_str());
    const String again("again.bin");
    const String twice("twice.bin");
    ASSERT_TRUE(Manager().PreloadFile(again));
    EXPECT_TRUE(Manager().RemovePreloadingFile(again));
    ASSERT_TRUE(Manager().PreloadFile(again));
    ASSERT_TRUE(Manager().ValidateFile(pack, 0));
    EXPECT_TRUE(Manager().RemoveValidatingFile(pack));
    ASSERT_TRUE(Manager().ValidateFile(pack, 0));
    // Withdrawn a second time, the request made again is the one withdrawn.
    ASSERT_TRUE(Manager().PreloadFile(twice));
    EXPECT_TRUE(Manager().RemovePreloadingFile(twice));
    ASSERT_TRUE(Manager().PreloadFile(twice));
    EXPECT_TRUE(Manager().RemovePreloadingFile(twice));
    // The second request is already gone, so there is nothing left to withdraw and the call
    // reports false.
    EXPECT_FALSE(Manager().RemovePreloadingFile(twice));

    ASSERT_TRUE(RunFramesUntil([&] {
        return !Manager().IsFilePreloading(again) && !Manager().IsFileValidating(pack) &&
               !Manager().IsFilePreloading(twice);
    }));
    EXPECT_TRUE(Manager().IsFilePreloaded(again));
    EXPECT_TRUE(Manager().IsFileValidated(pack));
    EXPECT_FALSE(Manager().IsFilePreloaded(twice));
    // A withdrawn request leaves no result at all, which sets it apart from one that was tried and
    // failed.
    EXPECT_FALSE(Manager().IsFileRejected(twice));
}

// Resets before any frame has run, with one write given as a buffer and one as an entry owned by
// the caller. Both have their data, so both must still reach the disk.
TEST_F(FileManagerRequestTest, ResetKeepsTheWritesItAccepted) {
    const std::string ready = oFolder / "ready.bin";
    const std::string owned = oFolder.WriteFile("owned.bin", "head-");
    aWritten = {ready, owned};
    ASSERT_TRUE(Manager().WriteFile(String(ready.c_str()), Bytes("ready")));
    FileManager::FileEntry append(String(owned.c_str()));
    append.iParam = 1;
    append.oFileData = Bytes("tail");
    ASSERT_TRUE(Manager().WriteFile(&append));
    Manager().Reset();
    ASSERT_TRUE(WritesDone());
    EXPECT_EQ(TemporaryFolder::ReadFile(ready), "ready");
    EXPECT_EQ(TemporaryFolder::ReadFile(owned), "head-tail");
    // The outcome still arrives in the caller's entry after the reset, so a reset does not free
    // the caller to destroy an entry whose write is pending.
    EXPECT_TRUE(append.HasFlag(FileManager::FileEntry::kFlagDone));
}

TEST_F(FileManagerRequestTest, ResetDropsRequestsButKeepsRejectionsAndPacks) {
    UseFolderAsWorkPath();
    oFolder.WriteFile("kept.bin", "kept");
    AddPack({{"in-pack.bin", "x"}});
    ASSERT_TRUE(Manager().PreloadFile(String("kept.bin")));
    ASSERT_TRUE(Manager().PreloadFile(String("missing.bin")));
    ASSERT_TRUE(RunFramesUntil([&] {
        return Manager().IsFilePreloaded(String("kept.bin")) && Manager().IsFileRejected(String("missing.bin"));
    }));
    ASSERT_TRUE(Manager().PreloadFile(String("queued.bin")));
    // Never filled, so Reset() is expected to drop it, unlike the writes with data in the test
    // above.
    ASSERT_TRUE(Manager().WriteFile(String((oFolder / "never.bin").c_str())));
    oFolder.WriteFile("stream.bin", std::string(5 * 1024 * 1024, 's'));
    File stream;
    ASSERT_TRUE(stream.OpenForLoad("stream.bin", true, nullptr, true, nullptr, true));
    EXPECT_EQ(Manager().GetStreamFileCount(), 1u);

    Log::SetMessageCallback(OnRequestMessage);
    gRequestMessages.clear();
    Manager().DumpFileManager();
    const std::vector<std::string> sections = {"Waiting for Preload :", "Preloaded file :", "Waiting for Validate :",
                                               "Validated file :", "Rejected file :"};
    // Titles are matched as whole messages. The two validation sections must appear even though
    // this test requests no validation.
    for (const std::string& title : sections)
        EXPECT_NE(std::find(gRequestMessages.begin(), gRequestMessages.end(), title), gRequestMessages.end()) << title;
    // The file holds the four letters "kept", hence the size of 4.
    EXPECT_NE(std::find(gRequestMessages.begin(), gRequestMessages.end(), "kept.bin\t\t\tAlloc size : 4"),
              gRequestMessages.end());
    EXPECT_NE(std::find(gRequestMessages.begin(), gRequestMessages.end(), "missing.bin"), gRequestMessages.end());

    Manager().Reset();
    EXPECT_FALSE(Manager().IsFilePreloaded(String("kept.bin")));
    EXPECT_FALSE(Manager().IsFilePreloading(String("queued.bin")));
    EXPECT_FALSE(Manager().IsFileWriting(String((oFolder / "never.bin").c_str())));
    // The manager lets go of the stream although the File object is still open in this test.
    EXPECT_EQ(Manager().GetStreamFileCount(), 0u);
    EXPECT_EQ(Manager().GetPreloadedSize(), 0u);
    EXPECT_TRUE(Manager().IsFileRejected(String("missing.bin")));
    EXPECT_EQ(Manager().GetPakFileCount(), 1u);
}

// Shuts down while preloads from disk and pack, writes, a validation and a stream are open. The
// worker must end, and objects owned by the caller must stay usable.
TEST_F(FileManagerRequestTest, ShutdownWithRequestsPending) {
    UseFolderAsWorkPath();
    // Seven preloads of 3 MiB make 21 MiB, so three short frames are likely to leave some of them
    // unfinished.
    const std::string big = NoiseBytes(3 * 1024 * 1024, 4);
    for (int i = 0; i < 6; ++i) oFolder.WriteFile("p" + std::to_string(i), big);
    AddPack({{"packed.bin", big}});
    for (int i = 0; i < 6; ++i) ASSERT_TRUE(Manager().PreloadFile(String(("p" + std::to_string(i)).c_str())));
    ASSERT_TRUE(Manager().PreloadFile(String("packed.bin")));
    ASSERT_TRUE(Manager().WriteFile(String((oFolder / "w.bin").c_str()), Buffer()));
    ASSERT_TRUE(Manager().WriteFile(String((oFolder / "never-ready.bin").c_str())));
    ASSERT_TRUE(Manager().ValidateFile(String((oFolder / "pack0.ypk").c_str()), 0));
    FileManager::FileEntry owned(String((oFolder / "owned.bin").c_str()));
    ASSERT_TRUE(Manager().WriteFile(&owned));
    File stream;
    ASSERT_TRUE(stream.OpenForLoad("p0", true, nullptr, true, nullptr, true));
    // A few frames let part of the work begin, so that the shutdown meets requests at different
    // stages.
    for (int frame = 0; frame < 3; ++frame) {
        Manager().Update();
        usleep(1000);
    }
    Kernel::GetInstance()->Shutdown();
    EXPECT_EQ(Thread::GetRunningThreadCount(), 0u);
    // The caller's entry and file outlive the manager.
    EXPECT_STREQ(owned.sEntryName.GetText(), (oFolder / "owned.bin").c_str());
    EXPECT_TRUE(stream.Close());
}

TEST_F(FileManagerRequestTest, WritesAcceptedInTheFrameOfAShutdownArePerformed) {
    // One write nobody fills holds up the queue; those behind it are ready.
    ASSERT_TRUE(Manager().WriteFile(String((oFolder / "never-ready.bin").c_str())));
    // The manager holds plain pointers to these entries. Allocating each one separately keeps its
    // address fixed while the vector grows.
    std::vector<std::unique_ptr<FileManager::FileEntry>> owned;
    std::vector<std::string> paths;
    for (int i = 0; i < 20; ++i) {
        paths.push_back(oFolder / ("w" + std::to_string(i) + ".bin"));
        const Buffer bytes = Bytes("write " + std::to_string(i));
        // Even numbers hand over a path and a buffer, odd ones an entry of the caller, so ten of
        // each kind alternate in the queue.
        if (i % 2 == 0) {
            ASSERT_TRUE(Manager().WriteFile(String(paths.back().c_str()), bytes));
            continue;
        }
        owned.emplace_back(new FileManager::FileEntry(String(paths.back().c_str())));
        owned.back()->oFileData.AddData(bytes.GetSize(), bytes.GetData());
        ASSERT_TRUE(Manager().WriteFile(owned.back().get()));
    }
    Manager().Update();
    // Nothing waits for the writes: the files are read as soon as this returns, so whatever the
    // worker had left must be written before then.
    Kernel::GetInstance()->Shutdown();
    for (int i = 0; i < 20; ++i) EXPECT_EQ(TemporaryFolder::ReadFile(paths[i]), "write " + std::to_string(i));
    for (const auto& entry : owned) EXPECT_TRUE(entry->HasFlag(FileManager::FileEntry::kFlagDone));
    // The write nobody filled is dropped, not carried out with no data, so not even an empty file
    // may appear.
    EXPECT_FALSE(std::filesystem::exists(oFolder / "never-ready.bin"));
}

}  // namespace
