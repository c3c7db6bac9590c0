// The "navigation" package: its rows, and through both twins the edge cases of placing, targets,
// paths, tuning and the scene's nodes on a grid of two clusters, with node indices past the grid,
// near 2^32 and NaN, and the defaults of bad handles and objects without a navigation controller.
#include <gtest/gtest.h>

#include <lua.hpp>
#include <set>
#include <string>
#include <utility>

#include "EngineCore/HighLevel/AI/API/Navigation/AIScriptAPI_Navigation.h"
#include "EngineCore/HighLevel/Object/ObjectFactory.h"
#include "EngineCore/HighLevel/Scene/NAVController.h"
#include "EngineCore/HighLevel/Scene/SceneNavigationManager.h"
#include "tests/EngineCore/HighLevel/AI/API/Object/ObjectScriptFixture.h"
#include "tests/EngineCore/HighLevel/AI/API/PackageShape.h"
#include "tests/EngineCore/HighLevel/AI/API/PackageTwins.h"
#include "tests/support/NavigationLattice.h"

using namespace Velmora::EngineCore;
using namespace Velmora::Test;

namespace NavigationPackageTest {

TEST(AIScriptAPI_NavigationShapeTest, RowsInTheirOrder) {
    ExpectPackageShape(
        AIScriptAPI_Navigation::oInstance, "navigation",
        {{"setTargetNode", "bOK", "hObject, hNode", 0},
         {"setAcceleration", "", "hObject, nAccel", 0},
         {"getAcceleration", "nAccel", "hObject", 0},
         {"setSpeedLimit", "", "hObject, nLimit", 0},
         {"getSpeedLimit", "nLimit", "hObject", 0},
         {"setHeightOffset", "", "hObject, nHeight", 0},
         {"getHeightOffset", "nHeight", "hObject", 0},
         {"setWaitTimeout", "", "hObject, nTimeout", 0},
         {"getWaitTimeout", "nTimeout", "hObject", 0},
         {"getNode", "hNode", "hObject", 0},
         {"getTargetNode", "hNode", "hObject", 0},
         {"getTargetNodeDistance", "nDistance", "hObject", 0},
         {"getSpeed", "nSpeed", "hObject", 0},
         {"getVelocity", "vx, vy, vz", "hObject", 0},
         {"setRandomTargetNode", "bOK", "hObject", 0},
         {"setNearestTargetNode", "bOK", "hObject, hOtherObject", 0},
         {"setNearestNode", "bOK", "hObject, hOtherObject", 0},
         {"setPathMaxLength", "", "hObject, nMaxLength", 0},
         {"getPathMaxLength", "nMaxLength", "hObject", 0},
         {"getPathNodeCount", "nCount", "hObject", 0},
         {"getPathNodeAt", "hNode", "hObject, nIndex", 0},
         {"enableNodesInBox", "", "hScene, nBoxMinX, nBoxMinY, nBoxMinZ, nBoxMaxX, nBoxMaxY, nBoxMaxZ, bEnable", 0},
         {"enableNode", "", "hScene, hNode, bEnable", 0},
         {"getNodeTranslation", "x, y, z", "hScene, hNode", 0},
         {"isNodeOnBorder", "bYes", "hScene, hNode", 0},
         {"isNodeEnabled", "bYes", "hScene, hNode", 0},
         {"isNodeInUse", "bYes", "hScene, hNode", 0}},
        {});
}

// A 6 x 6 grid of spacing 1 whose column x = 3 is missing: cluster A holds x 0 to 2, cluster B x 4
// and 5. The walker "w" stands near (0, 1), "near" at (2, 4) in A, "goal" at (5, 5) in B, and
// "plain" never gets a navigation controller. The script globals nW, nNear, nGoal, n00, n11, n12
// and nCount are those nodes and the node count; frames ( n ) runs n frames of the walker and
// nextNode ( ) gives the node it walks to.
class AIScriptAPI_NavigationTest : public ObjectScriptFixture {
protected:
    void SetUp() override {
        ObjectScriptFixture::SetUp();
        Expose(AIScriptAPI_Navigation::oInstance);
        ASSERT_TRUE(RunCommand(PackageTwins::Bind({"navigation"})));
        SetGlobalFunction("frames", RunWalkerFrames);
        SetGlobalFunction("nextNode", PushNextNode);
        WalkerSlot() = Add("w");
        Add("near");
        Add("goal");
        Add("plain");
    }
    void TearDown() override {
        WalkerSlot() = nullptr;
        ObjectScriptFixture::TearDown();
    }
    SceneNavigationManager& Grid() { return *pScene->GetNavigationManager(); }

    // A fresh grid and objects in their places, the walker without a navigation controller.
    void Reset() {
        Object* walker = WalkerSlot();
        walker->DestroyNAVController();
        std::set<std::pair<int, int>> wall;
        for (int z = 0; z < 6; ++z) wall.insert({3, z});
        ASSERT_TRUE(LoadNavigationLattice(Grid(), 6, 1.0f, wall));
        ASSERT_TRUE(RunCommand("nW, nNear, nGoal, n00, n11, n12, nCount = " + Node(0, 1) + ", " + Node(2, 4) + ", " +
                               Node(5, 5) + ", " + Node(0, 0) + ", " + Node(1, 1) + ", " + Node(1, 2) + ", " +
                               std::to_string(Grid().GetNodeCount())));
        ASSERT_EQ(Run("object.setTranslation ( obj ( 'w' ), 0.2, 0, 1.1, object.kGlobalSpace ) "
                      "object.setTranslation ( obj ( 'near' ), 2, 0, 4, object.kGlobalSpace ) "
                      "object.setTranslation ( obj ( 'goal' ), 5, 0, 5, object.kGlobalSpace )"),
                  "");
    }
    std::string Node(int x, int z) { return std::to_string(NavigationNodeAt(Grid(), x, z)); }

    // Statements with the locals N (the package of the twins named), w, near, goal, plain and s.
    std::string RunThrough(const char* twins, const std::string& statements) {
        EXPECT_TRUE(RunCommand(std::string("twins = ") + twins));
        return Run(
            "local N, w, near, goal, plain, s = twins.navigation, obj ( 'w' ), obj ( 'near' ), "
            "obj ( 'goal' ), obj ( 'plain' ), scene ( ) " +
            statements);
    }

private:
    static Object*& WalkerSlot() {
        static Object* walker = nullptr;
        return walker;
    }
    static int RunWalkerFrames(lua_State* state) {
        for (int i = 0; i < static_cast<int>(lua_tonumber(state, 1)); ++i)
            WalkerSlot()->RunOneFrame(1.0f / 60.0f, nullptr);
        return 0;
    }
    static int PushNextNode(lua_State* state) {
        const NAVController* controller = WalkerSlot()->GetNAVController();
        lua_pushnumber(state, controller ? controller->GetNextNode() : -1);
        return 1;
    }
};

TEST_F(AIScriptAPI_NavigationTest, EdgeCasesThroughBothTwins) {
    struct Case {
        const char* szStatements;
        const char* szTrace;
    };
    const Case cases[] = {
        // An object on no node: nil, not 0; no controller is made by the getters or by placing on nil.
        {"trace = show ( N.getNode ( w ), N.getTargetNode ( w ), N.getPathNodeAt ( w, 0 ), N.getPathMaxLength ( w ) )",
         "4: nil=nil nil=nil nil=nil number=3.4028234663853e+38"},
        {"trace = show ( N.setNearestNode ( w, nil ), N.getSpeedLimit ( w ), N.setTargetNode ( w, nNear ) )",
         "3: boolean=true number=0 boolean=false"},
        // Placed on the node nearest to itself, at the node's position, with a new controller.
        {"trace = show ( N.setNearestNode ( w, w ), N.getNode ( w ) == nW, N.getTargetNode ( w ), N.getSpeedLimit ( w "
         "), "
         "N.getAcceleration ( w ), N.getWaitTimeout ( w ), object.getTranslation ( w, object.kGlobalSpace ) )",
         "9: boolean=true boolean=true nil=nil number=10 number=1 number=1 number=0 number=0 number=1"},
        // Taken off the grid: no node, no cluster, so no target is taken.
        {"N.setNearestNode ( w, w ) "
         "trace = show ( N.setNearestNode ( w, nil ), N.getNode ( w ), N.setTargetNode ( w, nNear ), N.getSpeedLimit ( "
         "w ) )",
         "4: boolean=true nil=nil boolean=false number=10"},
        // A target in another cluster is refused and clears the target.
        {"N.setNearestNode ( w, w ) N.setTargetNode ( w, nNear ) "
         "trace = show ( N.setTargetNode ( w, nGoal ), N.getTargetNode ( w ), N.setNearestTargetNode ( w, goal ) )",
         "3: boolean=false nil=nil boolean=true"},
        // The path is found at the next frame; the current target again keeps it.
        {"N.setNearestNode ( w, w ) local set = N.setTargetNode ( w, nNear ) local before = N.getPathNodeCount ( w ) "
         "frames ( 1 ) local count = N.getPathNodeCount ( w ) "
         "trace = show ( set, before, count > 1, N.setTargetNode ( w, nNear ), N.getPathNodeCount ( w ) == count, "
         "N.getSpeed ( w ) > 0 )",
         "6: boolean=true number=0 boolean=true boolean=true boolean=true boolean=true"},
        // Path ends: 0 is the far end, the count minus 1 the next node; past the count and -1 nil.
        {"N.setNearestNode ( w, w ) N.setTargetNode ( w, nNear ) frames ( 1 ) local count = N.getPathNodeCount ( w ) "
         "trace = show ( N.getPathNodeAt ( w, 0 ) == nNear, N.getPathNodeAt ( w, count - 1 ) == nextNode ( ), "
         "N.getPathNodeAt ( w, count ), N.getPathNodeAt ( w, -1 ), N.getTargetNodeDistance ( w ) > 3 )",
         "5: boolean=true boolean=true nil=nil nil=nil boolean=true"},
        // -1 clears the target; the node count and indices near 2^32 change nothing (numbers arrive as
        // 32-bit floats: 4294967040 is the last below 2^32); NaN reads as node 0.
        {"N.setNearestNode ( w, w ) N.setTargetNode ( w, nNear ) frames ( 1 ) "
         "trace = show ( N.setTargetNode ( w, nCount ), N.setTargetNode ( w, 4294967040 ), N.getTargetNode ( w ) == "
         "nNear, "
         "N.setTargetNode ( w, -1 ), N.getTargetNode ( w ), N.getPathNodeCount ( w ), N.setTargetNode ( w, -1 ), "
         "N.setTargetNode ( w, 0 / 0 ), N.getTargetNode ( w ) == 0 )",
         "9: boolean=false boolean=false boolean=true boolean=true nil=nil number=0 boolean=true boolean=true "
         "boolean=true"},
        // The corners in reverse order make the same box, bounds included.
        {"N.enableNodesInBox ( s, 1, 0, 1, -1, 5, -1, false ) "
         "trace = show ( N.isNodeEnabled ( s, n00 ), N.isNodeEnabled ( s, n11 ), N.isNodeEnabled ( s, n12 ), "
         "N.isNodeEnabled ( s, nW ) )",
         "4: boolean=false boolean=false boolean=true boolean=false"},
        // A disabled node is skipped by the nearest searches...
        {"N.enableNode ( s, nW, false ) N.setNearestNode ( w, w ) local placed = N.getNode ( w ) "
         "N.enableNode ( s, nNear, false ) "
         "trace = show ( placed ~= nW, N.isNodeEnabled ( s, placed ), N.setNearestTargetNode ( w, near ), "
         "N.getTargetNode ( w ) ~= nNear )",
         "4: boolean=true boolean=true boolean=true boolean=true"},
        // ...but drawn at random; with every node disabled no nearest target is found.
        {"N.setNearestNode ( w, w ) N.enableNodesInBox ( s, -1, -1, -1, 9, 1, 9, false ) "
         "trace = show ( N.setNearestTargetNode ( w, near ), N.setRandomTargetNode ( w ), "
         "N.isNodeEnabled ( s, N.getTargetNode ( w ) ) )",
         "3: boolean=false boolean=true boolean=false"},
        // Limits: a negative or NaN speed limit stores 0, a negative acceleration stays.
        {"N.setNearestNode ( w, w ) N.setSpeedLimit ( w, -3 ) local limit = N.getSpeedLimit ( w ) "
         "N.setAcceleration ( w, -3 ) N.setWaitTimeout ( w, -2 ) N.setSpeedLimit ( w, 4 ) N.setSpeedLimit ( w, 0 / 0 ) "
         "trace = show ( limit, N.getAcceleration ( w ), N.getWaitTimeout ( w ), N.getSpeedLimit ( w ) )",
         "4: number=0 number=-3 number=-2 number=0"},
        // The height offset moves the object by the difference, and not at all when unchanged.
        {"N.setNearestNode ( w, w ) N.setHeightOffset ( w, 0.5 ) local _, y1 = object.getTranslation ( w, 0 ) "
         "object.setTranslation ( w, 0, 7, 1, 0 ) N.setHeightOffset ( w, 0.5 ) local _, y2 = object.getTranslation ( "
         "w, 0 ) "
         "N.setHeightOffset ( w, 1.5 ) local _, y3 = object.getTranslation ( w, 0 ) "
         "trace = show ( y1, y2, y3, N.getHeightOffset ( w ) )",
         "4: number=0.5 number=7 number=8 number=1.5"},
        // Nodes under a walker are in use, and read false; a free node reads true.
        {"N.setNearestNode ( w, w ) "
         "trace = show ( N.isNodeInUse ( s, nW ), N.isNodeInUse ( s, nNear ), N.isNodeOnBorder ( s, n00 ), "
         "N.isNodeOnBorder ( s, n11 ), N.getNodeTranslation ( s, nNear ) )",
         "7: boolean=false boolean=true boolean=true boolean=false number=2 number=0 number=4"},
        // Node indices past the grid: nothing changes, the getters fail; NaN is node 0.
        {"N.enableNode ( s, nCount, false ) N.enableNode ( s, 4294967040, false ) N.enableNode ( s, 0 / 0, false ) "
         "trace = show ( N.isNodeEnabled ( s, 0 ), N.isNodeEnabled ( s, nCount - 1 ), N.isNodeInUse ( s, -1 ), "
         "N.isNodeOnBorder ( s, nCount ), N.getNodeTranslation ( s, nCount ) )",
         "7: boolean=false boolean=true boolean=false boolean=false nil=nil nil=nil nil=nil"},
        // The path cut to its first step keeps the next node only, which becomes the target.
        {"N.setNearestNode ( w, w ) N.setTargetNode ( w, nNear ) frames ( 1 ) N.setPathMaxLength ( w, 0.5 ) "
         "trace = show ( N.getPathNodeCount ( w ), N.getTargetNode ( w ) == nextNode ( ), N.getPathMaxLength ( w ) )",
         "3: number=1 boolean=true number=0.5"},
    };
    for (const Case& c : cases) {
        for (const char* twins : PackageTwins::kTwins) {
            Reset();
            EXPECT_EQ(RunThrough(twins, c.szStatements), c.szTrace) << twins << ": " << c.szStatements;
        }
    }
}

TEST_F(AIScriptAPI_NavigationTest, BadHandlesAndObjectsWithoutControllerGiveTheDefaults) {
    Reset();
    const char* const objects[] = {
        "nil", "12", "'w'", "handle ( 0 )", "handle ( 4294967295 )", "scene ( )", "obj ( 'plain' )"};
    for (const char* h : objects) {
        SCOPED_TRACE(h);
        const std::string a = h;
        EXPECT_EQ(RunTwins("navigation.setTargetNode", a + ", 0").sResults, "1: boolean=false");
        EXPECT_EQ(RunTwins("navigation.setRandomTargetNode", a).sResults, "1: boolean=false");
        EXPECT_EQ(RunTwins("navigation.setNearestTargetNode", a + ", obj ( 'near' )").sResults, "1: boolean=false");
        EXPECT_EQ(RunTwins("navigation.getNode", a).sResults, "1: nil=nil");
        EXPECT_EQ(RunTwins("navigation.getTargetNode", a).sResults, "1: nil=nil");
        EXPECT_EQ(RunTwins("navigation.getTargetNodeDistance", a).sResults, "1: number=0");
        EXPECT_EQ(RunTwins("navigation.getSpeed", a).sResults, "1: number=0");
        EXPECT_EQ(RunTwins("navigation.getVelocity", a).sResults, "3: number=0 number=0 number=0");
        EXPECT_EQ(RunTwins("navigation.getAcceleration", a).sResults, "1: number=0");
        EXPECT_EQ(RunTwins("navigation.getSpeedLimit", a).sResults, "1: number=0");
        EXPECT_EQ(RunTwins("navigation.getHeightOffset", a).sResults, "1: number=0");
        EXPECT_EQ(RunTwins("navigation.getWaitTimeout", a).sResults, "1: number=0");
        EXPECT_EQ(RunTwins("navigation.getPathMaxLength", a).sResults, "1: number=3.4028234663853e+38");
        EXPECT_EQ(RunTwins("navigation.getPathNodeCount", a).sResults, "1: number=0");
        EXPECT_EQ(RunTwins("navigation.getPathNodeAt", a + ", 0").sResults, "1: nil=nil");
        EXPECT_EQ(RunTwins("navigation.setSpeedLimit", a + ", 3").sResults, "0:");
        // Scene rows on anything but a scene handle.
        if (a != "scene ( )") {
            EXPECT_EQ(RunTwins("navigation.getNodeTranslation", a + ", 0").sResults, "3: nil=nil nil=nil nil=nil");
            EXPECT_EQ(RunTwins("navigation.isNodeEnabled", a + ", 0").sResults, "1: boolean=false");
            EXPECT_EQ(RunTwins("navigation.isNodeInUse", a + ", 0").sResults, "1: boolean=false");
        }
    }
    // Placing needs an object in a scene and, but for taking it off, an object to be near.
    EXPECT_EQ(RunTwins("navigation.setNearestNode", "nil, obj ( 'w' )").sResults, "1: boolean=false");
    Object* outside = Kernel::GetInstance()->GetObjectFactory()->CreateObject(Object::kTypeDummy, 0);
    Name("outside", outside);
    EXPECT_EQ(RunTwins("navigation.setNearestNode", "obj ( 'outside' ), obj ( 'w' )").sResults, "1: boolean=false");
    EXPECT_EQ(outside->GetNAVController(), nullptr);
    EXPECT_EQ(RunTwins("navigation.setNearestNode", "obj ( 'outside' ), nil").sResults, "1: boolean=true");
    outside->Release();
    // An empty grid has no nearest node: no placing, but the controller is made.
    Grid().Clear();
    EXPECT_EQ(RunTwins("navigation.setNearestNode", "obj ( 'w' ), obj ( 'w' )").sResults, "1: boolean=false");
    EXPECT_EQ(RunTwins("navigation.getSpeedLimit", "obj ( 'w' )").sResults, "1: number=10");
}

}  // namespace NavigationPackageTest
