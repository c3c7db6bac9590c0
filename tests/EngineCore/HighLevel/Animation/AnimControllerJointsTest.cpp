// The joint pose of a skinned shape: the layers' mix by blend mode and level, the joints a clip does
// not animate, skeleton scale, the ignored scale tracks, the shape not drawn for a while, large and
// empty skeletons, inputs that cannot be posed, and a frame that allocates nothing.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "EngineCore/HighLevel/Animation/AnimController.h"
#include "EngineCore/HighLevel/Graphics/Meshes/GFXMesh.h"
#include "EngineCore/HighLevel/Graphics/Meshes/GFXMeshInstance.h"
#include "EngineCore/HighLevel/Graphics/Meshes/GFXSkeleton.h"
#include "EngineCore/HighLevel/Graphics/Meshes/GFXSkinningData.h"
#include "EngineCore/HighLevel/Graphics/Renderables/GFXRenderable.h"
#include "EngineCore/HighLevel/Object/ObjectShapeAttributes.h"
#include "EngineCore/LowLevel/Core/Memory/Memory.h"
#include "tests/EngineCore/HighLevel/Animation/AnimControllerTestSupport.h"
#include "tests/support/SceneTestFixture.h"

using namespace Velmora::EngineCore;
using Velmora::Test::ChannelKeys;
using Velmora::Test::ClipChannels;
using Velmora::Test::MakeBank;
using Velmora::Test::MakeClip;

namespace {

// The previous pose every case starts from, so that an untouched joint shows.
const Vector3 kMarkTranslation(9, 9, 9);
const Vector3 kMarkScale(7, 7, 7);
// The mark has unit length, 0.36 + 0.64 = 1, as the comparison of rotations by dot product needs.
const Quaternion kMarkRotation(0.6f, 0.0f, 0.0f, 0.8f);

::testing::AssertionResult Near(const Vector3& actual, const Vector3& expected) {
    if (std::fabs(actual.x - expected.x) < 1e-4f && std::fabs(actual.y - expected.y) < 1e-4f &&
        std::fabs(actual.z - expected.z) < 1e-4f)
        return ::testing::AssertionSuccess();
    return ::testing::AssertionFailure() << "(" << actual.x << ", " << actual.y << ", " << actual.z << ") instead of ("
                                         << expected.x << ", " << expected.y << ", " << expected.z << ")";
}
::testing::AssertionResult Near(const Quaternion& actual, const Quaternion& expected) {
    // A quaternion and its negative are the same rotation, so the sign of the dot product is
    // dropped. Both sides must have unit length. The tolerance of 1e-5 lets rotations differ by
    // about 0.009 radians, half a degree.
    const float d = actual.x * expected.x + actual.y * expected.y + actual.z * expected.z + actual.w * expected.w;
    if (std::fabs(std::fabs(d) - 1.0f) < 1e-5f) return ::testing::AssertionSuccess();
    return ::testing::AssertionFailure() << "rotations differ (dot " << d << ")";
}

// The time in seconds that the renderables read through TestClock. A test moves it forward by
// hand, so how long ago a shape was drawn does not depend on how fast the test runs.
float gClock = 0.0f;
float TestClock() { return gClock; }

// Builds a shape skinned by a small skeleton and lets a controller pose it. A test adds its joints
// with AddJoint, then calls MakeShape, which computes the skeleton's absolute values and creates
// the instance, and then Play, which hands the clips to the controller. MarkPose and Pose write
// and read the joints of that instance, so they need MakeShape first. The fixture holds the
// references to the skeleton, mesh, clips and bank until TearDown.
class AnimControllerJointsTest : public SceneTestFixture {
protected:
    void SetUp() override {
        // The base goes first because MakeShape creates its object in the base's scene.
        SceneTestFixture::SetUp();
        gClock = 0.0f;
        GFXRenderable::SetClock(TestClock);
        ASSERT_TRUE(GFXSkeleton::Create(&pSkeleton));
        ASSERT_TRUE(GFXMesh::Create(&pMesh));
    }
    void TearDown() override {
        // The controller is a member and outlives this function, so it lets go of the bank before
        // the bank is released.
        oController.SetAnimBank(nullptr);
        // The pointers are tested because a test need not make a bank, and a failed SetUp can
        // leave the mesh or skeleton null.
        if (pBank) pBank->Release();
        for (AnimClip* clip : aClips) clip->Release();
        if (pMesh) pMesh->Release();
        if (pSkeleton) pSkeleton->Release();
        // The clock is set on the class and not on one object, so without this reset later tests
        // would go on reading gClock.
        GFXRenderable::SetClock(nullptr);
        SceneTestFixture::TearDown();
    }

    void AddJoint(const char* name, const Vector3& translation, const Vector3& scale = Vector3(1, 1, 1)) {
        ASSERT_TRUE(pSkeleton->AddEmptyJoint(String(name)));
        u32 index = 0;
        // The joint is looked up by its key, so nothing here depends on where the skeleton places
        // a new joint.
        ASSERT_TRUE(pSkeleton->SearchJointIndex(GFXSkeleton::ComputeJointKey(String(name)), index));
        pSkeleton->GetJointAt(index).vLocalTranslation = translation;
        pSkeleton->GetJointAt(index).vScale = scale;
    }
    // A shape of the scene whose mesh instance is skinned by the skeleton; the controller poses it.
    void MakeShape(bool withSkeleton = true) {
        // This has to follow the last AddJoint, since the absolute values derive from the local
        // translations and scales written there.
        pSkeleton->ComputeAbsoluteValues();
        if (withSkeleton) pMesh->SetSkeleton(pSkeleton);
        pObject = pScene->CreateObject(Object::kTypeShape);
        auto* shape = static_cast<ObjectShapeAttributes*>(pObject->GetAttributes(Object::kTypeShape));
        ASSERT_TRUE(shape->CreateMeshInstance(pMesh));
        pInstance = shape->GetMeshInstance();
        oController.SetObject(pObject);
    }
    // The bank of the clips, layer i playing clip i.
    void Play(const std::vector<ClipChannels>& clips) {
        std::vector<std::pair<u32, AnimClip*>> indexed;
        for (const ClipChannels& channels : clips) {
            aClips.push_back(MakeClip(channels));
            // The size is read before the entry is added, so the first clip gets index 0, the
            // second index 1, and so on.
            indexed.push_back({u32(indexed.size()), aClips.back()});
        }
        // The previous bank is not released here. A test that calls Play more than once must first
        // detach and release it, while the clips collect in aClips until TearDown.
        pBank = MakeBank(indexed);
        ASSERT_NE(pBank, nullptr);
        oController.SetAnimBank(pBank);
        for (u8 i = 0; i < clips.size(); ++i) oController.ChangeClip(i, i);
    }
    // Valid only while the instance has skinning data, that is, after MakeShape and as long as its
    // mesh has a skeleton.
    GFXSkinningData& Skinning() { return *pInstance->GetSkinningData(); }
    GFXSkinningData::Joint& Pose(const char* name) {
        u32 index = 0;
        // The result of the search is not checked: an unknown name would leave the index at 0, so
        // callers pass names they have added.
        pSkeleton->SearchJointIndex(GFXSkeleton::ComputeJointKey(String(name)), index);
        return Skinning().GetJointAt(index);
    }
    void MarkPose() {
        // The pose is written under the write lock and flagged as changed before the lock is given
        // back.
        Skinning().Lock(GFXSkinningData::kLockWrite);
        for (u32 j = 0; j < Skinning().GetJointCount(); ++j) {
            Skinning().GetJointAt(j).vPoseTranslation = kMarkTranslation;
            Skinning().GetJointAt(j).vPoseScale = kMarkScale;
            Skinning().GetJointAt(j).qPoseRotation = kMarkRotation;
        }
        Skinning().SetChanged();
        Skinning().Unlock();
    }

    GFXSkeleton* pSkeleton = nullptr;
    GFXMesh* pMesh = nullptr;
    Object* pObject = nullptr;
    GFXMeshInstance* pInstance = nullptr;
    std::vector<AnimClip*> aClips;
    AnimBank* pBank = nullptr;
    AnimController oController;
};

// A single key makes the curve constant, so the expected translation does not depend on where the
// playback cursor stands.
ChannelKeys Moves(const Vector3& translation) {
    ChannelKeys keys;
    keys.aTranslations = {{0, translation}};
    return keys;
}

// The joints "A" (initial translation (0, 1, 0), scale 1.25) and "B" (initial translation
// (0, 0, 2)) are animated by some clips; "C" by none. Each case starts from a marked pose.
TEST_F(AnimControllerJointsTest, LayersMixIntoTheJointPose) {
    const Vector3 initialA(0, 1, 0), initialB(0, 0, 2), initialScale(1.25f, 1.25f, 1.25f);
    AddJoint("A", initialA, initialScale);
    AddJoint("B", initialB);
    AddJoint("C", Vector3(5, 5, 5));
    MakeShape();
    const Quaternion turn = Quaternion().SetAxisAngle(Vector3(1, 0, 0), 0.5f);
    ChannelKeys turnsAndGrows = Moves(Vector3(4, 0, 0));
    turnsAndGrows.aRotations = {{0, turn}};
    turnsAndGrows.aScales = {{0, Vector3(3, 3, 3)}};
    // An additive layer's rotation has no effect.
    ChannelKeys raises = Moves(initialA + Vector3(0, 1, 0));
    // The turn is about z while the other clip turns about x, so if it had any effect, the
    // rotation expected for A would no longer match.
    raises.aRotations = {{0, Quaternion().SetAxisAngle(Vector3(0, 0, 1), 1.0f)}};

    struct Layer {
        ClipChannels clip;
        float level;
        bool additive;
        // If true, the layer leaves out the joints its clip has no channel for; if false, it pulls
        // them to their initial pose with its own level.
        bool ignoreMissing;
        float skeletonScale;
    };
    struct Expected {
        // If false, no layer touches the joint and the marked pose must still be there; the
        // translation is then not used.
        bool posed;
        Vector3 translation;
    };
    // Weights are shared out per joint among the default layers that count for it. Levels 0.2 and
    // 0.6 become 0.25 and 0.75, so A gets 0.25 * (4, 0, 0) + 0.75 * (0, 8, 0) = (1, 6, 0), while
    // B, in the second clip only, gets (0, 0, 4) whole. With a pull to the initial pose, B gets
    // 0.5 * (0, 0, 10) + 0.5 * (0, 0, 2) = (0, 0, 6). An additive layer adds its difference from
    // the initial pose times its level: ((0, 2, 0) - (0, 1, 0)) * 0.5 = (0, 0.5, 0).
    const struct {
        const char* name;
        std::vector<Layer> layers;
        u32 controllerFlags;
        Expected a, b, c;
        Quaternion rotationA;
        Vector3 scaleA;
    } cases[] = {
        {"one default layer at 0.2 sets the joint fully",
         {{{{"A", turnsAndGrows}}, 0.2f, false, true, 1.0f}},
         0,
         {true, Vector3(4, 0, 0)},
         {false, {}},
         {false, {}},
         turn,
         Vector3(3, 3, 3)},
        {"default layers at 0.2 and 0.6 weigh 0.25 and 0.75",
         {{{{"A", Moves(Vector3(4, 0, 0))}}, 0.2f, false, true, 1.0f},
          {{{"A", Moves(Vector3(0, 8, 0))}, {"B", Moves(Vector3(0, 0, 4))}}, 0.6f, false, true, 1.0f}},
         0,
         {true, Vector3(1, 6, 0)},
         {true, Vector3(0, 0, 4)},
         {false, {}},
         Quaternion(),
         initialScale},
        {"a layer without the joint and bit 0x04 clear pulls it to its initial pose by its level",
         {{{{"B", Moves(Vector3(0, 0, 10))}}, 0.5f, false, true, 1.0f},
          {{{"A", Moves(Vector3(4, 0, 0))}}, 0.5f, false, false, 1.0f}},
         0,
         {true, Vector3(4, 0, 0)},
         {true, Vector3(0, 0, 6)},
         {true, Vector3(5, 5, 5)},
         Quaternion(),
         initialScale},
        {"skeleton scale 2 scales track values only",
         {{{{"A", Moves(Vector3(4, 0, 0))}}, 1.0f, false, false, 2.0f}},
         0,
         {true, Vector3(8, 0, 0)},
         {true, initialB},
         {true, Vector3(5, 5, 5)},
         Quaternion(),
         initialScale},
        {"an additive layer at 0.5 raising by (0, 1, 0) lifts by (0, 0.5, 0)",
         {{{{"A", turnsAndGrows}}, 1.0f, false, true, 1.0f}, {{{"A", raises}}, 0.5f, true, true, 1.0f}},
         0,
         {true, Vector3(4, 0.5f, 0)},
         {false, {}},
         {false, {}},
         turn,
         Vector3(3, 3, 3)},
        {"bit 0x02 gives the initial scale",
         {{{{"A", turnsAndGrows}}, 1.0f, false, true, 1.0f}},
         AnimController::kFlagIgnoreJointsScaleTracks,
         {true, Vector3(4, 0, 0)},
         {false, {}},
         {false, {}},
         turn,
         initialScale},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        std::vector<ClipChannels> clips;
        for (const Layer& layer : c.layers) clips.push_back(layer.clip);
        Play(clips);
        // The flags are replaced as a whole, so a bit set by one case does not carry over into the
        // next.
        oController.SetFlags(AnimController::kFlagPlaybackEnabled | c.controllerFlags);
        for (u8 i = 0; i < c.layers.size(); ++i) {
            const Layer& layer = c.layers[i];
            // The level has to hold at once, because the pose below is taken with a time step of
            // zero.
            oController.ChangePlaybackLevel(i, layer.level, 0.0f);
            oController.ChangeBlendMode(i, layer.additive ? AnimController::kPlaybackBlendModeAdditive
                                                          : AnimController::kPlaybackBlendModeDefault);
            oController.ChangePlaybackIgnoreNotAnimatedChannels(i, layer.ignoreMissing);
            oController.ChangeSkeletonScale(i, layer.skeletonScale);
        }
        MarkPose();
        // The object is brought up to date before the posing, so that the state bit checked
        // afterwards tells of the new pose.
        pObject->Update(true);
        ASSERT_TRUE(oController.RunOneFrame_Joints(0.0f, true));
        EXPECT_TRUE(pObject->GetState() & Object::kStateBoundingVolumesOutOfDate);
        const std::pair<const char*, const Expected*> joints[] = {{"A", &c.a}, {"B", &c.b}, {"C", &c.c}};
        for (const auto& joint : joints) {
            SCOPED_TRACE(joint.first);
            const GFXSkinningData::Joint& pose = Pose(joint.first);
            EXPECT_TRUE(
                Near(pose.vPoseTranslation, joint.second->posed ? joint.second->translation : kMarkTranslation));
            if (!joint.second->posed) {
                EXPECT_TRUE(Near(pose.vPoseScale, kMarkScale));
                EXPECT_TRUE(Near(pose.qPoseRotation, kMarkRotation));
            }
        }
        // A is posed in every case, so its rotation and scale are compared without looking at the
        // posed field.
        EXPECT_TRUE(Near(Pose("A").qPoseRotation, c.rotationA));
        EXPECT_TRUE(Near(Pose("A").vPoseScale, c.scaleA));
        // The skinning matrices follow the new pose: A has no parent, so its current translation
        // is its pose translation.
        EXPECT_TRUE(Near(Pose("A").vTranslation, c.a.translation));

        // The cases share one controller. Each layer goes back to clip 0 and only layer 0 keeps a
        // level, otherwise the second layer of one case would still weigh in a later case that has
        // a single layer.
        oController.SetAnimBank(nullptr);
        for (u8 i = 0; i < AnimController::kLayerCount; ++i) {
            oController.ChangeClip(i, 0);
            oController.ChangePlaybackLevel(i, i == 0 ? 1.0f : 0.0f, 0.0f);
        }
        pBank->Release();
        // Cleared so that TearDown does not release the same bank a second time.
        pBank = nullptr;
    }
}

// A shape off screen for 2 s keeps its pose while its cursor moves on; a clip change poses it once,
// as does bit 0x01 every frame.
TEST_F(AnimControllerJointsTest, AShapeNotDrawnForASecondKeepsItsPose) {
    AddJoint("A", Vector3());
    MakeShape();
    ChannelKeys ramp;
    ramp.aTranslations = {{0, Vector3(0, 0, 0)}, {100, Vector3(100, 0, 0)}};
    // Over frames 0 to 100 the first clip's x equals the frame number, so the pose shows directly
    // at which cursor it was taken. The second clip is told apart by its y of -1.
    Play({{{"A", ramp}}, {{"A", Moves(Vector3(0, -1, 0))}}});
    oController.SetPlaybackCursor(0, 0.0f);
    // At speed 10, a step of 0.5 moves the cursor by 5 frames.
    oController.ChangePlaybackSpeed(0, 10.0f);
    oController.RunOneFrame(0.5f, nullptr, false);  // drawn just now: posed at frame 0
    EXPECT_TRUE(Near(Pose("A").vPoseTranslation, Vector3(0, 0, 0)));

    gClock = 2.0f;
    for (int frame = 0; frame < 4; ++frame) oController.RunOneFrame(0.5f, nullptr, false);
    EXPECT_TRUE(Near(Pose("A").vPoseTranslation, Vector3(0, 0, 0)));
    // Five steps of 5 frames have run, one drawn and four not, so the cursor is at 25 although the
    // pose still shows frame 0.
    EXPECT_NEAR(oController.GetLayer(0).fCursor, 25.0f, 1e-4f);
    // Without being forced, the posing is skipped for a shape not drawn lately, and the result
    // says so.
    EXPECT_FALSE(oController.RunOneFrame_Joints(0.5f, false));

    // The clip change (pending bit) forces one application: layer 0 now plays clip 1.
    oController.ChangeClip(0, 1);
    oController.RunOneFrame(0.5f, nullptr, false);
    EXPECT_TRUE(Near(Pose("A").vPoseTranslation, Vector3(0, -1, 0)));
    oController.ChangeClip(0, 0);
    // The cursor is placed after the clip change and before the next step, because that step takes
    // its pose first and only then advances.
    oController.SetPlaybackCursor(0, 50.0f);
    oController.RunOneFrame(0.5f, nullptr, false);  // pending again: frame 50
    EXPECT_TRUE(Near(Pose("A").vPoseTranslation, Vector3(50, 0, 0)));
    oController.RunOneFrame(0.5f, nullptr, false);
    // The one forced posing was used up by the step before, so the pose stays at 50 while the
    // cursor goes on from 55 to 60.
    EXPECT_TRUE(Near(Pose("A").vPoseTranslation, Vector3(50, 0, 0)));

    oController.SetFlags(oController.GetFlags() | AnimController::kFlagPoseJointsWhenNotDrawn);
    oController.RunOneFrame(0.5f, nullptr, false);
    // The pose catches up with the cursor at 60, not with the frames it missed, and the cursor
    // then moves to 65.
    EXPECT_TRUE(Near(Pose("A").vPoseTranslation, Vector3(60, 0, 0)));
    // Drawn again: posed without the bit.
    oController.SetFlags(oController.GetFlags() & ~AnimController::kFlagPoseJointsWhenNotDrawn);
    // This stamps the shape as drawn at the present clock value of 2 s, so its age is 0 again.
    pInstance->UpdateRenderingTime();
    oController.RunOneFrame(0.5f, nullptr, false);
    EXPECT_TRUE(Near(Pose("A").vPoseTranslation, Vector3(65, 0, 0)));
}

// The skeleton's limit is 255 joints (its joint indices are bytes): every one of them is posed.
TEST_F(AnimControllerJointsTest, EveryJointOfTheLargestSkeletonIsPosed) {
    ClipChannels channels;
    for (u32 j = 0; j < GFXSkeleton::kMaxJointCount; ++j) {
        const std::string name = "Joint" + std::to_string(j);
        AddJoint(name.c_str(), Vector3());
        // The x differs for each joint, so a pose written to the wrong joint shows. The y of 1
        // sets joint 0 apart from its initial translation, which is zero.
        channels.push_back({name, Moves(Vector3(float(j), 1, 0))});
    }
    EXPECT_FALSE(pSkeleton->AddEmptyJoint(String("OneTooMany")));
    MakeShape();
    ASSERT_EQ(Skinning().GetJointCount(), GFXSkeleton::kMaxJointCount);
    Play({channels});
    // One call must reach all 255 joints, as no later frame gets a chance to complete the pose.
    ASSERT_TRUE(oController.RunOneFrame_Joints(0.0f, true));
    for (u32 j = 0; j < GFXSkeleton::kMaxJointCount; ++j) {
        const std::string name = "Joint" + std::to_string(j);
        ASSERT_TRUE(Near(Pose(name.c_str()).vPoseTranslation, Vector3(float(j), 1, 0))) << name;
    }
}

// Inputs that cannot be posed give false, or the initial pose where a channel is unreadable.
TEST_F(AnimControllerJointsTest, InputsThatCannotBePosed) {
    // A skeleton without joints: the pose is unlocked again.
    MakeShape();
    Play({{{"A", Moves(Vector3(1, 0, 0))}}});
    // The skinning data exists even with no joints, so the false below comes from the empty
    // skeleton and not from missing data.
    ASSERT_NE(pInstance->GetSkinningData(), nullptr);
    EXPECT_FALSE(oController.RunOneFrame_Joints(0.0f, true));
    // Giving up early must not leave the lock held, or the next user of the pose would find it
    // locked.
    EXPECT_EQ(Skinning().GetLockMode(), GFXSkinningData::kLockNone);

    // A mesh without a skeleton has no skinning data.
    GFXMesh* plain = nullptr;
    ASSERT_TRUE(GFXMesh::Create(&plain));
    pInstance->SetMesh(plain);
    // The test gives up its own reference once the instance has the mesh, so TearDown has nothing
    // to release for it.
    plain->Release();
    EXPECT_FALSE(oController.RunOneFrame_Joints(0.0f, true));
    // A shape without a mesh instance, and an object that is no shape.
    static_cast<ObjectShapeAttributes*>(pObject->GetAttributes(Object::kTypeShape))->DestroyMeshInstance();
    // From here on pInstance must not be used, as its instance has been destroyed.
    EXPECT_FALSE(oController.RunOneFrame_Joints(0.0f, true));
    oController.SetObject(pScene->CreateObject(Object::kTypeDummy));
    EXPECT_FALSE(oController.RunOneFrame_Joints(0.0f, true));
    // The whole frame still succeeds when there are no joints to pose; only the joint step reports
    // false.
    EXPECT_TRUE(oController.RunOneFrame(0.0f, nullptr, true));
}

// Channels whose curves hold floats cannot be read as vectors or rotations: the joint takes its
// initial pose.
TEST_F(AnimControllerJointsTest, FloatCurvesGiveTheInitialPose) {
    // The initial values differ both from the marks and from zero translation and unit scale, so
    // the checks show where the pose came from.
    AddJoint("A", Vector3(0, 2, 0), Vector3(2, 2, 2));
    MakeShape();
    AnimClip* clip = nullptr;
    ASSERT_TRUE(AnimClip::Create(&clip));
    // The list takes over the reference, so the clip is released in TearDown even if an assertion
    // below ends the test early.
    aClips.push_back(clip);
    ASSERT_TRUE(clip->AddChannel(String("A")));
    AnimChannel& channel = clip->GetChannelAt(0);
    for (AnimTrack::Type type : {AnimTrack::kTypeTranslation, AnimTrack::kTypeRotation, AnimTrack::kTypeScale}) {
        ASSERT_TRUE(channel.AddTrack(type));
        AnimCurve* curve = channel.EditTrackCurve(type);
        // The key type is set before the keys, so that both floats are stored as floats and the
        // curve then cannot be read as a vector or a rotation.
        curve->SetKeyType(AnimCurve::kKeyTypeFloat);
        curve->AddKey(0, 5.0f);
        curve->AddKey(10, 6.0f);
    }
    // Adding keys does not update the clip's range, so it is computed before the clip goes into
    // the bank.
    clip->ComputeKeyFrameRange();
    pBank = MakeBank({{0, clip}});
    oController.SetAnimBank(pBank);
    MarkPose();
    // Unreadable curves do not make the posing fail. The channel exists, so the joint is written
    // with its initial pose and does not keep the mark.
    EXPECT_TRUE(oController.RunOneFrame_Joints(0.0f, true));
    EXPECT_TRUE(Near(Pose("A").vPoseTranslation, Vector3(0, 2, 0)));
    EXPECT_TRUE(Near(Pose("A").qPoseRotation, Quaternion()));
    EXPECT_TRUE(Near(Pose("A").vPoseScale, Vector3(2, 2, 2)));
}

// Posing sixty joints from two layers allocates nothing.
TEST_F(AnimControllerJointsTest, APoseAllocatesNothing) {
    ClipChannels walk, wave;
    for (u32 j = 0; j < 60; ++j) {
        const std::string name = "Joint" + std::to_string(j);
        AddJoint(name.c_str(), Vector3());
        ChannelKeys keys;
        // Two different keys make each sample blend between them, so the frames counted below
        // include that work and not just the reading of a constant.
        keys.aTranslations = {{0, Vector3()}, {30, Vector3(float(j), 0, 0)}};
        keys.aRotations = {{0, Quaternion()}, {30, Quaternion().SetAxisAngle(Vector3(1, 0, 0), 0.5f)}};
        walk.push_back({name, keys});
        // Only the odd joints are in the second clip, so the frames cover joints fed by one layer
        // as well as joints mixed from two.
        if (j % 2) wave.push_back({name, keys});
    }
    MakeShape();
    Play({walk, wave});
    oController.ChangePlaybackLevel(1, 0.5f, 0.0f);
    // With this bit the joints are posed on every frame, whether or not the shape counts as drawn.
    oController.SetFlags(oController.GetFlags() | AnimController::kFlagPoseJointsWhenNotDrawn);
    // One frame runs before the count is taken, so that anything set up on first use is left out
    // of it.
    oController.RunOneFrame(1.0f / 60.0f, nullptr, false);
    const u32 count = Memory::GetAllocCount();
    for (int frame = 0; frame < 10; ++frame) oController.RunOneFrame(1.0f / 60.0f, nullptr, false);
    EXPECT_EQ(Memory::GetAllocCount(), count);
    // Joint2 is even, so the first clip alone moves it. Eleven steps have run, each moving the
    // cursor one frame, and the pose is taken before the advance, so the last one shows frame 10:
    // 2 * 10 / 30, about 0.667. This also proves that the counted frames really posed the joints.
    EXPECT_TRUE(Near(Pose("Joint2").vPoseTranslation, Vector3(2 * 10.0f / 30.0f, 0, 0)));
}

}  // namespace
