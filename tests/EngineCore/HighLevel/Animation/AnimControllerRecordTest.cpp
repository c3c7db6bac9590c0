// The animation controller's section of object records of every version, written by the test's own
// writer, saved and read back; copying; the resources it refers to.
#include <gtest/gtest.h>

#include <string>

#include "EngineCore/HighLevel/Animation/AnimController.h"
#include "EngineCore/HighLevel/Object/Object.h"
#include "EngineCore/Kernel/ResourceRef.h"
#include "tests/EngineCore/HighLevel/Animation/AnimResourceTestSupport.h"
#include "tests/support/RecordBytes.h"

namespace Velmora {
namespace EngineCore {
namespace {

using Test::AnimBankFile;
using Test::AnimClipFile;
using Test::MemoryRecordFile;
using Test::RecordBytes;

// The controller section as an object record of that version holds it.
RecordBytes Section(u32 version, const std::string& bank, const std::string& channel, u32 flags) {
    // Fields join the section by version: at 29 it holds the bank name alone, from 30 the channel
    // name follows, and from 37 the flags and four floats. The floats stand in the order
    // SetUpdateIntervals takes them; a field written for a version that does not hold it would
    // shift every later value.
    RecordBytes body;
    body.Str(bank);
    if (version >= 30) body.Str(channel);
    if (version >= 37) body.U32(flags).F32(0.02f).F32(0.2f).F32(0.4f).F32(0.05f);
    RecordBytes section;
    return section.Section(body);
}

// Gives each test a clip, a bank that refers to it by name, and one memory file for the record.
// The bank's only clip lies under index 3, not 0.
class AnimControllerRecordTest : public Test::AnimResourceFixture {
protected:
    void SetUp() override {
        AnimResourceFixture::SetUp();
        AnimClipFile clip;
        // The two translation keys, at frames 2 and 12, fix what the tests expect of layer 0 once
        // the bank is set: a range of 2 to 12 and a cursor at 2.
        clip.Add(AnimClip::ComputeChannelKey(String("Root")), "Root")
            .Add(1, Velmora::Test::Vector3Record({{2, {0, 0, 0}}, {12, {1, 0, 0}}}));
        WriteClip("Walk", clip.Write(6));
        AnimBankFile bank;
        bank.aEntries = {{3, "Walk"}};
        WriteBank("Knight", bank.Write(2));
    }
    bool Load(AnimController& controller, const RecordBytes& bytes, u8 version) {
        oFile.Load(bytes.Get());
        const bool loaded = controller.Load(oFile.Get(), version);
        // The reader must end behind the whole section even when it understood only part of it,
        // because whatever is read next starts from this position.
        EXPECT_EQ(oFile.Get().GetPosition(), bytes.Get().size());
        return loaded;
    }
    MemoryRecordFile oFile;
};

TEST_F(AnimControllerRecordTest, SectionOfEveryVersion) {
    // Each section is written with flags 0xF9, but the expected flags depend on the version. Below
    // 37 they are not in the record and 0x06 is expected; 37 keeps 0x01 of the stored value and
    // adds 0x06, 41 keeps 0x01 and adds 0x04, 49 keeps 0x01 alone, and 51 takes the value whole.
    const struct {
        u8 iVersion;
        const char* szChannel;
        u32 iFlags;
        bool bSettings;
    } cases[] = {{29, "", 0x06, false},    {36, "Root", 0x06, false}, {37, "Root", 0x07, true},
                 {41, "Root", 0x05, true}, {49, "Root", 0x01, true},  {51, "Root", 0xF9, true}};
    for (const auto& c : cases) {
        SCOPED_TRACE(int(c.iVersion));
        AnimController controller;
        ASSERT_TRUE(Load(controller, Section(c.iVersion, "Knight", "Root", 0xF9), c.iVersion));
        ASSERT_NE(controller.GetAnimBank(), nullptr);
        EXPECT_EQ(controller.GetLayer(0).iKeyFrameBegin, 2u);
        EXPECT_EQ(controller.GetLayer(0).iKeyFrameEnd, 12u);
        EXPECT_EQ(controller.GetLayer(0).fCursor, 2.0f);
        EXPECT_STREQ(controller.GetObjectChannelName().GetText(), c.szChannel);
        // An empty channel name goes with key 0, which is what version 29 leaves.
        EXPECT_EQ(controller.GetObjectChannelKey(), *c.szChannel ? AnimClip::ComputeChannelKey(String("Root")) : 0u);
        EXPECT_EQ(controller.GetFlags(), c.iFlags);
        // Records without the settings leave a longest interval of 0.1 and a lowest-rate size of
        // 0, so the stored 0.2 and 0.05 tell a read value from a default.
        EXPECT_EQ(controller.GetMaxUpdateInterval(), c.bSettings ? 0.2f : 0.1f);
        EXPECT_EQ(controller.GetLowestRateScreenSize(), c.bSettings ? 0.05f : 0.0f);
    }
}

TEST_F(AnimControllerRecordTest, SaveThenLoad) {
    AnimBank* bank = GetBank("Knight");
    ASSERT_NE(bank, nullptr);
    AnimController saved;
    saved.SetAnimBank(bank);
    // The test gives up its own reference at once; from here on the bank is reached through the
    // controller.
    bank->Release();
    saved.SetObjectChannel(String("Root"));
    saved.SetFlags(0xC5);
    saved.SetUpdateIntervals(0.01f, 0.3f, 0.6f, 0.02f);
    ASSERT_TRUE(saved.Save(oFile.Get()));
    const std::vector<u8> bytes = oFile.Contents();

    AnimController loaded;
    // Saving left the position at the end of the data, so it has to go back before the same file
    // can be read.
    oFile.Rewind();
    ASSERT_TRUE(loaded.Load(oFile.Get(), Object::kRecordVersion));
    EXPECT_EQ(oFile.Get().GetPosition(), bytes.size());
    // The same pointer is expected, not an equal bank: the record names the bank, and loading
    // finds the resource already in use.
    EXPECT_EQ(loaded.GetAnimBank(), saved.GetAnimBank());
    EXPECT_STREQ(loaded.GetObjectChannelName().GetText(), "Root");
    EXPECT_EQ(loaded.GetFlags(), 0xC5u);
    EXPECT_EQ(loaded.GetMinUpdateInterval(), 0.01f);
    EXPECT_EQ(loaded.GetMaxUpdateInterval(), 0.3f);
    EXPECT_EQ(loaded.GetFullRateScreenSize(), 0.6f);
    EXPECT_EQ(loaded.GetLowestRateScreenSize(), 0.02f);

    // Without a bank an empty name is written, and read back as no bank.
    AnimController bare;
    MemoryRecordFile file;
    ASSERT_TRUE(bare.Save(file.Get()));
    file.Rewind();
    // This controller still holds the Knight bank and flags 0xC5 from the load above, so the null
    // bank and the default flags can come only from the second record.
    ASSERT_TRUE(loaded.Load(file.Get(), Object::kRecordVersion));
    EXPECT_EQ(loaded.GetAnimBank(), nullptr);
    EXPECT_EQ(loaded.GetFlags(), u32(AnimController::kFlagPlaybackEnabled));
}

// An unknown bank leaves none and the rest is read; a section that does not open fails with the
// bank already gone; cut sections are read as far as they go.
TEST_F(AnimControllerRecordTest, MissingBankAndBadSections) {
    AnimController controller;
    // Sets a bank first, so that the null after the next load shows the old bank being dropped
    // rather than never having been there.
    ASSERT_TRUE(Load(controller, Section(52, "Knight", "", 0x04), 52));
    ASSERT_NE(controller.GetAnimBank(), nullptr);
    ASSERT_TRUE(Load(controller, Section(52, "Nobody", "Hips", 0x84), 52));
    EXPECT_EQ(controller.GetAnimBank(), nullptr);
    EXPECT_STREQ(controller.GetObjectChannelName().GetText(), "Hips");
    EXPECT_EQ(controller.GetFlags(), 0x84u);

    ASSERT_TRUE(Load(controller, Section(52, "Knight", "", 0x04), 52));
    RecordBytes unopenable;
    unopenable.U16(7);
    oFile.Load(unopenable.Get());
    // Calls the controller directly, because the fixture's Load would also expect the file to be
    // read to its end.
    EXPECT_FALSE(controller.Load(oFile.Get(), 52));
    EXPECT_EQ(controller.GetAnimBank(), nullptr);

    // A name length past the section's end reads as no name; a section cut after the bank name
    // keeps the bank and the values it had.
    RecordBytes huge;
    huge.Section(RecordBytes().U32(0xFFFFFFF0u).U32(0));
    RecordBytes cut;
    // The 9 stands where the length of the channel name belongs, with no characters, flags or
    // intervals behind it.
    cut.Section(RecordBytes().Str("Knight").U32(9));
    const struct {
        const RecordBytes* pBytes;
        bool bBank;
    } cases[] = {{&huge, false}, {&cut, true}};
    // The order matters: the first section leaves no bank, so the second can get Knight only from
    // its own bytes. Flags are set anew each time to give both cases a known value to keep.
    for (const auto& c : cases) {
        controller.SetFlags(0x84);
        EXPECT_TRUE(Load(controller, *c.pBytes, 52));
        EXPECT_EQ(controller.GetAnimBank() != nullptr, c.bBank);
        EXPECT_EQ(controller.GetFlags(), 0x84u);
    }
}

TEST_F(AnimControllerRecordTest, CopyLeavesLayersAlone) {
    AnimBank* bank = GetBank("Knight");
    ASSERT_NE(bank, nullptr);
    AnimController source, copy;
    source.SetAnimBank(bank);
    bank->Release();
    source.SetObjectChannel(String("Root"));
    source.SetFlags(0x4C);
    source.SetUpdateIntervals(0.01f, 0.3f, 0.6f, 0.02f);
    // Layer 1 of the source and layer 2 of the target are moved off their defaults. After the
    // copy, layer 1 must still have speed 60, not 5, and layer 2 its own level of 0.5.
    source.ChangePlaybackSpeed(1, 5.0f);
    copy.ChangePlaybackLevel(2, 0.5f, 0.0f);
    EXPECT_FALSE(copy.Copy(nullptr));
    ASSERT_TRUE(copy.Copy(&source));
    EXPECT_EQ(copy.GetAnimBank(), bank);
    EXPECT_EQ(copy.GetObjectChannelKey(), source.GetObjectChannelKey());
    EXPECT_STREQ(copy.GetObjectChannelName().GetText(), "Root");
    EXPECT_EQ(copy.GetFlags(), 0x4Cu);
    EXPECT_EQ(copy.GetFullRateScreenSize(), 0.6f);
    EXPECT_EQ(copy.GetLayer(1).fSpeed, 60.0f);
    EXPECT_EQ(copy.GetLayer(2).fLevel, 0.5f);
    EXPECT_EQ(copy.GetLayer(0).fCursor, 2.0f);  // taken from the bank as SetAnimBank does
}

// The bank for its type or every type, once; its clips always.
TEST_F(AnimControllerRecordTest, ReferencedResources) {
    AnimController controller;
    ResourceRefList list;
    EXPECT_FALSE(controller.SearchReferencedResources(Resource::kTypeAll, list, false));
    AnimBank* bank = GetBank("Knight");
    ASSERT_NE(bank, nullptr);
    controller.SetAnimBank(bank);
    bank->Release();
    EXPECT_TRUE(controller.SearchReferencedResources(Resource::kTypeAll, list, false));
    EXPECT_EQ(list.GetCount(), 2u);
    EXPECT_TRUE(list.Contains(ResourceRef(Resource::kTypeAnimBank, bank->GetName())));
    EXPECT_TRUE(list.Contains(ResourceRef(Resource::kTypeAnimClip, bank->GetClip(3)->GetName())));
    // The result tells whether the list gained anything: both resources are in it by now, so the
    // same search returns false.
    EXPECT_FALSE(controller.SearchReferencedResources(Resource::kTypeAll, list, false));
    ResourceRefList clips;
    EXPECT_TRUE(controller.SearchReferencedResources(Resource::kTypeAnimClip, clips, false));
    EXPECT_EQ(clips.GetCount(), 1u);
    ResourceRefList modified;
    EXPECT_FALSE(controller.SearchReferencedResources(Resource::kTypeAll, modified, true));
}

}  // namespace
}  // namespace EngineCore
}  // namespace Velmora
