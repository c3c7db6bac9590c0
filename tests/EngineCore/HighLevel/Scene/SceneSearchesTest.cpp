/*
 * Checks how a scene selects objects by a type mask and what it computes from the selection:
 * counts, name matches and a bounding sphere. Each test fills the fixture's scene with a small mix
 * of objects whose answers can be worked out by hand, then asks several searches about the same
 * mix. Name generation is tested here too, from a table of base names and results. Expected
 * numbers depend on the objects created at the top of each test, so adding one there changes the
 * results below it.
 */
#include <gtest/gtest.h>

#include <cmath>

#include "EngineCore/HighLevel/Object/ObjectGroupAttributes.h"
#include "tests/support/SceneTestFixture.h"

using namespace Velmora::EngineCore;

namespace {

class SceneSearchesTest : public SceneTestFixture {};

TEST_F(SceneSearchesTest, TypeSelectionRules) {
    pScene->CreateObject(Object::kTypeCamera);
    pScene->CreateObject(Object::kTypeCamera);
    // This object carries two type bits. Mask 0x3 therefore gives 4: three objects with the camera
    // bit, this one among them, and the plain group. The dummy has no attributes and is matched by
    // mask 0 instead.
    pScene->CreateObject(Object::kTypeCamera | Object::kTypeGroup);
    pScene->CreateObject(Object::kTypeGroup);
    pScene->CreateObject(Object::kTypeDummy);
    const struct {
        u32 iType;
        u32 iCount;
    } cases[] = {
        {0x7FFFFFFF, 5},  // every object
        {0, 1},           // objects without attributes
        {0x1, 3},         // the cameras set
        {0x10, 0},        // the shapes set, empty
        {0x11, 3},        // shares a bit: cameras, the camera-group counted once
        {0x3, 4},         // shares a bit: every object with attributes
        {0x400, 0},       // a bit outside the attribute bits selects nothing
        {0x401, 3},       // unless it comes with one that objects carry
    };
    for (const auto& c : cases) {
        EXPECT_EQ(pScene->SearchObjectCount(c.iType), c.iCount) << std::hex << c.iType;
        // The yes-or-no query must agree with the count for every mask in the table.
        EXPECT_EQ(pScene->ContainsObjectsOfType(c.iType), c.iCount != 0) << std::hex << c.iType;
    }
}

TEST_F(SceneSearchesTest, CountsOfSaveableGroupedAndTemporaryObjects) {
    Object* group = pScene->CreateObject(Object::kTypeGroup);
    Object* member = NewObject(Object::kTypeDummy);
    ASSERT_TRUE(group->GetGroupAttributes()->AddSubObject(member, false, 0xFFFFFFFFu));
    member->Release();
    Object* temporary = pScene->CreateObject(Object::kTypeDummy);
    // Adds the flag to those already set, so the object differs from a normal one in this bit
    // alone.
    temporary->SetFlags(temporary->GetFlags() | Object::kFlagTemporary);
    // Carries no temporary flag, yet its value 0x80000001 makes the searches below count it as
    // temporary.
    Object* runtime = NewObject(Object::kTypeCamera, 0x80000001u);
    ASSERT_TRUE(pScene->AddObject(runtime));
    runtime->Release();

    // Group, member, temporary and runtime object make 4, so members of groups are counted. Only
    // the group is saveable, as the member belongs to a group and the other two are temporary.
    EXPECT_EQ(pScene->SearchObjectCount(Object::kTypeAll), 4u);
    EXPECT_EQ(pScene->SearchSaveableObjectCount(Object::kTypeAll), 1u);
    EXPECT_EQ(pScene->SearchInGroupObjectCount(Object::kTypeAll), 1u);
    // Mask 0 selects objects without attributes, and the grouped member is such a dummy.
    EXPECT_EQ(pScene->SearchInGroupObjectCount(0), 1u);
    EXPECT_EQ(pScene->SearchTemporaryObjectCount(Object::kTypeAll), 2u);
    EXPECT_EQ(pScene->SearchTemporaryObjectCount(Object::kTypeCamera), 1u);
    EXPECT_EQ(pScene->SearchTemporaryObjectCount(Object::kTypeGroup), 0u);
}

TEST_F(SceneSearchesTest, NameSearchesFindNothing) {
    // With an object in the scene, the empty results below do not come from an empty scene. Even
    // an empty search text matches nothing.
    pScene->CreateObject(Object::kTypeDummy);
    Array<Object*, 0> found;
    EXPECT_EQ(pScene->SearchObjectWithName(Object::kTypeAll, "Object", false), nullptr);
    EXPECT_FALSE(pScene->SearchObjectsWitchNameContains(Object::kTypeAll, "", found, false));
    EXPECT_FALSE(pScene->SearchObjectsWitchNameContains(Object::kTypeAll, "Obj", found, true));
    EXPECT_FALSE(pScene->SearchObjectsWitchNameBeginsWith(Object::kTypeAll, "", &found, false));
    EXPECT_FALSE(pScene->SearchObjectsWitchNameBeginsWith(Object::kTypeAll, "Obj", &found, false));
    EXPECT_EQ(found.GetCount(), 0u);
}

TEST_F(SceneSearchesTest, GeneratedObjectNames) {
    const struct {
        const char* szBase;
        const char* szName;
    } cases[] = {
        {"", "New Object"}, {"Box (2)", "Box"}, {"Box (2) (3)", "Box (2)"}, {"Box", "Box"},   {"Ab", "Ab"},
        {" (", " ("},       {"A (", "A"},       {"Lamp(4)", "Lamp(4)"},     {"Box (", "Box"}, {"Crate 7", "Crate 7"},
    };
    // The name is cut at its last " (", so "Box (2) (3)" becomes "Box (2)" while "Lamp(4)",
    // without the space, stays whole. The text " (" is kept because nothing would be left of it,
    // and an empty base gives "New Object".
    for (const auto& c : cases) {
        EXPECT_STREQ(pScene->GenerateValidObjectName(c.szBase).GetText(), c.szName) << c.szBase;
    }
}

TEST_F(SceneSearchesTest, BoundingSphereOfSelection) {
    // Distance from the centre of a unit cube to a corner, about 0.866, which is the radius of the
    // sphere around it.
    const float halfDiagonal = std::sqrt(3.0f) * 0.5f;
    Sphere empty = pScene->ComputeBoundingSphere(Object::kTypeAll, false);
    EXPECT_EQ(empty.center.x, 0.0f);
    EXPECT_EQ(empty.radius, 0.0f);

    // Unit cubes (the bounds of objects without boxes) at 0 and 10 on x, moved after being added:
    // the computation brings them up to date first.
    Object* first = pScene->CreateObject(Object::kTypeDummy);
    Object* second = pScene->CreateObject(Object::kTypeDummy);
    first->GetTransform().SetTranslation(Vector3(0.0f, 0.0f, 0.0f), kGlobalSpace);
    second->GetTransform().SetTranslation(Vector3(10.0f, 0.0f, 0.0f), kGlobalSpace);
    Sphere sphere = pScene->ComputeBoundingSphere(Object::kTypeAll, false);
    EXPECT_NEAR(sphere.center.x, 5.0f, 1e-5f);
    EXPECT_NEAR(sphere.center.y, 0.0f, 1e-5f);
    // The centre lies midway between 0 and 10, and the far corner region of either cube is 5 plus
    // half a diagonal away, about 5.866.
    EXPECT_NEAR(sphere.radius, 5.0f + halfDiagonal, 1e-5f);

    Object* camera = AddObjectAt(Object::kTypeCamera, Vector3(100.0f, 0.0f, 0.0f));
    pScene->SetActiveCamera(camera);
    // The second argument leaves out the active camera, so the sphere is the same as before the
    // camera was added.
    sphere = pScene->ComputeBoundingSphere(Object::kTypeAll, true);
    EXPECT_NEAR(sphere.center.x, 5.0f, 1e-5f);
    EXPECT_NEAR(sphere.radius, 5.0f + halfDiagonal, 1e-5f);
    sphere = pScene->ComputeBoundingSphere(Object::kTypeAll, false);
    // With the camera the range on x runs from 0 to 100, and the cube at 10 lies inside without
    // changing the result. The tolerance is wider because float steps grow with the values.
    EXPECT_NEAR(sphere.center.x, 50.0f, 1e-4f);
    EXPECT_NEAR(sphere.radius, 50.0f + halfDiagonal, 1e-4f);

    // One camera alone: its own sphere; excluded, nothing.
    sphere = pScene->ComputeBoundingSphere(Object::kTypeCamera, false);
    EXPECT_NEAR(sphere.center.x, 100.0f, 1e-5f);
    EXPECT_NEAR(sphere.radius, halfDiagonal, 1e-5f);
    sphere = pScene->ComputeBoundingSphere(Object::kTypeCamera, true);
    EXPECT_EQ(sphere.center.x, 0.0f);
    EXPECT_EQ(sphere.radius, 0.0f);
}

}  // namespace
