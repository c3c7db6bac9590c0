// A QMBIN connection's received voice: a host relays each block to the users of the speaker's
// sound diffusion list, and a block for a user of this machine plays through the connection's own
// stream, attenuated and panned by where the speaker's sound source lies from the listener.
#include "ClientCore/Engine/GameManager.h"
#include "ClientCore/Network/NetworkManager.h"
#include "ClientCore/Network/QMBIN/QMBINConnectionManager.h"
#include "ClientCore/Network/QMBIN/QMBINFrame.h"
#include "ClientCore/Network/QMBIN/QMBINRequest.h"
#include "ClientCore/Network/QMBIN/QMBINVoiceGains.h"
#include "EngineCore/HighLevel/Game/Game.h"
#include "EngineCore/HighLevel/Game/GamePlayer.h"
#include "EngineCore/Kernel/Kernel.h"
#include "EngineCore/LowLevel/Core/System/Log.h"
#include "EngineCore/LowLevel/Sound/SNDDevice.h"
#include "EngineCore/LowLevel/Sound/SNDStream.h"

namespace Velmora {
namespace ClientCore {

using namespace EngineCore;
using namespace QMBINFrame;

namespace {

const char* const kQMBINRequestStreamSourcePath = "ClientCore/Network/QMBIN/QMBINRequest_Stream";
// The audio follows the raw size and the format.
const u32 kAudioOffset = 8;

}  // namespace

bool QMBINRequest::RelayVoice(const Buffer& frame, u32 speaker) {
    QMBINConnectionManager* manager = GetManager();
    const Game* game = pNetworkManager->GetGameManager()->GetGame();
    const GamePlayer* player = game ? game->GetPlayer(speaker) : nullptr;
    if (!player) return false;
    bool playHere = false;
    for (const u32 listener : player->GetSoundDiffusionList()) {
        const GamePlayer* user = game->GetPlayer(listener);
        if (user && user->IsLocal()) {
            playHere = true;
            continue;
        }
        QMBINRequest* c = manager->GetStreamRequestForUser(listener);
        if (!c) c = manager->GetBufferRequestForUser(listener);
        if (c) c->SendStream(frame.GetSize(), frame.GetData());
    }
    return playHere;
}

void QMBINRequest::PlayVoice(u32 speaker, u32 format, const u8* audio, u32 size) {
    const Game* game = pNetworkManager->GetGameManager()->GetGame();
    const GamePlayer* player = game ? game->GetPlayer(speaker) : nullptr;
    if (!player || size == 0) return;
    if (!pVoiceStream && !Alloc(pVoiceStream, true, kQMBINRequestStreamSourcePath, __LINE__, Memory::kCategoryNetwork))
        return;
    Kernel* kernel = pNetworkManager->GetKernel();
    SNDDevice* device = kernel ? kernel->GetSNDDevice() : nullptr;
    const u16 frequency = static_cast<u16>(format & 0xFFFF);
    const u8 channels = static_cast<u8>((format >> 16) & 0xFF);
    if (pVoiceStream->GetAudioFrequency() != frequency || pVoiceStream->GetAudioChannelCount() != channels) {
        // A new format: the stream starts again from this block, its gains left for the next one.
        if (pVoiceStream->GetAudioFrequency() != 0 && device) device->UnregisterStream(pVoiceStream);
        pVoiceStream->SetMode(SNDStream::kModeDecode | SNDStream::kModeMix);
        pVoiceStream->SetAudioChannelCount(channels);
        pVoiceStream->SetAudioFrequency(frequency);
        // What is left of the old format would play at the new one's rate.
        pVoiceStream->LockInputAudioBuffer();
        pVoiceStream->GetInputAudioBuffer()->SetDataSize(0);
        pVoiceStream->GetInputAudioBuffer()->AddData(size, audio);
        pVoiceStream->UnlockInputAudioBuffer();
        if (device) device->RegisterStream(pVoiceStream);
        return;
    }
    const QMBINVoiceGains gains = QMBINVoiceGains::Compute(*player, game->GetPlayer(game->GetDefaultPlayerID()));
    pVoiceStream->LockInputAudioBuffer();
    pVoiceStream->SetLeftGain(gains.iLeft);
    pVoiceStream->SetRightGain(gains.iRight);
    pVoiceStream->GetInputAudioBuffer()->AddDataGeometric(size, audio);
    pVoiceStream->UnlockInputAudioBuffer();
}

void QMBINRequest::ProcessStream() {
    QMBINConnectionManager* manager = GetManager();
    if (!manager || !pNetworkManager->GetGameManager()) return;
    const String tag = manager->GetTag();
    Buffer& input = oStreamInput;
    // A relayed frame may come back to this very input (a host's own connection): each frame is
    // copied out before it is handled.
    Buffer frame;
    u32 at = 0;
    u32 speaker = QMBINConnectionManager::kNoUser;
    while (input.GetSize() >= at + 5) {
        const u32 pos = FindTag(input.GetData(), input.GetSize(), at, tag);
        if (pos == 0xFFFFFFFFu || input.GetSize() - pos < kHeaderSize) break;
        const u8* header = input.GetData() + pos;
        const u32 length = LoadU32(header + kLengthOffset);
        const u32 available = input.GetSize() - pos - kHeaderSize;
        speaker = LoadU32(header + kUserOffset);
        if (header[kKindOffset] != kKindAudio) {
            at = length < available ? pos + kHeaderSize + length : input.GetSize();
            continue;
        }
        // The rest of the block comes with the next call.
        if (length > available) break;
        at = pos + kHeaderSize + length;
        frame.SetDataSize(0);
        frame.AddData(kHeaderSize + length, header);
        const u8* payload = frame.GetData() + kHeaderSize;
        const u32 raw = length >= kAudioOffset ? LoadU32(payload) : 0;
        const u32 format = length >= kAudioOffset ? LoadU32(payload + 4) : 0;
        const u32 channels = (format >> 16) & 0xFF;
        if (length < kAudioOffset || raw != length - kAudioOffset || (channels != 1 && channels != 2) ||
            (format & 0xFFFF) == 0) {
            Log::WarningF(Log::kCategoryNetwork, "QMBIN voice of user %u dropped: not one whole block", speaker);
            continue;
        }
        if (manager->IsHostMode() && !RelayVoice(frame, speaker)) continue;
        PlayVoice(speaker, format, payload + kAudioOffset, raw);
    }
    if (at >= input.GetSize())
        input.SetDataSize(0);
    else
        input.RemoveLeft(at);
    if (speaker == QMBINConnectionManager::kNoUser) return;
    // The connection that carries the speaker's voice, and voice only, unless it carries a user's
    // messages as well: those keep going (and it keeps being pinged).
    manager->AssignStreamRequest(this, speaker);
    if (manager->GetAssignationBuffer(this, 0) == QMBINConnectionManager::kNoUser) iUse = kUseVoice;
}

}  // namespace ClientCore
}  // namespace Velmora
