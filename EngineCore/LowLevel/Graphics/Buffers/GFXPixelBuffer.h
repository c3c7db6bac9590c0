// A reference-counted block of pixels in system memory, three or four bytes each, into which the
// render target copies a rectangle of its frame (screenshots, drawing to pixels). It has no GPU
// copy and no file form.
#pragma once

#include "EngineCore/LowLevel/Core/Memory/RefCounter.h"
#include "EngineCore/LowLevel/Core/Types.h"

namespace Velmora {
namespace EngineCore {

class GFXPixelBuffer : public RefCounter {
public:
    // One byte per channel, in the order the name gives.
    enum PixelFormat : u32 { kFormatRGB = 1, kFormatRGBA = 2, kFormatBGR = 3, kFormatBGRA = 4 };
    enum LockMode : u32 { kLockNone = 0, kLockRead = 1, kLockWrite = 2, kLockReadWrite = 3 };

    // count pixels of the format, not cleared. False when the object (out null) or its pixels (out
    // holding the object) could not be allocated. An unknown format is logged and gets no pixels.
    static bool Create(u32 count, PixelFormat format, GFXPixelBuffer** out);
    void Release() override { ReleaseObject(this); }

    bool AllocPixelData();
    void FreePixelData();
    // Locks count pixels (0: up to the last pixel) from first. False, with no lock pointer, when
    // the range is empty or does not lie within the pixels.
    bool Lock(LockMode mode, u32 first, u32 count);
    void Unlock();

    u32 GetPixelCount() const { return iPixelCount; }
    u32 GetBytesPerPixel() const { return iBytesPerPixel; }
    u32 GetPixelFormat() const { return ePixelFormat; }
    u32 GetLockMode() const { return eLockMode; }
    u8* GetPixelData() const { return pPixelData; }
    u8* GetLockPointer() const { return pLockPointer; }

private:
    GFXPixelBuffer();
    ~GFXPixelBuffer() override;
    friend class RefCounter;

    u32 iPixelCount;
    u32 iBytesPerPixel;
    u32 ePixelFormat;
    u32 eLockMode;
    u8* pPixelData;
    u8* pLockPointer;
};

}  // namespace EngineCore
}  // namespace Velmora
