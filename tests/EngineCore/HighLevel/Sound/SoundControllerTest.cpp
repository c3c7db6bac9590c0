// An object's sound controller against the fake back end: plays and their spatial arguments,
// pauses, stops, the Doppler velocity, attenuation settings, deactivation and activation, the
// object's reset, and the IDs the bank does not cover.
#include <gtest/gtest.h>

#include <cmath>
#include <string>
#include <vector>

#include "EngineCore/HighLevel/Object/Object.h"
#include "EngineCore/HighLevel/Object/ObjectFactory.h"
#include "EngineCore/HighLevel/Sound/SNDSound.h"
#include "EngineCore/HighLevel/Sound/SoundBank.h"
#include "EngineCore/HighLevel/Sound/SoundController.h"
#include "tests/EngineCore/HighLevel/Sound/SoundTestSupport.h"

using namespace Velmora::EngineCore;
using namespace Velmora::Test;

namespace {

// Drives a real object and its sound controller against a back end that only records, then checks
// what reached the back end and what the controller remembers. Calls go from the controller
// through the sound device to the back end, which numbers channels from 1 in play order and
// changes their state when told to. The fixture loads a bank with sounds under IDs 0 and 2,
// leaving a gap at 1, and puts the object at (1, 2, 3). Tests call Take before the step they
// measure, so that Calls sees just that step; the list of plays keeps growing through a test.
class SoundControllerTest : public SoundFixture {
protected:
    void SetUp() override {
        SoundFixture::SetUp();
        for (const char* name : {"A", "B"}) WriteSound(name, MakeVAG(1));
        WriteBankFile("Bank", WriteBank(2, {{0, "A"}, {2, "B"}}));
        Resource* bank = Factory()->GetResource(Resource::kTypeSoundBank, String("Bank"), String(), false);
        ASSERT_NE(bank, nullptr);
        // The fixture keeps the reference GetResource gave it, so the bank outlives a controller
        // that drops it and is released once in TearDown.
        pBank = static_cast<SoundBank*>(bank);
        pObject = Kernel::GetInstance()->GetObjectFactory()->CreateObject(Object::kTypeDummy, 0);
        ASSERT_NE(pObject, nullptr);
        ASSERT_TRUE(pObject->CreateSoundController());
        pController = pObject->GetSoundController();
        pController->SetSoundBank(pBank);
        MoveTo(Vector3(1, 2, 3));
        // Drops the calls made by the setup, the move included, so each test starts with an empty
        // call list.
        oBackend.Take();
    }
    void TearDown() override {
        // An ASSERT that fails in SetUp leaves these pointers null, hence the checks. Both are
        // released before the base tears the kernel down.
        if (pObject) pObject->Release();
        if (pBank) pBank->Release();
        SoundFixture::TearDown();
    }
    void MoveTo(const Vector3& position) {
        // Setting the transform alone tells the controller nothing; the Update that follows passes
        // the new position on.
        pObject->GetTransform().SetTranslation(position, kGlobalSpace);
        pObject->Update(false);
    }
    ChannelAudioBackend::Channel& ChannelOf(u32 id) {
        // The low byte of iChannel is the back end's channel number. Call this only while the
        // sound has a channel: for -1 the mask gives 255, and the map's operator[] would add a
        // channel there that counts as playing.
        return oBackend.aChannels[static_cast<u32>(pController->GetSoundInfoAt(id).iChannel & 0xFF)];
    }

    SoundBank* pBank = nullptr;
    Object* pObject = nullptr;
    SoundController* pController = nullptr;
};

TEST_F(SoundControllerTest, ObjectCreatesItsControllerOnDemand) {
    EXPECT_TRUE(pObject->GetFlags() & Object::kFlagHasSoundController);
    EXPECT_EQ(pController->GetObject(), pObject);
    EXPECT_EQ(pController->GetFlags(), 0u);
    EXPECT_EQ(pController->GetReferenceDistance(), 1.0f);
    EXPECT_EQ(pController->GetRolloffFactor(), 1.0f);
    // pController dangles from here on, so the rest of the test asks the object instead.
    pObject->DestroySoundController();
    EXPECT_FALSE(pObject->GetFlags() & Object::kFlagHasSoundController);
    EXPECT_EQ(pObject->GetSoundController(), nullptr);
}

TEST_F(SoundControllerTest, PlayingSoundIsNotRestartedAndEndedOnePlaysAgainAfterAFrame) {
    pController->PlaySound(0, 0.5f, false, 2.0f);
    ASSERT_EQ(oBackend.aPlays.size(), 1u);
    EXPECT_TRUE(oBackend.aPlays[0].bFromObject);
    EXPECT_EQ(oBackend.aPlays[0].fStartProgress, 0.0f);
    EXPECT_TRUE(pController->IsSoundPlaying(0));
    // The sound is still playing, so this call is dropped whole: no second play, and the volume
    // stays 0.5 instead of becoming 1.0.
    pController->PlaySound(0, 1.0f, true, 1.0f);
    EXPECT_EQ(oBackend.aPlays.size(), 1u);
    EXPECT_EQ(pController->GetSoundInfoAt(0).fVolume, 0.5f);

    // The fake never ends a sound by itself, so the test marks the channel as finished. The
    // controller notices in the next frame and sets its channel back to -1.
    ChannelOf(0).bPlaying = false;
    pObject->RunOneFrame(0.02f, nullptr);
    EXPECT_EQ(pController->GetSoundInfoAt(0).iChannel, -1);
    EXPECT_FALSE(pController->IsSoundPlaying(0));
    pController->PlaySound(0, 1.0f, true, 1.0f);
    ASSERT_EQ(oBackend.aPlays.size(), 2u);
    // Channel numbers are not reused: the fake numbers by the count of plays, so the second play
    // gets 2.
    EXPECT_EQ(pController->GetSoundInfoAt(0).iChannel & 0xFF, 2);
}

TEST_F(SoundControllerTest, PausedSoundIsResumedByPlayWithTheNewVolumeAndLoop) {
    pController->PlaySound(2, 0.5f, false, 1.0f);
    pController->PauseSound(2);
    EXPECT_TRUE(pController->IsSoundPaused(2));
    // On a paused sound a play acts as a resume: the volume and loop go to the existing channel
    // and the play count stays at 1. The fake's channels hold no priority, so that is read from
    // the sound's info.
    pController->PlaySound(2, 0.8f, true, 3.0f);
    EXPECT_EQ(oBackend.aPlays.size(), 1u);
    EXPECT_FALSE(pController->IsSoundPaused(2));
    EXPECT_FLOAT_EQ(ChannelOf(2).fVolume, 0.8f);
    EXPECT_TRUE(ChannelOf(2).bLoop);
    EXPECT_EQ(pController->GetSoundInfoAt(2).fPriority, 3.0f);
    pController->PauseSound(2);
    EXPECT_TRUE(pController->IsSoundPaused(2));
    pController->ResumeSound(2);
    EXPECT_FALSE(pController->IsSoundPaused(2));
    pController->StopSound(2);
    EXPECT_EQ(pController->GetSoundInfoAt(2).iChannel, -1);
    EXPECT_TRUE(oBackend.aChannels.empty());
}

TEST_F(SoundControllerTest, PlayIsSpatialOnlyWithDistanceAttenuation) {
    pController->SetAttenuationRolloffFactor(2.0f);
    pController->SetAttenuationReferenceDistance(5.0f);
    pController->PlaySound(0, 1.0f, false, 1.0f);
    pController->EnableDistanceAttenuation(true);
    pController->PlaySound(2, 1.0f, false, 1.0f);
    ASSERT_EQ(oBackend.aPlays.size(), 2u);
    // The references point into the vector of plays, where another play could reallocate the
    // storage, so they are taken after both plays.
    const ChannelAudioBackend::Play& flat = oBackend.aPlays[0];
    EXPECT_FALSE(flat.bHasPosition);
    EXPECT_FALSE(flat.bHasVelocity);
    // With attenuation off the play gets rolloff 0 and reference distance 1, not the 2 and 5
    // already set on the controller.
    EXPECT_EQ(flat.fRolloffFactor, 0.0f);
    EXPECT_EQ(flat.fReferenceDistance, 1.0f);
    const ChannelAudioBackend::Play& spatial = oBackend.aPlays[1];
    EXPECT_TRUE(spatial.bHasPosition && spatial.bHasVelocity);
    EXPECT_EQ(spatial.oPosition.x, 1.0f);
    EXPECT_EQ(spatial.oPosition.z, 3.0f);
    EXPECT_EQ(spatial.fRolloffFactor, 2.0f);
    EXPECT_EQ(spatial.fReferenceDistance, 5.0f);
    // A move pushes the position to the playing channels.
    oBackend.Take();
    // Channel 1 began without a position, yet it gets one now, because attenuation has been
    // switched on since.
    MoveTo(Vector3(4, 2, 3));
    EXPECT_EQ(oBackend.Calls("SetChannelPosition"),
              std::vector<std::string>({"SetChannelPosition 1", "SetChannelPosition 2"}));
}

TEST_F(SoundControllerTest, DopplerVelocityFollowsTheDirectionOfMovementAtTheFrameRate) {
    struct Case {
        bool bAttenuation;
        float fDistance;
        float fExpectedLength;
    };
    // The length is one over the frame time, 1 / 0.02 = 50, whether the object moved 0.5 or 5
    // units. Without distance attenuation it stays 0.
    const Case cases[] = {{true, 0.5f, 50.0f}, {true, 5.0f, 50.0f}, {false, 0.5f, 0.0f}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.fDistance);
        // Switching Doppler off zeroes the velocity, so no case inherits the one before.
        pController->EnableDopplerEffect(false);
        pController->EnableDistanceAttenuation(c.bAttenuation);
        pController->EnableDopplerEffect(true);
        MoveTo(Vector3(0, 0, 0));
        pController->PlaySound(0, 1.0f, true, 1.0f);
        oBackend.Take();
        MoveTo(Vector3(c.fDistance, 0, 0));
        pObject->RunOneFrame(0.02f, nullptr);
        const Vector3& v = pController->GetVelocity();
        EXPECT_NEAR(std::sqrt(v.x * v.x + v.y * v.y + v.z * v.z), c.fExpectedLength, 1e-3f);
        EXPECT_EQ(oBackend.Calls("SetChannelVelocity").size(), c.bAttenuation ? 1u : 0u);
        // Without this stop the next case's play would be ignored, as the sound would still be
        // playing.
        pController->StopSound(0);
    }
    // Switching it off zeroes the playing channels' velocity.
    pController->PlaySound(0, 1.0f, true, 1.0f);
    oBackend.Take();
    // The last case left distance attenuation off, so this also shows that the zero velocity is
    // sent without it.
    pController->EnableDopplerEffect(false);
    EXPECT_EQ(oBackend.Calls("SetChannelVelocity").size(), 1u);
    EXPECT_EQ(pController->GetVelocity().x, 0.0f);
}

TEST_F(SoundControllerTest, AttenuationSettingsStayPositiveAndIgnoreTinyChanges) {
    struct Case {
        float fValue;
        float fExpected;
    };
    // Zero and negative values are raised to 0.000001. 1.0000005 is only about 0.0000005 away from
    // the 1.0 set just before, so it is ignored and exactly 1.0 remains.
    const Case cases[] = {{0.0f, 0.000001f}, {-3.0f, 0.000001f}, {1.0000005f, 1.0f}, {2.5f, 2.5f}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.fValue);
        pController->SetAttenuationRolloffFactor(1.0f);
        pController->SetAttenuationReferenceDistance(1.0f);
        pController->SetAttenuationRolloffFactor(c.fValue);
        pController->SetAttenuationReferenceDistance(c.fValue);
        EXPECT_EQ(pController->GetRolloffFactor(), c.fExpected);
        EXPECT_EQ(pController->GetReferenceDistance(), c.fExpected);
    }
    // Playing channels get a new value only with attenuation on.
    pController->PlaySound(0, 1.0f, false, 1.0f);
    oBackend.Take();
    pController->SetAttenuationRolloffFactor(3.0f);
    // Enabling attenuation does not send the rolloff factor set a line earlier, so the count of
    // those calls stays 0. The distance set afterwards is sent, to channel 1.
    pController->EnableDistanceAttenuation(true);
    pController->SetAttenuationReferenceDistance(4.0f);
    EXPECT_EQ(oBackend.Calls("SetChannelRolloffFactor").size(), 0u);
    EXPECT_EQ(oBackend.Calls("SetChannelReferenceDistance"),
              std::vector<std::string>({"SetChannelReferenceDistance 1"}));
}

TEST_F(SoundControllerTest, DeactivatedSoundsComeBackWhereTheyWereOnActivation) {
    pController->PlaySound(0, 0.7f, true, 4.0f);
    // The fake does not advance playback, so the position to be remembered is set by hand.
    ChannelOf(0).fProgress = 0.25f;
    pController->PlaySound(2, 0.5f, false, 1.0f);
    pObject->OnDeactivate();
    EXPECT_TRUE(oBackend.aChannels.empty());
    // The channels are gone, but a sound waiting to return still reports as playing, with its
    // saved progress.
    EXPECT_TRUE(pController->IsSoundPlaying(0));
    EXPECT_FALSE(pController->IsSoundPaused(0));
    EXPECT_EQ(pController->GetSoundPlaybackProgress(0), 0.25f);
    // Plays are ignored meanwhile; a stop cancels a return, a volume change is kept for it.
    pController->PlaySound(0, 1.0f, false, 1.0f);
    EXPECT_EQ(oBackend.aPlays.size(), 2u);
    pController->StopSound(2);
    pController->SetSoundVolume(0, 0.9f);

    pObject->OnActivate();
    ASSERT_EQ(oBackend.aPlays.size(), 3u);
    const ChannelAudioBackend::Play& back = oBackend.aPlays[2];
    EXPECT_EQ(back.fStartProgress, 0.25f);
    EXPECT_FLOAT_EQ(back.fVolume, 0.9f);
    // Priority 4 and the loop come from the first play, which shows that the ignored one, with 1
    // and no loop, left nothing behind.
    EXPECT_EQ(back.fPriority, 4.0f);
    EXPECT_TRUE(back.bLoop);
    EXPECT_FALSE(pController->GetSoundInfoAt(0).bAutoPaused);
    EXPECT_EQ(pController->GetSoundInfoAt(2).iChannel, -1);
    EXPECT_FALSE(pController->IsSoundPlaying(2));
}

// A sound paused when its object left comes back playing, and can be paused again at once.
TEST_F(SoundControllerTest, PausedSoundComesBackUnpaused) {
    pController->PlaySound(0, 1.0f, false, 1.0f);
    pController->PauseSound(0);
    pObject->OnDeactivate();
    pObject->OnActivate();
    // The return starts a new channel, which is not paused, so the info must not keep the old
    // pause.
    EXPECT_FALSE(pController->GetSoundInfoAt(0).bPaused);
    EXPECT_FALSE(pController->IsSoundPaused(0));
    pController->PauseSound(0);
    EXPECT_TRUE(pController->IsSoundPaused(0));
}

TEST_F(SoundControllerTest, ResetStopsChannelsAndForgetsTheirSettings) {
    pController->EnableDistanceAttenuation(true);
    pController->EnableDopplerEffect(true);
    pController->PlaySound(0, 0.5f, true, 2.0f);
    MoveTo(Vector3(3, 2, 3));
    // Gives the controller a velocity along X, so that the zero after Reinit means something.
    pObject->RunOneFrame(0.1f, nullptr);
    pObject->Reinit();
    EXPECT_TRUE(oBackend.aChannels.empty());
    EXPECT_EQ(pController->GetSoundInfoAt(0).iChannel, -1);
    EXPECT_EQ(pController->GetSoundInfoAt(0).fVolume, 1.0f);
    EXPECT_EQ(pController->GetVelocity().x, 0.0f);
}

// IDs past the bank's limit or without a sound, and a controller without a bank, do nothing.
TEST_F(SoundControllerTest, UncoveredIDsDoNothing) {
    pController->PlaySound(1, 1.0f, false, 1.0f);
    pController->PlaySound(3, 1.0f, false, 1.0f);
    // An ID below the limit gets its entry, though the bank has no sound for it.
    pController->PauseSound(1);
    // The count of 2 below, for IDs 0 and 1, shows that such large IDs do not grow the list. For
    // 0xFFFFFFFF, adding 1 would even wrap to 0.
    pController->PauseSound(1000000);
    pController->SetSoundVolume(0xFFFFFFFF, 0.5f);
    EXPECT_TRUE(oBackend.aPlays.empty());
    EXPECT_EQ(pController->GetSoundInfoCount(), 2u);
    EXPECT_FALSE(pController->IsSoundPlaying(0xFFFFFFFF));
    EXPECT_EQ(pController->GetSoundPlaybackProgress(7), 0.0f);
    // ID 0 was covered until now, so the missing play below comes from the missing bank alone.
    pController->SetSoundBank(nullptr);
    pController->PlaySound(0, 1.0f, false, 1.0f);
    EXPECT_TRUE(oBackend.aPlays.empty());
}

TEST_F(SoundControllerTest, CopyTakesTheBankAndSettings) {
    pController->EnableDistanceAttenuation(true);
    pController->EnableDopplerEffect(true);
    pController->SetAttenuationRolloffFactor(3.0f);
    pController->SetAttenuationReferenceDistance(6.0f);
    Object* copy = Kernel::GetInstance()->GetObjectFactory()->CreateObject(pObject, 0);
    ASSERT_NE(copy, nullptr);
    const SoundController* copied = copy->GetSoundController();
    ASSERT_NE(copied, nullptr);
    EXPECT_EQ(copied->GetSoundBank(), pBank);
    // The two enable calls set one bit each, 0x2 and 0x4, on flags that start at 0.
    EXPECT_EQ(copied->GetFlags(), 0x6u);
    EXPECT_EQ(copied->GetRolloffFactor(), 3.0f);
    EXPECT_EQ(copied->GetReferenceDistance(), 6.0f);
    // A copy of an object without one removes it.
    Object* plain = Kernel::GetInstance()->GetObjectFactory()->CreateObject(Object::kTypeDummy, 0);
    // This destroys the copy's controller, so the copied pointer must not be used afterwards.
    copy->Copy(*plain, false);
    EXPECT_EQ(copy->GetSoundController(), nullptr);
    EXPECT_FALSE(copy->GetFlags() & Object::kFlagHasSoundController);
    plain->Release();
    copy->Release();
}

TEST_F(SoundControllerTest, ReferencedResourcesOfEachType) {
    struct Case {
        Resource::Type eType;
        std::vector<std::string> aExpected;
    };
    // The expected text is the type's number and the name. Searching for sounds goes through the
    // bank even though the bank itself is not listed; with all types the bank comes before its
    // sounds.
    const Case cases[] = {{Resource::kTypeSound, {"12:A", "12:B"}},
                          {Resource::kTypeSoundBank, {"18:Bank"}},
                          {Resource::kTypeAll, {"18:Bank", "12:A", "12:B"}},
                          {Resource::kTypeTexture, {}}};
    for (const Case& c : cases) {
        ResourceRefList list;
        EXPECT_EQ(pObject->SearchReferencedResources(c.eType, list, false, false), !c.aExpected.empty());
        std::vector<std::string> found;
        for (const ResourceRef& ref : list) found.push_back(std::to_string(ref.iType) + ":" + ref.sName.GetText());
        EXPECT_EQ(found, c.aExpected);
    }
}

}  // namespace
