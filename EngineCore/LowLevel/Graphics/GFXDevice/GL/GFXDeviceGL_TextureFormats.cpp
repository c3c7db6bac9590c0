// The texture format table of the OpenGL back end.
#include "EngineCore/LowLevel/Graphics/GFXDevice/GL/GFXDeviceGL_TextureFormats.h"

namespace Velmora {
namespace EngineCore {

namespace {

// Maps each engine format code to the GL formats, pixel size and block size used for uploads. The
// functions below find a row by its code, decide whether source data suits it and work out how
// many bytes a level takes from that data. Codes are matched by value, so the order of the rows
// carries no meaning.
const GFXTextureFormatGL kFormats[] = {
    {1, GL_RGB, GL_RGB, GL_UNSIGNED_BYTE, 3, 0, 0, false},
    {3, GL_RGBA, GL_RGBA, GL_UNSIGNED_BYTE, 4, 0, 0, false},
    {5, GL_RGBA, GL_BGRA, GL_UNSIGNED_INT_8_8_8_8_REV, 4, 0, 0, false},
    {11, GL_COMPRESSED_RGB_S3TC_DXT1_EXT, GL_RGB, GL_UNSIGNED_BYTE, 3, 8, 1, false},
    {12, GL_COMPRESSED_RGBA_S3TC_DXT3_EXT, GL_RGBA, GL_UNSIGNED_BYTE, 4, 16, 3, false},
    {13, GL_COMPRESSED_RGBA_S3TC_DXT5_EXT, GL_RGBA, GL_UNSIGNED_BYTE, 4, 16, 3, false},
    {14, GL_DEPTH_COMPONENT32, GL_DEPTH_COMPONENT, GL_UNSIGNED_BYTE, 4, 0, 0, true},
    {15, GL_DEPTH_COMPONENT24, GL_DEPTH_COMPONENT, GL_UNSIGNED_BYTE, 3, 0, 0, true},
    {16, GL_DEPTH_COMPONENT16, GL_DEPTH_COMPONENT, GL_UNSIGNED_SHORT, 2, 0, 0, true},
    {22, GL_RGB, GL_RGB, GL_UNSIGNED_SHORT_5_6_5, 2, 0, 0, false},
    {27, GL_RGBA, GL_RGBA, GL_UNSIGNED_SHORT_4_4_4_4, 2, 0, 0, false},
    {31, GL_LUMINANCE_ALPHA, GL_LUMINANCE_ALPHA, GL_UNSIGNED_BYTE, 2, 0, 0, false},
    {32, GL_LUMINANCE, GL_LUMINANCE, GL_UNSIGNED_BYTE, 1, 0, 0, false},
    {33, GL_ALPHA, GL_ALPHA, GL_UNSIGNED_BYTE, 1, 0, 0, false},
};

}  // namespace

const GFXTextureFormatGL* GFXDeviceGL_FindTextureFormat(u32 format) {
    for (const GFXTextureFormatGL& row : kFormats) {
        if (row.iFormat == format) return &row;
    }
    return nullptr;
}

bool GFXDeviceGL_AcceptsSource(const GFXTextureFormatGL& format, u32 dataFormat) {
    if (format.bDepth) return true;
    // The test against 0 keeps a data format of 0 from matching rows that have no uncompressed
    // source.
    return dataFormat == format.iFormat ||
           (format.iUncompressedSource != 0 && dataFormat == format.iUncompressedSource);
}

bool GFXDeviceGL_IsCompressedSource(const GFXTextureFormatGL& format, u32 dataFormat) {
    return format.iBlockBytes != 0 && dataFormat == format.iFormat;
}

u64 GFXDeviceGL_LevelBytes(const GFXTextureFormatGL& format, u32 dataFormat, u32 width, u32 height) {
    // Blocks are rounded up in both directions: a 5 x 5 level of format 11 takes 2 * 2 * 8 = 32
    // bytes, and a 1 x 1 level still takes 8. The same format fed from data format 1 counts 3
    // bytes per pixel instead. Widening to u64 first keeps large sizes from overflowing.
    if (GFXDeviceGL_IsCompressedSource(format, dataFormat))
        return ((u64(width) + 3) / 4) * ((u64(height) + 3) / 4) * format.iBlockBytes;
    return u64(width) * height * format.iBytesPerPixel;
}

}  // namespace EngineCore
}  // namespace Velmora
