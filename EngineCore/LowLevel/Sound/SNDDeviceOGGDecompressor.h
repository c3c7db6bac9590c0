// The worker that decodes one Ogg Vorbis sound file in the background: it owns a copy of the file
// and the PCM it decodes into, and runs once. The owner reads the results only after the thread
// has ended.
#pragma once

#include "EngineCore/LowLevel/Core/Threads/Thread.h"
#include "EngineCore/LowLevel/Sound/SNDDevice.h"

namespace Velmora {
namespace EngineCore {

class SNDDevice::OGGDecompressor : public Thread {
public:
    // Named "OGGDecompressorThread"; no input or output yet.
    OGGDecompressor();
    // Waits for the thread to end, then frees the input and the output.
    ~OGGDecompressor() override;

    // Copies the whole file and allocates capacity bytes of output; false (nothing held) when
    // memory runs out.
    bool Prepare(const void* file, u32 size, u32 capacity, u32 channels, u32 frequency);

    // The decode itself (the thread's body, or called directly when no thread could start):
    // 0 after a decode, whatever its result.
    int Run() override;

    const u8* GetOutput() const { return pOutput; }
    u32 GetDecodedSize() const { return iDecodedSize; }
    u32 GetChannelCount() const { return iChannelCount; }
    u32 GetFrequency() const { return iFrequency; }
    bool IsOutputTooSmall() const { return bTooSmall; }

private:
    void FreeBuffers();

    u8* pInput;
    u32 iInputSize;
    u32 iOutputCapacity;
    u8* pOutput;
    u32 iDecodedSize;
    u32 iFrequency;
    u32 iChannelCount;
    bool bTooSmall;
};

}  // namespace EngineCore
}  // namespace Velmora
