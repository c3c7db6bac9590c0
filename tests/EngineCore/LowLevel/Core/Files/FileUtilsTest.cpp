/*
 * Checks FileUtils from path cleaning and listings to saves that survive a killed process, with
 * real files in temporary folders wherever files are needed. The save tests build on one another's
 * helpers: a marker naming boot, process and start time is made for a running or an ended process,
 * temporary files carrying it are planted or left behind by a killed child, and a listing of the
 * folder shows which of them went. Files are planted with TemporaryFolder::WriteFile, because a
 * save through FileUtils could clean the folder too early. The markers are read from Linux's
 * /proc, and several tests fork.
 */
#include <dirent.h>
#include <gtest/gtest.h>
#include <signal.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>
#include <zlib.h>

#include <algorithm>
#include <chrono>
#include <fstream>
#include <memory>
#include <sstream>
#include <string>
#include <thread>
#include <vector>

#include "EngineCore/LowLevel/Core/Files/FileUtils.h"
#include "EngineCore/LowLevel/Core/Memory/Buffer.h"
#include "tests/support/LogRecorder.h"
#include "tests/support/TemporaryFolder.h"

using namespace Velmora::EngineCore;
using Velmora::Test::LogRecorder;
using Velmora::Test::TemporaryFolder;

namespace {

// Copies engine strings into standard ones so that EXPECT_EQ can compare a whole listing at once,
// order included, and print it when it differs.
std::vector<std::string> Names(const Array<String>& names) {
    std::vector<std::string> out;
    for (const String& name : names) out.push_back(name.GetText());
    return out;
}

TEST(FileUtils, PathCleanUp) {
    struct Case {
        const char* given;
        const char* expected;
    };
    const Case cases[] = {{"file:///tmp/a/", "/tmp/a"}, {"file:///", "/"}, {"/", "/"},
                          {"a//", "a/"},                {"", ""},           {"plain", "plain"}};
    for (const Case& c : cases) {
        String path(c.given);
        FileUtils::ConvertToValidFileName(path);
        EXPECT_STREQ(path.GetText(), c.expected) << c.given;
    }
    // An empty name passes this check, so a caller that needs a name must test for emptiness
    // itself. A dot or a space is enough to fail.
    EXPECT_TRUE(FileUtils::IsValidFileName(String("")));
    EXPECT_TRUE(FileUtils::IsValidFileName(String("Level_01")));
    EXPECT_FALSE(FileUtils::IsValidFileName(String("a.b")));
    EXPECT_FALSE(FileUtils::IsValidFileName(String("a b")));
}

TEST(FileUtils, ConfinePathKeepsNamesUnderTheRoot) {
    struct Case {
        const char* name;
        const char* expected;  // null: refused
    };
    // A refused name climbs above the root, is absolute, holds a backslash, a drive colon or a
    // control character, or names nothing below the root, as "" and "." do. In "a/../../b" the
    // depth goes 1, 0, -1, so it leaves the root. "a/..b" is accepted because "..b" is an ordinary
    // name: the dots count only as a whole component.
    const Case cases[] = {
        {"Resources/a.xml", "/root/Resources/a.xml"}, {"./a//b/./c", "/root/a/b/c"}, {"a/", "/root/a"},
        {"../a", nullptr},   {"a/../../b", nullptr},  {"/etc/passwd", nullptr},     {"a\\b", nullptr},
        {"c:/x", nullptr},   {"", nullptr},           {".", nullptr},               {"a/\n", nullptr},
        {"..", nullptr},     {"a/..b", "/root/a/..b"},
    };
    for (const Case& c : cases) {
        String out("untouched");
        const bool ok = FileUtils::ConfinePath(String("/root"), String(c.name), out);
        EXPECT_EQ(ok, c.expected != nullptr) << c.name;
        // The output is compared for accepted names alone; the test promises nothing about what it
        // holds after a refusal.
        if (c.expected) {
            EXPECT_STREQ(out.GetText(), c.expected) << c.name;
        }
    }
    String out;
    // A root that already ends in a slash must not give a doubled one.
    EXPECT_TRUE(FileUtils::ConfinePath(String("/root/"), String("x"), out));
    EXPECT_STREQ(out.GetText(), "/root/x");
}

TEST(FileUtils, FilesSizesAndCrc) {
    TemporaryFolder folder;
    // The digits 1 to 9 are the customary check input for CRC-32, whose result is 0xCBF43926, so
    // the expected value does not come from the code under test.
    const String path(folder.WriteFile("data.bin", "123456789").c_str());
    u32 size = 0, crc = 0;
    EXPECT_TRUE(FileUtils::FileExists(path));
    EXPECT_TRUE(FileUtils::FileExists(String(folder.GetPath().c_str())));  // a folder counts
    EXPECT_FALSE(FileUtils::FileExists(String("")));
    EXPECT_FALSE(FileUtils::GetFileSize(String(""), size));
    ASSERT_TRUE(FileUtils::GetFileSize(path, size));
    EXPECT_EQ(size, 9u);
    ASSERT_TRUE(FileUtils::ComputeFileCrc32(path, crc));
    EXPECT_EQ(crc, 0xCBF43926u);
    // With no bytes to work on the checksum is 0, and the call still succeeds: an empty file is
    // not a failure.
    const String empty(folder.WriteFile("empty", "").c_str());
    ASSERT_TRUE(FileUtils::ComputeFileCrc32(empty, crc));
    EXPECT_EQ(crc, 0u);

    EXPECT_TRUE(FileUtils::DeleteFile(path));
    // The second deletion finds nothing and reports false. The path stays missing for the next
    // line, where a copy between it and the empty file has to fail.
    EXPECT_FALSE(FileUtils::DeleteFile(path));
    EXPECT_FALSE(FileUtils::CopyFile(empty, path, true));
}

// Files and links go; a folder, even an empty one, stays and is reported.
TEST(FileUtils, DeleteFileRemovesFilesOnly) {
    TemporaryFolder folder;
    ASSERT_TRUE(FileUtils::CreateDirectory(String((folder / "empty").c_str())));
    // The link points to a folder, so a check that followed links would take it for one and refuse
    // to delete it.
    ASSERT_EQ(symlink((folder / "empty").c_str(), (folder / "link").c_str()), 0);
    const String file(folder.WriteFile("file", "x").c_str());
    LogRecorder log;
    EXPECT_FALSE(FileUtils::DeleteFile(String((folder / "empty").c_str())));
    EXPECT_FALSE(FileUtils::DeleteFile(FileUtils::kPoolPlayerSaves, String((folder / "empty").c_str())));
    EXPECT_TRUE(FileUtils::DirectoryExists(String((folder / "empty").c_str())));
    // Both overloads refused the same folder, so the same line is expected twice, and the exact
    // comparison rules out further messages.
    const std::string warning = "3:Could not delete file '" + (folder / "empty") + "': it is a folder";
    EXPECT_EQ(log.Get(), (std::vector<std::string>{warning, warning}));

    log.Clear();
    EXPECT_TRUE(FileUtils::DeleteFile(String((folder / "link").c_str())));  // the link, not its folder
    EXPECT_TRUE(FileUtils::DirectoryExists(String((folder / "empty").c_str())));
    EXPECT_TRUE(FileUtils::DeleteFile(FileUtils::kPoolPlayerSaves, file));
    EXPECT_FALSE(FileUtils::FileExists(file));
    // A file that is already gone gives false without a warning, unlike a folder, so the log stays
    // empty to the end of the test.
    EXPECT_FALSE(FileUtils::DeleteFile(file));
    EXPECT_TRUE(log.Get().empty());
}

TEST(FileUtils, WritabilityAndSafeWrites) {
    TemporaryFolder folder;
    const String path(folder.WriteFile("save.bin", "old contents").c_str());
    // With this pool the answer is no and the file keeps its contents. The same call with
    // kPoolEngine further down empties the file, which is why it comes after the checks that still
    // need the contents.
    EXPECT_FALSE(FileUtils::FileWritable(FileUtils::Pool(3), path));
    EXPECT_EQ(TemporaryFolder::ReadFile(path.GetText()), "old contents");
    // Asking must not change anything: opening the file with truncation to find out would destroy
    // the save, so the contents are read again after the call.
    EXPECT_TRUE(FileUtils::CanWriteFile(path));
    EXPECT_EQ(TemporaryFolder::ReadFile(path.GetText()), "old contents");
    // A file that does not exist yet counts as writable if its folder exists. A missing folder, or
    // a folder given as the file, does not.
    EXPECT_TRUE(FileUtils::CanWriteFile(String((folder / "new.bin").c_str())));
    EXPECT_FALSE(FileUtils::CanWriteFile(String((folder / "missing/new.bin").c_str())));
    EXPECT_FALSE(FileUtils::CanWriteFile(String(folder.GetPath().c_str())));

    // A save that goes through a temporary file could hand the target that file's permissions.
    // 0640 differs from the 0600 that mkstemp gives and from the common 0644, so finding it
    // afterwards shows that the old file's mode was carried over.
    chmod(path.GetText(), 0640);
    ASSERT_TRUE(FileUtils::WriteFileSafely(path, "new", 3));
    EXPECT_EQ(TemporaryFolder::ReadFile(path.GetText()), "new");
    struct stat info;
    ASSERT_EQ(stat(path.GetText(), &info), 0);
    // The mask drops the file type bits that st_mode holds beside the permissions.
    EXPECT_EQ(info.st_mode & 0777, 0640u);
    EXPECT_FALSE(FileUtils::WriteFileSafely(String((folder / "missing/x").c_str()), "x", 1));

    EXPECT_TRUE(FileUtils::FileWritable(FileUtils::kPoolEngine, path));  // truncates
    EXPECT_EQ(TemporaryFolder::ReadFile(path.GetText()), "");

    // The file is empty at this point, so the text read back can only come from this save.
    Buffer buffer;
    buffer.AddData(5, "hello");
    EXPECT_TRUE(FileUtils::SaveFileBuffer(FileUtils::kPoolPlayerSaves, path, buffer));
    Buffer loaded;
    EXPECT_TRUE(FileUtils::LoadFileBuffer(FileUtils::kPoolPlayerSaves, path, loaded));
    EXPECT_EQ(std::string(reinterpret_cast<const char*>(loaded.GetData()), loaded.GetSize()), "hello");
    EXPECT_FALSE(FileUtils::LoadFileBuffer(FileUtils::kPoolPlayerSaves, String((folder / "none").c_str()), loaded));
}

TEST(FileUtils, CreateDirectoryMakesEveryParent) {
    TemporaryFolder folder;
    const String deep((folder / "a/b/c").c_str());
    EXPECT_TRUE(FileUtils::CreateDirectory(deep));
    EXPECT_TRUE(FileUtils::DirectoryExists(String((folder / "a").c_str())));
    EXPECT_TRUE(FileUtils::DirectoryExists(deep));
    // Creating a folder that is already there succeeds, so callers need not check first. The call
    // fails when the folder cannot exist afterwards, as with an empty path or a path that runs
    // through a file.
    EXPECT_TRUE(FileUtils::CreateDirectory(deep));
    EXPECT_FALSE(FileUtils::CreateDirectory(String("")));
    folder.WriteFile("file", "x");
    EXPECT_FALSE(FileUtils::CreateDirectory(String((folder / "file/sub").c_str())));  // cannot exist afterwards
}

TEST(FileUtils, DeleteDirectoryRemovesContentsButNotWhatLinksPointTo) {
    // The second folder lies outside the tree being deleted and is what the links point to;
    // whatever disappears from it was reached through a link.
    TemporaryFolder folder, outside;
    folder.WriteFile("gone/a.txt", "a");
    folder.WriteFile("gone/sub/b.txt", "b");
    ASSERT_EQ(symlink(outside.WriteFile("kept.txt", "k").c_str(), (folder / "gone/sub/link").c_str()), 0);
    // This link is the dangerous one: a recursive deletion that walked into it would remove
    // kept.txt from the other folder. The link itself has to go, or its parent could not be
    // removed.
    ASSERT_EQ(symlink(outside.GetPath().c_str(), (folder / "gone/folderlink").c_str()), 0);
    const String gone((folder / "gone").c_str());
    EXPECT_FALSE(FileUtils::DeleteDirectory(gone, false));  // not empty
    EXPECT_TRUE(FileUtils::DeleteDirectory(gone, true));
    EXPECT_FALSE(FileUtils::DirectoryExists(gone));
    EXPECT_EQ(TemporaryFolder::ReadFile(outside / "kept.txt"), "k");
    ASSERT_TRUE(FileUtils::CreateDirectory(String((folder / "empty").c_str())));
    EXPECT_TRUE(FileUtils::DeleteDirectory(String((folder / "empty").c_str()), false));
    // A missing folder is a failure even for a recursive deletion.
    EXPECT_FALSE(FileUtils::DeleteDirectory(String((folder / "none").c_str()), true));
}

TEST(FileUtils, Listings) {
    TemporaryFolder folder;
    // Ten files of five bytes each, which makes the 50 bytes expected of the folder's size below,
    // nested and hidden files included.
    for (const char* name : {"a.xml", "a.xmlx", "a.XML", "b.xml", ".hidden", ".hidden.txt", "c.jpeg", "sub/d.jpeg",
                             "sub/deeper/e.jpeg", "sub/f.txt"})
        folder.WriteFile(name, "12345");

    Array<String> out;
    // The pattern is case-sensitive and must match to the end of the name, so "a.XML" and "a.xmlx"
    // stay out. Results come in descending byte order, here "b.xml" before "a.xml".
    EXPECT_TRUE(FileUtils::FindFiles(String((folder / "*.xml").c_str()), out));
    EXPECT_EQ(Names(out), (std::vector<std::string>{"b.xml", "a.xml"}));
    // The array is emptied between calls so that each expectation sees the results of one call
    // alone.
    out.RemoveAll();
    // "*" lists the subfolder along with the files. ".hidden" is left out while ".hidden.txt" is
    // listed, and capitals sort below small letters, so "a.XML" follows "a.xml".
    EXPECT_TRUE(FileUtils::FindFiles(String((folder / "*").c_str()), out));
    EXPECT_EQ(Names(out), (std::vector<std::string>{"sub", "c.jpeg", "b.xml", "a.xmlx", "a.xml", "a.XML",
                                                    ".hidden.txt"}));

    out.RemoveAll();
    // This search gives full paths where FindFiles gives bare names. Descending order holds over
    // whole paths: "sub/deeper/e.jpeg" precedes "sub/d.jpeg" because "e" is greater than ".".
    EXPECT_TRUE(FileUtils::FindFilesInDirectory(FileUtils::kPoolEngine, String(folder.GetPath().c_str()),
                                                String("*.jpeg"), true, out));
    EXPECT_EQ(Names(out), (std::vector<std::string>{folder / "sub/deeper/e.jpeg", folder / "sub/d.jpeg",
                                                    folder / "c.jpeg"}));
    out.RemoveAll();
    // Without recursion the folder "deeper" is neither entered nor listed, even though the pattern
    // is "*".
    EXPECT_TRUE(FileUtils::FindFilesInDirectory(FileUtils::kPoolEngine, String((folder / "sub").c_str()), String("*"),
                                                false, out));
    EXPECT_EQ(Names(out), (std::vector<std::string>{folder / "sub/f.txt", folder / "sub/d.jpeg"}));
    EXPECT_FALSE(FileUtils::FindFilesInDirectory(FileUtils::kPoolEngine, String((folder / "none").c_str()),
                                                 String("*"), true, out));

    out.RemoveAll();
    // Names come back without their path, and "deeper", one level further down, is not among them.
    EXPECT_TRUE(FileUtils::FindDirectories(String(folder.GetPath().c_str()), out));
    EXPECT_EQ(Names(out), (std::vector<std::string>{"sub"}));

    u32 size = 0;
    EXPECT_TRUE(FileUtils::GetDirectorySize(FileUtils::kPoolEngine, String(folder.GetPath().c_str()), size));
    EXPECT_EQ(size, 50u);
    EXPECT_FALSE(FileUtils::GetDirectorySize(FileUtils::kPoolEngine, String((folder / "a.xml").c_str()), size));
}

TEST(FileUtils, FileTimes) {
    FileUtils::FileTime a = {2009, 3, 2, 14, 10, 20, 30, 0};
    FileUtils::FileTime b = a;
    // The day of the week follows from the date, so a difference in it alone must not make two
    // times unequal.
    b.iDayOfWeek = 5;
    EXPECT_EQ(FileUtils::CompareFileTime(a, b), 0);
    b.iMinute = 21;
    EXPECT_EQ(FileUtils::CompareFileTime(a, b), -1);
    EXPECT_EQ(FileUtils::CompareFileTime(b, a), 1);
    // A tolerance of one minute, written as a time. It is inclusive: 10:20 and 10:21 compare
    // equal, while 10:20 and 10:22 do not.
    const FileUtils::FileTime tolerance = {0, 0, 0, 0, 0, 1, 0, 0};
    EXPECT_EQ(FileUtils::CompareFileTime(a, b, tolerance), 0);
    b.iMinute = 22;
    EXPECT_EQ(FileUtils::CompareFileTime(a, b, tolerance), -1);
    // The difference is the first time minus the second, in seconds: two minutes give 120.
    EXPECT_EQ(FileUtils::DeltaFileTime(b, a), 120);

    TemporaryFolder folder;
    const String path(folder.WriteFile("t", "x").c_str());
    FileUtils::FileTime written = {};
    ASSERT_TRUE(FileUtils::GetFileLastWriteTime(path, written));
    EXPECT_GE(written.iYear, 2024);
    // Write times are given in whole seconds, so two writes within one second cannot be told apart
    // by them.
    EXPECT_EQ(written.iMilliseconds, 0);
    EXPECT_FALSE(FileUtils::GetFileCreationTime(String(""), written));
}

// The entries of a folder, sorted.
std::vector<std::string> FolderEntries(const std::string& folder) {
    std::vector<std::string> names;
    // A folder that cannot be opened gives an empty list, the same as an empty folder.
    if (DIR* directory = opendir(folder.c_str())) {
        // Skipping names that begin with a dot drops "." and "..", and also any hidden file, which
        // these tests therefore would not notice.
        while (const dirent* item = readdir(directory))
            if (item->d_name[0] != '.') names.push_back(item->d_name);
        closedir(directory);
    }
    // readdir gives entries in no particular order; sorting lets the tests compare against fixed
    // lists.
    std::sort(names.begin(), names.end());
    return names;
}

// The marker a save's temporary file carries for a process: "<boot>-<pid>-<start>", the first 8
// hex digits of the boot id, the process id and its start time (field 22 of /proc/<pid>/stat).
std::string WriterMarker(pid_t pid) {
    std::ifstream bootFile("/proc/sys/kernel/random/boot_id");
    std::string boot;
    std::getline(bootFile, boot);
    std::ifstream statFile("/proc/" + std::to_string(pid) + "/stat");
    std::string line;
    std::getline(statFile, line);
    // Field 2 is the command name in parentheses and may itself hold spaces or ")", so the split
    // starts after the last ")". Adding 2 skips it and the space, which puts field 3 first.
    std::istringstream fields(line.substr(line.rfind(')') + 2));
    std::string field;
    // Twenty reads, for fields 3 to 22, each overwriting the last, leave the start time in the
    // variable.
    for (int number = 3; number <= 22; ++number) fields >> field;
    return boot.substr(0, 8) + "-" + std::to_string(pid) + "-" + field;
}

// The marker of a process of this boot that has ended: "<boot>-<pid>-12345".
std::string DeadWriterMarker() {
    const pid_t child = fork();
    // _exit skips the exit handlers and static destructors the child shares with its parent.
    if (child == 0) _exit(0);
    int status = 0;
    // Until it is waited for, an ended child stays as a zombie that still has its /proc entry.
    // Reaping it here makes the process id truly gone.
    waitpid(child, &status, 0);
    return WriterMarker(getpid()).substr(0, 8) + "-" + std::to_string(child) + "-12345";
}

// Saves a large file into a folder from a child process killed as soon as its temporary file
// appears, then saves again from this process.
void KillASaveMidWriteThenSaveAgain(const std::string& name) {
    TemporaryFolder folder;
    const std::string target = folder.WriteFile(name, "old save");
    // 64 MiB, so that writing takes long enough for the parent to see the temporary file before
    // the save is complete.
    const std::string big(64u << 20, 'n');
    bool killed = false;
    // Catching the child is a race that it may win by finishing first, hence up to five attempts.
    for (int attempt = 0; attempt < 5 && !killed; ++attempt) {
        const pid_t child = fork();
        ASSERT_GE(child, 0);
        if (child == 0) {
            FileUtils::WriteFileSafely(String(target.c_str()), big.data(), static_cast<u32>(big.size()));
            _exit(0);
        }
        // Kill the child as soon as its temporary file appears.
        int status = 0;
        // With WNOHANG the call returns 0 while the child runs. Once the child has ended by itself
        // its id comes back, the loop stops and the attempt counts as missed.
        while (waitpid(child, &status, WNOHANG) == 0) {
            // The target is there from the start, so a second entry must be the temporary file.
            if (FolderEntries(folder.GetPath()).size() > 1) {
                kill(child, SIGKILL);
                waitpid(child, &status, 0);
                // The child may have exited just before the signal reached it. Only a death by
                // signal counts as a kill, and a missed one leads to another attempt.
                killed = WIFSIGNALED(status);
                break;
            }
            std::this_thread::sleep_for(std::chrono::microseconds(100));
        }
        // The child finished first: put the old save back without a save of this process.
        if (!killed) folder.WriteFile(name, "old save");
    }
    ASSERT_TRUE(killed);
    const std::vector<std::string> left = FolderEntries(folder.GetPath());
    ASSERT_EQ(left.size(), 2u);
    // Which of the two sorts first depends on the name: "save.dat" precedes "save.dat.tmp-...",
    // but for 255 times "s" the shortened name has a "." where the target has an "s" and comes
    // first.
    const std::string& temporary = left[0] == name ? left[1] : left[0];
    EXPECT_LE(temporary.size(), 255u);
    EXPECT_NE(temporary.find(".tmp-"), std::string::npos) << temporary;
    // What stands before ".tmp-" must be the beginning of the target's name: all of "save.dat",
    // but a shortened part of a name that is already 255 bytes long.
    EXPECT_EQ(name.compare(0, temporary.find(".tmp-"), temporary, 0, temporary.find(".tmp-")), 0) << temporary;
    EXPECT_EQ(TemporaryFolder::ReadFile(target), "old save");

    // This is the first save this process makes into the folder, so it is the one that looks for
    // leftovers and removes the dead child's file.
    ASSERT_TRUE(FileUtils::WriteFileSafely(String(target.c_str()), "new save", 8));
    EXPECT_EQ(FolderEntries(folder.GetPath()), std::vector<std::string>{name});
    EXPECT_EQ(TemporaryFolder::ReadFile(target), "new save");
}

// Names up to the folder's limit save, new or over an old file, and leave nothing else behind;
// the temporary file's name is cut to fit, never inside a UTF-8 character.
TEST(FileUtils, SavesOfNamesUpToTheFolderLimit) {
    std::string accented;
    while (accented.size() < 254) accented += "\xC3\xA9";  // U+00E9, two bytes
    // 127 characters of two bytes make 254, and this letter fills the limit of 255. A cut at an
    // odd offset would split a character.
    accented += "e";
    // The suffix ".tmp-<boot>-<pid>-<start>-" with six more characters takes at least 24 bytes, so
    // names of 250 and 255 bytes cannot carry it uncut.
    const std::string names[] = {std::string(200, 'a'), std::string(219, 'b'), std::string(250, 'c'),
                                 std::string(255, 'd'), accented};
    for (const std::string& name : names) {
        TemporaryFolder folder;
        const String path((folder / name).c_str());
        ASSERT_TRUE(FileUtils::WriteFileSafely(path, "first", 5)) << name.size();
        ASSERT_TRUE(FileUtils::WriteFileSafely(path, "second", 6)) << name.size();
        EXPECT_EQ(TemporaryFolder::ReadFile(folder / name), "second");
        EXPECT_EQ(FolderEntries(folder.GetPath()), std::vector<std::string>{name});
    }
    TemporaryFolder folder;
    // One byte over the limit: the save fails and must not leave a temporary file, even though a
    // shortened name for one would have fitted.
    EXPECT_FALSE(FileUtils::WriteFileSafely(String((folder / std::string(256, 'e')).c_str()), "x", 1));
    EXPECT_TRUE(FolderEntries(folder.GetPath()).empty());
}

// A save killed while it writes leaves its temporary file, within the name limit however long the
// target's name; the next save into the folder removes it, and the target always holds a whole
// save.
TEST(FileUtils, SavesKilledMidWriteAreCleanedUpByTheNextSave) {
    for (const std::string& name : {std::string("save.dat"), std::string(255, 's')}) {
        // Failures are reported at lines of the shared helper; the trace tells which of the two
        // names was in use.
        SCOPED_TRACE(name.size());
        KillASaveMidWriteThenSaveAgain(name);
    }
}

// A save's first visit to a folder removes the temporary files that processes no longer running
// left there, for any target, and keeps a running one's.
TEST(FileUtils, ASaveRemovesStaleTemporaryFilesOfEarlierRuns) {
    TemporaryFolder folder;
    const std::string target = folder.WriteFile("slot1.sav", "old");
    const std::string dead = DeadWriterMarker();
    // This process is running, so a file with its marker looks like a save in progress and must
    // survive.
    const std::string live = "slot1.sav.tmp-" + WriterMarker(getpid()) + "-LiVe01";
    const std::string stale[] = {"slot1.sav.tmp-" + dead + "-a1B2c3", "slot2.sav.tmp-" + dead + "-d4E5f6",
                                 std::string(210, 'x') + ".tmp-" + dead + "-g7H8i9"};  // a long name, cut
    for (const std::string& name : stale) folder.WriteFile(name, "partial");
    folder.WriteFile(live, "partial");
    ASSERT_TRUE(FileUtils::WriteFileSafely(String(target.c_str()), "new", 3));
    EXPECT_EQ(FolderEntries(folder.GetPath()), (std::vector<std::string>{"slot1.sav", live}));
    EXPECT_EQ(TemporaryFolder::ReadFile(target), "new");
}

// Saves the text to the file as it is destroyed.
struct SaveAtExit {
    std::string sPath;
    // The result cannot be returned from a destructor; whoever checks has to read the file. 7 is
    // the length of the text without its terminator.
    ~SaveAtExit() { FileUtils::WriteFileSafely(String(sPath.c_str()), "at exit", 7); }
};

// An object made before the run's first save and destroyed at exit saves in its destruction, after
// the run's own saves: the process ends normally with the file written.
TEST(FileUtils, ASaveFromAnObjectDestroyedAtExitIsWritten) {
    // A new process running this test alone, so that the object comes before any save; it saves
    // into the folder of the process that checks, named in the environment it inherits.
    const std::string style = GTEST_FLAG_GET(death_test_style);
    // In this style the child starts the test program afresh and runs this test from the top,
    // instead of continuing from a fork with whatever statics earlier saves have made.
    GTEST_FLAG_SET(death_test_style, "threadsafe");
    const char* const kFolderVariable = "VELMORA_TEST_SAVE_AT_EXIT_FOLDER";
    const char* inherited = getenv(kFolderVariable);
    // In the child the variable is set, so it makes no folder of its own and removes none when it
    // ends.
    std::unique_ptr<TemporaryFolder> own(inherited ? nullptr : new TemporaryFolder());
    const std::string folder = inherited ? inherited : own->GetPath();
    setenv(kFolderVariable, folder.c_str(), 1);
    EXPECT_EXIT(
        {
            static SaveAtExit saver{folder + "/at-exit.sav"};
            const bool saved = FileUtils::WriteFileSafely(String((folder + "/first.sav").c_str()), "first", 5);
            std::exit(saved ? 0 : 3);
        },
        ::testing::ExitedWithCode(0), "");
    // Were the variable left set, a repeated run in this process would take itself for the child
    // and use a folder that no longer exists.
    unsetenv(kFolderVariable);
    GTEST_FLAG_SET(death_test_style, style);
    EXPECT_EQ(TemporaryFolder::ReadFile(folder + "/first.sav"), "first");
    EXPECT_EQ(TemporaryFolder::ReadFile(folder + "/at-exit.sav"), "at exit");
}

// Only the files of processes that no longer run go: the file of a running process stays, and so
// do names that are not a save's temporary file.
TEST(FileUtils, StaleTemporaryFilesOfDeadProcessesOnly) {
    TemporaryFolder folder;
    const std::string dead = DeadWriterMarker();
    const std::string self = WriterMarker(getpid());
    const std::string selfPid = "-" + std::to_string(getpid()) + "-";
    const std::string boot = self.substr(0, 8);
    // Changing one hex digit keeps the marker well formed, so the file is judged by its boot and
    // not rejected for its shape.
    std::string otherBoot = boot;
    otherBoot[0] = otherBoot[0] == '0' ? '1' : '0';
    // The last digit of the start time is moved by one and stays a digit: 4567 becomes 4568, and
    // 4569 becomes 4568. The process id is a running one, so the start time alone gives the file
    // away.
    std::string reused = self;
    reused.back() = reused.back() == '9' ? '8' : static_cast<char>(reused.back() + 1);
    const std::vector<std::string> removed = {
        "slot1.sav.tmp-" + dead + "-a1B2c3",                                                    // its process ended
        "slot1.sav.tmp-" + otherBoot + selfPid + self.substr(self.rfind('-') + 1) + "-Zz9yX8",  // an earlier boot
        "slot1.sav.tmp-" + reused + "-q1w2e3",  // this process id, another process's start time
        "slot2.sav.tmp-" + dead + "-a1B2c3",    // another target
        "a.tmp-b.tmp-" + dead + "-a1B2c3",      // the marker twice
    };
    const std::vector<std::string> kept = {
        "slot1.sav.tmp-" + self + "-LiVe01",   // a running process's save in progress
        "slot1.sav.tmp-" + dead + "-abc",      // not mkstemp's six characters
        "slot1.sav.tmp-" + boot + "-0-12345-abcdef",  // no process 0
        "slot1.sav.tmp-notours",
        "slot1.sav",
    };
    for (const std::string& name : removed) folder.WriteFile(name, "partial");
    for (const std::string& name : kept) folder.WriteFile(name, "partial");

    // The count returned is the number of files removed, here all five planted as stale.
    EXPECT_EQ(FileUtils::RemoveStaleTemporaryFiles(String(folder.GetPath().c_str())), removed.size());
    std::vector<std::string> expected = kept;
    std::sort(expected.begin(), expected.end());
    EXPECT_EQ(FolderEntries(folder.GetPath()), expected);
    // An empty path and a missing folder count as nothing to remove.
    EXPECT_EQ(FileUtils::RemoveStaleTemporaryFiles(String("")), 0u);
    EXPECT_EQ(FileUtils::RemoveStaleTemporaryFiles(String((folder / "none").c_str())), 0u);
}

}  // namespace
