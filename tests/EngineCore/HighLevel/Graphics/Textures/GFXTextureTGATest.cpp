// TGA texture files: ImageMagick's raw and run-length files in both row orders read back through
// Mesa; sizes raised to powers of two within the device limit, the slices of 3D textures and the
// refusals on the null back end; the decoder's packets across rows and past either end.
#include <cstring>
#include <string>
#include <vector>

#include "EngineCore/HighLevel/Graphics/Textures/GFXTexture_TGA.h"
#include "tests/EngineCore/HighLevel/Graphics/Textures/GFXTextureFixture.h"
#include "tests/support/ExternalTool.h"
#include "tests/support/LargestAllocation.h"
#include "tests/support/TGAFileWriter.h"
#include "tests/support/TemporaryFolder.h"

namespace Velmora {
namespace EngineCore {
namespace {

typedef GFXTexture T;
typedef std::vector<u8> Bytes;
using Test::RunTool;
using Test::TGASliceBlock;
using Test::TGAWithFooter;

void Put16(Bytes& data, size_t offset, u32 value) {
    data[offset] = static_cast<u8>(value);
    data[offset + 1] = static_cast<u8>(value >> 8);
}

struct TGAFields {
    u8 iColorMapType;
    u8 iImageType;
    u16 iXOrigin;
    s16 iWidth;
    s16 iHeight;
    u8 iDepth;
    u8 iDescriptor;
};

// Header and image ID, then pixels of a grey ramp for the whole image.
Bytes TGAFile(const TGAFields& f, u8 idLength = 0) {
    Bytes file(18 + idLength, 0);
    file[0] = idLength;
    file[1] = f.iColorMapType;
    file[2] = f.iImageType;
    Put16(file, 8, f.iXOrigin);
    Put16(file, 12, static_cast<u16>(f.iWidth));
    Put16(file, 14, static_cast<u16>(f.iHeight));
    file[16] = f.iDepth;
    file[17] = f.iDescriptor;
    if (f.iWidth > 0 && f.iHeight > 0) {
        const size_t bytes = static_cast<size_t>(f.iWidth) * f.iHeight * (f.iDepth / 8);
        for (size_t i = 0; i < bytes; ++i) file.push_back(static_cast<u8>(i));
    }
    return file;
}

// A 24-bit run-length 16 x 16 header and the packets.
Bytes RunLength16x16(const Bytes& packets) {
    Bytes file = TGAFile({0, 10, 0, 16, 16, 24, 0x20});
    file.resize(18);
    file.insert(file.end(), packets.begin(), packets.end());
    return file;
}

class TGAFiles {
public:
    bool Load(GFXTexture& texture, const Bytes& bytes) {
        const std::string path = oFolder.WriteFile("image.tga", std::string(bytes.begin(), bytes.end()));
        return texture.CreateFromFileTGA(String(path.c_str()));
    }
    std::string Path() const { return oFolder / "image.tga"; }

private:
    Test::TemporaryFolder oFolder;
};

class TGAGL : public GFXTextureTestBase {
protected:
    void SetUp() override {
        GFXTextureTestBase::SetUp();
        ASSERT_TRUE(StartDevice(false));
    }
};

// ImageMagick's files load to the pixels ImageMagick decodes, the picture's bottom row first,
// with a full chain of levels.
TEST_F(TGAGL, ImageMagickFiles) {
    Device().oCaps.bDXTTextures = 0;
    const struct {
        bool bAlpha;
        bool bRunLength;
        const char* szOrientation;
    } cases[] = {
        {false, false, "BottomLeft"}, {false, true, "TopLeft"}, {true, false, "TopLeft"}, {true, true, "BottomLeft"},
    };
    const u32 width = 16, height = 8;
    TGAFiles files;
    for (const auto& c : cases) {
        SCOPED_TRACE(std::string(c.bAlpha ? "32 " : "24 ") + (c.bRunLength ? "RLE " : "raw ") + c.szOrientation);
        const std::string make =
            std::string("convert -size 16x8 -seed 9 plasma:fractal ") +
            (c.bAlpha ? "-alpha set -channel A -fx 'j/h' +channel -type TrueColorAlpha " : "-type TrueColor ") +
            (c.bRunLength ? "-compress RLE " : "-compress None ") + "-orient " + c.szOrientation + " tga:-";
        Bytes tga, expected;
        ASSERT_TRUE(RunTool(make, Bytes(), tga));
        ASSERT_EQ(tga[2], c.bRunLength ? 10 : 2);
        ASSERT_EQ(tga[16], c.bAlpha ? 32 : 24);
        // ImageMagick keeps the stored row order unless asked to apply the file's orientation.
        ASSERT_TRUE(RunTool("convert tga:- -auto-orient -depth 8 rgba:-", tga, expected));
        ASSERT_EQ(expected.size(), width * height * 4);

        Warnings().clear();
        TextureHolder texture = NewTexture();
        ASSERT_TRUE(files.Load(*texture, tga));
        EXPECT_EQ(texture->GetFormat(), c.bAlpha ? T::kFormatR8G8B8A8 : T::kFormatR8G8B8);
        EXPECT_EQ(texture->GetLevelCount(), 5);
        const Bytes pixels = ReadRGBA(*texture, 0, width, height);
        ASSERT_EQ(pixels.size(), expected.size());
        for (u32 row = 0; row < height; ++row) {
            const size_t rowBytes = width * 4;
            EXPECT_TRUE(std::equal(pixels.begin() + row * rowBytes, pixels.begin() + (row + 1) * rowBytes,
                                   expected.begin() + (height - 1 - row) * rowBytes))
                << "row " << row;
        }
        EXPECT_EQ(Warnings(), std::vector<std::string>());
    }
}

struct SizeCase {
    const char* szName;
    Bytes oFile;
    u32 iMaxTextureSize;
    bool bLoaded;
    u16 iWidth;
    u16 iHeight;
    u16 iDepth;
    // Warnings expected, each with %s for the path.
    std::vector<std::string> aWarnings;
};

// Sizes go up to powers of two and down to the device's limit; the engine's developer block cuts
// the image into slices of the height divided by its count (a count above the height is ignored);
// other types, colour maps and depths are refused with the format warnings, sizes that name no
// image and data that cannot hold the image with warnings that give the size.
TEST_F(TGAGL, SizesSlicesAndRefusals) {
    const TGAFields rgb64x512 = {0, 2, 0, 64, 512, 24, 0};
    const Bytes tall = TGAFile(rgb64x512);
    const Bytes runLength4x4 = TGAFile({0, 10, 0, 4, 4, 24, 0});
    // Header, pixels, engine block, footer: an offset 3 bytes before the end leaves no room.
    const u32 cutOffset = static_cast<u32>(tall.size()) + 7 + 26 - 3;
    const SizeCase cases[] = {
        {"256 x 128", TGAFile({0, 2, 0, 256, 128, 24, 0x20}), 4096, true, 256, 128, 1, {}},
        {"300 x 300", TGAFile({0, 10, 0, 300, 300, 32, 0}), 4096, true, 512, 512, 1,
         {"Resizing texture '%s' from 300x300 to 512x512"}},
        {"3000 x 100 at 1024", TGAFile({0, 2, 0, 3000, 100, 24, 0}), 1024, true, 1024, 128, 1,
         {"Resizing texture '%s' from 3000x100 to 1024x128"}},
        {"1 x 1", TGAFile({0, 2, 0, 1, 1, 24, 0}), 4096, true, 1, 1, 1, {}},
        {"8 slices", TGAWithFooter(tall, 0, TGASliceBlock(8)), 4096, true, 64, 64, 8, {}},
        {"0 slices", TGAWithFooter(tall, 0, TGASliceBlock(0)), 4096, true, 64, 512, 1, {}},
        // Integer division: 31 slices of 16 rows leave the last 16 rows out; 7 slices of 73 rows
        // are asked for as well, and refused by this device, whose volumes are powers of two.
        {"31 slices", TGAWithFooter(tall, 0, TGASliceBlock(31)), 4096, true, 64, 16, 31, {}},
        {"7 slices", TGAWithFooter(tall, 0, TGASliceBlock(7)), 4096, false, 0, 0, 0,
         {"GFXDevice: cannot create a 3D texture of 64 x 73 x 7 with 1 levels",
          "Texture \"(unnamed)\" (64 x 73) : the device could not create it"}},
        {"512 slices", TGAWithFooter(tall, 0, TGASliceBlock(512)), 4096, true, 64, 1, 512, {}},
        {"1024 slices", TGAWithFooter(tall, 0, TGASliceBlock(1024)), 4096, true, 64, 512, 1, {}},
        {"block cut by the end", TGAWithFooter(tall, cutOffset, TGASliceBlock(8)), 4096, true, 64,
         512, 1, {}},
        {"block inside the header", TGAWithFooter(TGAFile(rgb64x512, 5), 23, TGASliceBlock(8)), 4096, true, 64, 512, 1, {}},
        {"block past the file", TGAWithFooter(tall, 0xFFFFFFF0u, TGASliceBlock(8)), 4096, true, 64, 512, 1, {}},
        {"other block", TGAWithFooter(tall, 0, Bytes{'K', 'V', 'E', 'Y', 0, 8, 0}), 4096, true, 64, 512, 1, {}},
        {"x origin", TGAFile({0, 2, 7, 4, 4, 24, 0}), 4096, true, 4, 4, 1,
         {"TGA internal offset not supported, image wil be incorrect : '%s'"}},
        {"no pixels", Bytes(runLength4x4.begin(), runLength4x4.begin() + 18), 4096, false, 0, 0, 0,
         {"Truncated TGA image file (4x4) : '%s'"}},
        {"raw a byte short", Bytes(tall.begin(), tall.end() - 1), 4096, false, 0, 0, 0,
         {"Truncated TGA image file (64x512) : '%s'"}},
        // A packet holds 128 pixels at most: two runs of 4 bytes make 16 x 16, 7 bytes cannot.
        {"run-length held", RunLength16x16({0xFF, 1, 2, 3, 0xFF, 4, 5, 6}), 4096, true, 16, 16, 1, {}},
        {"run-length too short", RunLength16x16({0xFF, 1, 2, 3, 0xFF, 4, 5}), 4096, false, 0, 0, 0,
         {"Truncated TGA image file (16x16) : '%s'"}},
        {"colour-mapped", TGAFile({1, 1, 0, 4, 4, 8, 0}), 4096, false, 0, 0, 0,
         {"Unknown TGA image format (1) : '%s'"}},
        {"16 bits", TGAFile({0, 2, 0, 4, 4, 16, 0}), 4096, false, 0, 0, 0, {"Unknown TGA image format (0/16) : '%s'"}},
        {"colour map on type 2", TGAFile({1, 2, 0, 4, 4, 24, 0}), 4096, false, 0, 0, 0,
         {"Unknown TGA image format (1/24) : '%s'"}},
        {"width 0", TGAFile({0, 2, 0, 0, 4, 24, 0}), 4096, false, 0, 0, 0, {"Invalid TGA image size (0x4) : '%s'"}},
        {"height -4", TGAFile({0, 10, 0, 4, -4, 24, 0}), 4096, false, 0, 0, 0,
         {"Invalid TGA image size (4x65532) : '%s'"}},
        {"width 65535", TGAFile({0, 2, 0, -1, 4, 24, 0}), 4096, false, 0, 0, 0,
         {"Invalid TGA image size (65535x4) : '%s'"}},
        {"17 bytes", Bytes(17, 0), 4096, false, 0, 0, 0, {"Invalid size image file : '%s'"}},
    };
    TGAFiles files;
    for (const SizeCase& c : cases) {
        SCOPED_TRACE(c.szName);
        Device().oCaps.iMaxTextureSize = c.iMaxTextureSize;
        Warnings().clear();
        TextureHolder texture = NewTexture();
        EXPECT_EQ(files.Load(*texture, c.oFile), c.bLoaded);
        EXPECT_EQ(texture->GetWidth(), c.iWidth);
        EXPECT_EQ(texture->GetHeight(), c.iHeight);
        if (c.bLoaded) {
            EXPECT_EQ(texture->GetDepth(), c.iDepth);
        }
        std::vector<std::string> expected;
        for (const std::string& warning : c.aWarnings) {
            char text[512];
            std::snprintf(text, sizeof(text), warning.c_str(), files.Path().c_str());
            expected.push_back(text);
        }
        EXPECT_EQ(Warnings(), expected);
    }

    // A device that compresses on upload takes 24-bit images as DXT1; a 3D texture never.
    Device().oCaps.iMaxTextureSize = 4096;
    Device().oCaps.bDXTTextures = 1;
    TextureHolder texture = NewTexture();
    ASSERT_TRUE(files.Load(*texture, TGAFile({0, 2, 0, 256, 128, 24, 0})));
    EXPECT_EQ(texture->GetFormat(), T::kFormatDXT1);
    EXPECT_EQ(texture->GetLevelCount(), 9);
    EXPECT_FALSE(texture->CreateFromFileTGA(String("")));
    EXPECT_FALSE(texture->CreateFromFileTGA(String((files.Path() + ".missing").c_str())));
}

// 218 bytes that declare 16384 x 16384 pixels (raw or run-length) are refused as cut short before
// anything near the image's 1 GB is asked for.
TEST_F(TGAGL, AHugeImageInASmallFileIsRefusedBeforeItsImageIsAllocated) {
    TGAFiles files;
    for (const u8 type : {2, 10}) {
        SCOPED_TRACE(int(type));
        Bytes file = TGAFile({0, type, 0, 1, 1, 32, 0});
        Put16(file, 12, 16384);
        Put16(file, 14, 16384);
        file.resize(218, 0xFF);
        Warnings().clear();
        TextureHolder texture = NewTexture();
        {
            Velmora::Test::LargestAllocation largest;
            EXPECT_FALSE(files.Load(*texture, file));
            EXPECT_LE(largest.Get(), 1u << 20);
        }
        EXPECT_EQ(texture->GetWidth(), 0);
        EXPECT_EQ(Warnings(), std::vector<std::string>{"Truncated TGA image file (16384x16384) : '" + files.Path() + "'"});
    }
}

// The decoder fills rows from the last output row up, runs packets on across rows, and stops at
// the end of the data or of the image; a bottom-first file is flipped so that row 0 is the bottom.
TEST(GFXTextureDecodeTGA, PacketsAndRowOrder) {
    // A 3 x 2 image; stored pixels B, G, R come out R, G, B.
    const Bytes p = {1, 2, 3}, q = {4, 5, 6}, s = {7, 8, 9};
    const Bytes P = {3, 2, 1}, Q = {6, 5, 4}, S = {9, 8, 7}, untouched = {0xEE, 0xEE, 0xEE};
    const auto join = [](std::initializer_list<Bytes> parts) {
        Bytes all;
        for (const Bytes& part : parts) all.insert(all.end(), part.begin(), part.end());
        return all;
    };
    const struct {
        const char* szName;
        u8 iType;
        u8 iDescriptor;
        Bytes oData;
        Bytes oOutput;
    } cases[] = {
        {"run across rows", 10, 0x20, join({{0x83}, p, {0x01}, q, s}), join({P, Q, S, P, P, P})},
        {"run past the image", 10, 0x20, join({{0xFF}, q}), join({Q, Q, Q, Q, Q, Q})},
        {"raw packet past the data", 10, 0x20, join({{0x05}, p, q, {1}}),
         join({untouched, untouched, untouched, P, Q, untouched})},
        {"run without its pixel", 10, 0x20, join({{0x00}, s, {0x80, 1, 2}}),
         join({untouched, untouched, untouched, S, untouched, untouched})},
        {"raw data short", 2, 0x20, join({p, q, s, p}), join({P, untouched, untouched, P, Q, S})},
        {"bottom row first", 2, 0x00, join({p, q, s, s, q, p}), join({P, Q, S, S, Q, P})},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.szName);
        GFXTexture_TGAHeader header = {};
        header.iImageType = c.iType;
        header.iWidth = 3;
        header.iHeight = 2;
        header.iPixelDepth = 24;
        header.iImageDescriptor = c.iDescriptor;
        Bytes output(18, 0xEE);
        ASSERT_TRUE(GFXTexture_DecodeTGA(c.oData.data(), static_cast<u32>(c.oData.size()), output.data(), header));
        EXPECT_EQ(output, c.oOutput);
    }
    GFXTexture_TGAHeader header = {};
    header.iImageType = 3;
    header.iWidth = header.iHeight = 1;
    header.iPixelDepth = 24;
    Bytes output(3);
    EXPECT_FALSE(GFXTexture_DecodeTGA(p.data(), 3, output.data(), header));
}

}  // namespace
}  // namespace EngineCore
}  // namespace Velmora
