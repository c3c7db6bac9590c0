// 2D, rectangle, 3D and cube textures uploaded on llvmpipe and read back, and the inputs that
// texture creation and updates refuse.
#include <cstring>

#include "EngineCore/LowLevel/Graphics/GFXDevice/GL/GFXDeviceGL_TextureFormats.h"
#include "tests/EngineCore/LowLevel/Graphics/GFXDeviceGLFixture.h"

namespace Velmora {
namespace EngineCore {
namespace {

// Gives these tests their own suite name while they share the fixture's set-up, device, log and
// read-back helpers.
typedef GFXDeviceGLTest TexturesGL;

// One colour format. iFormat is passed as both the texture format and the data format, so the
// upload converts nothing; eFormat and eType describe the same byte layout to GL, so the bytes
// read back can be compared directly with those uploaded.
struct UncompressedCase {
    u32 iFormat;
    GLenum eFormat;
    GLenum eType;
    u32 iBytesPerPixel;
};

// Every uncompressed colour format reads back, level by level, what it was given: an 8 x 4 chain
// of four levels down to 1 x 1, each level starting where the previous one ended.
TEST_F(TexturesGL, UncompressedFormatsReadBackEveryLevel) {
    // Each GL pair has to match the layout of its format number, and iBytesPerPixel has to match
    // the pair. A wrong size would shift the start of every level after the first.
    const UncompressedCase cases[] = {
        {1, GL_RGB, GL_UNSIGNED_BYTE, 3},
        {3, GL_RGBA, GL_UNSIGNED_BYTE, 4},
        {5, GL_BGRA, GL_UNSIGNED_INT_8_8_8_8_REV, 4},
        {22, GL_RGB, GL_UNSIGNED_SHORT_5_6_5, 2},
        {27, GL_RGBA, GL_UNSIGNED_SHORT_4_4_4_4, 2},
        {31, GL_LUMINANCE_ALPHA, GL_UNSIGNED_BYTE, 2},
        {32, GL_LUMINANCE, GL_UNSIGNED_BYTE, 1},
        {33, GL_ALPHA, GL_UNSIGNED_BYTE, 1},
    };
    const u32 sizes[4][2] = {{8, 4}, {4, 2}, {2, 1}, {1, 1}};
    for (const UncompressedCase& c : cases) {
        SCOPED_TRACE(c.iFormat);
        size_t total = 0;
        // The chain holds 32 + 8 + 2 + 1 = 43 pixels, which is 129 bytes at 3 bytes per pixel and
        // 172 bytes at 4.
        for (const auto& size : sizes) total += size[0] * size[1] * c.iBytesPerPixel;
        const std::vector<u8> data = Pattern(total, static_cast<u8>(c.iFormat));
        Handle texture = 0, pixelBuffer = 0;
        // After the format come width, height, level count and usage. Usage 0 makes a texture
        // without a pixel buffer, so that handle is expected to stay 0; the dynamic test below
        // passes usage 1 and gets one.
        ASSERT_TRUE(oDevice.CreateHardwareTexture2D(texture, c.iFormat, 8, 4, 4, 0, 0, data.data(), c.iFormat,
                                                    pixelBuffer, 0, GFXColor(0u)));
        ASSERT_NE(texture, 0u);
        EXPECT_EQ(pixelBuffer, 0u);
        // The engine's handle is not the GL name, so it has to be translated before GL can be
        // asked about the texture.
        const u32 name = GFXDeviceGL_GetGLName(texture);
        size_t offset = 0;
        for (u32 level = 0; level < 4; ++level) {
            const size_t bytes = sizes[level][0] * sizes[level][1] * c.iBytesPerPixel;
            // Cuts this level's bytes out of the packed chain. With 4-byte pixels level 0 covers
            // bytes 0 to 127, level 1 starts at 128, level 2 at 160 and level 3 at 168.
            const std::vector<u8> expected(data.begin() + offset, data.begin() + offset + bytes);
            EXPECT_EQ(ReadTexture(GL_TEXTURE_2D, GL_TEXTURE_2D, name, level, c.eFormat, c.eType, bytes), expected)
                << "level " << level;
            offset += bytes;
        }
        // Destroying takes the handle by reference and zeroes it, and also removes the texture
        // from the device's list, which the count after the loop confirms for all formats
        // together.
        oDevice.DestroyHardwareTexture2D(texture, pixelBuffer, 0);
        EXPECT_EQ(texture, 0u);
    }
    EXPECT_EQ(oDevice.oResources.aTextures2D.GetCount(), 0u);
}

// Levels halve down to 1 and stay there in the smaller dimension: 256 x 128 with 9 levels.
TEST_F(TexturesGL, LevelsClampToOnePixel) {
    // The nine levels add up to 43691 pixels, or 174764 bytes. A 2 x 1 and a 1 x 1 level end the
    // chain, so the height has already reached 1 at level 7 and must not be halved to 0 at level
    // 8.
    const std::vector<u8> data((256 * 128 + 128 * 64 + 64 * 32 + 32 * 16 + 16 * 8 + 8 * 4 + 4 * 2 + 2 + 1) * 4, 0x40);
    Handle texture = 0, pixelBuffer = 0;
    ASSERT_TRUE(
        oDevice.CreateHardwareTexture2D(texture, 3, 256, 128, 9, 0, 0, data.data(), 3, pixelBuffer, 0, GFXColor(0u)));
    const u32 name = GFXDeviceGL_GetGLName(texture);
    // 256 halved seven times is 2, and once more is 1. The height is 1 at both levels, since 128
    // halved seven times is already 1.
    EXPECT_EQ(LevelParameter(GL_TEXTURE_2D, GL_TEXTURE_2D, name, 7, GL_TEXTURE_WIDTH), 2);
    EXPECT_EQ(LevelParameter(GL_TEXTURE_2D, GL_TEXTURE_2D, name, 8, GL_TEXTURE_WIDTH), 1);
    EXPECT_EQ(LevelParameter(GL_TEXTURE_2D, GL_TEXTURE_2D, name, 8, GL_TEXTURE_HEIGHT), 1);
    // The last level is a single pixel of 4 bytes. Its value shows that the upload still found
    // data at the very end of the chain.
    EXPECT_EQ(ReadTexture(GL_TEXTURE_2D, GL_TEXTURE_2D, name, 8, GL_RGBA, GL_UNSIGNED_BYTE, 4),
              std::vector<u8>(4, 0x40));
    oDevice.DestroyHardwareTexture2D(texture, pixelBuffer, 0);
}

// DXT formats compressed by GL from RGB or RGBA data, and the blocks GL made given back as
// compressed data.
TEST_F(TexturesGL, CompressedFormatsFromRawAndFromBlocks) {
    // Every step below needs DXT support, so the test stops here if the device did not detect it.
    ASSERT_TRUE(oDevice.oCaps.bDXTTextures);
    // The test fetches this entry point itself to get at the stored blocks, which the pixel
    // read-back helper would return decompressed.
    typedef void (*GetCompressedTexImage)(GLenum, GLint, void*);
    const GetCompressedTexImage getCompressed =
        reinterpret_cast<GetCompressedTexImage>(Platform::Linux::GetGLProcAddress("glGetCompressedTexImage"));
    // iRawFormat is the format of the uncompressed input and iRawBytes its pixel size, while
    // iBlockBytes is the size of one compressed 4 x 4 block. Format 11 is fed from format 1 and
    // the other two from format 3; the refusal test below shows that 12 does not accept format 1.
    const struct {
        u32 iFormat;
        u32 iRawFormat;
        GLenum eInternal;
        u32 iRawBytes;
        u32 iBlockBytes;
    } cases[] = {{11, 1, GL_COMPRESSED_RGB_S3TC_DXT1_EXT, 3, 8},
                 {12, 3, GL_COMPRESSED_RGBA_S3TC_DXT3_EXT, 4, 16},
                 {13, 3, GL_COMPRESSED_RGBA_S3TC_DXT5_EXT, 4, 16}};
    for (const auto& c : cases) {
        SCOPED_TRACE(c.iFormat);
        // A solid colour that 5:6:5 holds exactly, so that compression loses nothing.
        std::vector<u8> raw;
        // Appends 64 opaque red pixels, taking only the first three bytes of each for the RGB
        // case. That gives 192 bytes for format 11 and 256 for the other two.
        for (int i = 0; i < 8 * 8; ++i) {
            const u8 pixel[4] = {0xFF, 0x00, 0x00, 0xFF};
            raw.insert(raw.end(), pixel, pixel + c.iRawBytes);
        }
        Handle fromRaw = 0, pixelBuffer = 0;
        // The data format differs from the texture format here, which is what makes GL do the
        // compression during the upload.
        ASSERT_TRUE(oDevice.CreateHardwareTexture2D(fromRaw, c.iFormat, 8, 8, 1, 0, 0, raw.data(), c.iRawFormat,
                                                    pixelBuffer, 0, GFXColor(0u)));
        const u32 rawName = GFXDeviceGL_GetGLName(fromRaw);
        // Asks GL what it really stored, because a driver that kept the pixels uncompressed would
        // still return the right colour.
        EXPECT_EQ(LevelParameter(GL_TEXTURE_2D, GL_TEXTURE_2D, rawName, 0, GL_TEXTURE_COMPRESSED), GL_TRUE);
        EXPECT_EQ(LevelParameter(GL_TEXTURE_2D, GL_TEXTURE_2D, rawName, 0, GL_TEXTURE_INTERNAL_FORMAT),
                  static_cast<GLint>(c.eInternal));
        // An 8 x 8 image is 2 x 2 blocks, so the buffer is 32 bytes for DXT1 and 64 bytes for DXT3
        // and DXT5.
        std::vector<u8> blocks(4 * c.iBlockBytes);
        // This has to stop the test on a mismatch, because the next call writes as many bytes as
        // GL reports into a buffer of the expected size.
        ASSERT_EQ(LevelParameter(GL_TEXTURE_2D, GL_TEXTURE_2D, rawName, 0, GL_TEXTURE_COMPRESSED_IMAGE_SIZE),
                  static_cast<GLint>(blocks.size()));
        getCompressed(GL_TEXTURE_2D, 0, blocks.data());

        Handle fromBlocks = 0;
        // Now data format and texture format are equal, so the same bytes are uploaded as finished
        // blocks instead of being compressed again.
        ASSERT_TRUE(oDevice.CreateHardwareTexture2D(fromBlocks, c.iFormat, 8, 8, 1, 0, 0, blocks.data(), c.iFormat,
                                                    pixelBuffer, 0, GFXColor(0u)));
        const std::vector<u8> pixels = ReadTexture(GL_TEXTURE_2D, GL_TEXTURE_2D, GFXDeviceGL_GetGLName(fromBlocks), 0,
                                                   GL_RGBA, GL_UNSIGNED_BYTE, 8 * 8 * 4);
        // Each pixel has to come back as the original opaque red. Reading as RGBA also works for
        // DXT1 without alpha, because GL returns full alpha for a format that has none.
        for (size_t i = 0; i < pixels.size(); i += 4)
            ASSERT_EQ(std::vector<u8>(pixels.begin() + i, pixels.begin() + i + 4), std::vector<u8>({0xFF, 0, 0, 0xFF}));
        oDevice.DestroyHardwareTexture2D(fromRaw, pixelBuffer, 0);
        oDevice.DestroyHardwareTexture2D(fromBlocks, pixelBuffer, 0);
    }
}

// A level takes whole 4 x 4 blocks: 6 x 6 DXT1 is 4 blocks (32 bytes), as is 8 x 8, whose second
// level starts right after them.
TEST_F(TexturesGL, CompressedLevelsStartAfterThePreviousBlocks) {
    const GFXTextureFormatGL* dxt1 = GFXDeviceGL_FindTextureFormat(11);
    ASSERT_NE(dxt1, nullptr);
    // Sizes are rounded up to whole blocks: 6 pixels need 2 blocks per side, so 2 x 2 x 8 = 32
    // bytes.
    EXPECT_EQ(GFXDeviceGL_LevelBytes(*dxt1, 11, 6, 6), 32u);
    // The second argument is the format of the data, not of the texture. Raw RGB for the same
    // level is counted by pixel: 6 x 6 x 3 = 108 bytes.
    EXPECT_EQ(GFXDeviceGL_LevelBytes(*dxt1, 1, 6, 6), 108u);
    // Even a single pixel takes one full block, which matters for the smallest levels of a chain.
    EXPECT_EQ(GFXDeviceGL_LevelBytes(*dxt1, 11, 1, 1), 8u);

    // Level 0 of the 8 x 8 texture takes the first 32 bytes, and level 1, which is 4 x 4 here,
    // takes the next 8. A DXT1 block opens with colour 0 as a 16-bit 5:6:5 value, so two 0xFF
    // bytes at offset 32 make it white, while the other bytes stay zero.
    std::vector<u8> blocks(32 + 8 + 8, 0);
    // Level 1 (3 x 3, one block): colour 0 white, every index 0.
    blocks[32] = blocks[33] = 0xFF;
    Handle texture = 0, pixelBuffer = 0;
    ASSERT_TRUE(
        oDevice.CreateHardwareTexture2D(texture, 11, 8, 8, 2, 0, 0, blocks.data(), 11, pixelBuffer, 0, GFXColor(0u)));
    const std::vector<u8> level1 = ReadTexture(GL_TEXTURE_2D, GL_TEXTURE_2D, GFXDeviceGL_GetGLName(texture), 1, GL_RGB,
                                               GL_UNSIGNED_BYTE, 4 * 4 * 3);
    // Index 0 selects colour 0, so the first pixel is white if level 1 was read from offset 32.
    // Any other block in this buffer is all zero and would give black.
    EXPECT_EQ(level1[0], 0xFF);
    EXPECT_EQ(level1[1], 0xFF);
    oDevice.DestroyHardwareTexture2D(texture, pixelBuffer, 0);
}

// Nearest filtering and clamping until the state cache sets them per draw, the border colour
// from the colour word (red high), and a chain that stops early still complete.
TEST_F(TexturesGL, InitialParametersAndBorderColour) {
    // Getters for the texture's own parameters, looked up by the test so that it can ask GL
    // directly what creation has set.
    typedef void (*GetTexParameteriv)(GLenum, GLenum, GLint*);
    typedef void (*GetTexParameterfv)(GLenum, GLenum, GLfloat*);
    const GetTexParameteriv getInteger =
        reinterpret_cast<GetTexParameteriv>(Platform::Linux::GetGLProcAddress("glGetTexParameteriv"));
    const GetTexParameterfv getFloats =
        reinterpret_cast<GetTexParameterfv>(Platform::Linux::GetGLProcAddress("glGetTexParameterfv"));
    const std::vector<u8> data(8 * 8 * 4 + 4 * 4 * 4, 0x20);
    Handle texture = 0, pixelBuffer = 0;
    // The border colour word splits into red 0xFF, green 0x80, blue 0x00 and alpha 0x40, from the
    // highest byte down. Four different values reveal any swapped channels.
    ASSERT_TRUE(oDevice.CreateHardwareTexture2D(texture, 3, 8, 8, 2, 0, 0, data.data(), 3, pixelBuffer, 0,
                                                GFXColor(0xFF800040u)));
    // The parameter getters answer for whichever texture is bound to the target, so the new one
    // has to be bound first.
    glDriver.glBindTexture(GL_TEXTURE_2D, GFXDeviceGL_GetGLName(texture));
    // The maximum level is the level count minus one, here 2 - 1 = 1. GL's own default would
    // expect the full chain of 8, 4, 2 and 1, and a texture with only two of those levels would be
    // incomplete under a mipmap filter.
    const struct {
        GLenum eName;
        GLint iValue;
    } expected[] = {{GL_TEXTURE_MIN_FILTER, GL_NEAREST_MIPMAP_NEAREST},
                    {GL_TEXTURE_MAG_FILTER, GL_NEAREST},
                    {GL_TEXTURE_WRAP_S, GL_CLAMP},
                    {GL_TEXTURE_WRAP_T, GL_CLAMP},
                    {GL_TEXTURE_MAX_LEVEL, 1}};
    for (const auto& parameter : expected) {
        GLint value = 0;
        getInteger(GL_TEXTURE_2D, parameter.eName, &value);
        EXPECT_EQ(value, parameter.iValue) << parameter.eName;
    }
    GLfloat border[4] = {};
    getFloats(GL_TEXTURE_2D, GL_TEXTURE_BORDER_COLOR, border);
    // GL returns each byte divided by 255, so 0x80 becomes 128 / 255 and 0x40 becomes 64 / 255.
    EXPECT_FLOAT_EQ(border[0], 1.0f);
    EXPECT_FLOAT_EQ(border[1], 128.0f / 255.0f);
    EXPECT_FLOAT_EQ(border[2], 0.0f);
    EXPECT_FLOAT_EQ(border[3], 64.0f / 255.0f);
    oDevice.DestroyHardwareTexture2D(texture, pixelBuffer, 0);
}

// Creating a depth texture ignores the data pointer. The buffer passed in holds one byte, far less
// than a 16 x 8 image of format 3 would need, so a creation that uploaded it would read past its
// end.
TEST_F(TexturesGL, DepthFormatsTakeNoData) {
    const u32 formats[] = {14, 15, 16};
    for (const u32 format : formats) {
        SCOPED_TRACE(format);
        const std::vector<u8> unused(1, 0);
        Handle texture = 0, pixelBuffer = 0;
        ASSERT_TRUE(oDevice.CreateHardwareTexture2D(texture, format, 16, 8, 1, 2, 0, unused.data(), 3, pixelBuffer, 0,
                                                    GFXColor(0u)));
        const u32 name = GFXDeviceGL_GetGLName(texture);
        // A depth size above 0 proves that GL stored a depth format and not a colour format. The
        // exact number of bits is left open because the driver may choose it.
        EXPECT_GT(LevelParameter(GL_TEXTURE_2D, GL_TEXTURE_2D, name, 0, GL_TEXTURE_DEPTH_SIZE), 0);
        EXPECT_EQ(LevelParameter(GL_TEXTURE_2D, GL_TEXTURE_2D, name, 0, GL_TEXTURE_WIDTH), 16);
        oDevice.DestroyHardwareTexture2D(texture, pixelBuffer, 0);
    }
}

// A size that is not a power of two makes a rectangle texture, updated on its own target; rows of
// 3-byte pixels are read without padding.
TEST_F(TexturesGL, RectangleTexturesUploadAndUpdate) {
    ASSERT_TRUE(oDevice.oCaps.bRectangleTextures);
    // A row is 6 x 3 = 18 bytes, not a multiple of 4. With GL's default row alignment of 4 each
    // row would be taken as 20 bytes, and the image would shear from the second row on.
    const std::vector<u8> data = Pattern(6 * 3 * 3, 1);
    Handle texture = 0, pixelBuffer = 0;
    ASSERT_TRUE(
        oDevice.CreateHardwareTexture2D(texture, 1, 6, 3, 1, 0, 0, data.data(), 1, pixelBuffer, 0, GFXColor(0u)));
    const u32 name = GFXDeviceGL_GetGLName(texture);
    // The hardware object remembers its GL target, so that later calls on the handle can address
    // the rectangle target instead of GL_TEXTURE_2D.
    EXPECT_EQ(GFXDeviceGL_GetHardwareObject(texture)->eTarget, static_cast<u32>(GL_TEXTURE_RECTANGLE_ARB));
    EXPECT_EQ(
        ReadTexture(GL_TEXTURE_RECTANGLE_ARB, GL_TEXTURE_RECTANGLE_ARB, name, 0, GL_RGB, GL_UNSIGNED_BYTE, data.size()),
        data);

    const u8 patch[3 * 2 * 3] = {9, 9, 9, 8, 8, 8, 7, 7, 7, 6, 6, 6, 5, 5, 5, 4, 4, 4};
    // Replaces 3 x 2 pixels at column 3, row 1 of level 0. The block reaches the right and bottom
    // edges exactly, since 3 + 3 = 6 and 1 + 2 = 3, so it also checks that the bounds are
    // inclusive.
    ASSERT_TRUE(oDevice.UpdateHardwareTexture2D(texture, 0, 3, 1, 3, 2, 0, patch, 1, pixelBuffer, 0));
    std::vector<u8> expected = data;
    // Applies the same patch to the expected copy. The two 9-byte rows land at (1 x 6 + 3) x 3 =
    // 27 and (2 x 6 + 3) x 3 = 45, the second ending at the last of the 54 bytes.
    for (int row = 0; row < 2; ++row) std::memcpy(&expected[((1 + row) * 6 + 3) * 3], patch + row * 9, 9);
    EXPECT_EQ(
        ReadTexture(GL_TEXTURE_RECTANGLE_ARB, GL_TEXTURE_RECTANGLE_ARB, name, 0, GL_RGB, GL_UNSIGNED_BYTE, data.size()),
        expected);
    oDevice.DestroyHardwareTexture2D(texture, pixelBuffer, 0);

    // 300 x 200 fails without rectangle support.
    oDevice.oCaps.bRectangleTextures = 0;
    EXPECT_FALSE(
        oDevice.CreateHardwareTexture2D(texture, 3, 300, 200, 1, 0, 0, nullptr, 3, pixelBuffer, 0, GFXColor(0u)));
    EXPECT_EQ(texture, 0u);
}

// Dynamic textures update through their pixel buffer; level 0xFFFFFFFF regenerates the mipmaps,
// or updates level 0 only without automatic mipmapping.
TEST_F(TexturesGL, DynamicUpdatesThroughThePixelBufferAndRegenerateMipmaps) {
    ASSERT_TRUE(oDevice.oCaps.bPixelBufferObjects);
    // All three levels start black: 64 bytes for 4 x 4, 16 for 2 x 2 and 4 for the single pixel.
    // Only level 0 will later be given white data.
    const std::vector<u8> black(4 * 4 * 4 + 2 * 2 * 4 + 4, 0);
    const std::vector<u8> white(4 * 4 * 4, 0xFF);
    // Runs the same update with and without automatic mipmapping, so the fate of the smaller
    // levels is the only difference between the rounds.
    for (const u8 automatic : {u8(1), u8(0)}) {
        SCOPED_TRACE(int(automatic));
        Handle texture = 0, pixelBuffer = 0;
        // Usage 1 asks for a dynamic texture, which is why a pixel buffer handle comes back this
        // time.
        ASSERT_TRUE(
            oDevice.CreateHardwareTexture2D(texture, 3, 4, 4, 3, 1, 0, black.data(), 3, pixelBuffer, 0, GFXColor(0u)));
        EXPECT_NE(pixelBuffer, 0u);
        // The flag is switched only around the update and set back straight afterwards, so the
        // next round creates its texture under the same conditions as the first.
        oDevice.oCaps.bMipmapGeneration = automatic;
        ASSERT_TRUE(
            oDevice.UpdateHardwareTexture2D(texture, 0xFFFFFFFFu, 0, 0, 4, 4, 0, white.data(), 3, pixelBuffer, 0));
        oDevice.oCaps.bMipmapGeneration = 1;
        const u32 name = GFXDeviceGL_GetGLName(texture);
        EXPECT_EQ(ReadTexture(GL_TEXTURE_2D, GL_TEXTURE_2D, name, 0, GL_RGBA, GL_UNSIGNED_BYTE, 64), white);
        // Level 2 is the single pixel. It turns white only if it was rebuilt from the new level 0;
        // otherwise it keeps the black it was created with.
        EXPECT_EQ(ReadTexture(GL_TEXTURE_2D, GL_TEXTURE_2D, name, 2, GL_RGBA, GL_UNSIGNED_BYTE, 4),
                  std::vector<u8>(4, automatic ? 0xFF : 0));
        oDevice.DestroyHardwareTexture2D(texture, pixelBuffer, 0);
        EXPECT_EQ(pixelBuffer, 0u);
    }
}

// A cube takes one image and uses it for all six faces, and an update likewise writes one patch to
// each face. The second half covers refusals and shows what a refused creation does to the
// caller's handle.
TEST_F(TexturesGL, CubeFacesShareTheDataAndUpdateTogether) {
    const std::vector<u8> data = Pattern(4 * 4 * 4, 3);
    Handle cube = 0;
    ASSERT_TRUE(oDevice.CreateHardwareTextureCUBE(cube, 3, 4, 1, data.data(), 3));
    ASSERT_NE(cube, 0u);
    EXPECT_EQ(oDevice.oResources.aTexturesCube.GetCount(), 1u);
    const u8 patch[4] = {1, 2, 3, 4};
    // Writes one pixel into the last column and row of level 0, at byte (3 x 4 + 3) x 4 = 60 of
    // the 64.
    ASSERT_TRUE(oDevice.UpdateHardwareTextureCUBE(cube, 0, 3, 3, 1, 1, patch, 3));
    std::vector<u8> expected = data;
    std::memcpy(&expected[(3 * 4 + 3) * 4], patch, 4);
    // GL numbers the six face targets consecutively, so the loop can count from +X to -Z. Each
    // face is read through its own target while the texture is bound as a cube map. Unlike the 2D
    // tests, the handle itself serves as the GL name here.
    for (GLenum face = GL_TEXTURE_CUBE_MAP_POSITIVE_X; face <= GL_TEXTURE_CUBE_MAP_NEGATIVE_Z; ++face)
        EXPECT_EQ(ReadTexture(face, GL_TEXTURE_CUBE_MAP, static_cast<u32>(cube), 0, GL_RGBA, GL_UNSIGNED_BYTE, 64),
                  expected);
    // Data in format 5 is refused for a cube of format 3, although both use 4 bytes per pixel.
    EXPECT_FALSE(oDevice.UpdateHardwareTextureCUBE(cube, 0, 0, 0, 1, 1, patch, 5));
    // Two pixels from column 3 would end at 5, past the width of 4.
    EXPECT_FALSE(oDevice.UpdateHardwareTextureCUBE(cube, 0, 3, 0, 2, 1, patch, 3));
    // A side of 6 is not a power of two, and cubes have no rectangle fallback. The refusal also
    // zeroes the handle passed in, but the cube it named stays in the device's list.
    EXPECT_FALSE(oDevice.CreateHardwareTextureCUBE(cube, 3, 6, 1, data.data(), 3));
    EXPECT_EQ(cube, 0u);
    Handle made = 0;
    ASSERT_TRUE(oDevice.CreateHardwareTextureCUBE(made, 3, 4, 1, data.data(), 3));
    oDevice.DestroyHardwareTextureCUBE(made);
    EXPECT_EQ(made, 0u);
    // The entry still counted is the first cube; the second was added and removed again.
    EXPECT_EQ(oDevice.oResources.aTexturesCube.GetCount(), 1u);
}

// A volume with a depth of 1 is refused, while the same call with a depth of 2 succeeds and reads
// back both slices: 4 x 2 x 2 pixels of 3 bytes, 48 bytes in all.
TEST_F(TexturesGL, VolumeTexturesNeedTwoSlices) {
    const std::vector<u8> data = Pattern(4 * 2 * 2 * 3, 5);
    Handle volume = 0, pixelBuffer = 0;
    EXPECT_FALSE(oDevice.CreateHardwareTexture3D(volume, 1, 4, 2, 1, 1, 0, 0, data.data(), 1, pixelBuffer, 0, 0));
    ASSERT_TRUE(oDevice.CreateHardwareTexture3D(volume, 1, 4, 2, 2, 1, 0, 0, data.data(), 1, pixelBuffer, 0, 0));
    EXPECT_EQ(ReadTexture(GL_TEXTURE_3D, GL_TEXTURE_3D, GFXDeviceGL_GetGLName(volume), 0, GL_RGB, GL_UNSIGNED_BYTE,
                          data.size()),
              data);
    EXPECT_EQ(oDevice.oResources.aTextures3D.GetCount(), 1u);
    oDevice.DestroyHardwareTexture3D(volume, pixelBuffer, 0);
    EXPECT_EQ(oDevice.oResources.aTextures3D.GetCount(), 0u);
}

TEST_F(TexturesGL, BadTexturesAreRefusedWithAWarning) {
    // Real data is supplied so that no case can be refused merely for a null pointer.
    const std::vector<u8> data(64 * 64 * 4, 0);
    // Each row breaks a rule of its own. A 4 x 4 texture has three levels, 4, 2 and 1, so four are
    // too many. A side of 6 makes a rectangle, which may have neither mipmaps nor a compressed
    // format. Usage values 0, 1 and 2 are accepted elsewhere in these tests, 3 is not.
    const struct {
        const char* szWhat;
        u32 iFormat, iWidth, iHeight, iLevels, iUsage, iDataFormat;
    } cases[] = {
        {"zero width", 3, 0, 4, 1, 0, 3},
        {"zero height", 3, 4, 0, 1, 0, 3},
        {"zero levels", 3, 4, 4, 0, 0, 3},
        {"unknown format", 99, 4, 4, 1, 0, 99},
        {"DXT3 from RGB", 12, 4, 4, 1, 0, 1},
        {"RGB from RGBA", 1, 4, 4, 1, 0, 3},
        {"usage of a render buffer", 3, 4, 4, 1, 3, 3},
        {"more levels than halvings", 3, 4, 4, 4, 0, 3},
        {"mipmapped rectangle", 3, 6, 4, 2, 0, 3},
        {"compressed rectangle", 11, 6, 4, 1, 0, 1},
        {"beyond the largest size", 3, 1u << 20, 4, 1, 0, 3},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.szWhat);
        // Emptied for each case, so that a warning from an earlier one cannot satisfy the check
        // below.
        oLog.Clear();
        // Both handles start as 1, not 0, to prove that a refused creation clears them itself.
        Handle texture = 1, pixelBuffer = 1;
        EXPECT_FALSE(oDevice.CreateHardwareTexture2D(texture, c.iFormat, c.iWidth, c.iHeight, c.iLevels, c.iUsage, 0,
                                                     data.data(), c.iDataFormat, pixelBuffer, 0, GFXColor(0u)));
        EXPECT_EQ(texture, 0u);
        EXPECT_EQ(pixelBuffer, 0u);
        EXPECT_TRUE(Warned("GFXDevice: ")) << (oLog.Get().empty() ? "" : oLog.Get().back());
    }
    EXPECT_EQ(oDevice.oResources.aTextures2D.GetCount(), 0u);
}

// Starts from one valid two-level texture and varies one argument of the update at a time. The log
// is not cleared in between, so the wording of one warning can be checked after all the refusals.
TEST_F(TexturesGL, BadUpdatesAreRefused) {
    const std::vector<u8> data(8 * 8 * 4 + 4 * 4 * 4, 0x11);
    Handle texture = 0, pixelBuffer = 0;
    ASSERT_TRUE(
        oDevice.CreateHardwareTexture2D(texture, 3, 8, 8, 2, 0, 0, data.data(), 3, pixelBuffer, 0, GFXColor(0u)));
    // In turn: no texture, no data, a width of zero, and data in format 22 for a texture of format
    // 3.
    EXPECT_FALSE(oDevice.UpdateHardwareTexture2D(0, 0, 0, 0, 1, 1, 0, data.data(), 3, 0, 0));
    EXPECT_FALSE(oDevice.UpdateHardwareTexture2D(texture, 0, 0, 0, 1, 1, 0, nullptr, 3, 0, 0));
    EXPECT_FALSE(oDevice.UpdateHardwareTexture2D(texture, 0, 0, 0, 0, 1, 0, data.data(), 3, 0, 0));
    EXPECT_FALSE(oDevice.UpdateHardwareTexture2D(texture, 0, 0, 0, 1, 1, 0, data.data(), 22, 0, 0));
    // Past the end of level 0 (8 x 8), of level 1 (4 x 4) and of levels that do not exist.
    EXPECT_FALSE(oDevice.UpdateHardwareTexture2D(texture, 0, 6, 0, 3, 1, 0, data.data(), 3, 0, 0));
    // Row 0xFFFFFFFF plus a height of 2 wraps to 1 in 32 bits, so a check that simply added the
    // two would accept this update.
    EXPECT_FALSE(oDevice.UpdateHardwareTexture2D(texture, 0, 0, 0xFFFFFFFFu, 1, 2, 0, data.data(), 3, 0, 0));
    // The bounds are those of the addressed level: 8 x 8 would fit level 0 but not level 1.
    EXPECT_FALSE(oDevice.UpdateHardwareTexture2D(texture, 1, 0, 0, 8, 8, 0, data.data(), 3, 0, 0));
    EXPECT_FALSE(oDevice.UpdateHardwareTexture2D(texture, 2, 0, 0, 1, 1, 0, data.data(), 3, 0, 0));
    // Belongs to the update at column 6, where 6 + 3 = 9 exceeds the width of 8.
    EXPECT_TRUE(Warned("GFXDevice: texture update of 3 x 1 at 6, 0 goes past level 0 of 8 x 8"));
    // An update covering exactly the whole of level 1 is accepted, so the refusals above do not
    // come from checks that are too strict.
    EXPECT_TRUE(oDevice.UpdateHardwareTexture2D(texture, 1, 0, 0, 4, 4, 0, data.data(), 3, 0, 0));
    oDevice.DestroyHardwareTexture2D(texture, pixelBuffer, 0);
}

}  // namespace
}  // namespace EngineCore
}  // namespace Velmora
