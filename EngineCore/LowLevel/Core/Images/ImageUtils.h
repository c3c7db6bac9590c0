// Image codecs and pixel-array utilities. Images in memory are rows of pixels without padding.
// Row order differs by decoder: TGA (either stored origin) and JPEG deliver row 0 as the bottom
// row of the picture (the graphics device's order); BMP delivers the top row first; DDS (plain
// and DXT), PVR/PVRTC and ETC1 keep the rows in the order the file stores them.
#pragma once

#include "EngineCore/LowLevel/Core/Threads/Thread.h"
#include "EngineCore/LowLevel/Core/Types.h"

namespace Velmora {
namespace EngineCore {

class File;

class ImageUtils {
public:
    enum PixelFormat : u32 {
        kPixelFormatR8G8B8 = 1,
        kPixelFormatB8G8R8 = 2,
        kPixelFormatR8G8B8A8 = 3,
        kPixelFormatR8G8B8X8 = 4,
        kPixelFormatB8G8R8A8 = 5,
        kPixelFormatB8G8R8X8 = 6,
        kPixelFormatA8R8G8B8 = 7,
        kPixelFormatX8R8G8B8 = 8,
        kPixelFormatA8B8G8R8 = 9,
        kPixelFormatX8B8G8R8 = 10,
        kPixelFormatDXT1 = 11,
        kPixelFormatDXT3 = 12,
        kPixelFormatDXT5 = 13,
        kPixelFormatPVRTC2RGB = 18,
        kPixelFormatPVRTC4RGB = 19,
        kPixelFormatPVRTC2RGBA = 20,
        kPixelFormatPVRTC4RGBA = 21,
        kPixelFormatR5G6B5 = 22,
        kPixelFormatL8 = 32
    };

    // Bytes per pixel of an uncompressed format (1 to 10, 22, 32); 0 for the others.
    static u32 GetBytesPerPixel(PixelFormat format);

    // Rewrites every pixel in another layout; source and destination may be the same buffer.
    // False for a null buffer, an empty image or a pair of formats that is not supported.
    static bool Convert(u32 width, u32 height, const u8* source, PixelFormat sourceFormat, u8* destination,
                        PixelFormat destinationFormat);
    // Draws the source over the destination at (x, y) with the source's alpha (formats 2, 3, 5).
    static void BitBlt(u32 sourceWidth, u32 sourceHeight, PixelFormat sourceFormat, const u8* source, s32 x, s32 y,
                       u32 destinationWidth, u32 destinationHeight, PixelFormat destinationFormat, u8* destination,
                       s32 spare);
    // A quarter turn in place: the result has height columns and width rows.
    static void Rotate(u32 width, u32 height, u32 bytesPerPixel, u8* pixels, bool firstWay);
    // Reverses the row order (vertical) or mirrors each row.
    static bool Flip(u32 width, u32 height, u32 bytesPerPixel, u8* pixels, bool vertical);
    // Resizes by averaging four source pixels per destination pixel; sourceRowLength (in pixels,
    // 0 for the width) lets rows be longer than the image.
    static void Resample(u32 sourceWidth, u32 sourceHeight, u32 bytesPerPixel, const u8* source, u32 destinationWidth,
                         u32 destinationHeight, u8* destination, u32 sourceRowLength);
    static bool CompressR5G6B5(u32 width, u32 height, u32 bytesPerPixel, const u8* source, u16* destination);
    static bool DecompressR5G6B5(u32 width, u32 height, u32 bytesPerPixel, const u16* source, u8* destination);
    // size^3 RGB triplets of the identity colour cube, red fastest.
    static bool CreateNeutral3DLUT(u32 size, u8* destination);

    // TGA header in memory (at least 18 bytes): size and bits per pixel / 8. False as well for a
    // file whose data cannot hold the pixels it declares (IsTGADataLongEnough).
    static bool ReadHeaderInfosTGA(const u8* data, u32 size, u32& width, u32& height, u32& bytesPerPixel);
    // Whether the bytes after a TGA's header and ID can hold the pixels its header declares:
    // width x height x bytes per pixel for raw data; for run-length data (types 8 and up) at most
    // 128 pixels per packet of a packet byte and one pixel. A cut file is refused this way before
    // its image is allocated. False for fewer than 18 bytes.
    static bool IsTGADataLongEnough(const u8* data, u32 size);
    // The same for a file found as File::OpenForLoad finds it.
    static bool ReadHeaderInfosTGA(const char* path, u32& width, u32& height, u32& bytesPerPixel);
    // Decodes a 24- or 32-bit TGA of the given size into R,G,B(,A) pixels, bottom row first.
    static bool DecompressTGA(const u8* data, u32 size, u32 width, u32 height, u8* pixels);
    // Encodes 3- or 4-byte pixels (bottom row first) as a TGA file; destination must hold
    // 18 + width x height x (bytesPerPixel + 1) bytes. size receives the file's size.
    static bool CompressTGA(u32 width, u32 height, u32 bytesPerPixel, const u8* pixels, u8* destination, u32& size,
                            bool runLength, bool alreadyBGR);
    // Writes a TGA file; 1 byte per pixel gives a grey image.
    static bool WriteTGA(const char* path, u32 width, u32 height, u32 bytesPerPixel, const u8* pixels, bool runLength,
                         bool alreadyBGR);
    // Rewrites a TGA file run-length encoded, with a tag record appended when tag >= 2.
    static bool WriteTGAMetaData(const char* path, u32 tag);
    static bool ReadTGAMetaData(const char* path, u32& tag);

    // DDS headers in memory (at least 125 bytes): the top level's size, the component count (3 or
    // 4), the stored format (7, 1, 11, 12 or 13) and the number of mip levels.
    static bool ReadHeaderInfosDDS(const u8* data, u32 size, u32& width, u32& height, u32& components);
    static bool ReadHeaderInfosDDS(const u8* data, u32 size, u32& width, u32& height, u32& components, u32& format,
                                   u32& mipmapCount);
    static bool ReadHeaderInfosDDS(const char* path, u32& width, u32& height, u32& components);
    // DDZ: the DDS header behind the magic "DDZ "; components is left as it is.
    static bool ReadHeaderInfosDDZ(const char* path, u32& width, u32& height, u32& components);
    // Decodes the top level of a DDS file into R,G,B or R,G,B,A pixels. The header's size must be
    // width x height, the size of the caller's buffer.
    static bool DecompressDDS(const u8* data, u32 size, u32 width, u32 height, u8* pixels);
    // DDZ pixel data is inflated by the texture loader: always false.
    static bool DecompressDDZ(const u8* data, u32 size, u32 width, u32 height, u8* pixels);
    // S3TC block decoders into any layout 1 to 10; blocks must hold every block of the image.
    static bool DecompressDXT1(u16 width, u16 height, const u8* blocks, u8* pixels, PixelFormat output);
    static bool DecompressDXT3(u16 width, u16 height, const u8* blocks, u8* pixels, PixelFormat output);
    static bool DecompressDXT5(u16 width, u16 height, const u8* blocks, u8* pixels, PixelFormat output);
    // Bytes of S3TC blocks for an image (8 or 16 bytes per 4x4 block).
    static u64 GetDXTDataSize(u32 width, u32 height, PixelFormat format);
    // There is no DXT encoder: these do nothing and report true.
    static bool CompressDXT1(u32 width, u32 height, u32 bytesPerPixel, const u8* pixels, u8* blocks);
    static bool CompressDXT5(u32 width, u32 height, u32 bytesPerPixel, const u8* pixels, u8* blocks);

    // JPEG in memory, through libjpeg. Pixels are 3 bytes R, G, B with row 0 the bottom of the
    // picture. A corrupt or truncated stream is a false result, never the end of the process.
    // Header: true only for RGB and YCbCr streams (width and height are set for the others too).
    static bool ReadHeaderInfosJPG(const u8* data, u32 size, u32& width, u32& height);
    static bool ReadHeaderInfosJPG(const char* path, u32& width, u32& height);
    // Decodes into width x height pixels, resampled when the stream's size differs.
    static bool DecompressJPG(const u8* data, u32 size, u32 width, u32 height, u8* pixels);
    // Encodes 3-byte pixels; size is the destination's capacity on entry and the encoded length on
    // return (unchanged on failure, also when the encoding does not fit). spare is not read.
    static bool CompressJPG(u32 width, u32 height, u32 components, const u8* pixels, u8* destination, u32& size,
                            u8 quality, bool spare);
    // Encodes and writes a JPEG file with the C library; swapRedBlue takes B, G, R input.
    static bool WriteJPG(const char* path, u32 width, u32 height, u32 components, const u8* pixels, u8 quality,
                         bool swapRedBlue);
    // Blocks counted with the textures (category 25) carrying their size: null for size 0. The
    // system's libjpeg keeps its own memory back end, so its working memory is not routed here.
    static void* JPGMemoryWrapper_malloc(u32 size);
    static void JPGMemoryWrapper_free(void* block);

    // PVR (versions 2 and 3) headers in memory (at least 52 bytes): the top level's size, 3 or 4
    // components, the stored format (18 to 21, 0 for a format that is not PVRTC) and mip levels.
    static bool ReadHeaderInfosPVR(const u8* data, u32 size, u32& width, u32& height, u32& components, u32& format,
                                   u32& mipmapCount);
    static bool ReadHeaderInfosPVR(const u8* data, u32 size, u32& width, u32& height, u32& components);
    static bool ReadHeaderInfosPVR(const char* path, u32& width, u32& height, u32& components);
    // Decodes the top level of a PVRTC texture of the given size into R, G, B (opaque formats) or
    // R, G, B, A pixels in the texture's row order. False for other formats, other sizes, sizes
    // that are not powers of two and data shorter than the level.
    static bool DecompressPVR(const u8* data, u32 size, u32 width, u32 height, u8* pixels);
    // PVRTC 2 or 4 bits per pixel blocks (power-of-two sizes, at least 2 x 2 blocks stored) into
    // width x height R, G, B, A pixels. False when blocks holds fewer than GetPVRTCDataSize bytes.
    static bool DecompressPVRTC(const u8* blocks, u32 size, bool twoBitMode, u32 width, u32 height, u8* pixels);
    static u64 GetPVRTCDataSize(u32 width, u32 height, bool twoBitMode);

    // ETC1 blocks (8 bytes per 4 x 4 block, rows of blocks) into 3-byte R, G, B pixels, the first
    // stored row first; an incomplete last block column or row is not decoded. False when size is
    // short of the whole blocks. output is not read.
    static bool DecompressETC1(u16 width, u16 height, const u8* blocks, u32 size, u8* pixels, PixelFormat output);

    // An uncompressed 24-bit BMP of the given size into 3-byte B, G, R pixels, top row first.
    static bool DecompressBMP(const u8* data, u32 size, u32 width, u32 height, u8* pixels);
    // A binary PPM file of the first three bytes (R, G, B) of each pixel; row 0 is the top.
    static bool WritePPM(const char* path, u32 width, u32 height, u32 bytesPerPixel, const u8* pixels);
    // A 24-bit BMP file; row 0 of pixels becomes the bottom row, R, G, B become B, G, R.
    static bool WriteBMP(const char* path, u32 width, u32 height, u32 bytesPerPixel, const u8* pixels);
    // An 8-bit RGBA PNG file through libpng of width x height 4-byte R, G, B, A pixels, row 0 the
    // top of the picture, or its bottom (the graphics device's order) when bottomRowFirst is set.
    // False when the file cannot be written; reason, when given, then holds libpng's reason (at
    // most reasonSize bytes with its terminator).
    static bool WritePNG(const char* path, u32 width, u32 height, const u8* rgba, bool bottomRowFirst,
                         char* reason = nullptr, u32 reasonSize = 0);
    // Sets the alpha of width x height 4-byte R, G, B, A pixels to 255. A frame's alpha is the
    // renderer's working storage (soft shadows keep theirs there), so a picture of it is made opaque.
    static void MakeOpaque(u32 width, u32 height, u8* rgba);

    // Worker threads that decode one image held in memory. The owner fills the fields (counted
    // blocks, which the worker then owns), calls Start, and reads pOutput once IsRunning is false.
    // Destroying a worker waits for its thread, then frees both blocks.
    class ImageDecompressor : public Thread {
    public:
        u8* pInput;
        u32 iInputSize;
        u8* pOutput;
        u32 iWidth;
        u32 iHeight;

    protected:
        explicit ImageDecompressor(const char* name);
        ~ImageDecompressor() override;
        // Every derived destructor calls this first, while its Run is still whole.
        void WaitUntilStopped() const;
    };

    class JPGDecompressor : public ImageDecompressor {
    public:
        JPGDecompressor();
        ~JPGDecompressor() override;
        // 0 when the decode succeeded, 1 when it failed. Public: an owner that cannot start the
        // thread calls it directly.
        int Run() override;
    };

    class TGADecompressor : public ImageDecompressor {
    public:
        TGADecompressor();
        ~TGADecompressor() override;
        int Run() override;
    };

private:
    // Opens an image file for loading; an empty one is refused with a warning.
    static bool OpenImageFile(File& file, const char* path);
};

}  // namespace EngineCore
}  // namespace Velmora
