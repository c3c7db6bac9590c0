// A scene's music against a fake sound device reporting two, then one, music channels: the
// crossfade and volume ramp frame by frame, repeated and stopping requests, the referenced
// musics' keys, reverb presets, and the music section of scene files (saved, reloaded, cut short,
// copied with the scene); clearing or destroying the scene stops its channels.
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <vector>

#include "EngineCore/HighLevel/Scene/Scene.h"
#include "EngineCore/HighLevel/Scene/SceneFactory.h"
#include "EngineCore/HighLevel/Scene/SceneSoundManager.h"
#include "EngineCore/HighLevel/Sound/SNDMusic.h"
#include "tests/EngineCore/HighLevel/Sound/SoundTestSupport.h"
#include "tests/support/SceneFileFixture.h"

using namespace Velmora::EngineCore;
using namespace Velmora::Test;

namespace {

const float kNoVolume = -1.0f;
const u32 kStop = 0xFFFFFFFFu;

class SceneMusicTest : public SoundFixture {
protected:
    void SetUp() override {
        oBackend.iMusicChannelCount = MusicChannels();
        SoundFixture::SetUp();
    }
    void TearDown() override {
        for (SNDMusic* music : aMusics) music->Release();
        SoundFixture::TearDown();
    }
    virtual u32 MusicChannels() const { return 2; }

    // A music of the test, not loaded: the fake device plays it all the same.
    SNDMusic* NewMusic(const char* name) {
        SNDMusic* music = nullptr;
        EXPECT_TRUE(SNDMusic::Create(&music));
        music->SetName(String(name));
        aMusics.push_back(music);
        return music;
    }
    // A music loaded by name from the work folder's musics.
    SNDMusic* FileMusic(const char* name) {
        oFolder.WriteFile(std::string("Resources/Musics/") + name + ".mus", "not decoded by the fake device");
        Resource* resource = ResourceFactory::GetPackResource(Resource::kTypeMusic, String(name));
        EXPECT_NE(resource, nullptr);
        aMusics.push_back(static_cast<SNDMusic*>(resource));
        return static_cast<SNDMusic*>(resource);
    }
    // The volume the back end holds for a channel, kNoVolume when it has none.
    float Volume(u32 channel) const {
        const auto found = oBackend.aChannels.find(channel);
        return found == oBackend.aChannels.end() ? kNoVolume : found->second.fVolume;
    }
    static std::vector<u32> Keys(const SceneSoundManager& manager) {
        std::vector<u32> keys;
        for (u32 i = 0; i < manager.GetReferencedMusicCount(); ++i) keys.push_back(manager.GetReferencedMusicIDAt(i));
        return keys;
    }
    static std::vector<std::string> Names(const SceneSoundManager& manager) {
        std::vector<std::string> names;
        for (u32 i = 0; i < manager.GetReferencedMusicCount(); ++i)
            names.push_back(manager.GetReferencedMusicAt(i)->GetName().GetText());
        return names;
    }
    static Scene* NewScene() { return Kernel::GetInstance()->GetSceneFactory()->CreateTemporaryScene(nullptr); }

    std::vector<SNDMusic*> aMusics;
};

class SceneMusicChannelsTest : public SceneMusicTest, public ::testing::WithParamInterface<u32> {
protected:
    u32 MusicChannels() const override { return GetParam(); }
};

// Channel 1's and channel 2's volumes after each frame of 0.25 s.
struct Frames {
    std::vector<float> aFirst, aSecond;
};
struct CrossfadeCase {
    u32 iChannels;
    Frames oFadeIn;       // music 0 asked for over 2 s from a quarter of its length
    Frames oCrossfade;    // then music 1 over 1 s
    float aPlayVolumes[2];
    float aPlayStarts[2];
};

const CrossfadeCase kCrossfadeCases[] = {
    // Both musics play at once: the new one starts silent where asked and rises as the old falls,
    // while the music volume itself rises over the first half second.
    {2,
     {{0, .125f, .25f, .375f, .5f, .625f, .75f, .875f, .875f, 1}, std::vector<float>(10, kNoVolume)},
     {{1, .75f, .5f, .25f, kNoVolume, kNoVolume}, {0, .25f, .5f, .75f, .75f, 1}},
     {0, 0},
     {.25f, 0}},
    // One channel: each music starts only when the old one has faded out, at the music volume
    // and from its beginning.
    {1,
     {{kNoVolume, kNoVolume, kNoVolume, kNoVolume, kNoVolume, kNoVolume, kNoVolume, kNoVolume, 1, 1},
      std::vector<float>(10, kNoVolume)},
     {{1, .75f, .5f, .25f, kNoVolume, kNoVolume}, {kNoVolume, kNoVolume, kNoVolume, kNoVolume, 1, 1}},
     {1, 1},
     {0, 0}},
};

TEST_P(SceneMusicChannelsTest, CrossfadesFrameByFrame) {
    const CrossfadeCase* found = std::find_if(std::begin(kCrossfadeCases), std::end(kCrossfadeCases),
                                              [](const CrossfadeCase& c) { return c.iChannels == GetParam(); });
    ASSERT_NE(found, std::end(kCrossfadeCases));
    SceneSoundManager manager;
    SNDMusic* first = NewMusic("First");
    SNDMusic* second = NewMusic("Second");
    manager.SetReferencedMusic(0, first);
    manager.SetReferencedMusic(1, second);
    auto run = [&](const Frames& frames, const char* phase) {
        for (size_t i = 0; i < frames.aFirst.size(); ++i) {
            manager.RunOneFrame(0.25f);
            EXPECT_FLOAT_EQ(Volume(1), frames.aFirst[i]) << phase << " frame " << i + 1;
            EXPECT_FLOAT_EQ(Volume(2), frames.aSecond[i]) << phase << " frame " << i + 1;
        }
    };
    manager.SetNextMusic(0, 2.0f, 0.25f);
    EXPECT_EQ(manager.GetCurrentMusic(), first);
    run(found->oFadeIn, "fade in");
    manager.SetNextMusic(1, 1.0f, 0.0f);
    run(found->oCrossfade, "crossfade");
    EXPECT_EQ(manager.GetCurrentMusic(), second);
    ASSERT_EQ(oBackend.aPlays.size(), 2u);
    for (u32 i = 0; i < 2; ++i) {
        EXPECT_FLOAT_EQ(oBackend.aPlays[i].fVolume, found->aPlayVolumes[i]) << i;
        EXPECT_FLOAT_EQ(oBackend.aPlays[i].fStartProgress, found->aPlayStarts[i]) << i;
        EXPECT_TRUE(oBackend.aPlays[i].bLoop);
    }
    EXPECT_FLOAT_EQ(manager.GetCurrentMusicPlaybackProgress(), 0.0f);  // fake channels do not move
}

// Stopping with a fade of 0 silences the music on the next frame, whichever the channel count.
TEST_P(SceneMusicChannelsTest, StopWithoutFade) {
    SceneSoundManager manager;
    manager.SetReferencedMusic(0, NewMusic("Only"));
    manager.SetNextMusic(0, 0.0f, 0.0f);
    manager.RunOneFrame(0.25f);
    ASSERT_EQ(oBackend.aChannels.size(), 1u);
    manager.SetNextMusic(kStop, 0.0f, 0.0f);
    EXPECT_EQ(manager.GetCurrentMusic(), nullptr);
    manager.RunOneFrame(0.25f);
    EXPECT_TRUE(oBackend.aChannels.empty());
    manager.RunOneFrame(0.25f);
    EXPECT_EQ(oBackend.aPlays.size(), 1u);
    EXPECT_FLOAT_EQ(manager.GetCurrentMusicPlaybackProgress(), 0.0f);
}

INSTANTIATE_TEST_SUITE_P(MusicChannels, SceneMusicChannelsTest, ::testing::Values(2u, 1u));

// The music already current is not asked for again, not even its fade time changes; a change
// during a crossfade stops the music that was fading in; pause goes to the fading-in channel;
// progress is the channel's.
TEST_F(SceneMusicTest, RepeatedAndInterruptedRequests) {
    SceneSoundManager manager;
    manager.SetReferencedMusic(0, NewMusic("First"));
    manager.SetReferencedMusic(1, NewMusic("Second"));
    manager.SetNextMusic(0, 2.0f, 0.5f);
    manager.SetNextMusic(0, 5.0f, 0.0f);
    EXPECT_EQ(oBackend.aPlays.size(), 1u);
    manager.RunOneFrame(0.25f);
    manager.RunOneFrame(0.25f);
    EXPECT_FLOAT_EQ(Volume(1), 0.125f);  // a 2 s fade, not 5 s
    EXPECT_FLOAT_EQ(manager.GetCurrentMusicPlaybackProgress(), 0.5f);
    manager.SetMusicPaused(true, 1.0f);
    EXPECT_TRUE(oBackend.aChannels[1].bPaused);

    manager.SetNextMusic(1, 1.0f, 0.0f);
    EXPECT_EQ(Volume(1), kNoVolume);
    EXPECT_FLOAT_EQ(Volume(2), 0.0f);
    manager.SetNextMusic(kStop, 1.0f, 0.0f);
    EXPECT_TRUE(oBackend.aChannels.empty());
    for (int i = 0; i < 6; ++i) manager.RunOneFrame(0.25f);
    EXPECT_EQ(oBackend.aPlays.size(), 2u);
    EXPECT_EQ(manager.GetCurrentMusic(), nullptr);
}

// The music that fades out, asked for again during the fade (or stopped and asked for again before
// the next frame), is current again on its channel: heard at the music volume, paused and read
// there, with no second channel of it.
TEST_F(SceneMusicTest, TheMusicFadingOutAskedAgainStaysOnItsChannel) {
    SceneSoundManager manager;
    manager.SetReferencedMusic(0, NewMusic("First"));
    manager.SetReferencedMusic(1, NewMusic("Second"));
    manager.SetNextMusic(0, 0.0f, 0.5f);
    for (int i = 0; i < 3; ++i) manager.RunOneFrame(0.25f);
    ASSERT_FLOAT_EQ(Volume(1), 1.0f);
    const struct {
        const char* szWhat;
        u32 iBetween;  // asked for between the fade's start and the first music again
    } cases[] = {{"asked again during the fade", 1}, {"stopped and asked again", kStop}};
    for (const auto& c : cases) {
        SCOPED_TRACE(c.szWhat);
        manager.SetNextMusic(1, 1.0f, 0.0f);
        manager.RunOneFrame(0.25f);
        manager.SetNextMusic(c.iBetween, 1.0f, 0.0f);
        manager.SetNextMusic(0, 1.0f, 0.0f);
        manager.RunOneFrame(0.25f);
        EXPECT_EQ(oBackend.aChannels.size(), 1u);
        EXPECT_FLOAT_EQ(Volume(1), 1.0f);
        EXPECT_FLOAT_EQ(manager.GetCurrentMusicPlaybackProgress(), 0.5f);
        manager.SetMusicPaused(true, 0.0f);
        EXPECT_TRUE(oBackend.aChannels[1].bPaused);
        manager.SetMusicPaused(false, 0.0f);
    }
    // The second music was played once per fade; the first never again.
    EXPECT_EQ(oBackend.aPlays.size(), 3u);
}

// Volumes above 1 reach the channels as 1; a crossfade time that is no number ends at once.
TEST_F(SceneMusicTest, OutOfRangeVolumesAndFadeTimes) {
    SceneSoundManager manager;
    manager.SetReferencedMusic(0, NewMusic("First"));
    manager.SetReferencedMusic(1, NewMusic("Second"));
    manager.SetNextMusic(0, 0.0f, 0.0f);
    manager.SetMusicVolume(3.0f, 0.5f);
    for (int i = 0; i < 4; ++i) manager.RunOneFrame(0.25f);
    EXPECT_FLOAT_EQ(manager.GetMusicVolume(), 1.0f);
    EXPECT_FLOAT_EQ(Volume(1), 1.0f);
    manager.SetNextMusic(1, std::nanf(""), 0.0f);
    manager.RunOneFrame(0.25f);
    manager.RunOneFrame(0.25f);
    EXPECT_EQ(Volume(1), kNoVolume);
    EXPECT_FLOAT_EQ(Volume(2), 1.0f);
}

// The music volume ramps to its target over the fade time and the playing channel follows it;
// a fade of 0 reaches the target on the next frame.
TEST_F(SceneMusicTest, VolumeRamp) {
    SceneSoundManager manager;
    manager.SetReferencedMusic(0, NewMusic("Only"));
    manager.SetNextMusic(0, 0.0f, 0.0f);
    struct Step {
        float fTarget, fFade;  // a fade below 0 sets nothing
        float fVolume;
    };
    const Step steps[] = {{-1, -1, .5f}, {-1, -1, 1},     {-1, -1, 1},     {.5f, 0, .5f},
                          {0, 1, .375f}, {-1, -1, .25f}, {-1, -1, .125f}, {-1, -1, 0}, {-1, -1, 0}};
    for (size_t i = 0; i < sizeof(steps) / sizeof(steps[0]); ++i) {
        if (steps[i].fFade >= 0) manager.SetMusicVolume(steps[i].fTarget, steps[i].fFade);
        manager.RunOneFrame(0.25f);
        EXPECT_FLOAT_EQ(manager.GetMusicVolume(), steps[i].fVolume) << "step " << i;
        if (i > 0) {
            EXPECT_FLOAT_EQ(Volume(1), steps[i].fVolume) << "step " << i;
        }
    }
}

// Keys stay in ascending order, each entry holding one reference; holes are renumbered in order.
TEST_F(SceneMusicTest, ReferencedMusicKeys) {
    SceneSoundManager manager;
    SNDMusic* a = NewMusic("A");
    SNDMusic* b = NewMusic("B");
    SNDMusic* c = NewMusic("C");
    SNDMusic* d = NewMusic("D");
    manager.SetReferencedMusic(5, c);
    manager.SetReferencedMusic(0, a);
    manager.SetReferencedMusic(2, b);
    manager.SetReferencedMusic(2, b);
    EXPECT_EQ(Keys(manager), (std::vector<u32>{0, 2, 5}));
    EXPECT_EQ(b->GetRefCount(), 2u);
    EXPECT_EQ(manager.GetReferencedMusicIDAt(3), kStop);
    EXPECT_EQ(manager.GetReferencedMusicAt(3), nullptr);
    EXPECT_EQ(manager.GetReferencedMusic(1), nullptr);
    manager.SetReferencedMusic(2, d);
    EXPECT_EQ(b->GetRefCount(), 1u);
    EXPECT_EQ(manager.GetReferencedMusic(2), d);

    manager.RemoveReferencedMusicHoles();
    EXPECT_EQ(Keys(manager), (std::vector<u32>{0, 1, 2}));
    EXPECT_EQ(Names(manager), (std::vector<std::string>{"A", "D", "C"}));
    manager.RemoveReferencedMusic(7);
    manager.RemoveReferencedMusicAt(3);
    manager.RemoveReferencedMusic(1);
    EXPECT_EQ(Names(manager), (std::vector<std::string>{"A", "C"}));
    EXPECT_EQ(d->GetRefCount(), 1u);

    manager.SetNextMusic(0, 0.0f, 0.0f);
    manager.RunOneFrame(0.1f);
    manager.RemoveAllReferencedMusics();
    EXPECT_EQ(manager.GetReferencedMusicCount(), 0u);
    EXPECT_EQ(a->GetRefCount(), 1u);
    EXPECT_EQ(oBackend.aChannels.size(), 1u);  // left to Reinit
    manager.Reinit();
    EXPECT_TRUE(oBackend.aChannels.empty());
}

// A preset the device refuses is reported and the old one kept; the same preset again asks
// nothing; the reverb level goes to the device every frame.
TEST_F(SceneMusicTest, ReverbPresetAndLevel) {
    SceneSoundManager manager;
    struct Case {
        u32 iPreset;
        bool bResult;
        u32 iKept;
        size_t iDeviceCalls;
    };
    const Case cases[] = {{0, true, 0, 0}, {5, true, 5, 1}, {40, false, 5, 2}, {5, true, 5, 2}};
    for (const Case& c : cases) {
        EXPECT_EQ(manager.SetSoundReverbPreset(c.iPreset), c.bResult) << c.iPreset;
        EXPECT_EQ(manager.GetSoundReverbPreset(), c.iKept) << c.iPreset;
        EXPECT_EQ(oBackend.Calls("SetGlobalReverbPropertiesByPreset").size(), c.iDeviceCalls) << c.iPreset;
    }
    manager.SetSoundReverbLevel(0.5f);
    manager.RunOneFrame(0.1f);
    manager.RunOneFrame(0.1f);
    EXPECT_EQ(oBackend.Calls("SetGlobalReverbLevel"),
              (std::vector<std::string>{"SetGlobalReverbLevel 0.5", "SetGlobalReverbLevel 0.5"}));
}

// The section lists names in key order without the keys: holes close up on reload; empty and
// missing names leave holes under their positions.
TEST_F(SceneMusicTest, SectionKeepsNamesNotKeys) {
    SceneSoundManager manager;
    manager.SetReferencedMusic(0, FileMusic("A"));
    manager.SetReferencedMusic(2, FileMusic("B"));
    MemoryRecordFile file;
    ASSERT_TRUE(manager.Save(file.Get()));
    EXPECT_EQ(file.Contents(), RecordBytes().U8(1).U32(2).Str("A").Str("B").Get());

    struct Case {
        RecordBytes oBytes;
        std::vector<u32> aKeys;
        std::vector<std::string> aNames;
    };
    const Case cases[] = {
        {RecordBytes().U8(1).U32(2).Str("A").Str("B"), {0, 1}, {"A", "B"}},
        {RecordBytes().U8(7).U32(4).Str("B").Str("").Str("Missing").Str("A"), {0, 3}, {"B", "A"}},
        {RecordBytes().U8(1).U32(0), {}, {}},
    };
    for (const Case& c : cases) {
        SceneSoundManager loaded;
        file.Load(c.oBytes.Get());
        EXPECT_TRUE(loaded.Load(file.Get()));
        EXPECT_EQ(Keys(loaded), c.aKeys);
        EXPECT_EQ(Names(loaded), c.aNames);
    }
}

// The music section of a scene file: read from version 9, bounded by its section when cut at
// any length, a count beyond its bytes warned.
TEST_F(SceneMusicTest, SceneFileSection) {
    FileMusic("A");
    FileMusic("B");
    const RecordBytes body = RecordBytes().U8(1).U32(2).Str("A").Str("B");
    auto load = [&](u8 version, const RecordBytes& sound, std::vector<std::string>& names) {
        SceneFileFields fields;
        fields.iVersion = version;
        fields.oSound = sound;
        const std::vector<u8> bytes = WriteSceneFile(fields).Get();
        MemoryRecordFile file;
        file.Load(std::vector<u8>(bytes.begin() + 8, bytes.end()));
        Scene* scene = NewScene();
        const bool loaded = scene->Load(file.Get(), version);
        EXPECT_EQ(file.Get().GetPosition(), bytes.size() - 8) << "version " << int(version);
        names = Names(*scene->GetSoundManager());
        scene->Release();
        return loaded;
    };
    std::vector<std::string> names;
    EXPECT_TRUE(load(8, body, names));
    EXPECT_TRUE(names.empty());
    EXPECT_TRUE(load(9, body, names));
    EXPECT_EQ(names, (std::vector<std::string>{"A", "B"}));

    for (size_t cut = 0; cut <= body.Size(); ++cut) {
        const std::vector<u8> kept(body.Get().begin(), body.Get().begin() + cut);
        EXPECT_TRUE(load(Scene::kFileVersion, RecordBytes().Bytes(kept), names)) << cut;
        const size_t expected = cut >= 15 ? 2 : (cut >= 10 ? 1 : 0);
        EXPECT_EQ(names.size(), expected) << cut;
    }
    Warnings().clear();
    EXPECT_TRUE(load(Scene::kFileVersion, RecordBytes().U8(1).U32(0xFFFFFFFFu).Str("A"), names));
    EXPECT_EQ(names, (std::vector<std::string>{"A"}));
    EXPECT_EQ(Warnings(), (std::vector<std::string>{"Scene music list: 4294967295 names announced, 1 found"}));
}

// A scene's musics go through its save, load and copy; its frame runs the music even when
// paused; reinitialising, clearing or destroying it stops its channels.
TEST_F(SceneMusicTest, SceneLifeCycle) {
    Scene* scene = NewScene();
    SceneSoundManager* sound = scene->GetSoundManager();
    ASSERT_NE(sound, nullptr);
    EXPECT_EQ(sound->GetScene(), scene);
    sound->SetReferencedMusic(0, FileMusic("A"));
    sound->SetReferencedMusic(4, FileMusic("B"));
    sound->SetSoundReverbLevel(0.5f);

    MemoryRecordFile file;
    ASSERT_TRUE(scene->Save(file.Get()));
    Scene* loaded = NewScene();
    file.Rewind();
    ASSERT_TRUE(loaded->Load(file.Get(), Scene::kFileVersion));
    EXPECT_EQ(Keys(*loaded->GetSoundManager()), (std::vector<u32>{0, 1}));
    EXPECT_EQ(Names(*loaded->GetSoundManager()), (std::vector<std::string>{"A", "B"}));
    ResourceRefList resources;
    EXPECT_TRUE(loaded->SearchReferencedResources(0xFFFFFFFFu, Resource::kTypeMusic, resources, false, false, false));
    ASSERT_EQ(resources.GetCount(), 2u);
    EXPECT_STREQ(resources[1].sName.GetText(), "B");
    loaded->Release();

    Scene* copy = NewScene();
    ASSERT_TRUE(copy->Copy(*scene));
    EXPECT_EQ(Keys(*copy->GetSoundManager()), (std::vector<u32>{0, 1}));
    EXPECT_EQ(Names(*copy->GetSoundManager()), (std::vector<std::string>{"A", "B"}));
    EXPECT_FLOAT_EQ(copy->GetSoundManager()->GetSoundReverbLevel(), 0.0f);

    scene->SetPaused(true);
    sound->SetNextMusic(4, 0.0f, 0.0f);
    scene->RunOneFrame(0.25f, 0xFFFFFFFFu);
    EXPECT_FLOAT_EQ(sound->GetMusicVolume(), 0.5f);
    EXPECT_EQ(oBackend.aChannels.size(), 1u);
    scene->Reinit();
    EXPECT_TRUE(oBackend.aChannels.empty());
    EXPECT_EQ(sound->GetReferencedMusicCount(), 2u);
    EXPECT_FLOAT_EQ(sound->GetSoundReverbLevel(), 0.5f);

    sound->SetNextMusic(0, 0.0f, 0.0f);
    copy->GetSoundManager()->SetNextMusic(1, 0.0f, 0.0f);
    scene->RunOneFrame(0.25f, 0xFFFFFFFFu);
    copy->RunOneFrame(0.25f, 0xFFFFFFFFu);
    EXPECT_EQ(oBackend.aChannels.size(), 2u);
    scene->Clear();
    EXPECT_EQ(oBackend.aChannels.size(), 1u);
    EXPECT_EQ(sound->GetReferencedMusicCount(), 0u);
    copy->Release();
    EXPECT_TRUE(oBackend.aChannels.empty());
    scene->Release();
}

}  // namespace
