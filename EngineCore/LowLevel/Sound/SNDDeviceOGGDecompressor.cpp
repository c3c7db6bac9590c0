// The background Ogg Vorbis decoder of the sound resources.
#include "EngineCore/LowLevel/Sound/SNDDeviceOGGDecompressor.h"

#include <chrono>
#include <cstring>
#include <thread>

#include "EngineCore/LowLevel/Core/Memory/Memory.h"

namespace Velmora {
namespace EngineCore {

namespace {
// Decodes one Ogg file on a worker thread, in buffers that belong to the worker. Prepare fills the
// input and allocates the output, Run hands both to SNDDevice::DecompressOGG, and the getters then
// expose the result. No lock guards these fields, so Prepare must come before the thread starts.
const char* const kSNDDeviceOGGDecompressorSourcePath = "EngineCore/LowLevel/Sound/SNDDeviceOGGDecompressor";
}  // namespace

SNDDevice::OGGDecompressor::OGGDecompressor()
    : pInput(nullptr),
      iInputSize(0),
      iOutputCapacity(0),
      pOutput(nullptr),
      iDecodedSize(0),
      iFrequency(0),
      iChannelCount(0),
      bTooSmall(false) {
    SetName("OGGDecompressorThread");
    SetProcessor(4);
    SetPriority(-0.5f);
}

SNDDevice::OGGDecompressor::~OGGDecompressor() {
    while (IsRunning()) std::this_thread::sleep_for(std::chrono::milliseconds(1));
    // Run uses both buffers until the thread ends, so they can be freed only after the wait.
    FreeBuffers();
}

bool SNDDevice::OGGDecompressor::Prepare(const void* file, u32 size, u32 capacity, u32 channels, u32 frequency) {
    FreeBuffers();
    if (!file || size == 0 || capacity == 0) return false;
    // The sizes are stored before the allocations because FreeBuffers passes them to
    // OptimizedFree, even when only one allocation succeeded.
    iInputSize = size;
    iOutputCapacity = capacity;
    pInput = static_cast<u8*>(
        Memory::OptimizedMalloc(size, Memory::kCategorySounds, kSNDDeviceOGGDecompressorSourcePath, __LINE__));
    pOutput = static_cast<u8*>(
        Memory::OptimizedMalloc(capacity, Memory::kCategorySounds, kSNDDeviceOGGDecompressorSourcePath, __LINE__));
    if (!pInput || !pOutput) {
        FreeBuffers();
        return false;
    }
    std::memcpy(pInput, file, size);
    iChannelCount = channels;
    iFrequency = frequency;
    return true;
}

int SNDDevice::OGGDecompressor::Run() {
    // The returned result is dropped: a failed decode shows as a decoded size of 0, with bTooSmall
    // telling a short buffer apart.
    SNDDevice::DecompressOGG(pInput, iInputSize, iOutputCapacity, pOutput, iDecodedSize, bTooSmall);
    return 0;
}

void SNDDevice::OGGDecompressor::FreeBuffers() {
    if (pInput) Memory::OptimizedFree(pInput, iInputSize);
    if (pOutput) Memory::OptimizedFree(pOutput, iOutputCapacity);
    pInput = nullptr;
    pOutput = nullptr;
    iInputSize = 0;
    iOutputCapacity = 0;
    iDecodedSize = 0;
}

}  // namespace EngineCore
}  // namespace Velmora
