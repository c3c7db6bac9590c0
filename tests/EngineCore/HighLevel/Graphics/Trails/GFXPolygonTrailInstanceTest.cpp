// Polygon trail instances: the segment ring at its time step, overwriting at capacity, pause,
// stop and play, a changed description, the front following the anchors, the bounding box, the
// trail record and bad input.
#include <gtest/gtest.h>

#include <vector>

#include "EngineCore/HighLevel/Graphics/Trails/GFXPolygonTrail.h"
#include "EngineCore/HighLevel/Graphics/Trails/GFXPolygonTrailInstance.h"
#include "EngineCore/HighLevel/Object/Transform.h"
#include "EngineCore/Kernel/ResourceFactory.h"
#include "tests/support/KernelTestFixture.h"
#include "tests/support/MathTestSupport.h"
#include "tests/support/RecordBytes.h"

namespace Velmora {
namespace EngineCore {
namespace {

using Velmora::Test::MemoryRecordFile;
using Velmora::Test::RecordBytes;
using Velmora::Test::VectorsNear;

class PolygonTrailInstanceTest : public KernelTestFixture {
protected:
    void SetUp() override {
        KernelTestFixture::SetUp();
        pTrail = static_cast<GFXPolygonTrail*>(
            Kernel::GetInstance()->GetResourceFactory()->CreatePersistantResource(Resource::kTypeTrail, "Sword"));
        ASSERT_NE(pTrail, nullptr);
        pTrail->SetUseAutoStart(true);
        pTrail->SetSegmentLifeTime(100.0f);
    }
    void TearDown() override {
        if (pTrail) pTrail->Release();
        KernelTestFixture::TearDown();
    }
    // A running instance of the trail whose ring is made (the first frame makes it and restarts).
    void Start(GFXPolygonTrailInstance& trail) {
        trail.SetPolygonTrail(pTrail);
        EXPECT_FALSE(trail.RunOneFrame(0.0f));
        ASSERT_EQ(trail.GetCapacity(), pTrail->GetSettings().iSegmentMaxCount);
    }
    // One frame with the first anchor at (x, 0, 0) and the second at (x, 1, 0).
    static bool Frame(GFXPolygonTrailInstance& trail, float x, float timeStep) {
        trail.SetAnchor0(Vector3(x, 0.0f, 0.0f));
        trail.SetAnchor1(Vector3(x, 1.0f, 0.0f));
        return trail.RunOneFrame(timeStep);
    }

    GFXPolygonTrail* pTrail = nullptr;
};

TEST_F(PolygonTrailInstanceTest, StartsEmptyAndAddsASegmentEverySeventhFrameAt60Fps) {
    GFXPolygonTrailInstance trail;
    EXPECT_EQ(trail.GetAnchor0(), Vector3(0, 0, 0));
    EXPECT_EQ(trail.GetAnchor1(), Vector3(0, 0, -1));
    EXPECT_EQ(trail.GetOpacity(), 1.0f);
    EXPECT_EQ(trail.GetCapacity(), 0);
    EXPECT_FALSE(trail.RunOneFrame(0.1f));  // no trail: no ring
    trail.SetOpacity(3.0f);
    EXPECT_EQ(trail.GetOpacity(), 1.0f);
    trail.SetOpacity(-1.0f);
    EXPECT_EQ(trail.GetOpacity(), 0.0f);

    Start(trail);
    std::vector<u32> growth;
    for (u32 frame = 1; frame <= 21; ++frame) {
        const u16 before = trail.GetSegmentCount();
        const bool live = Frame(trail, 0.0f, 1.0f / 60.0f);
        EXPECT_EQ(live, trail.GetSegmentCount() != 0);
        if (trail.GetSegmentCount() != before) growth.push_back(frame);
    }
    // The accumulator restarts from 0 after each segment rather than keeping the excess.
    EXPECT_EQ(growth, (std::vector<u32>{7, 14, 21}));
}

TEST_F(PolygonTrailInstanceTest, AFullRingOverwritesItsOldestSegment) {
    pTrail->SetSegmentMaxCount(4);
    GFXPolygonTrailInstance trail;
    Start(trail);
    for (u32 frame = 1; frame <= 5; ++frame) EXPECT_TRUE(Frame(trail, static_cast<float>(frame), 0.15f));
    ASSERT_EQ(trail.GetSegmentCount(), 4);
    EXPECT_EQ(trail.GetHead(), 1);
    for (u16 i = 0; i < 4; ++i) {
        EXPECT_EQ(trail.GetSegment(i).vPoint0, Vector3(2.0f + i, 0, 0)) << i;
        EXPECT_EQ(trail.GetSegment(i).vPoint1, Vector3(2.0f + i, 1, 0)) << i;
        EXPECT_NEAR(trail.GetSegment(i).fAge, 0.15f * (4 - i), 1e-5f) << i;
    }
}

TEST_F(PolygonTrailInstanceTest, TheDrawViewShowsTheRingAndTheDescription) {
    GFXTrailDrawView view;
    GFXPolygonTrailInstance empty;
    empty.GetDrawView(view);
    EXPECT_EQ(view.pSegments, nullptr);
    EXPECT_EQ(view.iCount, 0);

    pTrail->SetSegmentMaxCount(4);
    pTrail->SetSegmentStartColor(GFXColor(0x11223344u));
    pTrail->SetSegmentMiddleColor(GFXColor(0x55667788u));
    pTrail->SetSegmentEndColor(GFXColor(0x99AABBCCu));
    pTrail->SetSegmentEndSpacing(0.25f);
    pTrail->SetSegmentMiddleTime(0.5f);
    pTrail->SetUseTextureWrapping(true);
    GFXPolygonTrailInstance trail;
    Start(trail);
    for (u32 frame = 1; frame <= 5; ++frame) Frame(trail, static_cast<float>(frame), 0.15f);
    trail.GetDrawView(view);
    EXPECT_EQ(view.iCapacity, 4);
    EXPECT_EQ(view.iFirst, 1);
    EXPECT_EQ(view.iCount, 4);
    EXPECT_EQ(view.pSegments + 2, &trail.GetSegment(1));
    // The auto-start flag is no business of the draw.
    EXPECT_EQ(view.iFlags, u32(GFXTrailDrawView::kFlagTextureWrapping));
    EXPECT_EQ(view.pTexture, nullptr);
    EXPECT_EQ(view.oStartColor, GFXColor(0x11223344u));
    EXPECT_EQ(view.oMiddleColor, GFXColor(0x55667788u));
    EXPECT_EQ(view.oEndColor, GFXColor(0x99AABBCCu));
    EXPECT_EQ(view.fEndSpacing, 0.25f);
    EXPECT_EQ(view.fLifeTime, 100.0f);
    EXPECT_EQ(view.iMiddleTime, 127);
}

TEST_F(PolygonTrailInstanceTest, APausedTrailKeepsItsClosedFrontWhileOlderSegmentsAgeOut) {
    pTrail->SetSegmentLifeTime(0.5f);
    GFXPolygonTrailInstance trail;
    Start(trail);
    for (u32 frame = 1; frame <= 3; ++frame) Frame(trail, static_cast<float>(frame), 0.15f);
    ASSERT_EQ(trail.GetSegmentCount(), 3);
    trail.Pause();
    EXPECT_TRUE(trail.HasState(GFXPolygonTrailInstance::kStatePaused));
    EXPECT_EQ(trail.GetSegment(2).iClosed, 1);
    EXPECT_EQ(trail.GetSegment(1).iClosed, 0);

    // The anchors move on, but no segment is added and the front stays where the pause left it;
    // the oldest segments go first.
    std::vector<u16> counts;
    for (u32 frame = 4; frame <= 8; ++frame) {
        const bool live = Frame(trail, static_cast<float>(frame), 0.15f);
        counts.push_back(trail.GetSegmentCount());
        EXPECT_EQ(live, trail.GetSegmentCount() != 0);
        if (live) {
            EXPECT_EQ(trail.GetSegment(trail.GetSegmentCount() - 1).vPoint0, Vector3(3, 0, 0));
        }
    }
    EXPECT_EQ(counts, (std::vector<u16>{2, 1, 0, 0, 0}));

    // Playing again samples from where the anchors are, after the closed front.
    trail.Play();
    EXPECT_TRUE(Frame(trail, 9.0f, 0.15f));
    ASSERT_EQ(trail.GetSegmentCount(), 1);
    EXPECT_EQ(trail.GetSegment(0).vPoint0, Vector3(9, 0, 0));
}

TEST_F(PolygonTrailInstanceTest, StopThenPlayStartsAnEmptyRibbon) {
    GFXPolygonTrailInstance trail;
    Start(trail);
    for (u32 frame = 1; frame <= 3; ++frame) Frame(trail, static_cast<float>(frame), 0.15f);
    trail.Stop();
    EXPECT_EQ(trail.GetSegmentCount(), 0);
    EXPECT_EQ(trail.GetStateFlags(),
              GFXPolygonTrailInstance::kStatePaused | GFXPolygonTrailInstance::kStateRestartPending);
    EXPECT_FALSE(Frame(trail, 4.0f, 0.15f));  // stopped: the restart, no segment
    EXPECT_FALSE(Frame(trail, 5.0f, 0.15f));
    EXPECT_EQ(trail.GetStateFlags(), GFXPolygonTrailInstance::kStatePaused);

    trail.Stop();
    trail.Play();
    EXPECT_FALSE(Frame(trail, 6.0f, 0.15f));  // the restart
    EXPECT_EQ(trail.GetGenerationAccumulator(), 0.0f);
    EXPECT_TRUE(Frame(trail, 7.0f, 0.15f));
    ASSERT_EQ(trail.GetSegmentCount(), 1);
    EXPECT_EQ(trail.GetSegment(0).vPoint0, Vector3(7, 0, 0));

    // A trail that does not start on its own leaves a new instance stopped.
    pTrail->SetUseAutoStart(false);
    GFXPolygonTrailInstance manual;
    manual.SetPolygonTrail(pTrail);
    EXPECT_EQ(manual.GetStateFlags(),
              GFXPolygonTrailInstance::kStatePaused | GFXPolygonTrailInstance::kStateRestartPending);
    for (u32 frame = 0; frame < 4; ++frame) EXPECT_FALSE(Frame(manual, 0.0f, 0.15f));
    EXPECT_EQ(manual.GetSegmentCount(), 0);
}

TEST_F(PolygonTrailInstanceTest, ADescriptionChangeReallocatesAndRestarts) {
    GFXPolygonTrailInstance trail;
    Start(trail);
    for (u32 frame = 1; frame <= 3; ++frame) Frame(trail, static_cast<float>(frame), 0.15f);
    pTrail->SetSegmentMaxCount(8);
    EXPECT_FALSE(Frame(trail, 4.0f, 0.15f));
    EXPECT_EQ(trail.GetCapacity(), 8);
    EXPECT_EQ(trail.GetSegmentCount(), 0);
    EXPECT_TRUE(Frame(trail, 5.0f, 0.15f));

    // A count of 0 gives no ring and no segments; a step of 0 a segment every frame that has time.
    pTrail->SetSegmentMaxCount(0);
    for (u32 frame = 0; frame < 3; ++frame) EXPECT_FALSE(Frame(trail, 0.0f, 0.15f));
    EXPECT_EQ(trail.GetCapacity(), 0);
    EXPECT_EQ(trail.GetSegmentCount(), 0);
    pTrail->SetSegmentMaxCount(16);
    pTrail->SetSegmentGenerationStep(0.0f);
    EXPECT_FALSE(Frame(trail, 0.0f, 0.01f));
    EXPECT_FALSE(Frame(trail, 0.0f, 0.0f));
    for (u16 frame = 1; frame <= 3; ++frame) {
        EXPECT_TRUE(Frame(trail, 0.0f, 0.01f));
        EXPECT_EQ(trail.GetSegmentCount(), frame);
    }

    // Another description replaces the old one; taking the trail away frees the ring.
    GFXPolygonTrail* other = nullptr;
    ASSERT_TRUE(GFXPolygonTrail::Create(&other));
    other->SetUseAutoStart(true);
    const u32 references = pTrail->GetRefCount();
    trail.SetPolygonTrail(other);
    EXPECT_EQ(pTrail->GetRefCount(), references - 1);
    EXPECT_FALSE(Frame(trail, 0.0f, 0.1f));
    EXPECT_EQ(trail.GetCapacity(), 32);
    trail.SetPolygonTrail(nullptr);
    EXPECT_FALSE(Frame(trail, 0.0f, 0.1f));
    EXPECT_EQ(trail.GetCapacity(), 0);
    other->Release();
}

TEST_F(PolygonTrailInstanceTest, TheFrontFollowsMovingAnchorsInWorldSpace) {
    Transform transform;
    transform.SetTranslation(Vector3(10.0f, 20.0f, 30.0f), kParentSpace);
    GFXPolygonTrailInstance trail;
    trail.SetTransform(&transform);
    Start(trail);
    ASSERT_TRUE(Frame(trail, 1.0f, 0.15f));
    // Between two samples the newest segment moves with the anchors; older ones stay.
    for (const float x : {1.5f, 2.0f}) {
        EXPECT_TRUE(Frame(trail, x, 0.05f));
        ASSERT_EQ(trail.GetSegmentCount(), 1);
        EXPECT_TRUE(VectorsNear(trail.GetSegment(0).vPoint0, Vector3(10.0f + x, 20, 30), 1e-5f));
        EXPECT_TRUE(VectorsNear(trail.GetSegment(0).vPoint1, Vector3(10.0f + x, 21, 30), 1e-5f));
    }
    EXPECT_TRUE(Frame(trail, 3.0f, 0.15f));
    EXPECT_TRUE(Frame(trail, 4.0f, 0.05f));
    ASSERT_EQ(trail.GetSegmentCount(), 2);
    EXPECT_TRUE(VectorsNear(trail.GetSegment(0).vPoint0, Vector3(12, 20, 30), 1e-5f));
    EXPECT_TRUE(VectorsNear(trail.GetSegment(1).vPoint0, Vector3(14, 20, 30), 1e-5f));
}

TEST_F(PolygonTrailInstanceTest, TheBoxGrowsAtOnceAndShrinksByTheSmoothingFactor) {
    GFXPolygonTrailInstance trail;
    Start(trail);
    // Without segments the box spans the anchors.
    trail.SetAnchor0(Vector3(5, 0, 0));
    trail.SetAnchor1(Vector3(5, 1, -2));
    trail.Reinit();
    EXPECT_EQ(trail.GetBoundingBox().min, Vector3(5, 0, -2));
    EXPECT_EQ(trail.GetBoundingBox().max, Vector3(5, 1, 0));

    ASSERT_TRUE(Frame(trail, 0.0f, 0.15f));
    // The one segment spans (0, 0, 0) to (0, 1, 0): min.x grows at once, min.z and max.x shrink by
    // the time step's share of the way (no margin is added).
    const Box& box = trail.GetBoundingBox();
    EXPECT_EQ(box.min, Vector3(0, 0, -2 + 2 * 0.15f));
    EXPECT_NEAR(box.max.x, 5.0f - 5.0f * 0.15f, 1e-5f);
    EXPECT_EQ(box.max.y, 1.0f);
    ASSERT_TRUE(Frame(trail, 2.0f, 0.15f));
    ASSERT_EQ(trail.GetSegmentCount(), 2);
    // Two segments: the oldest's first point and both points of the second one.
    EXPECT_NEAR(box.max.x, 4.25f + (2.0f - 4.25f) * 0.15f, 1e-5f);
    EXPECT_EQ(box.min.x, 0.0f);
}

TEST_F(PolygonTrailInstanceTest, TheRecordKeepsTheTrailAndItsAnchors) {
    GFXPolygonTrailInstance trail;
    trail.SetPolygonTrail(pTrail);
    trail.SetAnchor0(Vector3(1, 2, 3));
    trail.SetAnchor1(Vector3(4, 5, 6));
    const RecordBytes expected = RecordBytes().Section(RecordBytes().U8(1).Str("Sword").Vec3(1, 2, 3).Vec3(4, 5, 6));
    ASSERT_EQ(Velmora::Test::SavedBytes(trail), expected.Get());

    ResourceRefList list;
    EXPECT_FALSE(trail.SearchReferencedResources(Resource::kTypeTexture, list, false));
    EXPECT_TRUE(trail.SearchReferencedResources(Resource::kTypeTrail, list, false));
    EXPECT_EQ(list.GetCount(), 1u);

    MemoryRecordFile file;
    file.Load(expected.Get());
    GFXPolygonTrailInstance loaded;
    EXPECT_TRUE(loaded.Load(file.Get()));
    EXPECT_EQ(loaded.GetPolygonTrail(), pTrail);
    EXPECT_EQ(loaded.GetAnchor1(), Vector3(4, 5, 6));
    EXPECT_EQ(loaded.GetStateFlags(), 0);

    // A trail that does not start on its own is loaded stopped; a missing one still gives the
    // anchors; the version byte is not checked.
    pTrail->SetUseAutoStart(false);
    file.Load(expected.Get());
    GFXPolygonTrailInstance manual;
    EXPECT_TRUE(manual.Load(file.Get()));
    EXPECT_TRUE(manual.HasState(GFXPolygonTrailInstance::kStateRestartPending));
    file.Load(RecordBytes().Section(RecordBytes().U8(9).Str("Missing").Vec3(1, 1, 1).Vec3(2, 2, 2)).Get());
    GFXPolygonTrailInstance missing;
    EXPECT_FALSE(missing.Load(file.Get()));
    EXPECT_EQ(missing.GetPolygonTrail(), nullptr);
    EXPECT_EQ(missing.GetAnchor1(), Vector3(2, 2, 2));

    // Cut at every length: the record never reads past its end, and what loads runs.
    const std::vector<u8>& whole = expected.Get();
    for (size_t size = 0; size < whole.size(); ++size) {
        std::vector<u8> cut(whole.begin(), whole.begin() + size);
        file.Load(cut);
        GFXPolygonTrailInstance partial;
        partial.Load(file.Get());
        partial.RunOneFrame(0.2f);
        partial.RunOneFrame(0.2f);
    }
}

}  // namespace
}  // namespace EngineCore
}  // namespace Velmora
