// The sound controller's section of object records: the bank's name, then from version 42 the
// flags and attenuation settings; objects saved with a controller load back with it, and a
// controller whose bank cannot be had is dropped.
#include <gtest/gtest.h>

#include <string>

#include "EngineCore/HighLevel/Object/Object.h"
#include "EngineCore/HighLevel/Object/ObjectFactory.h"
#include "EngineCore/HighLevel/Sound/SoundBank.h"
#include "EngineCore/HighLevel/Sound/SoundController.h"
#include "tests/EngineCore/HighLevel/Sound/SoundTestSupport.h"
#include "tests/support/ObjectRecordFixture.h"

using namespace Velmora::EngineCore;
using namespace Velmora::Test;

namespace {

// Reads sound controller sections both alone and as part of whole object records, all from a
// record file held in memory. SetUp puts one real bank on disk, so a name either leads to it or to
// nothing. Read alone, a controller without a bank keeps its settings and Load still succeeds; it
// is the object that then drops the controller and clears its flag. The reader has to end just
// after the section in either case, since whatever follows is read from there.
class SoundControllerRecordTest : public SoundFixture {
protected:
    void SetUp() override {
        SoundFixture::SetUp();
        WriteSound("A", MakeVAG(1));
        WriteBankFile("Bank", WriteBank(2, {{0, "A"}}));
    }
    // The caller holds the new object's reference and releases it when done.
    Object* NewObject() { return Kernel::GetInstance()->GetObjectFactory()->CreateObject(Object::kTypeDummy, 0); }

    MemoryRecordFile oFile;
};

TEST_F(SoundControllerRecordTest, SectionOfEachVersion) {
    struct Case {
        const char* szWhat;
        u8 iVersion;
        RecordBytes oBody;
        bool bBank;
        u32 iFlags;
        float fReferenceDistance, fRolloffFactor;
    };
    // The version 41 row carries numbers after the name which must not be read: flags stay 0 and
    // both settings stay at their default of 1. A section cut after its flags keeps the flags it
    // read, 2, and leaves the two settings at 1.
    const Case cases[] = {
        {"version 41: the name only", 41, RecordBytes().Str("Bank").U32(6).F32(2).F32(3), true, 0, 1, 1},
        {"version 42: the settings as read", 42, RecordBytes().Str("Bank").U32(0x16).F32(2).F32(0), true, 0x16, 2, 0},
        {"a bank that cannot be had", 52, RecordBytes().Str("Nowhere").U32(2).F32(2).F32(3), false, 2, 2, 3},
        {"no bank", 52, RecordBytes().Str("").U32(4).F32(1).F32(1), false, 4, 1, 1},
        {"a section cut short", 52, RecordBytes().Str("Bank").U32(2), true, 2, 1, 1},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.szWhat);
        // A new controller for each row, so a value that was not read shows its default and not
        // the one left by the row before.
        SoundController controller;
        // The number after the section gives the reader something to run into if it reads too far.
        oFile.Load(RecordBytes().Section(c.oBody).U32(0xABCD).Get());
        EXPECT_TRUE(controller.Load(oFile.Get(), c.iVersion));
        EXPECT_EQ(controller.GetSoundBank() != nullptr, c.bBank);
        EXPECT_EQ(controller.GetFlags(), c.iFlags);
        EXPECT_EQ(controller.GetReferenceDistance(), c.fReferenceDistance);
        EXPECT_EQ(controller.GetRolloffFactor(), c.fRolloffFactor);
        // The reader stands after the section whatever it read.
        EXPECT_EQ(oFile.Get().GetPosition(), c.oBody.Size() + 4);
    }
}

TEST_F(SoundControllerRecordTest, ObjectSavesAndReloadsItsController) {
    Object* object = NewObject();
    ASSERT_TRUE(object->CreateSoundController());
    Resource* bank = Factory()->GetResource(Resource::kTypeSoundBank, String("Bank"), String(), false);
    ASSERT_NE(bank, nullptr);
    SoundController* controller = object->GetSoundController();
    controller->SetSoundBank(static_cast<SoundBank*>(bank));
    bank->Release();
    controller->EnableDistanceAttenuation(true);
    controller->SetAttenuationReferenceDistance(4.0f);
    controller->SetAttenuationRolloffFactor(0.5f);
    // Starts from an empty record file, which the save then fills.
    oFile.Load({});
    ASSERT_TRUE(object->Save(oFile.Get()));
    object->Release();

    oFile.Rewind();
    Object* loaded = NewObject();
    EXPECT_TRUE(loaded->Load(oFile.Get()));
    const SoundController* again = loaded->GetSoundController();
    ASSERT_NE(again, nullptr);
    EXPECT_TRUE(loaded->GetFlags() & Object::kFlagHasSoundController);
    // The loaded controller must point to the new object, not to the one that was saved and has
    // been released.
    EXPECT_EQ(again->GetObject(), loaded);
    ASSERT_NE(again->GetSoundBank(), nullptr);
    EXPECT_EQ(std::string(again->GetSoundBank()->GetName().GetText()), "Bank");
    // The whole flag word is compared, so a bit added by saving or loading would show as well as a
    // lost one.
    EXPECT_EQ(again->GetFlags(), static_cast<u32>(SoundController::kFlagDistanceAttenuation));
    EXPECT_EQ(again->GetReferenceDistance(), 4.0f);
    EXPECT_EQ(again->GetRolloffFactor(), 0.5f);
    loaded->Release();
}

// A record's sound section whose bank is missing leaves no controller; the blocks and linked
// resources after it still read their sections.
TEST_F(SoundControllerRecordTest, RecordWithoutItsBankDropsTheController) {
    // There are two ways to end without a bank: a name that leads to no file, and no name at all.
    for (const char* name : {"Nowhere", ""}) {
        SCOPED_TRACE(name);
        ObjectRecordFields fields;
        fields.iFlags = Object::kFlagVisible | Object::kFlagHasSoundController;
        fields.aControllers.push_back(RecordBytes().Str(name).U32(2).F32(2).F32(3));
        // The linked bank comes after the controller's section, so its count of 1 below shows that
        // the reader was still in the right place.
        fields.aLinked.push_back({Resource::kTypeSoundBank, "Bank"});
        oFile.Load(WriteObjectRecord(fields).Get());
        Object* object = NewObject();
        EXPECT_TRUE(object->Load(oFile.Get()));
        EXPECT_EQ(object->GetSoundController(), nullptr);
        // The flag for the sound controller has to go together with the controller; otherwise the
        // flags would announce one the object does not have.
        EXPECT_EQ(object->GetFlags(), static_cast<u32>(Object::kFlagVisible));
        EXPECT_EQ(object->GetLinkedResourceCount(), 1u);
        object->Release();
    }
}

}  // namespace
