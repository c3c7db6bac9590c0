// The object's AI controller: creation and destruction with the flag bit, the controller section of
// the object record, copies, and the object's activation and frame reaching the instances.
#include <gtest/gtest.h>

#include "EngineCore/HighLevel/AI/AIController.h"
#include "EngineCore/HighLevel/AI/AIInstance.h"
#include "EngineCore/HighLevel/Object/Object.h"
#include "EngineCore/HighLevel/Object/ObjectFactory.h"
#include "tests/EngineCore/HighLevel/AI/AIInstanceTestSupport.h"
#include "tests/support/ObjectRecordFixture.h"
#include "tests/support/RecordBytes.h"

using namespace Velmora::EngineCore;
using namespace Velmora::Test;

namespace {

// Gives each test a model, Walker, whose four handlers leave their names in a script variable, and
// a record file in memory. The tests can then tell from the trace which handlers ran and in what
// order, and can pass a controller through a record without touching the disk.
class ObjectAIControllerTest : public AIRuntimeFixture {
protected:
    void SetUp() override {
        AIRuntimeFixture::SetUp();
        ASSERT_TRUE(oFile.IsOpened());
        AimModel aim;
        // The tests give their instances 1, 4 or 6, never this 2, so a 4 or 6 read back after a
        // load or copy came from the instance's own initial values and not from the model.
        aim.aVariables = {NumberVariable("nSpeed", 2)};
        aim.aHandlers = {{"onInit", 0}, {"onActivate", 0}, {"onDeactivate", 0}, {"onEnterFrame", 0}};
        std::vector<AICode> code;
        // For onInit the text becomes "function Walker.onInit ( )", a line that appends 'onInit;'
        // to trace, and "end". The semicolon separates the names, so two handlers run in a row
        // read as "onInit;onActivate;".
        for (const char* handler : {"onInit", "onActivate", "onDeactivate", "onEnterFrame"}) {
            code.push_back({std::string("Handler_") + handler,
                            std::string("function Walker.") + handler + " ( )\n trace = trace .. '" + handler +
                                ";'\nend"});
        }
        pModel = MakeModel("Walker", aim, code);
        ASSERT_NE(pModel, nullptr);
    }
    // Every object gets the same id, 3, so the records of two objects with equal content can be
    // compared byte for byte. The caller owns the object and must release it.
    Object* NewObject() { return Kernel::GetInstance()->GetObjectFactory()->CreateObject(Object::kTypeDummy, 3); }
    // An object with a controller running Walker, whose initial speed is given.
    Object* WalkerObject(float speed) {
        Object* object = NewObject();
        EXPECT_TRUE(object->CreateAIController());
        AIInstance* instance = object->GetAIController()->AddAIInstance(pModel);
        AIVariable value;
        value.SetNumberValue(speed);
        // The value is stored under the variable's name in this instance alone; the model, which
        // all the tests' instances share, is not changed.
        instance->GetInitialValues().Add(String("nSpeed"), value);
        return object;
    }
    // Reads the first value of the first instance with no check, so the object must have a
    // controller with an instance that was given an initial value, as WalkerObject does.
    static float InitialSpeed(const Object* object) {
        return object->GetAIController()->GetAIInstanceAt(0)->GetInitialValues().GetValueAt(0).GetNumberValue();
    }

    MemoryRecordFile oFile;
    AIModel* pModel = nullptr;
};

// The controller pointer and kFlagHasAIController must change together, since the flag is what a
// record carries to announce the controller section.
TEST_F(ObjectAIControllerTest, CreatingAndDestroyingKeepTheFlagBit) {
    Object* object = NewObject();
    ASSERT_TRUE(object->CreateAIController());
    EXPECT_TRUE(object->GetFlags() & Object::kFlagHasAIController);
    EXPECT_EQ(object->GetAIController()->GetOwnerObject(), object);
    // The instance is never told its owner here; it gets it through the controller it is added to.
    EXPECT_EQ(object->GetAIController()->AddAIInstance(pModel)->GetOwnerObject(), object);
    object->DestroyAIController();
    EXPECT_EQ(object->GetAIController(), nullptr);
    EXPECT_FALSE(object->GetFlags() & Object::kFlagHasAIController);
    // Destroying when there is no controller must do nothing.
    object->DestroyAIController();
    // The object's end takes its controller with it.
    ASSERT_TRUE(object->CreateAIController());
    object->GetAIController()->AddAIInstance(pModel);
    object->Release();
}

// Goes full circle: one object is saved, another loads the record, and what that one saves must
// equal the first record. A field that the load drops or the save alters shows up in the last
// comparison.
TEST_F(ObjectAIControllerTest, RecordWithAnAIControllerSectionLoadsIt) {
    Object* source = WalkerObject(4);
    ASSERT_TRUE(source->Save(oFile.Get()));
    const std::vector<u8> bytes = oFile.Contents();
    Object* object = NewObject();
    // A controller the object had before is replaced by the record's.
    ASSERT_TRUE(object->CreateAIController());
    oFile.Load(bytes);
    ASSERT_TRUE(object->Load(oFile.Get()));
    // The load must end exactly at the end of the record; stopping short or running over would
    // misplace whatever follows it in a larger file.
    EXPECT_EQ(oFile.Get().GetPosition(), bytes.size());
    ASSERT_NE(object->GetAIController(), nullptr);
    EXPECT_TRUE(object->GetFlags() & Object::kFlagHasAIController);
    ASSERT_EQ(object->GetAIController()->GetAIInstanceCount(), 1u);
    const AIInstance* instance = object->GetAIController()->GetAIInstanceAt(0);
    // The record names the model, and loading finds the model already in memory instead of making
    // a second one.
    EXPECT_EQ(instance->GetModel(), pModel);
    EXPECT_EQ(instance->GetOwnerObject(), object);
    EXPECT_FLOAT_EQ(InitialSpeed(object), 4.0f);
    // Empties the file first, so that the contents compared below are the second save alone.
    oFile.Load({});
    ASSERT_TRUE(object->Save(oFile.Get()));
    EXPECT_EQ(oFile.Contents(), bytes);
    source->Release();
    object->Release();
}

// Covers a section that lists no instance and one whose only instance names a model that does not
// exist. Both must load without failing.
TEST_F(ObjectAIControllerTest, AControllerSectionWithoutInstancesLeavesNoController) {
    const RecordBytes empty = RecordBytes().U8(3).U8(0);
    const RecordBytes missingModel = RecordBytes().U8(3).U8(1).Str("Nowhere").Section(RecordBytes().U8(0));
    for (const RecordBytes& section : {empty, missingModel}) {
        ObjectRecordFields fields;
        fields.iFlags = Object::kFlagVisible | Object::kFlagHasAIController;
        fields.aControllers.push_back(section);
        const RecordBytes record = WriteObjectRecord(fields);
        Object* object = NewObject();
        oFile.Load(record.Get());
        EXPECT_TRUE(object->Load(oFile.Get()));
        // The instance of the unknown model has a section of its own, which must be passed over in
        // full even though nothing is made from it.
        EXPECT_EQ(oFile.Get().GetPosition(), record.Size());
        EXPECT_EQ(object->GetAIController(), nullptr);
        // The record's flags announce a controller, so the load has to take that bit out again.
        // Comparing the whole word also shows that no other bit was added.
        EXPECT_EQ(object->GetFlags(), static_cast<u32>(Object::kFlagVisible));
        object->Release();
    }
}

TEST_F(ObjectAIControllerTest, CopiesTakeTheControllerOrDropIt) {
    Object* source = WalkerObject(6);
    Object* copy = NewObject();
    ASSERT_TRUE(copy->Copy(*source, false));
    ASSERT_NE(copy->GetAIController(), nullptr);
    EXPECT_TRUE(copy->GetFlags() & Object::kFlagHasAIController);
    // The copied instance must belong to the copy; if it kept the source as owner, its scripts
    // would act on the wrong object.
    EXPECT_EQ(copy->GetAIController()->GetAIInstanceAt(0)->GetOwnerObject(), copy);
    EXPECT_FLOAT_EQ(InitialSpeed(copy), 6.0f);
    Object* plain = NewObject();
    // Copying replaces the controller and does not merge it: a source without one removes the one
    // the target had.
    ASSERT_TRUE(copy->Copy(*plain, false));
    EXPECT_EQ(copy->GetAIController(), nullptr);
    EXPECT_FALSE(copy->GetFlags() & Object::kFlagHasAIController);

    ResourceRefList resources;
    // The object itself refers to no model, so the single entry has to come from the controller's
    // instance.
    EXPECT_TRUE(source->SearchReferencedResources(Resource::kTypeAIModel, resources, false, false));
    ASSERT_EQ(resources.GetCount(), 1u);
    EXPECT_EQ(resources[0].sName, String("Walker"));
    for (Object* object : {source, copy, plain}) object->Release();
}

TEST_F(ObjectAIControllerTest, ActivationFramesAndReinitReachTheInstances) {
    ASSERT_NE(StartGame(), nullptr);
    Object* object = WalkerObject(1);
    // The first frame only initialises and activates the instance; onEnterFrame starts with the
    // second. Taking the trace also empties it, so each check sees just the handlers run since the
    // one before.
    object->RunOneFrame(0.02f, nullptr);
    EXPECT_EQ(TakeTrace(), "onInit;onActivate;");
    object->RunOneFrame(0.02f, nullptr);
    EXPECT_EQ(TakeTrace(), "onEnterFrame;");
    // The state bit is changed by hand before each call, as OnDeactivate and OnActivate are called
    // directly here.
    object->SetState(object->GetState() & ~Object::kStateActive);
    object->OnDeactivate();
    object->SetState(object->GetState() | Object::kStateActive);
    object->OnActivate();
    EXPECT_EQ(TakeTrace(), "onDeactivate;onActivate;");
    // After Reinit the next frame behaves as a first one again: onInit and onActivate run, with no
    // onDeactivate before them and no onEnterFrame after.
    object->Reinit();
    object->RunOneFrame(0.02f, nullptr);
    EXPECT_EQ(TakeTrace(), "onInit;onActivate;");
    object->Release();
}

}  // namespace
