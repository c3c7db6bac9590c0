// The "dynamics" package: its rows against the published order, the hidden second names, its
// constants, the natives left out of the kernel's table, the edge cases of the body rows as one
// table through both twins, and the start values, stored values and change bits the rows leave in the controller.
#include <gtest/gtest.h>

#include <functional>
#include <string>

#include "EngineCore/HighLevel/AI/API/AINativeAPI.h"
#include "EngineCore/HighLevel/AI/API/AIScriptAPI.h"
#include "tests/EngineCore/HighLevel/AI/API/Dynamics/DynamicsScriptFixture.h"

using namespace Velmora::EngineCore;
using namespace Velmora::Test;

// Named, so that its helpers stay apart from the other tests in a unity build.
namespace DynamicsPackageTest {

// The rows' published positions: the body rows 0 to 61, the joint rows 62 to 102, the hidden 103 to 112.
const char* const kRows[] = {
    "getBodyType", "createSphereBody", "createBoxBody", "createCapsuleBody", "createCompositeBody",
    "addCompositeBodySphereGeometry", "addCompositeBodyBoxGeometry", "addCompositeBodyCapsuleGeometry",
    "finalizeCompositeBody", "destroyBody", "setOffset", "getOffset", "setMass", "getMass", "setKinematic",
    "isKinematic", "setFriction", "getFriction", "setBounce", "getBounce", "setBounceThreshold",
    "getBounceThreshold", "setLinearDamping", "setLinearDampingEx", "getLinearDamping", "setAngularDamping",
    "setAngularDampingEx", "getAngularDamping", "addForce", "addTorque", "addLinearImpulse", "addAngularImpulse",
    "getAngularVelocity", "setAngularVelocity", "setAngularSpeedLimit", "getAngularSpeedLimit", "getLinearVelocity",
    "setLinearVelocity", "getLinearSpeed", "setLinearSpeedLimit", "getLinearSpeedLimit", "setGuardBox",
    "enableDynamics", "enableCollisions", "enableRotations", "enableGuardBox", "enableGravity", "enableAutoIdle",
    "setCollisionCategoryBit", "getCollisionCategoryBit", "setCollisionMaskBit", "getCollisionMaskBit",
    "setAutoIdleLinearThreshold", "setAutoIdleAngularThreshold", "setAutoIdleTime", "setIdle", "isIdle",
    "getLastCollisionTime", "getLastCollisionContactCount", "getLastCollisionContactPositionAt",
    "getLastCollisionContactNormalAt", "getLastCollisionContactObjectAt",
    // The joint rows, 62 to 102.
    "createBallJoint", "createSliderJoint", "createHingeJoint", "createHinge2Joint", "createUniversalJoint",
    "destroyJoint", "setBallJointAnchor", "setSliderJointAxis", "setSliderJointAxisExtensionLimitMin",
    "setSliderJointAxisExtensionLimitMax", "setSliderJointAxisExtensionLimitERP",
    "setSliderJointAxisExtensionLimitCFM", "setSliderJointAxisExtensionLimitBounce", "setHingeJointAnchor",
    "setHingeJointAxis", "setHingeJointAxisAngleLimitMin", "setHingeJointAxisAngleLimitMax",
    "setHingeJointAxisAngleLimitERP", "setHingeJointAxisAngleLimitCFM", "setHinge2JointAnchor",
    "setHinge2JointAxis1", "setHinge2JointAxis2", "setHinge2JointAxis1AngleLimitMin",
    "setHinge2JointAxis1AngleLimitMax", "setHinge2JointAxis1AngleLimitERP", "setHinge2JointAxis1AngleLimitCFM",
    "setHinge2JointAxis2MotorSpeedLimit", "setHinge2JointAxis2MotorAcceleration", "setHinge2JointAxis1SuspensionERP",
    "setHinge2JointAxis1SuspensionCFM", "setUniversalJointAnchor", "setUniversalJointAxis1",
    "setUniversalJointAxis2", "setUniversalJointAxis1AngleLimitMin", "setUniversalJointAxis1AngleLimitMax",
    "setUniversalJointAxis1AngleLimitERP", "setUniversalJointAxis1AngleLimitCFM",
    "setUniversalJointAxis2AngleLimitMin", "setUniversalJointAxis2AngleLimitMax",
    "setUniversalJointAxis2AngleLimitERP", "setUniversalJointAxis2AngleLimitCFM",
    // Hidden.
    "setCenterOfGravityOffset", "getCenterOfGravityOffset", "addPonctualForce", "addConstantForce",
    "addPonctualTorque", "addConstantTorque", "setSoftness", "getSoftness", "setHinge2JointAxis1AngleMin",
    "setHinge2JointAxis1AngleMax"};
// Taken from the list itself, so it cannot drift from the names: 62 body rows, 41 joint rows and
// 10 hidden ones make 113. The row test uses it both as the expected package size and as the loop
// bound.
constexpr u32 kRowCount = sizeof(kRows) / sizeof(kRows[0]);
// Position of setCenterOfGravityOffset in kRows. Hidden rows must stay one block at the tail,
// because the row test expects the hidden flag from here to the end and counts the second names
// from this index. A visible row added in front moves it by one.
constexpr u32 kFirstHiddenRow = 103;
// A missing comma would silently join two neighbouring names into one string and shift those after
// it. The count turns that slip into a compile error instead of a long run of name mismatches.
static_assert(kRowCount == 113, "the whole package");

// Gives the tests two objects, a and its child b, whose turns make global, parent and local space
// give three different answers for b. Rotations last for the whole test; controllers do not, since
// the loops call Reset before each run.
class AIScriptAPI_DynamicsTest : public DynamicsScriptFixture {
protected:
    // The base part goes first, as the objects and script calls below build on it. The r3 helper
    // adds half a thousandth and rounds down, so -0.99999994 becomes -999.49994, then -1000, then
    // -1. It passes nil through and hands unpack the argument count, so that trailing nils still
    // show.
    void SetUp() override {
        DynamicsScriptFixture::SetUp();
        pA = Add("a");
        pB = Add("b");
        // b hangs under a, which is turned a quarter about y; b is turned a quarter about x in it.
        ASSERT_EQ(Run("object.setParent ( obj ( 'b' ), obj ( 'a' ), false ) "
                      "object.setRotation ( obj ( 'a' ), 0, 90, 0, object.kGlobalSpace ) "
                      "object.setRotation ( obj ( 'b' ), 90, 0, 0, object.kParentSpace )"),
                  "");
        // Numbers rounded to three decimals, shown as showAll does.
        ASSERT_TRUE(RunCommand("function r3 ( ... ) local t = { } for i = 1, select ( '#', ... ) do "
                               "local v = select ( i, ... ) local y = v and v * 1000 + 0.5 t [ i ] = y and ( y - y % 1 ) / 1000 end "
                               "return showAll ( unpack ( t, 1, select ( '#', ... ) ) ) end"));
    }
    // Each case starts without controllers.
    void Reset() {
        // Both objects are cleared because some cases put a body on b as well. A body left behind
        // would carry its settings into the next case, or into the same case under the second
        // twin.
        pA->DestroyDYNController();
        pB->DestroyDYNController();
    }

    // The objects the scripts know as a and b. SetUp fills both pointers for each test, and this
    // class does not release them itself.
    Object* pA = nullptr;
    Object* pB = nullptr;
};

TEST_F(AIScriptAPI_DynamicsTest, RowsFollowThePublishedOrderWithTheirConstants) {
    const AIScriptAPI_Dynamics& package = AIScriptAPI_Dynamics::oInstance;
    EXPECT_STREQ(package.GetName(), "dynamics");
    // Fatal on purpose: the loop below dereferences the row at each index up to kRowCount, so a
    // shorter package has to stop the test here.
    ASSERT_EQ(package.GetFunctionsCount(), kRowCount);
    for (u32 i = 0; i < kRowCount; ++i) {
        const ScriptAPIFunction& row = *package.GetFunctionAt(i);
        // Names are compared by position, so two swapped rows fail even though the package still
        // holds both.
        EXPECT_STREQ(row.szName, kRows[i]);
        EXPECT_EQ(row.iHidden, i >= kFirstHiddenRow ? 1u : 0u) << row.szName;
        // The note has to be an empty string and not null, since a string comparison of null with
        // "" fails.
        EXPECT_STREQ(row.szNote, "") << row.szName;
        EXPECT_NE(row.pFunction, nullptr) << row.szName;
    }
    // The second names share their first name's binding and carry no documentation.
    const struct {
        // Both fields are positions in kRows. The first pair, 103 + 2 = 105 and 30, ties
        // addPonctualForce to addLinearImpulse; the last, 112 and 85, ties
        // setHinge2JointAxis1AngleMax to setHinge2JointAxis1AngleLimitMax. Reordering rows means
        // correcting these numbers by hand.
        u32 iAlias;
        u32 iOriginal;
    } aliases[] = {{kFirstHiddenRow + 2, 30}, {kFirstHiddenRow + 3, 28}, {kFirstHiddenRow + 4, 31},
                   {kFirstHiddenRow + 5, 29}, {kFirstHiddenRow + 8, 84}, {kFirstHiddenRow + 9, 85}};
    for (const auto& alias : aliases) {
        const ScriptAPIFunction& row = *package.GetFunctionAt(alias.iAlias);
        // Comparing the function pointers proves that both names run the same code, so behaviour
        // tested under one name holds for the other.
        EXPECT_EQ(row.pFunction, package.GetFunctionAt(alias.iOriginal)->pFunction) << row.szName;
        EXPECT_STREQ(row.szReturns, "") << row.szName;
        EXPECT_STREQ(row.szArguments, "") << row.szName;
    }
    // Two documentation strings are sampled: row 41 is setGuardBox, where the three minimums come
    // before the three maximums, and row 61 is getLastCollisionContactObjectAt.
    EXPECT_STREQ(package.GetFunctionAt(41)->szArguments, "hObject, xmin, ymin, zmin, xmax, ymax, zmax");
    EXPECT_STREQ(package.GetFunctionAt(61)->szReturns, "hObject");

    const struct {
        // The order of this table counts, as constants are compared by index too. The three type
        // values equal what getBodyType returns for those shapes; a composite body answers 4, for
        // which there is no constant here.
        const char* szName;
        float fValue;
    } constants[] = {{"kTypeSphere", 1}, {"kTypeBox", 2}, {"kTypeCapsule", 3},
                     {"kAxisX", 0},      {"kAxisY", 1},   {"kAxisZ", 2}};
    ASSERT_EQ(package.GetConstantsCount(), 6u);
    for (u32 i = 0; i < 6; ++i) {
        EXPECT_STREQ(package.GetConstantAt(i)->szName, constants[i].szName);
        EXPECT_EQ(package.GetConstantAt(i)->fNumber, constants[i].fValue) << constants[i].szName;
    }
    // The expected side is a std::string so that the text is compared; two plain char pointers
    // would be compared by address.
    EXPECT_EQ(AIScriptAPI::GetPackageNameAt(7), std::string("dynamics"));
}

TEST_F(AIScriptAPI_DynamicsTest, NativesLeftOutOfTheKernelTableAreBuiltButNeverOffered) {
    // These six have a script row but must have an empty slot in the kernel's table. Making one
    // available to native scripts means taking it out of this list and lowering the 12 in the
    // final count.
    const char* const unlisted[] = {"setCenterOfGravityOffset", "getCenterOfGravityOffset", "setSoftness",
                                    "getSoftness",              "getLinearSpeedLimit",      "getAngularSpeedLimit"};
    // The cast is unchecked: it relies on the kernel handing out its table as an AINativeAPI, the
    // type that has GetSlot.
    const AINativeAPI* table = static_cast<const AINativeAPI*>(Kernel::GetInstance()->GetNativeAPI());
    ASSERT_NE(table, nullptr);
    // Counts the filled slots of this package. The comparison added to it is a bool, so each slot
    // adds 0 or 1.
    u32 offered = 0;
    for (u32 slot = 0; slot < kAINativeAPISlotCount; ++slot) {
        const AINativeAPIRow& row = GetAINativeAPIRow(slot);
        // The table covers all packages, so slots of others are skipped. A slot may also have no
        // function name, and this test must come before the std::string built from that name
        // below, which may not be given null.
        if (std::string(row.szPackage) != "dynamics" || !row.szFunction) continue;
        bool left = false;
        for (const char* name : unlisted) left |= std::string(name) == row.szFunction;
        // The six second names have no binding of their own.
        const std::string function = row.szFunction;
        // Searching backwards from position 0 can match only at the start, so this is a prefix
        // test: addPonctualForce and addConstantTorque match, addForce does not. The two hinge
        // names are compared whole, because a shared prefix such as setHinge2JointAxis1Angle would
        // also catch the AngleLimit rows, which do have a binding.
        const bool alias = function.rfind("addPonctual", 0) == 0 || function.rfind("addConstant", 0) == 0 ||
                           function == "setHinge2JointAxis1AngleMin" || function == "setHinge2JointAxis1AngleMax";
        // The row's own flag and the slot below are checked against the same condition, so a row
        // marked native with an empty slot fails, and so does a filled slot whose row is not
        // marked.
        EXPECT_EQ(row.bNative, !left && !alias) << row.szFunction;
        EXPECT_EQ(table->GetSlot(slot) != nullptr, !left && !alias) << row.szFunction;
        offered += table->GetSlot(slot) != nullptr;
    }
    // Six unlisted natives and six second names leave 113 - 12 = 101. Without this total the test
    // would pass if the package filter matched no slot at all.
    EXPECT_EQ(offered, kRowCount - 12);
}

// One row of the edge-case table. In the statements D stands for the twin under test, and the
// script leaves its answer in trace, with '|' between groups of results.
struct Case {
    // Constants are written as D.kAxisY or 1, so that the case still has its number where D offers
    // no such constant.
    const char* szStatements;
    // Compared as text, so the number format counts: 75 and not 75.0, and nil is spelled out.
    const char* szTrace;
};

// The velocity case follows one vector through the frames. Local (0,1,0) of b is turned a quarter
// about x into (0,0,1) in the parent's frame, then a quarter about y into (1,0,0) globally. The
// angular (1,0,0) in parent space becomes (0,0,-1) globally. Object a has no parent, so (3,4,0)
// stays as it is and its speed is 5.
TEST_F(AIScriptAPI_DynamicsTest, EdgeCasesThroughBothTwins) {
    // In the collision case 33 and 32 wrap to bits 1 and 0, 36 to bit 4, which nobody set, 47 to
    // bit 15, and -1 to bit 31, beyond the 16 stored bits. In the start-value case softness is
    // multiplied by 1e5 before r3, as 0.00001 would otherwise round to 0.
    const Case cases[] = {
        // No controller: nil type, asleep, not kinematic, the "no limit" limits, zeros and nils;
        // the composite rows neither succeed nor make a controller; no object, no body.
        {"trace = showAll ( D.getBodyType ( a ), D.isIdle ( a ), D.isKinematic ( a ), D.getLinearSpeedLimit ( a ), "
         "D.getAngularSpeedLimit ( a ), D.getMass ( a ), D.getFriction ( a ), D.getSoftness ( a ) ) .. '|' .. "
         "showAll ( D.getOffset ( a ) ) .. '|' .. showAll ( D.getLinearVelocity ( a, 0 ) ) .. '|' .. "
         "showAll ( D.getCollisionCategoryBit ( a, 0 ), D.getLastCollisionContactCount ( a ), "
         "D.getLastCollisionContactPositionAt ( a, 0 ) ) .. '|' .. "
         "showAll ( D.getLastCollisionContactObjectAt ( a, 0 ), D.addCompositeBodySphereGeometry ( a, 1, 0, 0, 0 ), "
         "D.finalizeCompositeBody ( a ), D.getBodyType ( a ), D.createSphereBody ( nil, 1 ), "
         "D.createBoxBody ( handle ( 99 ), 1, 1, 1 ), D.isIdle ( nil ) )",
         "nil,true,false,9999,999,0,0,0|0,0,0|0,0,0|false,0,nil,nil,nil|nil,false,false,nil,false,false,true"},
        // A new body: the controller's start values.
        {"trace = showAll ( D.createSphereBody ( a, 0.5 ), D.getBodyType ( a ), D.getMass ( a ), D.getFriction ( a "
         "), D.getBounce ( a ), D.getBounceThreshold ( a ), D.getLinearSpeedLimit ( a ), D.getAngularSpeedLimit ( a "
         "), D.isIdle ( a ), D.isKinematic ( a ) ) .. '|' .. r3 ( D.getSoftness ( a ) * 1e5, D.getLinearDamping ( a "
         ") ) .. '|' .. showAll ( D.getCollisionCategoryBit ( a, 0 ), D.getCollisionCategoryBit ( a, 1 ), "
         "D.getCollisionMaskBit ( a, 0 ), D.getLastCollisionTime ( a ) )",
         "true,1,75,1,0,0,9999,999,false,false|1,0.01,0.01,0.01|true,false,true,0"},
        // Composite: type 4 before the finalize, which needs a part; a second createCompositeBody
        // keeps the parts; parts go only on a composite body.
        {"trace = showAll ( D.createCompositeBody ( a ), D.getBodyType ( a ), D.finalizeCompositeBody ( a ), "
         "D.addCompositeBodyBoxGeometry ( a, 1, 1, 1, 0, 0, 0 ), D.createCompositeBody ( a ), "
         "D.finalizeCompositeBody ( a ), D.createBoxBody ( b, 1, 2, 3 ), "
         "D.addCompositeBodyCapsuleGeometry ( b, 1, 1, D.kAxisY or 1, 0, 0, 0 ), D.getBodyType ( b ) )",
         "true,4,false,true,true,true,true,false,2"},
        // The largest float makes the body kinematic and keeps the mass; any other mass makes it
        // dynamic again; negative masses and coefficients store 0.
        {"D.createSphereBody ( a, 1 ) D.setMass ( a, 3.4028235e38 ) local m, k = D.getMass ( a ), D.isKinematic ( a ) "
         "D.setMass ( a, 10 ) local m2, k2 = D.getMass ( a ), D.isKinematic ( a ) D.setMass ( a, -5 ) "
         "D.setFriction ( a, -1 ) D.setBounce ( a, 0.25 ) D.setBounceThreshold ( a, -3 ) D.setSoftness ( a, 0.5 ) "
         "trace = showAll ( m, k, m2, k2, D.getMass ( a ), D.getFriction ( a ), D.getBounce ( a ), "
         "D.getBounceThreshold ( a ), D.getSoftness ( a ) )",
         "75,true,10,false,0,0,0.25,0,0.5"},
        // Damping: one value for the three axes, or three clamped to 0 or more.
        {"D.createBoxBody ( a, 1, 1, 1 ) D.setLinearDamping ( a, 0.5 ) local x, y, z = D.getLinearDamping ( a ) "
         "D.setLinearDampingEx ( a, -1, 2, 3 ) D.setAngularDampingEx ( a, 1, -2, 0.25 ) "
         "trace = showAll ( x, y, z ) .. '|' .. showAll ( D.getLinearDamping ( a ) ) .. '|' .. "
         "showAll ( D.getAngularDamping ( a ) )",
         "0.5,0.5,0.5|0,2,3|1,0,0.25"},
        // Velocities: space 1 turns by the parent, 2 by the object, anything else is global; the
        // getters turn back; a parent space without a parent is global.
        {"D.createSphereBody ( b, 1 ) D.setLinearVelocity ( b, 0, 1, 0, 2 ) local g = r3 ( D.getLinearVelocity ( b, "
         "0 ) ) local p = r3 ( D.getLinearVelocity ( b, 1 ) ) local l = r3 ( D.getLinearVelocity ( b, 2 ) ) "
         "D.setAngularVelocity ( b, 1, 0, 0, 1 ) local w = r3 ( D.getAngularVelocity ( b, 7 ) ) "
         "D.createSphereBody ( a, 1 ) D.setLinearVelocity ( a, 3, 4, 0, 1 ) "
         "trace = g .. '|' .. p .. '|' .. l .. '|' .. w .. '|' .. showAll ( D.getLinearVelocity ( a, 1 ) ) .. '|' .. "
         "showAll ( D.getLinearSpeed ( a ) )",
         "1,0,0|0,0,1|0,1,0|0,0,-1|3,4,0|5"},
        // Collision bits: numbers modulo 32, 16 to 31 outside the 16-bit sets.
        {"D.createSphereBody ( a, 1 ) D.setCollisionCategoryBit ( a, 33, true ) D.setCollisionCategoryBit ( a, 20, "
         "true ) D.setCollisionMaskBit ( a, 0, false ) D.setCollisionMaskBit ( a, 15, true ) "
         "trace = showAll ( D.getCollisionCategoryBit ( a, 1 ), D.getCollisionCategoryBit ( a, 20 ), "
         "D.getCollisionCategoryBit ( a, 32 ), D.getCollisionCategoryBit ( a, 36 ), D.getCollisionMaskBit ( a, 0 ), "
         "D.getCollisionMaskBit ( a, 47 ), D.getCollisionMaskBit ( a, 20 ), D.getCollisionCategoryBit ( a, -1 ) )",
         "true,false,true,false,false,true,false,false"},
        // Switches and the idle state; the offset is stored as given.
        {"D.createCapsuleBody ( a, 0.5, 2, D.kAxisZ or 2 ) D.setIdle ( a, true ) local i = D.isIdle ( a ) "
         "D.setKinematic ( a, true ) local k = D.isKinematic ( a ) D.setKinematic ( a, false ) D.setOffset ( a, 1, "
         "-2, 3 ) trace = showAll ( i, k, D.isKinematic ( a ), D.getBodyType ( a ), D.getOffset ( a ) )",
         "true,true,false,3,1,-2,3"},
        // Contacts: none yet, so every index gives nil results; the time starts at 0.
        {"D.createSphereBody ( a, 1 ) trace = showAll ( D.getLastCollisionContactCount ( a ), "
         "D.getLastCollisionTime ( a ), D.getLastCollisionContactNormalAt ( a, 0 ), "
         "D.getLastCollisionContactObjectAt ( a, 0 ), D.getLastCollisionContactPositionAt ( a, -1 ) )",
         "0,0,nil,nil,nil,nil,nil"},
        // destroyBody takes every setting with it; a new body starts from the defaults.
        {"D.createBoxBody ( a, 1, 1, 1 ) D.setMass ( a, 3 ) D.setFriction ( a, 0.5 ) D.destroyBody ( a ) "
         "local m, t = D.getMass ( a ), D.getBodyType ( a ) D.createBoxBody ( a, 2, 2, 2 ) "
         "trace = showAll ( m, t, D.getMass ( a ), D.getFriction ( a ) )",
         "0,nil,75,1"},
        // The hidden rows without effect: 0, 0, 0 whatever the handle.
        {"D.createSphereBody ( a, 1 ) D.setCenterOfGravityOffset ( a, 1, 2, 3 ) trace = showAll ( "
         "D.getCenterOfGravityOffset ( nil ) ) .. '|' .. showAll ( D.getCenterOfGravityOffset ( a ) )",
         "0,0,0|0,0,0"},
    };
    for (const char* twins : PackageTwins::kTwins) {
        for (const Case& c : cases) {
            Reset();
            // A non-fatal check, so one failing case does not hide the rest; the message names the
            // twin and the script to run again.
            EXPECT_EQ(RunThrough(twins, c.szStatements), c.szTrace) << twins << ": " << c.szStatements;
        }
    }
}

TEST_F(AIScriptAPI_DynamicsTest, ANewControllerHoldsItsStartValues) {
    for (const char* twins : PackageTwins::kTwins) {
        Reset();
        // Fatal, since the reads below need the controller this statement creates. The negative
        // radius is deliberate: creation succeeds and the sign is dropped.
        ASSERT_EQ(RunThrough(twins, "trace = showAll ( D.createSphereBody ( a, -2 ) )"), "true") << twins;
        // Fetched only after the script has run, because Reset has just destroyed the previous
        // controller and a pointer from the earlier round would be stale.
        const DYNController* c = ControllerOf(pA);
        ASSERT_NE(c, nullptr);
        // A new controller starts with its change bits raised except 25 and 26, and creating the
        // shape adds the build bit. That is why the change-bit test has to clear the flags before
        // its own statement.
        EXPECT_EQ(c->GetChangeFlags(), 0xF9FFFFFFu | DYNController::kChangeBodyToBuild) << twins;
        // Bits 3 and 5. The enableGravity case of the next test expects this same value after
        // switching gravity on, so that call changes no setting on a new body.
        EXPECT_EQ(c->GetSettings(), 0x28) << twins;
        EXPECT_EQ(c->GetBodyKind(), DYNController::kBodySphere);
        EXPECT_EQ(c->GetShapeSize().x, 2.0f) << "the radius is kept as its absolute value";
        // Only bit 0 is set in either set, which is the script's view too: bit 0 reads true and
        // bit 1 false on a new body.
        EXPECT_EQ(c->GetCollisionCategoryBits(), 1);
        EXPECT_EQ(c->GetCollisionMaskBits(), 1);
        EXPECT_FLOAT_EQ(c->GetAutoIdleLinearThreshold(), 0.01f);
        EXPECT_FLOAT_EQ(c->GetAutoIdleAngularThreshold(), 0.01f);
        EXPECT_FLOAT_EQ(c->GetAutoIdleTime(), 0.1f);
        EXPECT_EQ(c->GetGuardBoxMin(), Vector3(-9999, -9999, -9999));
        EXPECT_EQ(c->GetGuardBoxMax(), Vector3(9999, 9999, 9999));
        EXPECT_FLOAT_EQ(c->GetSoftness(), 0.00001f);
    }
}

// Each statement runs on a fresh body whose change bits were cleared; the bits it raised and what
// it stored.
TEST_F(AIScriptAPI_DynamicsTest, RowsRaiseTheirChangeBitsAndStoreWhatTheyGet) {
    using C = DYNController;
    // Some rows raise a bit only on a real change: setKinematic false on a dynamic body raises
    // none, while enableGravity true raises its bit with the settings unchanged. Category bit 20
    // raises the bit although nothing fits in the 16-bit set; mask bit 33 wraps to 1, giving 1 + 2
    // = 3. A local force (1,0,0) on a, turned a quarter about y, is stored as (0,0,-1).
    const struct {
        const char* szStatement;
        // The exact set of bits, not a minimum: a stray extra bit fails the case, and 0 demands
        // that the statement raise none.
        u32 iBits;
        // Null where the change bits are all the case has to show; otherwise it reads the value
        // stored in the controller.
        std::function<void(const C&)> check;
    } cases[] = {
        {"D.setMass ( a, 10 )", C::kChangeMass, [](const C& c) { EXPECT_EQ(c.GetMass(), 10.0f); }},
        {"D.setMass ( a, 0/0 )", C::kChangeMass, [](const C& c) { EXPECT_EQ(c.GetMass(), 0.0f); }},
        {"D.setMass ( a, 3.4028235e38 )", C::kChangeKinematic,
         [](const C& c) { EXPECT_EQ(c.GetMass(), 75.0f); }},
        {"D.setMass ( a, 3.4028235e38 ) D.setMass ( a, 3.4028235e38 )", C::kChangeKinematic, nullptr},
        {"D.setKinematic ( a, false )", 0, nullptr},
        {"D.setKinematic ( a, true )", C::kChangeKinematic,
         [](const C& c) { EXPECT_TRUE(c.GetSettings() & C::kSettingKinematic); }},
        {"D.setFriction ( a, 2 )", C::kChangeFriction, nullptr},
        {"D.setSoftness ( a, 2 )", C::kChangeSoftness, nullptr},
        {"D.setBounce ( a, 2 )", C::kChangeBounce, nullptr},
        {"D.setBounceThreshold ( a, 2 )", C::kChangeBounceThreshold, nullptr},
        {"D.setLinearDamping ( a, 2 )", C::kChangeLinearDamping, nullptr},
        {"D.setAngularDampingEx ( a, 2, 2, 2 )", C::kChangeAngularDamping, nullptr},
        {"D.setLinearSpeedLimit ( a, -2 )", C::kChangeLinearSpeedLimit,
         [](const C& c) { EXPECT_EQ(c.GetLinearSpeedLimit(), 0.0f); }},
        {"D.setAngularSpeedLimit ( a, 2 )", C::kChangeAngularSpeedLimit, nullptr},
        {"D.setLinearVelocity ( a, 1, 2, 3, 0 )", C::kChangeLinearVelocity, nullptr},
        {"D.setAngularVelocity ( a, 1, 2, 3, 0 )", C::kChangeAngularVelocity, nullptr},
        {"D.setGuardBox ( a, 5, 6, 7, -5, -6, -7 )", C::kChangeGuardBox,
         [](const C& c) {
             // The corners are kept as given, neither sorted nor swapped: the minimum stays
             // (5,6,7) although each of its components is above the maximum's.
             EXPECT_EQ(c.GetGuardBoxMin(), Vector3(5, 6, 7));
             EXPECT_EQ(c.GetGuardBoxMax(), Vector3(-5, -6, -7));
         }},
        {"D.enableDynamics ( a, true )", C::kChangeDynamics, nullptr},
        {"D.enableCollisions ( a, false )", C::kChangeCollisions, nullptr},
        {"D.enableRotations ( a, true )", C::kChangeRotations, nullptr},
        {"D.enableGuardBox ( a, true )", C::kChangeGuardBoxSwitch, nullptr},
        {"D.enableGravity ( a, true )", C::kChangeGravity,
         [](const C& c) { EXPECT_EQ(c.GetSettings(), 0x28); }},
        {"D.enableAutoIdle ( a, true )", C::kChangeAutoIdle, nullptr},
        {"D.setAutoIdleLinearThreshold ( a, -1 )", C::kChangeAutoIdleLinearThreshold,
         [](const C& c) { EXPECT_EQ(c.GetAutoIdleLinearThreshold(), -1.0f); }},
        {"D.setAutoIdleAngularThreshold ( a, -2 )", C::kChangeAutoIdleAngularThreshold,
         [](const C& c) { EXPECT_EQ(c.GetAutoIdleAngularThreshold(), -2.0f); }},
        {"D.setAutoIdleTime ( a, -3 )", C::kChangeAutoIdleTime,
         [](const C& c) { EXPECT_EQ(c.GetAutoIdleTime(), -3.0f); }},
        {"D.setIdle ( a, false )", C::kChangeIdle, nullptr},
        {"D.setCollisionCategoryBit ( a, 20, true )", C::kChangeCollisionBits,
         [](const C& c) { EXPECT_EQ(c.GetCollisionCategoryBits(), 1); }},
        {"D.setCollisionMaskBit ( a, 33, true )", C::kChangeCollisionBits,
         [](const C& c) { EXPECT_EQ(c.GetCollisionMaskBits(), 3); }},
        {"D.setOffset ( a, 1, 2, 3 )", 0, nullptr},
        // Forces and impulses add up in global space, without a change bit; the second names
        // are the same script rows (they have no native twin).
        {"D.addForce ( a, 0, 0, 1, object.kParentSpace ) dynamics.addConstantForce ( a, 1, 0, 0, 7 )", 0,
         [](const C& c) { EXPECT_EQ(c.GetForce(), Vector3(1, 0, 1)); }},
        {"D.addTorque ( a, 1, 0, 0, 0 ) dynamics.addConstantTorque ( a, 1, 0, 0, 0 )", 0,
         [](const C& c) { EXPECT_EQ(c.GetTorque(), Vector3(2, 0, 0)); }},
        {"D.addForce ( a, 1, 0, 0, object.kLocalSpace )", 0,
         [](const C& c) { EXPECT_NEAR((c.GetForce() - Vector3(0, 0, -1)).GetLength(), 0.0f, 1e-6f); }},
        {"D.addLinearImpulse ( a, 1, 0, 0, 0 ) dynamics.addPonctualForce ( a, 1, 0, 0, 0 ) "
         "D.addAngularImpulse ( a, 0, 1, 0, 0 ) dynamics.addPonctualTorque ( a, 0, 1, 0, 0 )",
         0, nullptr},
        // The same sphere keeps its body; another size asks for a new one.
        {"D.createSphereBody ( a, 1 )", 0, nullptr},
        {"D.createSphereBody ( a, 2 )", C::kChangeBodyToBuild, nullptr},
        {"D.createCapsuleBody ( a, 1, 2, 257 )", C::kChangeBodyToBuild,
         [](const C& c) { EXPECT_EQ(c.GetShapeSize(), Vector3(1, 2, 1)) << "axis from the low 8 bits"; }},
        {"D.createCompositeBody ( a )", 0, nullptr},
        // Parts keep absolute sizes, the axis's low 8 bits and the offset as given; the finalize
        // asks for the body.
        {"D.createCompositeBody ( a ) D.addCompositeBodyCapsuleGeometry ( a, -0.25, 1, 258, 1, -2, 3 ) "
         "D.addCompositeBodySphereGeometry ( a, -2, 0, 0, 0 ) D.finalizeCompositeBody ( a )",
         C::kChangeBodyToBuild,
         [](const C& c) {
             // Fatal, because the parts are then read by index. They keep the order in which they
             // were added, so the capsule is part 0 and the sphere part 1.
             ASSERT_EQ(c.GetCompositeGeomCount(), 2u);
             EXPECT_EQ(c.GetCompositeGeomAt(0).iKind, C::kBodyCapsule);
             // For a capsule the size holds radius, length and axis: -0.25 loses its sign, 1
             // stays, and 258 keeps only its low 8 bits, 258 - 256 = 2.
             EXPECT_EQ(c.GetCompositeGeomAt(0).oSize, Vector3(0.25f, 1, 2));
             // Unlike the sizes, an offset keeps its sign, so -2 stays -2.
             EXPECT_EQ(c.GetCompositeGeomAt(0).oOffset, Vector3(1, -2, 3));
             EXPECT_EQ(c.GetCompositeGeomAt(1).iKind, C::kBodySphere);
             // A sphere has its radius in x, so the other two components are left unchecked.
             EXPECT_EQ(c.GetCompositeGeomAt(1).oSize.x, 2.0f);
         }},
    };
    for (const char* twins : PackageTwins::kTwins) {
        for (const auto& c : cases) {
            Reset();
            ASSERT_EQ(RunThrough(twins, "D.createSphereBody ( a, 1 )"), "");
            // The pointer is used again after the statement has run. No statement in the table
            // calls destroyBody; one that did would need the controller fetched anew.
            DYNController* controller = ControllerOf(pA);
            // Has to sit between the creation and the statement. Earlier there is no controller to
            // clear, and without it the start flags would drown the bits under test.
            controller->ClearChangeFlags();
            EXPECT_EQ(RunThrough(twins, c.szStatement), "") << twins << ": " << c.szStatement;
            EXPECT_EQ(controller->GetChangeFlags(), c.iBits) << twins << ": " << c.szStatement;
            // An empty std::function must not be called, as that throws, hence the test for cases
            // without a check.
            if (c.check) c.check(*controller);
        }
    }
}

// The same shape keeps the object's joints; another shape drops them at once.
TEST_F(AIScriptAPI_DynamicsTest, OnlyAnotherShapeDropsTheJoints) {
    for (const char* twins : PackageTwins::kTwins) {
        Reset();
        ASSERT_EQ(RunThrough(twins, "D.createSphereBody ( a, 1 )"), "");
        // Made directly on the controller under the raw key 1, tied to no other object. It is
        // fatal because the zero count at the end would prove nothing if no joint had ever
        // existed.
        ASSERT_TRUE(ControllerOf(pA)->CreateBallJoint(1, nullptr));
        EXPECT_EQ(RunThrough(twins, "D.createSphereBody ( a, 1 )"), "");
        EXPECT_EQ(ControllerOf(pA)->GetJoints().GetCount(), 1u) << twins;
        // The radius is compared as given, before its sign is dropped: a stored 1 differs from -1,
        // so this counts as another shape although a radius is kept as its absolute value. No
        // simulation step runs between this call and the count below, so the joint has to be gone
        // when the row returns.
        EXPECT_EQ(RunThrough(twins, "D.createSphereBody ( a, -1 )"), "");
        EXPECT_EQ(ControllerOf(pA)->GetJoints().GetCount(), 0u) << twins << ": -1 is another radius than 1";
    }
}

}  // namespace DynamicsPackageTest
