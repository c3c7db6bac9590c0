// Screenshots: the capture of the kernel's main render target, its resampling and rotation, its
// encoding as BMP, JPEG or TGA and its delivery to the host's cache or user file callback.
#include <cctype>
#include <cstring>
#include <utility>

#include "EngineCore/HighLevel/Game/Game.h"
#include "EngineCore/HighLevel/Game/GamePlayer.h"
#include "EngineCore/Kernel/Kernel.h"
#include "EngineCore/Kernel/ResourceFactory.h"
#include "EngineCore/LowLevel/Core/Images/ImageUtils.h"
#include "EngineCore/LowLevel/Core/Memory/Buffer.h"
#include "EngineCore/LowLevel/Core/Memory/Memory.h"
#include "EngineCore/LowLevel/Graphics/Buffers/GFXPixelBuffer.h"
#include "EngineCore/LowLevel/Graphics/Context/GFXDeviceContext.h"
#include "EngineCore/LowLevel/Graphics/Context/GFXRenderTarget.h"
#include "EngineCore/LowLevel/Graphics/GFXDevice/GFXDevice.h"

namespace Velmora {
namespace EngineCore {

namespace {

const u8 kJPGQuality = 90;
const u32 kBMPHeaderSize = 54;
// The JPEG output starts at three bytes per pixel and doubles this many times at most.
const u32 kJPGGrowths = 4;

// An image held in a pixel buffer, released with the holder.
struct Image {
    GFXPixelBuffer* pBuffer = nullptr;
    u32 iWidth = 0;
    u32 iHeight = 0;

    Image() = default;
    Image(const Image&) = delete;
    Image& operator=(const Image&) = delete;
    ~Image() {
        if (pBuffer) pBuffer->Release();
    }
    u32 GetBytesPerPixel() const { return pBuffer->GetBytesPerPixel(); }
    const u8* GetPixels() const { return pBuffer->GetPixelData(); }
    // A new buffer of width x height pixels in the format, released by the holder.
    bool Create(u32 width, u32 height, GFXPixelBuffer::PixelFormat format) {
        const u64 count = static_cast<u64>(width) * height;
        if (count == 0 || count > 0xFFFFFFFFull / 4) return false;
        GFXPixelBuffer* buffer = nullptr;
        const bool made = GFXPixelBuffer::Create(static_cast<u32>(count), format, &buffer);
        if (buffer && !made) buffer->Release();
        if (!made) return false;
        pBuffer = buffer;
        iWidth = width;
        iHeight = height;
        return true;
    }
    void Swap(Image& other) {
        std::swap(pBuffer, other.pBuffer);
        std::swap(iWidth, other.iWidth);
        std::swap(iHeight, other.iHeight);
    }
};

// The name reaches the host as a file name and the cache as a path: a relative one without "..".
bool IsPlainRelativeName(const String& name) {
    const u32 count = name.GetCharCount();
    if (count == 0 || std::strlen(name.GetText()) != count) return false;
    const char* text = name.GetText();
    if (text[0] == '/') return false;
    return std::strstr(text, "..") == nullptr;
}

// Three lower-case letters when the name ends in a dot and three characters; empty otherwise.
void GetExtension(const String& name, char extension[4]) {
    extension[0] = '\0';
    const u32 count = name.GetCharCount();
    if (count < 4 || name.GetText()[count - 4] != '.') return;
    for (u32 i = 0; i < 3; ++i)
        extension[i] = static_cast<char>(std::tolower(static_cast<unsigned char>(name.GetText()[count - 3 + i])));
    extension[3] = '\0';
}

void PutU16(u8* at, u32 value) {
    at[0] = static_cast<u8>(value);
    at[1] = static_cast<u8>(value >> 8);
}

void PutU32(u8* at, u32 value) {
    PutU16(at, value & 0xFFFF);
    PutU16(at + 2, value >> 16);
}

// A bottom-up BMP of 24 or 32 bits per pixel, each row padded to four bytes.
bool EncodeBMP(const Image& image, Buffer& out) {
    const u32 bytesPerPixel = image.GetBytesPerPixel();
    const u64 rowSize = (static_cast<u64>(image.iWidth) * bytesPerPixel + 3) & ~3ull;
    const u64 imageSize = rowSize * image.iHeight;
    if (kBMPHeaderSize + imageSize > 0xFFFFFFFFull || !out.Reserve(static_cast<u32>(kBMPHeaderSize + imageSize)))
        return false;
    u8 header[kBMPHeaderSize] = {'B', 'M'};
    PutU32(header + 2, static_cast<u32>(kBMPHeaderSize + imageSize));
    PutU32(header + 10, kBMPHeaderSize);
    PutU32(header + 14, 40);
    PutU32(header + 18, image.iWidth);
    PutU32(header + 22, image.iHeight);
    PutU16(header + 26, 1);
    PutU16(header + 28, bytesPerPixel * 8);
    PutU32(header + 34, static_cast<u32>(imageSize));
    out.AddData(kBMPHeaderSize, header);
    u8* row = out.GetData() + kBMPHeaderSize;
    const u8* source = image.GetPixels();
    for (u32 y = 0; y < image.iHeight; ++y, row += rowSize) {
        std::memset(row, 0, static_cast<size_t>(rowSize));
        for (u32 x = 0; x < image.iWidth; ++x, source += bytesPerPixel) {
            u8* pixel = row + static_cast<size_t>(x) * bytesPerPixel;
            pixel[0] = source[2];
            pixel[1] = source[1];
            pixel[2] = source[0];
            if (bytesPerPixel == 4) pixel[3] = source[3];
        }
    }
    return out.SetDataSize(static_cast<u32>(kBMPHeaderSize + imageSize));
}

// The output area grows until the encoding fits (a tiny image's stream is larger than its pixels).
bool EncodeJPG(const Image& image, Buffer& out) {
    if (image.GetBytesPerPixel() != 3) return false;
    u64 capacity = static_cast<u64>(image.iWidth) * image.iHeight * 3;
    for (u32 attempt = 0; attempt <= kJPGGrowths; ++attempt, capacity = capacity * 2 + 1024) {
        if (capacity > 0xFFFFFFFFull || !out.Reserve(static_cast<u32>(capacity))) return false;
        u32 size = static_cast<u32>(capacity);
        if (ImageUtils::CompressJPG(image.iWidth, image.iHeight, 3, image.GetPixels(), out.GetData(), size,
                                    kJPGQuality, false))
            return out.SetDataSize(size);
    }
    return false;
}

bool EncodeTGA(const Image& image, Buffer& out) {
    const u64 capacity = static_cast<u64>(image.iWidth) * image.iHeight * 6 + 128;
    if (capacity > 0xFFFFFFFFull || !out.Reserve(static_cast<u32>(capacity))) return false;
    u32 size = 0;
    return ImageUtils::CompressTGA(image.iWidth, image.iHeight, image.GetBytesPerPixel(), image.GetPixels(),
                                   out.GetData(), size, true, false) &&
           out.SetDataSize(size);
}

// Resampled when both sizes are asked for and both differ from the image's; the image stays as
// it is when the second buffer cannot be had.
void Resize(Image& image, u32 width, u32 height) {
    if (width == 0 || height == 0 || width == image.iWidth || height == image.iHeight) return;
    Image resized;
    if (!resized.Create(width, height, static_cast<GFXPixelBuffer::PixelFormat>(image.pBuffer->GetPixelFormat())))
        return;
    if (!resized.pBuffer->Lock(GFXPixelBuffer::kLockWrite, 0, 0)) return;
    ImageUtils::Resample(image.iWidth, image.iHeight, image.GetBytesPerPixel(), image.GetPixels(), width, height,
                         resized.pBuffer->GetLockPointer(), 0);
    resized.pBuffer->Unlock();
    image.Swap(resized);
}

// Turned in place by the viewport rotation in degrees: 90 and -90 exchange width and height.
void Rotate(Image& image, s16 degrees) {
    if (degrees != 90 && degrees != -90 && degrees != 180) return;
    if (!image.pBuffer->Lock(GFXPixelBuffer::kLockReadWrite, 0, 0)) return;
    u8* pixels = image.pBuffer->GetLockPointer();
    const u32 bytesPerPixel = image.GetBytesPerPixel();
    ImageUtils::Rotate(image.iWidth, image.iHeight, bytesPerPixel, pixels, degrees == -90);
    if (degrees == 180)
        ImageUtils::Rotate(image.iHeight, image.iWidth, bytesPerPixel, pixels, false);
    else
        std::swap(image.iWidth, image.iHeight);
    image.pBuffer->Unlock();
}

}  // namespace

bool Game::TakeScreenshot(const String& name, bool toCache, u16 width, u16 height) {
    GamePlayer* user = GetPlayer(iDefaultPlayerID);
    if (!user || !oPlayerFileSaveCallback || !IsPlainRelativeName(name)) return false;
    Kernel* kernel = Kernel::GetInstance();
    GFXRenderTarget* target = kernel->GetMainRenderTarget();
    const GFXDevice* device = kernel->GetGFXDevice();
    if (!target || !device || !target->pMainContext) return false;

    Image image;
    if (!image.Create(target->pMainContext->iWidth, target->pMainContext->iHeight, GFXPixelBuffer::kFormatRGB))
        return false;
    // What the copy does not reach (beyond the viewport) reads black.
    std::memset(image.pBuffer->GetPixelData(), 0,
                static_cast<size_t>(image.pBuffer->GetPixelCount()) * image.GetBytesPerPixel());
    if (!target->CopyToPixelBuffer(image.pBuffer, 0, 0, static_cast<u16>(image.iWidth),
                                   static_cast<u16>(image.iHeight)))
        return false;
    Resize(image, width, height);
    Rotate(image, device->oInput.iViewportRotation);

    char extension[4];
    GetExtension(name, extension);
    const bool named = extension[0] != '\0';
    if (!named && toCache) std::strcpy(extension, "tga");
    Buffer encoded;
    bool result = false;
    if (std::strcmp(extension, "bmp") == 0)
        result = EncodeBMP(image, encoded);
    else if (std::strcmp(extension, "jpg") == 0)
        result = EncodeJPG(image, encoded);
    else if (std::strcmp(extension, "tga") == 0)
        result = EncodeTGA(image, encoded);
    if (!result) return false;

    if (!toCache) return oPlayerFileSaveCallback(user, name, encoded);
    String fileName = name;
    if (!named) fileName += ".tga";
    if (!kernel->CreateCacheFile(fileName, encoded)) return false;
    // A texture of the image's name shows the new image.
    const String textureName = named ? name.Left(name.GetCharCount() - 4) : name;
    if (ResourceFactory* factory = kernel->GetResourceFactory()) {
        Resource* texture = factory->SearchResource(Resource::kTypeTexture, textureName, kernel->GetDataProfileName());
        if (texture && texture->GetType() == Resource::kTypeTexture) texture->Reload();
    }
    return true;
}

}  // namespace EngineCore
}  // namespace Velmora
