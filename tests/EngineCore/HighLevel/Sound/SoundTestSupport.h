// The sound resources' test bench: a started kernel whose sound device runs on a fake back end
// that keeps each channel's state, with a work folder to write sound and bank files into; and the
// writers of those files (VAG sounds by hand, banks field by field).
#pragma once

#include <map>
#include <string>
#include <vector>

#include "EngineCore/Kernel/Kernel.h"
#include "EngineCore/Kernel/ResourceFactory.h"
#include "EngineCore/LowLevel/Sound/SNDDevice.h"
#include "tests/EngineCore/LowLevel/Sound/RecordingAudioBackend.h"
#include "tests/support/KernelTestFixture.h"
#include "tests/support/RecordBytes.h"
#include "tests/support/TemporaryFolder.h"

namespace Velmora {
namespace Test {

// Records every call as its base does; channels (sounds and musics) are numbered from 1 in play
// order and keep their paused and playing states and progress; a play's and the last sample's arguments are kept.
class ChannelAudioBackend : public RecordingAudioBackend {
public:
    struct Play {
        float fVolume, fPriority, fStartProgress, fRolloffFactor, fReferenceDistance;
        bool bLoop, bFromObject, bHasPosition, bHasVelocity;
        Vector3 oPosition, oVelocity;
    };
    struct Channel {
        bool bPlaying = true;
        bool bPaused = false;
        float fProgress = 0.0f;
        float fVolume = 0.0f;
        bool bLoop = false;
    };

    bool bMusicFromMemory = true;
    // Reported to the device when it starts.
    u32 iMusicChannelCount = 0;
    std::vector<Play> aPlays;
    std::map<u32, Channel> aChannels;
    std::vector<unsigned char> aLastSampleData;
    u32 iLastSampleChannels = 0, iLastSampleFrequency = 0;

    bool Init(EngineCore::SNDDevice::Caps& caps) override {
        caps.bMusicFromMemory = bMusicFromMemory;
        caps.iMusicChannelCount = iMusicChannelCount;
        return RecordingAudioBackend::Init(caps);
    }
    s32 PlaySound(EngineCore::SNDPlayableSound* sound, float volume, bool loop, float priority, float start,
                  bool fromObject, const Vector3* position, const Vector3* velocity, float rolloff,
                  float reference) override {
        RecordingAudioBackend::PlaySound(sound, volume, loop, priority, start, fromObject, position, velocity, rolloff,
                                         reference);
        aPlays.push_back({volume, priority, start, rolloff, reference, loop, fromObject, position != nullptr,
                          velocity != nullptr, position ? *position : Vector3(), velocity ? *velocity : Vector3()});
        const u32 index = static_cast<u32>(aPlays.size());
        aChannels[index] = Channel();
        aChannels[index].fProgress = start;
        aChannels[index].fVolume = volume;
        aChannels[index].bLoop = loop;
        return static_cast<s32>(index);
    }
    s32 PlayMusic(EngineCore::SNDPlayableMusic* music, float volume, bool loop, float priority, float start) override {
        RecordingAudioBackend::PlayMusic(music, volume, loop, priority, start);
        aPlays.push_back({volume, priority, start, 0.0f, 0.0f, loop, false, false, false, Vector3(), Vector3()});
        const u32 index = static_cast<u32>(aPlays.size());
        aChannels[index] = Channel();
        aChannels[index].fProgress = start;
        aChannels[index].fVolume = volume;
        aChannels[index].bLoop = loop;
        return static_cast<s32>(index);
    }
    bool IsChannelPlaying(u32 index) override {
        RecordingAudioBackend::IsChannelPlaying(index);
        return aChannels.count(index) && aChannels[index].bPlaying;
    }
    bool IsChannelPaused(u32 index) override {
        RecordingAudioBackend::IsChannelPaused(index);
        return aChannels.count(index) && aChannels[index].bPaused;
    }
    float GetChannelPlaybackProgress(u32 index) override {
        RecordingAudioBackend::GetChannelPlaybackProgress(index);
        return aChannels.count(index) ? aChannels[index].fProgress : 0.0f;
    }
    bool PauseChannel(u32 index, bool pause) override {
        RecordingAudioBackend::PauseChannel(index, pause);
        if (aChannels.count(index)) aChannels[index].bPaused = pause;
        return true;
    }
    bool StopChannel(u32 index) override {
        RecordingAudioBackend::StopChannel(index);
        aChannels.erase(index);
        return true;
    }
    void SetChannelVolume(u32 index, float volume) override {
        RecordingAudioBackend::SetChannelVolume(index, volume);
        if (aChannels.count(index)) aChannels[index].fVolume = volume;
    }
    void SetChannelLooping(u32 index, bool loop) override {
        RecordingAudioBackend::SetChannelLooping(index, loop);
        if (aChannels.count(index)) aChannels[index].bLoop = loop;
    }
    // The device's presets run from 0 to 39.
    bool SetGlobalReverbPropertiesByPreset(EngineCore::SNDDevice::ReverbPreset preset) override {
        RecordingAudioBackend::SetGlobalReverbPropertiesByPreset(preset);
        return preset <= 39;
    }
    bool SampleLoad(u32& sample, const void* data, u32 size, bool raw, u32 channels, u32 frequency) override {
        const unsigned char* bytes = static_cast<const unsigned char*>(data);
        aLastSampleData.assign(bytes, bytes + size);
        iLastSampleChannels = channels;
        iLastSampleFrequency = frequency;
        return RecordingAudioBackend::SampleLoad(sample, data, size, raw, channels, frequency);
    }
    // Only the calls named so, in order.
    std::vector<std::string> Calls(const std::string& name) const {
        std::vector<std::string> calls;
        for (const std::string& call : aCalls) {
            if (call.compare(0, name.size() + 1, name + " ") == 0 || call == name) calls.push_back(call);
        }
        return calls;
    }
};

// A VAG file: the 64-byte header, then each 16-byte block of 28 nibbles; a block of flag 7 ends it.
inline std::string MakeVAG(unsigned blocks) {
    std::string vag = "VAGp" + std::string(60, '\0');
    for (unsigned i = 0; i < blocks; ++i) {
        vag += static_cast<char>(0x1C);  // predictor 1, shift 12
        vag += '\0';
        vag += std::string(14, static_cast<char>(0x11 * (i % 8)));
    }
    return vag + std::string(1, '\0') + std::string(1, '\7') + std::string(14, '\0');
}

struct BankEntry {
    EngineCore::u32 iID;
    std::string sName;
};

// A bank file: the engine header of the version, the count, then each entry (the ID from
// version 2 on).
inline RecordBytes WriteBank(unsigned version, const std::vector<BankEntry>& entries) {
    RecordBytes bytes;
    bytes.Str("WbX").U8(version).U32(static_cast<EngineCore::u32>(entries.size()));
    for (const BankEntry& entry : entries) {
        if (version >= 2) bytes.U32(entry.iID);
        bytes.Str(entry.sName);
    }
    return bytes;
}

inline std::string AsString(const std::vector<unsigned char>& bytes) { return std::string(bytes.begin(), bytes.end()); }

class SoundFixture : public EngineCore::KernelTestFixture {
protected:
    void SetUp() override {
        KernelTestFixture::SetUp();
        EngineCore::Kernel* kernel = EngineCore::Kernel::GetInstance();
        kernel->SetWorkPath(EngineCore::String((oFolder.GetPath() + "/").c_str()));
        pDevice = kernel->GetSNDDevice();
        ASSERT_NE(pDevice, nullptr);
        ASSERT_TRUE(pDevice->SetBackend(&oBackend));
        ASSERT_TRUE(pDevice->Init());
        pDevice->SetSoundsVolume(1.0f);
        oBackend.Take();
    }
    void TearDown() override {
        KernelTestFixture::TearDown();
        EngineCore::Kernel::GetInstance()->SetWorkPath(EngineCore::String(""));
    }

    EngineCore::ResourceFactory* Factory() { return EngineCore::Kernel::GetInstance()->GetResourceFactory(); }
    void WriteSound(const std::string& name, const std::string& bytes) {
        oFolder.WriteFile("Resources/Sounds/" + name + ".snd", bytes);
    }
    void WriteBankFile(const std::string& name, const RecordBytes& bytes) {
        oFolder.WriteFile("Resources/SoundBanks/" + name + ".snb", AsString(bytes.Get()));
    }

    TemporaryFolder oFolder;
    ChannelAudioBackend oBackend;
    EngineCore::SNDDevice* pDevice = nullptr;
};

}  // namespace Test
}  // namespace Velmora
