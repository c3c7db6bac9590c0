// The per-draw state the renderer hands the device: model matrices of plain and billboard objects,
// the joint matrices of a skinned subset, and the lights and projectors chosen for a subset or a
// terrain box from the display lists of the camera pass.
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <vector>

#include "EngineCore/HighLevel/Graphics/Meshes/GFXSkeleton.h"
#include "EngineCore/HighLevel/Graphics/Meshes/GFXSkinningData.h"
#include "EngineCore/HighLevel/Scene/SceneSectorManager.h"
#include "tests/EngineCore/HighLevel/Rendering/RendererSceneFixture.h"
#include "tests/support/MathTestSupport.h"

namespace Velmora {
namespace EngineCore {
namespace {

using Velmora::Test::VectorsNear;

const Quaternion kDrawSetupEighthTurnY(0.0f, 0.38268343f, 0.0f, 0.92387953f);

class RendererDrawSetup : public RendererSceneFixture {
protected:
    // The records the device holds after the light setup, in no particular order.
    std::vector<const GFXLight*> DeviceLights() const {
        std::vector<const GFXLight*> lights;
        const GFXDevice::InputDatas& input = pDevice->oInput;
        for (u32 set = 0; set < 2; ++set)
            for (const Array<GFXLight*>* list :
                 {&input.aDirectionalLights[set], &input.aPointLights[set], &input.aSecondPointLights[set]})
                lights.insert(lights.end(), list->begin(), list->end());
        return lights;
    }
    // The visible light's record (by object) is among the device's lights.
    bool IsLit(const Object* light) const {
        const Array<Object*>& visible = pRenderer->GetVisibleLights();
        const u32 index = u32(std::find(visible.begin(), visible.end(), light) - visible.begin());
        if (index == visible.GetCount()) return false;
        const std::vector<const GFXLight*> lights = DeviceLights();
        return std::find(lights.begin(), lights.end(), &pRenderer->GetLightRecords()[index]) != lights.end();
    }
    // Runs the display lists, then the light setup of the object's first subset.
    void LightShape(Object* object, u16 mask = 1) {
        pRenderer->SetupDisplayLists(pCamera, true);
        pDevice->EmptyLightLists();
        pRenderer->SetupLighting(object, Instance(object).GetMesh()->GetSubsetAt(0), mask);
    }
    static Vector3 Axis(const Matrix44& m, const Vector3& axis) { return m.TransformVector33(axis); }
};

// A plain object hands over its own matrices; billboards face the camera, the point kind upright
// in the camera's up direction, the axis kind about its own Y axis; both with the local scale
// times the parent's when it is inherited.
TEST_F(RendererDrawSetup, BillboardsFaceTheCameraWithTheirScale) {
    // The camera is rolled a quarter turn: its up direction lies along world X.
    pCamera->GetTransform().SetRotation(Quaternion(0.0f, 0.0f, 0.70710677f, 0.70710677f), kGlobalSpace);
    pCamera->Update(true);
    const Vector3 cameraUp = pCamera->GetTransform().GetYAxis(kGlobalSpace);
    ASSERT_NEAR(std::fabs(cameraUp.x), 1.0f, 1e-5f);

    Object* parent = AddObjectAt(Object::kTypeDummy, Vector3(0, 0, 0), Object::kFlagVisible);
    parent->GetTransform().SetScale(Vector3(3, 3, 3));
    parent->Update(true);
    // Straight above the line of sight, across the camera's up direction.
    Object* object = AddShape(Vector3(0, 4, -10));
    Adopt(parent, object);
    object->GetTransform().SetScale(Vector3(0.5f, 1.0f, 2.0f));
    object->GetTransform().SetRotation(Quaternion(0.38268343f, 0.0f, 0.0f, 0.92387953f), kGlobalSpace);
    object->Update(true);
    const Vector3 position = object->GetGlobalPosition();
    const Vector3 towards = (position - Vector3(0, 0, 0)).GetNormalized();

    pRenderer->SetupModelMatrix(pCamera, object, &Instance(object));
    const Matrix44& model = pDevice->oInput.mModel;
    for (int i = 0; i < 16; ++i) EXPECT_FLOAT_EQ(model.m[i], object->GetTransform().GetLocalToGlobalMatrix().m[i]) << i;

    // Point billboard: Z away from the camera, X across the camera's up, Y in the up's plane.
    Instance(object).SetMeshOptions(GFXMeshInstance::kMeshOptionPointBillboard);
    pRenderer->SetupModelMatrix(pCamera, object, &Instance(object));
    EXPECT_TRUE(VectorsNear(model.TransformVector34(Vector3(0, 0, 0)), position, 1e-4f));
    EXPECT_TRUE(VectorsNear(Axis(model, Vector3(0, 0, 1)), towards * 6.0f, 1e-4f));
    EXPECT_NEAR(Axis(model, Vector3(1, 0, 0)).GetLength(), 1.5f, 1e-4f);
    EXPECT_NEAR(Axis(model, Vector3(1, 0, 0)).Dot(cameraUp), 0.0f, 1e-4f);
    EXPECT_GT(Axis(model, Vector3(0, 1, 0)).Dot(cameraUp), 2.5f);
    // The inverse goes with it.
    EXPECT_TRUE(VectorsNear(pDevice->oInput.mInverseModel.TransformVector34(position), Vector3(0, 0, 0), 1e-4f));

    // Axis billboard: Y stays the object's own axis; X turns across the line of sight.
    Instance(object).SetMeshOptions(GFXMeshInstance::kMeshOptionAxisBillboard);
    pRenderer->SetupModelMatrix(pCamera, object, &Instance(object));
    const Vector3 ownY = object->GetTransform().GetYAxis(kGlobalSpace).GetNormalized();
    EXPECT_TRUE(VectorsNear(Axis(model, Vector3(0, 1, 0)), ownY * 3.0f, 1e-4f));
    EXPECT_NEAR(Axis(model, Vector3(1, 0, 0)).Dot(towards), 0.0f, 1e-4f);
    EXPECT_NEAR(Axis(model, Vector3(0, 0, 1)).Dot(ownY), 0.0f, 1e-4f);
    EXPECT_NEAR(Axis(model, Vector3(0, 0, 1)).GetLength(), 6.0f, 1e-4f);

    // Without inheritance the local scale alone.
    const u32 inheritScaleOption = 2;
    object->GetTransform().SetInheritanceOption(inheritScaleOption, false);
    object->Update(true);
    pRenderer->SetupModelMatrix(pCamera, object, &Instance(object));
    EXPECT_NEAR(Axis(model, Vector3(0, 1, 0)).GetLength(), 1.0f, 1e-4f);
}

// The device gets one matrix per resolved entry of the subset's joint map; unresolved entries
// (index 255) are skipped, and an unskinned draw empties the list.
TEST_F(RendererDrawSetup, SkinningHandsOverTheResolvedJointsOfTheSubset) {
    GFXSkeleton* skeleton = nullptr;
    ASSERT_TRUE(GFXSkeleton::Create(&skeleton));
    aResources.push_back(skeleton);
    for (const char* name : {"Root", "Arm", "Hand"}) ASSERT_TRUE(skeleton->AddEmptyJoint(String(name)));
    skeleton->ComputeAbsoluteValues();
    GFXMesh* mesh = CubeMesh({Vector3(0, 0, 0)});
    mesh->SetSkeleton(skeleton);
    GFXMeshSubset* subset = mesh->GetSubsetAt(0);
    for (const char* name : {"Hand", "Missing", "Root"}) subset->AddInfluencingJoint(String(name));
    subset->ComputeInfluencingJointsIndices(*skeleton);
    ASSERT_EQ(subset->GetInfluencingJoints()[1].iJointIndex, GFXMeshSubset::kUnresolvedJoint);
    Object* object = AddShape(Vector3(0, 0, -10), mesh);
    GFXSkinningData* data = Instance(object).GetSkinningData();
    ASSERT_NE(data, nullptr);

    pRenderer->SetupSkinning(mesh, &Instance(object), subset);
    const Array<const Matrix44*>& matrices = pDevice->oStageInput.aJointMatrices;
    ASSERT_EQ(matrices.GetCount(), 2u);
    EXPECT_EQ(matrices[0], &data->GetJointAt(subset->GetInfluencingJoints()[0].iJointIndex).mSkinning);
    EXPECT_EQ(matrices[1], &data->GetJointAt(subset->GetInfluencingJoints()[2].iJointIndex).mSkinning);
    EXPECT_EQ(data->GetLockMode(), GFXSkinningData::kLockNone);

    GFXMesh* plain = CubeMesh({Vector3(0, 0, 0)});
    pRenderer->SetupSkinning(plain, &Instance(object), plain->GetSubsetAt(0));
    EXPECT_EQ(matrices.GetCount(), 0u);
}

// The light walk stops at the material's maximum, in list order, and never adds a black light.
TEST_F(RendererDrawSetup, TheLightsOfASubsetStopAtTheMaximumAndSkipBlackOnes) {
    Object* shape = AddShape(Vector3(0, 0, -10));
    Object* black = AddLight(ObjectLightAttributes::kTypePoint, Vector3(0, 0, -10), 50.0f, GFXColor(0x000000FFu));
    Object* blackSun =
        AddLight(ObjectLightAttributes::kTypeDirectional, Vector3(0, 0, -10), 1.0f, GFXColor(0x000000FFu));
    for (int i = 0; i < 3; ++i) AddLight(ObjectLightAttributes::kTypeDirectional, Vector3(0, 0, float(-i)));
    pRenderer->SetMaxLightsPerMaterial(2);
    LightShape(shape);
    const Array<Object*>& visible = pRenderer->GetVisibleLights();
    ASSERT_EQ(visible.GetCount(), 5u);
    std::vector<const Object*> expected;
    for (const Object* light : visible)
        if (light != black && light != blackSun && expected.size() < 2) expected.push_back(light);
    EXPECT_EQ(DeviceLights().size(), 2u);
    for (const Object* light : expected) EXPECT_TRUE(IsLit(light));
    EXPECT_FALSE(IsLit(black));
    EXPECT_FALSE(IsLit(blackSun));
}

// Whom a light scoped to its parent reaches, the light mask and the shape exclusion.
TEST_F(RendererDrawSetup, ScopedLightsReachTheirParentOrItsDescendants) {
    Object* parent = AddShape(Vector3(0, 0, -10));
    Object* child = AddShape(Vector3(0, 0, -10));
    Adopt(parent, child);
    Object* grandchild = AddShape(Vector3(0, 0, -10));
    Adopt(child, grandchild);
    Object* stranger = AddShape(Vector3(0, 0, -10));
    enum Target { kParent, kChild, kGrandchild, kStranger };
    Object* targets[] = {parent, child, grandchild, stranger};
    struct Case {
        u32 iFlags;
        bool bParented;
        u16 iClipMask;
        bool aLit[4];
    };
    typedef ObjectLightAttributes L;
    const Case cases[] = {
        {0, true, 1, {true, true, true, true}},
        {L::kFlagScopeParent, true, 1, {true, false, false, false}},
        {L::kFlagScopeDescendants, true, 1, {false, true, true, false}},
        {L::kFlagScopeParent | L::kFlagScopeDescendants, true, 1, {true, true, true, false}},
        {L::kFlagScopeDescendants, false, 1, {false, false, false, false}},
        {L::kFlagScopeParent | L::kFlagScopeDescendants, false, 1, {false, false, false, false}},
        {0, false, 2, {false, false, false, false}},
        {0, false, 3, {true, true, true, true}},
        {L::kFlagExcludedFromShapes, false, 1, {false, false, false, false}},
    };
    int row = 0;
    for (const Case& c : cases) {
        Object* light = AddLight(ObjectLightAttributes::kTypeDirectional, Vector3(0, 0, -10));
        if (c.bParented) Adopt(parent, light);
        Light(light).SetFlags(Light(light).GetFlags() | c.iFlags);
        Light(light).SetClipMask(c.iClipMask);
        for (int t = kParent; t <= kStranger; ++t) {
            LightShape(targets[t]);
            EXPECT_EQ(IsLit(light), c.aLit[t]) << "row " << row << " target " << t;
        }
        Remove(light);
        ++row;
    }
}

// A point light reaches a subset when its range covers the object's centre; else only when it
// lies within range of each face slab of the subset's box along the object's own axes, and
// never across sectors that do not overlap.
TEST_F(RendererDrawSetup, PointLightsPassTheSphereSlabAndSectorTests) {
    struct Case {
        const char* sName;
        bool bTurned;
        Vector3 vOffset;
        bool bLit;
    };
    const float s = 0.70710677f;
    const Case cases[] = {
        {"centre in range", false, Vector3(0.9f, 0, 0), true},
        {"near a face", false, Vector3(1.4f, 0, 0), true},
        {"beyond a face, touching the sphere", false, Vector3(1.6f, 0, 0), false},
        {"beyond both spheres", false, Vector3(0, 2.0f, 0), false},
        {"beyond a turned face", true, Vector3(1.6f * s, 0, -1.6f * s), false},
        {"off a turned edge", true, Vector3(1.6f, 0, 0), true},
    };
    for (const Case& c : cases) {
        Object* shape = AddShape(Vector3(0, 0, -10));
        if (c.bTurned) {
            shape->GetTransform().SetRotation(kDrawSetupEighthTurnY, kGlobalSpace);
            shape->Update(true);
        }
        // The range sphere always meets the bounding sphere but for the case made to miss it.
        ASSERT_GT(shape->GetBoundingSphere().radius, 0.6f) << c.sName;
        Object* light = AddLight(ObjectLightAttributes::kTypePoint, Vector3(0, 0, -10) + c.vOffset, 1.0f);
        LightShape(shape);
        EXPECT_EQ(IsLit(light), c.bLit) << c.sName;
        Remove(light);
        Remove(shape);
    }

    // Sectors: lit only when one of the two sectors holds the other.
    Object* shape = AddShape(Vector3(0, 0, -10));
    Object* light = AddLight(ObjectLightAttributes::kTypePoint, Vector3(0.5f, 0, -10), 1.0f);
    AddShape(Vector3(30, 0, -40));
    AddShape(Vector3(-30, 0, -40));
    SceneSectorManager& sectors = *pScene->GetSectorManager();
    sectors.SetMaxDepth(3);
    sectors.SetMinLeafObjects(1);
    sectors.SetMinLeafSize(Vector3(0, 0, 0));
    ASSERT_TRUE(sectors.Sectorize());
    ASSERT_TRUE(sectors.MarkSectorsInFrustum(pRenderer->GetFrustum()));
    // Two sectors in view, neither holding the other.
    u32 a = 0, b = 0;
    for (u32 i = 0; i < sectors.GetSectorCount() && a == b; ++i)
        for (u32 j = i + 1; j < sectors.GetSectorCount() && a == b; ++j)
            if (sectors.IsSectorInFrustum(i) && sectors.IsSectorInFrustum(j) && !sectors.AreSectorsOverlapping(i, j))
                a = i, b = j;
    ASSERT_NE(a, b);
    shape->SetSectorIndex(s32(a));
    light->SetSectorIndex(s32(b));
    LightShape(shape);
    EXPECT_FALSE(IsLit(light));
    light->SetSectorIndex(s32(a));
    LightShape(shape);
    EXPECT_TRUE(IsLit(light));
}

// A terrain box takes every light that reaches it, with no maximum, mask or scope.
TEST_F(RendererDrawSetup, ATerrainBoxTakesTheLightsThatReachIt) {
    const Box box(Vector3(-1, -1, -11), Vector3(1, 1, -9));
    Object* inside = AddLight(ObjectLightAttributes::kTypePoint, Vector3(0.5f, 0, -10), 0.1f);
    Object* near = AddLight(ObjectLightAttributes::kTypePoint, Vector3(1.6f, 1.6f, -10), 1.0f);
    Object* far = AddLight(ObjectLightAttributes::kTypePoint, Vector3(1.8f, 1.8f, -10), 1.0f);
    Object* sun = AddLight(ObjectLightAttributes::kTypeDirectional, Vector3(0, 0, 0));
    Light(sun).SetClipMask(0);
    Object* excluded = AddLight(ObjectLightAttributes::kTypeDirectional, Vector3(0, 0, 0));
    Light(excluded).SetFlags(Light(excluded).GetFlags() | ObjectLightAttributes::kFlagExcludedFromTerrain);
    Object* black = AddLight(ObjectLightAttributes::kTypePoint, Vector3(0, 0, -10), 5.0f, GFXColor(0x000000FFu));
    Object* scoped = AddLight(ObjectLightAttributes::kTypePoint, Vector3(0, 0, -10), 5.0f);
    Light(scoped).SetFlags(Light(scoped).GetFlags() | ObjectLightAttributes::kFlagScopeParent);
    pRenderer->SetMaxLightsPerMaterial(1);
    pRenderer->SetupDisplayLists(pCamera, true);
    pDevice->EmptyLightLists();
    EXPECT_TRUE(pRenderer->SetupLighting(box));
    EXPECT_TRUE(IsLit(inside));
    EXPECT_TRUE(IsLit(near));
    EXPECT_FALSE(IsLit(far));
    EXPECT_TRUE(IsLit(sun));
    EXPECT_FALSE(IsLit(excluded));
    EXPECT_FALSE(IsLit(black));
    EXPECT_TRUE(IsLit(scoped));
}

// Projectors are chosen per object: flags, mask and scope first, then the two boxes must overlap
// and the object's box meet the projector's frustum. The device gets the opacity faded.
TEST_F(RendererDrawSetup, ProjectorsCoverTheObjectsInTheirReach) {
    typedef ObjectProjectorAttributes P;
    Object* parent = AddShape(Vector3(0, 0, -20));
    Object* child = AddShape(Vector3(0, 0, -20));
    Adopt(parent, child);
    Object* stranger = AddShape(Vector3(0, 0, -20));
    Object* aside = AddShape(Vector3(30, 0, -20));
    Object* targets[] = {parent, child, stranger, aside};
    struct Case {
        P::Flags eFlag;
        bool bParented;
        u16 iClipMask;
        bool aCovered[4];
    };
    const Case cases[] = {
        {P::Flags(0), true, 1, {true, true, true, false}},
        {P::kFlagParentOnly, true, 1, {true, false, false, false}},
        {P::kFlagParentDescendantsOnly, true, 1, {false, true, false, false}},
        {P::Flags(P::kFlagParentOnly | P::kFlagParentDescendantsOnly), true, 1, {true, false, false, false}},
        {P::kFlagParentDescendantsOnly, false, 1, {false, false, false, false}},
        {P::kFlagNoObject, false, 1, {false, false, false, false}},
        {P::Flags(0), false, 2, {false, false, false, false}},
        {P::kFlagNoBoxPass, false, 1, {true, true, true, false}},
    };
    int row = 0;
    for (const Case& c : cases) {
        Object* projector = AddProjector(Vector3(0, 0, -10));
        if (c.bParented) Adopt(parent, projector);
        Projector(projector).SetReachFlag(P::kFlagParentOnly, (c.eFlag & P::kFlagParentOnly) != 0);
        Projector(projector).SetReachFlag(P::kFlagParentDescendantsOnly,
                                          (c.eFlag & P::kFlagParentDescendantsOnly) != 0);
        Projector(projector).SetReachFlag(P::kFlagNoObject, c.eFlag == P::kFlagNoObject);
        Projector(projector).SetReachFlag(P::kFlagNoBoxPass, c.eFlag == P::kFlagNoBoxPass);
        Projector(projector).SetClipMask(c.iClipMask);
        pRenderer->SetupDisplayLists(pCamera, true);
        ASSERT_EQ(pRenderer->GetVisibleProjectors().GetCount(), 1u) << row;
        for (int t = 0; t < 4; ++t) {
            pDevice->oInput.aProjectors.RemoveAll(false);
            const bool added = pRenderer->SetupProjectors(targets[t], nullptr, 1);
            EXPECT_EQ(added, c.aCovered[t]) << "row " << row << " target " << t;
            EXPECT_EQ(pDevice->oInput.aProjectors.GetCount(), c.aCovered[t] ? 1u : 0u)
                << "row " << row << " target " << t;
        }
        Remove(projector);
        ++row;
    }
}

TEST_F(RendererDrawSetup, ProjectorsHandTheDeviceTheirFadedOpacity) {
    Object* projector = AddProjector(Vector3(0, 0, -10), GFXColor(0x204060FFu));
    Projector(projector).SetBlendMode(2);
    SetClippingFade(projector, 0.5f);
    Object* shape = AddShape(Vector3(0, 0, -20));
    pRenderer->SetupDisplayLists(pCamera, true);
    pDevice->oInput.aProjectors.RemoveAll(false);
    EXPECT_TRUE(pRenderer->SetupProjectors(shape, nullptr, 1));
    ASSERT_EQ(pDevice->oInput.aProjectors.GetCount(), 1u);
    const GFXDevice::GFXProjector& added = pDevice->oInput.aProjectors[0];
    EXPECT_EQ(added.cColor.iRGBA, 0x2040607Fu);
    EXPECT_EQ(added.iBlendMode, 2);
    EXPECT_EQ(added.iMapType, ObjectProjectorAttributes::kMapKindTexture);
    EXPECT_EQ(added.pMap, Projector(projector).GetMap());
    EXPECT_FLOAT_EQ(added.fMaxClip, Projector(projector).GetClipMax());
    // The view: world to the projector's space.
    for (int i = 0; i < 16; ++i)
        EXPECT_EQ(added.mWorld.m[i], projector->GetTransform().GetGlobalToLocalMatrix().m[i]) << i;

    // A terrain box: the same rules without mask or scope, and not for projectors kept off terrain.
    pDevice->oInput.aProjectors.RemoveAll(false);
    EXPECT_TRUE(pRenderer->SetupProjectors(Box(Vector3(-1, -1, -21), Vector3(1, 1, -19))));
    EXPECT_FALSE(pRenderer->SetupProjectors(Box(Vector3(29, -1, -21), Vector3(31, 1, -19))));
    Projector(projector).SetReachFlag(ObjectProjectorAttributes::kFlagNoBoxPass, true);
    EXPECT_FALSE(pRenderer->SetupProjectors(Box(Vector3(-1, -1, -21), Vector3(1, 1, -19))));
}

}  // namespace
}  // namespace EngineCore
}  // namespace Velmora
