// The "group" and "collider" packages: their tables against the published rows, and their edge
// cases as one table run through both twins: colliders made twice, again after removal, removed
// from objects that are none, switches read without the block; group members counted and read at
// and past the end, on plain shapes and on a shape that is also a group, and handles of the wrong
// kind.
#include <gtest/gtest.h>

#include <string>

#include "EngineCore/HighLevel/AI/API/Collider/AIScriptAPI_Collider.h"
#include "EngineCore/HighLevel/AI/API/Group/AIScriptAPI_Group.h"
#include "EngineCore/HighLevel/Object/ObjectColliderAttributes.h"
#include "EngineCore/HighLevel/Object/ObjectGroupAttributes.h"
#include "tests/EngineCore/HighLevel/AI/API/Object/ObjectScriptFixture.h"
#include "tests/EngineCore/HighLevel/AI/API/PackageShape.h"
#include "tests/EngineCore/HighLevel/AI/API/PackageTwins.h"

using namespace Velmora::EngineCore;
using namespace Velmora::Test;

namespace ColliderPackageTest {

class AIScriptAPI_ColliderTest : public ObjectScriptFixture {
protected:
    void SetUp() override {
        ObjectScriptFixture::SetUp();
        Expose(AIScriptAPI_Group::oInstance);
        Expose(AIScriptAPI_Collider::oInstance);
        ASSERT_TRUE(RunCommand(PackageTwins::Bind({"group", "collider"})));
    }
    // The statements with G and C the twins of the packages; o a handle of a new plain object, s
    // of a new shape, g of a new shape that is also a group with the members m0 and m1 in order.
    std::string RunThrough(const char* twins, const std::string& statements) {
        pPlain = Add("o");
        Add("s", Object::kTypeShape);
        Object* group = Add("g", Object::kTypeShape | Object::kTypeGroup);
        for (const char* member : {"m0", "m1"})
            EXPECT_TRUE(group->GetGroupAttributes()->AddSubObject(Add(member), false, kInvalidIndex));
        EXPECT_TRUE(RunCommand(std::string("twins = ") + twins));
        return Run("local G, C, o, s, g = twins.group, twins.collider, obj ( 'o' ), obj ( 's' ), obj ( 'g' ) " +
                   statements);
    }
    bool IsCollider() const { return (pPlain->GetType() & Object::kTypeCollider) != 0; }

    Object* pPlain = nullptr;
};

TEST_F(AIScriptAPI_ColliderTest, TablesMatchThePublishedRows) {
    ExpectPackageShape(
        AIScriptAPI_Group::oInstance, "group",
        {{"getSubObjectCount", "nCount", "hObject", 0}, {"getSubObjectAt", "hObject", "hObject, nIndex", 0}}, {});
    ExpectPackageShape(AIScriptAPI_Collider::oInstance, "collider",
                       {{"create", "bOK", "hObject", 0},
                        {"destroy", "", "hObject", 0},
                        {"setAlwaysDisabled", "", "hObject, bSet", 0},
                        {"isAlwaysDisabled", "bYes", "hObject", 0},
                        {"setDisabledWhenObjectInactive", "", "hObject, bSet", 0},
                        {"isDisabledWhenObjectInactive", "bYes", "hObject", 0}},
                       {});
}

TEST_F(AIScriptAPI_ColliderTest, EdgeCasesThroughBothTwins) {
    struct Case {
        const char* szStatements;
        const char* szTrace;
        // Whether the plain object is a collider afterwards.
        bool bCollider;
    };
    const Case cases[] = {
        // Made once: the kind bit is on; a second create changes nothing.
        {"trace = showAll ( C.create ( o ), object.isKindOf ( o, 128 ), C.create ( o ) )", "true,true,false", true},
        // Removed, then made again.
        {"C.create ( o ) C.destroy ( o ) local k = object.isKindOf ( o, 128 ) "
         "trace = showAll ( k, C.create ( o ) )",
         "false,true", true},
        // Removing what is no collider does nothing; the switches read false and set nothing.
        {"C.destroy ( o ) C.setAlwaysDisabled ( o, true ) C.setDisabledWhenObjectInactive ( o, true ) "
         "trace = showAll ( C.isAlwaysDisabled ( o ), C.isDisabledWhenObjectInactive ( o ), object.isKindOf ( o, 128 ) "
         ")",
         "false,false,false", false},
        // A new collider has both switches off; each is set and cleared on its own.
        {"C.create ( o ) local a = showAll ( C.isAlwaysDisabled ( o ), C.isDisabledWhenObjectInactive ( o ) ) "
         "C.setAlwaysDisabled ( o, true ) local b = showAll ( C.isAlwaysDisabled ( o ), "
         "C.isDisabledWhenObjectInactive ( o ) ) C.setDisabledWhenObjectInactive ( o, true ) "
         "C.setAlwaysDisabled ( o, false ) "
         "trace = a .. '|' .. b .. '|' .. showAll ( C.isAlwaysDisabled ( o ), C.isDisabledWhenObjectInactive ( o ) )",
         "false,false|true,false|false,true", true},
        // Switches set before a removal are gone with the block.
        {"C.create ( o ) C.setAlwaysDisabled ( o, true ) C.destroy ( o ) C.create ( o ) "
         "trace = showAll ( C.isAlwaysDisabled ( o ) )",
         "false", true},
        // A nil object, or a handle of another kind: defaults, nothing made.
        {"trace = showAll ( C.create ( nil ), C.create ( scene ( ) ), C.isAlwaysDisabled ( nil ), "
         "G.getSubObjectCount ( nil ), G.getSubObjectAt ( nil, 0 ), G.getSubObjectCount ( scene ( ) ) )",
         "false,false,false,0,nil,0", false},
        // A shape that is no group has no members; neither has a plain object.
        {"trace = showAll ( G.getSubObjectCount ( s ), G.getSubObjectAt ( s, 0 ), G.getSubObjectCount ( o ) )",
         "0,nil,0", false},
        // A shape that is also a group: its members in order, nil at the count, past it and below 0.
        {"local n = G.getSubObjectCount ( g ) "
         "trace = showAll ( n, object.isEqualTo ( G.getSubObjectAt ( g, 0 ), obj ( 'm0' ) ), "
         "object.isEqualTo ( G.getSubObjectAt ( g, 1 ), obj ( 'm1' ) ), G.getSubObjectAt ( g, n ), "
         "G.getSubObjectAt ( g, -1 ), object.isEqualTo ( G.getSubObjectAt ( g, 1.7 ), obj ( 'm1' ) ) )",
         "2,true,true,nil,nil,true", false},
        // The members are the object's children.
        {"trace = showAll ( G.getSubObjectCount ( g ) == object.getChildCount ( g ), "
         "object.isEqualTo ( G.getSubObjectAt ( g, 1 ), object.getChildAt ( g, 1 ) ), "
         "object.isEqualTo ( object.getParent ( G.getSubObjectAt ( g, 0 ) ), g ) )",
         "true,true,true", false},
    };
    for (const char* twins : PackageTwins::kTwins) {
        for (const Case& c : cases) {
            EXPECT_EQ(RunThrough(twins, c.szStatements), c.szTrace) << twins << ": " << c.szStatements;
            EXPECT_EQ(IsCollider(), c.bCollider) << twins << ": " << c.szStatements;
        }
    }
}

}  // namespace ColliderPackageTest
