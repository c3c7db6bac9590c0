// PVR (versions 2 and 3), ETC and ATC texture files written here from the containers' layouts:
// the formats and levels they give on a null device that claims the compressions, their
// refusals, and Mesa's device, which claims none, passing over them.
#include <cstring>
#include <string>
#include <vector>

#include "tests/EngineCore/HighLevel/Graphics/Textures/GFXTextureFixture.h"
#include "tests/support/TemporaryFolder.h"

namespace Velmora {
namespace EngineCore {
namespace {

typedef GFXTexture T;
typedef std::vector<u8> Bytes;

// Writes the lowest byte first whatever the host's byte order: 0x03525650 becomes 50 56 52 03.
// There is no bounds check, so the four bytes must already exist in data.
void Put32(Bytes& data, size_t offset, u32 value) {
    for (int i = 0; i < 4; ++i) data[offset + i] = static_cast<u8>(value >> (8 * i));
}
// Grows the file first, because Put32() only overwrites bytes that are there.
void Append32(Bytes& data, u32 value) {
    data.resize(data.size() + 4);
    Put32(data, data.size() - 4, value);
}

Bytes Data(size_t size) {
    Bytes data(size);
    for (size_t i = 0; i < size; ++i) data[i] = static_cast<u8>(i * 13);
    return data;
}

// Builds the 52-byte version 3 header, the metadata and then the pixel data. The height comes
// before the width, and fields not set here stay zero, among them the upper half of the 64-bit
// pixel format. dataSize is not derived from the size or levels, so a case can state a picture
// that its data doesn't fill.
Bytes PVR3(u32 version, u32 pixelFormat, u32 width, u32 height, u32 levels, u32 metadata, size_t dataSize) {
    Bytes file(52, 0);
    Put32(file, 0, version);
    Put32(file, 8, pixelFormat);
    Put32(file, 24, height);
    Put32(file, 28, width);
    Put32(file, 32, 1);
    Put32(file, 36, 1);
    Put32(file, 40, 1);
    Put32(file, 44, levels);
    Put32(file, 48, metadata);
    file.resize(file.size() + metadata, 0xEE);
    const Bytes data = Data(dataSize);
    file.insert(file.end(), data.begin(), data.end());
    return file;
}

// Builds the older header, also 52 bytes, with its own size in the first field and the tag near
// the end. Its level field leaves out the base level, so extraLevels of 4 means 5 levels in the
// texture. The low byte of flags is the pixel type, and alphaMask tells RGB from RGBA.
Bytes PVR2(u32 flags, u32 alphaMask, u32 width, u32 height, u32 extraLevels, size_t dataSize,
           const char* tag = "PVR!") {
    Bytes file(52, 0);
    Put32(file, 0, 52);
    Put32(file, 4, height);
    Put32(file, 8, width);
    Put32(file, 12, extraLevels);
    Put32(file, 16, flags);
    Put32(file, 20, static_cast<u32>(dataSize));
    Put32(file, 40, alphaMask);
    std::memcpy(file.data() + 44, tag, 4);
    const Bytes data = Data(dataSize);
    file.insert(file.end(), data.begin(), data.end());
    return file;
}

// A KTX file: the level sizes each before their bytes; lying sizes may be given.
Bytes KTX(u32 internalFormat, u32 width, u32 height, const std::vector<u32>& levelSizes, u32 keyValue,
          const std::vector<u32>& statedSizes = {}) {
    static const u8 kIdentifier[12] = {0xAB, 0x4B, 0x54, 0x58, 0x20, 0x31, 0x31, 0xBB, 0x0D, 0x0A, 0x1A, 0x0A};
    Bytes file(64, 0);
    std::memcpy(file.data(), kIdentifier, 12);
    // The container's byte order mark; stored lowest byte first, it declares the file
    // little-endian, as Put32() writes it.
    Put32(file, 12, 0x04030201);
    Put32(file, 28, internalFormat);
    Put32(file, 36, width);
    Put32(file, 40, height);
    Put32(file, 56, static_cast<u32>(levelSizes.size()));
    Put32(file, 60, keyValue);
    file.resize(file.size() + keyValue, 0xEE);
    for (size_t i = 0; i < levelSizes.size(); ++i) {
        // Levels beyond the end of statedSizes get their true size. With sizes {32, 8} and stated
        // {32, 0x10000}, the second level claims 65536 bytes and only 8 follow. The cases use
        // sizes that are multiples of 4, so no padding is needed between levels.
        Append32(file, i < statedSizes.size() ? statedSizes[i] : levelSizes[i]);
        const Bytes data = Data(levelSizes[i]);
        file.insert(file.end(), data.begin(), data.end());
    }
    return file;
}

// Runs the loaders on a null device, where Claim() decides which compressions they believe it has.
// A test must call Claim() before it loads a file, and the same files can then be tried with and
// without the capability.
class CompressedFiles : public GFXTextureTestBase {
protected:
    void SetUp() override {
        GFXTextureTestBase::SetUp();
        ASSERT_TRUE(StartDevice(true));
    }
    void Claim(bool claimed) {
        Device().oCaps.bPVRTCTextures = claimed;
        Device().oCaps.bETCTextures = claimed;
        Device().oCaps.bATCTextures = claimed;
    }
    std::string Write(const std::string& name, const Bytes& bytes) {
        return oFolder.WriteFile(name, std::string(bytes.begin(), bytes.end()));
    }

    Velmora::Test::TemporaryFolder oFolder;
};

// One file and what must come of it. A refused file leaves the texture untouched, so its row
// expects kFormatNone and zeros.
struct FileCase {
    const char* szName;
    const char* szEnding;
    Bytes oFile;
    bool bLoaded;
    T::Format eFormat;
    u16 iWidth;
    u16 iHeight;
    u8 iLevels;
    // The warning expected, with %s for the path; empty for none.
    std::string sWarning;
};

TEST_F(CompressedFiles, FormatsLevelsAndRefusals) {
    Claim(true);
    // In version 3 the pixel formats 0 to 3 are the PVRTC kinds and 6 is ETC1. In version 2 only
    // the low byte counts: flags of 0x8018 give 0x18, which is type 24. The ending matters too,
    // since a valid PVRTC file is refused as .etc and an ETC1 file as .pvr. A full chain such as
    // ATC's {32, 8, 8, 8} for 8 x 8 has 8 bytes per 4 x 4 block, and at least one block per level.
    const FileCase cases[] = {
        {"v3 PVRTC 2 RGB", "pvr", PVR3(0x03525650, 0, 32, 32, 6, 0, 2048), true, T::kFormatPVRTC2RGB, 32, 32, 6, ""},
        {"v3 swapped magic", "pvr", PVR3(0x50565203, 1, 32, 16, 1, 0, 128), true, T::kFormatPVRTC2RGBA, 32, 16, 1, ""},
        {"v3 PVRTC 4 RGB", "pvr", PVR3(0x03525650, 2, 16, 16, 1, 0, 128), true, T::kFormatPVRTC4RGB, 16, 16, 1, ""},
        {"v3 4 KB of metadata", "pvr", PVR3(0x03525650, 3, 16, 16, 5, 4096, 300), true, T::kFormatPVRTC4RGBA, 16,
         16, 5, ""},
        {"v3 metadata past the end", "pvr", [] {
             Bytes file = PVR3(0x03525650, 3, 16, 16, 1, 16, 128);
             // The file has 52 + 16 + 128 = 196 bytes, while the raised metadata size puts the
             // pixel data at 4148.
             Put32(file, 48, 4096);
             return file;
         }(), false, T::kFormatNone, 0, 0, 0, ""},
        {"v3 not PVRTC", "pvr", PVR3(0x03525650, 6, 16, 16, 1, 0, 128), false, T::kFormatNone, 0, 0, 0,
         "The file \"%s\" doesn't appear to be compressed using PVRTC2 or PVRTC4 !"},
        {"v2 type 24 with bits above and alpha", "pvr", PVR2(0x8018, 0xFF, 32, 16, 0, 64), true,
         T::kFormatPVRTC2RGBA, 32, 16, 1, ""},
        {"v2 type 13 without alpha", "pvr", PVR2(13, 0, 16, 16, 4, 300), true, T::kFormatPVRTC4RGB, 16, 16, 5, ""},
        {"v2 data size past the end", "pvr", [] {
             Bytes file = PVR2(25, 0, 64, 64, 0, 32);
             // Only 32 bytes of data follow, yet the file must load, so the stated size can't be
             // what decides. Added to the 52-byte header in 32 bits it would wrap round to 36,
             // inside the file.
             Put32(file, 20, 0xFFFFFFF0u);
             return file;
         }(), true, T::kFormatPVRTC4RGB, 64, 64, 1, ""},
        {"v2 bad tag", "pvr", PVR2(24, 0, 16, 16, 0, 64, "PVR?"), false, T::kFormatNone, 0, 0, 0,
         "The file \"%s\" doesn't appear to be a valid .pvr file !"},
        {"v3 ETC1", "etc", PVR3(0x03525650, 6, 8, 8, 4, 0, 48), true, T::kFormatETC1, 8, 8, 4, ""},
        {"v2 ETC1", "etc", PVR2(0x36, 0, 8, 4, 0, 16), true, T::kFormatETC1, 8, 4, 1, ""},
        {"v2 ETC bad tag", "etc", PVR2(0x36, 0, 8, 4, 0, 16, "XXXX"), false, T::kFormatNone, 0, 0, 0,
         "The file \"%s\" doesn't appear to be a valid .etc file !"},
        {"v3 ETC given PVRTC", "etc", PVR3(0x03525650, 2, 8, 8, 1, 0, 32), false, T::kFormatNone, 0, 0, 0,
         "The file \"%s\" doesn't appear to be compressed using ETC1 !"},
        {"header only", "pvr", Bytes(52, 0), false, T::kFormatNone, 0, 0, 0, ""},
        {"65535 x 65535", "pvr", PVR3(0x03525650, 2, 65535, 65535, 1, 0, 64), false, T::kFormatNone, 0, 0, 0, ""},
        {"ATC RGB with key/value data", "atc", KTX(0x8C92, 8, 8, {32, 8, 8, 8}, 40), true, T::kFormatATCRGB, 8, 8, 4,
         ""},
        {"ATC RGBA", "atc", KTX(0x8C93, 4, 4, {16}, 0), true, T::kFormatATCRGBA, 4, 4, 1, ""},
        {"ATC level larger than the texture", "atc", KTX(0x8C92, 4, 4, {64}, 0), true, T::kFormatATCRGB, 4, 4, 1,
         ""},
        {"ATC level past the end", "atc", KTX(0x8C92, 8, 8, {32, 8}, 0, {32, 0x10000}), false, T::kFormatNone, 0, 0,
         0, ""},
        {"ATC key/value past the end", "atc", [] {
             Bytes file = KTX(0x8C92, 8, 8, {32}, 0);
             // In 32 bits, 64 + 0xFFFFFFF0 wraps round to 48, which lies inside this 100-byte
             // file. The refusal depends on a check that doesn't wrap.
             Put32(file, 60, 0xFFFFFFF0u);
             return file;
         }(), false, T::kFormatNone, 0, 0, 0, ""},
        {"ATC not ATC", "atc", KTX(0x83F0, 8, 8, {32}, 0), false, T::kFormatNone, 0, 0, 0,
         "The file \"%s\" doesn't appear to be compressed using ATC !"},
        {"ATC bad identifier", "atc", Bytes(80, 'k'), false, T::kFormatNone, 0, 0, 0,
         "The file \"%s\" doesn't appear to be a valid .atc file !"},
    };
    int index = 0;
    for (const FileCase& c : cases) {
        SCOPED_TRACE(c.szName);
        // Warnings pile up over the cases, and the comparison at the end of the loop needs this
        // case's alone.
        Warnings().clear();
        const std::string path = Write("file" + std::to_string(index++) + "." + c.szEnding, c.oFile);
        TextureHolder texture = NewTexture();
        EXPECT_EQ(texture->CreateFromFile(String(path.c_str())), c.bLoaded);
        EXPECT_EQ(texture->GetFormat(), c.eFormat);
        EXPECT_EQ(texture->GetWidth(), c.iWidth);
        EXPECT_EQ(texture->GetHeight(), c.iHeight);
        EXPECT_EQ(texture->GetLevelCount(), c.iLevels);
        std::vector<std::string> expected;
        if (!c.sWarning.empty()) {
            expected.push_back(c.sWarning);
            // Puts the path in for the two characters of the placeholder. A warning in the table
            // must contain %s, or find() returns npos and replace() throws.
            expected.back().replace(expected.back().find("%s"), 2, path);
        }
        // The whole list is compared, so an extra warning fails the case as well. Rows with an
        // empty text, such as the truncated files, must be refused silently.
        EXPECT_EQ(Warnings(), expected);
    }
}

// Without the capability the loaders do not even look at the file; Mesa's device claims none, so
// the search by name goes on to the next ending.
TEST_F(CompressedFiles, DevicesWithoutTheCompressionPassOver) {
    Claim(false);
    // A well-formed file that loads when PVRTC is claimed, so here the capability alone can stop
    // it.
    const std::string pvr = Write("a.pvr", PVR3(0x03525650, 2, 16, 16, 1, 0, 128));
    // The bad tag here and the bad identifier below would each give a warning if the file were
    // read; the empty list at the end shows that neither was.
    const std::string etc = Write("a.etc", PVR2(0x36, 0, 8, 4, 0, 16, "XXXX"));
    const std::string atc = Write("a.atc", Bytes(80, 'k'));
    for (const std::string& path : {pvr, etc, atc}) {
        TextureHolder texture = NewTexture();
        EXPECT_FALSE(texture->CreateFromFile(String(path.c_str())));
        EXPECT_EQ(texture->GetFormat(), T::kFormatNone);
    }
    EXPECT_EQ(Warnings(), std::vector<std::string>());
}

// Needs no files and leaves the start of the device to the test, since CompressedFiles would start
// the null one.
class CompressedFilesGL : public GFXTextureTestBase {};

// Reads the capabilities as Init() left them, without Claim(), so it shows what the device itself
// reports.
TEST_F(CompressedFilesGL, MesaClaimsNoneOfTheCompressions) {
    ASSERT_TRUE(StartDevice(false));
    EXPECT_FALSE(Device().oCaps.bPVRTCTextures);
    EXPECT_FALSE(Device().oCaps.bETCTextures);
    EXPECT_FALSE(Device().oCaps.bATCTextures);
}

}  // namespace
}  // namespace EngineCore
}  // namespace Velmora
