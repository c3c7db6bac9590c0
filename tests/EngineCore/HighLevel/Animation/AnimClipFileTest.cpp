// The `ani` file: fixtures of every version written by the test-side writer from the file's
// tables, read by name through the resource factory; thinning and baking at load; the save-load
// round trip; hostile and cut files; running out of memory when the factory makes a clip.
#include <gtest/gtest.h>

#include <cstdio>
#include <string>
#include <vector>

#include "EngineCore/HighLevel/Animation/AnimClip.h"
#include "EngineCore/HighLevel/Game/Game.h"
#include "tests/EngineCore/HighLevel/Animation/AnimResourceTestSupport.h"
#include "tests/support/FailingAllocator.h"
#include "tests/support/LargestAllocation.h"

namespace Velmora {
namespace EngineCore {
namespace {

using Test::AnimClipFile;
using Test::AnimCurveRecord;
using Test::AnimResourceFixture;
using Test::RecordBytes;
using Test::RotationRecord;
using Test::Vector3Record;

// Keys checked against python3 zlib.crc32 of the names.
constexpr u32 kHipsKey = 0xDED10611u;
// This key is smaller than the one of Hips, so Spine comes first when channels are keyed by name.
// The stored keys 7 and 42 give the same order, which lets the tests use fixed positions for every
// version.
constexpr u32 kSpineKey = 0x530EC1CBu;

// What a test compares of a clip: per channel its key, name, masks and each track's type and keys
// (frame, then the value's components).
struct ChannelView {
    // The view holds copies instead of references into the clip, so one taken before a Reload can
    // still be compared afterwards.
    u32 iKey;
    std::string sName;
    // Each track type has one bit: types 2 and 3 together give 0x000C.
    u16 iTrackMask, iBakedTrackMask;
    std::vector<std::pair<u32, std::vector<std::vector<float>>>> aTracks;
};

// Each getter answers only for its own kind of key, so a vector key becomes four numbers and a
// rotation key five. A curve that answers to neither getter leaves just the frame numbers.
std::vector<std::vector<float>> KeysOf(const AnimCurve& curve) {
    std::vector<std::vector<float>> keys;
    for (u32 i = 0; i < curve.GetKeyCount(); ++i) {
        // A float holds whole numbers exactly up to 2^24, so even frame 70000 can be compared for
        // equality.
        std::vector<float> key{static_cast<float>(curve.GetKeyFrameAt(i))};
        Vector3 v;
        Quaternion q;
        if (curve.GetKeyValueAt(i, v)) key.insert(key.end(), {v.x, v.y, v.z});
        if (curve.GetKeyValueAt(i, q)) key.insert(key.end(), {q.x, q.y, q.z, q.w});
        keys.push_back(key);
    }
    return keys;
}

std::vector<ChannelView> View(const AnimClip& clip) {
    std::vector<ChannelView> view;
    for (u32 c = 0; c < clip.GetChannelCount(); ++c) {
        const AnimChannel& channel = clip.GetChannelAt(c);
        ChannelView v{clip.GetChannelKeyAt(c),
                      channel.GetName().GetText(),
                      channel.GetTrackMask(),
                      channel.GetBakedTrackMask(),
                      {}};
        // Only the source tracks are listed. Baked ones show up in a view through their mask
        // alone.
        for (u32 t = 0; t < channel.GetTracks().GetCount(); ++t)
            v.aTracks.push_back(
                {channel.GetTracks().GetKeyAt(t), KeysOf(channel.GetTracks().GetValueAt(t).GetCurve())});
        view.push_back(v);
    }
    return view;
}

// Equal views, values within tolerance (a compressed rotation may move by one coded step).
void ExpectSameChannels(const std::vector<ChannelView>& a, const std::vector<ChannelView>& b, float tolerance) {
    // The size checks are ASSERTs because the loops index both sides by the size of a. A failing
    // one leaves this helper only; the calling test goes on.
    ASSERT_EQ(a.size(), b.size());
    for (size_t c = 0; c < a.size(); ++c) {
        SCOPED_TRACE("channel " + a[c].sName);
        EXPECT_EQ(a[c].iKey, b[c].iKey);
        EXPECT_EQ(a[c].sName, b[c].sName);
        EXPECT_EQ(a[c].iTrackMask, b[c].iTrackMask);
        EXPECT_EQ(a[c].iBakedTrackMask, b[c].iBakedTrackMask);
        ASSERT_EQ(a[c].aTracks.size(), b[c].aTracks.size());
        for (size_t t = 0; t < a[c].aTracks.size(); ++t) {
            EXPECT_EQ(a[c].aTracks[t].first, b[c].aTracks[t].first);
            const auto& keysA = a[c].aTracks[t].second;
            const auto& keysB = b[c].aTracks[t].second;
            ASSERT_EQ(keysA.size(), keysB.size());
            for (size_t k = 0; k < keysA.size(); ++k) {
                ASSERT_EQ(keysA[k].size(), keysB[k].size());
                // The first number is the frame and must match exactly. The tolerance applies to
                // the value's components, from index 1 on.
                EXPECT_EQ(keysA[k][0], keysB[k][0]);
                for (size_t i = 1; i < keysA[k].size(); ++i) EXPECT_NEAR(keysA[k][i], keysB[k][i], tolerance);
            }
        }
    }
}

// Hips: a translation whose first three keys are equal (thinned to two in older files); Spine: a
// rotation of two keys. Keys 42 and 7 where the file stores them.
AnimClipFile HeroFile() {
    AnimClipFile file;
    // Thinning drops the key at frame 10, whose value equals both neighbours, and leaves frames 0,
    // 20 and 30. The key at 20 stays because the value changes after it.
    file.Add(42, "Hips").Add(1, Vector3Record({{0, {1, 2, 3}}, {10, {1, 2, 3}}, {20, {1, 2, 3}}, {30, {4, 5, 6}}}));
    // Hips is added first and so is aChannels[0] here, but a loaded clip orders channels by key:
    // Spine with 7 is at position 0 and Hips with 42 at position 1.
    file.Add(7, "Spine").Add(2, RotationRecord({{0, {0, 0, 0, 1}}, {15, {0, 0.6f, 0, 0.8f}}}));
    return file;
}

class AnimClipFileTest : public AnimResourceFixture {};

TEST_F(AnimClipFileTest, EveryVersionReadsItsKeysNamesAndCurves) {
    // Version 7 takes the part of a file from a newer program: it must load like version 6, and it
    // is the only one that may give the warning.
    for (u32 version = 0; version <= 7; ++version) {
        SCOPED_TRACE("version " + std::to_string(version));
        Warnings().clear();
        const std::string name = "Hero" + std::to_string(version);
        WriteClip(name, HeroFile().Write(version));
        AnimClip* clip = GetClip(name);
        ASSERT_NE(clip, nullptr);
        EXPECT_EQ(Warned("Trying to load resource file '" + name + "' which has been saved in a more recent format"),
                  version == 7);
        const std::vector<ChannelView> view = View(*clip);
        ASSERT_EQ(view.size(), 2u);
        // Versions 0 and 1 key the channels by name, later ones take the stored key.
        EXPECT_EQ(view[0].iKey, version <= 1 ? kSpineKey : 7u);
        EXPECT_EQ(view[1].iKey, version <= 1 ? kHipsKey : 42u);
        // Version 2 lies between the two schemes: it takes the stored key but yields no name.
        EXPECT_EQ(view[0].sName, version == 2 ? "" : "Spine");
        EXPECT_EQ(view[1].sName, version == 2 ? "" : "Hips");
        ASSERT_EQ(view[1].aTracks.size(), 1u);
        const std::vector<std::vector<float>> thinned = {{0, 1, 2, 3}, {20, 1, 2, 3}, {30, 4, 5, 6}};
        const std::vector<std::vector<float>> whole = {{0, 1, 2, 3}, {10, 1, 2, 3}, {20, 1, 2, 3}, {30, 4, 5, 6}};
        EXPECT_EQ(view[1].aTracks[0].second, version <= 4 ? thinned : whole);
        ASSERT_EQ(view[0].aTracks.size(), 1u);
        EXPECT_EQ(view[0].aTracks[0].second,
                  (std::vector<std::vector<float>>{{0, 0, 0, 0, 1}, {15, 0, 0.6f, 0, 0.8f}}));
        EXPECT_EQ(clip->GetFirstKeyFrame(), 0u);
        // The range covers all channels: Hips ends at frame 30, Spine already at 15.
        EXPECT_EQ(clip->GetLastKeyFrame(), 30u);
        // Thinning older files and baking at load do not mark the clip as modified.
        EXPECT_FALSE(clip->HasBeenModified());
        clip->Release();
    }
}

TEST_F(AnimClipFileTest, ARepeatedChannelKeyFailsKeepingTheChannelsBeforeIt) {
    AnimClipFile file;
    file.Add(5, "First").Add(1, Vector3Record({{0, {1, 1, 1}}}));
    file.Add(5, "Second");
    file.Add(9, "Third");
    WriteClip("Twice", file.Write(6));
    EXPECT_EQ(GetClip("Twice"), nullptr);
    EXPECT_TRUE(Warned("Could not load resource 'Twice'"));

    // The factory returns null for a failed load, so the clip is made by hand to see what the load
    // left in it.
    AnimClip* clip = nullptr;
    ASSERT_TRUE(AnimClip::Create(&clip));
    clip->SetName(String("Twice"));
    EXPECT_FALSE(clip->Load());
    // Loading stops at the second channel with key 5. "Third" has a key of its own but is not
    // reached, and "First" stays complete with its track.
    ASSERT_EQ(clip->GetChannelCount(), 1u);
    EXPECT_STREQ(clip->GetChannelAt(0).GetName().GetText(), "First");
    EXPECT_EQ(clip->GetChannelAt(0).GetTrackMask(), 1u << AnimTrack::kTypeTranslation);
    clip->Release();
}

TEST_F(AnimClipFileTest, LoadingBakesWhileTheGameOptionAllowsIt) {
    AnimClipFile file;
    file.Add(1, "Hips")
        .Add(2, RotationRecord({{0, {0, 0, 0, 1}}, {10, {0, 0.6f, 0, 0.8f}}, {20, {0.6f, 0, 0, 0.8f}}}))
        .Add(3, Vector3Record({{4, {1, 1, 1}}}));
    WriteClip("Baked", file.Write(6));
    AnimClip* clip = GetClip("Baked");
    ASSERT_NE(clip, nullptr);
    const AnimChannel& hips = clip->GetChannelAt(0);
    // Both the rotation (bit 2) and the scale (bit 3) are present as source tracks, but only the
    // rotation is baked. The scale has a single key and gets no baked curve.
    EXPECT_EQ(hips.GetTrackMask(), 0x000Cu);
    EXPECT_EQ(hips.GetBakedTrackMask(), 1u << AnimTrack::kTypeRotation);
    const AnimCurve* baked = hips.GetBakedTrackCurve(AnimTrack::kTypeRotation);
    ASSERT_NE(baked, nullptr);
    EXPECT_TRUE(baked->IsBaked());
    // Baking gives one key per frame, both ends included: frames 0 to 20 make 21 keys from the
    // three in the file.
    EXPECT_EQ(baked->GetKeyCount(), 21u);
    EXPECT_EQ(baked->GetLastBakedFrame(), 20u);
    EXPECT_EQ(hips.GetBakedTrackCurve(AnimTrack::kTypeScale), nullptr);

    Game* game = Game::Create();
    ASSERT_NE(game, nullptr);
    // Baked tracks are built during a load, so a changed option shows in the clip only after the
    // Reload below.
    game->SetOption(Game::kOptionBakeAnimations, 0, true);
    EXPECT_FALSE(AnimClip::IsBakingEnabled());
    ASSERT_TRUE(clip->Reload());
    EXPECT_EQ(clip->GetChannelAt(0).GetBakedTrackMask(), 0u);
    EXPECT_EQ(clip->GetChannelAt(0).GetBakedTracks().GetCount(), 0u);
    game->SetOption(Game::kOptionBakeAnimations, 2, true);
    EXPECT_TRUE(AnimClip::IsBakingEnabled());
    ASSERT_TRUE(clip->Reload());
    EXPECT_EQ(clip->GetChannelAt(0).GetBakedTrackMask(), 1u << AnimTrack::kTypeRotation);
    game->Release();
    clip->Release();
}

// 400 channels whose three keys span frames 0 to 65535 (about 60 bytes of file each): baked, each
// would hold 65,536 keys. They play from their source curves.
TEST_F(AnimClipFileTest, WideTracksOfFewKeysLoadWithoutBaking) {
    AnimClipFile file;
    for (u32 c = 0; c < 400; ++c)
        file.Add(c, "C" + std::to_string(c))
            .Add(1, Vector3Record({{0, {0, 0, 0}}, {30000, {1, 0, 0}}, {65535, {0, 1, 0}}}));
    WriteClip("Wide", file.Write(6));
    // Taken before the clip exists, so the difference covers everything that loading it keeps
    // allocated.
    const u32 before = Memory::GetAllocSize();
    AnimClip* clip = GetClip("Wide");
    ASSERT_NE(clip, nullptr);
    // The limit is 2 MiB. Baking all channels would make 400 * 65,536 = 26,214,400 keys, far over
    // it even at one byte per key.
    EXPECT_LT(Memory::GetAllocSize() - before, 2u << 20);
    ASSERT_EQ(clip->GetChannelCount(), 400u);
    for (u32 c = 0; c < 400; ++c) EXPECT_EQ(clip->GetChannelAt(c).GetBakedTrackMask(), 0u) << c;
    EXPECT_EQ(clip->GetLastKeyFrame(), 65535u);
    clip->Release();
}

// Channels of 4,097 keys over 65,536 frames each bake 65,536 keys: the first 16 fill the clip's
// budget, the others play from their source curves.
TEST_F(AnimClipFileTest, AClipBakesWithinItsBudget) {
    std::vector<std::pair<u32, std::vector<float>>> keys;
    // Frames 0, 16 and so on up to 65520 make 4,096 keys, and the one added at 65535 makes 4,097.
    // A step of 16 changes frame % 7 every time, so no two neighbouring keys of the loop have the
    // same value.
    for (u32 frame = 0; frame < 65535; frame += 16) keys.push_back({frame, {float(frame % 7), 0, 0}});
    keys.push_back({65535, {0, 0, 1}});
    AnimClipFile file;
    for (u32 c = 0; c < 18; ++c) file.Add(c, "C" + std::to_string(c)).Add(1, Vector3Record(keys));
    WriteClip("Dense", file.Write(6));
    AnimClip* clip = GetClip("Dense");
    ASSERT_NE(clip, nullptr);
    ASSERT_EQ(clip->GetChannelCount(), 18u);
    // The channel count and the expected cut-off at 16 depend on this constant. If the budget
    // changes, the test stops compiling until its numbers are adapted.
    static_assert(AnimChannel::kMaxBakedKeysPerClip == 16 * 65536, "the budget this clip fills");
    for (u32 c = 0; c < 18; ++c) {
        const AnimCurve* baked = clip->GetChannelAt(c).GetBakedTrackCurve(AnimTrack::kTypeTranslation);
        // The budget is spent in channel order, so channels 16 and 17 are the ones left without a
        // baked curve.
        EXPECT_EQ(baked != nullptr, c < 16) << c;
        if (baked) EXPECT_EQ(baked->GetKeyCount(), 65536u) << c;
    }
    clip->Release();
}

TEST_F(AnimClipFileTest, SavedClipsLoadBackWithTheSameChannels) {
    AnimClipFile file = HeroFile();
    // Frames past 255 (16-bit compressed frames), a scale, an unknown track type of float keys,
    // and a channel without tracks.
    file.aChannels[0].Add(3, Vector3Record({{0, {1, 1, 1}}, {300, {2, 2, 2}}, {700, {1, 3, 1}}}));
    AnimCurveRecord floats;
    floats.iKeyType = 3;
    floats.Add(1, {0.5f}).Add(2, {0.25f});
    file.aChannels[0].Add(9, floats);
    // Frame 70000 does not fit in 16 bits, so this curve needs wider frame numbers than the scale
    // above, whose last frame is 700.
    file.aChannels[1].Add(1, Vector3Record({{0, {0, 0, 0}}, {70000, {1, 0, 0}}}));
    file.Add(100, "Empty");
    // Version 5 is not thinned at load, so the view taken below still has all four translation
    // keys of Hips.
    WriteClip("Hero", file.Write(5));
    AnimClip* clip = GetClip("Hero");
    ASSERT_NE(clip, nullptr);
    const std::vector<ChannelView> loaded = View(*clip);
    ASSERT_EQ(loaded.size(), 3u);

    ASSERT_TRUE(clip->Save(String()));
    const std::string saved = Velmora::Test::TemporaryFolder::ReadFile(oFolder / "Resources/AnimClips/Hero.ani");
    ASSERT_GT(saved.size(), 8u);
    // The length 8 has to be given because the literal contains zero bytes; without it the string
    // would end after its first character.
    EXPECT_EQ(saved.substr(0, 8), std::string("\x03\0\0\0WbX\x06", 8));
    ASSERT_TRUE(clip->Reload());
    ExpectSameChannels(View(*clip), loaded, 2e-4f);
    // A second round trip moves no more than one coded step from the first.
    const std::vector<ChannelView> once = View(*clip);
    // The first save may have rounded the rotations. This one starts from values already rounded,
    // so the comparison allows half the tolerance used before.
    ASSERT_TRUE(clip->Save(String()));
    ASSERT_TRUE(clip->Reload());
    ExpectSameChannels(View(*clip), once, 1e-4f);
    EXPECT_EQ(clip->GetLastKeyFrame(), 70000u);
    clip->Release();
}

TEST_F(AnimClipFileTest, HostileFilesLoadWhatTheyHoldSafely) {
    // The two curves differ in their number of keys, so the key counts in the expected lists tell
    // which of them was kept.
    const AnimCurveRecord one = Vector3Record({{0, {1, 1, 1}}});
    const AnimCurveRecord two = Vector3Record({{0, {2, 2, 2}}, {5, {3, 3, 3}}});
    struct Case {
        const char* szWhat;
        AnimClipFile oFile;
        // The result expected from Load. The tracks are compared even when it is false, since a
        // failed load keeps what it read before the failure.
        bool bLoaded;
        // Per channel, the track types and their key counts.
        std::vector<std::vector<std::pair<u32, size_t>>> aTracks;
    };
    std::vector<Case> cases;
    {
        AnimClipFile f;
        // The track mask has 16 bits, so type 15 is the last that fits, while 16 and 0xFFFFFFFF do
        // not. Skipping those two must not disturb the reading of the tracks that follow them.
        f.Add(1, "A").Add(16, two).Add(0xFFFFFFFF, two).Add(1, one).Add(15, one);
        f.Add(2, "B").Add(3, one);
        cases.push_back({"track types without a mask bit are skipped", f, true, {{{1, 1}, {15, 1}}, {{3, 1}}}});
    }
    {
        AnimClipFile f;
        f.Add(1, "A").Add(1, one).Add(1, two).Add(2, RotationRecord({{0, {0, 0, 0, 1}}}));
        cases.push_back({"a repeated type keeps the first curve", f, true, {{{1, 1}, {2, 1}}}});
    }
    {
        AnimClipFile f;
        f.Add(1, "A").Add(1, one);
        // The missing channels make the load fail, but the one channel that is really there is
        // kept.
        f.bChannelCountGiven = true;
        f.iChannelCount = 0xFFFFFFFF;
        cases.push_back({"a channel count near 2^32", f, false, {{{1, 1}}}});
    }
    {
        AnimClipFile f;
        Velmora::Test::AnimClipFile::Channel& a = f.Add(1, "A");
        a.Add(1, one);
        a.bTrackCountGiven = true;
        // Here the load succeeds, unlike with the false channel count: the excess stays within the
        // record of "A", and reading goes on with "B", which must arrive with both its keys.
        a.iTrackCount = 0xFFFFFFFE;
        f.Add(2, "B").Add(1, two);
        cases.push_back({"a track count near 2^32 stops at the record's end", f, true, {{{1, 1}}, {{1, 2}}}});
    }
    {
        AnimClipFile f;
        // The same text is refused as a resource name, but a channel name is not used to find a
        // file.
        f.Add(1, "../x").Add(1, one);
        cases.push_back({"a channel name is only a name", f, true, {{{1, 1}}}});
    }
    for (const Case& c : cases) {
        SCOPED_TRACE(c.szWhat);
        WriteClip("Hostile", c.oFile.Write(6));
        AnimClip* clip = nullptr;
        // Each case gets a new clip made without the factory, so its contents can be examined even
        // when the load fails.
        ASSERT_TRUE(AnimClip::Create(&clip));
        clip->SetName(String("Hostile"));
        {
            Velmora::Test::LargestAllocation largest;
            EXPECT_EQ(clip->Load(), c.bLoaded);
            // The false counts must not decide how much is reserved; this bounds the largest
            // single allocation of the load.
            EXPECT_LT(largest.Get(), 4096u);
        }
        std::vector<std::vector<std::pair<u32, size_t>>> tracks;
        for (const ChannelView& channel : View(*clip)) {
            tracks.emplace_back();
            for (const auto& track : channel.aTracks) tracks.back().push_back({track.first, track.second.size()});
        }
        EXPECT_EQ(tracks, c.aTracks);
        clip->Release();
    }
}

TEST_F(AnimClipFileTest, FilesCutAtAnyLengthFail) {
    const RecordBytes whole = HeroFile().Write(6);
    AnimClip* clip = nullptr;
    ASSERT_TRUE(AnimClip::Create(&clip));
    clip->SetName(String("Cut"));
    for (size_t length = 0; length < whole.Size(); ++length) {
        SCOPED_TRACE(length);
        oFolder.WriteFile("Resources/AnimClips/Cut.ani",
                          std::string(whole.Get().begin(), whole.Get().begin() + static_cast<long>(length)));
        EXPECT_FALSE(clip->Load());
        // The whole file has two channels, so a higher number would mean that channels from
        // earlier failed loads were still there.
        EXPECT_LE(clip->GetChannelCount(), 2u);
    }
    WriteClip("Cut", whole);
    // The object that went through all the failed loads must still read a complete file.
    EXPECT_TRUE(clip->Load());
    EXPECT_EQ(clip->GetChannelCount(), 2u);
    // A file that is gone leaves the clip empty.
    std::remove((oFolder / "Resources/AnimClips/Cut.ani").c_str());
    // Reload drops the old channels even though there is nothing to replace them, and the key
    // frame range goes back to 0 with them.
    EXPECT_FALSE(clip->Reload());
    EXPECT_EQ(clip->GetChannelCount(), 0u);
    EXPECT_EQ(clip->GetLastKeyFrame(), 0u);
    clip->Release();
}

TEST_F(AnimClipFileTest, TheFactoryReportsClipsAndBanksItCannotMake) {
    std::vector<std::string> errors;
    // A lambda used as a plain function pointer cannot capture, so it reaches the local list
    // through this static pointer. The pointer is set again on each run of the test.
    static std::vector<std::string>* sErrors;
    sErrors = &errors;
    Log::SetErrorCallback([](int, const char* text) { sErrors->push_back(text); });
    {
        Velmora::Test::FailingAllocator failing;
        EXPECT_EQ(pFactory->CreateGenericResource(Resource::kTypeAnimClip), nullptr);
        EXPECT_EQ(pFactory->CreateGenericResource(Resource::kTypeAnimBank), nullptr);
    }
    // The callback has to be removed before the test ends, because it writes to a list that is
    // destroyed with the test's scope.
    Log::SetErrorCallback(nullptr);
    // Each failed creation reports exactly one error, in the order of the two calls above.
    EXPECT_EQ(errors, (std::vector<std::string>{"Not enough memory to allocate anim clip",
                                                "Not enough memory to allocate anim Bank"}));
    EXPECT_TRUE(Warned("Cannot allocate memory for a resource"));
    // A name leaving the resource folders is refused before any file is looked for.
    EXPECT_EQ(GetClip("../x"), nullptr);
    EXPECT_TRUE(Warned("Bad resource file name"));
}

}  // namespace
}  // namespace EngineCore
}  // namespace Velmora
