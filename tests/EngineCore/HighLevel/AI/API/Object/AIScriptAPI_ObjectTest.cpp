// The "object" package's identity, hierarchy and transform rows: the published table, the handle
// frame's cases, the edge cases of each row through both twins (identity and hierarchy through
// Lua), and the chain of transform options.
#include <gtest/gtest.h>

#include "EngineCore/HighLevel/Object/ObjectGroupAttributes.h"
#include "tests/EngineCore/HighLevel/AI/API/Object/ObjectScriptFixture.h"
#include "tests/EngineCore/HighLevel/AI/API/PackageShape.h"

using namespace Velmora::EngineCore;
using namespace Velmora::Test;

namespace ObjectPackageTest {

// Checks the published list of the "object" package, then runs its identity, hierarchy and
// transform functions as Lua text and compares the printed results. The fixture adds nothing of
// its own to ObjectScriptFixture, which supplies the scene, the name lookup and the runners.
// RunTwins serves calls whose result can be compared directly, while After runs a reset, a setter
// and a getter in turn for one twin. Most tables of cases start each row from a known state, but
// the transform option steps build on each other and must stay in order.
class AIScriptAPI_ObjectTest : public ObjectScriptFixture {};

// Each function row gives the name, the results, the parameters and a number that is 1 for a
// hidden row. The constants end with the same number, so kTypeOccluder is hidden too. Adding,
// renaming or moving a function means changing this list at the same place.
TEST_F(AIScriptAPI_ObjectTest, TheTablesListTheRowsInOrder) {
    // Only the two interpolate rows carry this text. rotateAroundTo is hidden as well, but without
    // it.
    const char* deprecated = "Deprecated : do not use";
    // The type constants are single bits from kTypeCamera on, and can be combined: 2 for a group
    // and 16 for a shape make 18. kTypeDummy is 0, the absence of all of them.
    ExpectPackageShape(
        AIScriptAPI_Object::oInstance, "object",
        {
            {"getHashCode", "sHashCode", "hObject", 0},
            {"isEqualTo", "bYes", "hObject, hOtherObject", 0},
            {"isKindOf", "bYes", "hObject, kType", 0},
            {"getScene", "hScene", "hObject", 0},
            {"getModelName", "sName", "hObject", 0},
            {"getParent", "hObject", "hObject", 0},
            {"setParent", "", "hObject, hParent, bKeepGlobalTransform", 0},
            {"getChildCount", "nCount", "hObject", 0},
            {"getChildAt", "hObject", "hObject, nIndex", 0},
            {"bindTransformToParentSkeletonJoint", "bOK", "hObject, sJointName", 0},
            {"unbindTransformFromParentSkeletonJoint", "", "hObject", 0},
            {"setTransformOption", "bOK", "hObject, kTransformOption, bEnable", 0},
            {"getTransformOption", "bEnabled", "hObject, kTransformOption", 0},
            {"getTranslation", "x, y, z", "hObject, kSpace", 0},
            {"getRotation", "x, y, z", "hObject, kSpace", 0},
            {"getRotationQuaternion", "x, y, z, w", "hObject, kSpace", 0},
            {"getScale", "x, y, z", "hObject", 0},
            {"getXAxis", "x, y, z", "hObject, kSpace", 0},
            {"getYAxis", "x, y, z", "hObject, kSpace", 0},
            {"getZAxis", "x, y, z", "hObject, kSpace", 0},
            {"getDirection", "x, y, z", "hObject, kSpace", 0},
            {"resetTranslation", "", "hObject, kSpace", 0},
            {"setTranslation", "", "hObject, nTx, nTy, nTz, kSpace", 0},
            {"translate", "", "hObject, nTx, nTy, nTz, kSpace", 0},
            {"matchTranslation", "", "hObject, hOtherObject, kSpace", 0},
            {"translateTo", "", "hObject, nTx, nTy, nTz, kSpace, nFactor", 0},
            {"resetRotation", "", "hObject, kSpace", 0},
            {"matchRotation", "", "hObject, hOtherObject, kSpace", 0},
            {"setRotation", "", "hObject, nRx, nRy, nRz, kSpace", 0},
            {"setRotationYPR", "", "hObject, nYaw, nPitch, nRoll, kSpace", 0},
            {"setRotationAxisAngle", "", "hObject, nAxisX, nAxisY, nAxisZ, nAngle, kSpace", 0},
            {"setRotationQuaternion", "", "hObject, nQuatX, nQuatY, nQuatZ, nQuatW, kSpace", 0},
            {"rotate", "", "hObject, nRx, nRy, nRz, kSpace", 0},
            {"rotateYPR", "", "hObject, nYaw, nPitch, nRoll, kSpace", 0},
            {"rotateAxisAngle", "", "hObject, nAxisX, nAxisY, nAxisZ, nAngle, kSpace", 0},
            {"rotateQuaternion", "", "hObject, nQuatX, nQuatY, nQuatZ, nQuatW, kSpace", 0},
            {"rotateTo", "", "hObject, nRx, nRy, nRz, kSpace, nFactor", 0},
            {"rotateToYPR", "", "hObject, nYaw, nPitch, nRoll, kSpace, nFactor", 0},
            {"rotateToAxisAngle", "", "hObject, nAxisX, nAxisY, nAxisZ, nAngle, kSpace, nFactor", 0},
            {"rotateToQuaternion", "", "hObject, nQuatX, nQuatY, nQuatZ, nQuatW, kSpace, nFactor", 0},
            {"rotateAround", "", "hObject, nPx, nPy, nPz, nRx, nRy, nRz, kSpace", 0},
            {"rotateAroundTo", "", "hObject, nPx, nPy, nPz, nRx, nRy, nRz, kSpace, nFactor", 1},
            {"lookAt", "", "hObject, nPx, nPy, nPz, kSpace, nFactor", 0},
            {"lookAtWithUp", "", "hObject, nPx, nPy, nPz, nUx, nUy, nUz, kSpace, nFactor", 0},
            {"setUniformScale", "", "hObject, nScale", 0},
            {"setScale", "", "hObject, nSx, nSy, nSz", 0},
            {"interpolateTranslation", "", "hObject, nX1, nY1, nZ1, nUnused, nX2, nY2, nZ2, kSpace, nFactor", 1, -1,
             deprecated},
            {"interpolateRotation", "", "hObject, nRx1, nRy1, nRz1, nUnused, nRx2, nRy2, nRz2, kSpace, nFactor", 1,
             -1, deprecated},
            {"transformVector", "x, y, z", "hObject, nVx, nVy, nVz, kSrcSpace, kDstSpace", 0},
            {"transformPoint", "x, y, z", "hObject, nPx, nPy, nPz, kSrcSpace, kDstSpace", 0},
            {"enableDistanceClipping", "", "hObject, bEnable", 0},
            {"setDistanceClippingThresholds", "", "hObject, nInDistance, nOutDistance", 0},
            {"setDistanceClippingFadeTime", "", "hObject, nTime", 0},
            {"enableDistanceActivation", "", "hObject, bEnable", 0},
            {"setDistanceActivationThresholds", "", "hObject, nInDistance, nOutDistance", 0},
            {"enableFrustumActivation", "", "hObject, bEnable", 0},
            {"enableZoneActivation", "", "hObject, bEnable", 0},
            {"setCanBeReflected", "", "hObject, bCan", 0},
            {"setCanBeRefracted", "", "hObject, bCan", 0},
            {"setCanBeOccluded", "", "hObject, bCan", 0},
            {"canBeReflected", "bCan", "hObject", 0},
            {"canBeRefracted", "bCan", "hObject", 0},
            {"canBeOccluded", "bCan", "hObject", 0},
            {"setVisible", "", "hObject, bVisible", 0},
            {"isVisible", "bVisible", "hObject", 0},
            {"isActive", "bActive", "hObject", 0},
            {"forceInactive", "", "hObject, bForce, bRecursive", 0},
            {"setReceivesCustomAIEventsWhenInactive", "", "hObject, bReceives", 0},
            {"getReceivesCustomAIEventsWhenInactive", "bReceives", "hObject", 0},
            {"getDistanceToObject", "nDistance", "hObject, hOtherObject", 0},
            {"getBoundingSphereRadius", "nRadius", "hObject", 0},
            {"getBoundingSphereCenter", "x, y, z", "hObject", 0},
            {"getBoundingBoxMin", "x, y, z", "hObject", 0},
            {"getBoundingBoxMax", "x, y, z", "hObject", 0},
            {"sendEvent", "", "hObject, sAIModelName, sEventName, ...", 0},
            {"postEvent", "", "hObject, nDelay, sAIModelName, sEventName, ...", 0},
            {"sendEventImmediate", "", "hObject, sAIModelName, sEventName, ...", 0},
            {"addAIModel", "bOK", "hObject, sAIModel", 0},
            {"removeAIModel", "", "hObject, sAIModel", 0},
            {"enableAIModel", "", "hObject, sAIModel, bEnable", 0},
            {"getAIModelCount", "nCount", "hObject", 0},
            {"getAIModelNameAt", "sName", "hObject, nIndex", 0},
            {"hasAIModel", "bYes", "hObject, sAIModel", 0},
            {"hasAIEventHandler", "bYes", "hObject, sAIModel, sHandler", 0},
            {"getAIVariable", "vValue", "hObject, sAIModel, sVariable", 0},
            {"setAIVariable", "bOK", "hObject, sAIModel, sVariable, vValue", 0},
            {"getAIState", "sState", "hObject, sAIModel", 0},
            {"setSoundBank", "bOK", "hObject, sSoundBank", 0},
            {"setAnimBank", "bOK", "hObject, sAnimBank", 0},
            {"hasController", "bYes", "hObject, kControllerType", 0},
        },
        {{"kGlobalSpace", 0, 0},
         {"kParentSpace", 1, 0},
         {"kLocalSpace", 2, 0},
         {"kTypeDummy", 0, 0},
         {"kTypeCamera", 1, 0},
         {"kTypeGroup", 2, 0},
         {"kTypeLight", 4, 0},
         {"kTypeSfx", 8, 0},
         {"kTypeShape", 16, 0},
         {"kTypeSensor", 32, 0},
         {"kTypeOccluder", 64, 1},
         {"kTypeCollider", 128, 0},
         {"kTypeReflector", 256, 0},
         {"kTypeProjector", 512, 0},
         {"kControllerTypeAny", 0, 0},
         {"kControllerTypeAI", 1, 0},
         {"kControllerTypeAnimation", 2, 0},
         {"kControllerTypeDynamics", 3, 0},
         {"kControllerTypeNavigation", 4, 0},
         {"kControllerTypeSound", 5, 0},
         {"kTransformOptionInheritsParentTranslation", 0, 0},
         {"kTransformOptionInheritsParentRotation", 1, 0},
         {"kTransformOptionInheritsParentScale", 2, 0},
         {"kTransformOptionTranslationAffectedByParentRotation", 3, 0},
         {"kTransformOptionTranslationAffectedByParentScale", 4, 0}});
    // Hidden rows reach native code by name only; the others through the table.
    for (const char* hidden : {"object.rotateAroundTo", "object.interpolateTranslation", "object.interpolateRotation"})
        EXPECT_EQ(FindNative(hidden), nullptr) << hidden;
    // Shows that the lookup does find a row that isn't hidden, so the null results above don't
    // come from a lookup that always fails.
    EXPECT_NE(FindNative("object.getTranslation"), nullptr);
}

// Values that name no object: getters give their defaults, setters change nothing.
TEST_F(AIScriptAPI_ObjectTest, HandlesThatNameNoObjectGiveTheDefaults) {
    // A real object stands in the scene, so a handle wrongly resolved to it would show up as 1, 2,
    // 3 in place of the defaults.
    Object* object = Add("a");
    object->GetTransform().SetTranslation(Vector3(1, 2, 3), kParentSpace);
    // Covers values that are no handle (nil, a number, a text, a table), handles that name
    // nothing, among them 0 and the largest u32, and the scene, which is a real handle but no
    // object.
    const char* const handles[] = {"nil", "12", "'a'", "{ }", "handle ( 0 )", "handle ( 4294967295 )",
                                   "handle ( 1000 )", "scene ( )"};
    for (const char* h : handles) {
        // The 1 is the parent space. getScale below takes no space and so gets the bare handle.
        const std::string arguments = std::string(h) + ", 1";
        EXPECT_EQ(RunTwins("object.getTranslation", arguments).sResults, "3: number=0 number=0 number=0") << h;
        // The defaults are the neutral values, not zeros throughout: scale 1 here, and below a
        // quaternion with w = 1, which turns nothing.
        EXPECT_EQ(RunTwins("object.getScale", h).sResults, "3: number=1 number=1 number=1") << h;
        EXPECT_EQ(RunTwins("object.getRotationQuaternion", arguments).sResults,
                  "4: number=0 number=0 number=0 number=1")
            << h;
        // With no object to convert by, the point comes back as given, even though the two spaces
        // differ (local to global).
        EXPECT_EQ(RunTwins("object.transformPoint", std::string(h) + ", 1.5, 1e6, -2, 2, 0").sResults,
                  "3: number=1.5 number=1000000 number=-2")
            << h;
        // "0:" means that the call returned no values at all, which is different from returning
        // nil.
        EXPECT_EQ(RunTwins("object.setTranslation", std::string(h) + ", 9, 9, 9, 1").sResults, "0:") << h;
        EXPECT_EQ(RunTwins("object.setTransformOption", std::string(h) + ", 3, false").sResults, "1: boolean=false")
            << h;
        // The hash and the parent go through RunScript, which runs the Lua side alone.
        EXPECT_EQ(RunScript("object.getHashCode", h).sResults, "1: string=00000000") << h;
        EXPECT_EQ(RunScript("object.getParent", h).sResults, "1: nil=nil") << h;
    }
    // The loop tried to move every bad handle to 9, 9, 9. The real object must still be where it
    // was put.
    EXPECT_EQ(RunTwins("object.getTranslation", "obj ( 'a' ), 1").sResults, "3: number=1 number=2 number=3");
    // Numbers given as text read as numbers, on both sides.
    EXPECT_EQ(RunTwins("object.transformVector", "nil, '1.5', ' 2 ', '3x', 0, 1").sResults,
              "3: number=1.5 number=2 number=0");
}

TEST_F(AIScriptAPI_ObjectTest, IdentityAndHierarchyThroughLua) {
    Object* dummy = Add("dummy");
    // Four hex digits with letters among them, to show that the hash is the ID in lower case,
    // padded with zeros to eight digits: 00001a2b.
    dummy->SetID(0x1A2B);
    Object* group = Add("group", Object::kTypeGroup);
    Object* shape = Add("shape", Object::kTypeShape);
    // Has both type bits, 16 and 2, so its type equals the mask 18 used below.
    Object* both = Add("both", Object::kTypeShape | Object::kTypeGroup);
    // Linked through C++, so that getParent and getChildAt are tested without relying on
    // setParent.
    group->GetGroupAttributes()->AddSubObject(dummy, true, kInvalidIndex);
    // Each obj or getParent call gives a new handle value, so == is false for the same object and
    // isEqualTo has to be used. isEqualTo also says that nil equals nil. isKindOf with a mask is
    // true if any bit is shared, so 18 fits a group and a shape alike. With 0 it is true only for
    // an object with no type bits. A child index is cut to a whole number, so 0.9 means child 0,
    // and -1 or 1 gives nil for a group with one child.
    const struct {
        const char* szStatements;
        const char* szTrace;
    } cases[] = {
        {"trace = object.getHashCode ( obj ( 'dummy' ) )", "00001a2b"},
        {"trace = show ( object.isEqualTo ( nil, nil ), object.isEqualTo ( obj ( 'dummy' ), obj ( 'dummy' ) ), "
         "object.isEqualTo ( obj ( 'dummy' ), nil ), obj ( 'dummy' ) == obj ( 'dummy' ) )",
         "4: boolean=true boolean=true boolean=false boolean=false"},
        {"trace = show ( object.isKindOf ( obj ( 'dummy' ), 0 ), object.isKindOf ( obj ( 'group' ), 0 ), "
         "object.isKindOf ( obj ( 'group' ), 18 ), object.isKindOf ( obj ( 'shape' ), 18 ), "
         "object.isKindOf ( obj ( 'both' ), 18 ), object.isKindOf ( obj ( 'dummy' ), 18 ) )",
         "6: boolean=true boolean=false boolean=true boolean=true boolean=true boolean=false"},
        {"local a, b = object.getParent ( obj ( 'dummy' ) ), object.getParent ( obj ( 'dummy' ) ) "
         "trace = show ( a == b, object.isEqualTo ( a, b ), object.isEqualTo ( a, obj ( 'group' ) ) )",
         "3: boolean=false boolean=true boolean=true"},
        {"trace = show ( object.getChildCount ( obj ( 'group' ) ), object.getChildAt ( obj ( 'group' ), -1 ), "
         "object.getChildAt ( obj ( 'group' ), 1 ), object.getChildCount ( obj ( 'shape' ) ), "
         "object.isEqualTo ( object.getChildAt ( obj ( 'group' ), 0.9 ), obj ( 'dummy' ) ) )",
         "5: number=1 nil=nil nil=nil number=0 boolean=true"},
        {"trace = show ( object.getParent ( obj ( 'group' ) ), object.getModelName ( obj ( 'group' ) ), "
         "type ( object.getScene ( obj ( 'group' ) ) ) )",
         "3: nil=nil string= string=userdata"},
        // The hidden constant reads like the others.
        {"trace = show ( object.kTypeOccluder, object.kLocalSpace )", "2: number=64 number=2"},
    };
    for (const auto& c : cases) EXPECT_EQ(Run(c.szStatements), c.szTrace) << c.szStatements;
    (void)shape;
    (void)both;
}

// The options form a chain: scale needs rotation, which needs translation.
TEST_F(AIScriptAPI_ObjectTest, TransformOptionsKeepTheirChain) {
    // Enabling option 1 needs option 0 to be on, and enabling option 2 needs both. Turning 0 or 1
    // off is refused while 2 is on. Once 2 is off, 0 can be turned off although 1 is still on:
    // 11011 becomes 01011. From there even enabling 1 again is refused, because 0 is off. Options
    // 3 and 4 stand outside the chain, so 3 can go off at any point, and numbers such as 7 or -1
    // are refused without a change.
    const struct {
        const char* szOption;
        const char* szEnable;
        const char* szResult;
        // Character i is the state of option i, so "11011" means that only the parent's scale is
        // not inherited.
        const char* szOptions;  // 0 to 4 afterwards
    } steps[] = {
        {"0", "false", "false", "11111"}, {"2", "false", "true", "11011"}, {"0", "false", "true", "01011"},
        {"1", "true", "false", "01011"},   {"1", "false", "true", "00011"}, {"1", "true", "false", "00011"},
        {"2", "true", "false", "00011"},  {"7", "true", "false", "00011"}, {"-1", "true", "false", "00011"},
        {"3", "false", "true", "00001"},  {"0", "true", "true", "10001"},  {"1", "true", "true", "11001"},
        {"2", "true", "true", "11101"},   {"1", "false", "false", "11101"},
    };
    // Each step starts from what the last one left, so the two twins can't share an object: b goes
    // through the Lua function and c through the native one.
    for (const char* name : {"b", "c"}) {
        Add(name);
        const bool native = name[0] == 'c';
        for (const auto& step : steps) {
            const std::string arguments = std::string("obj ( '") + name + "' ), " + step.szOption + ", " + step.szEnable;
            // native takes the function's name as its first argument and passes on the rest, so
            // both calls get the same argument text.
            const std::string call = native ? "native ( 'object.setTransformOption', " + arguments + " )"
                                            : "object.setTransformOption ( " + arguments + " )";
            // The script returns the setter's answer and then one digit per option, for example
            // "true 11011". Reading all five after every step also catches a refused call that
            // changed something.
            const std::string trace =
                Run("local ok = " + call + " trace = tostring ( ok ) .. ' ' for i = 0, 4 do trace = trace .. "
                    "( object.getTransformOption ( obj ( '" + name + "' ), i ) and '1' or '0' ) end");
            EXPECT_EQ(trace, std::string(step.szResult) + " " + step.szOptions)
                << name << " " << step.szOption << " " << step.szEnable;
        }
    }
    // The number just past the last option reads as false and raises no error.
    EXPECT_EQ(RunTwins("object.getTransformOption", "obj ( 'b' ), 5").sResults, "1: boolean=false");
}

// Each transform row through both twins from the same start.
TEST_F(AIScriptAPI_ObjectTest, TransformEdgeCasesAgreeInBothTwins) {
    Add("a");
    Object* b = Add("b");
    // Differs from the start position of a in every coordinate, so a match shows in all three.
    b->GetTransform().SetTranslation(Vector3(4, 5, 6), kParentSpace);
    // Run before each call, because the rows move, turn and scale the same object. It puts a at 1,
    // 2, 3 without a turn and with scale 1.
    const std::string reset =
        "object.setTranslation ( obj ( 'a' ), 1, 2, 3, 1 ) object.resetRotation ( obj ( 'a' ), 1 ) "
        "object.setScale ( obj ( 'a' ), 1, 1, 1 )";
    // Positions are read in the parent's space. In the object's own space the translation is
    // always 0, 0, 0, as one of the rows shows.
    const std::string where = "object.getTranslation ( obj ( 'a' ), 1 )";
    // Turns are read as a quaternion, which shows whether the setter brought its length to 1.
    const std::string turn = "object.getRotationQuaternion ( obj ( 'a' ), 1 )";
    // The factor of translateTo is held between 0 and 1. A factor of 2 lands on the target 11, 12,
    // 13, while -1 and 0 / 0 leave the object at 1, 2, 3. A factor of 0.5 goes halfway: from 1 to
    // 11 gives 6.
    const struct {
        // Setting a translation in the object's own space, or in a space that doesn't exist, adds
        // to the position: 1, 2, 3 and 1, 1, 1 give 2, 3, 4. matchTranslation in the object's own
        // space changes nothing.
        const char* szSetter;
        // A quaternion is scaled to length 1: 0, 3, 0, 4 has length 5 and becomes 0.6 and 0.8,
        // printed with the digits of the nearest floats. All zeros can't be scaled and stay zeros.
        // Infinite positions and negative scales are stored as given.
        const char* szArguments;
        // A row that uses where or turn refers to that string. A row that gives its getter as a
        // literal binds to a temporary, which lives as long as the array.
        const std::string& sGetter;
        // The direction is the negative Z axis, and the negation gives -0 for the other two
        // coordinates, which is printed as such. The local point 1, 0, 0 reads as 2, 2, 3 in the
        // parent's space, as the object stands at 1, 2, 3.
        const char* szExpected;
    } cases[] = {
        {"object.translateTo", "obj ( 'a' ), 11, 12, 13, 1, 2", where, "3: number=11 number=12 number=13"},
        {"object.translateTo", "obj ( 'a' ), 11, 12, 13, 1, -1", where, "3: number=1 number=2 number=3"},
        {"object.translateTo", "obj ( 'a' ), 11, 12, 13, 1, 0 / 0", where, "3: number=1 number=2 number=3"},
        {"object.translateTo", "obj ( 'a' ), 11, 12, 13, 1, 0.5", where, "3: number=6 number=7 number=8"},
        // In its own space it starts from (0, 0, 0): it moves by f x t along its axes.
        {"object.translateTo", "obj ( 'a' ), 2, 4, 6, 2, 0.5", where, "3: number=2 number=4 number=6"},
        {"object.translate", "obj ( 'a' ), 1, 1, 1, 2", where, "3: number=2 number=3 number=4"},
        // A value that is no space acts as the object's own space.
        {"object.translate", "obj ( 'a' ), 1, 1, 1, 7", where, "3: number=2 number=3 number=4"},
        {"object.translate", "obj ( 'a' ), 1, 1, 1, -1", where, "3: number=2 number=3 number=4"},
        {"object.setTranslation", "obj ( 'a' ), 1, 1, 1, 3", where, "3: number=2 number=3 number=4"},
        {"object.rotate", "obj ( 'a' ), 0, 0, 0, 7", turn, "4: number=0 number=0 number=0 number=1"},
        {"object.setRotationQuaternion", "obj ( 'a' ), 0, 3, 0, 4, 7", turn,
         "4: number=0 number=0.60000002384186 number=0 number=0.80000001192093"},
        {"object.setTranslation", "obj ( 'a' ), 1 / 0, -1 / 0, 1e30, 1", where,
         "3: number=inf number=-inf number=1.0000000150475e+30"},
        {"object.matchTranslation", "obj ( 'a' ), obj ( 'b' ), 1", where, "3: number=4 number=5 number=6"},
        {"object.matchTranslation", "obj ( 'a' ), nil, 1", where, "3: number=1 number=2 number=3"},
        {"object.matchTranslation", "obj ( 'a' ), obj ( 'b' ), 2", where, "3: number=1 number=2 number=3"},
        {"object.resetTranslation", "obj ( 'a' ), 1", where, "3: number=0 number=0 number=0"},
        {"object.setRotationQuaternion", "obj ( 'a' ), 0, 0, 0, 2, 1", turn, "4: number=0 number=0 number=0 number=1"},
        {"object.setRotationQuaternion", "obj ( 'a' ), 0, 0, 0, 0, 1", turn,
         "4: number=0 number=0 number=0 number=0"},
        {"object.setRotationQuaternion", "obj ( 'a' ), 0, 3, 0, 4, 1", turn,
         "4: number=0 number=0.60000002384186 number=0 number=0.80000001192093"},
        {"object.getRotationQuaternion", "", "object.getRotationQuaternion ( obj ( 'a' ), 2 )",
         "4: number=0 number=0 number=0 number=-1"},
        {"object.setUniformScale", "obj ( 'a' ), -2", "object.getScale ( obj ( 'a' ) )",
         "3: number=-2 number=-2 number=-2"},
        {"object.getXAxis", "", "object.getXAxis ( obj ( 'a' ), 2 )", "3: number=1 number=0 number=0"},
        {"object.getDirection", "", "object.getDirection ( obj ( 'a' ), 2 )", "3: number=-0 number=-0 number=-1"},
        {"object.getTranslation", "", "object.getTranslation ( obj ( 'a' ), 2 )", "3: number=0 number=0 number=0"},
        {"object.transformPoint", "", "object.transformPoint ( obj ( 'a' ), 1, 2, 3, 1, 1 )",
         "3: number=1 number=2 number=3"},
        {"object.transformPoint", "", "object.transformPoint ( obj ( 'a' ), 1, 2, 3, 3, 0 )",
         "3: number=1 number=2 number=3"},
        {"object.transformPoint", "", "object.transformPoint ( obj ( 'a' ), 1, 2, 3, 2, -1 )",
         "3: number=1 number=2 number=3"},
        {"object.transformPoint", "", "object.transformPoint ( obj ( 'a' ), 1, 0, 0, 2, 1 )",
         "3: number=2 number=2 number=3"},
    };
    for (const auto& c : cases) {
        const std::string label = std::string(c.szSetter) + " ( " + c.szArguments + " )";
        // A row with no arguments tests the getter itself. There is no setter to run, and szSetter
        // only serves the label.
        if (!*c.szArguments) {
            // A getter: both twins read the same start.
            const std::string call = c.sGetter.substr(0, c.sGetter.find(" ("));
            // Takes the call apart again. From "object.getXAxis ( obj ( 'a' ), 2 )" the name is
            // what stands before the first " (", and the arguments begin after the first "( ".
            const std::string arguments = c.sGetter.substr(c.sGetter.find("( ") + 2);
            // Dropping the last two characters removes the closing " )" and leaves "obj ( 'a' ),
            // 2". The reset goes along as the setup, so the reading doesn't depend on the row
            // before.
            EXPECT_EQ(RunTwins(call, arguments.substr(0, arguments.size() - 2), reset).sResults, c.szExpected)
                << label;
            continue;
        }
        // The two twins are checked one after the other, each with its own reset, since the second
        // would otherwise start from what the first one left.
        EXPECT_EQ(After(false, c.szSetter, c.szArguments, reset, c.sGetter), c.szExpected) << label;
        EXPECT_EQ(After(true, c.szSetter, c.szArguments, reset, c.sGetter), c.szExpected) << label << " (native)";
    }
}

// The turn around a point moves the position only; the hidden row ignores its factor.
TEST_F(AIScriptAPI_ObjectTest, RotateAroundToMakesTheWholeTurn) {
    // The object stands off the point it is turned around, since an object standing on that point
    // would not move at all.
    Object* a = Add("a");
    for (const char* function : {"object.rotateAround", "object.rotateAroundTo"}) {
        // The hidden row has no slot in the native table: its native twin is the same helper call.
        for (bool native : {false, std::string(function) == "object.rotateAround"}) {
            // Position and rotation are set again for every pass, or the quarter turns would add
            // up.
            a->GetTransform().SetTranslation(Vector3(1, 0, 0), kParentSpace);
            a->GetTransform().SetRotation(Quaternion(), kParentSpace);
            // The point 0, 0, 0, the angles 0, 90, 0, the parent space and a factor of 0. A factor
            // that counted would leave the object where it is, so the full turn checked below
            // shows that it is ignored. rotateAround has no such parameter and gets one value too
            // many.
            const std::string arguments = "obj ( 'a' ), 0, 0, 0, 0, 90, 0, 1, 0";
            const std::string call = native ? "native ( '" + std::string(function) + "', " + arguments + " )"
                                             : std::string(function) + " ( " + arguments + " )";
            Run(call);
            const Vector3 p = a->GetTransform().GetTranslation();
            // The offset turns the other way round from an object turned by the same angles.
            EXPECT_NEAR(p.x, 0.0f, 1e-5f) << function << native;
            // The offset 1, 0, 0 has become 0, 0, 1. The tolerance is there because the sine and
            // cosine of 90 degrees aren't exact in floats.
            EXPECT_NEAR(p.z, 1.0f, 1e-5f) << function << native;
            const Quaternion q = a->GetTransform().GetRotation();
            // For a quaternion of length 1, w = 1 means no turn, so the object's own orientation
            // is as it was set.
            EXPECT_FLOAT_EQ(q.w, 1.0f) << function << native;
        }
    }
}

}  // namespace ObjectPackageTest
