// ImageUtils: the worker threads that decode a JPEG or TGA image held in memory.
#include <unistd.h>

#include "EngineCore/LowLevel/Core/Images/ImageUtils.h"
#include "EngineCore/LowLevel/Core/Memory/Memory.h"

namespace Velmora {
namespace EngineCore {

namespace {
// Runs JPEG and TGA decoding on worker threads. The shared base holds the input, the output and
// the expected size, and frees both buffers when destroyed. Run reads those fields without
// locking, so they must be set before the thread starts and left alone until it stops.
constexpr u32 kProcessor = 4;
constexpr useconds_t kPollMicroseconds = 1000;
}  // namespace

ImageUtils::ImageDecompressor::ImageDecompressor(const char* name)
    : pInput(nullptr), iInputSize(0), pOutput(nullptr), iWidth(0), iHeight(0) {
    SetName(name);
    SetProcessor(kProcessor);
}

ImageUtils::ImageDecompressor::~ImageDecompressor() {
    FreeArray(pInput, false);
    FreeArray(pOutput, false);
}

void ImageUtils::ImageDecompressor::WaitUntilStopped() const {
    while (IsRunning()) usleep(kPollMicroseconds);
}

ImageUtils::JPGDecompressor::JPGDecompressor() : ImageDecompressor("JPGDecompressorThread") {}

// Waiting here, before the base destructor frees the buffers, keeps the decoder from using
// released memory.
ImageUtils::JPGDecompressor::~JPGDecompressor() { WaitUntilStopped(); }

int ImageUtils::JPGDecompressor::Run() { return DecompressJPG(pInput, iInputSize, iWidth, iHeight, pOutput) ? 0 : 1; }

ImageUtils::TGADecompressor::TGADecompressor() : ImageDecompressor("TGADecompressorThread") {}

ImageUtils::TGADecompressor::~TGADecompressor() { WaitUntilStopped(); }

int ImageUtils::TGADecompressor::Run() { return DecompressTGA(pInput, iInputSize, iWidth, iHeight, pOutput) ? 0 : 1; }

}  // namespace EngineCore
}  // namespace Velmora
