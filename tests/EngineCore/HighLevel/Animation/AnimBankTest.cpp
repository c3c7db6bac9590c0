// Animation banks: their files of every version, entries set by hand, the clips they refer to,
// names saved relative to the bank's folder, banks and clips from a pack made with the pack writer,
// and files cut short.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "EngineCore/HighLevel/Animation/AnimBank.h"
#include "EngineCore/HighLevel/Animation/AnimClip.h"
#include "EngineCore/LowLevel/Core/Files/FileManager.h"
#include "EngineCore/LowLevel/Core/Files/PakFile.h"
#include "tests/EngineCore/HighLevel/Animation/AnimResourceTestSupport.h"
#include "tests/support/LargestAllocation.h"
#include "tests/support/TestPacks.h"

namespace Velmora {
namespace EngineCore {
namespace {

using Test::AnimBankFile;
using Test::AnimClipFile;
using Test::AnimResourceFixture;
using Tools::PackWriter;

// A clip of one channel named after the clip.
Test::RecordBytes ClipNamed(const std::string& name) {
    // The translation keys at frames 0 and 12 give the clip a last key frame of 12, which the pack
    // test reads back. The channel's name shows which file a clip was loaded from.
    AnimClipFile file;
    file.Add(1, name).Add(1, Velmora::Test::Vector3Record({{0, {0, 0, 0}}, {12, {1, 0, 0}}}));
    return file.Write(6);
}

// Returns the file unwritten, so the caller can still choose the version or override the entry
// count before calling Write.
AnimBankFile Bank(const std::vector<AnimBankFile::Entry>& entries) {
    AnimBankFile file;
    file.aEntries = entries;
    return file;
}

// "index:clip name" in index order.
std::vector<std::string> Entries(const AnimBank& bank) {
    // The loop runs over positions, while the number put in the text is the entry's own index:
    // entries 5 and 2 give "2:..." at position 0 and "5:..." at position 1. Each entry must hold a
    // clip, because the name is read without a null check.
    std::vector<std::string> entries;
    for (u32 i = 0; i < bank.GetClipCount(); ++i)
        entries.push_back(std::to_string(bank.GetClipIndexAt(i)) + ":" + bank.GetClipAt(i)->GetName().GetText());
    return entries;
}

class AnimBankTest : public AnimResourceFixture {
protected:
    // The clips have to exist as files before a bank is loaded, since a bank entry whose clip
    // cannot be loaded is dropped.
    void SetUp() override {
        AnimResourceFixture::SetUp();
        for (const char* name : {"Walk", "Run", "Jump"}) WriteClip(name, ClipNamed(name));
    }
};

TEST_F(AnimBankTest, FilesOfEachVersionGiveTheirEntries) {
    // aExpected is in index order, not file order. aWarnings names the messages that must appear;
    // further messages do not fail a case.
    struct Case {
        const char* szWhat;
        u32 iVersion;
        std::vector<AnimBankFile::Entry> aEntries;
        std::vector<std::string> aExpected;
        std::vector<std::string> aWarnings;
    };
    const Case cases[] = {
        {"version 1 numbers entries by position",
         1,
         {{9, "Walk"}, {9, "Run"}, {9, "Jump"}},
         {"0:Walk", "1:Run", "2:Jump"},
         {}},
        {"so does version 0", 0, {{9, "Run"}}, {"0:Run"}, {}},
        {"version 2 keeps indices in order", 2, {{5, "Walk"}, {2, "Run"}}, {"2:Run", "5:Walk"}, {}},
        {"empty, missing and unsafe names leave no entry",
         2,
         {{1, ""}, {3, "Missing"}, {4, "Jump"}, {6, "../x"}},
         {"4:Jump"},
         {"Could not load resource 'Missing'", "Bad resource file name"}},
        {"a later entry of an index wins", 2, {{3, "Walk"}, {3, "Run"}}, {"3:Run"}, {}},
        {"a newer version is read as version 2",
         3,
         {{7, "Walk"}},
         {"7:Walk"},
         {"Trying to load resource file 'Knight' which has been saved in a more recent format"}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.szWhat);
        // Without this, a message left by an earlier case could satisfy the check for this one.
        Warnings().clear();
        // All cases write the same bank name, so the bank has to be released at the end of each
        // round. Otherwise GetBank could hand out the one already loaded instead of reading the
        // new file.
        WriteBank("Knight", Bank(c.aEntries).Write(c.iVersion));
        AnimBank* bank = GetBank("Knight");
        ASSERT_NE(bank, nullptr);
        EXPECT_EQ(Entries(*bank), c.aExpected);
        // Renumbering or dropping entries during a load does not count as a modification.
        EXPECT_FALSE(bank->HasBeenModified());
        for (const std::string& warning : c.aWarnings) EXPECT_TRUE(Warned(warning)) << warning;
        bank->Release();
        // The bank gave back every clip it held: none is left in the factory.
        EXPECT_EQ(pFactory->SearchResource(Resource::kTypeAnimClip, String("Walk"), String()), nullptr);
    }
}

// The test holds one reference to each clip, so every expected count is 1 plus the number of
// entries holding that clip. Replacing Walk by Run at index 5 therefore moves Walk from 2 to 1 and
// Run from 1 to 2.
TEST_F(AnimBankTest, SetClipKeepsOneReferencePerEntry) {
    AnimClip* walk = GetClip("Walk");
    AnimClip* run = GetClip("Run");
    ASSERT_TRUE(walk && run);
    AnimBank* bank = nullptr;
    ASSERT_TRUE(AnimBank::Create(&bank));
    // The steps act on one bank in sequence, and each expectation builds on the entries left by
    // the steps before it.
    struct Step {
        const char* szWhat;
        u32 iIndex;
        AnimClip* pClip;
        std::vector<std::string> aExpected;
        u32 iWalkRefs, iRunRefs;
    };
    const Step steps[] = {
        {"null on a missing index", 5, nullptr, {}, 1, 1},      {"a new entry", 5, walk, {"5:Walk"}, 2, 1},
        {"the same clip again", 5, walk, {"5:Walk"}, 2, 1},     {"another clip replaces it", 5, run, {"5:Run"}, 1, 2},
        {"a second entry", 1, walk, {"1:Walk", "5:Run"}, 2, 2}, {"null removes an entry", 5, nullptr, {"1:Walk"}, 2, 1},
    };
    for (const Step& step : steps) {
        SCOPED_TRACE(step.szWhat);
        EXPECT_TRUE(bank->SetClip(step.iIndex, step.pClip));
        EXPECT_EQ(Entries(*bank), step.aExpected);
        EXPECT_EQ(walk->GetRefCount(), step.iWalkRefs);
        EXPECT_EQ(run->GetRefCount(), step.iRunRefs);
    }
    EXPECT_TRUE(bank->HasBeenModified());
    // The bank still holds Walk at index 1, so releasing it must take Walk from 2 references back
    // to the test's own.
    bank->Release();
    EXPECT_EQ(walk->GetRefCount(), 1u);
    walk->Release();
    run->Release();
}

TEST_F(AnimBankTest, ReferencedResourcesAreItsClipsOnce) {
    WriteBank("Knight", Bank({{0, "Walk"}, {4, "Run"}, {9, "Jump"}}).Write(2));
    AnimBank* bank = GetBank("Knight");
    ASSERT_NE(bank, nullptr);
    // The searches share this list, and the result tells whether a call added something to it. The
    // first full search for clips adds three; the repeats add none and return false, so the count
    // stays at 3.
    ResourceRefList list;
    EXPECT_FALSE(bank->SearchReferencedResources(Resource::kTypeTexture, list, false, false));
    // Loaded clips are not modified.
    EXPECT_FALSE(bank->SearchReferencedResources(Resource::kTypeAnimClip, list, true, false));
    EXPECT_TRUE(bank->SearchReferencedResources(Resource::kTypeAnimClip, list, false, false));
    EXPECT_FALSE(bank->SearchReferencedResources(Resource::kTypeAnimClip, list, false, false));
    EXPECT_FALSE(bank->SearchReferencedResources(Resource::kTypeAll, list, false, false));
    ASSERT_EQ(list.GetCount(), 3u);
    EXPECT_TRUE(list[0] == ResourceRef(Resource::kTypeAnimClip, String("Walk")));
    EXPECT_TRUE(list[1] == ResourceRef(Resource::kTypeAnimClip, String("Run")));
    EXPECT_TRUE(list[2] == ResourceRef(Resource::kTypeAnimClip, String("Jump")));
    bank->Release();
}

TEST_F(AnimBankTest, SavedNamesAreRelativeToTheBanksFolder) {
    for (const char* name : {"Walk", "Run"})
        oFolder.WriteFile(std::string("Heroes/Resources/AnimClips/") + name + ".ani",
                          Velmora::Test::FileText(ClipNamed(name)));
    const std::string path = "Heroes/Resources/AnimBanks/Knight.anb";
    // The bank stores the short name "Walk" but yields "Heroes/Walk", because names are resolved
    // against the folder the bank lies in. Starting from version 1 also shows that saving moves
    // the file to version 2.
    oFolder.WriteFile(path, Velmora::Test::FileText(Bank({{0, "Walk"}, {1, "Run"}}).Write(1)));
    AnimBank* bank = GetBank("Heroes/Knight");
    ASSERT_NE(bank, nullptr);
    const std::vector<std::string> loaded = {"0:Heroes/Walk", "1:Heroes/Run"};
    ASSERT_EQ(Entries(*bank), loaded);

    // A clip outside the bank's folder is stored as it is named.
    AnimClip* jump = GetClip("Jump");
    ASSERT_NE(jump, nullptr);
    ASSERT_TRUE(bank->SetClip(9, jump));
    // The bank took its own reference in SetClip, so the test can give up its one here.
    jump->Release();
    ASSERT_TRUE(bank->Save(String(path.c_str())));
    // Comparing whole files proves that the saved names are "Walk" and "Run" again, without
    // "Heroes/", and that the entries are written with their indices 0, 1 and 9.
    EXPECT_EQ(Velmora::Test::TemporaryFolder::ReadFile(oFolder / path),
              Velmora::Test::FileText(Bank({{0, "Walk"}, {1, "Run"}, {9, "Jump"}}).Write(2)));

    // With entry 9 gone, the saved file holds just the two original entries, so reloading it must
    // give the same list as the version 1 file did.
    ASSERT_TRUE(bank->SetClip(9, nullptr));
    ASSERT_TRUE(bank->Save(String(path.c_str())));
    ASSERT_TRUE(bank->Reload());
    EXPECT_EQ(Entries(*bank), loaded);
    bank->Release();
}

TEST_F(AnimBankTest, BanksAndClipsLoadFromAPackMadeWithThePackWriter) {
    // The channels are called "Stride" and "Dash" so that they differ from the channels of the
    // loose Walk and Run clips written in SetUp. Finding "Stride" below shows that the clip came
    // from the pack.
    const std::string pack = oFolder.WriteFile(
        "test.ypk",
        Velmora::Test::MakePack(PackWriter::Options(),
                                {{"Heroes/Resources/AnimClips/Walk.ani", Velmora::Test::FileText(ClipNamed("Stride"))},
                                 {"Heroes/Resources/AnimClips/Run.ani", Velmora::Test::FileText(ClipNamed("Dash"))},
                                 {"Heroes/Resources/AnimBanks/Knight.anb",
                                  Velmora::Test::FileText(Bank({{3, "Walk"}, {8, "Run"}}).Write(2))}}));
    PakFile* pak = nullptr;
    ASSERT_TRUE(Alloc(pak, true, "AnimBankTest", __LINE__, 0));
    ASSERT_TRUE(pak->LoadPakFile(String(pack.c_str()), false, nullptr, String(), 0, false));
    Kernel::GetInstance()->GetFileManager()->AddPakFile(pak);
    pak->SetUsePakSystem(true);

    AnimBank* bank = GetBank("Heroes/Knight");
    ASSERT_NE(bank, nullptr);
    EXPECT_EQ(Entries(*bank), (std::vector<std::string>{"3:Heroes/Walk", "8:Heroes/Run"}));
    AnimClip* walk = bank->GetClip(3);
    ASSERT_NE(walk, nullptr);
    ASSERT_EQ(walk->GetChannelCount(), 1u);
    EXPECT_STREQ(walk->GetChannelAt(0).GetName().GetText(), "Stride");
    EXPECT_EQ(walk->GetLastKeyFrame(), 12u);
    // Reloading replaces the contents: the clip must still have one channel afterwards, not two.
    EXPECT_TRUE(walk->Reload());
    EXPECT_EQ(walk->GetChannelCount(), 1u);
    EXPECT_TRUE(bank->Reload());
    EXPECT_EQ(Entries(*bank), (std::vector<std::string>{"3:Heroes/Walk", "8:Heroes/Run"}));
    bank->Release();
}

TEST_F(AnimBankTest, FilesCutAtAnyLengthFail) {
    const Velmora::Test::RecordBytes whole = Bank({{1, "Walk"}, {2, "Run"}}).Write(2);
    // Keeping this reference for the whole test makes a leak visible. However many loads fail
    // halfway, the count must be back at 1 once the bank is released.
    AnimClip* walk = GetClip("Walk");
    ASSERT_NE(walk, nullptr);
    AnimBank* bank = nullptr;
    ASSERT_TRUE(AnimBank::Create(&bank));
    // The bank is made by hand and named, so that Load can be called on the same object again and
    // again and its contents inspected after each failure.
    bank->SetName(String("Cut"));
    for (size_t length = 0; length < whole.Size(); ++length) {
        SCOPED_TRACE(length);
        oFolder.WriteFile("Resources/AnimBanks/Cut.anb",
                          std::string(whole.Get().begin(), whole.Get().begin() + static_cast<long>(length)));
        EXPECT_FALSE(bank->Load());
        // A cut file can deliver at most the first of the two entries. The limit also shows that
        // entries do not pile up over the failed loads.
        EXPECT_LE(bank->GetClipCount(), 1u);
    }
    // A count far beyond the file's entries.
    AnimBankFile counted = Bank({{1, "Walk"}});
    counted.bCountGiven = true;
    // The file holds a single entry but claims 4,294,967,295.
    counted.iCount = 0xFFFFFFFF;
    WriteBank("Cut", counted.Write(2));
    {
        Velmora::Test::LargestAllocation largest;
        EXPECT_FALSE(bank->Load());
        // Memory must not be reserved from the claimed count: no single allocation during the load
        // may reach 4096 bytes.
        EXPECT_LT(largest.Get(), 4096u);
    }
    // After all the failures the same bank object must still load a complete file.
    WriteBank("Cut", whole);
    EXPECT_TRUE(bank->Load());
    EXPECT_EQ(Entries(*bank), (std::vector<std::string>{"1:Walk", "2:Run"}));
    bank->Release();
    EXPECT_EQ(walk->GetRefCount(), 1u);
    walk->Release();
}

}  // namespace
}  // namespace EngineCore
}  // namespace Velmora
