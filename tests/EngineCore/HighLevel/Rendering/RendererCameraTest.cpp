// The camera pass on Mesa's llvmpipe: the aspect and rotation the camera's matrices are computed
// for, the oblique near plane of a clip plane, the frustum, the fog handed to the device, and the
// stencil test of interleaved stereo views.
#include <gtest/gtest.h>

#include "EngineCore/HighLevel/Graphics/Textures/GFXRenderMap.h"
#include "tests/EngineCore/HighLevel/Rendering/RendererFixture.h"

namespace Velmora {
namespace EngineCore {
namespace {

typedef GFXDeviceContext Context;

void ExpectSameMatrix(const Matrix44& actual, const Matrix44& expected) {
    for (int i = 0; i < 16; ++i) EXPECT_FLOAT_EQ(actual.m[i], expected.m[i]) << i;
}

class RendererCamera : public RendererFixture {
protected:
    void SetUp() override {
        RendererFixture::SetUp();
        // The frame stores the scene the camera pass reads.
        ASSERT_TRUE(pRenderer->Draw(pScene, true));
    }
    // Gives the camera a render map, which draws it in the reduced form.
    void GiveRenderMap(Object* camera) {
        ASSERT_TRUE(GFXRenderMap::Create(&pMap));
        Camera(camera).SetRenderMap(pMap);
        pMap->Release();
    }
    GFXRenderMap* pMap = nullptr;
};

// The 64 x 32 target: the aspect is the viewport's height over its width in pixels, divided by the
// pixel aspect; the rotation follows the device's, except while drawing into a texture or a render
// map, and a reflection drawn into a texture turns a quarter turn the other way.
TEST_F(RendererCamera, ComputesTheMatricesForTheViewportAspectAndRotation) {
    struct Case {
        float fViewportWidth;
        float fPixelAspect;
        s16 iDeviceRotation;
        bool bIntoTexture;
        bool bRenderMap;
        bool bReflection;
        bool bRefraction;
        float fAspect;
        s16 iRotation;
    };
    const Case cases[] = {
        {1.0f, 1.0f, 0, false, false, false, false, 0.5f, 0},
        {0.5f, 1.0f, 90, false, false, false, false, 1.0f, 90},
        {0.5f, 2.0f, 180, false, false, false, false, 0.5f, 180},
        {1.0f, 1.0f, 90, true, false, false, false, 0.5f, 0},
        {1.0f, 1.0f, 90, false, true, false, false, 0.5f, 0},
        {1.0f, 1.0f, 90, true, true, true, false, 0.5f, -90},
        {1.0f, 1.0f, -90, true, false, true, false, 0.5f, 90},
        {1.0f, 1.0f, 180, true, false, true, false, 0.5f, 180},
        {1.0f, 1.0f, 90, false, false, true, false, 0.5f, 90},
        {1.0f, 1.0f, 90, true, true, false, true, 0.5f, 90},
    };
    int row = 0;
    for (const Case& c : cases) {
        Object* camera = AddObjectAt(Object::kTypeCamera, Vector3(0.0f, 0.0f, 0.0f), Object::kFlagVisible);
        if (c.bRenderMap) GiveRenderMap(camera);
        pTarget->aViewport[2] = c.fViewportWidth;
        pDevice->oInternal.fPixelAspectRatio = c.fPixelAspect;
        pDevice->oInput.iViewportRotation = c.iDeviceRotation;
        pDevice->oResources.hActiveRenderToTexture = c.bIntoTexture ? 1 : 0;
        pRenderer->bDrawingReflection = c.bReflection;
        pRenderer->bDrawingRefraction = c.bRefraction;
        EXPECT_TRUE(pRenderer->SetupCamera(camera, nullptr, nullptr)) << row;
        pDevice->oResources.hActiveRenderToTexture = 0;
        EXPECT_FLOAT_EQ(Camera(camera).GetAspectRatio(), c.fAspect) << row;
        EXPECT_EQ(Camera(camera).GetScreenRotation(), c.iRotation) << row;
        ++row;
    }
}

TEST_F(RendererCamera, HandsTheDeviceTheViewAndAnObliqueProjectionForAClipPlane) {
    const Plane clip(0.0f, 0.6f, -0.8f, -3.0f);
    const Plane second(0.0f, 0.0f, 1.0f, 50.0f);
    ASSERT_TRUE(pRenderer->SetupCamera(pCamera, nullptr, nullptr));
    const ObjectCameraAttributes& camera = Camera(pCamera);
    ExpectSameMatrix(pDevice->oInput.mView, camera.GetView());
    ExpectSameMatrix(pDevice->oInput.mProjection, camera.GetProjection());
    for (unsigned i = 0; i < Frustum::kPlaneCount; ++i) {
        EXPECT_EQ(pRenderer->GetFrustum().GetPlane(i).a, camera.GetFrustum().GetPlane(i).a) << i;
        EXPECT_EQ(pRenderer->GetFrustum().GetPlane(i).d, camera.GetFrustum().GetPlane(i).d) << i;
    }

    // The clip plane becomes the near plane; drawing into textures mirrors row 2, column 3.
    for (const u8 flip : {0, 1}) {
        pDevice->oDraw.bVerticalFlip = flip;
        ASSERT_TRUE(pRenderer->SetupCamera(pCamera, &clip, &second));
        Matrix44 oblique;
        oblique.CreateOblique(camera.GetViewProjection(), clip, false);
        if (flip) oblique.m[6] = -oblique.m[6];
        ExpectSameMatrix(pDevice->oInput.mProjection, oblique * camera.GetProjection());
        const Frustum& frustum = pRenderer->GetFrustum();
        EXPECT_EQ(frustum.GetPlane(Frustum::kPlaneNear).d, clip.d);
        EXPECT_EQ(frustum.GetPlane(Frustum::kPlaneNear).b, clip.b);
        EXPECT_EQ(frustum.GetPlane(Frustum::kPlaneFar).d, second.d);
        EXPECT_EQ(frustum.GetPlane(Frustum::kPlaneLeft).a, camera.GetFrustum().GetPlane(Frustum::kPlaneLeft).a);
    }
    pDevice->oDraw.bVerticalFlip = 0;
}

TEST_F(RendererCamera, HandsTheSceneFogToTheDeviceUnlessItIsSetAlready) {
    pScene->fFogDensity = 0.25f;
    pScene->oFogColor = GFXColor(0x112233FFu);
    pScene->iFogFlags = 0x5;
    pScene->fHeightFogLevel = 7.0f;
    pScene->fHeightFogDensityFactor = 3.0f;
    pScene->fDistanceFogStart = 12.0f;
    Camera(pCamera).SetNearDistance(0.5f);
    Camera(pCamera).SetFarDistance(400.0f);
    ASSERT_TRUE(pRenderer->Draw(pCamera, nullptr, nullptr));
    EXPECT_FLOAT_EQ(pDevice->oDraw.fFogDensity, 0.25f);
    EXPECT_EQ(pDevice->oDraw.cFogColor.iRGBA, 0x112233FFu);
    EXPECT_FLOAT_EQ(pDevice->oDraw.aFogParams[0], 0.5f);
    EXPECT_FLOAT_EQ(pDevice->oDraw.aFogParams[1], 400.0f);
    EXPECT_FLOAT_EQ(pDevice->oStageInput.fHeightFogReference, 7.0f);
    EXPECT_FLOAT_EQ(pDevice->oStageInput.fHeightFogDensity, 3.0f);
    EXPECT_FLOAT_EQ(pDevice->oStageInput.fDistanceFogOffset, 12.0f);
    EXPECT_TRUE(pRenderer->bDistanceFog);
    EXPECT_FALSE(pRenderer->bHeightFog);
    EXPECT_TRUE(pRenderer->bCombinedFog);
    EXPECT_FLOAT_EQ(pRenderer->fHeightFogLevel, 7.0f);

    // A reflection view that set the fog itself keeps it, and the renderer's copies too.
    pScene->fFogDensity = 0.75f;
    pScene->iFogFlags = 0x2;
    pRenderer->bFogAlreadySet = true;
    ASSERT_TRUE(pRenderer->Draw(pCamera, nullptr, nullptr));
    EXPECT_FLOAT_EQ(pDevice->oDraw.fFogDensity, 0.25f);
    EXPECT_FALSE(pRenderer->bHeightFog);
    // The next frame starts with a clean fog block.
    ASSERT_TRUE(pRenderer->Draw(pScene, true));
    EXPECT_FALSE(pRenderer->bFogAlreadySet);
    EXPECT_FLOAT_EQ(pDevice->oDraw.fFogDensity, 0.75f);
    EXPECT_TRUE(pRenderer->bHeightFog);
}

// Each eye of an interleaved stereo view passes the stencil test only where the stencil holds its
// value: 0 for the first view, 1 for the second. A render-map camera leaves the stencil alone.
TEST_F(RendererCamera, InterleavedStereoViewsTestTheStencilInTheMainFormOnly) {
    Context* context = Context::GetCurrent();
    ASSERT_NE(context, nullptr);
    struct Case {
        u32 iStereoMode;
        GFXDevice::OutputRoute eRoute;
        bool bRenderMap;
        u32 iTest;
        s32 iReference;
    };
    const Case cases[] = {
        {Renderer::kStereoModeRowInterleaved, GFXDevice::kOutputRouteFirstView, false, 1, 0},
        {Renderer::kStereoModeColumnInterleaved, GFXDevice::kOutputRouteSecondView, false, 1, 1},
        {Renderer::kStereoModeRowInterleaved, GFXDevice::kOutputRouteSecondView, true, 0, 0},
        {Renderer::kStereoModeNone, GFXDevice::kOutputRouteSecondView, false, 0, 0},
        {5, GFXDevice::kOutputRouteSecondView, false, 0, 0},
    };
    int row = 0;
    for (const Case& c : cases) {
        Object* camera = AddObjectAt(Object::kTypeCamera, Vector3(0.0f, 0.0f, 0.0f), Object::kFlagVisible);
        if (c.bRenderMap) GiveRenderMap(camera);
        context->Reset();
        pRenderer->SetStereoMode(c.iStereoMode);
        pDevice->SetOutputRoute(c.eRoute);
        ASSERT_TRUE(pRenderer->Draw(camera, nullptr, nullptr)) << row;
        EXPECT_EQ(context->oDesired.bStencilTest, c.iTest) << row;
        if (c.iTest) {
            EXPECT_EQ(context->oDesired.eStencilFunc, u32(Context::kCompareEqual)) << row;
            EXPECT_EQ(context->oDesired.iStencilRef, c.iReference) << row;
            EXPECT_EQ(context->oDesired.iStencilReadMask, 1u) << row;
            EXPECT_EQ(context->oDesired.eStencilFail, u32(Context::kStencilKeep)) << row;
            EXPECT_EQ(context->oDesired.eStencilDepthFail, u32(Context::kStencilKeep)) << row;
            EXPECT_EQ(context->oDesired.eStencilPass, u32(Context::kStencilKeep)) << row;
        }
        ++row;
    }
    pRenderer->SetStereoMode(Renderer::kStereoModeNone);
    pDevice->SetOutputRoute(GFXDevice::kOutputRouteNormal);
}

}  // namespace
}  // namespace EngineCore
}  // namespace Velmora
