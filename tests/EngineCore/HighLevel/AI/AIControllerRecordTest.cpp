// The AI controller record with its AI instance records: fixtures of versions 1 to 3 written field by
// field, round trips, entries the reader passes over (unknown variables, repeated names, missing
// models, empty names), more than 255 entries, and records cut at every length.
#include <gtest/gtest.h>

#include <string>
#include <utility>
#include <vector>

#include "EngineCore/HighLevel/AI/AIController.h"
#include "EngineCore/HighLevel/AI/AIInstance.h"
#include "tests/EngineCore/HighLevel/AI/AIInstanceTestSupport.h"
#include "tests/support/RecordBytes.h"

using namespace Velmora::EngineCore;
using namespace Velmora::Test;

namespace {

// A list rather than a map, so a record can give one name twice and in an order chosen by the
// test. Inside the fixture the name Values means the function that prints an instance's table, not
// this type.
typedef std::vector<std::pair<std::string, RecordBytes>> Values;

// Encoded values open with a type byte, here 1 for a number, 2 for a string and 3 for a boolean,
// and the payload follows directly. The group writes the name before it.
RecordBytes NumberValue(float value) { return RecordBytes().U8(1).F32(value); }
RecordBytes StringValue(const std::string& text) { return RecordBytes().U8(2).Str(text); }
RecordBytes BooleanValue(bool value) { return RecordBytes().U8(3).U8(value ? 1 : 0); }

// One group of an instance record: the count, then the named values.
RecordBytes Group(const Values& values, u32 count) {
    RecordBytes r;
    r.U8(count);
    for (const auto& value : values) r.Str(value.first).Bytes(value.second.Get());
    return r;
}
// The count goes into a single byte, so a fixture group can describe at most 255 values. An empty
// list gives one zero byte, which is still a valid group.
RecordBytes Group(const Values& values) { return Group(values, static_cast<u32>(values.size())); }

// One model reference in the controller record. oInstance is ignored when the version is 1 or
// sModel is empty, because no section is written then.
struct Entry {
    std::string sModel;
    // The instance section's body (version 2 on): its groups one after the other.
    RecordBytes oInstance;
};

// The controller record: a section with the version, the count and the entries.
RecordBytes ControllerRecord(u32 version, const std::vector<Entry>& entries) {
    RecordBytes r;
    r.Begin().U8(version).U8(static_cast<u32>(entries.size()));
    for (const Entry& entry : entries) {
        r.Str(entry.sModel);
        // Version 1 entries are bare names. An empty name has no section after it in any version,
        // so a reader that expected one would take the next entry's name for a section and lose
        // its place.
        if (version >= 2 && !entry.sModel.empty()) r.Section(entry.oInstance);
    }
    r.End();
    return r;
}

class AIControllerRecordTest : public AIRuntimeFixture {
protected:
    // Both models must exist before a record is loaded, since entries refer to them by name. The
    // same description is reused: A declares nSpeed and sName, and B declares those two plus
    // bFlag. A fatal failure here keeps the test body from running.
    void SetUp() override {
        AIRuntimeFixture::SetUp();
        ASSERT_TRUE(oFile.IsOpened());
        AimModel aim;
        aim.aVariables = {NumberVariable("nSpeed", 2), StringVariable("sName", "model")};
        pA = MakeModel("A", aim);
        aim.aVariables.push_back(NumberVariable("bFlag", 0));
        // The helper builds a number, so the type is overwritten to turn bFlag into a boolean.
        aim.aVariables.back().iType = AimLayout::kBoolean;
        pB = MakeModel("B", aim);
        ASSERT_NE(pA, nullptr);
        ASSERT_NE(pB, nullptr);
    }
    // Loads the bytes into a fresh controller.
    bool Load(const RecordBytes& record, AIController& controller) {
        // The file keeps the position where reading stopped, which lets tests compare it with the
        // record's size.
        oFile.Load(record.Get());
        return controller.Load(oFile.Get());
    }
    std::vector<u8> Saved(const AIController& controller) {
        // Emptying the file first ensures that the returned bytes hold nothing but this save. The
        // check is an EXPECT because ASSERT cannot be used in a function that returns a value.
        oFile.Load({});
        EXPECT_TRUE(controller.Save(oFile.Get()));
        return oFile.Contents();
    }
    // "name=value;" for each initial value in table order.
    static std::string Values(const AIInstance* instance) {
        std::string text;
        const AIInstance::InitialValueTable& values = instance->GetInitialValues();
        for (u32 i = 0; i < values.GetCount(); ++i) {
            const AIVariable& value = values.GetValueAt(i);
            text += std::string(values.GetKeyAt(i).GetText()) + "=";
            if (value.GetType() == AIVariable::kTypeNumber)
                text += std::to_string(static_cast<int>(value.GetNumberValue()));
            else if (value.GetType() == AIVariable::kTypeBoolean)
                text += value.GetBooleanValue() ? "true" : "false";
            else
                text += value.GetStringValue();
            text += ";";
        }
        return text;
    }

    // One file serves loads and saves, and each use replaces its contents. Bytes needed later must
    // be copied out first, as Saved does.
    MemoryRecordFile oFile;
    AIModel* pA = nullptr;
    AIModel* pB = nullptr;
};

TEST_F(AIControllerRecordTest, EveryVersionLoads) {
    struct Case {
        u32 iVersion;
        RecordBytes oInstanceA;
        RecordBytes oInstanceB;
        std::string sValuesA;
    };
    // A single zero count: version 2 needs it twice for an instance without values, version 3
    // once.
    const RecordBytes none = Group({});
    // In version 2 the values of both groups end up in one table, so nSpeed=5 from the first and
    // sName=two from the second give "sName=two;nSpeed=5;". Version 3 holds a single group, and
    // version 1 has no values to restore.
    const Case cases[] = {
        {1, RecordBytes(), RecordBytes(), ""},
        // Two groups one after the other.
        {2, RecordBytes().Bytes(Group({{"nSpeed", NumberValue(5)}}).Get()).Bytes(Group({{"sName", StringValue("two")}}).Get()),
         RecordBytes().Bytes(none.Get()).Bytes(none.Get()), "sName=two;nSpeed=5;"},
        {3, Group({{"sName", StringValue("three")}, {"nSpeed", NumberValue(6)}}), none, "sName=three;nSpeed=6;"},
    };
    for (const Case& c : cases) {
        AIController controller;
        const RecordBytes record = ControllerRecord(c.iVersion, {{"A", c.oInstanceA}, {"B", c.oInstanceB}});
        ASSERT_TRUE(Load(record, controller)) << c.iVersion;
        // Reading must end exactly at the record's last byte, so that whatever follows it in a
        // larger file would be found.
        EXPECT_EQ(oFile.Get().GetPosition(), record.Size()) << c.iVersion;
        ASSERT_EQ(controller.GetAIInstanceCount(), 2u) << c.iVersion;
        const AIInstance* a = controller.GetAIInstanceAt(0);
        EXPECT_EQ(a->GetModel(), pA);
        EXPECT_EQ(controller.GetAIInstanceAt(1)->GetModel(), pB);
        EXPECT_EQ(Values(a), c.sValuesA) << c.iVersion;
        // The runtime values are rebuilt only when the model is bound: they hold the model's.
        EXPECT_STREQ(a->GetVariables()[0].GetStringValue(), "model");
        EXPECT_EQ(a->GetCurrentState(), -1);
    }
}

TEST_F(AIControllerRecordTest, SaveWritesVersionThreeAndLoadsBackTheSame) {
    AIController controller;
    AIInstance* a = controller.AddAIInstance(pA);
    // B is disabled, yet the expected bytes below have no place for that: the enabled flag is not
    // part of the record.
    controller.AddAIInstance(pB)->Enable(false);
    AIVariable speed, name;
    speed.SetNumberValue(6);
    name.SetStringValue(String("three"));
    a->GetInitialValues().Add(String("nSpeed"), speed);
    a->GetInitialValues().Add(String("sName"), name);
    const std::vector<u8> bytes = Saved(controller);
    // Comparing with bytes built by hand catches a format change that Save and Load make together,
    // which a round trip alone would miss. The values were added as nSpeed, sName but are written
    // in table order.
    EXPECT_EQ(bytes,
              ControllerRecord(3, {{"A", Group({{"sName", StringValue("three")}, {"nSpeed", NumberValue(6)}})},
                                   {"B", Group({})}})
                  .Get());
    AIController loaded;
    oFile.Load(bytes);
    ASSERT_TRUE(loaded.Load(oFile.Get()));
    EXPECT_EQ(Saved(loaded), bytes);
    EXPECT_EQ(Values(loaded.GetAIInstanceAt(0)), "sName=three;nSpeed=6;");
}

TEST_F(AIControllerRecordTest, EntriesTheReaderCannotUseAreSkippedBySize) {
    RecordBytes table;
    // Type 4 with a count of 2, then one section per value. The nested sections make its length
    // depend on its contents, so skipping it correctly is harder than skipping a plain value.
    table.U8(4).U32(2).Section(NumberValue(1)).Section(StringValue("x"));
    AIController controller;
    // A removed variable (a table whose record holds sections), a name given twice, a missing
    // model and an empty name: each is passed over and the entries after it are read.
    ASSERT_TRUE(Load(ControllerRecord(3, {{"Gone", Group({{"nSpeed", NumberValue(1)}})},
                                          {"", RecordBytes()},
                                          {"A", Group({{"tRemoved", table},
                                                       {"nSpeed", NumberValue(7)},
                                                       {"nSpeed", NumberValue(8)},
                                                       {"sOld", StringValue("old")},
                                                       {"sName", StringValue("kept")}})},
                                          {"A", Group({{"nSpeed", NumberValue(9)}})},
                                          {"B", Group({{"bFlag", BooleanValue(true)}})}}),
                     controller));
    // Five entries leave two instances: "Gone" has no model, the second entry has no name, and the
    // second "A" repeats a model already in the list.
    ASSERT_EQ(controller.GetAIInstanceCount(), 2u);
    // The first nSpeed wins: 7 stays, and neither the 8 in the same group nor the 9 in the
    // repeated entry replaces it. sName is read although two unknown variables stand before it.
    EXPECT_EQ(Values(controller.GetAIInstanceAt(0)), "sName=kept;nSpeed=7;");
    EXPECT_EQ(Values(controller.GetAIInstanceAt(1)), "bFlag=true;");
}

TEST_F(AIControllerRecordTest, MoreThan255EntriesAreCutTo255WithAWarning) {
    AimModel aim;
    // Names run from v1000 to v1299, all of the same length, so their text order matches their
    // number order.
    for (int i = 0; i < 300; ++i) aim.aVariables.push_back(NumberVariable("v" + std::to_string(1000 + i), 0));
    AIModel* many = MakeModel("Many", aim);
    AIController controller;
    AIInstance* instance = controller.AddAIInstance(many);
    AIVariable value;
    for (int i = 0; i < 300; ++i) {
        // Each value equals its index, so a value stored under the wrong name would show.
        value.SetNumberValue(static_cast<float>(i));
        instance->GetInitialValues().Add(String(("v" + std::to_string(1000 + i)).c_str()), value);
    }
    const std::vector<u8> bytes = Saved(controller);
    EXPECT_TRUE(HasWarning("AI instance of 'Many' has 300 initial values: only the first 255 are saved"));
    AIController loaded;
    oFile.Load(bytes);
    ASSERT_TRUE(loaded.Load(oFile.Get()));
    // Counts take one byte, and 300 would wrap to 44. Reaching the end shows that the count
    // written agrees with the entries that follow it.
    EXPECT_EQ(oFile.Get().GetPosition(), bytes.size());
    ASSERT_EQ(loaded.GetAIInstanceCount(), 1u);
    const AIInstance::InitialValueTable& values = loaded.GetAIInstanceAt(0)->GetInitialValues();
    ASSERT_EQ(values.GetCount(), 255u);
    // Index 254 is the last of the 255 kept, and 1000 + 254 gives v1254.
    EXPECT_STREQ(values.GetKeyAt(254).GetText(), "v1254");
    EXPECT_FLOAT_EQ(values.GetValueAt(254).GetNumberValue(), 254.0f);

    AIController crowded;
    // Each instance needs its own model because a controller refuses a second one for the same
    // model. An unchecked count of 257 would wrap to 1.
    for (int i = 0; i < 257; ++i) crowded.AddAIInstance(MakeModel("M" + std::to_string(i), AimModel()));
    const std::vector<u8> crowd = Saved(crowded);
    EXPECT_TRUE(HasWarning("AI controller has 257 instances: only the first 255 are saved"));
    AIController reloaded;
    oFile.Load(crowd);
    ASSERT_TRUE(reloaded.Load(oFile.Get()));
    EXPECT_EQ(oFile.Get().GetPosition(), crowd.size());
    EXPECT_EQ(reloaded.GetAIInstanceCount(), 255u);
}

TEST_F(AIControllerRecordTest, RecordsCutAtEveryLengthLoadWhatIsWhole) {
    const std::vector<u8> whole =
        ControllerRecord(3, {{"A", Group({{"sName", StringValue("name")}, {"nSpeed", NumberValue(6)}})},
                             {"B", Group({{"bFlag", BooleanValue(true)}, {"nSpeed", NumberValue(3)}})}})
            .Get();
    // Indexed like the controller's list, so B's values turning up at index 0 because A was
    // dropped would fail the check.
    const std::string complete[] = {"sName=name;nSpeed=6;", "bFlag=true;nSpeed=3;"};
    // Starts with an empty file and stops one byte short of the full record.
    for (size_t length = 0; length < whole.size(); ++length) {
        AIController controller;
        oFile.Load(std::vector<u8>(whole.begin(), whole.begin() + length));
        // The result is ignored on purpose: a cut record may load or fail, and what counts is the
        // state it leaves behind.
        controller.Load(oFile.Get());
        // Must stop the test, since a larger count would index past the end of complete.
        ASSERT_LE(controller.GetAIInstanceCount(), 2u);
        for (u32 i = 0; i < controller.GetAIInstanceCount(); ++i) {
            // What was kept is a prefix of the values; a string the cut falls in may come out empty.
            const std::string values = Values(controller.GetAIInstanceAt(i));
            // Each printed value ends in ";", so a shortened string such as "sName=na;" is no
            // prefix of "sName=name;" and fails. An instance with no values gives an empty text,
            // which passes.
            const bool prefix = complete[i].compare(0, values.size(), values) == 0;
            EXPECT_TRUE(prefix || values == "sName=;") << length << ": " << values;
        }
    }
}

}  // namespace
