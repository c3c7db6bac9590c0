// Brushes read from texture files under the work path: DDS and TGA files from ImageMagick, JPEG
// files from cjpeg (against djpeg's pixels), PVR files written here, the refused DDZ files, and
// damaged, oversized or badly named files refused cleanly.
#include <string>
#include <vector>

#include "EngineCore/LowLevel/Core/Images/ImageUtils.h"
#include "tests/EngineCore/HighLevel/Graphics/PixelMaps/GFXPixelMapFixture.h"
#include "tests/support/ExternalTool.h"

namespace Velmora {
namespace EngineCore {
namespace {

// Writes texture files into the folder the engine reads from, asks a pixel map for a brush by
// texture name without extension, and compares the brush's bytes with a reference decoding of the
// same file. Made and PVRFile supply file contents, Write stores them, and BrushBytes turns a
// brush into flat bytes that can be matched against Flipped rows, since DDS brushes start at the
// top row while TGA and JPEG brushes start at the bottom. A refused file must give false and leave
// no brush under the requested name.
typedef std::vector<u8> Bytes;
typedef GFXPixelMap P;
using Test::RunTool;

// A 6 x 4 picture with alpha, made by ImageMagick.
const char* const kPicture = "convert -size 6x4 gradient:red-blue -alpha set -channel A -fx '0.25+i/10' +channel";

// The output argument ends the ImageMagick command line, and its "-" sends the file to standard
// output, from where RunTool collects it.
Bytes Made(const std::string& output) {
    Bytes bytes;
    EXPECT_TRUE(RunTool(std::string(kPicture) + " " + output, Bytes(), bytes)) << output;
    return bytes;
}

// Stores the value low byte first, so 0x03525650 becomes 50 56 52 03, the letters PVR and a 3. The
// four bytes must already exist in data, as nothing is resized here.
void Put32(Bytes& data, size_t offset, u32 value) {
    for (int i = 0; i < 4; ++i) data[offset + i] = static_cast<u8>(value >> (8 * i));
}

// A PVR version 3 file of one 8 x 8 level of PVRTC 4 bits per pixel with alpha.
Bytes PVRFile() {
    // The header takes 52 bytes. The last four, the metadata size, stay zero, so the pixel data
    // follows at once.
    Bytes file(52, 0);
    Put32(file, 0, 0x03525650);
    Put32(file, 8, 3);
    Put32(file, 24, 8);
    Put32(file, 28, 8);
    Put32(file, 32, 1);
    Put32(file, 36, 1);
    Put32(file, 40, 1);
    Put32(file, 44, 1);
    // 8 x 8 pixels at 4 bits are 32 bytes. The odd factor 37 keeps all 32 values different, even
    // after they wrap at 256.
    for (u32 i = 0; i < 32; ++i) file.push_back(static_cast<u8>(i * 37 + 11));
    return file;
}

class PixelMapBrushFile : public PixelMapTestBase {
protected:
    void Write(const std::string& relative, const Bytes& bytes) {
        oFolder.WriteFile(relative, std::string(bytes.begin(), bytes.end()));
    }
    // The brush's pixels as R, G, B, A bytes, row 0 first.
    static Bytes BrushBytes(const P::Brush& brush) {
        // Reads the entries as raw memory, which works because each one is four bytes in R, G, B,
        // A order.
        const u8* first = reinterpret_cast<const u8*>(brush.aPixels.GetItems());
        return Bytes(first, first + brush.iWidth * brush.iHeight * 4);
    }
    // Rows of 4-byte pixels in the other order.
    static Bytes Flipped(const Bytes& rows, u32 width) {
        Bytes out;
        // The test comes before the decrement, so the unsigned row runs down to 0 and stops there:
        // 96 bytes at width 6 give rows 3, 2, 1, 0.
        for (size_t row = rows.size() / (width * 4); row-- > 0;)
            out.insert(out.end(), rows.begin() + row * width * 4, rows.begin() + (row + 1) * width * 4);
        return out;
    }
};

TEST_F(PixelMapBrushFile, ReadsDDSAndTGAFilesInTheirOwnRowOrder) {
    // ImageMagick's reading of each file, the picture's top row first.
    const Bytes ddsFile = Made("-define dds:compression=none -define dds:mipmaps=0 dds:-"), tgaFile = Made("tga:-");
    Bytes ddsPicture, tgaPicture;
    ASSERT_TRUE(RunTool("convert dds:- -depth 8 rgba:-", ddsFile, ddsPicture));
    ASSERT_TRUE(RunTool("convert tga:- -auto-orient -depth 8 rgba:-", tgaFile, tgaPicture));
    // 96 bytes; without this check an empty reference could go unnoticed until the comparison
    // below.
    ASSERT_EQ(ddsPicture.size(), 6u * 4 * 4);
    Write("Resources/Textures/Plain.dds", ddsFile);
    // The folder part of a texture name goes before Resources/Textures, so Pics/Stamp is looked up
    // here, while plain names start at Resources/Textures itself.
    Write("Pics/Resources/Textures/Stamp.tga", tgaFile);
    PixelMapHolder map = NewMap(16, 16);

    ASSERT_TRUE(map->CreateBrushFromTexture(String("dds"), String("Plain")));
    const P::Brush* dds = map->GetBrush(String("dds"));
    ASSERT_NE(dds, nullptr);
    EXPECT_EQ(dds->iWidth, 6);
    EXPECT_EQ(dds->iHeight, 4);
    EXPECT_EQ(BrushBytes(*dds), ddsPicture);  // DDS rows as stored: the top first

    ASSERT_TRUE(map->CreateBrushFromTexture(String("tga"), String("Pics/Stamp")));
    const P::Brush* tga = map->GetBrush(String("tga"));
    ASSERT_NE(tga, nullptr);
    EXPECT_EQ(BrushBytes(*tga), Flipped(tgaPicture, 6));  // TGA rows: the bottom first
}

TEST_F(PixelMapBrushFile, ReadsJPEGFilesAsOpaqueBrushes) {
    Bytes ppm, jpeg, decodedPPM, decoded;
    // The fixed seed gives the same picture on each run.
    ASSERT_TRUE(RunTool("convert -size 16x8 -seed 3 plasma:fractal -depth 8 ppm:-", Bytes(), ppm));
    ASSERT_TRUE(RunTool("cjpeg -quality 90", ppm, jpeg));
    ASSERT_TRUE(RunTool("djpeg -pnm", jpeg, decodedPPM));
    ASSERT_TRUE(RunTool("convert ppm:- -alpha opaque -depth 8 rgba:-", decodedPPM, decoded));
    Write("Resources/Textures/Photo.jpg", jpeg);
    PixelMapHolder map = NewMap(16, 16);
    ASSERT_TRUE(map->CreateBrushFromTexture(String("photo"), String("Photo")));
    const P::Brush* brush = map->GetBrush(String("photo"));
    ASSERT_NE(brush, nullptr);
    ASSERT_EQ(brush->iWidth, 16);
    ASSERT_EQ(brush->iHeight, 8);
    const Bytes got = BrushBytes(*brush), expected = Flipped(decoded, 16);
    ASSERT_EQ(got.size(), expected.size());
    // Two JPEG decoders may round differently, so each channel may be off by 2. Alpha is part of
    // the comparison and is 255 in the reference.
    for (size_t i = 0; i < got.size(); ++i) ASSERT_NEAR(got[i], expected[i], 2) << i;
}

TEST_F(PixelMapBrushFile, ReadsPVRFilesThroughThePVRTCDecoder) {
    const Bytes pvr = PVRFile();
    Write("Resources/Textures/Chip.pvr", pvr);
    // The reference comes from the engine's own decoder, so the test proves that the brush holds
    // the decoder's output unchanged, rows included, and not that the decoding itself is right.
    Bytes reference(8 * 8 * 4);
    ASSERT_TRUE(ImageUtils::DecompressPVR(pvr.data(), u32(pvr.size()), 8, 8, reference.data()));
    PixelMapHolder map = NewMap(16, 16);
    ASSERT_TRUE(map->CreateBrushFromTexture(String("chip"), String("Chip")));
    EXPECT_EQ(BrushBytes(*map->GetBrush(String("chip"))), reference);
}

TEST_F(PixelMapBrushFile, TakesTheFirstFileFoundAndRefusesDDZFiles) {
    Write("Resources/Textures/Both.pvr", PVRFile());
    Write("Resources/Textures/Both.tga", Made("tga:-"));
    PixelMapHolder map = NewMap(16, 16);
    ASSERT_TRUE(map->CreateBrushFromTexture(String("both"), String("Both")));
    // The PVR picture is 8 wide and the TGA picture 6, so the width tells which of the two files
    // was read.
    EXPECT_EQ(map->GetBrush(String("both"))->iWidth, 8);

    Write("Resources/Textures/Packed.ddz", Bytes(200, 1));
    Write("Resources/Textures/Packed.tga", Made("tga:-"));
    // The DDZ file is found before the TGA file, and its refusal ends the search instead of
    // falling back to the readable TGA.
    EXPECT_FALSE(map->CreateBrushFromTexture(String("packed"), String("Packed")));
    EXPECT_EQ(map->GetBrush(String("packed")), nullptr);
    const std::string path = oFolder.GetPath() + "/Resources/Textures/Packed.ddz";
    EXPECT_TRUE(Warned("Could not open file '" + path + "' : unhandled compression type"));
}

TEST_F(PixelMapBrushFile, RefusesDamagedOversizedAndBadlyNamedFiles) {
    Device().oCaps.iMaxTextureSize = 2048;
    Bytes tallTGA(18, 0);
    // The width is stored low byte first: 0x88 + 0x13 * 256 = 136 + 4864 = 5000, above the limit
    // of 2048 set for the device.
    tallTGA[2] = 2, tallTGA[12] = 0x88, tallTGA[13] = 0x13, tallTGA[14] = 4, tallTGA[16] = 32;  // 5000 x 4
    // All 80000 pixel bytes are present, so the file is too wide but not cut short.
    tallTGA.resize(tallTGA.size() + 5000 * 4 * 4, 0x7F);
    Bytes cutTGA = Made("tga:-");
    cutTGA.resize(cutTGA.size() / 2);
    Bytes grey, cutJPEG;
    ASSERT_TRUE(RunTool("convert -size 16x16 xc:gray ppm:-", Bytes(), grey));
    ASSERT_TRUE(RunTool("cjpeg", grey, cutJPEG));
    // 40 bytes end within the JPEG headers, before any picture data.
    cutJPEG.resize(40);
    Bytes cutDDS = Made("-define dds:compression=none -define dds:mipmaps=0 dds:-");
    cutDDS.resize(cutDDS.size() - 10);
    const std::vector<std::pair<std::string, Bytes>> files = {
        {"Tall.tga", tallTGA}, {"CutTGA.tga", cutTGA},        {"CutJPEG.jpg", cutJPEG},
        {"CutDDS.dds", cutDDS}, {"Noise.pvr", Bytes(80, 0xA5)}, {"Empty.tga", Bytes()},
    };
    PixelMapHolder map = NewMap(16, 16);
    for (const auto& file : files) {
        Write("Resources/Textures/" + file.first, file.second);
        // Cuts the dot and extension, which works because every extension in the list has three
        // letters.
        const std::string name = file.first.substr(0, file.first.size() - 4);
        EXPECT_FALSE(map->CreateBrushFromTexture(String("b"), String(name.c_str()))) << file.first;
        EXPECT_EQ(map->GetBrush(String("b")), nullptr) << file.first;
    }

    // A readable file stands behind some of the names below, so a refusal there comes from the
    // name and not from a missing file.
    Write("Resources/Textures/Good.tga", Made("tga:-"));
    String withNul("G");
    // The length is passed because the text holds a zero byte, at which a plain C string would
    // end.
    withNul.AddData(6, "o\0od/x");
    for (const String& name : {String("../Resources/Textures/Good"), String("/etc/passwd"), String(""), withNul,
                               String("Missing")})
        EXPECT_FALSE(map->CreateBrushFromTexture(String("b"), name)) << name.GetText();
    EXPECT_EQ(map->GetBrush(String("b")), nullptr);
}

TEST_F(PixelMapBrushFile, OnlyThePlayerReadsBrushFiles) {
    Write("Resources/Textures/Good.tga", Made("tga:-"));
    Kernel* kernel = Kernel::GetInstance();
    kernel->Shutdown();
    ASSERT_TRUE(kernel->Init(Kernel::kModeEditor));
    // The work path is set again for the new kernel session, so that the file is within reach and
    // only the mode differs from the other tests.
    kernel->SetWorkPath(String((oFolder.GetPath() + "/").c_str()));
    {
        // The inner block destroys the map before the kernel shuts down.
        PixelMapHolder map = NewMap(0, 0);
        EXPECT_FALSE(map->CreateBrushFromTexture(String("b"), String("Good")));
    }
    kernel->Shutdown();
    // Returns to the runtime mode that the other tests rely on.
    ASSERT_TRUE(kernel->Init(Kernel::kModeRuntime));
}

}  // namespace
}  // namespace EngineCore
}  // namespace Velmora
