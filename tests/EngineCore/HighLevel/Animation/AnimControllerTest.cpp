/*
 * Drives an animation controller with clips and banks built in memory and checks its layers'
 * cursors and levels and the transform it gives an object of the scene. Tests of cursor arithmetic
 * call UpdateCursors on a bare controller, which needs neither bank nor object. Tests of the
 * object's motion call Play, then set cursors, levels or flags, and then RunOneFrame. That call
 * applies the pose at the present cursor before it advances the cursor, so the effect of a step
 * shows only in the next call, often one with a time of 0.
 */
#include <gtest/gtest.h>

#include <cmath>
#include <limits>

#include "EngineCore/HighLevel/Animation/AnimController.h"
#include "EngineCore/HighLevel/Object/ObjectCameraAttributes.h"
#include "tests/EngineCore/HighLevel/Animation/AnimControllerTestSupport.h"
#include "tests/support/SceneTestFixture.h"

using namespace Velmora::EngineCore;
using Velmora::Test::ChannelKeys;
using Velmora::Test::MakeBank;
using Velmora::Test::MakeClip;

namespace {

constexpr float kNaN = std::numeric_limits<float>::quiet_NaN();
constexpr float kInf = std::numeric_limits<float>::infinity();

void ExpectNear(const Vector3& actual, const Vector3& expected, float tolerance = 1e-4f) {
    EXPECT_NEAR(actual.x, expected.x, tolerance);
    EXPECT_NEAR(actual.y, expected.y, tolerance);
    EXPECT_NEAR(actual.z, expected.z, tolerance);
}

class AnimControllerTest : public SceneTestFixture {
protected:
    // The controller is a member and outlives this method, so it lets go of the bank here, before
    // the test drops its own references to the bank and the clips and the scene is taken down.
    // Tests that never made a bank leave pBank null.
    void TearDown() override {
        oController.SetAnimBank(nullptr);
        if (pBank) pBank->Release();
        for (AnimClip* clip : aClips) clip->Release();
        SceneTestFixture::TearDown();
    }
    // The list keeps the reference MakeClip returns until TearDown; the bank takes one of its own,
    // so a test need not release the clips it creates.
    AnimClip* Clip(const ChannelKeys& keys, bool bake = false, const char* channel = "Root") {
        AnimClip* clip = MakeClip(channel, keys, bake);
        aClips.push_back(clip);
        return clip;
    }
    // The bank over clips by index; the controller plays it on an object of the scene, driven by
    // the "Root" channel.
    void Play(const std::vector<std::pair<u32, AnimClip*>>& clips) {
        pBank = MakeBank(clips);
        ASSERT_NE(pBank, nullptr);
        pObject = pScene->CreateObject(Object::kTypeDummy);
        // Setting the bank gives layer 0 the range and first frame of a clip, so a test has to set
        // its cursor after Play; one set before would be overwritten.
        oController.SetObject(pObject);
        oController.SetAnimBank(pBank);
        oController.SetObjectChannel(String("Root"));
    }
    const AnimController::BlendLayer& Layer(u8 i) const { return oController.GetLayer(i); }
    Transform& ObjectTransform() { return pObject->GetTransform(); }

    std::vector<AnimClip*> aClips;
    AnimBank* pBank = nullptr;
    Object* pObject = nullptr;
    AnimController oController;
};

// A translation ramp along x over frames 0 to 20, then up along y to frame 40.
ChannelKeys Ramp() {
    ChannelKeys keys;
    // The object covers one unit per frame, so positions can be read off the cursor: frame 10
    // gives (10, 0, 0) and frame 25 gives (20, 5, 0).
    keys.aTranslations = {{0, Vector3(0, 0, 0)}, {20, Vector3(20, 0, 0)}, {40, Vector3(20, 20, 0)}};
    return keys;
}

}  // namespace

TEST_F(AnimControllerTest, NewControllerAndBankDefaults) {
    pObject = pScene->CreateObject(Object::kTypeDummy);
    oController.SetObject(pObject);
    EXPECT_EQ(oController.GetFlags(), u32(AnimController::kFlagPlaybackEnabled));
    EXPECT_TRUE(oController.GetObjectChannelName().IsEmpty());
    EXPECT_EQ(oController.GetObjectChannelKey(), 0u);
    // Running without a bank still counts as success.
    EXPECT_TRUE(oController.RunOneFrame(0.1f, nullptr, true));
    EXPECT_TRUE(oController.GetObjectChannelName().IsEmpty());
    EXPECT_EQ(Layer(0).fCursor, 1.0f);  // without a bank nothing moves, not even the cursors

    // The clip under 9 covers 0 to 40 and the one under 2 covers 3 to 17. Layer 0 must take the
    // range of the lower index although that clip is listed second, while its own clip index stays
    // 0, under which this bank holds nothing.
    ChannelKeys late = Ramp(), early;
    early.aTranslations = {{3, Vector3(1, 2, 3)}, {17, Vector3(4, 5, 6)}};
    pBank = MakeBank({{9, Clip(late)}, {2, Clip(early)}});
    oController.SetAnimBank(pBank);
    EXPECT_EQ(Layer(0).iKeyFrameBegin, 3u);
    EXPECT_EQ(Layer(0).iKeyFrameEnd, 17u);
    EXPECT_EQ(Layer(0).fCursor, 3.0f);
    EXPECT_EQ(Layer(0).iClipIndex, 0u);
    EXPECT_EQ(Layer(0).fSpeed, 60.0f);
    EXPECT_EQ(Layer(0).ePlaybackMode, AnimController::kPlaybackModeLoop);
    EXPECT_EQ(Layer(0).fLevel, 1.0f);
    // The bank's range goes to layer 0 alone; the others keep their default end of 1 and a level
    // of 0.
    for (u8 i = 1; i < AnimController::kLayerCount; ++i) {
        EXPECT_EQ(Layer(i).fLevel, 0.0f);
        EXPECT_EQ(Layer(i).iKeyFrameEnd, 1u);
    }
    // No object channel: the object stays where it is.
    oController.RunOneFrame(0.1f, nullptr, true);
    ExpectNear(ObjectTransform().GetTranslation(), Vector3());
}

TEST_F(AnimControllerTest, CursorUpdateByPlaybackMode) {
    // One row sets up a layer, updates it iUpdates times by fDt seconds and states the cursor and
    // flags that must result. Speed is in frames per second, so an update covers fSpeed * fDt
    // frames.
    struct Case {
        const char* szName;
        u32 iMode;
        bool bIgnoreOutOfRange;
        u32 iBegin, iEnd;
        float fCursor, fSpeed, fDt;
        int iUpdates;
        float fExpectedCursor;
        bool bExpectedOutOfRange;
        bool bExpectedForward;
    };
    // At speed 30 this step covers exactly one frame, so a play-once layer goes from 9 to its end
    // at 10 in the first update and is marked out of range only by the second.
    const float kStep = 1.0f / 30.0f;
    // Loops carry the excess over: 9 + 3.5 = 12.5 becomes 2.5 in 0 to 10, and 3 - 3.5 = -0.5
    // becomes 7.5 in 2 to 10, a range of 8. Mirrored loops fold it back: 12.5 becomes 7.5 going
    // backward, then 4, 0.5, and -3 becomes 3 going forward. Long steps follow the same rule: 9 +
    // 35 = 44 is 4 after two trips of 20 there and back, still forward, while 3 - 35 = -32 gains
    // five ranges of 8 and gives 8.
    const Case cases[] = {
        {"once reaches end", AnimController::kPlaybackModeOnce, true, 0, 10, 9, 30, kStep, 1, 10, false, true},
        {"once out one update later", AnimController::kPlaybackModeOnce, true, 0, 10, 9, 30, kStep, 2, 10, true, true},
        {"once holds without 0x08", AnimController::kPlaybackModeOnce, false, 0, 10, 9, 30, kStep, 5, 10, false, true},
        {"once limited to end", AnimController::kPlaybackModeOnce, true, 0, 10, 9, 300, kStep, 1, 10, false, true},
        {"once reversed", AnimController::kPlaybackModeOnceReversed, true, 2, 10, 3, 30, kStep, 1, 2, false, true},
        {"once reversed out", AnimController::kPlaybackModeOnceReversed, true, 2, 10, 3, 30, kStep, 2, 2, true, true},
        {"loop overshoot 2.5", AnimController::kPlaybackModeLoop, true, 0, 10, 9, 35, 0.1f, 1, 2.5f, false, true},
        {"loop reversed wrap", AnimController::kPlaybackModeLoopReversed, true, 2, 10, 3, 35, 0.1f, 1, 7.5f, false,
         true},
        {"mirrored turns back", AnimController::kPlaybackModeLoopMirrored, true, 0, 10, 9, 35, 0.1f, 1, 7.5f, false,
         false},
        {"mirrored backward", AnimController::kPlaybackModeLoopMirrored, true, 0, 10, 9, 35, 0.1f, 2, 4, false, false},
        {"mirrored turns forward", AnimController::kPlaybackModeLoopMirrored, true, 0, 10, 9, 35, 0.1f, 4, 3, false,
         true},
        {"unknown mode holds", 7, true, 0, 10, 9, 35, 0.1f, 3, 9, false, true},
        {"negative speed loops back", AnimController::kPlaybackModeLoop, true, 0, 10, 5, -10, 0.1f, 1, 4, false, true},
        // Steps longer than the range stay within it, however many ranges they hold.
        {"loop step past the range", AnimController::kPlaybackModeLoop, true, 0, 30, 0, 100, 1, 2, 20, false, true},
        {"loop reversed step past the range", AnimController::kPlaybackModeLoopReversed, true, 2, 10, 3, 35, 1, 1, 8,
         false, true},
        {"mirrored step past the range", AnimController::kPlaybackModeLoopMirrored, true, 0, 10, 9, 35, 1, 1, 4, false,
         true},
        {"mirrored past the range twice", AnimController::kPlaybackModeLoopMirrored, true, 0, 10, 9, 25, 1, 2, 1, false,
         false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.szName);
        AnimController controller;
        // The end is set first because a new layer ends at 1, and a begin of 2 would lie past it.
        controller.ChangePlaybackKeyFrameEnd(3, c.iEnd);
        controller.ChangePlaybackKeyFrameBegin(3, c.iBegin);
        controller.ChangePlaybackMode(3, static_cast<AnimController::PlaybackMode>(c.iMode));
        controller.ChangePlaybackIgnoreIfCursorOutOfRange(3, c.bIgnoreOutOfRange);
        // The cursor follows the range, since a change of range limits the cursor to it, and
        // follows the mode, so the row's own value is the one the updates start from.
        controller.SetPlaybackCursor(3, c.fCursor);
        controller.ChangePlaybackSpeed(3, c.fSpeed);
        // Layer 3 has a level of 0 here and the controller has no bank; called directly, the
        // update moves its cursor all the same.
        for (int i = 0; i < c.iUpdates; ++i) controller.UpdateCursors(c.fDt);
        const AnimController::BlendLayer& layer = controller.GetLayer(3);
        EXPECT_NEAR(layer.fCursor, c.fExpectedCursor, 1e-4f);
        EXPECT_EQ((layer.iFlags & AnimController::kLayerFlagOutOfRange) != 0, c.bExpectedOutOfRange);
        EXPECT_EQ((layer.iFlags & AnimController::kLayerFlagForward) != 0, c.bExpectedForward);
    }
}

// Out-of-range is cleared by a new mode and a new cursor.
TEST_F(AnimControllerTest, OutOfRangeClearedByModeAndCursor) {
    AnimController controller;
    controller.ChangePlaybackMode(0, AnimController::kPlaybackModeOnce);
    controller.SetPlaybackCursor(0, 1.0f);  // the default end
    // The cursor already stands at the end, so a single update is enough to mark the layer.
    controller.UpdateCursors(0.1f);
    ASSERT_TRUE(controller.GetLayer(0).iFlags & AnimController::kLayerFlagOutOfRange);
    controller.SetPlaybackCursor(0, 0.5f);
    EXPECT_FALSE(controller.GetLayer(0).iFlags & AnimController::kLayerFlagOutOfRange);
    // From 0.5 it takes two updates: the first is limited to the end at 1, and the second,
    // starting there, marks the layer again.
    controller.UpdateCursors(1.0f);
    controller.UpdateCursors(1.0f);
    ASSERT_TRUE(controller.GetLayer(0).iFlags & AnimController::kLayerFlagOutOfRange);
    // The mode is the one already set, and setting it again must clear the mark too.
    controller.ChangePlaybackMode(0, AnimController::kPlaybackModeOnce);
    EXPECT_FALSE(controller.GetLayer(0).iFlags & AnimController::kLayerFlagOutOfRange);
}

TEST_F(AnimControllerTest, LevelsRangeAndRefusedArguments) {
    AnimController controller;
    // The last argument is the time of the change in seconds: from 1 to 0.5 in 2 s is 0.25 per
    // second, so ten updates of 0.1 s reach 0.75.
    controller.ChangePlaybackLevel(0, 0.5f, 2.0f);
    for (int i = 0; i < 10; ++i) controller.UpdateCursors(0.1f);
    EXPECT_NEAR(controller.GetLayer(0).fLevel, 0.75f, 1e-5f);
    // Eleven updates, one more than the 2 s need, so that rounding cannot leave the level just
    // short. It must then be exactly the target, with its speed back at 0.
    for (int i = 0; i < 11; ++i) controller.UpdateCursors(0.1f);
    EXPECT_EQ(controller.GetLayer(0).fLevel, 0.5f);
    EXPECT_EQ(controller.GetLayer(0).fLevelSpeed, 0.0f);
    // A time of 0 sets the level at once, limited to 0 to 1.
    controller.ChangePlaybackLevel(1, 1.7f, 0.0f);
    EXPECT_EQ(controller.GetLayer(1).fLevel, 1.0f);
    controller.ChangePlaybackLevel(1, -2.0f, 0.0f);
    EXPECT_EQ(controller.GetLayer(1).fLevel, 0.0f);
    EXPECT_EQ(controller.GetLayer(1).fTargetLevel, 0.0f);
    // A level is clamped before anything else: infinity is full, NaN none.
    controller.ChangePlaybackLevel(1, kInf, 0.0f);
    EXPECT_EQ(controller.GetLayer(1).fLevel, 1.0f);
    controller.ChangePlaybackLevel(1, kNaN, 0.0f);
    EXPECT_EQ(controller.GetLayer(1).fLevel, 0.0f);

    controller.ChangePlaybackKeyFrameEnd(2, 30);
    controller.SetPlaybackCursor(2, 12.0f);
    controller.ChangePlaybackKeyFrameBegin(2, 15);
    EXPECT_EQ(controller.GetLayer(2).fCursor, 15.0f);
    // The end now lies below the begin of 15, and the cursor follows the bound set last. The begin
    // goes back to 0 further down, before the cursor is updated again.
    controller.ChangePlaybackKeyFrameEnd(2, 13);
    EXPECT_EQ(controller.GetLayer(2).fCursor, 13.0f);

    // Non-finite arguments keep the layer's values; a NaN cursor would never wrap.
    controller.ChangePlaybackSpeed(2, 20.0f);
    // The order of the bad values decides the level expected below. A level is clamped rather than
    // refused, so NaN gives 0, infinity 1 and minus infinity, coming last, 0 again. Changes with a
    // bad time are refused whole, or the 0.5 would show in the level.
    for (float bad : {kNaN, kInf, -kInf}) {
        controller.SetPlaybackCursor(2, bad);
        controller.ChangePlaybackSpeed(2, bad);
        controller.ChangePlaybackLevel(2, bad, 0.0f);
        controller.ChangePlaybackLevel(2, 0.5f, bad);
        controller.ChangeSkeletonScale(2, bad);
        controller.SetUpdateIntervals(bad, 0.1f, 0.5f, 0.1f);
    }
    const AnimController::BlendLayer& layer = controller.GetLayer(2);
    EXPECT_EQ(layer.fCursor, 13.0f);
    EXPECT_EQ(layer.fSpeed, 20.0f);
    EXPECT_EQ(layer.fLevel, 0.0f);
    EXPECT_EQ(layer.fLevelSpeed, 0.0f);
    EXPECT_EQ(layer.fSkeletonScale, 1.0f);
    EXPECT_EQ(controller.GetMinUpdateInterval(), 0.0f);
    controller.ChangePlaybackKeyFrameBegin(2, 0);
    controller.ChangePlaybackMode(2, AnimController::kPlaybackModeLoop);
    controller.UpdateCursors(0.1f);
    EXPECT_NEAR(controller.GetLayer(2).fCursor, 2.0f, 1e-5f);  // 13 + 2 wraps past the end 13
}

// Layer numbers from 8 up change nothing.
TEST_F(AnimControllerTest, LayerEightIgnored) {
    // The layers are copied by value before the calls, so the comparison at the end is against
    // their state before and not against the same memory.
    AnimController controller;
    AnimController::BlendLayer before[AnimController::kLayerCount];
    for (u8 i = 0; i < AnimController::kLayerCount; ++i) before[i] = controller.GetLayer(i);
    // The values 8 and 255 are the first number past the layers and the largest a u8 holds. Cut to
    // the layer count they would be layers 0 and 7, so the loop at the end compares every layer.
    for (u8 layer : {u8(8), u8(255)}) {
        controller.ChangeClip(layer, 4);
        controller.SetPlaybackCursor(layer, 7.0f);
        controller.ChangePlaybackSpeed(layer, 7.0f);
        controller.ChangePlaybackLevel(layer, 0.7f, 0.0f);
        controller.ChangePlaybackKeyFrameBegin(layer, 7);
        controller.ChangePlaybackKeyFrameEnd(layer, 0);
        controller.ChangePlaybackMode(layer, AnimController::kPlaybackModeOnce);
        controller.ChangeBlendMode(layer, AnimController::kPlaybackBlendModeAdditive);
        controller.ChangePlaybackIgnoreNotAnimatedChannels(layer, false);
        controller.ChangePlaybackIgnoreIfCursorOutOfRange(layer, false);
        controller.ChangeSkeletonScale(layer, 7.0f);
        controller.ResetObjectLayerLastTranslationDelta(layer);
    }
    for (u8 i = 0; i < AnimController::kLayerCount; ++i) {
        const AnimController::BlendLayer& now = controller.GetLayer(i);
        EXPECT_EQ(now.iFlags, before[i].iFlags);
        EXPECT_EQ(now.ePlaybackMode, before[i].ePlaybackMode);
        EXPECT_EQ(now.eBlendMode, before[i].eBlendMode);
        EXPECT_EQ(now.iClipIndex, before[i].iClipIndex);
        EXPECT_EQ(now.fCursor, before[i].fCursor);
        EXPECT_EQ(now.fSpeed, before[i].fSpeed);
        EXPECT_EQ(now.fLevel, before[i].fLevel);
        EXPECT_EQ(now.iKeyFrameBegin, before[i].iKeyFrameBegin);
        EXPECT_EQ(now.iKeyFrameEnd, before[i].iKeyFrameEnd);
        EXPECT_EQ(now.fSkeletonScale, before[i].fSkeletonScale);
    }
}

// One layer sets its full values whatever its level; several weigh by level; 0x80 sums the
// translations; the ignore bits leave their part of the transform alone.
TEST_F(AnimControllerTest, ObjectChannelMovesTurnsAndScalesTheObject) {
    const Quaternion turn = Quaternion().SetAxisAngle(Vector3(0, 1, 0), 0.5f);
    // At frame 10 of 40 the scale is a quarter of the way from 2 to 4, hence the 2.5 expected
    // below.
    ChannelKeys walk = Ramp();
    walk.aRotations = {{0, turn}};
    walk.aScales = {{0, Vector3(2, 2, 2)}, {40, Vector3(4, 4, 4)}};
    ChannelKeys side;
    side.aTranslations = {{0, Vector3(0, 0, 8)}, {40, Vector3(0, 0, 8)}};
    Play({{0, Clip(walk)}, {1, Clip(side)}});
    // A lone layer's level is divided by itself, so 0.3 must still give the full translation.
    oController.ChangePlaybackLevel(0, 0.3f, 0.0f);
    oController.SetPlaybackCursor(0, 10.0f);
    oController.RunOneFrame(0.0f, nullptr, true);
    ExpectNear(ObjectTransform().GetTranslation(), Vector3(10, 0, 0));
    EXPECT_NEAR(ObjectTransform().GetRotation().y, turn.y, 1e-6f);
    ExpectNear(ObjectTransform().GetScale(), Vector3(2.5f, 2.5f, 2.5f));
    EXPECT_TRUE(ObjectTransform().GetFlags() & Transform::kFlagHasScale);

    // The second clip stays at (0, 0, 8) throughout, so the cursor of layer 1 does not matter.
    // With levels 0.3 and 0.9 the weights are 0.3 / 1.2 = 0.25 and 0.9 / 1.2 = 0.75, which gives
    // (2.5, 0, 6).
    oController.ChangeClip(1, 1);
    oController.ChangePlaybackLevel(1, 0.9f, 0.0f);
    oController.RunOneFrame(0.0f, nullptr, false);
    ExpectNear(ObjectTransform().GetTranslation(), Vector3(10 * 0.25f, 0, 8 * 0.75f));

    oController.SetFlags(oController.GetFlags() | AnimController::kFlagObjectFullLevelTranslation);
    oController.RunOneFrame(0.0f, nullptr, true);
    ExpectNear(ObjectTransform().GetTranslation(), Vector3(10, 0, 8));

    // A level below 0.000001 leaves the layer out.
    oController.ChangePlaybackLevel(1, 0.0000001f, 0.0f);
    oController.RunOneFrame(0.0f, nullptr, true);
    ExpectNear(ObjectTransform().GetTranslation(), Vector3(10, 0, 0));

    const struct {
        u32 iBit;
        bool bMoves, bTurns, bScales;
    } ignores[] = {{AnimController::kFlagObjectIgnoreTranslation, false, true, true},
                   {AnimController::kFlagObjectIgnoreRotation, true, false, true},
                   {AnimController::kFlagObjectIgnoreScale, true, true, false}};
    for (const auto& ignore : ignores) {
        SCOPED_TRACE(ignore.iBit);
        // Every part starts at a value the clip does not give at frame 10, so a part that still
        // has it afterwards was left alone. Without this, the result of the previous pass would
        // hide an ignored part.
        ObjectTransform().SetLocalValues(Vector3(-1, -1, -1), Quaternion(), Vector3(1, 1, 1), Vector3());
        // Replaces all flags, so the bit of the previous pass and the summing of translations are
        // gone.
        oController.SetFlags(AnimController::kFlagPlaybackEnabled | ignore.iBit);
        oController.RunOneFrame(0.0f, nullptr, true);
        EXPECT_EQ(ObjectTransform().GetTranslation().x != -1.0f, ignore.bMoves);
        EXPECT_EQ(ObjectTransform().GetRotation().y != 0.0f, ignore.bTurns);
        EXPECT_EQ(ObjectTransform().GetScale().x != 1.0f, ignore.bScales);
    }
    // Without playback, nothing.
    ObjectTransform().SetTranslation(Vector3(-1, -1, -1), kParentSpace);
    oController.SetFlags(0);
    oController.RunOneFrame(0.0f, nullptr, true);
    ExpectNear(ObjectTransform().GetTranslation(), Vector3(-1, -1, -1));
}

// An incremental loop across its end moves the object by the clip's motion to the end plus from
// the begin to the new cursor, along the object's own axes, with no jump back.
TEST_F(AnimControllerTest, IncrementalTranslationAcrossLoopWrap) {
    Play({{0, Clip(Ramp())}});
    oController.SetFlags(oController.GetFlags() | AnimController::kFlagObjectIncrementalTranslation);
    // Starting away from the origin shows that motion is added: a translation set outright would
    // lose the 100.
    ObjectTransform().SetTranslation(Vector3(100, 0, 0), kParentSpace);
    // A quarter turn about y: the engine's rotations turn clockwise seen from the axis' tip, so
    // the object's x axis points along +z and its y axis stays up.
    ObjectTransform().SetRotation(Quaternion().SetAxisAngle(Vector3(0, 1, 0), 1.5707963f), kParentSpace);
    oController.SetPlaybackCursor(0, 30.0f);  // T(30) = (20, 10, 0)
    // At 150 frames per second, a step of 0.1 s covers 15 frames.
    oController.ChangePlaybackSpeed(0, 150.0f);
    oController.RunOneFrame(0.1f, nullptr, true);  // nothing moved yet; the cursor goes 30 -> 45 -> 5
    ExpectNear(ObjectTransform().GetTranslation(), Vector3(100, 0, 0));
    EXPECT_NEAR(Layer(0).fCursor, 5.0f, 1e-4f);
    // A time of 0 applies the motion of the previous step and leaves the cursor where it is.
    oController.RunOneFrame(0.0f, nullptr, true);
    // T(40) - T(30) = (0, 10, 0); T(5) - T(0) = (5, 0, 0); (5, 10, 0) turned: (0, 10, 5).
    ExpectNear(ObjectTransform().GetTranslation(), Vector3(100, 10, 5));
    // The cursor has not moved since the last call, so the same motion must not be added twice.
    oController.RunOneFrame(0.0f, nullptr, true);
    ExpectNear(ObjectTransform().GetTranslation(), Vector3(100, 10, 5));

    // Backwards past the begin: 10 -> -5 -> 35.
    oController.ChangePlaybackMode(0, AnimController::kPlaybackModeLoopReversed);
    // The jump from 5 to 10 is not motion: the run that follows must leave the object at (100, 10,
    // 5) and only then move the cursor.
    oController.SetPlaybackCursor(0, 10.0f);
    oController.RunOneFrame(0.1f, nullptr, true);
    EXPECT_NEAR(Layer(0).fCursor, 35.0f, 1e-4f);
    ExpectNear(ObjectTransform().GetTranslation(), Vector3(100, 10, 5));
    oController.RunOneFrame(0.0f, nullptr, true);
    // T(0) - T(10) = (-10, 0, 0); T(35) - T(40) = (0, -5, 0); (-10, -5, 0) turned: (0, -5, -10).
    ExpectNear(ObjectTransform().GetTranslation(), Vector3(100, 5, -5));
}

// Baked tracks are read only when a step covers more than 0.99 frames.
TEST_F(AnimControllerTest, BakedTracksAboveOneFramePerStep) {
    const AnimClip* clip = Clip(Ramp(), true);
    const AnimChannel& channel = clip->GetChannelAt(0);
    const AnimCurve* baked = channel.GetBakedTrackCurve(AnimTrack::kTypeTranslation);
    const AnimCurve* source = channel.GetTrackCurve(AnimTrack::kTypeTranslation);
    ASSERT_NE(baked, nullptr);
    // The limit is exclusive, as 0.99 itself still reads the source curve. The step is compared
    // with its sign, so -2 reads the source too, although it covers more frames than 1 does.
    const struct {
        float fFramesPerStep;
        const AnimCurve* pExpected;
    } cases[] = {{60.0f / 60.0f, baked}, {0.99f, source}, {59.0f / 60.0f, source}, {-2.0f, source}, {3.0f, baked}};
    for (const auto& c : cases)
        EXPECT_EQ(AnimController::ChooseTrackCurve(channel, AnimTrack::kTypeTranslation, c.fFramesPerStep), c.pExpected)
            << c.fFramesPerStep;
    // The clip has no rotation keys, and a missing track gives null instead of some other curve.
    EXPECT_EQ(AnimController::ChooseTrackCurve(channel, AnimTrack::kTypeRotation, 2.0f), nullptr);
}

TEST_F(AnimControllerTest, FinalRotationOfThreeKeys) {
    const AnimController::JointRBlendKey keys[] = {
        {0.5f, Quaternion().SetAxisAngle(Vector3(0, 1, 0), 0.4f)},
        {1.5f, Quaternion().SetAxisAngle(Vector3(1, 0, 0), -2.9f)},  // on the far side: negated
        {2.0f, Quaternion().SetAxisAngle(Vector3(0, 0, 1), 0.7f)}};
    // Works out the expected result in double precision, by turning a running rotation towards one
    // key after another.
    double r[4] = {keys[0].qRotation.x, keys[0].qRotation.y, keys[0].qRotation.z, keys[0].qRotation.w};
    const double total = 4.0;
    for (int i = 1; i < 3; ++i) {
        // Each weight is divided by the total of all three keys, not by the sum so far: the second
        // key gets 1.5 / 4 = 0.375 and the third 2 / 4 = 0.5. The first key's 0.5 counts only
        // through the total.
        const double t = keys[i].fWeight / total;
        double q[4] = {keys[i].qRotation.x, keys[i].qRotation.y, keys[i].qRotation.z, keys[i].qRotation.w};
        double c = r[0] * q[0] + r[1] * q[1] + r[2] * q[2] + r[3] * q[3];
        // A quaternion and its negative are the same rotation; a cosine of 0 or more makes the
        // blend take the shorter arc.
        if (c < 0) {
            for (double& v : q) v = -v;
            c = -c;
        }
        const double theta = std::acos(c);
        for (int k = 0; k < 4; ++k)
            r[k] = r[k] * std::sin((1 - t) * theta) / std::sin(theta) + q[k] * std::sin(t * theta) / std::sin(theta);
    }
    AnimController controller;
    const Quaternion result = controller.ComputeFinalRotation(3, keys);
    EXPECT_NEAR(result.x, r[0], 1e-5);
    EXPECT_NEAR(result.y, r[1], 1e-5);
    EXPECT_NEAR(result.z, r[2], 1e-5);
    EXPECT_NEAR(result.w, r[3], 1e-5);
    // A single key comes back exactly, whatever its weight, so no tolerance is needed.
    EXPECT_EQ(controller.ComputeFinalRotation(1, keys + 1), keys[1].qRotation);
    // Nearly equal rotations mix linearly.
    const AnimController::JointRBlendKey same[] = {{1, keys[0].qRotation}, {1, keys[0].qRotation}};
    // Between equal rotations the angle is 0, and the formula above would divide 0 by sin(0).
    const Quaternion mixed = controller.ComputeFinalRotation(2, same);
    EXPECT_NEAR(mixed.y, keys[0].qRotation.y, 1e-6f);
}

// With intervals 0 to 0.1 s between screen sizes 0.1 and 0.5, the pose follows at the rate of the
// size while the cursors move every frame.
TEST_F(AnimControllerTest, UpdateIntervalByScreenSize) {
    ChannelKeys turning;
    // Both keys are the identity, so an applied pose always has a rotation with y = 0. The range
    // of 1000 frames is long enough that the cursor never wraps during the cases.
    turning.aRotations = {{0, Quaternion()}, {1000, Quaternion()}};
    Play({{0, Clip(turning)}});
    oController.SetUpdateIntervals(0.0f, 0.1f, 0.5f, 0.1f);
    oController.ChangePlaybackSpeed(0, 10.0f);
    Object* camera = pScene->CreateObject(Object::kTypeCamera);
    const ObjectCameraAttributes* lens =
        static_cast<const ObjectCameraAttributes*>(camera->GetAttributes(Object::kTypeCamera));
    // Brings the object up to date before its box is read, as the screen sizes below are all
    // computed from that box.
    pObject->Update(true);
    const Box box = pObject->GetBoundingBox();
    const Quaternion marker = Quaternion().SetAxisAngle(Vector3(0, 1, 0), 1.0f);
    // The interval runs linearly between the two sizes: 0.3 is halfway, giving 0.05 s, which takes
    // 5 frames of 0.011 s, so 4 times in 20. Size 0.4 gives 0.025 s, or 3 frames, so 6 times;
    // carrying over the time in excess would give 8. The longest, 0.1 s, takes 10 frames.
    const struct {
        float fSize;
        int iExpectedApplications;  // over 20 frames of 0.011 s, after a forced one
        // every 0.05 s, every 0.025 s (nearer the full-rate size), every frame, every 0.1 s
    } cases[] = {{0.3f, 4}, {0.4f, 6}, {0.6f, 20}, {0.05f, 2}};
    for (const auto& c : cases) {
        SCOPED_TRACE(c.fSize);
        MoveTo(camera, Vector3(0, 0, 100));
        const float far = lens->ComputeScreenSize(box);
        // Screen size falls in proportion to distance, so one measurement at 100 gives the
        // distance for the size wanted: 0.2 there would mean 50 for 0.4. The assertion below
        // confirms it.
        MoveTo(camera, Vector3(0, 0, 100 * far / c.fSize));
        ASSERT_NEAR(lens->ComputeScreenSize(box), c.fSize, 1e-4f);
        // The forced run applies the pose and starts the interval anew, so time left from the
        // previous case does not enter the count.
        oController.RunOneFrame(0.011f, camera, true);
        const float cursor = Layer(0).fCursor;
        int applications = 0;
        for (int frame = 0; frame < 20; ++frame) {
            // The marker is put back before every run; a y of 0 afterwards means that this very
            // frame applied the pose.
            ObjectTransform().SetRotation(marker, kParentSpace);
            oController.RunOneFrame(0.011f, camera, false);
            if (ObjectTransform().GetRotation().y == 0.0f) ++applications;
        }
        EXPECT_EQ(applications, c.iExpectedApplications);
        // At 10 frames per second each run adds 0.11, whether or not it applied the pose.
        EXPECT_NEAR(Layer(0).fCursor, cursor + 20 * 0.11f, 1e-3f);
    }
}

// The scene's animations factor scales the frame time.
TEST_F(AnimControllerTest, SceneAnimationsFactorScalesTime) {
    Play({{0, Clip(Ramp())}});
    pScene->SetAnimationsTimeFactor(0.5f);
    oController.SetPlaybackCursor(0, 0.0f);
    oController.ChangePlaybackSpeed(0, 10.0f);
    // One second halved by the factor, at 10 frames per second, moves the cursor 5 frames from 0,
    // well short of the clip's end at 40.
    oController.RunOneFrame(1.0f, nullptr, false);
    EXPECT_NEAR(Layer(0).fCursor, 5.0f, 1e-5f);
}
