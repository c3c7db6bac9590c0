#include <gtest/gtest.h>
#include <ode/ode.h>

#include <cmath>
#include <limits>

#include "EngineCore/HighLevel/Dynamics/DYNController.h"
#include "EngineCore/HighLevel/Object/Object.h"
#include "EngineCore/HighLevel/Object/ObjectFactory.h"
#include "EngineCore/LowLevel/Core/Math/MathConstants.h"
#include "tests/support/KernelTestFixture.h"

using namespace Velmora::EngineCore;

namespace {

// Each test builds bodies in a world and space of its own, on an object of the kernel's factory.
class DYNControllerTest : public KernelTestFixture {
protected:
    void SetUp() override {
        KernelTestFixture::SetUp();
        pWorld = dWorldCreate();
        pSpace = dHashSpaceCreate(nullptr);
        pObject = Kernel::GetInstance()->GetObjectFactory()->CreateObject(Object::kTypeDummy, 0);
        ASSERT_TRUE(pObject->CreateDYNController());
        pController = pObject->GetDYNController();
    }
    void TearDown() override {
        pObject->Release();
        dSpaceDestroy(pSpace);
        dWorldDestroy(pWorld);
        KernelTestFixture::TearDown();
    }
    bool Build() { return pController->CreateODEBody(pWorld, pSpace); }
    dMass BodyMass() {
        dMass mass;
        dBodyGetMass(pController->GetODEBody(), &mass);
        return mass;
    }
    static Quaternion QuarterTurnAboutY() { return Quaternion().SetAxisAngle(Vector3(0, 1, 0), kHalfPi); }

    dWorldID pWorld = nullptr;
    dSpaceID pSpace = nullptr;
    Object* pObject = nullptr;
    DYNController* pController = nullptr;
};

void ExpectSameMass(const dMass& built, const dMass& expected) {
    EXPECT_NEAR(built.mass, expected.mass, 1e-9);
    for (int i = 0; i < 12; ++i) EXPECT_NEAR(built.I[i], expected.I[i], 1e-6 * std::fabs(expected.I[0])) << i;
}

// Where a ray from 10 units out along a global axis, pointing back at the origin, first meets the
// geometry: its distance from the origin, or -1 when it misses.
double RayHit(dGeomID geom, int axis) {
    dGeomID ray = dCreateRay(nullptr, 100);
    dReal start[3] = {0, 0, 0};
    dReal direction[3] = {0, 0, 0};
    start[axis] = 10;
    direction[axis] = -1;
    dGeomRaySet(ray, start[0], start[1], start[2], direction[0], direction[1], direction[2]);
    dContactGeom contact;
    const int hits = dCollide(ray, geom, 1, &contact, sizeof(contact));
    dGeomDestroy(ray);
    return hits ? 10 - contact.depth : -1;
}

}  // namespace

// The object's rotation reaches ODE as the same axes the engine's matrix of it has, and ODE's
// quaternion reads back as the object's rotation.
TEST_F(DYNControllerTest, RotationCrossesToODEAndBack) {
    pObject->GetTransform().SetRotation(QuarterTurnAboutY(), kGlobalSpace);
    pObject->Update(true);
    pController->CreateSphereBody(1.0f);
    ASSERT_TRUE(Build());
    const dReal* R = dBodyGetRotation(pController->GetODEBody());
    const Matrix44& matrix = pObject->GetTransform().GetLocalToGlobalMatrix();
    for (unsigned axis = 0; axis < 3; ++axis) {
        const Vector3 expected = matrix.GetColumn3(axis);
        EXPECT_NEAR(R[axis], expected.x, 1e-6) << axis;
        EXPECT_NEAR(R[4 + axis], expected.y, 1e-6) << axis;
        EXPECT_NEAR(R[8 + axis], expected.z, 1e-6) << axis;
    }
    // Back: a rotation ODE took on itself reads as the engine's rotation of the same matrix.
    dMatrix3 turned;
    dRFromAxisAndAngle(turned, 0, 1, 0, -kHalfPi);
    dBodySetRotation(pController->GetODEBody(), turned);
    const dReal* q = dBodyGetQuaternion(pController->GetODEBody());
    const Quaternion back(static_cast<float>(q[1]), static_cast<float>(q[2]), static_cast<float>(q[3]),
                          static_cast<float>(-q[0]));
    const Quaternion rotation = QuarterTurnAboutY();
    const float sign = back.w * rotation.w + back.y * rotation.y < 0 ? -1.0f : 1.0f;
    EXPECT_NEAR(sign * back.x, rotation.x, 1e-6f);
    EXPECT_NEAR(sign * back.y, rotation.y, 1e-6f);
    EXPECT_NEAR(sign * back.z, rotation.z, 1e-6f);
    EXPECT_NEAR(sign * back.w, rotation.w, 1e-6f);
}

// Sphere, box and capsule (each axis) get ODE's own distribution of their total mass.
TEST_F(DYNControllerTest, MassesAreODEsDistributions) {
    pController->SetMass(12.0f);
    dMass expected;
    pController->CreateSphereBody(-0.5f);
    ASSERT_TRUE(Build());
    dMassSetSphereTotal(&expected, 12, 0.5);
    ExpectSameMass(BodyMass(), expected);

    pController->CreateBoxBody(Vector3(1, -2, 3));
    ASSERT_TRUE(Build());
    dMassSetBoxTotal(&expected, 12, 1, 2, 3);
    ExpectSameMass(BodyMass(), expected);

    for (u8 axis = 0; axis < 3; ++axis) {
        pController->CreateCapsuleBody(0.5f, 2.0f, axis);
        ASSERT_TRUE(Build());
        dMassSetCapsuleTotal(&expected, 12, axis + 1, 0.5, 2);
        ExpectSameMass(BodyMass(), expected);
    }
}

// A capsule of radius 0.5 and length 4 reaches 2.5 along its axis and 0.5 across it.
TEST_F(DYNControllerTest, CapsuleAxisTurnsItsGeometry) {
    for (u8 axis = 0; axis < 3; ++axis) {
        pController->CreateCapsuleBody(0.5f, 4.0f, axis);
        ASSERT_TRUE(Build());
        dGeomID geom = dBodyGetFirstGeom(pController->GetODEBody());
        for (int ray = 0; ray < 3; ++ray)
            EXPECT_NEAR(RayHit(geom, ray), ray == axis ? 2.5 : 0.5, 1e-4) << "axis " << int(axis) << " ray " << ray;
    }
}

// Two unit spheres at 0 and 2 along x: the centre of mass is (1, 0, 0), the geometries sit one
// unit either side of the body's origin, which stands one unit along the object's x axis.
TEST_F(DYNControllerTest, CompositeBodyIsCentredOnItsMass) {
    pObject->GetTransform().SetTranslation(Vector3(5, 0, 0), kGlobalSpace);
    pObject->GetTransform().SetRotation(QuarterTurnAboutY(), kGlobalSpace);
    pObject->Update(true);
    EXPECT_FALSE(pController->FinalizeCompositeBody());
    EXPECT_FALSE(pController->AddCompositeBodySphereGeom(Vector3(), 1.0f));
    pController->CreateCompositeBody();
    EXPECT_FALSE(pController->FinalizeCompositeBody());
    ASSERT_TRUE(pController->AddCompositeBodySphereGeom(Vector3(0, 0, 0), 1.0f));
    ASSERT_TRUE(pController->AddCompositeBodySphereGeom(Vector3(2, 0, 0), -1.0f));
    pController->CreateCompositeBody();
    EXPECT_EQ(pController->GetCompositeGeomCount(), 2u);
    ASSERT_TRUE(pController->FinalizeCompositeBody());
    ASSERT_TRUE(Build());

    const Vector3 center = pController->GetCompositeCenterOfMass();
    EXPECT_NEAR(center.x, 1.0f, 1e-6f);
    EXPECT_NEAR(center.y, 0.0f, 1e-6f);
    EXPECT_NEAR(center.z, 0.0f, 1e-6f);
    double offsets[2];
    int count = 0;
    for (dGeomID geom = dBodyGetFirstGeom(pController->GetODEBody()); geom; geom = dBodyGetNextGeom(geom)) {
        ASSERT_LT(count, 2);
        offsets[count++] = dGeomGetOffsetPosition(geom)[0];
    }
    ASSERT_EQ(count, 2);
    EXPECT_NEAR(std::fmin(offsets[0], offsets[1]), -1.0, 1e-6);
    EXPECT_NEAR(std::fmax(offsets[0], offsets[1]), 1.0, 1e-6);
    EXPECT_NEAR(BodyMass().mass, 75.0, 1e-9);

    const Vector3 xAxis = pObject->GetTransform().GetXAxis(kGlobalSpace);
    const dReal* position = dBodyGetPosition(pController->GetODEBody());
    EXPECT_NEAR(position[0], 5.0f + xAxis.x, 1e-5);
    EXPECT_NEAR(position[1], xAxis.y, 1e-5);
    EXPECT_NEAR(position[2], xAxis.z, 1e-5);
}

TEST_F(DYNControllerTest, InfiniteMassBuildsKinematicUnitMass) {
    pController->SetMass(DYNController::kInfiniteMass);
    pController->CreateBoxBody(Vector3(1, 1, 1));
    ASSERT_TRUE(Build());
    EXPECT_TRUE(dBodyIsKinematic(pController->GetODEBody()));
    EXPECT_NEAR(BodyMass().mass, 1.0, 1e-9);
}

// The same sphere keeps its body; another radius destroys it and asks for a new one, which is
// built at the object's place with every setting bit raised for its next step frame.
TEST_F(DYNControllerTest, ReplacingTheShapeRebuildsTheBody) {
    pController->CreateSphereBody(1.0f);
    ASSERT_TRUE(Build());
    dBodyID first = pController->GetODEBody();
    pController->ClearChangeFlags();
    pController->CreateSphereBody(1.0f);
    EXPECT_EQ(pController->GetODEBody(), first);
    EXPECT_EQ(pController->GetChangeFlags(), 0u);
    EXPECT_FALSE(Build());

    pObject->GetTransform().SetTranslation(Vector3(1, 2, 3), kGlobalSpace);
    pObject->Update(true);
    pController->ClearChangeFlags();
    pController->CreateSphereBody(2.0f);
    EXPECT_EQ(pController->GetODEBody(), nullptr);
    EXPECT_EQ(pController->GetChangeFlags(), DYNController::kChangeBodyToBuild);
    ASSERT_TRUE(Build());
    dGeomID geom = dBodyGetFirstGeom(pController->GetODEBody());
    EXPECT_NEAR(dGeomSphereGetRadius(geom), 2.0, 1e-9);
    EXPECT_EQ(dGeomGetData(geom), pObject);
    EXPECT_EQ(dBodyGetData(pController->GetODEBody()), pController);
    EXPECT_NEAR(dBodyGetPosition(pController->GetODEBody())[1], 2.0, 1e-6);
    EXPECT_EQ(pController->GetChangeFlags(), DYNController::kChangeSettings);
    EXPECT_EQ(pController->GetCurrentTransform().oPosition.z, 3.0f);
}

// Sizes and masses ODE would refuse never reach it: every body is built, with a usable mass.
TEST_F(DYNControllerTest, UnusableSizesAndMassesStillBuild) {
    const float nan = std::numeric_limits<float>::quiet_NaN();
    const float values[] = {0.0f, -1.0f, nan, 1e30f, std::numeric_limits<float>::infinity()};
    for (float size : values) {
        for (float mass : values) {
            pController->SetMass(mass);
            for (u8 kind = DYNController::kBodySphere; kind <= DYNController::kBodyComposite; ++kind) {
                if (kind == DYNController::kBodySphere) pController->CreateSphereBody(size);
                if (kind == DYNController::kBodyBox) pController->CreateBoxBody(Vector3(size, 1, size));
                if (kind == DYNController::kBodyCapsule) pController->CreateCapsuleBody(size, size, 7);
                if (kind == DYNController::kBodyComposite) {
                    pController->CreateCompositeBody();
                    pController->AddCompositeBodySphereGeom(Vector3(size, 0, 0), size);
                    pController->AddCompositeBodyCapsuleGeom(Vector3(0, size, 0), 1, size, 200);
                    pController->FinalizeCompositeBody();
                }
                ASSERT_TRUE(Build()) << size << " " << mass << " " << int(kind);
                const dMass built = BodyMass();
                EXPECT_TRUE(built.mass > 0 && std::isfinite(built.mass)) << size << " " << mass << " " << int(kind);
                pController->DestroyBody();
            }
        }
    }
}

// A capsule axis outside 0..2 is built as z and kept as given.
TEST_F(DYNControllerTest, OutOfRangeCapsuleAxisBuildsAlongZ) {
    pController->CreateCapsuleBody(0.5f, 4.0f, 7);
    EXPECT_EQ(pController->GetShapeSize().z, 7.0f);
    ASSERT_TRUE(Build());
    EXPECT_NEAR(RayHit(dBodyGetFirstGeom(pController->GetODEBody()), 2), 2.5, 1e-4);
}

TEST_F(DYNControllerTest, CopyAndReinit) {
    EXPECT_FALSE(pController->Copy(nullptr));

    DYNController source;
    source.CreateCapsuleBody(0.25f, 3.0f, 1);
    source.SetFriction(0.5f);
    source.SetAngularSpeedLimit(12.0f);
    source.SetCollisionBits(0x6, 0x3);
    source.SetBodyOffset(Vector3(0, 1, 0));
    pController->CreateSphereBody(1.0f);
    ASSERT_TRUE(Build());
    ASSERT_TRUE(pController->Copy(&source));
    // The built body stays until the description is built again.
    EXPECT_NE(pController->GetODEBody(), nullptr);
    EXPECT_EQ(pController->GetChangeFlags(), DYNController::kChangeAll);
    EXPECT_EQ(pController->GetBodyKind(), DYNController::kBodyCapsule);
    EXPECT_EQ(pController->GetShapeSize().y, 3.0f);
    EXPECT_EQ(pController->GetFriction(), 0.5f);
    EXPECT_EQ(pController->GetAngularSpeedLimit(), 12.0f);
    EXPECT_EQ(pController->GetCollisionMaskBits(), 0x3);
    EXPECT_EQ(pController->GetBodyOffset().y, 1.0f);

    // Reinit drops the body and keeps the description; the next build call makes it again.
    ASSERT_TRUE(pController->Reinit());
    EXPECT_EQ(pController->GetODEBody(), nullptr);
    EXPECT_EQ(pController->GetBodyKind(), DYNController::kBodyCapsule);
    ASSERT_TRUE(Build());
    dGeomID geom = dBodyGetFirstGeom(pController->GetODEBody());
    EXPECT_EQ(dGeomGetClass(geom), dCapsuleClass);
    EXPECT_EQ(dGeomGetCategoryBits(geom), 0x6u);
    EXPECT_EQ(dGeomGetCollideBits(geom), 0x3u);
}

// A moved object raises the update bit; the push moves the body only past the tolerance.
TEST_F(DYNControllerTest, ObjectUpdateReachesTheBody) {
    pController->CreateSphereBody(1.0f);
    ASSERT_TRUE(Build());
    pController->ClearChangeFlags();
    pObject->GetTransform().SetTranslation(Vector3(0, 4, 0), kGlobalSpace);
    pObject->Update(false);
    EXPECT_EQ(pController->GetChangeFlags(), DYNController::kChangeObjectUpdated);
    pController->UpdateODETransform();
    EXPECT_NEAR(dBodyGetPosition(pController->GetODEBody())[1], 4.0, 1e-6);

    dBodySetPosition(pController->GetODEBody(), 0, 0, 0);
    pObject->GetTransform().SetTranslation(Vector3(0, 4.0000005f, 0), kGlobalSpace);
    pObject->Update(false);
    pController->UpdateODETransform();
    EXPECT_EQ(dBodyGetPosition(pController->GetODEBody())[1], 0.0);
}
