// A HUD tree's interface sounds: Ogg Vorbis sounds of a bank played through OpenAL (OpenAL Soft's
// null output) by actions and by the tree, their fades over frames, pauses, resumes and stops; and
// a bank let go while the sound device is suspended.
#include <gtest/gtest.h>

#include <string>

#include "EngineCore/HighLevel/HUD/HUDAction.h"
#include "EngineCore/HighLevel/HUD/HUDTree.h"
#include "EngineCore/HighLevel/Sound/SoundBank.h"
#include "tests/EngineCore/HighLevel/HUD/HUDTestSeam.h"
#include "tests/EngineCore/HighLevel/Sound/SoundTestSupport.h"
#include "tests/EngineCore/LowLevel/Sound/SoundTestFiles.h"

using namespace Velmora::EngineCore;
using namespace Velmora::Test;

namespace {

class HUDTreeSoundTest : public KernelTestFixture {
protected:
    void SetUp() override {
        KernelTestFixture::SetUp();
        Kernel::GetInstance()->SetWorkPath(String((oFolder.GetPath() + "/").c_str()));
        pDevice = Kernel::GetInstance()->GetSNDDevice();
        ASSERT_TRUE(pDevice->Init());
        const std::vector<unsigned char> ogg = MakeToneOgg(1, 22050, "5");
        ASSERT_FALSE(ogg.empty());
        oFolder.WriteFile("Resources/Sounds/Tone.snd", AsString(ogg));
        oFolder.WriteFile("Resources/SoundBanks/Bank.snb", AsString(WriteBank(2, {{1, "Tone"}, {3, "Tone"}}).Get()));
        pTree = NewHUDTree();
        ASSERT_NE(pTree, nullptr);
        Resource* bank = Kernel::GetInstance()->GetResourceFactory()->GetResource(Resource::kTypeSoundBank,
                                                                                  String("Bank"), String(), false);
        ASSERT_NE(bank, nullptr);
        pTree->SetSoundBank(static_cast<SoundBank*>(bank));
        bank->Release();
    }
    void TearDown() override {
        pTree.reset();
        KernelTestFixture::TearDown();
        Kernel::GetInstance()->SetWorkPath(String(""));
    }
    // A sound command of an action run at once.
    void SoundCommand(HUDAction::CommandType type, std::initializer_list<float> numbers) {
        HUDAction* action = pTree->CreateAction(nullptr);
        action->BeginCommand(type);
        for (float number : numbers) action->PushCommandArgument(number);
        action->EndCommand();
        ASSERT_TRUE(action->RunOneFrame(0.0f));
        pTree->DestroyAction(action);
    }
    const HUDTree::SoundInfo& Info(u32 id) const { return pTree->GetSounds()[id]; }

    TemporaryFolder oFolder;
    SNDDevice* pDevice = nullptr;
    HUDTreeHolder pTree;
};

TEST_F(HUDTreeSoundTest, PlayCommandsStartAtOnceOrFadeIn) {
    SoundCommand(HUDAction::kCommandTypePlaySound, {3, 255});
    ASSERT_EQ(pTree->GetSounds().GetCount(), 4u);
    const s32 channel = Info(3).iChannel;
    ASSERT_GE(channel, 0);
    EXPECT_EQ(Info(3).fCurrentVolume, 1.0f);
    EXPECT_EQ(Info(3).fFadeRate, 0.0f);
    EXPECT_TRUE(pTree->IsSoundPlaying(3));
    // Playing it again neither restarts it nor changes its volume.
    pTree->PlayASound(3, 0.25f, true, 0.0f);
    EXPECT_EQ(Info(3).iChannel, channel);
    EXPECT_EQ(Info(3).fVolume, 1.0f);

    SoundCommand(HUDAction::kCommandTypePlaySound, {1, 128, 500});
    EXPECT_GE(Info(1).iChannel, 0);
    EXPECT_FLOAT_EQ(Info(1).fTargetVolume, 128.0f / 255.0f);
    EXPECT_EQ(Info(1).fCurrentVolume, 0.0f);
    pTree->RunOneFrame(0.25f);
    EXPECT_FLOAT_EQ(Info(1).fCurrentVolume, 64.0f / 255.0f);
    pTree->RunOneFrame(0.25f);
    pTree->RunOneFrame(0.25f);
    EXPECT_FLOAT_EQ(Info(1).fCurrentVolume, 128.0f / 255.0f);
    EXPECT_EQ(Info(1).fFadeRate, 0.0f);

    // Identifiers the bank does not reach do nothing and do not grow the list.
    pTree->PlayASound(7, 1.0f, false, 0.0f);
    SoundCommand(HUDAction::kCommandTypePlaySound, {-1, 255});
    EXPECT_EQ(pTree->GetSounds().GetCount(), 4u);
    EXPECT_FALSE(pTree->IsSoundPlaying(7));
}

TEST_F(HUDTreeSoundTest, PausesResumesAndStopsWithAndWithoutFades) {
    pTree->PlayASound(3, 1.0f, true, 0.0f);
    const s32 channel = Info(3).iChannel;
    // A fade to a pause cancelled by a resume at once: back to the volume at once.
    pTree->PauseSound(3, 2.0f);
    pTree->RunOneFrame(1.0f);
    EXPECT_FLOAT_EQ(Info(3).fCurrentVolume, 0.5f);
    pTree->ResumeSound(3, 0.0f);
    EXPECT_EQ(Info(3).fCurrentVolume, 1.0f);
    EXPECT_EQ(Info(3).iFlags, 0u);
    pTree->RunOneFrame(2.0f);
    EXPECT_FALSE(pTree->IsSoundPaused(3));

    // Paused at once, then played with a fade: from 0 on the same channel.
    pTree->PauseSound(3, 0.0f);
    EXPECT_TRUE(pTree->IsSoundPaused(3));
    pTree->PlayASound(3, 0.8f, true, 1.0f);
    EXPECT_EQ(Info(3).iChannel, channel);
    EXPECT_FALSE(pTree->IsSoundPaused(3));
    EXPECT_EQ(Info(3).fCurrentVolume, 0.0f);
    pTree->RunOneFrame(0.5f);
    EXPECT_FLOAT_EQ(Info(3).fCurrentVolume, 0.4f);

    // All sounds fade out over a second, still playing during the fade, then stop.
    pTree->PlayASound(1, 1.0f, true, 0.0f);
    pTree->StopAllSounds(1.0f);
    pTree->RunOneFrame(0.5f);
    EXPECT_TRUE(pTree->IsSoundPlaying(1));
    EXPECT_TRUE(pTree->IsSoundPlaying(3));
    pTree->RunOneFrame(0.6f);
    EXPECT_FALSE(pTree->IsSoundPlaying(1));
    EXPECT_FALSE(pTree->IsSoundPlaying(3));
    EXPECT_FALSE(pDevice->IsChannelPlaying(channel));

    // Stopping all at once also stops a sound fading out, and empties the list.
    pTree->PlayASound(3, 1.0f, true, 0.0f);
    SoundCommand(HUDAction::kCommandTypeStopSound, {3, 1000});
    const s32 fading = Info(3).iChannel;
    pTree->StopAllSounds(0.0f);
    EXPECT_EQ(pTree->GetSounds().GetCount(), 0u);
    EXPECT_FALSE(pDevice->IsChannelPlaying(fading));
}

// A fake back end that can be suspended: the bank let go while suspended leaves no channel behind.
class HUDTreeSuspendedSoundTest : public SoundFixture {};

TEST_F(HUDTreeSuspendedSoundTest, ABankChangeWhileSuspendedLeavesNoChannel) {
    pDevice->Shutdown();
    oBackend.bSuspendSupported = true;
    ASSERT_TRUE(pDevice->Init());
    WriteSound("Beep", MakeVAG(8));
    WriteBankFile("Bank", WriteBank(2, {{0, "Beep"}}));
    HUDTreeHolder tree = NewHUDTree();
    Resource* bank = Factory()->GetResource(Resource::kTypeSoundBank, String("Bank"), String(), false);
    ASSERT_NE(bank, nullptr);
    tree->SetSoundBank(static_cast<SoundBank*>(bank));
    bank->Release();
    tree->PlayASound(0, 1.0f, true, 0.0f);
    ASSERT_TRUE(tree->IsSoundPlaying(0));
    pDevice->Suspend(true);
    tree->SetSoundBank(nullptr);
    EXPECT_EQ(tree->GetSounds().GetCount(), 0u);
    EXPECT_FALSE(tree->IsSoundPlaying(0));
}

}  // namespace
