// The engine's texture pixel formats in OpenGL terms: internal format, upload format and type,
// the source data formats each accepts and the bytes a level consumes from the source.
#pragma once

#include "EngineCore/LowLevel/Core/Types.h"
#include "EngineCore/LowLevel/Graphics/GFXDevice/GL/GLDriver.h"

namespace Velmora {
namespace EngineCore {

struct GFXTextureFormatGL {
    u32 iFormat;
    GLenum eInternalFormat;
    // Format and type of uncompressed source data.
    GLenum eFormat;
    GLenum eType;
    u32 iBytesPerPixel;
    // Bytes per 4x4 block of compressed source data; 0 for an uncompressed format.
    u32 iBlockBytes;
    // The uncompressed source format that GL compresses while uploading; 0 for none.
    u32 iUncompressedSource;
    bool bDepth;
};

// The row of a format code; null for a code that is not in the table.
const GFXTextureFormatGL* GFXDeviceGL_FindTextureFormat(u32 format);
// Whether the format accepts source data in dataFormat (depth formats take any: they upload none).
bool GFXDeviceGL_AcceptsSource(const GFXTextureFormatGL& format, u32 dataFormat);
// Whether source data in dataFormat is the format's own compressed blocks.
bool GFXDeviceGL_IsCompressedSource(const GFXTextureFormatGL& format, u32 dataFormat);
// The bytes one width x height level consumes from source data in dataFormat.
u64 GFXDeviceGL_LevelBytes(const GFXTextureFormatGL& format, u32 dataFormat, u32 width, u32 height);

}  // namespace EngineCore
}  // namespace Velmora
