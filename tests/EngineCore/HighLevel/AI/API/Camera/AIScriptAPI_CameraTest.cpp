// The "camera" package: setters and getters through both twins against the clamping and marking
// rules, the distortion map and mesh, and the point mapping and frustum tests against a
// view-projection built independently with glm on the null device, and the round trip at every
// viewport rotation.
#include <gtest/gtest.h>

#include <glm/glm.hpp>
#include <glm/gtc/matrix_transform.hpp>

#include <cmath>
#include <string>

#include "EngineCore/HighLevel/AI/API/Camera/AIScriptAPICamera.h"
#include "EngineCore/HighLevel/AI/API/Camera/AIScriptAPI_Camera.h"
#include "EngineCore/HighLevel/Graphics/PixelMaps/GFXPixelMap.h"
#include "EngineCore/HighLevel/Object/ObjectCameraAttributes.h"
#include "EngineCore/Kernel/ResourceFactory.h"
#include "EngineCore/LowLevel/Graphics/GFXDevice/GFXDevice.h"
#include "tests/EngineCore/HighLevel/AI/API/Object/ObjectScriptFixture.h"

using namespace Velmora::EngineCore;
using namespace Velmora::Test;

namespace CameraPackageTest {

class AIScriptAPI_CameraTest : public ObjectScriptFixture {
protected:
    // "box" is an object that is not a camera, for the rows that expect defaults or nil; "cam" is
    // the camera the scripts look up by name.
    void SetUp() override {
        ObjectScriptFixture::SetUp();
        Expose(AIScriptAPI_Camera::oInstance);
        Add("box");
        NewCamera();
    }
    // Also runs after tests that never started the device or have already shut it down, so
    // Shutdown has to stand being called again.
    void TearDown() override {
        Kernel::GetInstance()->GetGFXDevice()->Shutdown();
        ObjectScriptFixture::TearDown();
    }
    // A fresh camera under the name "cam", its matrices computed once.
    ObjectCameraAttributes* NewCamera() {
        // Replaces both members together, so a camera pointer taken before this call no longer
        // belongs to the object that scripts find as "cam".
        pObject = Add("cam", Object::kTypeCamera);
        pCamera = AIScriptAPICamera::GetCamera(pObject);
        // Clears the marks left by creation. Without it the lens test could not tell a setter's
        // mark from one that was already there.
        pCamera->ComputeMatrices(1.0f, 0);
        return pCamera;
    }
    // The null device with a 640 x 480 surface shown at the rotation.
    void UseView(s16 rotation) {
        GFXDevice* device = Kernel::GetInstance()->GetGFXDevice();
        // A failed assertion leaves only this function; the calling test carries on. The surface
        // stays 640 x 480 at every rotation, and only the rotation set below changes how it is
        // shown.
        ASSERT_TRUE(device->Init(0, 0, 640, 480, false, true, 0, false, nullptr, false, false, false, true));
        device->oInput.iViewportRotation = rotation;
    }

    Object* pObject = nullptr;
    // The camera attributes of pObject, used to look at stored state that the script getters do
    // not give.
    ObjectCameraAttributes* pCamera = nullptr;
};

TEST_F(AIScriptAPI_CameraTest, SettersClampAndGettersReadBackThroughBothTwins) {
    // The setter runs with its arguments through one twin, then the getter expression is evaluated
    // and its results are compared as text.
    struct Case {
        const char* szSetter;
        const char* szArguments;
        const char* szGetter;
        const char* szExpected;
    };
    // The rows show the stored types and ranges. Values are kept as floats, so 0.3 reads back as
    // 0.30000001192093. Offsets are limited to -64 and 64, scales to 0 and 64. Addressing modes
    // wrap to a byte: 257 becomes 1 and -1 becomes 255. A blur factor of 2 becomes 1, and a NaN (0
    // / 0) becomes 0, not a stored NaN.
    const Case cases[] = {
        // Degrees in, radians stored: read back within a thousandth of a degree.
        {"camera.setFieldOfView", "obj ( 'cam' ), 45",
         "( function ( a ) return a > 44.999 and a < 45.001 end ) ( camera.getFieldOfView ( obj ( 'cam' ) ) )",
         "1: boolean=true"},
        {"camera.setFieldOfView", "obj ( 'cam' ), 90",
         "( function ( a ) return a > 89.999 and a < 90.001 end ) ( camera.getFieldOfView ( obj ( 'cam' ) ) )",
         "1: boolean=true"},
        // Far below near is kept.
        {"camera.setMaxViewDistance", "obj ( 'cam' ), 0.01", "camera.getMaxViewDistance ( obj ( 'cam' ) )",
         "1: number=0.0099999997764826"},
        {"camera.setMotionBlurFactor", "obj ( 'cam' ), 2", "camera.getMotionBlurFactor ( obj ( 'cam' ) )", "1: number=1"},
        {"camera.setVelocityBlurFactor", "obj ( 'cam' ), 0 / 0", "camera.getVelocityBlurFactor ( obj ( 'cam' ) )",
         "1: number=0"},
        {"camera.setDepthBlurFocusRangeMin", "obj ( 'cam' ), -5", "camera.getDepthBlurFocusRangeMin ( obj ( 'cam' ) )",
         "1: number=0"},
        {"camera.setDepthBlurFocusRangeMax", "obj ( 'cam' ), -3", "camera.getDepthBlurFocusRangeMax ( obj ( 'cam' ) )",
         "1: number=0"},
        {"camera.setDepthBlurFocusRangeMax", "obj ( 'cam' ), 1e6", "camera.getDepthBlurFocusRangeMax ( obj ( 'cam' ) )",
         "1: number=1000000"},
        {"camera.setDistortionFrequency", "obj ( 'cam' ), -3", "camera.getDistortionFrequency ( obj ( 'cam' ) )",
         "1: number=-3"},
        {"camera.setDistortionMapAmplitude", "obj ( 'cam' ), 0.3", "camera.getDistortionMapAmplitude ( obj ( 'cam' ) )",
         "1: number=0.30000001192093"},
        {"camera.setDistortionMapUVOffset", "obj ( 'cam' ), 100, -100", "camera.getDistortionMapUVOffset ( obj ( 'cam' ) )",
         "2: number=64 number=-64"},
        {"camera.setDistortionMapUVScale", "obj ( 'cam' ), -1, 70", "camera.getDistortionMapUVScale ( obj ( 'cam' ) )",
         "2: number=0 number=64"},
        {"camera.setDistortionMapAddressingMode", "obj ( 'cam' ), 257, -1",
         "camera.getDistortionMapAddressingMode ( obj ( 'cam' ) )", "2: number=1 number=255"},
        // Not a camera: nothing stored, the defaults read.
        {"camera.setAspectRatioScale", "obj ( 'box' ), 3", "camera.getAspectRatioScale ( obj ( 'box' ) )", "1: number=1"},
        {"camera.setDistortionMapUVScale", "obj ( 'box' ), 2, 2", "camera.getDistortionMapUVScale ( obj ( 'box' ) )",
         "2: number=0 number=0"},
        {"camera.setRenderMap", "obj ( 'cam' ), 'NoSuchMap'", "camera.getRenderMapName ( obj ( 'cam' ) )", "1: string="},
        {"camera.setFieldOfView", "nil, 45", "camera.projectPoint ( obj ( 'box' ), 1, 2, 3 )",
         "3: number=0 number=0 number=0"},
    };
    for (const Case& c : cases) {
        for (const bool native : {false, true}) {
            // A new camera for each twin: otherwise a value stored by the script twin could make a
            // native setter that does nothing pass.
            NewCamera();
            EXPECT_EQ(After(native, c.szSetter, c.szArguments, "", c.szGetter), c.szExpected)
                << c.szSetter << " ( " << c.szArguments << " )" << (native ? " (native)" : "");
        }
    }
}

TEST_F(AIScriptAPI_CameraTest, LensSettersMarkOnlyOnChangeAndTheClearColourRoundsDown) {
    for (const bool native : {false, true}) {
        NewCamera();
        const std::string label = native ? "native" : "script";
        After(native, "camera.setFieldOfView", "obj ( 'cam' ), 45", "", "nil");
        // Only the two lowest flags are looked at, and both must be set; other marks do not matter
        // here.
        EXPECT_EQ(pCamera->GetDirtyFlags() & 3u, 3u) << label;
        // Clears the marks, so that the same 45 degrees set again must leave them clear: a setter
        // that marked without comparing would fail.
        pCamera->ComputeMatrices(1.0f, 0);
        After(native, "camera.setFieldOfView", "obj ( 'cam' ), 45", "", "nil");
        EXPECT_EQ(pCamera->GetDirtyFlags() & 3u, 0u) << label;
        // A NaN distance counts as a change and marks the camera again.
        After(native, "camera.setMinViewDistance", "obj ( 'cam' ), 0 / 0", "", "nil");
        EXPECT_EQ(pCamera->GetDirtyFlags() & 3u, 3u) << label;

        // One channel for each case: 0.5 * 255 = 127.5 is cut to 127, 2 is limited to 255 and -1
        // to 0.
        After(native, "camera.setDistortionMeshClearColor", "obj ( 'cam' ), 0.5, 2, -1", "", "nil");
        EXPECT_EQ(pCamera->aDistortionMeshClearColor[0], 127) << label;
        EXPECT_EQ(pCamera->aDistortionMeshClearColor[1], 255) << label;
        EXPECT_EQ(pCamera->aDistortionMeshClearColor[2], 0) << label;
    }
}

TEST_F(AIScriptAPI_CameraTest, DistortionMapByKindAndMeshByHandle) {
    ResourceFactory* factory = Kernel::GetInstance()->GetResourceFactory();
    // Created under the name the scripts use, so the setter finds it without a file. The test
    // holds it until the Release at its end.
    Resource* ripples = factory->CreatePersistantResource(Resource::kTypePixelMap, String("Ripples"));
    ASSERT_NE(ripples, nullptr);
    struct Case {
        const char* szArguments;
        u8 iKindBefore;
        u8 iKindAfter;
    };
    // 'Ripples' with kind 5 sets the map on a camera without one. The same name with kind 0, or an
    // unknown name with kind 5, leaves the map already there in place.
    const Case cases[] = {
        {"obj ( 'cam' ), 'Ripples', 5", 0, 5},
        {"obj ( 'cam' ), '', 1", 5, 0},
        {"obj ( 'cam' ), 'Ripples', 0", 5, 5},
        {"obj ( 'cam' ), '', 0", 5, 0},
        {"obj ( 'cam' ), 'NoSuchMap', 5", 5, 5},
    };
    for (const Case& c : cases) {
        for (const bool native : {false, true}) {
            NewCamera();
            // The kind before serves only as a switch: a value other than 0 puts the pixel map on
            // the camera directly, without the setter under test. The value itself must be the
            // kind this gives, 5, for the rows that expect no change.
            if (c.iKindBefore) pCamera->SetDistortionMapPixelMap(static_cast<GFXPixelMap*>(ripples));
            After(native, "camera.setDistortionMap", c.szArguments, "", "nil");
            EXPECT_EQ(pCamera->GetDistortionMapKind(), c.iKindAfter) << c.szArguments << (native ? " (native)" : "");
        }
    }
    NewCamera();
    EXPECT_EQ(Run("local m = camera.createDistortionMesh ( obj ( 'cam' ) ) trace = tostring ( m ~= nil )"), "true");
    // The mesh must be on the camera itself, not just returned to the script.
    ASSERT_NE(pCamera->GetDistortionMesh(), nullptr);
    // The text of a handle is not known beforehand, so only the count of results is compared.
    EXPECT_EQ(RunNative("camera.getDistortionMesh", "obj ( 'cam' )").sResults.substr(0, 2), "1:");
    EXPECT_EQ(RunTwins("camera.getDistortionMesh", "obj ( 'box' )").sResults, "1: nil=nil");
    NewCamera();
    // Comes last, after the cameras that were given the map have been replaced.
    ripples->Release();
}

// The view-projection of the camera's transform and lens in OpenGL's convention (column vectors
// here; the engine's row vectors are the transpose): the field of view is the half-angle up and
// aspect the viewport's height-to-width ratio.
glm::mat4 ViewProjection(const glm::vec3& eye, float fovRadians, float aspect, float nearDistance, float farDistance) {
    // The camera's transform is a plain translation in these tests, so its inverse is the whole
    // view matrix. A test that turned the camera would need the rotation here too.
    const glm::mat4 view = glm::inverse(glm::translate(glm::mat4(1.0f), eye));
    // glm takes the full vertical angle and width over height, hence the doubled half-angle and
    // the inverted aspect: 480 / 640 = 0.75 becomes 1.333.
    return glm::perspective(2.0f * fovRadians, 1.0f / aspect, nearDistance, farDistance) * view;
}

TEST_F(AIScriptAPI_CameraTest, PointsMapAsTheIndependentViewProjectionAtEveryRotation) {
    // Each round starts the device anew and shuts it down at its end, so no state of one rotation
    // reaches the next.
    for (const s16 rotation : {0, 90, 180, -90}) {
        UseView(rotation);
        NewCamera();
        pObject->GetTransform().SetTranslation(Vector3(1.0f, 2.0f, 3.0f), kGlobalSpace);
        // Ten units straight ahead, since an unturned camera looks down -z. It must land in the
        // centre of the view at each rotation.
        const Vector3 ahead(1.0f, 2.0f, 3.0f - 10.0f);
        const Vector3 nearPoint(1.0f, 2.0f, 3.0f - pCamera->GetNearDistance());
        const Vector3 farPoint(1.0f, 2.0f, 3.0f - pCamera->GetFarDistance());
        const std::string label = "rotation " + std::to_string(rotation);

        const Vector3 axis = AIScriptAPICamera::ProjectPoint(pObject, ahead.x, ahead.y, ahead.z);
        EXPECT_NEAR(axis.x, 0.0f, 1e-5f) << label;
        EXPECT_NEAR(axis.y, 0.0f, 1e-5f) << label;
        // Depth runs from -1 on the near plane to 1 on the far plane, as in OpenGL.
        EXPECT_NEAR(AIScriptAPICamera::ProjectPoint(pObject, nearPoint.x, nearPoint.y, nearPoint.z).z, -1.0f, 1e-4f)
            << label;
        EXPECT_NEAR(AIScriptAPICamera::ProjectPoint(pObject, farPoint.x, farPoint.y, farPoint.z).z, 1.0f, 1e-4f) << label;

        // Off-axis points against glm, and back again. The device turns its projection by the
        // rotation and the package turns the result by it again: scripts see the upright view of
        // the turned display, whose width and height swap at 90 and -90.
        const bool quarterTurn = rotation == 90 || rotation == -90;
        // Height over width of the upright view: at a quarter turn it is 480 wide and 640 high, so
        // 1.333, otherwise 0.75.
        const float aspect = quarterTurn ? 640.0f / 480.0f : 480.0f / 640.0f;
        const glm::mat4 m = ViewProjection(glm::vec3(1, 2, 3), pCamera->GetFieldOfView(), aspect,
                                           pCamera->GetNearDistance(), pCamera->GetFarDistance());
        // Seven, 43 and half a unit in front of the eye at z = 3, and off the axis both ways, so a
        // swapped or mirrored axis shows.
        const Vector3 points[] = {{1.5f, 2.25f, -4.0f}, {-2.0f, 0.0f, -40.0f}, {0.9f, 2.1f, 2.5f}};
        for (const Vector3& p : points) {
            const glm::vec4 clip = m * glm::vec4(p.x, p.y, p.z, 1.0f);
            const glm::vec3 expected(clip.x / clip.w, clip.y / clip.w, clip.z / clip.w);
            const Vector3 got = AIScriptAPICamera::ProjectPoint(pObject, p.x, p.y, p.z);
            EXPECT_NEAR(got.x, expected.x, 1e-4f) << label;
            EXPECT_NEAR(got.y, expected.y, 1e-4f) << label;
            EXPECT_NEAR(got.z, expected.z, 1e-4f) << label;
            // Maps back the package's own result, not glm's, so this checks that the two functions
            // undo each other. The tolerance is ten times wider because small errors in the
            // projected depth grow when turned back into world units.
            const Vector3 back = AIScriptAPICamera::UnprojectPoint(pObject, got.x, got.y, got.z);
            EXPECT_NEAR(back.x, p.x, 1e-3f) << label;
            EXPECT_NEAR(back.y, p.y, 1e-3f) << label;
            EXPECT_NEAR(back.z, p.z, 1e-3f) << label;
        }
        Kernel::GetInstance()->GetGFXDevice()->Shutdown();
    }
}

TEST_F(AIScriptAPI_CameraTest, FrustumPlanesMarginsAndUnusableTargets) {
    UseView(0);
    NewCamera();
    // A point on the near plane (as the camera computed it: its normal is exactly -z) is inside; a
    // sphere of radius 0 there is not.
    AIScriptAPICamera::IsPointInFrustum(pObject, 0.0f, 0.0f, 0.0f);
    const Plane nearPlane = pCamera->GetFrustum().GetPlane(Frustum::kPlaneNear);
    // Must hold exactly: with c = -1 and a point on the axis the plane's equation is d - z = 0, so
    // z = d lies on it without rounding.
    ASSERT_EQ(nearPlane.c, -1.0f);
    const float onNear = nearPlane.d;
    EXPECT_TRUE(AIScriptAPICamera::IsPointInFrustum(pObject, 0.0f, 0.0f, onNear));
    // At distance 0 the point test includes the plane, while the sphere test needs the distance to
    // be greater than minus the radius: 0 is not greater than -0, but it is greater than -0.01.
    EXPECT_FALSE(AIScriptAPICamera::IsSphereInFrustum(pObject, 0.0f, 0.0f, onNear, 0.0f));
    EXPECT_TRUE(AIScriptAPICamera::IsSphereInFrustum(pObject, 0.0f, 0.0f, onNear, 0.01f));

    // Points 0.5 and 1.5 beyond the left plane at depth 10.
    const Plane left = pCamera->GetFrustum().GetPlane(Frustum::kPlaneLeft);
    // The left plane passes through the eye at the origin, so a * x + c * z = 0, and z = -10 gives
    // x = 10 * c / a. Moving x by -0.5 / a then changes the distance to the plane by exactly -0.5.
    const Vector3 onLeft(10.0f * left.c / left.a, 0.0f, -10.0f);
    const Vector3 outside(onLeft.x - 0.5f / left.a, 0.0f, -10.0f);
    const Vector3 beyond(onLeft.x - 1.5f / left.a, 0.0f, -10.0f);
    EXPECT_FALSE(AIScriptAPICamera::IsPointInFrustum(pObject, outside.x, outside.y, outside.z));
    AIScriptAPICamera::SetFrustumMargins(pObject, -1.0f, 0.0f, 0.0f, 0.0f);
    // Margins take effect only when the frustum is rebuilt, and moving the camera causes that. The
    // tested point moves by the same 0.001, so its place relative to the camera stays as it was.
    pObject->GetTransform().SetTranslation(Vector3(0.0f, 0.0f, 1e-3f), kGlobalSpace);
    EXPECT_FALSE(AIScriptAPICamera::IsPointInFrustum(pObject, outside.x, outside.y, outside.z + 1e-3f));
    AIScriptAPICamera::SetFrustumMargins(pObject, 1.0f, 0.0f, 0.0f, 0.0f);
    // Not yet: the margin waits for the next rebuild.
    EXPECT_FALSE(AIScriptAPICamera::IsPointInFrustum(pObject, outside.x, outside.y, outside.z + 1e-3f));
    // Moving back forces the rebuild that brings in the margin of 1: the point at -0.5 is now
    // inside (-0.5 + 1 = 0.5), the one at -1.5 still outside (-0.5).
    pObject->GetTransform().SetTranslation(Vector3(0.0f, 0.0f, 0.0f), kGlobalSpace);
    EXPECT_TRUE(AIScriptAPICamera::IsPointInFrustum(pObject, outside.x, outside.y, outside.z));
    EXPECT_FALSE(AIScriptAPICamera::IsPointInFrustum(pObject, beyond.x, beyond.y, beyond.z));

    // NaN and infinite points: no crash, finite or NaN answers.
    const float nan = std::nanf(""), inf = INFINITY;
    const Vector3 odd = AIScriptAPICamera::ProjectPoint(pObject, nan, inf, -inf);
    // Fails only if all three coordinates are infinite. The two calls after it have no expected
    // answer; they only have to return.
    EXPECT_FALSE(std::isinf(odd.x) && std::isinf(odd.y) && std::isinf(odd.z));
    AIScriptAPICamera::UnprojectPoint(pObject, inf, nan, 0.0f);
    AIScriptAPICamera::IsSphereInFrustum(pObject, nan, 0.0f, 0.0f, inf);

    // A zero-size target keeps the last matrices, even after the lens changed.
    const Matrix44 before = pCamera->GetViewProjection();
    Kernel::GetInstance()->GetGFXDevice()->Shutdown();
    // Would change the projection if the matrices were computed again. The projection call after
    // it gives the camera the occasion to do so, and the exact comparison of the 16 elements shows
    // that it did not.
    AIScriptAPICamera::SetFieldOfView(pObject, 10.0f);
    AIScriptAPICamera::ProjectPoint(pObject, 0.0f, 0.0f, -5.0f);
    for (int i = 0; i < 16; ++i) EXPECT_EQ(pCamera->GetViewProjection().m[i], before.m[i]) << i;
}

}  // namespace CameraPackageTest
