// The "dynamics" package in a stepped scene: what the rows ask for, as the scene's world carries
// it out at its next steps, checked against motion computed here (ODE integrates velocity, then
// position, once per fixed step): a free fall, an impulse, a force over a frame of two steps, the
// kinematic mass, the guard box, collision filters and the contacts of a box dropped on the demo
// game's Boxes ground.
#include <gtest/gtest.h>

#include <cmath>
#include <string>

#include "tests/EngineCore/HighLevel/AI/API/Dynamics/DynamicsFrameFixture.h"
#include "tests/data/DemoGame/DemoBoxes.h"

using namespace Velmora::EngineCore;
using namespace Velmora::Test;

namespace DynamicsFrameTest {

class AIScriptAPI_DynamicsFrameTest : public DynamicsFrameFixture {};

TEST_F(AIScriptAPI_DynamicsFrameTest, AScriptSphereStaysPutUntilEnabledThenFallsStepByStep) {
    const float y0 = 10.0f;
    Object* sphere = AddAt("a", Vector3(0, y0, 0));
    ASSERT_EQ(Script("D.createSphereBody ( a, 0.5 ) D.setLinearDamping ( a, 0 )"), "");
    Frames(12);
    ASSERT_NE(sphere->GetDYNController()->GetODEBody(), nullptr) << "built at the first step";
    EXPECT_EQ(BodyPosition(sphere).y, y0) << "dynamics and collisions start off";
    EXPECT_EQ(Script("trace = showAll ( D.getLinearVelocity ( a, 0 ) )"), "0,0,0");

    ASSERT_EQ(Script("D.enableDynamics ( a, true ) D.enableCollisions ( a, true )"), "");
    for (int n = 1; n <= 48; ++n) {
        Frames(1);
        const double expected = y0 - double(kGravity) * kStep * kStep * n * (n + 1) / 2.0;
        ASSERT_NEAR(BodyPosition(sphere).y, expected, 1e-4) << "after " << n << " steps";
    }
    EXPECT_NEAR(Number("select ( 2, D.getLinearVelocity ( a, 0 ) )"), -kGravity * kStep * 48, 1e-4);
    EXPECT_NEAR(Number("D.getLinearSpeed ( a )"), kGravity * kStep * 48, 1e-4);
}

TEST_F(AIScriptAPI_DynamicsFrameTest, AnImpulseActsForOneStepAndAForceForTheWholeFrame) {
    AddAt("a", Vector3(0, 0, 0));
    ASSERT_EQ(Script("D.createSphereBody ( a, 0.5 ) D.setMass ( a, 2 ) D.enableGravity ( a, false ) "
                     "D.enableDynamics ( a, true )"),
              "");
    Frames(1);
    // Impulse 1 on 2 kg: 0.5, less what the default damping of 0.01 per second takes in a step.
    ASSERT_EQ(Script("D.addLinearImpulse ( a, 1, 0, 0, object.kGlobalSpace )"), "");
    Frames(1);
    EXPECT_NEAR(Number("D.getLinearVelocity ( a, 0 )"), 0.5 * (1.0 - 0.01 * kStep), 1e-6);
    Frames(3);
    EXPECT_NEAR(Number("D.getLinearVelocity ( a, 0 )"), 0.5 * std::pow(1.0 - 0.01 * kStep, 4), 1e-6)
        << "the impulse acted once";

    // Force 3 along z over a frame whose world steps twice: F t / m with t the two steps.
    ASSERT_EQ(Script("D.setLinearDamping ( a, 0 ) D.setLinearVelocity ( a, 0, 0, 0, 0 )"), "");
    Frames(1);
    ASSERT_EQ(Script("D.addForce ( a, 0, 0, 3, object.kGlobalSpace )"), "");
    Frames(1, 2 * kStep);
    EXPECT_NEAR(Number("select ( 3, D.getLinearVelocity ( a, 0 ) )"), 3.0 * 2 * kStep / 2.0, 1e-6);
    Frames(2);
    EXPECT_NEAR(Number("select ( 3, D.getLinearVelocity ( a, 0 ) )"), 3.0 * 2 * kStep / 2.0, 1e-6)
        << "the force was cleared after its frame";
}

TEST_F(AIScriptAPI_DynamicsFrameTest, TheLargestMassEndsGravitysPullAndAnotherMassRestoresIt) {
    Object* box = AddAt("a", Vector3(0, 5, 0));
    ASSERT_EQ(Script("D.createBoxBody ( a, 1, 1, 1 ) D.setLinearDamping ( a, 0 ) D.enableDynamics ( a, true )"), "");
    Frames(10);
    ASSERT_EQ(Script("D.setMass ( a, 3.4028235e38 )"), "");
    Frames(1);
    const Vector3 held = BodyPosition(box);
    const double speed = Number("D.getLinearSpeed ( a )");
    Frames(10);
    EXPECT_NEAR(BodyPosition(box).y, held.y - speed * 10 * kStep, 1e-4) << "kinematic: gravity no longer acts, the body keeps the speed it had";
    EXPECT_NEAR(Number("D.getLinearSpeed ( a )"), speed, 1e-5);
    EXPECT_EQ(Script("trace = showAll ( D.isKinematic ( a ), D.getMass ( a ) )"), "true,75");

    ASSERT_EQ(Script("D.setMass ( a, 10 )"), "");
    Frames(10);
    EXPECT_NEAR(Number("D.getLinearSpeed ( a )"), speed + kGravity * 10 * kStep, 1e-4) << "falling again";
    EXPECT_EQ(Script("trace = showAll ( D.isKinematic ( a ), D.getMass ( a ) )"), "false,10");
}

TEST_F(AIScriptAPI_DynamicsFrameTest, TheGuardBoxHoldsTheBody) {
    Object* sphere = AddAt("a", Vector3(0, 0, 0));
    ASSERT_EQ(Script("D.createSphereBody ( a, 0.25 ) D.enableDynamics ( a, true ) D.setGuardBox ( a, -1, -1, -1, 1, "
                     "1, 1 ) D.enableGuardBox ( a, true )"),
              "");
    Frames(120);
    EXPECT_EQ(BodyPosition(sphere).y, -1.0f);
    EXPECT_NEAR(Number("select ( 2, D.getLinearVelocity ( a, 0 ) )"), -kGravity * kStep, 1e-5)
        << "stopped at the floor of the box, then one step of gravity";
}

// Numbers that are not finite reach the controller as given but never ODE: the body goes on as if
// the request had not been made.
TEST_F(AIScriptAPI_DynamicsFrameTest, NonFiniteVectorsNeverReachTheWorld) {
    const char* const requests[] = {
        "D.addForce ( a, 0/0, 1, 0, 0 )",           "D.addTorque ( a, 1e39, 0, 0, 0 )",
        "D.addLinearImpulse ( a, 0, -1e39, 0, 0 )", "D.addAngularImpulse ( a, 0, 0, 0/0, 0 )",
        "D.setLinearVelocity ( a, 0/0, 0, 0, 0 )",  "D.setAngularVelocity ( a, 0, 1e39, 0, 0 )",
    };
    float x = 0.0f;
    for (const char* request : requests) {
        x += 10.0f;
        Object* sphere = AddAt("a", Vector3(x, 0, 0));
        ASSERT_EQ(Script("D.createSphereBody ( a, 0.5 ) D.setLinearDamping ( a, 0 ) D.enableDynamics ( a, true )"), "");
        Frames(1);
        ASSERT_EQ(Script(request), "") << request;
        Frames(3);
        const Vector3 p = BodyPosition(sphere);
        EXPECT_TRUE(std::isfinite(p.x) && std::isfinite(p.y) && std::isfinite(p.z)) << request;
        const dReal* q = dBodyGetQuaternion(sphere->GetDYNController()->GetODEBody());
        EXPECT_TRUE(std::isfinite(q[0]) && std::isfinite(q[1]) && std::isfinite(q[2]) && std::isfinite(q[3]))
            << request;
        EXPECT_NEAR(p.x, x, 1e-4) << request;
    }
}

// A body offset, a composite part's offset or an object position that is no number or far beyond
// the world is kept as given, but the world is given one within its bounds: it steps on.
TEST_F(AIScriptAPI_DynamicsFrameTest, OffsetsAndPositionsBeyondTheWorldNeverReachIt) {
    const char* const kSphere = "D.createSphereBody ( a, 0.5 ) D.enableDynamics ( a, true )";
    const char* const kComposite =
        "D.createCompositeBody ( a ) D.addCompositeBodySphereGeometry ( a, 0.5, 0, 0, 0 ) "
        "D.addCompositeBodySphereGeometry ( a, 0.5, 1e30, 0, 0 ) D.finalizeCompositeBody ( a ) "
        "D.enableDynamics ( a, true )";
    const struct {
        const char* szBody;
        const char* szRequest;
    } cases[] = {
        {kSphere, "D.setOffset ( a, 0/0, 0, 0 )"},
        {kSphere, "D.setOffset ( a, 1e30, 0, 0 )"},
        {kSphere, "object.setTranslation ( a, 0/0, 0, 0, object.kGlobalSpace )"},
        {kSphere, "object.setTranslation ( a, 0, -1e30, 0, object.kGlobalSpace )"},
        {kComposite, ""},
    };
    float x = 0.0f;
    for (const auto& c : cases) {
        x += 10.0f;
        Object* body = AddAt("a", Vector3(x, 0, 0));
        ASSERT_EQ(Script(c.szBody), "") << c.szRequest;
        Frames(1);
        ASSERT_EQ(Script(c.szRequest), "") << c.szRequest;
        Frames(3);
        const Vector3 p = BodyPosition(body);
        EXPECT_TRUE(std::isfinite(p.x) && std::isfinite(p.y) && std::isfinite(p.z)) << c.szRequest;
        EXPECT_LE(std::fabs(p.x), 1.0001e8f) << c.szRequest;
        EXPECT_LE(std::fabs(p.y), 1.0001e8f) << c.szRequest;
    }
    // The getter answers what was set.
    EXPECT_EQ(Script("D.setOffset ( a, 0/0, 2, 3 ) local x, y, z = D.getOffset ( a ) "
                     "trace = tostring ( x ~= x ) .. ' ' .. y .. ' ' .. z"),
              "true 2 3");
}

// A box dropped on a resting box passes through it only when its category bits and the other's
// mask bits do not meet.
TEST_F(AIScriptAPI_DynamicsFrameTest, BoxesWhoseFiltersDoNotMeetPassThroughEachOther) {
    const struct {
        const char* szFilter;
        bool bPasses;
    } cases[] = {
        {"", false},
        {"D.setCollisionCategoryBit ( b, 0, false ) D.setCollisionCategoryBit ( b, 1, true ) "
         "D.setCollisionMaskBit ( b, 0, false ) D.setCollisionMaskBit ( b, 1, true )",
         true},
        // One way is enough to meet.
        {"D.setCollisionCategoryBit ( b, 0, false ) D.setCollisionCategoryBit ( b, 1, true )", false},
        {"D.setCollisionCategoryBit ( b, 3, true ) D.setCollisionMaskBit ( a, 3, true )", false},
    };
    float x = 0.0f;
    for (const auto& c : cases) {
        // Each pair well apart from the pairs before it.
        x += 10.0f;
        Object* below = AddAt("a", Vector3(x, 0, 0));
        Object* above = AddAt("b", Vector3(x, 1.5f, 0));
        ASSERT_EQ(Script("D.createBoxBody ( a, 1, 1, 1 ) D.enableCollisions ( a, true ) "
                         "D.createBoxBody ( b, 1, 1, 1 ) D.enableCollisions ( b, true ) D.enableDynamics ( b, true ) " +
                         std::string(c.szFilter)),
                  "");
        Frames(120);
        if (c.bPasses)
            EXPECT_LT(BodyPosition(above).y, -1.0f) << c.szFilter;
        else
            EXPECT_NEAR(BodyPosition(above).y, 1.0f, 0.05f) << c.szFilter;
        EXPECT_EQ(BodyPosition(below).y, 0.0f);
    }
}

TEST_F(AIScriptAPI_DynamicsFrameTest, ABoxDroppedOnTheBoxesGroundReportsItsContacts) {
    Object* ground = AddAt("b", DemoBoxes::GroundCentre());
    const Vector3 size = DemoBoxes::GroundSize();
    ASSERT_EQ(Script("D.createBoxBody ( b, " + std::to_string(size.x) + ", " + std::to_string(size.y) + ", " +
                     std::to_string(size.z) + " ) D.setMass ( b, 3.4028235e38 ) D.enableCollisions ( b, true )"),
              "");
    Object* box = AddAt("a", Vector3(0, 0.75f, 0));
    ASSERT_EQ(Script("D.createBoxBody ( a, 1, 1, 1 ) D.enableDynamics ( a, true ) D.enableCollisions ( a, true )"), "");
    Frames(1);
    EXPECT_EQ(Script("trace = showAll ( D.getLastCollisionContactCount ( a ) )"), "0") << "in the air";
    const double before = Number("D.getLastCollisionTime ( a )");
    EXPECT_NEAR(before, kStep, 1e-7) << "grows by the frame time";

    int touched = 0;
    for (int frame = 0; frame < 60 && !touched; ++frame) {
        Frames(1);
        touched = int(Number("D.getLastCollisionContactCount ( a )"));
    }
    ASSERT_GT(touched, 0);
    EXPECT_LE(touched, 16) << "at most 16 contacts per pair and step";
    EXPECT_EQ(Number("D.getLastCollisionTime ( a )"), 0.0) << "reset by the contact";
    for (int i = 0; i < touched; ++i) {
        const std::string at = std::to_string(i);
        EXPECT_EQ(Script("trace = showAll ( D.getLastCollisionContactNormalAt ( a, " + at + " ) )"), "0,1,0")
            << "the normal points up into the box";
        EXPECT_EQ(Script("trace = showAll ( object.isEqualTo ( D.getLastCollisionContactObjectAt ( a, " + at +
                         " ), b ) )"),
                  "true");
        EXPECT_NEAR(Number("select ( 2, D.getLastCollisionContactPositionAt ( a, " + at + " ) )"), 0.0, 0.02);
    }
    EXPECT_EQ(Script("trace = showAll ( D.getLastCollisionContactNormalAt ( a, " + std::to_string(touched) +
                     " ) )"),
              "nil,nil,nil");
    EXPECT_EQ(Script("trace = showAll ( D.getLastCollisionContactCount ( b ) )"), std::to_string(touched))
        << "the ground records the same contacts";
    // Adding 0 makes the negated zeros plain ones.
    EXPECT_EQ(Script("local x, y, z = D.getLastCollisionContactNormalAt ( b, 0 ) trace = showAll ( x + 0, y + 0, z "
                     "+ 0 )"),
              "0,-1,0")
        << "the ground's record of it points down into the ground";
    (void)ground;

    // Lifted clear of the ground, the box's next step has no contact: the list empties.
    ASSERT_EQ(Script("D.enableGravity ( a, false ) D.setLinearVelocity ( a, 0, 0, 0, 0 ) "
                     "object.setTranslation ( a, 0, 5, 0, object.kGlobalSpace )"),
              "");
    Frames(1);
    EXPECT_EQ(Script("trace = showAll ( D.getLastCollisionContactCount ( a ), D.getLastCollisionContactCount ( b ) )"),
              "0,0");

    // Back on the ground, then taken out of the scene: the ground's contacts no longer name it.
    ASSERT_EQ(Script("D.enableGravity ( a, true ) object.setTranslation ( a, 0, 0.75, 0, object.kGlobalSpace )"), "");
    touched = 0;
    for (int frame = 0; frame < 60 && !touched; ++frame) {
        Frames(1);
        touched = int(Number("D.getLastCollisionContactCount ( b )"));
    }
    ASSERT_GT(touched, 0);
    ASSERT_EQ(Script("trace = showAll ( object.isEqualTo ( D.getLastCollisionContactObjectAt ( b, 0 ), a ) )"), "true");
    ASSERT_TRUE(pScene->RemoveObject(box, true));
    EXPECT_EQ(Script("trace = showAll ( D.getLastCollisionContactObjectAt ( b, 0 ) )"), "nil");
    EXPECT_EQ(Number("D.getLastCollisionContactCount ( b )"), touched) << "the contacts stay, without their object";
}

}  // namespace DynamicsFrameTest
