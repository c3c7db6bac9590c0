// Animation channels and clips edited in memory: the masks and cached curve references through
// every change of the track tables, baking and which tracks it selects, track removal, scaling,
// renaming, the key frame range and running out of memory.
#include <gtest/gtest.h>

#include <cmath>
#include <string>
#include <vector>

#include "EngineCore/HighLevel/Animation/AnimClip.h"
#include "tests/EngineCore/HighLevel/Animation/AnimResourceTestSupport.h"
#include "tests/support/FailingAllocator.h"

namespace Velmora {
namespace EngineCore {
namespace {

using Test::AnimResourceFixture;
using Test::FailingAllocator;

const AnimTrack::Type kTranslation = AnimTrack::kTypeTranslation;
const AnimTrack::Type kRotation = AnimTrack::kTypeRotation;
const AnimTrack::Type kScale = AnimTrack::kTypeScale;

// The curve of the track of that type as the table holds it; null without one.
const AnimCurve* TableCurve(const AnimChannel::TrackTable& table, u32 type) {
    // The result is an address inside the table, so it identifies one curve and is not a copy. It
    // holds only until the table next moves its storage.
    u32 index = 0;
    return table.SearchIndex(type, index) ? &table.GetValueAt(index).GetCurve() : nullptr;
}

// The six references designate the tables' own curves, and the masks name the tables' types.
void ExpectReferencesMatchTables(const AnimChannel& channel) {
    u16 mask = 0, bakedMask = 0;
    // The bit number is the track type, so the types 1, 2 and 3 together give 0x0002 | 0x0004 |
    // 0x0008 = 0x000E. The mask is rebuilt from the table's keys and does not rely on what the
    // channel has cached.
    for (u32 i = 0; i < channel.GetTracks().GetCount(); ++i) mask |= u16(1u << channel.GetTracks().GetKeyAt(i));
    for (u32 i = 0; i < channel.GetBakedTracks().GetCount(); ++i)
        bakedMask |= u16(1u << channel.GetBakedTracks().GetKeyAt(i));
    EXPECT_EQ(channel.GetTrackMask(), mask);
    EXPECT_EQ(channel.GetBakedTrackMask(), bakedMask);
    for (const AnimTrack::Type type : {kTranslation, kRotation, kScale}) {
        // The addresses are compared, not the curves' contents: a reference left behind by a
        // reallocation fails here even if the old memory still looks right. For a type the table
        // lacks, both sides must be null.
        EXPECT_EQ(channel.GetTrackCurve(type), TableCurve(channel.GetTracks(), type)) << "type " << type;
        EXPECT_EQ(channel.GetBakedTrackCurve(type), TableCurve(channel.GetBakedTracks(), type)) << "type " << type;
    }
}

AnimCurve* TypedCurve(AnimChannel& channel, AnimTrack::Type type, AnimCurve::KeyType keyType) {
    // The track must have been added before, otherwise the result is null, and the callers use it
    // without a check. The key type is set while the curve is still empty, so that the keys added
    // afterwards fit it.
    AnimCurve* curve = channel.EditTrackCurve(type);
    if (curve) curve->SetKeyType(keyType);
    return curve;
}

// A channel whose rotation turns about y through three different keys at frames 0, 10 and 20.
void AddTurningRotation(AnimChannel& channel) {
    ASSERT_TRUE(channel.AddTrack(kRotation));
    AnimCurve* rotation = TypedCurve(channel, kRotation, AnimCurve::kKeyTypeQuaternion);
    for (u32 i = 0; i < 3; ++i) {
        // A turn by an angle about y is the quaternion (0, sin(angle / 2), 0, cos(angle / 2)). The
        // angles are 0, 1.2 and 2.4 radians, so the halves are 0, 0.6 and 1.2; other tests expect
        // sin(0.6) at key 1 and sin(1.2) at frame 20.
        const float half = 0.5f * 1.2f * static_cast<float>(i);
        ASSERT_TRUE(rotation->AddKey(10 * i, Quaternion(0.0f, std::sin(half), 0.0f, std::cos(half))));
    }
}

// The channel of a name in a clip.
AnimChannel& ChannelNamed(AnimClip& clip, const char* name) {
    const u32 key = AnimClip::ComputeChannelKey(String(name));
    // The search stops at the last position without comparing its key, so the clip needs at least
    // one channel, and a name it does not hold yields the last channel. A caller that depends on
    // the match can check the name of the result.
    u32 position = 0;
    while (position + 1 < clip.GetChannelCount() && clip.GetChannelKeyAt(position) != key) ++position;
    return clip.GetChannelAt(position);
}

class AnimClipTest : public AnimResourceFixture {};

TEST_F(AnimClipTest, ReferencesFollowTheTracksThroughEveryTableChange) {
    AnimChannel channel;
    // A channel without tracks has to agree too: both masks are 0 and all the references are null.
    ExpectReferencesMatchTables(channel);
    // Each insertion in front of the others moves the table's storage.
    for (const AnimTrack::Type type : {kScale, kRotation, kTranslation}) {
        ASSERT_TRUE(channel.AddTrack(type));
        ExpectReferencesMatchTables(channel);
    }
    // The types are 1 for translation, 2 for rotation and 3 for scale, whatever order they were
    // added in.
    EXPECT_EQ(channel.GetTrackMask(), 0x000Eu);
    // A second track of the same type is refused. So is a type from 16 up, which has no bit in a
    // mask of sixteen bits.
    EXPECT_FALSE(channel.AddTrack(kRotation));
    EXPECT_FALSE(channel.AddTrack(static_cast<AnimTrack::Type>(16)));
    EXPECT_FALSE(channel.AddTrack(static_cast<AnimTrack::Type>(0xFFFFFFFF)));
    // Growing the table past its first blocks reallocates it; writes through the references then
    // land in the live curves (a stale reference is a use after free).
    for (u32 type = 4; type < AnimChannel::kMaskedTypeCount; ++type)
        ASSERT_TRUE(channel.AddTrack(static_cast<AnimTrack::Type>(type)));
    // Types 1 to 15 set bits 1 to 15. Bit 0 stays clear because no track of type 0 was added.
    EXPECT_EQ(channel.GetTrackMask(), 0xFFFEu);
    ExpectReferencesMatchTables(channel);
    ASSERT_TRUE(TypedCurve(channel, kTranslation, AnimCurve::kKeyTypeVector3)->AddKey(4, Vector3(1, 2, 3)));
    EXPECT_EQ(channel.GetTrackCurve(kTranslation)->GetKeyCount(), 1u);

    // A copy's references are its own: the original can go.
    AnimChannel* original = new AnimChannel(channel);
    original->SetName(String("Hips"));
    AnimChannel copy;
    ASSERT_TRUE(copy.Copy(*original));
    // The original is deleted before anything is read from the copy, so a reference still leading
    // into it could not go unnoticed under a memory checker.
    delete original;
    EXPECT_STREQ(copy.GetName().GetText(), "Hips");
    ExpectReferencesMatchTables(copy);
    // The key at frame 4 was added to the first channel, so it has come through both the copy
    // constructor and Copy.
    EXPECT_EQ(copy.GetTrackCurve(kTranslation)->GetKeyFrameAt(0), 4u);

    // The table is ordered by type, so position 0 is the translation track, and 0xFFFE without bit
    // 1 leaves 0xFFFC.
    copy.RemoveTrackAt(0);
    EXPECT_EQ(copy.GetTrackMask(), 0xFFFCu);
    EXPECT_EQ(copy.GetTrackCurve(kTranslation), nullptr);
    ExpectReferencesMatchTables(copy);
    // A position past the end changes nothing: of the 15 tracks, 14 are left after the one removal
    // above.
    copy.RemoveTrackAt(100);
    EXPECT_EQ(copy.GetTracks().GetCount(), 14u);
    copy.RemoveAllTracks();
    EXPECT_EQ(copy.GetTrackMask(), 0u);
    ExpectReferencesMatchTables(copy);
}

TEST_F(AnimClipTest, BakingSamplesEveryFrameOfTheLongerTracksOnly) {
    AnimChannel channel;
    AddTurningRotation(channel);
    // One key: a constant curve.
    ASSERT_TRUE(channel.AddTrack(kScale));
    ASSERT_TRUE(TypedCurve(channel, kScale, AnimCurve::kKeyTypeVector3)->AddKey(3, Vector3(1, 1, 1)));
    // Two different keys play from the source curve.
    ASSERT_TRUE(channel.AddTrack(kTranslation));
    AnimCurve* translation = TypedCurve(channel, kTranslation, AnimCurve::kKeyTypeVector3);
    ASSERT_TRUE(translation->AddKey(0, Vector3(0, 0, 0)));
    ASSERT_TRUE(translation->AddKey(8, Vector3(8, 0, 0)));
    // A type of no value is never baked.
    ASSERT_TRUE(channel.AddTrack(static_cast<AnimTrack::Type>(5)));
    AnimCurve* other = TypedCurve(channel, static_cast<AnimTrack::Type>(5), AnimCurve::kKeyTypeVector3);
    // Three different keys would be enough for a rotation, so only the track's type can keep this
    // curve from being baked.
    for (u32 frame : {0u, 1u, 2u}) ASSERT_TRUE(other->AddKey(frame, Vector3(float(frame), 0, 0)));

    channel.ComputeBakedVersion();
    // The rotation alone qualifies: the scale has one key, the translation two, and type 5 carries
    // no value that a pose uses.
    EXPECT_EQ(channel.GetBakedTrackMask(), 1u << kRotation);
    ExpectReferencesMatchTables(channel);
    const AnimCurve* baked = channel.GetBakedTrackCurve(kRotation);
    ASSERT_NE(baked, nullptr);
    EXPECT_TRUE(baked->IsBaked());
    // One key is stored for each frame from the first to the last source key, both included: 20 -
    // 0 + 1 = 21.
    EXPECT_EQ(baked->GetKeyCount(), 21u);
    EXPECT_EQ(baked->GetFirstBakedFrame(), 0u);
    EXPECT_EQ(baked->GetLastBakedFrame(), 20u);
    const AnimCurve* source = channel.GetTrackCurve(kRotation);
    for (u32 frame = 0; frame <= 20; ++frame) {
        Quaternion expected, sampled;
        ASSERT_TRUE(source->EvaluateInternal(static_cast<float>(frame), expected));
        // A value sampled between two source keys need not have unit length, while the baked one
        // is expected to be normalised. The source value is therefore divided by its length before
        // the comparison.
        const float length = std::sqrt(expected.x * expected.x + expected.y * expected.y + expected.z * expected.z +
                                       expected.w * expected.w);
        // Read between frames by truncation.
        ASSERT_TRUE(baked->EvaluateInternal(static_cast<float>(frame) + 0.7f, sampled));
        // Reading at frame + 0.7 must give the value of the frame itself, with no blend towards
        // the next one. For the last frame this reads at 20.7, beyond the baked range, and must
        // still give key 20.
        EXPECT_NEAR(sampled.y, expected.y / length, 1e-6f) << "frame " << frame;
        EXPECT_NEAR(sampled.w, expected.w / length, 1e-6f) << "frame " << frame;
    }

    // Baking again starts over; destroying drops every baked track.
    channel.ComputeBakedVersion();
    EXPECT_EQ(channel.GetBakedTracks().GetCount(), 1u);
    ExpectReferencesMatchTables(channel);
    channel.DestroyBakedVersion();
    EXPECT_EQ(channel.GetBakedTrackMask(), 0u);
    ExpectReferencesMatchTables(channel);
}

TEST_F(AnimClipTest, BakingSkipsCurvesItCannotSampleWhole) {
    struct Case {
        const char* szWhat;
        AnimTrack::Type eType;
        AnimCurve::KeyType eKeyType;
        std::vector<u32> aFrames;
        bool bBaked;
    };
    // Keys every 16 frames up to the last frame given: the sparsest keys that bake.
    auto everySixteenFrames = [](u32 last) {
        std::vector<u32> frames;
        // The loop stops short of the last frame, which is then added once on its own. For 65535
        // the keys are 0, 16 and so on to 65520, then 65535: 4097 keys.
        for (u32 frame = 0; frame < last; frame += AnimChannel::kMaxBakedFramesPerKey) frames.push_back(frame);
        frames.push_back(last);
        return frames;
    };
    // A curve bakes if it spans at most 65536 frames and at most 16 frames for each key. Frames 0
    // to 47 are 48 frames for 3 keys, exactly 3 * 16, while 0 to 48 are 49 and too many. The curve
    // ending at 65536 still has 4097 keys for 65537 frames, below 16 a key, so the span alone
    // refuses it. The last two cases are dense enough and fail only by their key type.
    const Case cases[] = {
        {"the longest span baked", kTranslation, AnimCurve::kKeyTypeVector3, everySixteenFrames(65535), true},
        {"one frame more is not", kTranslation, AnimCurve::kKeyTypeVector3, everySixteenFrames(65536), false},
        {"16 frames a key baked", kTranslation, AnimCurve::kKeyTypeVector3, {0, 20, 47}, true},
        {"one frame more is not", kTranslation, AnimCurve::kKeyTypeVector3, {0, 20, 48}, false},
        {"a wide span of few keys is not", kRotation, AnimCurve::kKeyTypeQuaternion, {0, 100, 65535}, false},
        {"a rotation track holding vectors", kRotation, AnimCurve::kKeyTypeVector3, {0, 1, 2}, false},
        {"a translation track holding floats", kTranslation, AnimCurve::kKeyTypeFloat, {0, 1, 2}, false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.szWhat);
        AnimChannel channel;
        ASSERT_TRUE(channel.AddTrack(c.eType));
        AnimCurve* curve = TypedCurve(channel, c.eType, c.eKeyType);
        for (size_t i = 0; i < c.aFrames.size(); ++i) {
            // The value grows with the index, so no curve here is constant and a refusal cannot
            // come from equal keys.
            const float v = static_cast<float>(i);
            // The value passed must fit the curve's key type, so the overload of AddKey is chosen
            // by that type.
            const bool added = c.eKeyType == AnimCurve::kKeyTypeFloat ? curve->AddKey(c.aFrames[i], v)
                               : c.eKeyType == AnimCurve::kKeyTypeQuaternion
                                   ? curve->AddKey(c.aFrames[i], Quaternion(v, 0, 0, 1))
                                   : curve->AddKey(c.aFrames[i], Vector3(v, 0, 0));
            ASSERT_TRUE(added);
        }
        channel.ComputeBakedVersion();
        EXPECT_EQ(channel.GetBakedTrackMask() != 0, c.bBaked);
        ExpectReferencesMatchTables(channel);
        if (c.bBaked) {
            // The frames of every case start at 0, so the number of baked keys is the last frame
            // plus one, 48 for a last frame of 47.
            EXPECT_EQ(channel.GetBakedTrackCurve(c.eType)->GetKeyCount(), c.aFrames.back() + 1);
        }
    }
}

TEST_F(AnimClipTest, RemovingATrackTakesItsBakedTrackAndMaskBits) {
    AnimChannel channel;
    AddTurningRotation(channel);
    ASSERT_TRUE(channel.AddTrack(kTranslation));
    channel.ComputeBakedVersion();
    // Without a baked rotation to begin with, the checks after the removal would prove nothing.
    // The translation track has no keys and so adds no baked track.
    ASSERT_EQ(channel.GetBakedTrackMask(), 1u << kRotation);
    channel.RemoveTrack(kRotation);
    EXPECT_EQ(channel.GetTrackMask(), 1u << kTranslation);
    EXPECT_EQ(channel.GetBakedTrackMask(), 0u);
    EXPECT_EQ(channel.GetTracks().GetCount(), 1u);
    EXPECT_EQ(channel.GetBakedTracks().GetCount(), 0u);
    ExpectReferencesMatchTables(channel);
}

TEST_F(AnimClipTest, ScaleChangesTranslationKeysOnly) {
    AnimClip* clip = nullptr;
    ASSERT_TRUE(AnimClip::Create(&clip));
    ASSERT_TRUE(clip->AddChannel(String("Hips")));
    ASSERT_TRUE(clip->AddChannel(String("Head")));
    AnimChannel& hips = ChannelNamed(*clip, "Hips");
    // ChannelNamed falls back to the last channel, so the name is checked before the tracks are
    // added.
    ASSERT_STREQ(hips.GetName().GetText(), "Hips");
    ASSERT_TRUE(hips.AddTrack(kTranslation));
    ASSERT_TRUE(TypedCurve(hips, kTranslation, AnimCurve::kKeyTypeVector3)->AddKey(0, Vector3(100, 200, -300)));
    ASSERT_TRUE(hips.AddTrack(kScale));
    ASSERT_TRUE(TypedCurve(hips, kScale, AnimCurve::kKeyTypeVector3)->AddKey(0, Vector3(2, 2, 2)));
    AddTurningRotation(hips);

    EXPECT_TRUE(clip->Scale(0.01f));
    Vector3 moved, scale;
    Quaternion turned;
    ASSERT_TRUE(hips.GetTrackCurve(kTranslation)->GetKeyValueAt(0, moved));
    ASSERT_TRUE(hips.GetTrackCurve(kScale)->GetKeyValueAt(0, scale));
    // Key 1 is read because key 0 is the identity, whose y of 0 would stay 0 under any factor.
    ASSERT_TRUE(hips.GetTrackCurve(kRotation)->GetKeyValueAt(1, turned));
    EXPECT_FLOAT_EQ(moved.x, 1.0f);
    EXPECT_FLOAT_EQ(moved.y, 2.0f);
    EXPECT_FLOAT_EQ(moved.z, -3.0f);
    EXPECT_FLOAT_EQ(scale.x, 2.0f);
    EXPECT_FLOAT_EQ(turned.y, std::sin(0.6f));
    clip->Release();
}

TEST_F(AnimClipTest, RenamingMovesTheChannelToTheNewKeyWithItsTracks) {
    AnimClip* clip = nullptr;
    ASSERT_TRUE(AnimClip::Create(&clip));
    ASSERT_TRUE(clip->AddChannel(String("Hips")));
    ASSERT_TRUE(clip->AddChannel(String("Spine")));
    EXPECT_FALSE(clip->AddChannel(String("Spine")));
    // Uniqueness is decided by the key: another name does not help when the key is already taken.
    EXPECT_FALSE(clip->AddChannel(AnimClip::ComputeChannelKey(String("Hips")), String("Other")));
    // Keys checked against zlib's CRC-32 of the names (python3 zlib.crc32).
    ASSERT_EQ(clip->GetChannelKeyAt(0), 0x530EC1CBu);
    ASSERT_EQ(clip->GetChannelKeyAt(1), 0xDED10611u);
    // Channels are ordered by key, not by the order of adding, so "Hips" with the larger key
    // stands at position 1 although it was added first.
    AnimChannel& hips = clip->GetChannelAt(1);
    AddTurningRotation(hips);
    hips.ComputeBakedVersion();

    // A rename is refused if another channel has the name, if the channel already has it itself,
    // or if the position is past the end.
    EXPECT_FALSE(clip->ChangeChannelNameAt(1, String("Spine")));
    EXPECT_FALSE(clip->ChangeChannelNameAt(1, String("Hips")));
    EXPECT_FALSE(clip->ChangeChannelNameAt(2, String("Pelvis")));
    ASSERT_EQ(clip->GetChannelCount(), 2u);
    EXPECT_EQ(clip->GetChannel(0xDED10611u)->GetTrackMask(), 1u << kRotation);

    {
        // The tracks cannot be copied: nothing changes.
        FailingAllocator failing(200);
        EXPECT_FALSE(clip->ChangeChannelNameAt(1, String("Pelvis")));
    }
    ASSERT_EQ(clip->GetChannelCount(), 2u);
    // The baked track is checked as well, because a rename that fails halfway must not cost the
    // channel either of its tables.
    EXPECT_EQ(clip->GetChannel(0xDED10611u)->GetBakedTrackMask(), 1u << kRotation);

    ASSERT_TRUE(clip->ChangeChannelNameAt(1, String("Pelvis")));
    EXPECT_EQ(clip->GetChannel(0xDED10611u), nullptr);
    // The channel is looked up again by its new key; the reference taken before the rename is not
    // used after it.
    const AnimChannel* pelvis = clip->GetChannel(AnimClip::ComputeChannelKey(String("Pelvis")));
    ASSERT_NE(pelvis, nullptr);
    EXPECT_STREQ(pelvis->GetName().GetText(), "Pelvis");
    EXPECT_EQ(pelvis->GetTrackMask(), 1u << kRotation);
    EXPECT_EQ(pelvis->GetBakedTrackMask(), 1u << kRotation);
    ExpectReferencesMatchTables(*pelvis);
    Quaternion q;
    // Frame 20 holds the last key with half angle 1.2, so reading it shows that the baked values
    // came along and not just the mask.
    ASSERT_TRUE(pelvis->GetBakedTrackCurve(kRotation)->EvaluateInternal(20.0f, q));
    EXPECT_NEAR(q.y, std::sin(1.2f), 1e-6f);
    clip->Release();
}

TEST_F(AnimClipTest, KeyFrameRangeSpansEveryTrackWithKeys) {
    struct Case {
        const char* szWhat;
        // Each inner list holds the key frames of the one translation track of its own channel.
        std::vector<std::vector<u32>> aTrackFrames;
        u32 iFirst, iLast;
    };
    // The range runs from the smallest to the largest frame over all the channels: 5 to 40 and 0
    // to 30 give 0 to 40. A track without keys adds nothing, so a lone key at 7 gives 7 to 7 and
    // not 0 to 7.
    const Case cases[] = {
        {"no keys at all", {{}, {}}, 0, 0},
        {"translation 5..40 and rotation 0..30", {{5, 20, 40}, {0, 30}}, 0, 40},
        {"one key", {{}, {7}}, 7, 7},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.szWhat);
        AnimClip* clip = nullptr;
        ASSERT_TRUE(AnimClip::Create(&clip));
        for (size_t t = 0; t < c.aTrackFrames.size(); ++t) {
            const std::string name = "Channel" + std::to_string(t);
            ASSERT_TRUE(clip->AddChannel(String(name.c_str())));
            // The channel is found by name, since its position depends on its key and need not
            // equal t.
            AnimChannel& channel = ChannelNamed(*clip, name.c_str());
            ASSERT_TRUE(channel.AddTrack(kTranslation));
            AnimCurve* curve = TypedCurve(channel, kTranslation, AnimCurve::kKeyTypeVector3);
            for (u32 frame : c.aTrackFrames[t]) ASSERT_TRUE(curve->AddKey(frame, Vector3(0, 0, 0)));
        }
        // Edits leave the range as it was until it is computed again.
        EXPECT_EQ(clip->GetLastKeyFrame(), 0u);
        // Computing the range succeeds even for a clip without keys, which then gets 0 to 0.
        EXPECT_TRUE(clip->ComputeKeyFrameRange());
        EXPECT_EQ(clip->GetFirstKeyFrame(), c.iFirst);
        EXPECT_EQ(clip->GetLastKeyFrame(), c.iLast);
        clip->Release();
    }
}

}  // namespace
}  // namespace EngineCore
}  // namespace Velmora
