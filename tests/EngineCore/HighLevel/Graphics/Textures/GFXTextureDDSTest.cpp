// DDS and DDZ texture files: files written by ImageMagick and DXT blocks encoded by libsquish read
// back through Mesa, the byte reorders of the 16-bit layouts, and the warnings and refusals of
// small, short, lying and broken files on the null back end.
#include <squish.h>
#include <zlib.h>

#include <cstdlib>
#include <cstring>
#include <random>
#include <string>
#include <vector>

#include "EngineCore/HighLevel/Graphics/Textures/GFXTexture_DDS.h"
#include "EngineCore/LowLevel/Graphics/Context/GFXDeviceContext.h"
#include "tests/EngineCore/HighLevel/Graphics/Textures/GFXTextureFixture.h"
#include "tests/support/ExternalTool.h"
#include "tests/support/TemporaryFolder.h"

namespace Velmora {
namespace EngineCore {
namespace {

// Feeds DDS and DDZ images to the texture loaders and checks format, level count, texels and
// warnings. Input is either a header assembled by DDSHeader and joined to pixel data, or a whole
// file from an external tool, with ToDDZ deriving the deflated form. DDSFiles writes the bytes to
// a temporary folder and picks the loader by extension. The DDSGL tests read the top level back
// and compare it with another decoder's output or with worked values, while the DDSNull tests look
// at results, warnings and the caller's buffer.
typedef GFXTexture T;
typedef std::vector<u8> Bytes;
using Test::RunTool;

void PutU32(Bytes& data, size_t offset, u32 value) {
    // Writes the lowest byte first, as DDS stores its numbers, whatever the byte order of the
    // host. The caller must leave four bytes of room from the offset.
    for (int i = 0; i < 4; ++i) data[offset + i] = static_cast<u8>(value >> (8 * i));
}

// The header fields the loaders read; the rest of the 128 bytes stays zero.
struct DDSFields {
    u32 iWidth;
    u32 iHeight;
    u32 iPixelFlags;
    const char* szFourCC;
    u32 iBitCount;
    u32 iAlphaMask;
    u32 iMipMaps;
    u32 iHeaderFlags;
    // Bytes per row for uncompressed images and bytes of the whole top level for DXT: 16 texels of
    // 24 bits give 48, while 16x16 in DXT5 gives 16 blocks of 16 bytes, 256.
    u32 iPitchOrLinearSize;
};

Bytes DDSHeader(const char* magic, const DDSFields& f) {
    // Four bytes of magic and the 124-byte header. Offsets below count from the start of the file,
    // so they include the magic.
    Bytes header(128, 0);
    std::memcpy(header.data(), magic, 4);
    PutU32(header, 4, 124);
    PutU32(header, 8, f.iHeaderFlags);
    PutU32(header, 12, f.iHeight);
    PutU32(header, 16, f.iWidth);
    PutU32(header, 20, f.iPitchOrLinearSize);
    PutU32(header, 28, f.iMipMaps);
    // The size of the pixel format block that starts here. Its red, green and blue masks, at
    // offsets 92 to 103, stay zero, so these files identify a layout by flags, four-character
    // code, bit count and alpha mask alone.
    PutU32(header, 76, 32);
    PutU32(header, 80, f.iPixelFlags);
    if (f.szFourCC) std::memcpy(header.data() + 84, f.szFourCC, 4);
    PutU32(header, 88, f.iBitCount);
    PutU32(header, 104, f.iAlphaMask);
    return header;
}

Bytes Deflate(const Bytes& data) {
    // compressBound gives the worst-case size, which compress2 replaces with the real one; the
    // resize then cuts the unused tail, so no stray bytes follow the stream.
    uLongf size = compressBound(data.size());
    Bytes out(size);
    EXPECT_EQ(compress2(out.data(), &size, data.data(), data.size(), 9), Z_OK);
    out.resize(size);
    return out;
}

Bytes Concat(Bytes a, const Bytes& b) {
    a.insert(a.end(), b.begin(), b.end());
    return a;
}

// The DDZ form of a DDS file: the same header under the other magic, the data deflated.
Bytes ToDDZ(const Bytes& dds) {
    Bytes ddz(dds.begin(), dds.begin() + 128);
    // Turns "DDS " into "DDZ ". The input must hold at least the 128 header bytes, which are
    // copied without compression.
    ddz[2] = 'Z';
    return Concat(ddz, Deflate(Bytes(dds.begin() + 128, dds.end())));
}

class DDSFiles {
public:
    // Writes the bytes as name and loads them with the loader the extension names.
    bool Load(GFXTexture& texture, const std::string& name, const Bytes& bytes) {
        const std::string path = oFolder.WriteFile(name, std::string(bytes.begin(), bytes.end()));
        // The length test comes first because size() - 4 would wrap around on a shorter name.
        // Names without the .ddz ending go to the DDS loader.
        const bool ddz = name.size() > 4 && name.compare(name.size() - 4, 4, ".ddz") == 0;
        return ddz ? texture.CreateFromFileDDZ(String(path.c_str())) : texture.CreateFromFileDDS(String(path.c_str()));
    }
    std::string Path(const std::string& name) const { return oFolder / name; }

private:
    Test::TemporaryFolder oFolder;
};

class DDSNull : public GFXTextureTestBase {
protected:
    void SetUp() override {
        GFXTextureTestBase::SetUp();
        ASSERT_TRUE(StartDevice(true));
    }
};

class DDSGL : public GFXTextureTestBase {
protected:
    void SetUp() override {
        GFXTextureTestBase::SetUp();
        ASSERT_TRUE(StartDevice(false));
    }
};

int WorstDifference(const Bytes& a, const Bytes& b, bool withAlpha) {
    // Buffers of different sizes start at 256, more than two bytes can differ by, so a size
    // mismatch exceeds every tolerance used here.
    int worst = a.size() == b.size() ? 0 : 256;
    for (size_t i = 0; i < a.size() && i < b.size(); ++i) {
        // Texels are four bytes with alpha last, so index 3, 7, 11 and so on is skipped when the
        // source has no meaningful alpha.
        if (!withAlpha && i % 4 == 3) continue;
        worst = std::max(worst, std::abs(int(a[i]) - int(b[i])));
    }
    return worst;
}

// ImageMagick's files, and their DDZ forms, hold what ImageMagick decodes from them, with the
// layout's format and the file's level count; only the DDS of 4 x 4 warns about its size.
TEST_F(DDSGL, ImageMagickFiles) {
    // iMipMaps counts the levels below the top one, so iLevels is one more: 2 gives 3 and 0 gives
    // 1. Uncompressed files must match exactly, while DXT may differ by 1 per channel.
    const struct {
        const char* szCompression;
        bool bAlpha;
        const char* szSize;
        u32 iMipMaps;
        T::Format eFormat;
        u8 iLevels;
        int iTolerance;
    } cases[] = {
        {"none", false, "16x8", 2, T::kFormatR8G8B8, 3, 0},  {"none", true, "16x8", 0, T::kFormatR8G8B8A8, 1, 0},
        {"dxt1", false, "32x16", 5, T::kFormatDXT1, 6, 1},  {"dxt5", true, "16x16", 4, T::kFormatDXT5, 5, 1},
        {"dxt1", false, "4x4", 0, T::kFormatDXT1, 1, 1},
    };
    DDSFiles files;
    for (const auto& c : cases) {
        SCOPED_TRACE(std::string(c.szCompression) + " " + c.szSize);
        // The fixed seed asks for the same plasma image on each run, and the alpha cases get a
        // ramp from left to right so that their alpha varies.
        const std::string make = std::string("convert -size ") + c.szSize + " -seed 5 plasma:fractal " +
                                 (c.bAlpha ? "-alpha set -channel A -fx 'i/w' +channel " : "") +
                                 "-define dds:compression=" + c.szCompression +
                                 " -define dds:mipmaps=" + std::to_string(c.iMipMaps) + " dds:-";
        Bytes dds, expected;
        ASSERT_TRUE(RunTool(make, Bytes(), dds));
        ASSERT_TRUE(RunTool("convert dds:- -depth 8 rgba:-", dds, expected));
        // The size is read from the file itself, from the two low bytes of the little-endian
        // fields; that is enough for sizes below 65536.
        const u32 width = dds[16] | dds[17] << 8;
        const u32 height = dds[12] | dds[13] << 8;
        const bool small = width < 8 || height < 8;
        for (const char* name : {"image.dds", "image.ddz"}) {
            SCOPED_TRACE(name);
            // Index 8 is the last letter of "image.dds" or "image.ddz".
            const bool ddz = name[8] == 'z';
            Warnings().clear();
            TextureHolder texture = NewTexture();
            ASSERT_TRUE(files.Load(*texture, name, ddz ? ToDDZ(dds) : dds)) << testing::PrintToString(Warnings());
            EXPECT_EQ(texture->GetFormat(), c.eFormat);
            EXPECT_EQ(texture->GetLevelCount(), c.iLevels);
            EXPECT_EQ(texture->GetWidth(), width);
            EXPECT_EQ(texture->GetHeight(), height);
            EXPECT_LE(WorstDifference(ReadRGBA(*texture, 0, width, height), expected, c.bAlpha), c.iTolerance);
            const std::vector<std::string> warning = {
                "The file \"" + files.Path(name) +
                "\" has a width and/or height smaller than 8, this may crash on some systems"};
            EXPECT_EQ(Warnings(), small && !ddz ? warning : std::vector<std::string>());
        }
    }
}

// DXT blocks from libsquish on a device without S3TC are decompressed by the engine, and read
// back as libsquish decodes them; the file's further levels are room the loader leaves unread.
TEST_F(DDSGL, SquishBlocksWithoutS3TC) {
    // Switched off after the device has started, so DXT files have to take the path that
    // decompresses them before upload. That is why the table expects R8G8B8 or R8G8B8A8 instead of
    // a DXT format.
    Device().oCaps.bDXTTextures = 0;
    const u32 width = 16, height = 8;
    std::mt19937 random(7);
    Bytes rgba(width * height * 4);
    for (u8& byte : rgba) byte = static_cast<u8>(random());
    const struct {
        int iFlags;
        const char* szFourCC;
        T::Format eFormat;
        bool bAlpha;
    } cases[] = {
        {squish::kDxt1, "DXT1", T::kFormatR8G8B8, false},
        {squish::kDxt3, "DXT3", T::kFormatR8G8B8A8, true},
        {squish::kDxt5, "DXT5", T::kFormatR8G8B8A8, true},
    };
    DDSFiles files;
    for (const auto& c : cases) {
        SCOPED_TRACE(c.szFourCC);
        // DXT1 marks texels of low alpha as transparent, which would change their colour; full
        // alpha keeps the blocks opaque.
        Bytes source = rgba;
        if (!c.bAlpha)
            for (size_t i = 3; i < source.size(); i += 4) source[i] = 255;
        // Every level of the chain encoded from the top level's pixels cut to size.
        Bytes data;
        // The chain is 16x8, 8x4, 4x2 and 2x1, four levels as the header says. For DXT1 that is 64
        // + 16 + 8 + 8 = 96 bytes, since a level smaller than a block still takes a whole one.
        for (u32 w = width, h = height; w >= 1 && h >= 1; w /= 2, h /= 2) {
            Bytes blocks(squish::GetStorageRequirements(w, h, c.iFlags));
            squish::CompressImage(source.data(), w, h, blocks.data(), c.iFlags);
            data.insert(data.end(), blocks.begin(), blocks.end());
            if (w == 1 || h == 1) break;
        }
        Bytes top(squish::GetStorageRequirements(width, height, c.iFlags));
        std::memcpy(top.data(), data.data(), top.size());
        Bytes decoded(rgba.size());
        // The expected texels come from the compressed blocks rather than from the random source,
        // so the loss of the encoding does not count as a difference.
        squish::DecompressImage(decoded.data(), width, height, top.data(), c.iFlags);

        const DDSFields fields = {width, height, 0x04, c.szFourCC, 0, 0, 4, 0x80000, static_cast<u32>(top.size())};
        TextureHolder texture = NewTexture();
        ASSERT_TRUE(files.Load(*texture, "squish.dds", Concat(DDSHeader("DDS ", fields), data)));
        EXPECT_EQ(texture->GetFormat(), c.eFormat);
        EXPECT_EQ(texture->GetLevelCount(), 4);
        EXPECT_LE(WorstDifference(ReadRGBA(*texture, 0, width, height), decoded, c.bAlpha), 1);
    }
}

// The 16-bit layouts: A4R4G4B4 comes to the device with its nibbles as R, G, B, A; R5G6B5 as it
// is stored.
TEST_F(DDSGL, SixteenBitLayouts) {
    // Texels are stored low byte first. {0x40, 0xF8} is 0xF840, so A is F, R is 8, G is 4 and B is
    // 0, and each nibble is doubled into a byte: 88 44 00 FF. In R5G6B5, 0xF800 is pure red and
    // 0x07E0 pure green.
    const struct {
        u32 iPixelFlags;
        u32 iAlphaMask;
        u8 aTexel[2];
        T::Format eFormat;
        u8 aRGBA[4];
    } cases[] = {
        {0x41, 0xF000, {0x40, 0xF8}, T::kFormatA4R4G4B4, {0x88, 0x44, 0x00, 0xFF}},
        {0x41, 0xF000, {0x3C, 0x72}, T::kFormatA4R4G4B4, {0x22, 0x33, 0xCC, 0x77}},
        {0x40, 0, {0x00, 0xF8}, T::kFormatR5G6B5, {0xFF, 0x00, 0x00, 0xFF}},
        {0x40, 0, {0xE0, 0x07}, T::kFormatR5G6B5, {0x00, 0xFF, 0x00, 0xFF}},
    };
    DDSFiles files;
    for (const auto& c : cases) {
        SCOPED_TRACE(int(c.aTexel[0]));
        const DDSFields fields = {8, 8, c.iPixelFlags, nullptr, 16, c.iAlphaMask, 1, 0, 16};
        Bytes data;
        for (int i = 0; i < 64; ++i) data.insert(data.end(), c.aTexel, c.aTexel + 2);
        TextureHolder texture = NewTexture();
        ASSERT_TRUE(files.Load(*texture, "16.dds", Concat(DDSHeader("DDS ", fields), data)));
        EXPECT_EQ(texture->GetFormat(), c.eFormat);
        Bytes expected;
        for (int i = 0; i < 64; ++i) expected.insert(expected.end(), c.aRGBA, c.aRGBA + 4);
        EXPECT_EQ(ReadRGBA(*texture, 0, 8, 8), expected);
    }
}

// A4R4G4B4 texels have their nibbles turned to R, G, B, A in place, except for the driver that takes
// them as they are stored.
TEST_F(DDSNull, A4R4G4B4TexelsAreTurnedUnlessTheDriverTakesThemAsStored) {
    // The driver value is static and shared by the whole process, so it is changed only around the
    // one call and put back at once for later tests.
    const u32 saved = GFXDeviceContext::eDeviceDriver;
    const struct {
        u32 iDriver;
        // The word 0xF840, A R G B by nibble, becomes 0x840F, R G B A, which is {0x0F, 0x84} in
        // memory. Driver 4 must leave the bytes alone.
        u8 aAfter[2];
    } cases[] = {{saved, {0x0F, 0x84}}, {4, {0x40, 0xF8}}};
    for (const auto& c : cases) {
        SCOPED_TRACE(c.iDriver);
        Bytes data;
        for (int i = 0; i < 64; ++i) data.insert(data.end(), {0x40, 0xF8});
        GFXTexture_DDSHeader header = {};
        header.iWidth = header.iHeight = 8;
        header.eLayout = GFXTexture_DDSHeader::kLayoutA4R4G4B4;
        header.iLevelCount = 1;
        // The header points at the test's own buffer, so a conversion done in place shows up in
        // data after the call. That buffer is what is checked, not the result of the creation.
        header.pData = data.data();
        TextureHolder texture = NewTexture();
        GFXDeviceContext::eDeviceDriver = c.iDriver;
        texture->CreateFromDDSHeader(&header, static_cast<int>(data.size()));
        GFXDeviceContext::eDeviceDriver = saved;
        Bytes expected;
        for (int i = 0; i < 64; ++i) expected.insert(expected.end(), c.aAfter, c.aAfter + 2);
        EXPECT_EQ(data, expected);
    }
}

struct RefusalCase {
    const char* szName;
    const char* szFile;
    Bytes oBytes;
    bool bLoaded;
    // The one warning expected, with %s for the path; none when null.
    const char* szWarning;
    u8 iLevels;
};

const char* const kDDSLayout =
    "The file \"%s\" doesn't appear to be R5G6B5, R8G8B8, A8R8G8B8, A4R4G4B4, DXT1, DXT3, or DXT5 !";
// The DDZ text leaves out R5G6B5 and A4R4G4B4, so the two loaders need separate expectations.
const char* const kDDZLayout = "The file \"%s\" doesn't appear to be R8G8B8, A8R8G8B8, DXT1, DXT3, or DXT5 !";

// Short files load from zero-filled data whatever their header's sizes say; wrong magics, the
// A1R5G5B5 layout, empty or oversized images and broken zlib streams fail cleanly, before any
// allocation for the sizes the device refuses.
TEST_F(DDSNull, ShortLyingAndBrokenFiles) {
    const DDSFields rgb16 = {16, 16, 0x40, nullptr, 24, 0, 1, 0, 48};
    // Names nine levels, but 16x16 allows only five: 16, 8, 4, 2 and 1. The loads below must
    // report 5.
    const DDSFields dxt5 = {16, 16, 0x04, "DXT5", 0, 0, 9, 0x80000, 256};
    DDSFields lying = rgb16;
    lying.iPitchOrLinearSize = 0xFFFFFFFF;
    DDSFields linearZero = dxt5;
    linearZero.iPitchOrLinearSize = 0;
    DDSFields a1r5g5b5 = {16, 16, 0x41, nullptr, 16, 0x8000, 1, 0, 32};
    DDSFields eightBit = {16, 16, 0x40, nullptr, 8, 0, 1, 0, 16};
    DDSFields noWidth = rgb16;
    noWidth.iWidth = 0;
    // Wrong in two ways at once, in height and in layout. The expected warning is the one about
    // the layout, which fixes that check ahead of the size check.
    DDSFields noHeightEightBit = eightBit;
    noHeightEightBit.iHeight = 0;
    DDSFields tooWide = rgb16;
    tooWide.iWidth = 8192;
    DDSFields huge = dxt5;
    // Each side is 268435456, so the area is 2 to the power 56 and overflows 32-bit arithmetic.
    // The size has to be refused before it is used to compute an amount of memory.
    huge.iWidth = huge.iHeight = 0x10000000;
    DDSFields small = {4, 4, 0x40, nullptr, 24, 0, 1, 0, 12};
    // A 4x4 image of 24 bits needs 48 bytes. The 4000-byte stream is refused when the header's
    // size field is 12 and accepted when it is 4000, so that field can enlarge the room for
    // inflated data.
    DDSFields ddzLinear = small;
    ddzLinear.iPitchOrLinearSize = 4000;

    const Bytes rgbData(16 * 16 * 3, 0x7F);
    const Bytes rgbHeader = DDSHeader("DDS ", rgb16);
    const Bytes ddzHeader = DDSHeader("DDZ ", small);
    Bytes corrupt = Deflate(Bytes(48, 1));
    corrupt[corrupt.size() / 2] ^= 0xFF;
    const Bytes longStream = Deflate(Bytes(4000, 9));

    // The cases at 124 and 125 bytes mark the shortest file accepted. The three bytes missing from
    // the longer one are zero in the full header, so no field is lost, and its texels come from
    // zero-filled data.
    const RefusalCase cases[] = {
        {"4x4 DDS", "a.dds", Concat(DDSHeader("DDS ", small), Bytes(48, 1)), true,
         "The file \"%s\" has a width and/or height smaller than 8, this may crash on some systems", 1},
        {"4x4 DDZ", "a.ddz", Concat(ddzHeader, Deflate(Bytes(48, 1))), true, nullptr, 1},
        {"124 bytes", "a.dds", Bytes(rgbHeader.begin(), rgbHeader.begin() + 124), false,
         nullptr, 0},
        {"125 bytes", "a.dds", Bytes(rgbHeader.begin(), rgbHeader.begin() + 125), true,
         nullptr, 1},
        {"no data", "a.dds", DDSHeader("DDS ", rgb16), true, nullptr, 1},
        {"half the blocks, nine levels named", "a.dds", Concat(DDSHeader("DDS ", dxt5), Bytes(128, 0x55)), true,
         nullptr, 5},
        {"pitch beyond the file", "a.dds", Concat(DDSHeader("DDS ", lying), rgbData), true, nullptr, 1},
        {"linear size 0", "a.dds", Concat(DDSHeader("DDS ", linearZero), Bytes(256, 0x55)), true, nullptr, 5},
        {"DDZ magic", "a.dds", Concat(ddzHeader, rgbData), false, "The file \"%s\" doesn't appear to be a valid .dds file !",
         0},
        {"DDS magic", "a.ddz", Concat(DDSHeader("DDS ", small), rgbData), false,
         "The file \"%s\" doesn't appear to be a valid .ddz file !", 0},
        {"A1R5G5B5", "a.dds", Concat(DDSHeader("DDS ", a1r5g5b5), rgbData), false, kDDSLayout, 0},
        {"A1R5G5B5 DDZ", "a.ddz", Concat(DDSHeader("DDZ ", a1r5g5b5), Deflate(rgbData)), false, kDDZLayout, 0},
        {"8 bits", "a.dds", Concat(DDSHeader("DDS ", eightBit), rgbData), false, kDDSLayout, 0},
        // Sizes the null device (at most 4096) cannot hold are named in their own warning.
        {"width 0", "a.dds", Concat(DDSHeader("DDS ", noWidth), rgbData), false,
         "The file \"%s\" has a size of 0x16, not from 1 to 4096 !", 0},
        {"beyond the device", "a.dds", Concat(DDSHeader("DDS ", tooWide), rgbData), false,
         "The file \"%s\" has a size of 8192x16, not from 1 to 4096 !", 0},
        {"beyond memory", "a.ddz", Concat(DDSHeader("DDZ ", huge), Deflate(rgbData)), false,
         "The file \"%s\" has a size of 268435456x268435456, not from 1 to 4096 !", 0},
        {"height 0 with a layout unknown", "a.dds", Concat(DDSHeader("DDS ", noHeightEightBit), rgbData), false,
         kDDSLayout, 0},
        {"corrupt stream", "a.ddz", Concat(ddzHeader, corrupt), false, nullptr, 0},
        {"stream longer than the image", "a.ddz", Concat(ddzHeader, longStream), false, nullptr, 0},
        {"stream as long as the linear size", "a.ddz", Concat(DDSHeader("DDZ ", ddzLinear), longStream), true, nullptr,
         1},
        {"truncated stream", "a.ddz", Concat(ddzHeader, Bytes(corrupt.begin(), corrupt.begin() + 6)), false, nullptr,
         0},
    };
    DDSFiles files;
    for (const RefusalCase& c : cases) {
        SCOPED_TRACE(c.szName);
        Warnings().clear();
        TextureHolder texture = NewTexture();
        EXPECT_EQ(files.Load(*texture, c.szFile, c.oBytes), c.bLoaded);
        EXPECT_EQ(texture->GetLevelCount(), c.iLevels);
        // A refused file must leave the texture without a format as well as without levels, so a
        // failed load cannot pass for a partly made texture.
        EXPECT_EQ(texture->GetFormat() != T::kFormatNone, c.bLoaded);
        std::vector<std::string> expected;
        if (c.szWarning) {
            char text[512];
            std::snprintf(text, sizeof(text), c.szWarning, files.Path(c.szFile).c_str());
            expected.push_back(text);
        }
        // The whole list is compared, so an additional warning fails a case just as a missing one
        // does.
        EXPECT_EQ(Warnings(), expected);
    }

    // A missing file and an empty path fail without a word.
    Warnings().clear();
    TextureHolder texture = NewTexture();
    EXPECT_FALSE(texture->CreateFromFileDDS(String(files.Path("missing.dds").c_str())));
    EXPECT_FALSE(texture->CreateFromFileDDZ(String("")));
    EXPECT_TRUE(Warnings().empty());
}

// The header creator refuses data shorter than the levels it names.
TEST_F(DDSNull, HeaderCreatorChecksTheDataSize) {
    // Exactly the 1024 bytes of a 16x16 top level at four bytes per texel. A second level of 8x8
    // needs 256 more, so two levels are refused and one is accepted.
    Bytes data(16 * 16 * 4, 0x10);
    GFXTexture_DDSHeader header = {16, 16, GFXTexture_DDSHeader::kLayoutA8R8G8B8, 2, data.data()};
    TextureHolder texture = NewTexture();
    EXPECT_FALSE(texture->CreateFromDDSHeader(&header, static_cast<int>(data.size())));
    header.iLevelCount = 1;
    EXPECT_TRUE(texture->CreateFromDDSHeader(&header, static_cast<int>(data.size())));
    EXPECT_EQ(texture->GetFormat(), T::kFormatR8G8B8A8);
    EXPECT_FALSE(texture->CreateFromDDSHeader(nullptr, 16));
    // Size, level count and data are those that have just succeeded, so the refusal can only come
    // from the layout value.
    header.eLayout = 2;
    EXPECT_FALSE(texture->CreateFromDDSHeader(&header, static_cast<int>(data.size())));
}

}  // namespace
}  // namespace EngineCore
}  // namespace Velmora
