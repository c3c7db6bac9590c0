/*
 * Checks what happens when two geometries meet by handing the pair straight to the dynamics
 * manager, without stepping a world. Controllers are first built into bodies and only then given
 * the settings under test. The pair is then collided into a joint group the fixture owns, and the
 * outcome is read from the joints at each body and the contacts the controllers recorded. The
 * counting helper empties that group before it collides, so contact joints from an earlier call
 * don't enter its count. How two surfaces combine is checked on controllers alone, with no
 * collision.
 */
#include <gtest/gtest.h>

#include "EngineCore/HighLevel/Scene/SceneDynamicsManager.h"
#include "tests/support/SceneDynamicsFixture.h"

using namespace Velmora::EngineCore;

namespace {

const u16 kIdle = DYNController::kSettingIdle;
const u16 kStill = DYNController::kSettingCollisions;

class SceneDynamicsManagerContactsTest : public SceneDynamicsFixture {
protected:
    void SetUp() override {
        SceneDynamicsFixture::SetUp();
        pGroup = dJointGroupCreate(0);
    }
    void TearDown() override {
        // The group goes before the base fixture is torn down, the reverse of the order in SetUp.
        dJointGroupDestroy(pGroup);
        SceneDynamicsFixture::TearDown();
    }
    // Bodies built for the controllers, which then carry the settings given (null: no controller).
    void Build(std::initializer_list<std::pair<DYNController*, u16>> controllers) {
        Dynamics().UpdateObjectCaches();
        Dynamics().UpdateObjectsBeforeODE(0.0f);
        for (const auto& c : controllers)
            if (c.first) c.first->SetSettings(c.second);
    }
    // The contact joints the pair makes, in the test's group.
    int Collide(dGeomID g1, dGeomID g2) {
        // Emptying the group destroys the contact joints of the previous call. Joints made outside
        // the group stay and are still counted below.
        dJointGroupEmpty(pGroup);
        SceneDynamicsManager::CollidePair(Dynamics().GetODEWorld(), pGroup, g1, g2);
        // Counts the joints at g1's body, or at g2's if g1 has none, so one of the two needs a
        // body. The result can be 0 although joints were made, when they hold only the other body.
        return dBodyGetNumJoints(dGeomGetBody(g1) ? dGeomGetBody(g1) : dGeomGetBody(g2));
    }
    static dGeomID Geom(const DYNController* c) { return dBodyGetFirstGeom(c->GetODEBody()); }

    dJointGroupID pGroup = nullptr;
};

TEST_F(SceneDynamicsManagerContactsTest, SurfacesCombineTowardsTheLeastGrip) {
    DYNController* a = AddBox(Vector3(), Vector3(1, 1, 1));
    DYNController* b = AddBox(Vector3(), Vector3(1, 1, 1));
    a->SetFriction(0.2f);
    b->SetFriction(1.0f);
    a->SetBounce(0.1f);
    b->SetBounce(0.6f);
    a->SetBounceThreshold(2.0f);
    b->SetBounceThreshold(0.5f);
    a->SetSoftness(1e-5f);
    b->SetSoftness(1e-3f);
    SceneDynamicsManager::ContactSurface s;
    // Both orders must give the same surface: the smaller friction (0.2 of 0.2 and 1.0) and bounce
    // threshold (0.5 of 2.0 and 0.5), the larger bounce (0.6) and softness (1e-3).
    for (bool swapped : {false, true}) {
        ASSERT_TRUE(swapped ? SceneDynamicsManager::CombineContactSurfaces(b, a, s)
                            : SceneDynamicsManager::CombineContactSurfaces(a, b, s));
        EXPECT_FLOAT_EQ(s.fFriction, 0.2f);
        EXPECT_FLOAT_EQ(s.fBounce, 0.6f);
        EXPECT_FLOAT_EQ(s.fBounceThreshold, 0.5f);
        EXPECT_FLOAT_EQ(s.fSoftness, 1e-3f);
    }
    // With one controller missing, the other's values are taken as they are: the threshold is a's
    // own 2.0, no longer b's 0.5.
    ASSERT_TRUE(SceneDynamicsManager::CombineContactSurfaces(nullptr, a, s));
    EXPECT_FLOAT_EQ(s.fFriction, 0.2f);
    EXPECT_FLOAT_EQ(s.fBounceThreshold, 2.0f);

    const struct {
        const char* name;
        u16 first;
        u16 second;
        // Decides whether b is passed as the second controller; a is passed in every row.
        bool firstPresent;
        bool contact;
    } idleCases[] = {
        {"both idle", kIdle, kIdle, true, false},
        {"idle and awake", kIdle, kFreeBox, true, true},
        {"idle alone", kIdle, 0, false, false},
        {"awake alone", kFreeBox, 0, false, true},
    };
    for (const auto& c : idleCases) {
        a->SetSettings(c.first);
        b->SetSettings(c.second);
        EXPECT_EQ(SceneDynamicsManager::CombineContactSurfaces(a, c.firstPresent ? b : nullptr, s), c.contact) << c.name;
    }
    EXPECT_FALSE(SceneDynamicsManager::CombineContactSurfaces(nullptr, nullptr, s));
}

// Two overlapping unit boxes, or one on a ground plane without a body: whether they make contact
// joints, and to which bodies the joints hold.
TEST_F(SceneDynamicsManagerContactsTest, PairsMakeJointsOnTheBodiesThatMove) {
    const struct {
        const char* name;
        u16 lower;  // settings of the lower box; 0xFFFF: the ground plane instead
        u16 upper;
        // Only compared with zero: a row says whether the lower body gets joints, not how many.
        int lowerJoints;
        bool upperJoints;
    } cases[] = {
        {"two idle bodies", kFreeBox | kIdle, kFreeBox | kIdle, 0, false},
        {"idle on the ground", 0xFFFF, kFreeBox | kIdle, 0, false},
        {"awake on an idle body", kFreeBox | kIdle, kFreeBox, 1, true},
        {"awake on the ground", 0xFFFF, kFreeBox, 0, true},
        {"still body under a free one", kStill, kFreeBox, 0, true},
        {"still body on a free one", kFreeBox, kStill, 1, false},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        pScene->Clear();
        // The upper box spans y from -0.05 to 0.95 and the lower one -0.95 to 0.05, so they
        // overlap by 0.1; on the ground plane at y = 0 the upper box dips in by 0.05.
        DYNController* upper = AddBox(Vector3(0, 0.45f, 0), Vector3(1, 1, 1));
        DYNController* lower = c.lower == 0xFFFF ? nullptr : AddBox(Vector3(0, -0.45f, 0), Vector3(1, 1, 1));
        Build({{upper, c.upper}, {lower, c.lower}});
        dGeomID ground = lower ? nullptr : dCreatePlane(Dynamics().GetODESpace(), 0, 1, 0, 0);
        const int joints = Collide(lower ? Geom(lower) : ground, Geom(upper));
        EXPECT_LE(joints, SceneDynamicsManager::kMaxContactsPerPair);
        EXPECT_EQ(dBodyGetNumJoints(upper->GetODEBody()) > 0, c.upperJoints);
        if (lower) EXPECT_EQ(dBodyGetNumJoints(lower->GetODEBody()) > 0, c.lowerJoints > 0);
        const u32 reported = upper->GetStepContacts().GetCount();
        // Contacts are recorded even by a body that gets no joint: in the last row the still upper
        // box holds none but must report as many contacts as the free box below.
        EXPECT_EQ(reported > 0, c.upperJoints || c.lowerJoints > 0);
        if (reported) {
            // The upper box is the second of the pair: its normal is turned towards it.
            EXPECT_GT(upper->GetStepContacts()[0].oNormal.y, 0.9f);
            EXPECT_EQ(upper->GetStepContacts()[0].pOtherObject, lower ? lower->GetObject() : nullptr);
            if (lower) EXPECT_EQ(lower->GetStepContacts().GetCount(), reported);
            EXPECT_EQ(upper->GetTimeSinceLastCollision(), 0.0f);
        }
        // The joints are dropped while their world still exists, since the next row's Clear
        // replaces it.
        dJointGroupEmpty(pGroup);
        if (ground) dGeomDestroy(ground);
    }
}

TEST_F(SceneDynamicsManagerContactsTest, BodiesLinkedByAJointDoNotCollide) {
    DYNController* a = AddBox(Vector3(0, 0, 0), Vector3(1, 1, 1));
    DYNController* b = AddBox(Vector3(0, 0.5f, 0), Vector3(1, 1, 1));
    Build({{a, kFreeBox}, {b, kFreeBox}});
    const int joints = Collide(Geom(a), Geom(b));
    ASSERT_GT(joints, 0);
    // Called directly, not through Collide, so the first set of joints stays and the count doubles
    // if the pair still collides.
    SceneDynamicsManager::CollidePair(Dynamics().GetODEWorld(), pGroup, Geom(a), Geom(b));
    EXPECT_EQ(dBodyGetNumJoints(a->GetODEBody()), 2 * joints) << "contact joints alone do not link them";
    dJointGroupEmpty(pGroup);
    // Made outside the test's group, so the emptying inside Collide leaves it alone; it has to be
    // destroyed by hand.
    dJointID ball = dJointCreateBall(Dynamics().GetODEWorld(), nullptr);
    dJointAttach(ball, a->GetODEBody(), b->GetODEBody());
    EXPECT_EQ(Collide(Geom(a), Geom(b)), 1) << "only the ball joint";
    dJointDestroy(ball);
}

}  // namespace
