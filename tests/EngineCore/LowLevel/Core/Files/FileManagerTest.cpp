/*
 * Checks how the file manager answers requests from its packs, and how File puts those packs
 * before the disk. Packs are searched from the newest to the oldest, and a pack added under a
 * friendly name answers only to names carrying that prefix. The tests add packs through the
 * fixture, look names up directly or through File, and compare contents, sizes, CRCs and resolved
 * paths. The last test shuts the kernel down and reads the log to see that the packs went with it.
 */
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "EngineCore/Kernel/Kernel.h"
#include "EngineCore/LowLevel/Core/Files/File.h"
#include "EngineCore/LowLevel/Core/Files/FileManager.h"
#include "EngineCore/LowLevel/Core/Files/PakFile.h"
#include "EngineCore/LowLevel/Core/System/Log.h"
#include "tests/support/FileManagerFixture.h"
#include "tests/support/TestPacks.h"

using namespace Velmora::EngineCore;
using Velmora::Test::EditableOptions;
using Velmora::Test::Contents;
using Velmora::Test::EditDirectory;
using Velmora::Test::MakePack;
using Velmora::Test::RecordFields;
using Velmora::Test::TestEntry;
using Velmora::Tools::PackWriter;

namespace {

std::vector<std::string> gMessages;
void OnMessage(int, const char* text) { gMessages.push_back(text); }

class FileManagerTest : public Velmora::Test::FileManagerFixture {
protected:
    // The manager may rewrite the name it is given, so lookup goes in as the requested name and
    // comes back as the name inside the pack. On a miss, contents and path keep their earlier
    // values.
    bool Open(const char* name, std::string& contents, String& path) {
        String lookup(name);
        Buffer out;
        u32 size = 0;
        if (!Manager().OpenFileInPackFile(lookup, &out, size, nullptr, 0, 0)) return false;
        contents = Contents(out);
        path = lookup;
        return true;
    }
};

// With no pack to ask, the lookups fail quietly: zero stands for both "no CRC" and "no size".
TEST_F(FileManagerTest, NoPacksAnswerNothing) {
    String name("a.txt");
    Buffer out;
    u32 size = 0;
    EXPECT_FALSE(Manager().OpenFileInPackFile(name, &out, size, nullptr, 0, 0));
    EXPECT_EQ(Manager().GetCRCInPackFile(name), 0u);
    EXPECT_EQ(Manager().GetSizeInPackFile(name), 0u);
    EXPECT_EQ(File::GetCRC(name), 0u);
}

TEST_F(FileManagerTest, FriendlyNamesRouteRequests) {
    PakFile* data = AddPack({{"x.bin", "from data"}}, "data");
    // Added second and without a friendly name, so it is asked first, and it holds an x.bin of its
    // own to compete with the one in data.
    PakFile* plain = AddPack({{"y.bin", "plain"}, {"x.bin", "plain x"}});
    std::string contents;
    String path;
    // Asked of the newest pack as data/x.bin, then of the pack named data as x.bin.
    ASSERT_TRUE(Open("data/x.bin", contents, path));
    EXPECT_EQ(contents, "from data");
    EXPECT_STREQ(path.GetText(), "x.bin");
    // A name without data/ never reaches the pack named data.
    ASSERT_TRUE(Open("x.bin", contents, path));
    EXPECT_EQ(contents, "plain x");
    // Removal only takes the pack off the list. The pack still exists afterwards and is the test's
    // to free, as the last line does.
    Manager().RemovePakFile(plain);
    EXPECT_FALSE(Open("x.bin", contents, path));
    EXPECT_EQ(Manager().GetPakFileCount(), 1u);
    EXPECT_EQ(Manager().GetPakFileAt(0), data);
    Free(plain);
}

TEST_F(FileManagerTest, NewestPackWins) {
    AddPack({{"f.txt", "old"}, {"only-old.txt", "o"}});
    AddPack({{"f.txt", "newer!"}});
    std::string contents;
    String path;
    ASSERT_TRUE(Open("f.txt", contents, path));
    EXPECT_EQ(contents, "newer!");
    ASSERT_TRUE(Open("only-old.txt", contents, path));
    EXPECT_EQ(contents, "o");
    // 6 is the length of "newer!"; the hidden older entry would have given 3.
    EXPECT_EQ(Manager().GetSizeInPackFile(String("f.txt")), 6u);
    EXPECT_EQ(Manager().GetSizeInPackFile(String("none")), 0u);
    EXPECT_NE(File::GetCRC(String("f.txt")), 0u);
    // Packs are indexed in the order they were added, so index 1 is the newer of the two.
    EXPECT_EQ(File::GetCRC(String("f.txt")), Manager().GetPakFileAt(1)->GetCRCFile(String("f.txt")));

    // A pack that records no content identity for the file gives no CRC.
    std::string bytes = MakePack(EditableOptions(6), {{"g.txt", "g"}});
    EditDirectory(bytes, 0, false, [](std::vector<unsigned char>& directory) {
        // Clears two bytes of record 0 only, so the entry can still be found and just its CRC is
        // affected.
        PakFormat::WriteU16(&directory[RecordFields(directory, 0) + 16], 0);
    });
    AddPackFile(oFolder.WriteFile("noid.ypk", bytes), "");
    EXPECT_EQ(File::GetCRC(String("g.txt")), 0u);
}

TEST_F(FileManagerTest, FileOpensFromPacksFirst) {
    // The work path lets the absolute name further down be cut to Games/Demo.gam, the name the
    // pack knows.
    Kernel::GetInstance()->SetWorkPath(String(oFolder.GetPath().c_str()));
    oFolder.WriteFile("Games/Demo.gam", "from disk");
    oFolder.WriteFile("Games/Disk.gam", "disk only");
    AddPack({{"Games/Demo.gam", "from pack"}, {"Movies/intro.raw", std::string(9000, 'm')}}, "");
    AddPack({{"Demo.gam", "from named pack"}}, "extra");
    File file;
    ASSERT_TRUE(file.OpenForLoad("Games/Demo.gam"));
    EXPECT_EQ(Contents(file.GetStream()), "from pack");
    EXPECT_EQ(file.GetFileSize(), 9u);
    ASSERT_TRUE(file.OpenForLoad((oFolder.GetPath() + "/Games/Demo.gam").c_str()));
    EXPECT_EQ(Contents(file.GetStream()), "from pack");
    ASSERT_TRUE(file.OpenForLoad("extra/Demo.gam"));
    EXPECT_EQ(Contents(file.GetStream()), "from named pack");
    // GetPath gives the name inside the pack, with the friendly prefix gone, while GetName keeps
    // what was asked for.
    EXPECT_STREQ(file.GetPath().GetText(), "Demo.gam");
    EXPECT_STREQ(file.GetName().GetText(), "extra/Demo.gam");
    ASSERT_TRUE(file.OpenForLoad("Games/Disk.gam"));
    EXPECT_EQ(Contents(file.GetStream()), "disk only");

    File stream;
    ASSERT_TRUE(stream.OpenForLoad("Movies/intro.raw", true, nullptr, true, nullptr, true));
    // The worker may already have found the entry exhausted and cleared the streaming bit.
    stream.LockStream(true);
    // The mask leaves out bit 0, the one the worker may have changed, so the check does not depend
    // on timing.
    EXPECT_EQ(stream.GetStreamFlags() & 0x0E, File::kStreamFlagFromPack);
    // The offset already equals the entry's size, so the opening call has brought in all 9000
    // bytes.
    EXPECT_EQ(stream.GetStreamOffset(), 9000u);
    EXPECT_EQ(stream.GetFileSize(), 9000u);
    stream.LockStream(false);
}

TEST_F(FileManagerTest, ShutdownDeletesThePacks) {
    Log::SetMessageCallback(OnMessage);
    gMessages.clear();
    PakFile* pak = AddPack({{"a", "b"}});
    // Copied now because the shutdown deletes the pack, after which pak must not be used. For the
    // same reason nothing here frees it.
    const std::string name = pak->GetPakName().GetText();
    Kernel::GetInstance()->Shutdown();
    EXPECT_EQ(Kernel::GetInstance()->GetFileManager(), nullptr);
    EXPECT_NE(std::find(gMessages.begin(), gMessages.end(), "Closed PAK '" + name + "'"), gMessages.end());
    Log::SetMessageCallback(nullptr);
}

}  // namespace
