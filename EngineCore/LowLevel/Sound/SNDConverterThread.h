// The worker that runs every registered audio stream's codec about every millisecond and mixes the
// decoded mono voices into one stereo buffer that the sound device plays as a PCM stream.
#pragma once

#include <atomic>

#include "EngineCore/LowLevel/Core/Containers/Array.h"
#include "EngineCore/LowLevel/Core/Threads/Thread.h"
#include "EngineCore/LowLevel/Sound/SNDStream.h"

namespace Velmora {
namespace EngineCore {

class SNDDevice;

class SNDConverterThread : public Thread {
public:
    // The device plays the mix and the streams that cannot be mixed; the thread is not started.
    explicit SNDConverterThread(SNDDevice* device);
    // Stops the thread and waits for it.
    ~SNDConverterThread() override;

    // Opens the stream by its mode and adds it (once); the thread starts when it is not running.
    // A stream that cannot open is left out.
    void RegisterStream(SNDStream* stream);
    // Takes the stream out and rewinds it; nothing for a stream that is not registered.
    void UnregisterStream(SNDStream* stream);
    bool IsStreamRegistered(SNDStream* stream);
    u32 GetMixedStreamCount() const { return iMixedCount.load(); }
    SNDStream::AudioBuffer* GetMixOutput() { return &oMixOutput; }

    // One pass of the thread, elapsed seconds after the previous one: every stream's codec step,
    // then the mix. A pass that finds the registry empty asks the thread to stop.
    void RunPass(float elapsed);
    // The mix of one pass, for the time the mix clock has gone on; called under the registry lock.
    void MixPCMStreams();
    void AdvanceMixClock(float seconds) { fMixClock += seconds; }

protected:
    int Run() override;

private:
    // Whether the device plays the buffer now; taken records that the device holds it, and the
    // buffer is offered again while the device does not (it was missing, refused it, or was shut
    // down since). A suspended device keeps what it holds but plays nothing.
    bool DevicePlays(SNDAudioBuffer* buffer, bool& taken);
    // A stream played on its own whose output the device does not take is emptied after its step.
    void DropUnplayedOutput(SNDStream& stream);
    void MixInto(u8* frames, u32 samples);

    SNDDevice* pDevice;
    Thread::Mutex oRegistryLock;
    Array<SNDStream*> aRegistry;
    SNDStream::AudioBuffer oMixOutput;
    std::atomic<u32> iMixedCount;
    // Set under the registry lock when the thread found nothing to do and is ending.
    std::atomic<bool> bStopping;
    // The device holds the mix output; used by whoever runs the passes.
    bool bMixTaken;
    float fMixClock;
    float fLastMixTime;
    float fLastMixInterval;
    float fMixCarry;
};

}  // namespace EngineCore
}  // namespace Velmora
