// A back end for the stream and capture tests: it keeps the PCM buffers registered with it (from
// any thread), and serves queued blocks of PCM as captured microphone input, as a capture device
// would; OpenAL's null and wave outputs cannot capture.
#pragma once

#include <deque>
#include <mutex>
#include <set>
#include <string>

#include "tests/EngineCore/LowLevel/Sound/RecordingAudioBackend.h"

namespace Velmora {
namespace Test {

class StreamAudioBackend : public RecordingAudioBackend {
public:
    bool bCaptureSupported = true;
    // The rate the capture device opens, 0 for the one asked for.
    u32 iCaptureRate = 0;
    bool bCaptureOn = false;

    bool Init(EngineCore::SNDDevice::Caps& caps) override {
        caps.bCaptureSupported = bCaptureSupported;
        return RecordingAudioBackend::Init(caps);
    }
    bool RegisterPCMStream(EngineCore::SNDAudioBuffer* buffer) override {
        std::lock_guard<std::mutex> lock(oMutex);
        aRegistered.insert(buffer);
        return true;
    }
    void UnregisterPCMStream(EngineCore::SNDAudioBuffer* buffer) override {
        std::lock_guard<std::mutex> lock(oMutex);
        aRegistered.erase(buffer);
    }
    bool IsRegistered(EngineCore::SNDAudioBuffer* buffer) {
        std::lock_guard<std::mutex> lock(oMutex);
        return aRegistered.count(buffer) != 0;
    }
    bool EnableAudioCapture(bool enable, u32& frequency) override {
        if (!bCaptureSupported) return false;
        bCaptureOn = enable;
        if (enable && iCaptureRate != 0) frequency = iCaptureRate;
        return true;
    }
    // The next frame's captured block (16-bit mono little-endian bytes).
    void QueueCapture(const std::string& bytes) { aCaptured.push_back(bytes); }
    bool LockCaptureBuffer(u32& size, const void*& data) override {
        if (!bCaptureOn || aCaptured.empty()) return false;
        sLocked = aCaptured.front();
        aCaptured.pop_front();
        size = static_cast<u32>(sLocked.size());
        data = sLocked.data();
        return true;
    }
    void UnlockCaptureBuffer() override { sLocked.clear(); }

private:
    std::mutex oMutex;
    std::set<EngineCore::SNDAudioBuffer*> aRegistered;
    std::deque<std::string> aCaptured;
    std::string sLocked;
};

}  // namespace Test
}  // namespace Velmora
