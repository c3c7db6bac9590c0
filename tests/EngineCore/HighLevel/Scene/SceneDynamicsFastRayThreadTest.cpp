// The fast ray query asked from another thread while the main thread steps the dynamics world and
// builds, rebuilds, moves, disables and removes collider geometry; also run under ThreadSanitizer.
#include <gtest/gtest.h>

#include <atomic>
#include <thread>
#include <vector>

#include "tests/support/SceneStaticGeomFixture.h"

using namespace Velmora::EngineCore;

namespace {

class SceneDynamicsFastRayThreadTest : public SceneStaticGeomFixture {};

// Eight unit boxes along x, at 0, 2, .. 14; a ball falls on the first. The other thread fires
// rays straight down over the boxes' centres until the main thread's 200 frames are done.
TEST_F(SceneDynamicsFastRayThreadTest, RaysFromAnotherThreadWhileCollidersChange) {
    const u32 kBoxes = 8;
    std::vector<Object*> boxes;
    for (u32 i = 0; i < kBoxes; ++i) boxes.push_back(AddColliderBoxes({Vector3(0, -0.5f, 0)}, Vector3(1, 1, 1)));
    for (u32 i = 0; i < kBoxes; ++i) MoveTo(boxes[i], Vector3(2.0f * float(i), 0, 0));
    DYNController* ball = AddSphere(Vector3(0, 3, 0), 0.5f);

    std::atomic<bool> done(false);
    std::atomic<u32> rays(0), hits(0), upwardNormals(0);
    std::thread shooter([&] {
        SceneDynamicsManager& dynamics = Dynamics();
        for (u32 n = 0; !done.load() || n < 1000; ++n) {
            Vector3 normal;
            if (dynamics.LaunchRayOnObjectStaticGeomFast(Vector3(2.0f * float(n % kBoxes), 5, 0), Vector3(0, -1, 0),
                                                         10, normal)) {
                ++hits;
                upwardNormals += normal.y > 0.999f;
            }
            ++rays;
        }
    });
    // The frames start once the rays have.
    while (rays.load() == 0) std::this_thread::yield();
    for (u32 frame = 0; frame < 200; ++frame) {
        Object* box = boxes[1 + frame % (kBoxes - 1)];
        switch (frame % 4) {
            case 0: Collider(box)->UpdateSceneStaticGeomData(); break;
            case 1: Dynamics().RemoveObjectStaticGeom(box); break;
            case 2: Collider(box)->SetAlwaysDisabled(true); break;
            default:
                Collider(box)->SetAlwaysDisabled(false);
                MoveTo(box, Vector3(2.0f * float(1 + frame % (kBoxes - 1)), frame % 8 < 4 ? 0.0f : 0.25f, 0));
                break;
        }
        Dynamics().RunOneFrame(1.0f / 60.0f);
    }
    done = true;
    shooter.join();

    EXPECT_GE(rays.load(), 1000u);
    EXPECT_GT(hits.load(), 0u);
    EXPECT_EQ(upwardNormals.load(), hits.load()) << "every hit is on a box's top";
    ASSERT_NE(ball->GetODEBody(), nullptr);
    EXPECT_NEAR(BodyPosition(ball).y, 0.5f, 0.05f) << "the ball rests on the first box";
}

}  // namespace
