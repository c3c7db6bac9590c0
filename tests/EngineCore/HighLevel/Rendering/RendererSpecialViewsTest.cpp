// The special views on llvmpipe: the stereo modes' viewports, camera framing and restore, the
// interleaved stencil, the panorama and cube faces, a tile as the matching part of the whole
// picture, and pictures read into pixel buffers whole or assembled from tiles.
#include <gtest/gtest.h>

#include <cmath>
#include <cstring>
#include <functional>
#include <vector>

#include "EngineCore/HighLevel/Object/Object.h"
#include "EngineCore/HighLevel/Object/Transform.h"
#include "EngineCore/LowLevel/Graphics/Buffers/GFXPixelBuffer.h"
#include "tests/EngineCore/HighLevel/Rendering/RendererFixture.h"

namespace Velmora {
namespace EngineCore {
namespace {

const float kPi = 3.14159265f;
const u32 kViewBackground = 0x3060A0FFu;
const u32 kViewBlack = 0x000000FFu;

// What the last camera pass handed the device.
struct View {
    Matrix44 mProjection;
    Matrix44 mView;
    u16 iWidth;
    u16 iHeight;
};

::testing::AssertionResult SameMatrix(const Matrix44& a, const Matrix44& b) {
    for (int i = 0; i < 16; ++i)
        if (std::fabs(a.m[i] - b.m[i]) > 1e-4f)
            return ::testing::AssertionFailure() << "element " << i << ": " << a.m[i] << " for " << b.m[i];
    return ::testing::AssertionSuccess();
}

// The window position (0..1) of a view-space point under a projection.
Vector2 Project(const Matrix44& projection, const Vector3& p) {
    const float* m = projection.m;
    const float x = m[0] * p.x + m[4] * p.y + m[8] * p.z + m[12];
    const float y = m[1] * p.x + m[5] * p.y + m[9] * p.z + m[13];
    const float w = m[3] * p.x + m[7] * p.y + m[11] * p.z + m[15];
    return Vector2(0.5f * (x / w + 1.0f), 0.5f * (y / w + 1.0f));
}

class RendererSpecialViews : public RendererFixture {
protected:
    void SetUp() override {
        RendererFixture::SetUp();
        pScene->oBackgroundColor = GFXColor(kViewBackground);
        // A camera off the origin, turned, so that its own axes differ from the world's.
        MoveTo(pCamera, Vector3(1.0f, 2.0f, 3.0f));
        pCamera->GetTransform().SetRotation(Turn(0.0f, 1.0f, 0.0f, 0.6f), kParentSpace);
        SetViewport(0.1f, 0.2f, 0.6f, 0.7f);
    }
    static Quaternion Turn(float x, float y, float z, float angle) {
        Quaternion q;
        q.SetAxisAngle(Vector3(x, y, z), angle);
        return q;
    }
    void SetViewport(float x, float y, float w, float h) {
        pTarget->aViewport[0] = x, pTarget->aViewport[1] = y, pTarget->aViewport[2] = w, pTarget->aViewport[3] = h;
    }
    View Last() const {
        return {pDevice->oInput.mProjection, pDevice->oInput.mView, pDevice->nViewportWidth, pDevice->nViewportHeight};
    }
    // The view of an ordinary draw over the viewport after the camera was set up by prepare;
    // the camera and viewport are put back after it.
    View Reference(const float viewport[4], const std::function<void(ObjectCameraAttributes&, Transform&)>& prepare) {
        float savedViewport[4];
        std::memcpy(savedViewport, pTarget->aViewport, sizeof(savedViewport));
        ObjectCameraAttributes& camera = Camera(pCamera);
        const float aspect = camera.GetAspectRatioScale(), fov = camera.GetFieldOfView();
        const Vector3 translation = pCamera->GetTransform().GetTranslation();
        const Quaternion rotation = pCamera->GetTransform().GetRotation();
        SetViewport(viewport[0], viewport[1], viewport[2], viewport[3]);
        prepare(camera, pCamera->GetTransform());
        EXPECT_TRUE(pRenderer->Draw(pScene, true));
        const View view = Last();
        camera.SetAspectRatioScale(aspect);
        camera.SetFieldOfView(fov);
        camera.SetStereo(0.0f, 0.0f);
        camera.SetProjectionOffset(Vector2(0.0f, 0.0f));
        pCamera->GetTransform().SetTranslation(translation, kParentSpace);
        pCamera->GetTransform().SetRotation(rotation, kParentSpace);
        SetViewport(savedViewport[0], savedViewport[1], savedViewport[2], savedViewport[3]);
        return view;
    }
    // The camera, viewport and device as the setup left them.
    void ExpectRestored(float aspectScale) {
        const ObjectCameraAttributes& camera = Camera(pCamera);
        EXPECT_FLOAT_EQ(camera.GetAspectRatioScale(), aspectScale);
        EXPECT_EQ(camera.GetStereoEyeOffset(), 0.0f);
        EXPECT_EQ(camera.GetStereoConvergenceDistance(), 0.0f);
        EXPECT_EQ(camera.GetProjectionOffset().x, 0.0f);
        EXPECT_EQ(camera.GetProjectionOffset().y, 0.0f);
        const Vector3& t = pCamera->GetTransform().GetTranslation();
        EXPECT_NEAR(t.x, 1.0f, 1e-5f);
        EXPECT_NEAR(t.y, 2.0f, 1e-5f);
        EXPECT_NEAR(t.z, 3.0f, 1e-5f);
        const float viewport[4] = {0.1f, 0.2f, 0.6f, 0.7f};
        for (int i = 0; i < 4; ++i) EXPECT_EQ(pTarget->aViewport[i], viewport[i]) << i;
        EXPECT_EQ(pDevice->oInput.iOutputRoute, u8(GFXDevice::kOutputRouteNormal));
        EXPECT_EQ(pRenderer->GetStereoMode(), u32(Renderer::kStereoModeNone));
    }
    bool Stereo(Scene* scene, u8 mode, float separation = 0.1f, bool clear = true) {
        return pRenderer->DrawStereo(scene, separation, 3.0f, Vector2(0.1f, -0.2f), Vector4(1.0f, 0.2f, 0.1f, 0.0f),
                                     Vector2(1.0f, 0.8f), mode, clear);
    }
    // The stencil value of a pixel.
    static u8 ReadStencil(int x, int y) {
        GLubyte value = 0;
        glDriver.glPixelStorei(GL_PACK_ALIGNMENT, 1);
        glDriver.glReadPixels(x, y, 1, 1, GL_STENCIL_INDEX, GL_UNSIGNED_BYTE, &value);
        return value;
    }
};

TEST_F(RendererSpecialViews, EachStereoModeDrawsTheSecondEyeInItsViewportWithItsAspectAndRestores) {
    const float kKeep[4] = {0.1f, 0.2f, 0.6f, 0.7f};
    const struct {
        u8 iMode;
        float aSecond[4];
        float fAspect;
    } kCases[] = {
        {1, {0.5f, 0, 0.5f, 1}, 0.5f}, {2, {0, 0, 1, 0.5f}, 2.0f}, {3, {}, 1.0f},
        {4, {}, 1.0f},                 {5, {0.5f, 0, 0.5f, 1}, 1.0f}, {6, {0, 0, 1, 0.5f}, 1.0f},
    };
    Camera(pCamera).SetAspectRatioScale(1.5f);
    for (const auto& c : kCases) {
        SCOPED_TRACE(testing::Message() << "mode " << int(c.iMode));
        const float* viewport = c.aSecond[2] > 0.0f ? c.aSecond : kKeep;
        // The right eye: half the separation along the camera's own x axis, the offsets mirrored.
        const View want = Reference(viewport, [&](ObjectCameraAttributes& camera, Transform& transform) {
            camera.SetAspectRatioScale(1.5f * c.fAspect);
            camera.SetStereo(0.05f, 3.0f);
            camera.SetProjectionOffset(Vector2(-0.1f, 0.2f));
            transform.Translate(Vector3(0.05f, 0.0f, 0.0f), kLocalSpace);
        });
        ASSERT_TRUE(Stereo(pScene, c.iMode));
        const View got = Last();
        EXPECT_EQ(got.iWidth, want.iWidth);
        EXPECT_EQ(got.iHeight, want.iHeight);
        EXPECT_TRUE(SameMatrix(got.mProjection, want.mProjection));
        EXPECT_TRUE(SameMatrix(got.mView, want.mView));
        ExpectRestored(1.5f);
        // The lens warp back to its resting values.
        const ObjectCameraAttributes& camera = Camera(pCamera);
        EXPECT_EQ(camera.GetStereoWarpCoefficients().x, 0.0f);
        EXPECT_EQ(camera.GetStereoWarpScreenCenter().x, 0.5f);
        EXPECT_EQ(camera.GetStereoWarpLensCenter().y, 0.5f);
        EXPECT_EQ(camera.GetStereoWarpScaleIn().x, 0.0f);
        EXPECT_EQ(camera.GetStereoWarpScale().y, 0.0f);
    }
    // Mode 0 changes nothing: both eyes over the viewport with the camera's own framing.
    const View plain = Reference(kKeep, [](ObjectCameraAttributes& camera, Transform& transform) {
        camera.SetStereo(0.05f, 3.0f);
        camera.SetProjectionOffset(Vector2(-0.1f, 0.2f));
        transform.Translate(Vector3(0.05f, 0.0f, 0.0f), kLocalSpace);
    });
    ASSERT_TRUE(Stereo(pScene, 0));
    EXPECT_TRUE(SameMatrix(Last().mProjection, plain.mProjection));
    ExpectRestored(1.5f);
}

TEST_F(RendererSpecialViews, TheSecondEyeSitsHalfTheSeparationAlongTheCamerasOwnAxis) {
    // The first eye moves by -separation / 2, the second by +separation from there: the second
    // eye's view is the camera's own place moved by +separation / 2 along its x axis, with that
    // eye offset; either sign of the separation.
    const float kKeep[4] = {0.1f, 0.2f, 0.6f, 0.7f};
    for (const float separation : {0.1f, -0.1f}) {
        SCOPED_TRACE(separation);
        const View want = Reference(kKeep, [&](ObjectCameraAttributes& camera, Transform& transform) {
            camera.SetStereo(0.5f * separation, 3.0f);
            camera.SetProjectionOffset(Vector2(-0.1f, 0.2f));
            transform.Translate(Vector3(0.5f * separation, 0.0f, 0.0f), kLocalSpace);
        });
        ASSERT_TRUE(Stereo(pScene, 3, separation));
        EXPECT_TRUE(SameMatrix(Last().mView, want.mView));
        EXPECT_TRUE(SameMatrix(Last().mProjection, want.mProjection));
        ExpectRestored(1.0f);
    }
}

TEST_F(RendererSpecialViews, InterleavedModesClearTheWholeTargetAndMaskTheEyesByTheStencil) {
    SetViewport(0.0f, 0.0f, 0.5f, 0.5f);
    for (const u8 mode : {u8(3), u8(4)}) {
        SCOPED_TRACE(testing::Message() << "mode " << int(mode));
        Fill(0x10203040u);
        ASSERT_TRUE(Stereo(pScene, mode));
        // The scene's colour beyond the user's viewport too.
        EXPECT_EQ(ReadPixel(63, 31), kViewBackground);
        EXPECT_EQ(ReadPixel(0, 0), kViewBackground);
        // Rows (mode 3) or columns (mode 4) alternate between the eyes.
        for (int i = 0; i < 4; ++i) {
            const int x = mode == 4 ? i : 5, y = mode == 3 ? i : 5;
            EXPECT_NE(ReadStencil(x, y), ReadStencil(mode == 4 ? i + 1 : x, mode == 3 ? i + 1 : y)) << i;
            EXPECT_EQ(ReadStencil(x, y), ReadStencil(mode == 4 ? x : x + 1, mode == 3 ? y : y + 1)) << i;
        }
    }
    // Without a scene the target is cleared with the default colour and the stencil is not drawn.
    pRenderer->SetDefaultClearColor(GFXColor(0x405060FFu));
    Fill(0x10203040u);
    ASSERT_TRUE(Stereo(nullptr, 3));
    EXPECT_EQ(ReadPixel(63, 31), 0x405060FFu);
    EXPECT_EQ(ReadStencil(0, 0), ReadStencil(0, 1));
}

TEST_F(RendererSpecialViews, WithoutASceneBothEyesStillDrawInTheirViewports) {
    Fill(0x10203040u);
    SetViewport(0.1f, 0.2f, 0.6f, 0.7f);
    pRenderer->SetDefaultClearColor(GFXColor(0x405060FFu));
    ASSERT_TRUE(Stereo(nullptr, 1));
    // Both halves cleared: the left by the first eye, the right by the second.
    EXPECT_EQ(ReadPixel(0, 0), 0x405060FFu);
    EXPECT_EQ(ReadPixel(63, 31), 0x405060FFu);
    EXPECT_EQ(pDevice->nViewportWidth, 32);
    ExpectRestored(1.0f);
}

TEST_F(RendererSpecialViews, ACubeFaceOrAPanoramaQuarterLooksAlongItsTurn) {
    const float kWhole[4] = {0, 0, 1, 1};
    const Quaternion saved = pCamera->GetTransform().GetRotation();
    const float fov = Camera(pCamera).GetFieldOfView();
    // Face 4: the camera's own turn followed by pitch +90 degrees, a field of view of pi / 4.
    const View want = Reference(kWhole, [](ObjectCameraAttributes& camera, Transform& transform) {
        transform.Rotate(Turn(1, 0, 0, kPi / 2), kLocalSpace);
        camera.SetFieldOfView(kPi / 4);
    });
    ASSERT_TRUE(pRenderer->DrawCubeFace(pScene, 4, true));
    EXPECT_TRUE(SameMatrix(Last().mView, want.mView));
    EXPECT_TRUE(SameMatrix(Last().mProjection, want.mProjection));
    EXPECT_EQ(Last().iWidth, 64);
    const Quaternion& after = pCamera->GetTransform().GetRotation();
    EXPECT_NEAR(after.y, saved.y, 1e-6f);
    EXPECT_NEAR(after.w, saved.w, 1e-6f);
    EXPECT_EQ(Camera(pCamera).GetFieldOfView(), fov);
    ExpectRestored(1.0f);

    // The last quarter of the panorama: the heading turned by 270 degrees, in the right quarter,
    // the field of view from the surface's proportions.
    const float kQuarter[4] = {0.75f, 0, 0.25f, 1};
    const View last = Reference(kQuarter, [&](ObjectCameraAttributes& camera, Transform& transform) {
        transform.SetRotation(Turn(0, 1, 0, 1.5f * kPi), kParentSpace);
        transform.Rotate(saved, kLocalSpace);
        camera.SetFieldOfView(std::atan(4.0f * 32.0f / 64.0f));
    });
    ASSERT_TRUE(pRenderer->DrawPanoramic(pScene, true));
    EXPECT_TRUE(SameMatrix(Last().mView, last.mView));
    EXPECT_TRUE(SameMatrix(Last().mProjection, last.mProjection));
    EXPECT_EQ(Last().iWidth, 16);
    EXPECT_EQ(Camera(pCamera).GetFieldOfView(), fov);
    ExpectRestored(1.0f);
    // Without a camera there is nothing to turn.
    pScene->SetActiveCamera(nullptr);
    EXPECT_FALSE(pRenderer->DrawCubeFace(pScene, 1, true));
    EXPECT_FALSE(pRenderer->DrawPanoramic(pScene, true));
}

TEST_F(RendererSpecialViews, ATileShowsTheSamePartOfTheWholePicture) {
    const float kWhole[4] = {0, 0, 1, 1};
    const View whole = Reference(kWhole, [](ObjectCameraAttributes&, Transform&) {});
    ASSERT_TRUE(pRenderer->DrawTile(pScene, 0.25f, 0.5f, 0.75f, 1.0f, true));
    const View tile = Last();
    EXPECT_TRUE(SameMatrix(tile.mView, whole.mView));
    // Every point of the view lands, in the tile, where its place in the whole picture puts it.
    for (const Vector3& p : {Vector3(0.3f, 0.2f, 5.0f), Vector3(-1.0f, 0.7f, 4.0f), Vector3(0.0f, 0.0f, 2.0f)}) {
        const Vector2 a = Project(whole.mProjection, p), b = Project(tile.mProjection, p);
        EXPECT_NEAR(b.x, (a.x - 0.25f) / 0.5f, 1e-4f);
        EXPECT_NEAR(b.y, (a.y - 0.5f) / 0.5f, 1e-4f);
    }
    float x0, y0, x1, y1;
    Camera(pCamera).GetViewTile(x0, y0, x1, y1);
    EXPECT_EQ(x0, 0.0f);
    EXPECT_EQ(x1, 1.0f);
    EXPECT_EQ(pDevice->oInput.aTileOffset[0], 0.0f);
    EXPECT_EQ(pDevice->oInput.aTileScale[1], 1.0f);
    ExpectRestored(1.0f);
}

// The mask bands of each drawn view show where its tiles lie: a tenth of the view at each end.
class RendererPixelBuffer : public RendererSpecialViews {
protected:
    // Reads a width x height picture; its pixels packed red high, rows from the bottom.
    bool Read(u16 width, u16 height, std::vector<u32>& pixels, u32 extra = 0) {
        GFXPixelBuffer* buffer = nullptr;
        EXPECT_TRUE(GFXPixelBuffer::Create(u32(width) * height + extra, GFXPixelBuffer::kFormatRGBA, &buffer));
        std::memset(buffer->GetPixelData(), 0x77, buffer->GetPixelCount() * 4);
        const bool done = pRenderer->DrawToPixelBuffer(pScene, width, height, buffer);
        pixels.resize(size_t(width) * height);
        const u8* p = buffer->GetPixelData();
        for (size_t i = 0; i < pixels.size(); ++i, p += 4)
            pixels[i] = u32(p[0]) << 24 | u32(p[1]) << 16 | u32(p[2]) << 8 | p[3];
        buffer->Release();
        return done;
    }
    // Black where a band of the view of size pixels (starting at 0) covers coordinate i.
    static bool InBand(int i, int size) {
        const float centre = float(i % size) + 0.5f;
        return centre < 0.1f * size || centre > 0.9f * size;
    }
};

TEST_F(RendererPixelBuffer, ASizeWithinTheSurfaceIsDrawnOnceInTheCorner) {
    pRenderer->GetEffectManager()->SetMaskMode(RendererEffectManager::kMaskHorizontalBands);
    for (const auto& size : {std::make_pair(u16(64), u16(32)), std::make_pair(u16(40), u16(20))}) {
        std::vector<u32> pixels;
        ASSERT_TRUE(Read(size.first, size.second, pixels));
        for (int y = 0; y < size.second; ++y)
            for (int x = 0; x < size.first; ++x)
                ASSERT_EQ(pixels[size_t(y) * size.first + x], InBand(y, size.second) ? kViewBlack : kViewBackground)
                    << size.first << ": " << x << "," << y;
        ExpectRestored(1.0f);
    }
}

TEST_F(RendererPixelBuffer, ALargerUnevenSizeAssemblesItsTilesInPlace) {
    // 100 x 50 on the 64 x 32 surface: two tiles each way, the right and top ones cut.
    for (const u32 mode : {RendererEffectManager::kMaskHorizontalBands, RendererEffectManager::kMaskVerticalBands}) {
        SCOPED_TRACE(mode);
        pRenderer->GetEffectManager()->SetMaskMode(mode);
        std::vector<u32> pixels;
        ASSERT_TRUE(Read(100, 50, pixels));
        for (int y = 0; y < 50; ++y)
            for (int x = 0; x < 100; ++x) {
                const bool band = mode == RendererEffectManager::kMaskHorizontalBands ? InBand(y, 32) : InBand(x, 64);
                ASSERT_EQ(pixels[size_t(y) * 100 + x], band ? kViewBlack : kViewBackground) << x << "," << y;
            }
        ExpectRestored(1.0f);
        float x0, y0, x1, y1;
        Camera(pCamera).GetViewTile(x0, y0, x1, y1);
        EXPECT_EQ(y1, 1.0f);
    }
}

TEST_F(RendererPixelBuffer, ABufferShortOfThePictureIsRefused) {
    GFXPixelBuffer* buffer = nullptr;
    ASSERT_TRUE(GFXPixelBuffer::Create(64 * 32 - 1, GFXPixelBuffer::kFormatRGB, &buffer));
    std::memset(buffer->GetPixelData(), 0x77, buffer->GetPixelCount() * 3);
    EXPECT_FALSE(pRenderer->DrawToPixelBuffer(pScene, 64, 32, buffer));
    EXPECT_FALSE(pRenderer->DrawToPixelBuffer(pScene, 128, 64, buffer));
    EXPECT_FALSE(pRenderer->DrawToPixelBuffer(pScene, 8, 8, nullptr));
    for (u32 i = 0; i < buffer->GetPixelCount() * 3; ++i) ASSERT_EQ(buffer->GetPixelData()[i], 0x77) << i;
    buffer->Release();
    // One pixel more than the picture is enough.
    std::vector<u32> pixels;
    EXPECT_TRUE(Read(30, 10, pixels, 1));
    EXPECT_EQ(pixels[0], kViewBackground);
}

}  // namespace
}  // namespace EngineCore
}  // namespace Velmora
