// What the sound package's output tests share: the child's fixture (a scene of named objects with
// the "sound" package, the parent's pack mounted and the sound device started, frames run in real
// time) and the parent's pack of oggenc tones in one bank that the child mounts.
#pragma once

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "EngineCore/HighLevel/AI/API/Sound/AIScriptAPI_Sound.h"
#include "EngineCore/LowLevel/Core/Files/FileManager.h"
#include "EngineCore/LowLevel/Sound/SNDDevice.h"
#include "tests/EngineCore/HighLevel/AI/API/Object/ObjectScriptFixture.h"
#include "tests/EngineCore/HighLevel/Sound/SoundTestSupport.h"
#include "tests/EngineCore/LowLevel/Sound/SoundChildRun.h"
#include "tests/EngineCore/LowLevel/Sound/SoundTestFiles.h"

namespace Velmora {
namespace Test {

class SoundOutputChild : public ObjectScriptFixture {
protected:
    void SetUp() override {
        ObjectScriptFixture::SetUp();
        Expose(EngineCore::AIScriptAPI_Sound::oInstance);
    }
    void TearDown() override {
        EngineCore::Kernel::GetInstance()->GetFileManager()->RemoveAllPakFile();
        ObjectScriptFixture::TearDown();
    }
    // Mounts the parent's pack (MountChildPack) and starts the kernel's sound device at full master
    // and sounds volume; false when either fails.
    bool StartOutput(const char* packVariable, const char* owner) {
        EngineCore::SNDDevice* device = EngineCore::Kernel::GetInstance()->GetSNDDevice();
        if (!MountChildPack(packVariable, owner) || !device->Init()) return false;
        device->SetMasterVolume(1.0f);
        device->SetSoundsVolume(1.0f);
        return true;
    }
    // The scene's frames, in real time, for a while.
    void RunFrames(int milliseconds) {
        RunRealTimeFrames(milliseconds, [this](float dt) { pScene->RunOneFrame(dt, 0xFFFFFFFFu); });
    }
};

// A sine tone of the bank: its ID, the name of its sound, its length ("2" seconds) and pitch.
struct BankTone {
    unsigned iID;
    const char* szName;
    const char* szSeconds;
    unsigned iHertz;
};

// Writes the pack "tones.ypk" in the folder, whose bank Resources/SoundBanks/<bank>.snb holds the
// tones, each a sox sine encoded by oggenc; its path, or "" after a test failure.
inline std::string WriteTonePack(TemporaryFolder& folder, const std::string& bank, const std::vector<BankTone>& tones) {
    std::vector<BankEntry> entries;
    for (const BankTone& tone : tones) {
        const std::vector<unsigned char> ogg = MakeOggencTone(tone.szSeconds, tone.iHertz);
        if (ogg.empty()) {
            ADD_FAILURE() << "no tone " << tone.szName;
            return "";
        }
        folder.WriteFile(std::string("packed/Resources/Sounds/") + tone.szName + ".snd", AsString(ogg));
        entries.push_back({tone.iID, tone.szName});
    }
    folder.WriteFile("packed/Resources/SoundBanks/" + bank + ".snb", AsString(WriteBank(2, entries).Get()));
    const std::string pack = folder / "tones.ypk";
    std::string printed;
    if (!RunToolText(std::string(VELMORA_YPKTOOL) + " create '" + pack + "' '" + (folder / "packed") + "'", printed)) {
        ADD_FAILURE() << printed;
        return "";
    }
    return pack;
}

}  // namespace Test
}  // namespace Velmora
