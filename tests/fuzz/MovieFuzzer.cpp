// Fuzz target of the movie resource. Input: a whole movie file. It is opened as an outside movie
// (headers, texture and frame buffer), then a few frames and their sound are buffered, decoded and
// converted on the calling thread; the picture must fit the texture and the frame buffer.
#include <cstdint>
#include <cstdlib>

#include "EngineCore/HighLevel/Movie/MOVMovie.h"
#include "EngineCore/HighLevel/Movie/MOVPlayer.h"
#include "EngineCore/Kernel/Kernel.h"
#include "EngineCore/LowLevel/Graphics/GFXDevice/GFXDevice.h"
#include "tests/fuzz/FuzzSupport.h"

using namespace Velmora::EngineCore;

extern "C" int LLVMFuzzerInitialize(int*, char***) {
    Velmora::Fuzz::InitialiseProcess();
    return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    if (size > 1u << 20) return 0;
    Velmora::Fuzz::KernelScope scope;
    GFXDevice* device = Kernel::GetInstance()->GetGFXDevice();
    if (!device->IsInitialized() &&
        !device->Init(0, 0, 16, 16, false, true, 0, false, nullptr, false, false, false, true))
        return 0;
    // Pictures beyond this are refused by the null device's texture size.
    device->oCaps.iMaxTextureSize = 1024;
    const std::string path = Velmora::Fuzz::WriteScratchFile("fuzz.ogg", data, size);
    if (path.empty()) return 0;
    MOVMovie* movie = Kernel::GetInstance()->GetMOVPlayer()->OpenExternalMovie(String(("file://" + path).c_str()));
    if (!movie) return 0;
    // Paused as it opened, the player's thread leaves the movie to this one.
    movie->GetTexture();
    movie->Pause();
    for (int frame = 0; frame < 8; ++frame) {
        movie->Lock();
        movie->BufferAndDecodeAudio();
        movie->BufferFrame();
        movie->DecodeFrame();
        movie->Unlock();
        movie->LockDecodedAudioBuffer();
        if (movie->GetDecodedAudioSampleCount() != 0 && !movie->GetDecodedAudioSamples()) std::abort();
        movie->ClearDecodedAudioBuffer();
        movie->UnlockDecodedAudioBuffer();
        movie->GetTexture();
    }
    if (movie->GetFrameWidth() > movie->GetTextureWidth() || movie->GetFrameHeight() > movie->GetTextureHeight())
        std::abort();
    if (movie->GetPixelBuffer() &&
        movie->GetPixelBufferSize() < 4u * movie->GetTextureWidth() * movie->GetTextureHeight())
        std::abort();
    movie->Release();
    return 0;
}
