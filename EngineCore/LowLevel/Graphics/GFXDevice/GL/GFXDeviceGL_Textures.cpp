// 2D, rectangle, 3D and cube textures of the OpenGL back end, with the pixel buffers that dynamic
// textures upload through.
#include <cstring>

#include "EngineCore/LowLevel/Core/System/Log.h"
#include "EngineCore/LowLevel/Graphics/GFXDevice/GFXDevice.h"
#include "EngineCore/LowLevel/Graphics/GFXDevice/GL/GFXDeviceGL_HardwareObjects.h"
#include "EngineCore/LowLevel/Graphics/GFXDevice/GL/GFXDeviceGL_TextureFormats.h"
#include "EngineCore/LowLevel/Graphics/GFXDevice/GL/GLDriver.h"
#include "EngineCore/LowLevel/Graphics/Context/GFXDeviceContext.h"

namespace Velmora {
namespace EngineCore {

namespace {

// Creates, updates and destroys textures, refusing unsuitable sizes, formats and level counts
// before any GL object exists. 2D and 3D handles refer to hardware object blocks that hold the GL
// name and target, while a cube handle is the GL name itself. Created handles are entered in lists
// in oResources and leave them on destruction. Since the work here binds on unit 0 and changes
// state the device context believes it has sent, each path that touches bindings tells the context
// to forget its texture units.
const char* const kGFXDeviceGLTexturesSourcePath = "EngineCore/LowLevel/Graphics/GFXDevice/GL/GFXDeviceGL_Textures";
const int kTexturesLog = Log::kCategoryRendering;
// Passed as the level of a 2D update, this means: upload to level 0 and let GL rebuild the smaller
// levels.
const u32 kRegenerateMipmaps = 0xFFFFFFFFu;

// Texture work binds on unit 0, enables targets and sets texture parameters behind the current
// context, or deletes textures that units bind: the context sends its units again.
void ForgetTextureUnitsOfCurrentContext() {
    if (GFXDeviceContext* context = GFXDeviceContext::GetCurrent()) context->ForgetSentTextureUnits();
}

// A power of two shares no bit with the number below it: 64 & 63 is 0, but 96 & 95 is 64. Zero is
// excluded explicitly, since it would pass the bit test.
bool IsPowerOfTwo(u32 value) { return value != 0 && (value & (value - 1)) == 0; }

// Each level halves the size but never drops below 1, so level 2 of an 8 x 2 texture is 2 x 1. The
// test for 32 comes first because shifting a u32 that far is undefined.
u32 LevelSize(u32 size, u32 level) { return level >= 32 || (size >> level) == 0 ? 1 : size >> level; }

// The number of levels down to 1 x 1.
u32 FullLevelCount(u32 width, u32 height) {
    // The longer side decides: 256 x 64 halves eight times to reach 1, which gives 9 levels.
    u32 largest = width > height ? width : height;
    u32 count = 1;
    while (largest > 1) {
        largest >>= 1;
        ++count;
    }
    return count;
}

// Checks what every texture creation checks: the format, its source and the capabilities they need.
const GFXTextureFormatGL* FindUsableFormat(const GFXDeviceCaps& caps, u32 format, u32 dataFormat) {
    const GFXTextureFormatGL* row = GFXDeviceGL_FindTextureFormat(format);
    if (!row || !GFXDeviceGL_AcceptsSource(*row, dataFormat)) {
        Log::WarningF(kTexturesLog, "GFXDevice: unsupported texture format %u from data format %u", format, dataFormat);
        return nullptr;
    }
    if (row->bDepth && !caps.bDepthTextures) {
        Log::Warning(kTexturesLog, "GFXDevice: depth textures are not supported");
        return nullptr;
    }
    // This looks at the storage format, not at the source, so it also applies when GL would
    // compress uncompressed data. The entry point is tested as well because the upload calls it
    // directly.
    if (row->iBlockBytes != 0 && (!caps.bDXTTextures || !glDriver.glCompressedTexImage2DARB)) {
        Log::Warning(kTexturesLog, "GFXDevice: compressed textures are not supported");
        return nullptr;
    }
    return row;
}

// Zero levels would pass here, so callers reject that count beforehand.
bool CheckLevelCount(const GFXDeviceCaps& caps, u32 levelCount, u32 width, u32 height) {
    if (levelCount > FullLevelCount(width, height)) {
        Log::WarningF(kTexturesLog, "GFXDevice: %u levels for a texture of %u x %u", levelCount, width, height);
        return false;
    }
    if (levelCount > 1 && !caps.bMipmapGeneration) {
        Log::Warning(kTexturesLog, "GFXDevice: mipmaps are not supported");
        return false;
    }
    return true;
}

// Uploads levelCount levels of one 2D target from data (null: storage only).
void UploadLevels(GLenum target, const GFXTextureFormatGL& row, u32 width, u32 height, u32 levelCount, const void* data,
                  u32 dataFormat) {
    const bool compressed = GFXDeviceGL_IsCompressedSource(row, dataFormat);
    u64 consumed = 0;
    // Source rows are packed without padding. With GL's default alignment of 4, a row of five
    // 3-byte pixels would be read as 16 bytes instead of 15 and the image would shear.
    glDriver.glPixelStorei(GL_UNPACK_ALIGNMENT, 1);
    for (u32 level = 0; level < levelCount; ++level) {
        const u32 w = LevelSize(width, level);
        const u32 h = LevelSize(height, level);
        const u64 bytes = GFXDeviceGL_LevelBytes(row, dataFormat, w, h);
        // Levels lie one after another in data: a 4 x 4 texture of format 1 has them at offsets 0,
        // 48 and 60. Depth formats pass null whatever the caller supplied, so they get storage
        // only.
        const void* source = data && !row.bDepth ? static_cast<const u8*>(data) + consumed : nullptr;
        if (compressed)
            glDriver.glCompressedTexImage2DARB(target, static_cast<GLint>(level), row.eInternalFormat,
                                               static_cast<GLsizei>(w), static_cast<GLsizei>(h), 0,
                                               static_cast<GLsizei>(bytes), source);
        else
            glDriver.glTexImage2D(target, static_cast<GLint>(level), static_cast<GLint>(row.eInternalFormat),
                                  static_cast<GLsizei>(w), static_cast<GLsizei>(h), 0, row.eFormat, row.eType, source);
        consumed += bytes;
    }
    // 4 is GL's default, put back so that other uploads are not affected by the packing used here.
    glDriver.glPixelStorei(GL_UNPACK_ALIGNMENT, 4);
}

void SetInitialParameters(GLenum target, u32 levelCount) {
    // GL's default minifying filter uses mipmaps, which would leave a one-level texture
    // incomplete, so the filter follows the level count.
    glDriver.glTexParameteri(target, GL_TEXTURE_MIN_FILTER, levelCount > 1 ? GL_NEAREST_MIPMAP_NEAREST : GL_NEAREST);
    glDriver.glTexParameteri(target, GL_TEXTURE_MAG_FILTER, GL_NEAREST);
    // Clamping is valid for every target used here; rectangle textures do not accept GL's default
    // repeat mode.
    glDriver.glTexParameteri(target, GL_TEXTURE_WRAP_S, GL_CLAMP);
    glDriver.glTexParameteri(target, GL_TEXTURE_WRAP_T, GL_CLAMP);
    // A chain that stops before 1 x 1 is complete only up to its last level.
    if (levelCount > 1) glDriver.glTexParameteri(target, GL_TEXTURE_MAX_LEVEL, static_cast<GLint>(levelCount - 1));
}

// Bytes per pixel of update data by source format; 0 for a format that updates do not take.
u32 UpdateBytesPerPixel(u32 dataFormat) {
    switch (dataFormat) {
        case 1:
            return 3;
        case 3:
        case 5:
            return 4;
        case 31:
            return 2;
        case 32:
        case 33:
            return 1;
        default:
            return 0;
    }
}

void RemoveHandle(GFXDeviceResources::TextureList& list, GFXHardwareHandle handle) {
    // A handle that is not in the list is left alone.
    const u32 at = list.Find(handle);
    if (at != kInvalidIndex) list.RemoveAt(at);
}

// Whether the rectangle x, y, width, height lies inside the level of the bound target.
bool FitsInLevel(GLenum target, u32 level, u32 x, u32 y, u32 width, u32 height) {
    // The sizes start at 0 and GL reports 0 for a level that was never defined, so an update of a
    // missing level is refused as well.
    GLint levelWidth = 0, levelHeight = 0;
    glDriver.glGetTexLevelParameteriv(target, static_cast<GLint>(level), GL_TEXTURE_WIDTH, &levelWidth);
    glDriver.glGetTexLevelParameteriv(target, static_cast<GLint>(level), GL_TEXTURE_HEIGHT, &levelHeight);
    // The sums are made in 64 bits: x = 0xFFFFFFFF with width 2 would wrap to 1 in 32 bits and
    // seem to fit.
    if (u64(x) + width <= u64(levelWidth) && u64(y) + height <= u64(levelHeight)) return true;
    Log::WarningF(kTexturesLog, "GFXDevice: texture update of %u x %u at %u, %u goes past level %u of %d x %d", width,
                  height, x, y, level, levelWidth, levelHeight);
    return false;
}

// Makes the texture object behind a new handle and binds it on unit 0 to its target; false (and
// no handle) when no block or no GL name can be had.
bool MakeBoundTexture(GFXHardwareHandle& handle, GLenum target, bool multitexturing) {
    if (!GFXDeviceGL_AllocHardwareObject(handle, Memory::kCategoryTextures, kGFXDeviceGLTexturesSourcePath, __LINE__))
        return false;
    GLuint name = 0;
    glDriver.glGenTextures(1, &name);
    // The block was allocated before the name, so it is given back when GL supplies none.
    if (name == 0) {
        GFXDeviceGL_FreeHardwareObject(handle);
        return false;
    }
    GFXHardwareObject* object = GFXDeviceGL_GetHardwareObject(handle);
    object->aGLNames[0] = name;
    // The target is kept with the name because later updates must bind the texture to the same
    // target; GL does not let a texture change it.
    object->eTarget = target;
    ForgetTextureUnitsOfCurrentContext();
    if (multitexturing) glDriver.glActiveTextureARB(GL_TEXTURE0_ARB);
    glDriver.glBindTexture(target, name);
    return true;
}

}  // namespace

bool GFXDevice::CreateHardwareTexture2D_GL(HardwareHandle& handle, u32 format, u32 width, u32 height, u32 levelCount,
                                           u32 usage, const void* data, u32 dataFormat, HardwareHandle& pixelBuffer,
                                           GFXColor borderColor) {
    // Both handles are cleared before any check, so a refused creation leaves the caller with no
    // stale handle.
    handle = 0;
    pixelBuffer = 0;
    if (width == 0 || height == 0 || levelCount == 0) {
        Log::WarningF(kTexturesLog, "GFXDevice: cannot create a texture of %u x %u with %u levels", width, height,
                      levelCount);
        return false;
    }
    if (usage > GFXRenderTexture::kUsageRenderTexture) {
        Log::WarningF(kTexturesLog, "GFXDevice: unknown texture usage %u", usage);
        return false;
    }
    const GFXTextureFormatGL* row = FindUsableFormat(oCaps, format, dataFormat);
    if (!row || !CheckLevelCount(oCaps, levelCount, width, height)) return false;
    GLenum target = GL_TEXTURE_2D;
    // The size alone picks the target: 512 x 256 becomes a 2D texture, while 640 x 480 needs a
    // rectangle texture with its own size limit.
    if (!IsPowerOfTwo(width) || !IsPowerOfTwo(height)) {
        if (!oCaps.bRectangleTextures || width > oCaps.iMaxRectangleTextureSize ||
            height > oCaps.iMaxRectangleTextureSize) {
            Log::WarningF(kTexturesLog, "GFXDevice: cannot create a rectangle texture of %u x %u", width, height);
            return false;
        }
        // Rectangle textures have one level and no compressed storage.
        if (levelCount > 1 || row->iBlockBytes != 0) {
            Log::WarningF(kTexturesLog, "GFXDevice: a rectangle texture of %u x %u takes one uncompressed level", width,
                          height);
            return false;
        }
        target = GL_TEXTURE_RECTANGLE_ARB;
    } else if (width > oCaps.iMaxTextureSize || height > oCaps.iMaxTextureSize) {
        Log::WarningF(kTexturesLog, "GFXDevice: cannot create a texture of %u x %u", width, height);
        return false;
    }

    // All refusals come before this point, so none of them has a GL object to release.
    if (!MakeBoundTexture(handle, target, oCaps.bMultitexturing)) return false;
    UploadLevels(target, *row, width, height, levelCount, data, dataFormat);
    SetInitialParameters(target, levelCount);
    // GL's default border colour is all zeros, so a zero colour needs no call. Components go from
    // 0..255 to 0..1; 51 becomes 0.2.
    if (borderColor.iRGBA != 0) {
        const GLfloat color[4] = {borderColor.GetRed() / 255.0f, borderColor.GetGreen() / 255.0f,
                                  borderColor.GetBlue() / 255.0f, borderColor.GetAlpha() / 255.0f};
        glDriver.glTexParameterfv(target, GL_TEXTURE_BORDER_COLOR, color);
    }

    // The pixel buffer is an optional extra for dynamic textures. If its block or GL name cannot
    // be had, creation still succeeds and updates upload straight from memory.
    if (usage == GFXRenderTexture::kUsageDynamic && oCaps.bPixelBufferObjects &&
        GFXDeviceGL_AllocHardwareObject(pixelBuffer, Memory::kCategoryTextures, kGFXDeviceGLTexturesSourcePath,
                                        __LINE__)) {
        GLuint buffer = 0;
        glDriver.glGenBuffersARB(1, &buffer);
        if (buffer == 0) {
            GFXDeviceGL_FreeHardwareObject(pixelBuffer);
        } else {
            GFXDeviceGL_GetHardwareObject(pixelBuffer)->aGLNames[0] = buffer;
            const u32 bytesPerPixel = dataFormat == 3 || dataFormat == 5   ? 4
                                      : dataFormat == 1 || dataFormat == 2 ? 3
                                                                           : 0;
            glDriver.glBindBufferARB(GL_PIXEL_UNPACK_BUFFER_ARB, buffer);
            // Null data only reserves storage; each update specifies the buffer again at the size
            // it needs.
            glDriver.glBufferDataARB(GL_PIXEL_UNPACK_BUFFER_ARB,
                                     static_cast<GLsizeiptrARB>(u64(width) * height * bytesPerPixel), nullptr,
                                     GL_STREAM_DRAW_ARB);
            // While a pixel unpack buffer is bound, GL reads upload pointers as offsets into it,
            // so it must not stay bound.
            glDriver.glBindBufferARB(GL_PIXEL_UNPACK_BUFFER_ARB, 0);
        }
    }
    oResources.aTextures2D.AddIfNotPresent(handle);
    return true;
}

bool GFXDevice::UpdateHardwareTexture2D_GL(HardwareHandle handle, u32 level, u32 x, u32 y, u32 width, u32 height,
                                           const void* data, u32 dataFormat, HardwareHandle pixelBuffer) {
    if (!handle) return false;
    const GFXHardwareObject* object = GFXDeviceGL_GetHardwareObject(handle);
    // A handle without a GL name has nothing to update, and that counts as success.
    if (object->aGLNames[0] == 0) return true;
    const u32 bytesPerPixel = UpdateBytesPerPixel(dataFormat);
    if (!data || width == 0 || height == 0 || bytesPerPixel == 0) {
        Log::WarningF(kTexturesLog, "GFXDevice: cannot update a texture with %u x %u pixels of data format %u", width,
                      height, dataFormat);
        return false;
    }
    const GLenum target = object->eTarget;
    // The marker is not a real level number, so it is turned into level 0 before the bounds check
    // and the upload.
    const bool regenerate = level == kRegenerateMipmaps;
    const u32 uploadLevel = regenerate ? 0 : level;
    ForgetTextureUnitsOfCurrentContext();
    if (oCaps.bMultitexturing) glDriver.glActiveTextureARB(GL_TEXTURE0_ARB);
    glDriver.glBindTexture(target, object->aGLNames[0]);
    // The check queries the bound texture, so it can only come after the bind.
    if (!FitsInLevel(target, uploadLevel, x, y, width, height)) return false;
    glDriver.glEnable(target);

    const u32 pixelBufferName = pixelBuffer ? GFXDeviceGL_GetGLName(pixelBuffer) : 0;
    const void* pixels = data;
    if (pixelBufferName != 0) {
        const u64 bytes = u64(width) * height * bytesPerPixel;
        glDriver.glBindBufferARB(GL_PIXEL_UNPACK_BUFFER_ARB, pixelBufferName);
        // Specifying the storage again with null lets the driver hand out fresh memory while an
        // earlier upload may still be reading the old one, which avoids a wait when mapping.
        glDriver.glBufferDataARB(GL_PIXEL_UNPACK_BUFFER_ARB, static_cast<GLsizeiptrARB>(bytes), nullptr,
                                 GL_STREAM_DRAW_ARB);
        void* mapped = glDriver.glMapBufferARB(GL_PIXEL_UNPACK_BUFFER_ARB, GL_WRITE_ONLY_ARB);
        if (!mapped) {
            // Leaving early must still unbind the buffer and disable the target, or later uploads
            // would take their pointers as offsets.
            glDriver.glBindBufferARB(GL_PIXEL_UNPACK_BUFFER_ARB, 0);
            glDriver.glDisable(target);
            Log::Warning(kTexturesLog, "GFXDevice: cannot map a texture's pixel buffer");
            return false;
        }
        std::memcpy(mapped, data, static_cast<size_t>(bytes));
        // GL may not read from a buffer that is still mapped, so it is unmapped before the upload.
        glDriver.glUnmapBufferARB(GL_PIXEL_UNPACK_BUFFER_ARB);
        // With the buffer bound, this null is an offset: the upload starts at the buffer's first
        // byte.
        pixels = nullptr;
    }
    // Rectangle textures have a single level, so for them the marker just means an upload to level
    // 0.
    const bool generate = regenerate && oCaps.bMipmapGeneration && target == GL_TEXTURE_2D;
    // While this is on, GL rebuilds the chain whenever level 0 changes. It is turned on just
    // before the upload and off after it, so that other uploads to level 0 leave the smaller
    // levels alone.
    if (generate) glDriver.glTexParameteri(target, GL_GENERATE_MIPMAP, 1);
    const GFXTextureFormatGL* row = GFXDeviceGL_FindTextureFormat(dataFormat);
    glDriver.glPixelStorei(GL_UNPACK_ALIGNMENT, 1);
    glDriver.glTexSubImage2D(target, static_cast<GLint>(uploadLevel), static_cast<GLint>(x), static_cast<GLint>(y),
                             static_cast<GLsizei>(width), static_cast<GLsizei>(height), row->eFormat,
                             dataFormat == 5 ? row->eType : GL_UNSIGNED_BYTE, pixels);
    glDriver.glPixelStorei(GL_UNPACK_ALIGNMENT, 4);
    if (generate) glDriver.glTexParameteri(target, GL_GENERATE_MIPMAP, 0);
    if (pixelBufferName != 0) glDriver.glBindBufferARB(GL_PIXEL_UNPACK_BUFFER_ARB, 0);
    glDriver.glDisable(target);
    return true;
}

// volume has to match how the texture was created, since it selects the list the handle is removed
// from. The pixel buffer is released independently of the texture, and either handle may be 0.
void GFXDevice::DestroyHardwareTexture_GL(HardwareHandle& handle, HardwareHandle& pixelBuffer, bool volume) {
    if (handle) {
        const GLuint name = GFXDeviceGL_GetGLName(handle);
        if (name != 0) glDriver.glDeleteTextures(1, &name);
        ForgetTextureUnitsOfCurrentContext();
        // The list is searched by the handle's value, so this comes before the block is freed.
        RemoveHandle(volume ? oResources.aTextures3D : oResources.aTextures2D, handle);
        GFXDeviceGL_FreeHardwareObject(handle);
    }
    if (pixelBuffer) {
        const GLuint name = GFXDeviceGL_GetGLName(pixelBuffer);
        if (name != 0) glDriver.glDeleteBuffersARB(1, &name);
        GFXDeviceGL_FreeHardwareObject(pixelBuffer);
    }
}

bool GFXDevice::CreateHardwareTexture3D_GL(HardwareHandle& handle, u32 format, u32 width, u32 height, u32 depth,
                                           u32 levelCount, const void* data, u32 dataFormat,
                                           HardwareHandle& pixelBuffer) {
    handle = 0;
    pixelBuffer = 0;
    // The entry point is tested along with the capability because the upload below calls it
    // directly.
    if (!oCaps.bVolumeTextures || !glDriver.glTexImage3D) {
        Log::Warning(kTexturesLog, "GFXDevice: 3D textures are not supported");
        return false;
    }
    // A depth of 1 is refused: a volume here has at least two slices.
    if (width == 0 || height == 0 || depth < 2 || levelCount == 0 || !IsPowerOfTwo(width) || !IsPowerOfTwo(height) ||
        width > oCaps.iMaxVolumeTextureSize || height > oCaps.iMaxVolumeTextureSize ||
        depth > oCaps.iMaxVolumeTextureSize) {
        Log::WarningF(kTexturesLog, "GFXDevice: cannot create a 3D texture of %u x %u x %u with %u levels", width, height,
                      depth, levelCount);
        return false;
    }
    const GFXTextureFormatGL* row = FindUsableFormat(oCaps, format, dataFormat);
    if (!row || !CheckLevelCount(oCaps, levelCount, width, height)) return false;
    // The shared format check lets depth and compressed formats through, but the upload here
    // handles plain pixel data only.
    if (row->bDepth || row->iBlockBytes != 0) {
        Log::WarningF(kTexturesLog, "GFXDevice: unsupported 3D texture format %u", format);
        return false;
    }
    if (!MakeBoundTexture(handle, GL_TEXTURE_3D, oCaps.bMultitexturing)) return false;
    glDriver.glPixelStorei(GL_UNPACK_ALIGNMENT, 1);
    glDriver.glTexImage3D(GL_TEXTURE_3D, 0, static_cast<GLint>(row->eInternalFormat), static_cast<GLsizei>(width),
                          static_cast<GLsizei>(height), static_cast<GLsizei>(depth), 0, row->eFormat, row->eType, data);
    glDriver.glPixelStorei(GL_UNPACK_ALIGNMENT, 4);
    oResources.aTextures3D.AddIfNotPresent(handle);
    return true;
}

bool GFXDevice::CreateHardwareTextureCUBE_GL(HardwareHandle& handle, u32 format, u32 faceSize, u32 levelCount,
                                             const void* data, u32 dataFormat) {
    handle = 0;
    if (!oCaps.bCubeMaps) {
        Log::Warning(kTexturesLog, "GFXDevice: cube textures are not supported");
        return false;
    }
    // IsPowerOfTwo also turns away a face size of 0.
    if (!IsPowerOfTwo(faceSize) || faceSize > oCaps.iMaxCubeMapSize || levelCount == 0) {
        Log::WarningF(kTexturesLog, "GFXDevice: cannot create a cube texture of %u with %u levels", faceSize, levelCount);
        return false;
    }
    const GFXTextureFormatGL* row = FindUsableFormat(oCaps, format, dataFormat);
    if (!row || !CheckLevelCount(oCaps, levelCount, faceSize, faceSize)) return false;
    // Narrower than the format table: only codes 1, 3 and 11 to 16 are taken, so for example 5 and
    // 22 are refused even though 2D textures accept them.
    if (format != 1 && format != 3 && (format < 11 || format > 16)) {
        Log::WarningF(kTexturesLog, "GFXDevice: unsupported cube texture format %u", format);
        return false;
    }
    ForgetTextureUnitsOfCurrentContext();
    glDriver.glEnable(GL_TEXTURE_CUBE_MAP_ARB);
    GLuint name = 0;
    glDriver.glGenTextures(1, &name);
    if (name == 0) {
        glDriver.glDisable(GL_TEXTURE_CUBE_MAP_ARB);
        return false;
    }
    // No hardware object block is made for a cube texture. Its handle must therefore never go to
    // the functions that look up such a block, and only the cube functions may update or destroy
    // it.
    handle = name;
    oResources.aTexturesCube.AddIfNotPresent(handle);
    if (oCaps.bMultitexturing) glDriver.glActiveTextureARB(GL_TEXTURE0_ARB);
    glDriver.glBindTexture(GL_TEXTURE_CUBE_MAP_ARB, name);
    // The six face targets are consecutive GL constants, from positive X to negative Z. data
    // describes one face with its levels, and every face is filled from it.
    for (GLenum face = GL_TEXTURE_CUBE_MAP_POSITIVE_X_ARB; face <= GL_TEXTURE_CUBE_MAP_NEGATIVE_Z_ARB; ++face)
        UploadLevels(face, *row, faceSize, faceSize, levelCount, data, dataFormat);
    // Filters and wrapping belong to the cube texture as a whole, so they are set once on the cube
    // target and not on each face.
    SetInitialParameters(GL_TEXTURE_CUBE_MAP_ARB, levelCount);
    glDriver.glDisable(GL_TEXTURE_CUBE_MAP_ARB);
    return true;
}

bool GFXDevice::UpdateHardwareTextureCUBE_GL(HardwareHandle handle, u32 level, u32 x, u32 y, u32 width, u32 height,
                                             const void* data, u32 dataFormat) {
    // An absent cube texture counts as updated, whereas the 2D update reports failure for a null
    // handle.
    if (!handle) return true;
    // Only data formats 1 and 3 are taken, as the upload below chooses between GL_RGB and GL_RGBA
    // with unsigned bytes.
    if (!data || width == 0 || height == 0 || (dataFormat != 1 && dataFormat != 3)) {
        Log::WarningF(kTexturesLog, "GFXDevice: cannot update a cube texture with %u x %u pixels of data format %u",
                      width, height, dataFormat);
        return false;
    }
    ForgetTextureUnitsOfCurrentContext();
    if (oCaps.bMultitexturing) glDriver.glActiveTextureARB(GL_TEXTURE0_ARB);
    glDriver.glBindTexture(GL_TEXTURE_CUBE_MAP_ARB, static_cast<GLuint>(handle));
    // Creation gives all faces the same size and levels, so checking one face covers the six.
    if (!FitsInLevel(GL_TEXTURE_CUBE_MAP_POSITIVE_X_ARB, level, x, y, width, height)) return false;
    glDriver.glEnable(GL_TEXTURE_CUBE_MAP_ARB);
    glDriver.glPixelStorei(GL_UNPACK_ALIGNMENT, 1);
    for (GLenum face = GL_TEXTURE_CUBE_MAP_POSITIVE_X_ARB; face <= GL_TEXTURE_CUBE_MAP_NEGATIVE_Z_ARB; ++face)
        glDriver.glTexSubImage2D(face, static_cast<GLint>(level), static_cast<GLint>(x), static_cast<GLint>(y),
                                 static_cast<GLsizei>(width), static_cast<GLsizei>(height),
                                 dataFormat == 1 ? GL_RGB : GL_RGBA, GL_UNSIGNED_BYTE, data);
    glDriver.glPixelStorei(GL_UNPACK_ALIGNMENT, 4);
    glDriver.glDisable(GL_TEXTURE_CUBE_MAP_ARB);
    return true;
}

// The handle's value is both the GL name and the list key, so it is cleared only after the texture
// is deleted and its list entry removed.
void GFXDevice::DestroyHardwareTextureCUBE_GL(HardwareHandle& handle) {
    if (!handle) return;
    const GLuint name = static_cast<GLuint>(handle);
    glDriver.glDeleteTextures(1, &name);
    ForgetTextureUnitsOfCurrentContext();
    RemoveHandle(oResources.aTexturesCube, handle);
    handle = 0;
}

}  // namespace EngineCore
}  // namespace Velmora
