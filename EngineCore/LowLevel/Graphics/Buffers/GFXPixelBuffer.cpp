// GFXPixelBuffer: creation, the pixel block and locks.
#include "EngineCore/LowLevel/Graphics/Buffers/GFXPixelBuffer.h"

#include <new>

#include "EngineCore/LowLevel/Core/System/Log.h"

namespace Velmora {
namespace EngineCore {

namespace {

// Passed with the line number to every allocation made in this file.
const char* const kGFXPixelBufferSourcePath = "EngineCore/LowLevel/Graphics/GFXPixelBuffer";

// Gives 0 for a value outside the four formats. Create logs that case, and AllocPixelData then
// sees a zero size and succeeds without a block.
u32 BytesPerPixel(u32 format) {
    switch (format) {
        case GFXPixelBuffer::kFormatRGB:
        case GFXPixelBuffer::kFormatBGR:
            return 3;
        case GFXPixelBuffer::kFormatRGBA:
        case GFXPixelBuffer::kFormatBGRA:
            return 4;
        default:
            return 0;
    }
}

}  // namespace

GFXPixelBuffer::GFXPixelBuffer()
    : iPixelCount(0), iBytesPerPixel(0), ePixelFormat(0), eLockMode(kLockNone), pPixelData(nullptr), pLockPointer(nullptr) {}

GFXPixelBuffer::~GFXPixelBuffer() { FreePixelData(); }

bool GFXPixelBuffer::Create(u32 count, PixelFormat format, GFXPixelBuffer** out) {
    *out = static_cast<GFXPixelBuffer*>(Memory::OptimizedMalloc(sizeof(GFXPixelBuffer), Memory::kCategoryTextures,
                                                                kGFXPixelBufferSourcePath, __LINE__));
    if (!*out) {
        Log::Error(Log::kCategoryNone, "Not enough memory to allocate pixel buffer");
        return false;
    }
    // The object is built in the block *out already points at, so from here on *out stays set even
    // when the pixel allocation below fails.
    GFXPixelBuffer* buffer = new (*out) GFXPixelBuffer();
    buffer->iPixelCount = count;
    buffer->ePixelFormat = format;
    buffer->iBytesPerPixel = BytesPerPixel(format);
    if (buffer->iBytesPerPixel == 0) Log::Error(Log::kCategoryNone, "Unknown pixel buffer pixel format");
    return buffer->AllocPixelData();
}

bool GFXPixelBuffer::AllocPixelData() {
    FreePixelData();
    // The product is taken in 64 bits because 0x40000000 pixels of 4 bytes would wrap to 0 in 32
    // bits and pass for an empty buffer.
    const u64 size = u64(iPixelCount) * iBytesPerPixel;
    if (size == 0) return true;
    if (size <= 0xFFFFFFFFu)
        pPixelData = static_cast<u8*>(
            Memory::OptimizedMalloc(u32(size), Memory::kCategoryTextures, kGFXPixelBufferSourcePath, __LINE__));
    if (!pPixelData) {
        Log::Error(Log::kCategoryNone, "Not enough memory to allocate pixel buffer data");
        return false;
    }
    return true;
}

void GFXPixelBuffer::FreePixelData() {
    // The size is worked out again from the count and the pixel size, so neither may change while
    // a block is held.
    if (pPixelData) Memory::OptimizedFree(pPixelData, iPixelCount * iBytesPerPixel);
    pPixelData = nullptr;
    pLockPointer = nullptr;
}

bool GFXPixelBuffer::Lock(LockMode mode, u32 first, u32 count) {
    if (iPixelCount == 0) Log::Warning(Log::kCategoryDebug, "Locking an empty pixel buffer");
    if (count == 0) count = first < iPixelCount ? iPixelCount - first : 0;
    pLockPointer = nullptr;
    // Subtracting instead of adding first and count keeps the test from wrapping. With 100 pixels,
    // first 90 and count 20, 20 exceeds the remaining 10 and the lock fails.
    const bool inside = first <= iPixelCount && count <= iPixelCount - first;
    if (count != 0 && iBytesPerPixel != 0 && inside && pPixelData) {
        pLockPointer = pPixelData + u64(first) * iBytesPerPixel;
        eLockMode = mode;
    }
    return pLockPointer != nullptr;
}

void GFXPixelBuffer::Unlock() {
    eLockMode = kLockNone;
    pLockPointer = nullptr;
}

}  // namespace EngineCore
}  // namespace Velmora
