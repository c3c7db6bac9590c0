#include <gtest/gtest.h>
#include <sys/stat.h>
#include <zlib.h>

#include <string>
#include <vector>

#include "EngineCore/LowLevel/Core/Files/FileUtils.h"
#include "EngineCore/LowLevel/Core/Memory/Buffer.h"
#include "tests/support/TemporaryFolder.h"

using namespace Velmora::EngineCore;
using Velmora::Test::TemporaryFolder;

namespace {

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
        if (c.expected) {
            EXPECT_STREQ(out.GetText(), c.expected) << c.name;
        }
    }
    String out;
    EXPECT_TRUE(FileUtils::ConfinePath(String("/root/"), String("x"), out));
    EXPECT_STREQ(out.GetText(), "/root/x");
}

TEST(FileUtils, FilesSizesAndCrc) {
    TemporaryFolder folder;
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
    const String empty(folder.WriteFile("empty", "").c_str());
    ASSERT_TRUE(FileUtils::ComputeFileCrc32(empty, crc));
    EXPECT_EQ(crc, 0u);

    EXPECT_TRUE(FileUtils::DeleteFile(path));
    EXPECT_FALSE(FileUtils::DeleteFile(path));
    EXPECT_FALSE(FileUtils::CopyFile(empty, path, true));
}

TEST(FileUtils, WritabilityAndSafeWrites) {
    TemporaryFolder folder;
    const String path(folder.WriteFile("save.bin", "old contents").c_str());
    EXPECT_FALSE(FileUtils::FileWritable(FileUtils::Pool(3), path));
    EXPECT_EQ(TemporaryFolder::ReadFile(path.GetText()), "old contents");
    EXPECT_TRUE(FileUtils::CanWriteFile(path));
    EXPECT_EQ(TemporaryFolder::ReadFile(path.GetText()), "old contents");
    EXPECT_TRUE(FileUtils::CanWriteFile(String((folder / "new.bin").c_str())));
    EXPECT_FALSE(FileUtils::CanWriteFile(String((folder / "missing/new.bin").c_str())));
    EXPECT_FALSE(FileUtils::CanWriteFile(String(folder.GetPath().c_str())));

    chmod(path.GetText(), 0640);
    ASSERT_TRUE(FileUtils::WriteFileSafely(path, "new", 3));
    EXPECT_EQ(TemporaryFolder::ReadFile(path.GetText()), "new");
    struct stat info;
    ASSERT_EQ(stat(path.GetText(), &info), 0);
    EXPECT_EQ(info.st_mode & 0777, 0640u);
    EXPECT_FALSE(FileUtils::WriteFileSafely(String((folder / "missing/x").c_str()), "x", 1));

    EXPECT_TRUE(FileUtils::FileWritable(FileUtils::kPoolEngine, path));  // truncates
    EXPECT_EQ(TemporaryFolder::ReadFile(path.GetText()), "");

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
    EXPECT_TRUE(FileUtils::CreateDirectory(deep));
    EXPECT_FALSE(FileUtils::CreateDirectory(String("")));
    folder.WriteFile("file", "x");
    EXPECT_FALSE(FileUtils::CreateDirectory(String((folder / "file/sub").c_str())));  // cannot exist afterwards
}

TEST(FileUtils, Listings) {
    TemporaryFolder folder;
    for (const char* name : {"a.xml", "a.xmlx", "a.XML", "b.xml", ".hidden", ".hidden.txt", "c.jpeg", "sub/d.jpeg",
                             "sub/deeper/e.jpeg", "sub/f.txt"})
        folder.WriteFile(name, "12345");

    Array<String> out;
    EXPECT_TRUE(FileUtils::FindFiles(String((folder / "*.xml").c_str()), out));
    EXPECT_EQ(Names(out), (std::vector<std::string>{"b.xml", "a.xml"}));
    out.RemoveAll();
    EXPECT_TRUE(FileUtils::FindFiles(String((folder / "*").c_str()), out));
    EXPECT_EQ(Names(out), (std::vector<std::string>{"sub", "c.jpeg", "b.xml", "a.xmlx", "a.xml", "a.XML",
                                                    ".hidden.txt"}));

    out.RemoveAll();
    EXPECT_TRUE(FileUtils::FindFilesInDirectory(FileUtils::kPoolEngine, String(folder.GetPath().c_str()),
                                                String("*.jpeg"), true, out));
    EXPECT_EQ(Names(out), (std::vector<std::string>{folder / "sub/deeper/e.jpeg", folder / "sub/d.jpeg",
                                                    folder / "c.jpeg"}));
    out.RemoveAll();
    EXPECT_TRUE(FileUtils::FindFilesInDirectory(FileUtils::kPoolEngine, String((folder / "sub").c_str()), String("*"),
                                                false, out));
    EXPECT_EQ(Names(out), (std::vector<std::string>{folder / "sub/f.txt", folder / "sub/d.jpeg"}));
    EXPECT_FALSE(FileUtils::FindFilesInDirectory(FileUtils::kPoolEngine, String((folder / "none").c_str()),
                                                 String("*"), true, out));

    out.RemoveAll();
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
    b.iDayOfWeek = 5;
    EXPECT_EQ(FileUtils::CompareFileTime(a, b), 0);
    b.iMinute = 21;
    EXPECT_EQ(FileUtils::CompareFileTime(a, b), -1);
    EXPECT_EQ(FileUtils::CompareFileTime(b, a), 1);
    const FileUtils::FileTime tolerance = {0, 0, 0, 0, 0, 1, 0, 0};
    EXPECT_EQ(FileUtils::CompareFileTime(a, b, tolerance), 0);
    b.iMinute = 22;
    EXPECT_EQ(FileUtils::CompareFileTime(a, b, tolerance), -1);
    EXPECT_EQ(FileUtils::DeltaFileTime(b, a), 120);

    TemporaryFolder folder;
    const String path(folder.WriteFile("t", "x").c_str());
    FileUtils::FileTime written = {};
    ASSERT_TRUE(FileUtils::GetFileLastWriteTime(path, written));
    EXPECT_GE(written.iYear, 2024);
    EXPECT_EQ(written.iMilliseconds, 0);
    EXPECT_FALSE(FileUtils::GetFileCreationTime(String(""), written));
}

}  // namespace
