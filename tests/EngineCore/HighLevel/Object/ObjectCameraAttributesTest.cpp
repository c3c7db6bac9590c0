/*
 * Checks an object's camera block: its defaults, the projection, view and frustum it builds, its
 * screen-size estimate and its copying. The fixture makes a new camera object for each test; a
 * test sets lens values, calls ComputeMatrices and reads the results back. Expected projections
 * come from Window, Multiply and ScreenRotation in double precision, so the camera's matrices are
 * compared with a separate calculation. Lens changes take effect at the next ComputeMatrices,
 * while a move of the object can also reach the view through Object::Update.
 */
#include <gtest/gtest.h>

#include <cmath>
#include <cstring>

#include "EngineCore/HighLevel/Object/ObjectCameraAttributes.h"
#include "EngineCore/HighLevel/Object/ObjectFactory.h"
#include "tests/support/KernelTestFixture.h"

using namespace Velmora::EngineCore;

namespace {

// Reference perspective from the view window at the near plane, column-major (element (r, c) at
// [4c + r]), depth -1..1.
struct Ref {
    double m[16];
};

// The edges l, r, b and t lie on the near plane; m[8] and m[9] are 0 when the window is centred.
// With m[11] = -1, clip w is -z, so a point at z = -n gets clip z = -n over w = n, depth -1, and a
// point at z = -f gets depth 1. The three differences are divisors, so l and r, b and t, and n and
// f must differ.
Ref Window(double l, double r, double b, double t, double n, double f) {
    Ref p = {};
    p.m[0] = 2 * n / (r - l);
    p.m[8] = (r + l) / (r - l);
    p.m[5] = 2 * n / (t - b);
    p.m[9] = (t + b) / (t - b);
    p.m[10] = -(f + n) / (f - n);
    p.m[14] = -2 * f * n / (f - n);
    p.m[11] = -1;
    return p;
}

// Computes a * b, so b acts on a vector first and a works on its result. The tests put clip-space
// changes on the left for that reason.
Ref Multiply(const Ref& a, const Ref& b) {
    Ref out = {};
    for (int r = 0; r < 4; ++r)
        for (int c = 0; c < 4; ++c)
            for (int k = 0; k < 4; ++k) out.m[4 * c + r] += a.m[4 * k + r] * b.m[4 * c + k];
    // The sums build up in place, which is why out starts zeroed.
    return out;
}

Ref Identity() {
    Ref i = {};
    i.m[0] = i.m[5] = i.m[10] = i.m[15] = 1;
    return i;
}

// Turning the display by +90 degrees takes clip-space X to -Y (and Y to X).
Ref ScreenRotation(int degrees) {
    // Starting from the identity leaves depth and w alone. At 90 degrees m[1] is -1 and m[4] is 1;
    // at 180 degrees X and Y are both negated.
    Ref R = Identity();
    const double a = degrees * 3.14159265358979 / 180.0;
    R.m[0] = std::cos(a);
    R.m[1] = -std::sin(a);
    R.m[4] = std::sin(a);
    R.m[5] = std::cos(a);
    return R;
}

// The tolerance grows with the expected value: 1e-4 where 0 is expected, about 3e-4 where 2 is.
// The element number in a failure is the column-major index, so element 8 is row 0, column 2.
void ExpectNear(const Matrix44& actual, const Ref& expected, const char* what) {
    for (int i = 0; i < 16; ++i) {
        EXPECT_NEAR(actual.m[i], expected.m[i], 1e-4 * (1 + std::fabs(expected.m[i]))) << what << " element " << i;
    }
}

class ObjectCameraAttributesTest : public KernelTestFixture {
protected:
    // The base fixture goes first, because the object factory is reached through the Kernel
    // instance.
    void SetUp() override {
        KernelTestFixture::SetUp();
        pObject = Kernel::GetInstance()->GetObjectFactory()->CreateObject(Object::kTypeCamera, 0);
        ASSERT_NE(pObject, nullptr);
        pCamera = static_cast<ObjectCameraAttributes*>(pObject->GetAttributes(Object::kTypeCamera));
        ASSERT_NE(pCamera, nullptr);
    }
    void TearDown() override {
        // gtest runs TearDown even after a failed assertion in SetUp, so pObject may still be
        // null. The object is released before the base fixture is torn down.
        if (pObject) pObject->Release();
        KernelTestFixture::TearDown();
    }
    Object* pObject = nullptr;
    // Obtained from pObject and not released on its own; it is usable only as long as the object
    // keeps its camera block.
    ObjectCameraAttributes* pCamera = nullptr;
};

TEST_F(ObjectCameraAttributesTest, CreatedByTheObjectWithItsDefaults) {
    EXPECT_EQ(pObject->GetType(), static_cast<u32>(Object::kTypeCamera));
    EXPECT_EQ(pCamera->GetObject(), pObject);
    // The value is 22 degrees in radians, and it is the half angle: the projection test takes the
    // window's half height as near * tan(fov).
    EXPECT_FLOAT_EQ(pCamera->GetFieldOfView(), 0.38397244f);
    EXPECT_FLOAT_EQ(pCamera->GetNearDistance(), 0.1f);
    EXPECT_FLOAT_EQ(pCamera->GetFarDistance(), 1000.0f);
    // Both dirty bits are set, so the first ComputeMatrices has everything to build.
    EXPECT_EQ(pCamera->GetDirtyFlags(), 3u);
    EXPECT_EQ(pCamera->GetScreenSizeFactor(), 2.0f);
    EXPECT_EQ(pCamera->fDepthBlurFocusRangeMax, 9999.0f);
    EXPECT_EQ(pCamera->fDistortionFrequency, 0.15f);
    Box box;
    EXPECT_TRUE(pCamera->ComputeBoundingBox(box));
    EXPECT_EQ(box.max.GetLength(), 0.0f);

    // pCamera must not be used from here on. The object itself survives with type 0 and is
    // released in TearDown.
    pObject->DestroyAttributes(Object::kTypeCamera, true);
    EXPECT_EQ(pObject->GetAttributes(Object::kTypeCamera), nullptr);
    EXPECT_EQ(pObject->GetType(), 0u);
}

// Each case runs through the same camera, and the expected window follows the order of choice
// being tested: a tile wins over stereo, and stereo over the plain window. Rotation is applied
// last, whichever window was chosen.
TEST_F(ObjectCameraAttributesTest, ProjectionMatchesTheViewWindow) {
    struct Case {
        const char* name;
        float aspect;
        s16 rotation;
        float scale;
        // Left, bottom, right and top as fractions of the full window; {0, 0, 1, 1} is the whole
        // of it. The tile {0.25, 0.5, 0.75, 1} spans -w/2 to w/2 across and 0 to h upward.
        float tile[4];
        float eye, convergence;
        float offset[2];
    };
    const Case cases[] = {
        {"plain", 0.75f, 0, 1.0f, {0, 0, 1, 1}, 0, 0, {0, 0}},
        {"aspect scale", 0.5f, 0, 1.5f, {0, 0, 1, 1}, 0, 0, {0, 0}},
        {"tile", 0.75f, 0, 1.0f, {0.25f, 0.5f, 0.75f, 1.0f}, 0, 0, {0, 0}},
        {"tile before stereo", 0.75f, 0, 1.0f, {0.0f, 0.0f, 0.5f, 0.5f}, 0.3f, 5.0f, {0.2f, 0}},
        {"stereo within convergence", 0.75f, 0, 1.0f, {0, 0, 1, 1}, 0.3f, 5.0f, {0, 0}},
        {"stereo beyond convergence", 0.75f, 0, 1.0f, {0, 0, 1, 1}, -0.3f, 0.05f, {0, 0}},
        {"stereo with offset", 0.75f, 0, 1.0f, {0, 0, 1, 1}, 0.3f, 5.0f, {0.1f, -0.2f}},
        {"offset without stereo", 0.75f, 0, 1.0f, {0, 0, 1, 1}, 0, 0, {0.1f, -0.2f}},
        {"rotation 90", 0.75f, 90, 1.0f, {0, 0, 1, 1}, 0, 0, {0, 0}},
        {"rotation -90", 0.75f, -90, 1.0f, {0, 0, 1, 1}, 0, 0, {0, 0}},
        {"rotation 180", 0.75f, 180, 1.0f, {0, 0, 1, 1}, 0, 0, {0, 0}},
        {"rotation 270 is ignored", 0.75f, 270, 1.0f, {0, 0, 1, 1}, 0, 0, {0, 0}},
        {"rotated tile", 0.6f, 90, 1.0f, {0.5f, 0.0f, 1.0f, 0.5f}, 0, 0, {0, 0}},
    };
    const double fov = 0.5, n = 0.5, f = 200;
    for (const Case& c : cases) {
        // All settings are written again for each case, since values from the previous case would
        // otherwise stay on the shared camera.
        pCamera->SetFieldOfView(static_cast<float>(fov));
        pCamera->SetNearDistance(static_cast<float>(n));
        pCamera->SetFarDistance(static_cast<float>(f));
        pCamera->SetAspectRatioScale(c.scale);
        pCamera->SetViewTile(c.tile[0], c.tile[1], c.tile[2], c.tile[3]);
        pCamera->SetStereo(c.eye, c.convergence);
        pCamera->SetProjectionOffset(Vector2(c.offset[0], c.offset[1]));
        pCamera->ComputeMatrices(c.aspect, c.rotation);
        EXPECT_EQ(pCamera->GetDirtyFlags(), 0u) << c.name;

        // Only 90 and -90 swap width and height. 270 is neither, so that case expects the same
        // matrix as the plain one.
        const bool quarter = c.rotation == 90 || c.rotation == -90;
        // The aspect is height over width, as w = h / r below shows. A quarter turn inverts it:
        // 0.75 becomes 1.3333.
        const double r = quarter ? 1.0 / c.aspect : c.aspect;
        for (int sky = 0; sky < 2; ++sky) {
            // The sky projection differs only in its far distance, twice the camera's: 400 instead
            // of 200 here.
            const double far = sky ? 2 * f : f;
            const double h = n * std::tan(fov);
            // With fov 0.5 and near 0.5, h is about 0.273, and aspect 0.75 gives w of about 0.364.
            // The "aspect scale" case reaches the same width through 1.5 * 0.5 = 0.75.
            const double w = h / (c.scale * r);
            const bool tiled = c.tile[0] != 0 || c.tile[1] != 0 || c.tile[2] != 1 || c.tile[3] != 1;
            Ref expected;
            if (tiled) {
                expected = Window(-w + 2 * w * c.tile[0], -w + 2 * w * c.tile[2], -h + 2 * h * c.tile[1],
                                  -h + 2 * h * c.tile[3], n, far);
            } else if (c.eye != 0) {
                // The eye shift is scaled from the convergence distance to the near plane: 0.3 *
                // 0.5 / 5 = 0.03. When the near plane lies beyond the convergence distance, as
                // with 0.5 against 0.05, the whole eye value is used.
                const double d = n > c.convergence ? c.eye : c.eye * n / c.convergence;
                expected = Window(-w - d, w - d, -h, h, n, far);
                Ref T = Identity();
                // Multiplied on the left, the translation adds offset * w to clip X, which is a
                // constant 0.1 after the divide. It belongs to the stereo branch alone, so the
                // offset cases with a tile or without stereo expect no shift.
                T.m[12] = c.offset[0];
                T.m[13] = c.offset[1];
                expected = Multiply(T, expected);
            } else {
                expected = Window(-w, w, -h, h, n, far);
            }
            if (quarter || c.rotation == 180) expected = Multiply(ScreenRotation(c.rotation), expected);
            ExpectNear(sky ? pCamera->GetSkyProjection() : pCamera->GetProjection(), expected, c.name);
        }
    }
}

TEST_F(ObjectCameraAttributesTest, QuarterTurnOfAFlatViewportGivesNoWidth) {
    // A quarter turn inverts the aspect, and 1 / 0 must not put an infinity into the matrix.
    // Element 4 receives the unrotated vertical scale, which has to stay finite.
    pCamera->ComputeMatrices(0.0f, 90);
    EXPECT_EQ(pCamera->GetProjection().m[1], 0.0f);  // rotated element 0
    EXPECT_EQ(pCamera->GetProjection().m[0], 0.0f);
    EXPECT_TRUE(std::isfinite(pCamera->GetProjection().m[4]));
}

TEST_F(ObjectCameraAttributesTest, ViewFollowsTheObjectTransform) {
    Quaternion q;
    q.SetAngles(0.3f, -0.7f, 1.1f);
    // Both are set before ComputeMatrices, which then has to build the view from the new
    // placement.
    pObject->GetTransform().SetTranslation(Vector3(3, -2, 5), kGlobalSpace);
    pObject->GetTransform().SetRotation(q, kGlobalSpace);
    pCamera->ComputeMatrices(1.0f, 0);

    // The view undoes the camera's world placement.
    Matrix44 world;
    // Built apart from the camera with the same translation and rotation, so it can serve as the
    // expected inverse view.
    world.CreateTransfo(Vector3(3, -2, 5), q);
    const Matrix44 product = pCamera->GetView() * world;
    ExpectNear(product, Identity(), "view * world");
    ExpectNear(pCamera->GetInverseView(), Ref{{world.m[0], world.m[1], world.m[2], world.m[3], world.m[4],
                                                world.m[5], world.m[6], world.m[7], world.m[8], world.m[9],
                                                world.m[10], world.m[11], world.m[12], world.m[13], world.m[14],
                                                world.m[15]}},
               "inverse view");
    ExpectNear(pCamera->GetViewProjection() * pCamera->GetInverseViewProjection(), Identity(), "vp inverse");

    // A point ahead of the camera (its -Z axis) is inside the frustum, one behind is not.
    const Vector3 ahead = world.TransformVector34(Vector3(0, 0, -10));
    // The camera is turned, so local points are carried through its world matrix. At 10 units a
    // sphere of radius 0.1 lies well between the default near and far distances of 0.1 and 1000.
    const Vector3 behind = world.TransformVector34(Vector3(0, 0, 10));
    EXPECT_EQ(pCamera->GetFrustum().Intersect(Sphere(ahead, 0.1f)), Frustum::kInside);
    EXPECT_EQ(pCamera->GetFrustum().Intersect(Sphere(behind, 0.1f)), Frustum::kOutside);

    // A move reaches the view through the object's update, without a new ComputeMatrices.
    pObject->GetTransform().SetTranslation(Vector3(0, 0, 0), kGlobalSpace);
    pObject->Update(false);
    world.CreateTransfo(Vector3(0, 0, 0), q);
    ExpectNear(pCamera->GetView() * world, Identity(), "after the move");
}

TEST_F(ObjectCameraAttributesTest, UnchangedSettingsRebuildNothing) {
    pCamera->ComputeMatrices(0.75f, 0);
    const Matrix44 projection = pCamera->GetProjection();
    // The step of 5e-7 is large enough to give a different float, yet it must count as no change.
    // The stored aspect therefore stays 0.75 and the projection is bit for bit the same.
    pCamera->ComputeMatrices(0.75f + 5e-7f, 0);
    EXPECT_EQ(pCamera->GetDirtyFlags(), 0u);
    EXPECT_EQ(pCamera->GetAspectRatio(), 0.75f);
    EXPECT_EQ(std::memcmp(&projection, &pCamera->GetProjection(), sizeof(projection)), 0);

    // The view still follows a move made without the object's update.
    pObject->GetTransform().SetTranslation(Vector3(0, 0, 4), kGlobalSpace);
    pCamera->ComputeMatrices(0.75f, 0);
    // With no rotation the view's translation is the negated position, so z = 4 gives -4.
    EXPECT_NEAR(pCamera->GetView().m[14], -4.0f, 1e-5f);
}

TEST_F(ObjectCameraAttributesTest, FrustumMarginsMoveSidesOutward) {
    pCamera->ComputeMatrices(1.0f, 0);
    Plane plain[Frustum::kPlaneCount];
    // The planes are copied by value, because the later rebuild changes the frustum they come
    // from.
    for (int i = 0; i < Frustum::kPlaneCount; ++i) plain[i] = pCamera->GetFrustum().GetPlane(i);

    // Margins apply at the next rebuild of the view-dependent data; zero and negative ones are ignored.
    pCamera->SetFrustumMargins(1.5f, 0.0f, 2.0f, -1.0f);
    pCamera->ComputeMatrices(1.0f, 0);
    EXPECT_EQ(pCamera->GetFrustum().GetPlane(Frustum::kPlaneLeft).d, plain[Frustum::kPlaneLeft].d);
    // Writing the same value back still marks the lens as changed, which forces the rebuild that
    // takes in the margins. Without it the planes would stay as they were, as the check above
    // shows.
    pCamera->SetFieldOfView(pCamera->GetFieldOfView());
    pCamera->ComputeMatrices(1.0f, 0);

    // Indexed by plane: the first margin lands on plane 1 and the third on plane 3. Normals point
    // inward, so a larger d moves a side outward without turning it.
    const float expectedShift[Frustum::kPlaneCount] = {0.0f, 1.5f, 0.0f, 2.0f, 0.0f, 0.0f};
    for (int i = 0; i < Frustum::kPlaneCount; ++i) {
        const Plane& p = pCamera->GetFrustum().GetPlane(i);
        EXPECT_NEAR(p.d - plain[i].d, expectedShift[i], 1e-5f) << "plane " << i;
        EXPECT_EQ(p.GetNormal().x, plain[i].GetNormal().x);
    }
    // A point 1 unit left of the left side is now inside it.
    const Plane& left = plain[Frustum::kPlaneLeft];
    // Starts on the view axis at depth 50 and goes back along the plane normal by its distance
    // plus 1, which leaves it at distance -1. A margin above 1 brings it inside.
    const Vector3 outside = Vector3(0, 0, -50) - left.GetNormal() * (left.GetDistance(Vector3(0, 0, -50)) + 1.0f);
    EXPECT_LT(left.GetDistance(outside), 0.0f);
    EXPECT_GT(pCamera->GetFrustum().GetPlane(Frustum::kPlaneLeft).GetDistance(outside), 0.0f);
}

TEST_F(ObjectCameraAttributesTest, ScreenSize) {
    pObject->GetTransform().SetTranslation(Vector3(1, 2, 3), kGlobalSpace);
    // Never updated: the factor is 2.
    EXPECT_NEAR(pCamera->ComputeScreenSize(Sphere(Vector3(1, 2, 103), 5.0f)), 2.0f * 10.0f / 100.0f, 1e-6f);

    pCamera->ComputeMatrices(1.0f, 0);
    // The size is factor * diameter / distance, limited to 1. At the default field of view the
    // factor is about 1.24.
    const float factor = 1.0f / (2.0f * std::tan(pCamera->GetFieldOfView()));
    EXPECT_NEAR(pCamera->GetScreenSizeFactor(), factor, 1e-6f);
    struct Case {
        Box box;
        float expected;
    };
    const Case cases[] = {
        // centre on the camera: 0, not infinity
        {Box(Vector3(0, 1, 2), Vector3(2, 3, 4)), 0.0f},
        // diagonal 2*sqrt(3) at distance 40
        {Box(Vector3(0, 1, 42), Vector3(2, 3, 44)), factor * 2.0f * std::sqrt(3.0f) / 40.0f},
        // larger than the view: clamped
        {Box(Vector3(-50, -50, 9), Vector3(50, 50, 11)), 1.0f},
    };
    for (const Case& c : cases) EXPECT_NEAR(pCamera->ComputeScreenSize(c.box), c.expected, 1e-6f);
    EXPECT_EQ(pCamera->ComputeScreenSize(Sphere(Vector3(1, 2, 3), 1.0f)), 0.0f);
    EXPECT_EQ(pCamera->ComputeScreenSize(Sphere(Vector3(1, 2, 5), 100.0f)), 1.0f);
    // Spheres on both sides of the camera give a size, so only the distance matters, not the
    // viewing direction. Here it is 20, from z = 3 to z = -17.
    EXPECT_NEAR(pCamera->ComputeScreenSize(Sphere(Vector3(1, 2, -17), 1.0f)), factor * 2.0f / 20.0f, 1e-6f);
}

TEST_F(ObjectCameraAttributesTest, CopyTakesLensAndEffectSettings) {
    Object* source = Kernel::GetInstance()->GetObjectFactory()->CreateObject(Object::kTypeCamera, 0);
    auto* from = static_cast<ObjectCameraAttributes*>(source->GetAttributes(Object::kTypeCamera));
    from->SetFieldOfView(0.9f);
    from->SetNearDistance(2.0f);
    from->SetFarDistance(50.0f);
    from->SetAspectRatioScale(3.0f);
    from->fVelocityBlurFactor = 0.5f;
    from->fDistortionMapAmplitude = 0.7f;
    from->vDistortionMapUVScale = Vector2(2.0f, 4.0f);
    from->iDistortionMapAddressingModeV = 1;
    // Clears the dirty flags, so that finding 3 after Copy proves the copy set them.
    pCamera->ComputeMatrices(1.0f, 0);

    EXPECT_TRUE(pCamera->Copy(source));
    EXPECT_EQ(pCamera->GetFieldOfView(), 0.9f);
    EXPECT_EQ(pCamera->GetNearDistance(), 2.0f);
    EXPECT_EQ(pCamera->GetFarDistance(), 50.0f);
    // The aspect ratio scale is left out of the copy: the source has 3 and the target keeps 1.
    EXPECT_EQ(pCamera->GetAspectRatioScale(), 1.0f);
    EXPECT_EQ(pCamera->fVelocityBlurFactor, 0.5f);
    EXPECT_EQ(pCamera->fDistortionMapAmplitude, 0.7f);
    EXPECT_EQ(pCamera->vDistortionMapUVScale.y, 4.0f);
    EXPECT_EQ(pCamera->iDistortionMapAddressingModeV, 1);
    EXPECT_EQ(pCamera->GetDirtyFlags(), 3u);

    // A source without a camera block changes nothing.
    Object* plain = Kernel::GetInstance()->GetObjectFactory()->CreateObject(Object::kTypeDummy, 0);
    // Copy still reports success when the source has no camera block.
    EXPECT_TRUE(pCamera->Copy(plain));
    EXPECT_EQ(pCamera->GetFieldOfView(), 0.9f);
    plain->Release();
    source->Release();
}

}  // namespace
