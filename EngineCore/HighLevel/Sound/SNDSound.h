// The sound resource: a short sound file decoded whole into one sample of the sound device. Ogg
// Vorbis files decode on a worker while the sound waits on the resource factory's pending list;
// other files (VAG, WAV...) go to the device as they are.
#pragma once

#include "EngineCore/Kernel/Resource.h"
#include "EngineCore/LowLevel/Sound/SNDDevice.h"
#include "EngineCore/LowLevel/Sound/SNDSources.h"

namespace Velmora {
namespace EngineCore {

class SNDSound : public Resource, public SNDPlayableSound {
public:
    // Files above this size load, with a warning.
    static constexpr u32 kBigFileSize = 102400;

    // A new sound (memory category "Sounds"); false with an error logged when out of memory.
    static bool Create(SNDSound** out);

    SNDSound() : Resource(kTypeSound), iSample(0), fLength(0.0f), pDecoder(nullptr) {}
    // Waits for a pending decode, then frees the sample.
    ~SNDSound() override;

    void Release() override { ReleaseObject(this); }

    // False without an initialised sound device or a readable file. An Ogg Vorbis file starts its
    // decoder and joins the factory's pending list; anything else becomes the sample at once.
    bool Load() override;
    // Waits for a pending decode, frees the sample and loads again.
    bool Reload() override;
    // Sounds are never written.
    bool Save(const String&) override { return false; }
    bool IsLoading() const override { return pDecoder != nullptr; }
    // True once no decoder is left: a finished decode becomes the sample (none when it produced
    // nothing: the sound then plays silence).
    bool FinishLoading() override;

    u32 GetSample() const override { return iSample; }
    float GetLength() const override { return fLength; }

private:
    void WaitForDecoder();
    void FreeSample();
    bool LoadFromData(SNDDevice& device, const u8* data, u32 size);

    u32 iSample;
    float fLength;
    SNDDevice::OGGDecompressor* pDecoder;
};

}  // namespace EngineCore
}  // namespace Velmora
