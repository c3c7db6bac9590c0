// Sound resource: loading, background decoding and the sample's life.
#include "EngineCore/HighLevel/Sound/SNDSound.h"

#include <chrono>
#include <thread>

#include "EngineCore/Kernel/Kernel.h"
#include "EngineCore/Kernel/ResourceFactory.h"
#include "EngineCore/LowLevel/Core/Files/File.h"
#include "EngineCore/LowLevel/Core/System/Log.h"
#include "EngineCore/LowLevel/Sound/SNDDeviceOGGDecompressor.h"

namespace Velmora {
namespace EngineCore {

namespace {
// Turns a sound file into one device sample, either at once or through a decoder that may run
// beside the caller. LoadFromData makes that choice; FinishLoading later hands the decoded output
// to the device and frees the decoder. A non-null pDecoder is the whole pending state, so whatever
// replaces or frees the sample first goes through WaitForDecoder.
const char* const kSNDSoundSourcePath = "EngineCore/HighLevel/Sound/SNDSound";
// Room past the decoded length that the header announces.
constexpr u32 kOutputSlack = 128;

SNDDevice* SoundDevice() { return Kernel::GetInstance()->GetSNDDevice(); }
}  // namespace

bool SNDSound::Create(SNDSound** out) {
    if (!out) return false;
    if (!Alloc(*out, true, kSNDSoundSourcePath, __LINE__, Memory::kCategorySounds)) {
        Log::Error(Log::kCategoryNone, "Not enough memory to allocate sound");
        return false;
    }
    return true;
}

SNDSound::~SNDSound() {
    WaitForDecoder();
    FreeSample();
}

// Polls once a millisecond, and returns at once when nothing is pending. The last FinishLoading
// call also creates the sample, so the wait leaves a finished sound and not just a stopped worker.
void SNDSound::WaitForDecoder() {
    while (!FinishLoading()) std::this_thread::sleep_for(std::chrono::milliseconds(1));
}

void SNDSound::FreeSample() {
    SNDDevice* device = SoundDevice();
    if (iSample != 0 && device) device->SampleFree(iSample);
    iSample = 0;
}

bool SNDSound::Load() {
    SNDDevice* device = SoundDevice();
    if (!device || !device->IsInitialized()) return false;
    WaitForDecoder();
    File file;
    if (!OpenForLoad(file, true, nullptr, false)) return false;
    const Buffer& stream = file.GetStream();
    const u32 size = stream.GetSize();
    if (size > kBigFileSize)
        Log::WarningF(Log::kCategoryLoadSave, "Loading a big sound file : '%s' (%d bytes)", GetName().GetText(),
                      static_cast<int>(size));
    const bool loaded = LoadFromData(*device, stream.GetData(), size);
    file.Close();
    iFlags &= ~kFlagModified;
    return loaded;
}

bool SNDSound::LoadFromData(SNDDevice& device, const u8* data, u32 size) {
    u32 channels = 0, frequency = 0, bytes = 0;
    float seconds = 0.0f;
    const bool ogg = SNDDevice::ReadHeaderInfosOGG(data, size, channels, frequency, seconds, bytes);
    if (device.GetCaps().bDecodesSoundFiles || !ogg) {
        const bool loaded = device.SampleLoad(iSample, GetName(), data, size, false, 0, 0);
        if (loaded) {
            fLength = device.SampleGetLength(iSample);
            // The header's duration stands in when the device reports none for an Ogg Vorbis file.
            if (fLength == 0.0f && ogg) fLength = seconds;
        }
        return loaded;
    }
    fLength = seconds;
    if (bytes == 0) return false;
    // The header's length plus the slack must fit the 32-bit sizes of the decoder.
    if (bytes > 0xFFFFFFFFu - kOutputSlack) return false;
    if (!Alloc(pDecoder, true, kSNDSoundSourcePath, __LINE__, Memory::kCategorySounds)) return false;
    if (!pDecoder->Prepare(data, size, bytes + kOutputSlack, channels, frequency)) {
        Free(pDecoder);
        return false;
    }
    // With a worker started, success only means that decoding has begun: iSample is filled later,
    // by FinishLoading.
    if (pDecoder->Start()) {
        if (ResourceFactory* factory = GetFactory()) factory->AddLoadPendingResource(this);
        return true;
    }
    // No worker could start, so the decoder runs from this call and its result is collected right
    // away.
    pDecoder->Run();
    return FinishLoading();
}

bool SNDSound::FinishLoading() {
    if (!pDecoder) return true;
    if (pDecoder->IsRunning()) return false;
    SNDDevice* device = SoundDevice();
    // The output belongs to the decoder, so it goes to the device before the decoder is freed. An
    // empty decode skips this step and still counts as finished.
    if (device && pDecoder->GetDecodedSize() != 0)
        device->SampleLoad(iSample, GetName(), pDecoder->GetOutput(), pDecoder->GetDecodedSize(), true,
                           pDecoder->GetChannelCount(), pDecoder->GetFrequency());
    Free(pDecoder);
    return true;
}

// The wait comes before the free because finishing a decode creates a sample, which would
// otherwise appear after the old one was freed.
bool SNDSound::Reload() {
    WaitForDecoder();
    FreeSample();
    return Load() && FinishReload();
}

}  // namespace EngineCore
}  // namespace Velmora
