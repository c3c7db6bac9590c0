#include <gtest/gtest.h>
#include <ode/ode.h>

#include "EngineCore/HighLevel/Dynamics/DYNController.h"
#include "EngineCore/HighLevel/Object/Object.h"
#include "EngineCore/HighLevel/Object/ObjectFactory.h"
#include "tests/support/KernelTestFixture.h"
#include "tests/support/RecordBytes.h"

using namespace Velmora::EngineCore;
using Velmora::Test::MemoryRecordFile;
using Velmora::Test::RecordBytes;
using Velmora::Test::SavedBytes;

namespace {

// A section as the record writes it, field by field: the body kind, its shape size, the shapes
// of a composite body, then the settings; the collision bits only when asked.
struct SectionFields {
    u8 iKind = DYNController::kBodyBox;
    float aShape[3] = {1, 2, 3};
    std::vector<RecordBytes> aShapes;
    u16 iShapeCount = 0;
    u16 iSettings = 0x0066;
    float fMass = 5;
    bool bCollisionBits = true;
};

RecordBytes Section(const SectionFields& f) {
    RecordBytes body;
    body.U8(f.iKind).Vec3(f.aShape[0], f.aShape[1], f.aShape[2]);
    if (f.iKind == DYNController::kBodyComposite) {
        body.U16(f.iShapeCount);
        for (const RecordBytes& shape : f.aShapes) body.Section(shape);
    }
    body.Vec3(0, 0.5f, 0).Vec3(0, 0, 0).U16(f.iSettings);
    body.F32(f.fMass).F32(0.25f).F32(0.001f).F32(0.5f).F32(1.5f);
    body.Vec3(0.1f, 0.2f, 0.3f).Vec3(0.4f, 0.5f, 0.6f).F32(30);
    body.F32(0.02f).F32(0.03f).F32(0.4f).Vec3(-10, -20, -30).Vec3(10, 20, 30);
    if (f.bCollisionBits) body.U16(0x00F0).U16(0x0F00);
    return RecordBytes().Section(body);
}

class DYNControllerRecordTest : public KernelTestFixture {
protected:
    bool Load(const RecordBytes& bytes, u8 version) {
        oFile.Load(bytes.Get());
        return oController.Load(oFile.Get(), version);
    }
    MemoryRecordFile oFile;
    DYNController oController;
};

}  // namespace

// Versions before 31 read nothing of the section; before 50 the collision bits keep their values.
TEST_F(DYNControllerRecordTest, VersionsGateTheFields) {
    struct Case {
        u8 iVersion;
        bool bWithCollisionBits;
        float fMass;
        u16 iCategory;
    };
    // The sections below 50 carry the bits too, as a newer writer leaves them: they are not read.
    const Case cases[] = {{30, false, 75.0f, 0x0001}, {31, true, 5.0f, 0x0001}, {49, true, 5.0f, 0x0001},
                          {49, false, 5.0f, 0x0001}, {50, true, 5.0f, 0x00F0}};
    for (const Case& c : cases) {
        SectionFields fields;
        fields.bCollisionBits = c.bWithCollisionBits;
        DYNController fresh;
        oFile.Load(Section(fields).Get());
        ASSERT_TRUE(fresh.Load(oFile.Get(), c.iVersion)) << int(c.iVersion);
        EXPECT_EQ(oFile.Get().GetPosition(), Section(fields).Size()) << int(c.iVersion);
        EXPECT_EQ(fresh.GetMass(), c.fMass) << int(c.iVersion);
        EXPECT_EQ(fresh.GetCollisionCategoryBits(), c.iCategory) << int(c.iVersion);
        EXPECT_EQ(fresh.GetBodyKind(), c.iVersion >= 31 ? DYNController::kBodyBox : DYNController::kBodyNone);
        EXPECT_EQ(fresh.GetChangeFlags(),
                  c.iVersion >= 31 ? DYNController::kChangeAll : DYNController::kChangeSettings);
    }
}

// Save then load gives back every saved field; the angular speed limit is not saved and keeps
// the loading controller's value.
TEST_F(DYNControllerRecordTest, SaveThenLoadRestoresTheTable) {
    SectionFields fields;
    fields.iKind = DYNController::kBodyComposite;
    fields.iShapeCount = 2;
    fields.aShapes.push_back(RecordBytes().U8(1).U16(7).Vec3(0.5f, 0, 0).Vec3(1, 0, 0));
    fields.aShapes.push_back(RecordBytes().U8(3).U16(0).Vec3(0.25f, 2, 1).Vec3(0, -1, 0));
    ASSERT_TRUE(Load(Section(fields), 52));
    EXPECT_EQ(oController.GetCompositeGeomCount(), 2u);
    EXPECT_EQ(oController.GetCompositeGeomAt(0).iReserved, 7u);
    EXPECT_EQ(oController.GetCompositeGeomAt(1).oOffset.y, -1.0f);
    EXPECT_EQ(oController.GetGuardBoxMax().z, 30.0f);
    EXPECT_EQ(SavedBytes(oController), Section(fields).Get());

    oController.SetAngularSpeedLimit(3.0f);
    DYNController other;
    other.SetAngularSpeedLimit(7.0f);
    oFile.Load(SavedBytes(oController));
    ASSERT_TRUE(other.Load(oFile.Get(), 52));
    EXPECT_EQ(SavedBytes(other), Section(fields).Get());
    EXPECT_EQ(other.GetAngularSpeedLimit(), 7.0f);
}

TEST_F(DYNControllerRecordTest, InfiniteMassTurnsKinematicOn) {
    SectionFields fields;
    fields.iSettings = 0x0028;
    fields.fMass = DYNController::kInfiniteMass;
    ASSERT_TRUE(Load(Section(fields), 52));
    EXPECT_EQ(oController.GetSettings(), 0x0028 | DYNController::kSettingKinematic);
}

// A shape count past what the section holds reads no more shapes than the bytes left can hold;
// a section that cannot be opened is a failure.
TEST_F(DYNControllerRecordTest, ShortSectionsAreRefused) {
    SectionFields fields;
    fields.iKind = DYNController::kBodyComposite;
    fields.iShapeCount = 60000;
    fields.aShapes.push_back(RecordBytes().U8(1).U16(0).Vec3(1, 0, 0).Vec3(0, 0, 0));
    const RecordBytes section = Section(fields);
    ASSERT_TRUE(Load(section, 52));
    EXPECT_GE(oController.GetCompositeGeomCount(), 1u);
    EXPECT_LE(oController.GetCompositeGeomCount(), section.Size() / 31);
    EXPECT_EQ(oController.GetCompositeGeomAt(0).oSize.x, 1.0f);
    EXPECT_FALSE(Load(RecordBytes().U16(3), 52));
}

// A body kind above 4 builds no body and a capsule axis of 7 builds along z; both are saved as
// they were read.
TEST_F(DYNControllerRecordTest, UnknownKindAndAxisAreKeptAndBuiltSafely) {
    Object* object = Kernel::GetInstance()->GetObjectFactory()->CreateObject(Object::kTypeDummy, 0);
    oController.SetObject(object);
    dWorldID world = dWorldCreate();
    SectionFields fields;
    fields.iKind = 9;
    ASSERT_TRUE(Load(Section(fields), 52));
    EXPECT_FALSE(oController.CreateODEBody(world, nullptr));
    EXPECT_EQ(oController.GetODEBody(), nullptr);
    EXPECT_EQ(SavedBytes(oController), Section(fields).Get());

    fields.iKind = DYNController::kBodyCapsule;
    fields.aShape[2] = 7.0f;
    ASSERT_TRUE(Load(Section(fields), 52));
    ASSERT_TRUE(oController.CreateODEBody(world, nullptr));
    dQuaternion offset;
    dGeomGetOffsetQuaternion(dBodyGetFirstGeom(oController.GetODEBody()), offset);
    EXPECT_EQ(offset[0], 1.0);
    EXPECT_EQ(SavedBytes(oController), Section(fields).Get());
    oController.DestroyBody();
    dWorldDestroy(world);
    object->Release();
}
