// The shadow pass of a camera on Mesa's llvmpipe: what the display lists hand the shadow manager,
// the checks before anything is drawn, the shadow frustum, the light filter, the device state put
// back, and the shadow sources with their clip rectangles, clip frustums and cube faces.
#include <gtest/gtest.h>

#include <cmath>

#include "EngineCore/HighLevel/Graphics/Textures/GFXRenderMap.h"
#include "EngineCore/HighLevel/Rendering/RendererShadowManager.h"
#include "tests/EngineCore/HighLevel/Rendering/RendererSceneFixture.h"

namespace Velmora {
namespace EngineCore {
namespace {

const float kShadowPassTolerance = 1e-4f;

void ExpectSamePlane(const Plane& actual, const Plane& expected) {
    EXPECT_NEAR(actual.a, expected.a, kShadowPassTolerance);
    EXPECT_NEAR(actual.b, expected.b, kShadowPassTolerance);
    EXPECT_NEAR(actual.c, expected.c, kShadowPassTolerance);
    EXPECT_NEAR(actual.d, expected.d, kShadowPassTolerance);
}

void ExpectSameVector(const Vector3& actual, const Vector3& expected) {
    EXPECT_NEAR(actual.x, expected.x, kShadowPassTolerance);
    EXPECT_NEAR(actual.y, expected.y, kShadowPassTolerance);
    EXPECT_NEAR(actual.z, expected.z, kShadowPassTolerance);
}

class RendererShadowPass : public RendererSceneFixture {
protected:
    void SetUp() override {
        RendererSceneFixture::SetUp();
        pShadows = pRenderer->GetShadowManager();
        ASSERT_NE(pShadows, nullptr);
        pScene->oShadowAmbientColor = GFXColor(0x404040FFu);
        pShadows->Reset();
    }
    // A caster and receiver in front of the camera and a directional light looking down.
    Object* AddPassObjects() {
        GFXMaterial* material = NewMaterial();
        material->SetDynLightingShadowReceiver(true);
        Object* shape = AddShape(Vector3(0.0f, 0.0f, -5.0f), nullptr, material);
        pShadows->AddShadowReceiver(shape);
        pShadows->AddShadowCaster(shape, 0xFFFF, false);
        Object* light = AddLight(ObjectLightAttributes::kTypeDirectional, Vector3(0.0f, 10.0f, 0.0f));
        pShadows->AddShadowLight(light);
        return light;
    }
    // The device state the pass must leave as it found it.
    struct DeviceState {
        Matrix44 mProjection, mView, mInverseView;
        float aViewport[4];
    };
    DeviceState Capture() const {
        DeviceState state;
        state.mProjection = pDevice->oInput.mProjection;
        state.mView = pDevice->oInput.mView;
        state.mInverseView = pDevice->oInput.mInverseView;
        for (int i = 0; i < 4; ++i) state.aViewport[i] = pTarget->aViewport[i];
        return state;
    }
    void ExpectUnchanged(const DeviceState& before) const {
        const DeviceState after = Capture();
        for (int i = 0; i < 16; ++i) {
            EXPECT_EQ(after.mProjection.m[i], before.mProjection.m[i]) << i;
            EXPECT_EQ(after.mView.m[i], before.mView.m[i]) << i;
            EXPECT_EQ(after.mInverseView.m[i], before.mInverseView.m[i]) << i;
        }
        for (int i = 0; i < 4; ++i) EXPECT_EQ(after.aViewport[i], before.aViewport[i]) << i;
    }
    // Device state that differs from the camera's, so that a pass that put back nothing shows.
    void SetOddDeviceState() {
        pTarget->aViewport[0] = 0.25f;
        pTarget->aViewport[2] = 0.5f;
        pDevice->oInput.mProjection.m[0] = 3.0f;
    }

    RendererShadowManager* pShadows = nullptr;
};

// With a white shadow colour nothing is computed: the method is not even chosen.
TEST_F(RendererShadowPass, AWhiteShadowColourOfAnyAlphaTouchesNothing) {
    AddPassObjects();
    SetOddDeviceState();
    for (const u32 alpha : {0x00u, 0x7Fu, 0xFFu}) {
        pScene->oShadowAmbientColor = GFXColor(0xFFFFFF00u | alpha);
        const DeviceState before = Capture();
        EXPECT_FALSE(pShadows->Draw(pCamera)) << alpha;
        ExpectUnchanged(before);
        EXPECT_EQ(pShadows->GetActiveShadowMapSize(), 0) << alpha;
        EXPECT_EQ(pShadows->GetCamera(), nullptr);
    }
    // Almost white is drawn.
    pScene->oShadowAmbientColor = GFXColor(0xFFFFFEFFu);
    pShadows->Draw(pCamera);
    EXPECT_EQ(pShadows->GetActiveShadowMapSize(), 1024);
    EXPECT_EQ(pShadows->GetCamera(), pCamera);
}

// A pass without a caster, a receiver or a light, or with shadows off, stops before the method.
TEST_F(RendererShadowPass, NeedsACasterAReceiverAndALight) {
    Object* shape = AddShape(Vector3(0.0f, 0.0f, -5.0f));
    Object* light = AddLight(ObjectLightAttributes::kTypeDirectional, Vector3(0.0f, 10.0f, 0.0f));
    pShadows->AddShadowReceiver(shape);
    pShadows->AddShadowLight(light);
    EXPECT_FALSE(pShadows->Draw(pCamera));
    EXPECT_EQ(pShadows->GetActiveShadowMapSize(), 0);
    pShadows->AddShadowCaster(shape, 1, false);
    pShadows->Enable(false);
    EXPECT_FALSE(pShadows->Draw(pCamera));
    EXPECT_EQ(pShadows->GetActiveShadowMapSize(), 0);
}

// The far plane moves in to the near clip plus the shadow distance, never past the far clip.
TEST_F(RendererShadowPass, PullsTheFarPlaneInToTheShadowDistance) {
    AddPassObjects();
    Camera(pCamera).SetNearDistance(1.0f);
    Camera(pCamera).SetFarDistance(100.0f);
    ASSERT_TRUE(pRenderer->SetupCamera(pCamera, nullptr, nullptr));
    struct Case {
        float fMaxDistance;
        float fFarPlane;
    };
    for (const Case& c : {Case{50.0f, 51.0f}, Case{99.0f, 100.0f}, Case{500.0f, 100.0f}}) {
        SCOPED_TRACE(c.fMaxDistance);
        pShadows->SetMaxShadowDistance(c.fMaxDistance);
        pShadows->Draw(pCamera);
        // The camera at the origin looks down -Z: the plane keeps z above -far.
        ExpectSamePlane(pShadows->GetShadowFrustum().GetPlane(Frustum::kPlaneFar),
                        Plane(0.0f, 0.0f, 1.0f, c.fFarPlane));
        ExpectSameVector(pShadows->GetCameraDirection(), Vector3(0.0f, 0.0f, -1.0f));
        for (unsigned i = 0; i < Frustum::kPlaneCount; ++i)
            if (i != Frustum::kPlaneFar)
                ExpectSamePlane(pShadows->GetShadowFrustum().GetPlane(i), pShadows->GetViewFrustum().GetPlane(i));
    }
    // The camera's own far plane, taken from its projection, is there within rounding.
    EXPECT_NEAR(pShadows->GetViewFrustum().GetPlane(Frustum::kPlaneFar).d, 100.0f, 1e-3f);
}

// Lights whose clip rectangle lies off the screen are dropped, the others keep their order; with
// none left the pass ends there with the device state put back.
TEST_F(RendererShadowPass, DropsTheLightsClippedOffTheScreen) {
    AddPassObjects();
    const float rects[][4] = {{1.0f, -1.0f, 2.0f, 1.0f},
                              {-1.0f, 1.0f, 1.0f, 2.0f},
                              {-2.0f, -1.0f, -1.0f, 1.0f},
                              {-1.0f, -2.0f, 1.0f, -1.0f},
                              {0.99f, 0.99f, 2.0f, 2.0f}};
    std::vector<Object*> lights;
    for (const auto& rect : rects) {
        lights.push_back(AddLight(ObjectLightAttributes::kTypeDirectional, Vector3(0.0f, 10.0f, 0.0f)));
        Light(lights.back()).SetShadowClipRect(rect[0], rect[1], rect[2], rect[3]);
        pShadows->AddShadowLight(lights.back());
    }
    pShadows->Draw(pCamera);
    ASSERT_EQ(pShadows->GetLights().GetCount(), 2u);
    EXPECT_NE(pShadows->GetLights()[0], lights[4]);
    EXPECT_EQ(pShadows->GetLights()[1], lights[4]);

    pShadows->Reset();
    Object* shape = AddShape(Vector3(0.0f, 0.0f, -5.0f));
    pShadows->AddShadowReceiver(shape);
    pShadows->AddShadowCaster(shape, 1, false);
    pShadows->AddShadowLight(lights[0]);
    SetOddDeviceState();
    const DeviceState before = Capture();
    EXPECT_FALSE(pShadows->Draw(pCamera));
    EXPECT_EQ(pShadows->GetLights().GetCount(), 0u);
    ExpectUnchanged(before);
}

// The directional source is prepared and its maps drawn, with the device state put back.
TEST_F(RendererShadowPass, FillsADirectionalSourceWithItsClipRectangleAndFrustum) {
    Object* light = AddPassObjects();
    light->GetTransform().SetRotation(Quaternion().SetAngles(-1.5707963f, 0.0f, 0.0f), kGlobalSpace);
    light->Update(true);
    SetOddDeviceState();
    pTarget->aViewport[0] = 0.0f;
    pTarget->aViewport[2] = 1.0f;
    const DeviceState before = Capture();
    EXPECT_TRUE(pShadows->Draw(pCamera));
    ExpectUnchanged(before);
    EXPECT_EQ(pShadows->GetPreparedSourceCount(), 1u);
    ASSERT_GE(pShadows->GetSources().GetCount(), 6u);
    const RendererShadowManager::ShadowSource& source = pShadows->GetSources()[0];
    EXPECT_EQ(source.pLight, light);
    EXPECT_EQ(source.iKind, RendererShadowManager::ShadowSource::kKindDirectional);
    EXPECT_GE(source.iMapCount, 1);
    EXPECT_EQ(source.aBufferIndices[0], 0u);
    const Vector3 z = light->GetTransform().GetZAxis(kGlobalSpace);
    ExpectSameVector(source.vDirection, Vector3(-z.x, -z.y, -z.z));
    ExpectSameVector(source.vPosition, Vector3(0.0f, 10.0f, 0.0f));
    // The camera's view is the world's: the view-space direction is the direction.
    ExpectSameVector(source.vViewSpaceDirection, source.vDirection);
    // The full screen narrows nothing.
    for (unsigned i = 0; i < Frustum::kPlaneCount; ++i)
        ExpectSamePlane(source.oClipFrustum.GetPlane(i), pShadows->GetShadowFrustum().GetPlane(i));

    // The right half of the screen: the left plane turns to pass through the view axis.
    Light(light).SetShadowClipRect(0.0f, -1.0f, 1.0f, 1.0f);
    pShadows->Draw(pCamera);
    const Frustum& half = pShadows->GetSources()[0].oClipFrustum;
    ExpectSamePlane(half.GetPlane(Frustum::kPlaneLeft), Plane(1.0f, 0.0f, 0.0f, 0.0f));
    ExpectSamePlane(half.GetPlane(Frustum::kPlaneRight), pShadows->GetShadowFrustum().GetPlane(Frustum::kPlaneRight));

    // The stored rectangle follows the display rotation.
    pDevice->oInput.iViewportRotation = 90;
    Light(light).SetShadowClipRect(-1.0f, -0.5f, 1.0f, 0.5f);
    pShadows->Draw(pCamera);
    const float* rect = pShadows->GetSources()[0].aClipRect;
    EXPECT_FLOAT_EQ(rect[0], -0.5f);
    EXPECT_FLOAT_EQ(rect[1], -1.0f);
    EXPECT_FLOAT_EQ(rect[2], 0.5f);
    EXPECT_FLOAT_EQ(rect[3], 1.0f);
    pDevice->oInput.iViewportRotation = 0;
}

TEST(RendererShadowSources, TurnsTheClipRectangleWithTheDisplay) {
    struct Case {
        s16 iRotation;
        float aExpected[4];
    };
    // The rectangle (-1, -0.5, 0.25, 0.75).
    const Case cases[] = {
        {0, {-1.0f, -0.5f, 0.25f, 0.75f}},   {45, {-1.0f, -0.5f, 0.25f, 0.75f}},   {90, {-0.5f, -0.25f, 0.75f, 1.0f}},
        {450, {-0.5f, -0.25f, 0.75f, 1.0f}}, {-270, {-0.5f, -0.25f, 0.75f, 1.0f}}, {180, {-0.25f, -0.75f, 1.0f, 0.5f}},
        {540, {-0.25f, -0.75f, 1.0f, 0.5f}}, {-180, {-0.25f, -0.75f, 1.0f, 0.5f}}, {270, {-0.75f, -1.0f, 0.5f, 0.25f}},
        {-90, {-0.75f, -1.0f, 0.5f, 0.25f}}, {-450, {-0.75f, -1.0f, 0.5f, 0.25f}}, {360, {-1.0f, -0.5f, 0.25f, 0.75f}},
    };
    const float rect[4] = {-1.0f, -0.5f, 0.25f, 0.75f};
    for (const Case& c : cases) {
        float out[4];
        RendererShadowManager::RotateClipRect(rect, c.iRotation, out);
        for (int i = 0; i < 4; ++i) EXPECT_FLOAT_EQ(out[i], c.aExpected[i]) << c.iRotation << " " << i;
    }
}

// The six faces of a point light look down the six axes of the light's own frame, each face's
// direction its negated Z axis.
TEST(RendererShadowSources, TurnsAPointLightIntoSixCubeFaces) {
    Quaternion rotations[6];
    Vector3 directions[6];
    RendererShadowManager::ComputePointLightFaces(Quaternion(), rotations, directions);
    const Vector3 expected[6] = {Vector3(0, 0, -1), Vector3(1, 0, 0),  Vector3(0, 0, 1),
                                 Vector3(-1, 0, 0), Vector3(0, -1, 0), Vector3(0, 1, 0)};
    for (int face = 0; face < 6; ++face) {
        SCOPED_TRACE(face);
        ExpectSameVector(directions[face], expected[face]);
    }
    EXPECT_EQ(rotations[0], Quaternion());

    // A turned light turns its faces with it.
    const Quaternion turn = Quaternion().SetAngles(0.3f, -0.7f, 1.1f);
    RendererShadowManager::ComputePointLightFaces(turn, rotations, directions);
    EXPECT_EQ(rotations[0], turn);
    for (int face = 0; face < 6; ++face) {
        SCOPED_TRACE(face);
        ExpectSameVector(directions[face], Transform::RotateVector(turn, expected[face]));
        const Vector3 z = Transform::RotateVector(rotations[face], Vector3(0, 0, 1));
        ExpectSameVector(directions[face], Vector3(-z.x, -z.y, -z.z));
    }
}

// The main form hands over the shapes whose materials cast or receive dynamic shadows (casters
// also out of view, unless they ask not to) and, in both forms, the lights that cast them.
TEST_F(RendererShadowPass, TheDisplayListsHandOverCastersReceiversAndLights) {
    GFXMaterial* both = NewMaterial();
    both->SetDynLightingShadowCaster(true);
    both->SetDynLightingShadowReceiver(true);
    GFXMaterial* plain = NewMaterial();
    Object* inView = AddShape(Vector3(0.0f, 0.0f, -5.0f), nullptr, both);
    Object* behind = AddShape(Vector3(0.0f, 0.0f, 5.0f), nullptr, both);
    Object* behindIgnored = AddShape(Vector3(0.0f, 0.0f, 6.0f), nullptr, both);
    Instance(behindIgnored).SetMeshOptions(GFXMeshInstance::kMeshOptionIgnoreShadowsWhenOutOfFrustum);
    Object* invisible = AddShape(Vector3(0.0f, 0.0f, -6.0f), nullptr, both);
    Instance(invisible).SetOpacity(0);
    AddShape(Vector3(0.0f, 0.0f, -7.0f), nullptr, plain);
    Instance(inView).SetLightMask(0x00F0);
    Object* caster = AddLight(ObjectLightAttributes::kTypeDirectional, Vector3(0.0f, 10.0f, 0.0f));
    Light(caster).SetFlags(Light(caster).GetFlags() | ObjectLightAttributes::kFlagCastsShadows);
    AddLight(ObjectLightAttributes::kTypeDirectional, Vector3(0.0f, 10.0f, 0.0f));

    ASSERT_TRUE(pRenderer->SetupDisplayLists(pCamera, true));
    ASSERT_EQ(pShadows->GetReceivers().GetCount(), 1u);
    EXPECT_EQ(pShadows->GetReceivers()[0], inView);
    ASSERT_EQ(pShadows->GetCasters().GetCount(), 2u);
    EXPECT_EQ(pShadows->GetCasters()[0].pObject, inView);
    EXPECT_EQ(pShadows->GetCasters()[0].iLightMask, 0x00F0);
    EXPECT_FALSE(pShadows->GetCasters()[0].bTerrain);
    EXPECT_EQ(pShadows->GetCasters()[1].pObject, behind);
    ASSERT_EQ(pShadows->GetLights().GetCount(), 1u);
    EXPECT_EQ(pShadows->GetLights()[0], caster);

    pShadows->Reset();
    ASSERT_TRUE(pRenderer->SetupDisplayLists(pCamera, false));
    EXPECT_EQ(pShadows->GetReceivers().GetCount() + pShadows->GetCasters().GetCount(), 0u);
    EXPECT_EQ(pShadows->GetLights().GetCount(), 1u);
}

// The main camera pass starts the manager's lists afresh with the scene's settings; a render-map
// camera's pass leaves the manager alone.
TEST_F(RendererShadowPass, TheCameraPassCopiesTheSceneSettings) {
    pScene->fDynamicShadowsMaxDistance = 120.0f;
    pScene->fDynamicShadowsFadeDistance = 80.0f;
    pScene->fDynamicShadowCastersMinScreenSize = 0.1f;
    pScene->iShadowNormalAttenuation = 1;
    Object* stale = AddShape(Vector3(0.0f, 0.0f, 50.0f));
    pShadows->AddShadowReceiver(stale);
    ASSERT_TRUE(pRenderer->Draw(pCamera, nullptr, nullptr));
    EXPECT_FLOAT_EQ(pShadows->GetMaxShadowDistance(), 120.0f);
    EXPECT_FLOAT_EQ(pShadows->GetShadowFadeDistance(), 80.0f);
    EXPECT_FLOAT_EQ(pShadows->GetMinCasterScreenSize(), 0.1f);
    EXPECT_TRUE(pShadows->IsNormalAttenuation());
    EXPECT_EQ(pShadows->GetReceivers().GetCount(), 0u);

    GFXRenderMap* map = nullptr;
    ASSERT_TRUE(GFXRenderMap::Create(&map));
    Object* mapCamera = AddObjectAt(Object::kTypeCamera, Vector3(0.0f, 0.0f, 0.0f), Object::kFlagVisible);
    Camera(mapCamera).SetRenderMap(map);
    map->Release();
    pScene->fDynamicShadowsMaxDistance = 5.0f;
    pScene->iShadowNormalAttenuation = 0;
    pShadows->AddShadowReceiver(stale);
    ASSERT_TRUE(pRenderer->Draw(mapCamera, nullptr, nullptr));
    EXPECT_FLOAT_EQ(pShadows->GetMaxShadowDistance(), 120.0f);
    EXPECT_TRUE(pShadows->IsNormalAttenuation());
    EXPECT_EQ(pShadows->GetReceivers().GetCount(), 1u);
}

}  // namespace
}  // namespace EngineCore
}  // namespace Velmora
