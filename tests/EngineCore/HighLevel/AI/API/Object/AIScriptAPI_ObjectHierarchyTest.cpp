// The "object" package's re-parenting and joint binding: a group that loses its last child stops
// being a group, a descendant refuses the object, and an object bound to a joint of its parent's
// skinned mesh follows that joint.
#include <gtest/gtest.h>

#include "EngineCore/HighLevel/Graphics/Meshes/GFXMesh.h"
#include "EngineCore/HighLevel/Graphics/Meshes/GFXMeshInstance.h"
#include "EngineCore/HighLevel/Graphics/Meshes/GFXSkeleton.h"
#include "EngineCore/HighLevel/Graphics/Meshes/GFXSkinningData.h"
#include "EngineCore/HighLevel/Object/ObjectGroupAttributes.h"
#include "EngineCore/HighLevel/Object/ObjectShapeAttributes.h"
#include "EngineCore/Kernel/ResourceFactory.h"
#include "tests/EngineCore/HighLevel/AI/API/Object/ObjectScriptFixture.h"

using namespace Velmora::EngineCore;
using namespace Velmora::Test;

namespace ObjectHierarchyTest {

// Scripts re-parent and bind objects looked up by name, and the tests check the outcome through
// script results and through the C++ objects. The first test is one chain of steps, each starting
// from the hierarchy the step before it left, so steps cannot be moved or dropped on their own.
// The second builds a skeleton, a mesh and a shape by hand, binds an object to the joint and moves
// that joint directly in the skinning data. It ends by taking the set-up apart again.
class AIScriptAPI_ObjectHierarchyTest : public ObjectScriptFixture {};

TEST_F(AIScriptAPI_ObjectHierarchyTest, SetParentMovesBetweenGroups) {
    Object* parent = Add("parent");
    Object* child = Add("child");
    Object* grandchild = Add("grandchild");
    // Builds parent > child > grandchild from objects added without a type, so the group bit 2 can
    // only come from setParent. The count is 1 because only direct children are counted.
    EXPECT_EQ(Run("object.setParent ( obj ( 'child' ), obj ( 'parent' ), true ) "
                  "object.setParent ( obj ( 'grandchild' ), obj ( 'child' ), true ) "
                  "trace = show ( object.isKindOf ( obj ( 'parent' ), 2 ), object.getChildCount ( obj ( 'parent' ) ) )"),
              "2: boolean=true number=1");
    EXPECT_EQ(child->GetParent(), parent);
    // A descendant as parent: the object leaves its parent and stays detached, and the refused
    // descendant does not become a group.
    EXPECT_EQ(Run("object.setParent ( obj ( 'child' ), obj ( 'grandchild' ), true ) "
                  "trace = show ( object.getParent ( obj ( 'child' ) ), object.getChildCount ( obj ( 'parent' ) ), "
                  "object.isKindOf ( obj ( 'parent' ), 2 ), object.isKindOf ( obj ( 'parent' ), 0 ), "
                  "object.isKindOf ( obj ( 'grandchild' ), 2 ), object.isKindOf ( obj ( 'grandchild' ), 0 ) )"),
              "6: nil=nil number=0 boolean=false boolean=true boolean=false boolean=true");
    // The refusal touches the moved object's own link alone: child is now a root but still holds
    // grandchild.
    EXPECT_EQ(grandchild->GetParent(), child);
    EXPECT_EQ(grandchild->GetGroupAttributes(), nullptr);
    // A refused descendant that is a group already keeps its own children.
    Object* leaf = Add("leaf");
    // The leaf makes grandchild a group before the refused call. The count of 1 afterwards is the
    // leaf, so child was not added.
    EXPECT_EQ(Run("object.setParent ( obj ( 'leaf' ), obj ( 'grandchild' ), true ) "
                  "object.setParent ( obj ( 'child' ), obj ( 'grandchild' ), true ) "
                  "trace = show ( object.getParent ( obj ( 'child' ) ), object.getChildCount ( obj ( 'grandchild' ) ) )"),
              "2: nil=nil number=1");
    EXPECT_EQ(leaf->GetParent(), grandchild);
    // Taking the leaf away again turns grandchild back into a plain object, which leaves child >
    // grandchild for the next step.
    EXPECT_EQ(Run("object.setParent ( obj ( 'leaf' ), nil, true ) trace = show ( object.isKindOf ( obj ( 'grandchild' ), 2 ) )"),
              "1: boolean=false");
    // Itself as parent detaches too; nil detaches the last child and the group goes.
    EXPECT_EQ(Run("object.setParent ( obj ( 'grandchild' ), obj ( 'grandchild' ), true ) "
                  "trace = show ( object.getParent ( obj ( 'grandchild' ) ), object.isKindOf ( obj ( 'child' ), 2 ) )"),
              "2: nil=nil boolean=false");
    // Keeping the global transform: a moved parent's child keeps its world place.
    parent->GetTransform().SetTranslation(Vector3(10, 0, 0), kParentSpace);
    // The grandchild has no parent at this point, so this is its world place too.
    grandchild->GetTransform().SetTranslation(Vector3(1, 0, 0), kParentSpace);
    // With true the world x stays 1, which under a parent at x = 10 means a local x of -9.
    EXPECT_EQ(Run("object.setParent ( obj ( 'grandchild' ), obj ( 'parent' ), true ) "
                  "trace = show ( object.getTranslation ( obj ( 'grandchild' ), 0 ) )"),
              "3: number=1 number=0 number=0");
    // The expected 11 is the parent's 10 plus a local 1. Detaching therefore leaves the object at
    // its world x of 1 even with false, as a kept local -9 would end at 1 again. The second call
    // then takes that 1 over as the local value.
    EXPECT_EQ(Run("object.setParent ( obj ( 'grandchild' ), nil, false ) "
                  "object.setParent ( obj ( 'grandchild' ), obj ( 'parent' ), false ) "
                  "trace = show ( object.getTranslation ( obj ( 'grandchild' ), 0 ) )"),
              "3: number=11 number=0 number=0");
}

TEST_F(AIScriptAPI_ObjectHierarchyTest, AJointOfTheParentsSkinnedMeshCarriesTheObject) {
    ResourceFactory* factory = Kernel::GetInstance()->GetResourceFactory();
    auto* skeleton = static_cast<GFXSkeleton*>(factory->CreatePersistantResource(Resource::kTypeSkeleton, String("Body")));
    auto* mesh = static_cast<GFXMesh*>(factory->CreatePersistantResource(Resource::kTypeMesh, String("Body")));
    ASSERT_TRUE(skeleton && mesh);
    // Hand is the first joint added to the skeleton, so the pose changes below reach it as joint
    // 0.
    ASSERT_TRUE(skeleton->AddEmptyJoint(String("Hand")));
    // The skeleton goes on the mesh before the shape makes its instance, so that the instance can
    // be built with the skinning data checked below.
    mesh->SetSkeleton(skeleton);

    Object* body = Add("body", Object::kTypeShape);
    Object* plain = Add("plain");
    Add("sword");
    auto* shape = static_cast<ObjectShapeAttributes*>(body->GetAttributes(Object::kTypeShape));
    ASSERT_TRUE(shape->CreateMeshInstance(mesh));
    ASSERT_NE(shape->GetMeshInstance()->GetSkinningData(), nullptr);

    // The cases cover no parent, a parent without a skinned mesh, and joint names the body does
    // not have. The one that succeeds must stay last, because the steps after the loop need the
    // sword bound to the hand.
    const struct {
        const char* szParent;
        const char* szJoint;
        const char* szResult;
    } cases[] = {
        {"nil", "'Hand'", "1: boolean=false"},
        {"obj ( 'plain' )", "'Hand'", "1: boolean=false"},
        {"obj ( 'body' )", "'Foot'", "1: boolean=false"},
        {"obj ( 'body' )", "''", "1: boolean=false"},
        {"obj ( 'body' )", "nil", "1: boolean=false"},
        {"obj ( 'body' )", "'Hand'", "1: boolean=true"},
    };
    for (const auto& c : cases) {
        // Each case sets the parent anew, so none relies on what the case before it left.
        const std::string prelude = std::string("object.setParent ( obj ( 'sword' ), ") + c.szParent + ", false )";
        EXPECT_EQ(RunTwins("object.bindTransformToParentSkeletonJoint", "obj ( 'sword' ), " + std::string(c.szJoint),
                           prelude)
                      .sResults,
                  c.szResult)
            << c.szParent << " " << c.szJoint;
    }
    (void)plain;

    // The posed joint moves the bound object.
    GFXSkinningData* skinning = shape->GetMeshInstance()->GetSkinningData();
    // The pose is written and marked as changed under one write lock. No scene update runs before
    // the script reads the translation, so the new pose has to show up in that read.
    skinning->Lock(GFXSkinningData::kLockWrite);
    skinning->GetJointAt(0).vPoseTranslation = Vector3(0, 2, 0);
    skinning->SetChanged();
    skinning->Unlock();
    EXPECT_EQ(Run("trace = show ( object.getTranslation ( obj ( 'sword' ), 1 ) )"), "3: number=0 number=2 number=0");
    // Unbound, it stays where the joint left it.
    EXPECT_EQ(Run("object.unbindTransformFromParentSkeletonJoint ( obj ( 'sword' ) )"), "");
    // Moves the joint again, from 2 to 5. The sword still reads 2, which shows that the link is
    // cut and that unbinding did not reset the translation.
    skinning->Lock(GFXSkinningData::kLockWrite);
    skinning->GetJointAt(0).vPoseTranslation = Vector3(0, 5, 0);
    skinning->SetChanged();
    skinning->Unlock();
    EXPECT_EQ(Run("trace = show ( object.getTranslation ( obj ( 'sword' ), 1 ) )"), "3: number=0 number=2 number=0");
    // The joint keeps its own list of attached transforms, so unbinding has to clear that side as
    // well.
    EXPECT_TRUE(skinning->GetJointAt(0).aAttachedTransforms.IsEmpty());

    // Users go before what they use: the sword leaves the body, the instance goes before its mesh,
    // and the mesh before its skeleton. The two releases give back the references the test got
    // when it created the resources.
    Run("object.setParent ( obj ( 'sword' ), nil, false )");
    shape->DestroyMeshInstance();
    mesh->Release();
    skeleton->Release();
}

}  // namespace ObjectHierarchyTest
