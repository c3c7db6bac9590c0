// The "sensor" package: its table against the published rows, the edge cases of the list, the
// switches, IDs, shapes and filter bits as one table run through both twins, the block's
// any-active flag and the object's stale bounds behind the rows, and centres set and read in the
// global and parent spaces of a moved, turned and scaled child against points computed with glm.
#include <gtest/gtest.h>

#include <glm/glm.hpp>
#include <glm/gtc/quaternion.hpp>
#include <string>

#include "EngineCore/HighLevel/AI/API/Object/AIScriptAPIObject.h"
#include "EngineCore/HighLevel/AI/API/Sensor/AIScriptAPISensor.h"
#include "EngineCore/HighLevel/AI/API/Sensor/AIScriptAPI_Sensor.h"
#include "EngineCore/HighLevel/Object/ObjectGroupAttributes.h"
#include "EngineCore/HighLevel/Object/ObjectSensorAttributes.h"
#include "tests/EngineCore/HighLevel/AI/API/Object/ObjectScriptFixture.h"
#include "tests/EngineCore/HighLevel/AI/API/PackageShape.h"
#include "tests/EngineCore/HighLevel/AI/API/PackageTwins.h"
#include "tests/support/FailingAllocator.h"

using namespace Velmora::EngineCore;
using namespace Velmora::Test;

namespace SensorPackageTest {

class AIScriptAPI_SensorTest : public ObjectScriptFixture {
protected:
    void SetUp() override {
        ObjectScriptFixture::SetUp();
        Expose(AIScriptAPI_Sensor::oInstance);
        ASSERT_TRUE(RunCommand(PackageTwins::Bind({"sensor"})));
    }
    // The statements with S the twin of the package and o a handle of a new plain object.
    std::string RunThrough(const char* twins, const std::string& statements) {
        pObject = Add("o");
        EXPECT_TRUE(RunCommand(std::string("twins = ") + twins));
        return Run("local S, o = twins.sensor, obj ( 'o' ) " + statements);
    }
    bool HasSensorBlock() const { return (pObject->GetType() & Object::kTypeSensor) != 0; }

    Object* pObject = nullptr;
};

TEST_F(AIScriptAPI_SensorTest, TableMatchesThePublishedRows) {
    ExpectPackageShape(AIScriptAPI_Sensor::oInstance, "sensor",
                       {{"getCount", "nCount", "hObject", 0},
                        {"setActiveAt", "", "hObject, nIndex, bActive", 0},
                        {"isActiveAt", "bActive", "hObject, nIndex", 0},
                        {"setAllActive", "", "hObject, bActive", 0},
                        {"removeAll", "", "hObject", 0},
                        {"removeAt", "", "hObject, nIndex", 0},
                        {"add", "bOK", "hObject, kShapeType", 0},
                        {"getIDAt", "nID", "hObject, nIndex", 0},
                        {"setIDAt", "", "hObject, nIndex, nID", 0},
                        {"getShapeTypeAt", "kShapeType", "hObject, nIndex", 0},
                        {"setSphereCenterAt", "", "hObject, nIndex, x, y, z, kSpace", 0},
                        {"setSphereRadiusAt", "", "hObject, nIndex, nRadius", 0},
                        {"getSphereCenterAt", "x, y, z", "hObject, nIndex, kSpace", 0},
                        {"getSphereRadiusAt", "nRadius", "hObject, nIndex", 0},
                        {"setBoxCenterAt", "", "hObject, nIndex, x, y, z, kSpace", 0},
                        {"setBoxSizeAt", "", "hObject, nIndex, sx, sy, sz", 0},
                        {"getBoxCenterAt", "x, y, z", "hObject, nIndex, kSpace", 0},
                        {"getBoxSizeAt", "sx, sy, sz", "hObject, nIndex", 0},
                        {"setCategoryBitAt", "", "hObject, nIndex, nBit, bValue", 0},
                        {"getCategoryBitAt", "bValue", "hObject, nIndex, nBit", 0},
                        {"setMaskBitAt", "", "hObject, nIndex, nBit, bValue", 0},
                        {"getMaskBitAt", "bValue", "hObject, nIndex, nBit", 0}},
                       {{"kShapeTypeBox", 2, 0}, {"kShapeTypeSphere", 1, 0}});
}

TEST_F(AIScriptAPI_SensorTest, EdgeCasesThroughBothTwins) {
    struct Case {
        const char* szStatements;
        const char* szTrace;
        // Whether the object carries the sensor block afterwards.
        bool bSensorBlock;
    };
    const Case cases[] = {
        // A box on a plain object: one active box of ID 0, bits 1, radius 1 and no size.
        {"trace = showAll ( S.add ( o, sensor.kShapeTypeBox ), S.getCount ( o ), S.getShapeTypeAt ( o, 0 ), "
         "S.isActiveAt ( o, 0 ), S.getIDAt ( o, 0 ), S.getCategoryBitAt ( o, 0, 0 ), S.getMaskBitAt ( o, 0, 0 ), "
         "S.getCategoryBitAt ( o, 0, 1 ), S.getSphereRadiusAt ( o, 0 ) ) .. '|' .. showAll ( S.getBoxSizeAt ( o, 0 ) ) "
         ".. '|' .. showAll ( S.getSphereCenterAt ( o, 0, object.kLocalSpace ) )",
         "true,1,2,true,0,true,true,false,1|0,0,0|0,0,0", true},
        // The only sensor removed takes the block: every row but add fails.
        {"S.add ( o, sensor.kShapeTypeSphere ) S.removeAt ( o, 0 ) S.setIDAt ( o, 0, 3 ) "
         "trace = showAll ( S.getCount ( o ), S.isActiveAt ( o, 0 ), S.getIDAt ( o, 0 ), S.getShapeTypeAt ( o, 0 ), "
         "S.getSphereRadiusAt ( o, 0 ), S.getCategoryBitAt ( o, 0, 0 ) ) .. '|' .. showAll ( S.getBoxCenterAt ( o, 0, "
         "2 ) )",
         "0,false,nil,nil,nil,false|nil,nil,nil", false},
        // An index past the count removes nothing; a removal renumbers the sensors behind it;
        // removeAll takes the block.
        {"S.add ( o, 1 ) S.add ( o, 2 ) S.setIDAt ( o, 0, 1 ) S.setIDAt ( o, 1, 2 ) S.removeAt ( o, 2 ) "
         "S.removeAt ( o, -1 ) local n = S.getCount ( o ) S.removeAt ( o, 0 ) "
         "trace = showAll ( n, S.getCount ( o ), S.getIDAt ( o, 0 ), S.getShapeTypeAt ( o, 0 ) ) "
         "S.add ( o, 1 ) S.removeAll ( o ) trace = trace .. '|' .. S.getCount ( o )",
         "2,1,2,2|0", false},
        // Size (2, 4, 6) about the centre (1, 1, 1): the minimum corner (0, -1, -2); moved to the
        // origin, the size stays.
        {"S.add ( o, 2 ) S.setBoxCenterAt ( o, 0, 1, 1, 1, object.kLocalSpace ) S.setBoxSizeAt ( o, 0, 2, 4, 6 ) "
         "trace = showAll ( S.getSphereCenterAt ( o, 0, 2 ) ) .. '|' .. showAll ( S.getBoxCenterAt ( o, 0, 2 ) ) "
         "S.setBoxCenterAt ( o, 0, 0, 0, 0, object.kLocalSpace ) trace = trace .. '|' .. "
         "showAll ( S.getSphereCenterAt ( o, 0, 2 ) ) .. '|' .. showAll ( S.getBoxSizeAt ( o, 0 ) )",
         "0,-1,-2|1,1,1|-1,-2,-3|2,4,6", true},
        {"S.add ( o, 2 ) S.setBoxCenterAt ( o, 0, 1, 0, 0, object.kLocalSpace ) S.setBoxSizeAt ( o, 0, 2, 2, 2 ) "
         "trace = showAll ( S.getSphereCenterAt ( o, 0, 2 ) )",
         "0,-1,-1", true},
        // Negative sizes swap that axis's corners; the size reads back positive.
        {"S.add ( o, 2 ) S.setBoxSizeAt ( o, 0, -2, 4, -6 ) trace = showAll ( S.getSphereCenterAt ( o, 0, 2 ) ) .. "
         "'|' .. showAll ( S.getBoxSizeAt ( o, 0 ) ) .. '|' .. showAll ( S.getBoxCenterAt ( o, 0, 2 ) )",
         "1,-2,3|2,4,6|0,0,0", true},
        // The sphere's centre is the box's minimum corner; the radius stays as set, unclamped.
        {"S.add ( o, 2 ) S.setBoxSizeAt ( o, 0, 2, 2, 2 ) S.setSphereRadiusAt ( o, 0, -3 ) "
         "S.setSphereCenterAt ( o, 0, 0, 0, 0, object.kLocalSpace ) "
         "trace = showAll ( S.getBoxCenterAt ( o, 0, 2 ) ) .. '|' .. showAll ( S.getBoxSizeAt ( o, 0 ) ) .. '|' .. "
         "S.getSphereRadiusAt ( o, 0 )",
         "0.5,0.5,0.5|1,1,1|-3", true},
        // IDs keep their low 8 bits, the number truncated toward zero.
        {"S.add ( o, 1 ) S.setIDAt ( o, 0, 300 ) local a = S.getIDAt ( o, 0 ) S.setIDAt ( o, 0, -1 ) "
         "local b = S.getIDAt ( o, 0 ) S.setIDAt ( o, 0, 2.9 ) trace = showAll ( a, b, S.getIDAt ( o, 0 ) )",
         "44,255,2", true},
        // Bits modulo 32 in 16-bit sets: 17 sets nothing (nor bit 1), 32 is bit 0, 15 the highest,
        // 16 reads false, -1 is 31.
        {"S.add ( o, 1 ) S.setCategoryBitAt ( o, 0, 17, true ) S.setCategoryBitAt ( o, 0, 15, true ) "
         "S.setCategoryBitAt ( o, 0, 16, true ) S.setMaskBitAt ( o, 0, 32, false ) S.setMaskBitAt ( o, 0, -1, true ) "
         "trace = showAll ( S.getCategoryBitAt ( o, 0, 17 ), S.getCategoryBitAt ( o, 0, 1 ), "
         "S.getCategoryBitAt ( o, 0, 32 ), S.getCategoryBitAt ( o, 0, 15 ), S.getCategoryBitAt ( o, 0, 16 ), "
         "S.getMaskBitAt ( o, 0, 0 ), S.getMaskBitAt ( o, 0, 31 ), S.getMaskBitAt ( o, 0, 15 ) )",
         "false,false,true,true,false,false,false,false", true},
        // A new sensor sits at the object's origin: (5, 0, 0) in global and parent space; a
        // global point comes in relative to the object.
        {"object.setTranslation ( o, 5, 0, 0, object.kGlobalSpace ) S.add ( o, 1 ) "
         "trace = showAll ( S.getSphereCenterAt ( o, 0, object.kGlobalSpace ) ) .. '|' .. "
         "showAll ( S.getBoxCenterAt ( o, 0, object.kParentSpace ) ) "
         "S.setSphereCenterAt ( o, 0, 6, 0, 0, object.kGlobalSpace ) "
         "trace = trace .. '|' .. showAll ( S.getSphereCenterAt ( o, 0, object.kLocalSpace ) )",
         "5,0,0|5,0,0|1,0,0", true},
        // Any shape kind is stored, as its low 8 bits.
        {"trace = showAll ( S.add ( o, 7 ), S.add ( o, 258 ), S.getShapeTypeAt ( o, 0 ), S.getShapeTypeAt ( o, 1 ) )",
         "true,true,7,2", true},
        // Indices at the count, negative or of nothing; a fraction truncates; nil objects.
        {"S.add ( o, 1 ) trace = showAll ( S.getIDAt ( o, S.getCount ( o ) ), S.getIDAt ( o, -1 ), "
         "S.getIDAt ( o, 0.9 ), S.isActiveAt ( o, 1 ), S.getSphereRadiusAt ( o, 1 ), S.getMaskBitAt ( o, 1, 0 ) ) "
         ".. '|' .. showAll ( S.getBoxSizeAt ( o, 1 ) ) .. '|' .. showAll ( S.add ( nil, 1 ), S.getCount ( nil ) )",
         "nil,nil,0,false,nil,false|nil,nil,nil|false,0", true},
        // Switches: all off, then one back on.
        {"S.add ( o, 1 ) S.add ( o, 1 ) S.setAllActive ( o, false ) local a = showAll ( S.isActiveAt ( o, 0 ), "
         "S.isActiveAt ( o, 1 ) ) S.setActiveAt ( o, 1, true ) "
         "trace = a .. '|' .. showAll ( S.isActiveAt ( o, 0 ), S.isActiveAt ( o, 1 ) )",
         "false,false|false,true", true},
    };
    for (const char* twins : PackageTwins::kTwins) {
        for (const Case& c : cases) {
            EXPECT_EQ(RunThrough(twins, c.szStatements), c.szTrace) << twins << ": " << c.szStatements;
            EXPECT_EQ(HasSensorBlock(), c.bSensorBlock) << twins << ": " << c.szStatements;
        }
    }
}

// The block's any-active flag follows the switches, and every change of the list or of a shape
// marks the object's bounds stale; switches, IDs and bits do not.
TEST_F(AIScriptAPI_SensorTest, ActiveFlagAndStaleBoundsThroughBothTwins) {
    struct Case {
        const char* szStatements;
        bool bStale;
    };
    const Case cases[] = {
        {"S.add ( o, 2 )", true},
        {"S.setSphereCenterAt ( o, 0, 1, 2, 3, 2 )", true},
        {"S.setSphereRadiusAt ( o, 0, 2 )", true},
        {"S.setBoxCenterAt ( o, 0, 1, 2, 3, 2 )", true},
        {"S.setBoxSizeAt ( o, 0, 1, 2, 3 )", true},
        {"S.setIDAt ( o, 0, 9 ) S.setActiveAt ( o, 0, false ) S.setCategoryBitAt ( o, 0, 3, true )", false},
        {"S.removeAt ( o, 1 )", true},
    };
    for (const char* twins : PackageTwins::kTwins) {
        RunThrough(twins, "S.add ( o, 1 ) S.add ( o, 1 ) S.add ( o, 1 ) S.setAllActive ( o, false )");
        ObjectSensorAttributes* sensors = AIScriptAPISensor::GetSensors(pObject);
        ASSERT_NE(sensors, nullptr) << twins;
        EXPECT_EQ(sensors->GetFlags() & ObjectSensorAttributes::kFlagHasActiveSensor, 0u) << twins;
        Run("local S, o = twins.sensor, obj ( 'o' ) S.setActiveAt ( o, 2, true )");
        EXPECT_NE(sensors->GetFlags() & ObjectSensorAttributes::kFlagHasActiveSensor, 0u) << twins;
        Run("local S, o = twins.sensor, obj ( 'o' ) S.setActiveAt ( o, 2, false )");
        EXPECT_EQ(sensors->GetFlags() & ObjectSensorAttributes::kFlagHasActiveSensor, 0u) << twins;

        for (const Case& c : cases) {
            pObject->UpdateBoundingVolumes();
            ASSERT_EQ(pObject->GetState() & Object::kStateBoundingVolumesOutOfDate, 0u);
            Run(std::string("local S, o = twins.sensor, obj ( 'o' ) ") + c.szStatements);
            EXPECT_EQ((pObject->GetState() & Object::kStateBoundingVolumesOutOfDate) != 0, c.bStale)
                << twins << ": " << c.szStatements;
        }
    }
}

// While no memory can be had, add fails as soon as the list must grow, and leaves the sensors there
// were as they were.
TEST_F(AIScriptAPI_SensorTest, AddFailsWhenTheListCannotGrow) {
    Object* object = Add("o");
    ASSERT_TRUE(AIScriptAPISensor::Add(object, kObjectSensorShapeTypeBox));
    AIScriptAPISensor::SetIDAt(object, 0, 5);
    u32 added = 1;
    bool refused = false;
    {
        FailingAllocator failing;
        for (int i = 0; i < 1000 && !refused; ++i) {
            if (AIScriptAPISensor::Add(object, kObjectSensorShapeTypeSphere))
                ++added;
            else
                refused = true;
        }
    }
    EXPECT_TRUE(refused);
    EXPECT_EQ(AIScriptAPISensor::GetCount(object), added);
    EXPECT_EQ(AIScriptAPISensor::GetIDAt(object, 0).fValue, 5.0f);
    EXPECT_EQ(AIScriptAPISensor::GetShapeTypeAt(object, 0).fValue, 2.0f);
    EXPECT_TRUE(AIScriptAPISensor::Add(object, kObjectSensorShapeTypeSphere));
}

// A child of a moved and turned group, itself moved, turned and scaled: centres set in global and
// parent space read back as the same points, and land where glm puts them.
TEST_F(AIScriptAPI_SensorTest, CentresInGlobalAndParentSpaceMatchGlm) {
    using O = AIScriptAPIObject;
    using S = AIScriptAPISensor;
    const glm::quat qParent = glm::angleAxis(glm::radians(50.0f), glm::normalize(glm::vec3(1, -2, 3)));
    const glm::quat qChild = glm::angleAxis(glm::radians(-70.0f), glm::normalize(glm::vec3(2, 1, 0)));
    Object* parent = Add("parent", Object::kTypeGroup);
    Object* child = Add("child");
    parent->GetGroupAttributes()->AddSubObject(child, false, kInvalidIndex);
    O::SetTranslation(parent, -3, 1, 2, kParentSpace);
    O::SetRotationQuaternion(parent, qParent.x, qParent.y, qParent.z, qParent.w, kParentSpace);
    O::SetTranslation(child, 1, 2, -4, kParentSpace);
    O::SetRotationQuaternion(child, qChild.x, qChild.y, qChild.z, qChild.w, kParentSpace);
    O::SetScale(child, 2, 0.5f, 3);
    ASSERT_TRUE(S::Add(child, kObjectSensorShapeTypeBox));

    const auto toParent = [&](const glm::vec3& p) {
        return glm::vec3(1, 2, -4) + qChild * (glm::vec3(2, 0.5f, 3) * p);
    };
    const auto toGlobal = [&](const glm::vec3& p) { return glm::vec3(-3, 1, 2) + qParent * toParent(p); };
    const auto expectNear = [](const AIScriptAPISensorVector& actual, const glm::vec3& expected, const char* label) {
        ASSERT_TRUE(actual.bFound) << label;
        EXPECT_NEAR(actual.vValue.x, expected.x, 1e-4f) << label;
        EXPECT_NEAR(actual.vValue.y, expected.y, 1e-4f) << label;
        EXPECT_NEAR(actual.vValue.z, expected.z, 1e-4f) << label;
    };

    const glm::vec3 local(0.5f, -1, 2);
    const glm::vec3 global = toGlobal(local);
    S::SetSphereCenterAt(child, 0, global.x, global.y, global.z, kGlobalSpace);
    expectNear(S::GetSphereCenterAt(child, 0, kLocalSpace), local, "global point taken to local");
    expectNear(S::GetSphereCenterAt(child, 0, kGlobalSpace), global, "global point read back");
    expectNear(S::GetSphereCenterAt(child, 0, kParentSpace), toParent(local), "read in parent space");

    // The box moves whole: its centre lands on the point, its size unchanged.
    S::SetBoxSizeAt(child, 0, 1, 1, 1);
    const glm::vec3 inParent(4, -2, 1);
    S::SetBoxCenterAt(child, 0, inParent.x, inParent.y, inParent.z, kParentSpace);
    expectNear(S::GetBoxCenterAt(child, 0, kParentSpace), inParent, "parent point read back");
    expectNear(S::GetBoxCenterAt(child, 0, kGlobalSpace), glm::vec3(-3, 1, 2) + qParent * inParent, "in global space");
    expectNear(S::GetBoxSizeAt(child, 0), glm::vec3(1, 1, 1), "size kept, unscaled");
}

}  // namespace SensorPackageTest
