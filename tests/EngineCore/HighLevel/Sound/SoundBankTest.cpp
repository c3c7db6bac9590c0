// Sound banks: their files of every version, entries set by hand, their order on save, the sounds
// they refer to, and files cut short or holding IDs too large to keep.
#include <gtest/gtest.h>

#include <algorithm>
#include <string>
#include <vector>

#include "EngineCore/HighLevel/Sound/SNDSound.h"
#include "EngineCore/HighLevel/Sound/SoundBank.h"
#include "tests/EngineCore/HighLevel/Sound/SoundTestSupport.h"

using namespace Velmora::EngineCore;
using namespace Velmora::Test;

namespace {

// Takes one bank through loading, editing, saving and reference counting, with three small sounds
// A, B and C on disk for it to refer to. SetUp makes the bank and names it "Bank", so a test only
// writes the file of that name and calls Load. Contents are read back as "id:name" texts, and
// ownership is checked by comparing a sound's reference count with the one taken beforehand. The
// bank holds one reference per entry and gives it back when the entry is replaced or cleared, when
// a load fails or is repeated, and when the bank itself is released.
class SoundBankTest : public SoundFixture {
protected:
    void SetUp() override {
        SoundFixture::SetUp();
        for (const char* name : {"A", "B", "C"}) WriteSound(name, MakeVAG(1));
        ASSERT_TRUE(SoundBank::Create(&pBank));
        pBank->SetName(String("Bank"));
    }
    void TearDown() override {
        // A test that releases the bank itself sets the pointer to null, which prevents a second
        // release here. The bank goes before the base tears down what it was made with.
        if (pBank) pBank->Release();
        SoundFixture::TearDown();
    }
    // The bank's IDs and the names of their sounds, "id:name" in ID order.
    std::vector<std::string> Entries() const {
        std::vector<std::string> entries;
        // Positions and IDs differ: with IDs 2 and 7 in the bank, positions 0 and 1 give 2 and 7,
        // and the sound is then asked for by ID.
        for (u32 i = 0; i < pBank->GetSoundCount(); ++i) {
            const u32 id = pBank->GetSoundIDAt(i);
            entries.push_back(std::to_string(id) + ":" + pBank->GetSound(id)->GetName().GetText());
        }
        return entries;
    }
    // The reference obtained belongs to the caller, which has to release it.
    SNDSound* Sound(const char* name) {
        return static_cast<SNDSound*>(Factory()->GetResource(Resource::kTypeSound, String(name), String(), false));
    }
    bool Warned(const std::string& text) {
        return std::find(Warnings().begin(), Warnings().end(), text) != Warnings().end();
    }

    SoundBank* pBank = nullptr;
};

TEST_F(SoundBankTest, FilesOfEachVersionGiveTheirEntriesAndLimit) {
    struct Case {
        const char* szWhat;
        unsigned iVersion;
        std::vector<BankEntry> aEntries;
        std::vector<std::string> aExpected;
        u32 iLimit;
    };
    // Versions 0 and 1 number entries by position, so the 9s and the 5 given here appear in no
    // result. The limit is one past the highest ID kept, not the entry count: A at 0 and C at 2
    // give 3. Entries left out do not raise it, so a missing sound at 4 beside A at 1 gives 2.
    const Case cases[] = {
        {"entries numbered by position, an empty name leaving its ID out",
         1,
         {{9, "A"}, {9, ""}, {9, "C"}},
         {"0:A", "2:C"},
         3},
        {"version 0 numbers them the same way", 0, {{5, "B"}}, {"0:B"}, 1},
        {"IDs in any order", 2, {{7, "A"}, {2, "B"}}, {"2:B", "7:A"}, 8},
        {"a missing sound leaves its ID out", 2, {{1, "A"}, {4, "Nowhere"}}, {"1:A"}, 2},
        {"the largest ID kept", 2, {{65535, "A"}}, {"65535:A"}, 65536},
        {"IDs from 65536 on are refused", 2, {{3, "A"}, {65536, "B"}, {0xFFFFFFFF, "C"}}, {"3:A"}, 4},
        {"an empty bank", 2, {}, {}, 0},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.szWhat);
        WriteBankFile("Bank", WriteBank(c.iVersion, c.aEntries));
        // The same bank serves all rows, so each load has to replace the entries of the row
        // before. Leaving entries out is no failure: Load still returns true and the bank counts
        // as unmodified.
        EXPECT_TRUE(pBank->Load());
        EXPECT_EQ(Entries(), c.aExpected);
        EXPECT_EQ(pBank->GetSoundIDLimit(), c.iLimit);
        EXPECT_FALSE(pBank->HasBeenModified());
    }
    // Warnings gather over the whole loop, so they can be looked up after it. The ID is printed
    // unsigned, 0xFFFFFFFF as 4294967295.
    EXPECT_TRUE(Warned("Sound bank 'Bank': sound ID 65536 is too large, entry ignored"));
    EXPECT_TRUE(Warned("Sound bank 'Bank': sound ID 4294967295 is too large, entry ignored"));
}

// A file cut anywhere, its header included, leaves the bank empty; the sounds read before the cut
// are given back.
TEST_F(SoundBankTest, FileCutAtAnyLengthLeavesTheBankEmpty) {
    const std::vector<u8> whole = WriteBank(2, {{1, "A"}, {2, "B"}}).Get();
    SNDSound* a = Sound("A");
    ASSERT_NE(a, nullptr);
    // The test's own reference keeps A alive through the loop, so the pointer stays valid and any
    // difference in the count comes from the bank.
    const u32 references = a->GetRefCount();
    // Length 0 is an empty file, and the loop ends one byte short of the whole, so each file
    // written here is really cut.
    for (size_t length = 0; length < whole.size(); ++length) {
        SCOPED_TRACE(length);
        oFolder.WriteFile("Resources/SoundBanks/Bank.snb", std::string(whole.begin(), whole.begin() + length));
        EXPECT_FALSE(pBank->Load());
        EXPECT_EQ(pBank->GetSoundCount(), 0u);
        EXPECT_EQ(pBank->GetSoundIDLimit(), 0u);
        EXPECT_EQ(a->GetRefCount(), references);
    }
    WriteBankFile("Bank", WriteBank(2, {{1, "A"}, {2, "B"}}));
    EXPECT_TRUE(pBank->Load());
    // Loading again gives back what the first load held.
    EXPECT_TRUE(pBank->Load());
    EXPECT_EQ(a->GetRefCount(), references + 1);
    // A count far beyond the file's bytes is a cut file too.
    WriteBankFile("Bank", RecordBytes().Str("WbX").U8(2).U32(0x7FFFFFFF).U32(1).Str("A"));
    EXPECT_FALSE(pBank->Load());
    EXPECT_EQ(pBank->GetSoundCount(), 0u);
    a->Release();
}

TEST_F(SoundBankTest, SetSoundKeepsOneReferencePerEntry) {
    SNDSound* a = Sound("A");
    SNDSound* b = Sound("B");
    ASSERT_TRUE(a && b);
    const u32 aRefs = a->GetRefCount(), bRefs = b->GetRefCount();

    // Clearing an ID that has no entry succeeds, but nothing changed, so the bank is not marked as
    // modified.
    EXPECT_TRUE(pBank->SetSound(5, nullptr));
    EXPECT_EQ(pBank->GetSoundCount(), 0u);
    EXPECT_FALSE(pBank->HasBeenModified());

    EXPECT_TRUE(pBank->SetSound(5, a));
    // Setting the same sound again must not take another reference, nor lose the one held.
    EXPECT_TRUE(pBank->SetSound(5, a));
    EXPECT_EQ(a->GetRefCount(), aRefs + 1);
    EXPECT_TRUE(pBank->HasBeenModified());
    EXPECT_EQ(pBank->GetSoundIDLimit(), 6u);

    EXPECT_TRUE(pBank->SetSound(5, b));
    EXPECT_EQ(a->GetRefCount(), aRefs);
    EXPECT_EQ(b->GetRefCount(), bRefs + 1);

    EXPECT_TRUE(pBank->SetSound(1, a));
    // Clearing the highest entry lowers the limit again, from 6 to 2, because ID 1 is now the
    // highest in use.
    EXPECT_TRUE(pBank->SetSound(5, nullptr));
    EXPECT_EQ(b->GetRefCount(), bRefs);
    EXPECT_EQ(Entries(), std::vector<std::string>({"1:A"}));
    EXPECT_EQ(pBank->GetSoundIDLimit(), 2u);
    // The count is itself the first ID out of range. The refused call must keep no reference to A
    // either, which the comparison after the bank's release would show.
    EXPECT_FALSE(pBank->SetSound(SoundBank::kSoundIDCount, a));

    pBank->Release();
    pBank = nullptr;
    EXPECT_EQ(a->GetRefCount(), aRefs);
    a->Release();
    b->Release();
}

TEST_F(SoundBankTest, SavesInIDOrderAndLoadsBack) {
    WriteBankFile("Bank", WriteBank(2, {{7, "A"}, {2, "B"}}));
    ASSERT_TRUE(pBank->Load());
    ASSERT_TRUE(pBank->Save(String()));
    // The file is compared byte for byte with one written in ID order: the bank was read with 7
    // before 2 and is saved with 2 first.
    EXPECT_EQ(TemporaryFolder::ReadFile(oFolder / "Resources/SoundBanks/Bank.snb"),
              AsString(WriteBank(2, {{2, "B"}, {7, "A"}}).Get()));
    ASSERT_TRUE(pBank->Reload());
    EXPECT_EQ(Entries(), std::vector<std::string>({"2:B", "7:A"}));
}

TEST_F(SoundBankTest, ReferencedResourcesAreItsSoundsOnce) {
    WriteBankFile("Bank", WriteBank(2, {{0, "A"}, {3, "B"}}));
    ASSERT_TRUE(pBank->Load());
    ResourceRefList list;
    EXPECT_FALSE(pBank->SearchReferencedResources(Resource::kTypeTexture, list, false, false));
    EXPECT_TRUE(list.IsEmpty());
    // Loaded sounds are not modified.
    EXPECT_FALSE(pBank->SearchReferencedResources(Resource::kTypeSound, list, true, false));
    EXPECT_TRUE(pBank->SearchReferencedResources(Resource::kTypeSound, list, false, false));
    // The list already names both sounds, and the result tells whether anything was added: asking
    // for all types finds no more and gives false, with the count staying at 2.
    EXPECT_FALSE(pBank->SearchReferencedResources(Resource::kTypeAll, list, false, false));
    ASSERT_EQ(list.GetCount(), 2u);
    EXPECT_TRUE(list[0] == ResourceRef(Resource::kTypeSound, String("A")));
    EXPECT_TRUE(list[1] == ResourceRef(Resource::kTypeSound, String("B")));
}

TEST_F(SoundBankTest, FactoryMakesBanksAndNamesAreReadBelowThePack) {
    Kernel::GetInstance()->PushPackName(String("Pack/"));
    // A pack's resources are below its own folder.
    oFolder.WriteFile("Pack/Resources/Sounds/A.snd", MakeVAG(1));
    oFolder.WriteFile("Pack/Resources/SoundBanks/Bank.snb", AsString(WriteBank(2, {{0, "A"}}).Get()));
    Resource* bank = Factory()->GetResource(Resource::kTypeSoundBank, String("Pack/Bank"), String(), false);
    ASSERT_NE(bank, nullptr);
    ASSERT_EQ(bank->GetType(), Resource::kTypeSoundBank);
    const SNDSound* sound = static_cast<SoundBank*>(bank)->GetSound(0);
    ASSERT_NE(sound, nullptr);
    // The bank's file says only "A"; the pack name in force while it loads is put before it.
    EXPECT_EQ(std::string(sound->GetName().GetText()), "Pack/A");
    bank->Release();
    // The pack name is kept in the kernel, so it is taken off again to match the push above.
    Kernel::GetInstance()->PopPackName();
}

}  // namespace
