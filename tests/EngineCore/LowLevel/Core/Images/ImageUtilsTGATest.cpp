/*
 * Tests the TGA reader and writer in both directions against ImageMagick, and against small files
 * built byte by byte. Header makes the fixed 18-byte start of a file, to which tests append an ID,
 * pixels or packets, while BottomUp turns the tool's row order into the engine's. Reading takes
 * two steps: ReadHeaderInfosTGA gives the size, then DecompressTGA fills a buffer of that size.
 * The remaining tests cover packet boundaries, refused or short data, and a tag stored in a file
 * on disk.
 */
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "EngineCore/LowLevel/Core/Images/ImageUtils.h"
#include "tests/support/ExternalTool.h"
#include "tests/support/ImageTestTools.h"
#include "tests/support/TemporaryFolder.h"

using namespace Velmora::EngineCore;
using Velmora::Test::RunTool;
using Bytes = std::vector<u8>;

namespace {

Bytes Header(u8 type, u16 width, u16 height, u8 bits, u8 descriptor, u8 idLength = 0) {
    // Bytes not set below stay zero. Width and height are stored low byte first, so 16384 becomes
    // 0x00, 0x40. An ID length only declares the ID; the caller must append its bytes.
    Bytes header(18, 0);
    header[0] = idLength;
    header[2] = type;
    header[12] = u8(width), header[13] = u8(width >> 8);
    header[14] = u8(height), header[15] = u8(height >> 8);
    header[16] = bits;
    header[17] = descriptor;
    return header;
}

// ImageMagick's pixels (after -auto-orient: top row of the picture first) turned to the engine's order (bottom row
// first).
Bytes BottomUp(const Bytes& topDown, u32 width, u32 height, u32 size) {
    return Velmora::Test::ReverseRows(topDown, width, height, size);
}

TEST(ImageUtilsTGA, ImageMagickFilesDecode) {
    // Alpha grows with the column, so neighbours in a row differ and the run-length file with
    // alpha has no runs along its rows.
    const char* const alphaRamp = "-alpha set -channel A -fx 'i/w' +channel ";
    struct Case {
        bool alpha;
        const char* compression;
        const char* orientation;
    };
    const Case cases[] = {
        {false, "None", "BottomLeft"}, {false, "RLE", "BottomLeft"}, {false, "None", "TopLeft"},
        {false, "RLE", "TopLeft"},     {true, "None", "BottomLeft"}, {true, "RLE", "TopLeft"},
    };
    for (const Case& c : cases) {
        // The fixed seed repeats the same noise, which has few equal neighbours, and the red line
        // across row 4 adds a stretch of equal pixels for the run-length files without alpha.
        const std::string make = std::string("convert -size 37x9 -seed 5 plasma:fractal ") +
                                 "-fill red -draw 'line 0,4 36,4' " + (c.alpha ? alphaRamp : "-alpha off ") +
                                 "-orient " + c.orientation + " -compress " + c.compression + " tga:-";
        Bytes tga, expected;
        ASSERT_TRUE(RunTool(make, Bytes(), tga)) << make;
        const u32 size = c.alpha ? 4 : 3;
        // The tool decodes its own file to give the reference, and -auto-orient brings both
        // orientations to top row first, so one expected order serves all the cases.
        ASSERT_TRUE(RunTool(std::string("convert tga:- -auto-orient -depth 8 ") + (c.alpha ? "rgba:-" : "rgb:-"), tga,
                            expected));
        u32 width = 0, height = 0, bytesPerPixel = 0;
        // The size must be confirmed before the pixel buffer is allocated from it, hence the fatal
        // assertions that follow.
        ASSERT_TRUE(
            ImageUtils::ReadHeaderInfosTGA(tga.data(), static_cast<u32>(tga.size()), width, height, bytesPerPixel));
        ASSERT_EQ(width, 37u);
        ASSERT_EQ(height, 9u);
        ASSERT_EQ(bytesPerPixel, size);
        Bytes pixels(width * height * size);
        ASSERT_TRUE(ImageUtils::DecompressTGA(tga.data(), static_cast<u32>(tga.size()), width, height, pixels.data()))
            << c.compression << " " << c.orientation;
        EXPECT_EQ(pixels, BottomUp(expected, width, height, size)) << c.compression << " " << c.orientation;
    }
}

TEST(ImageUtilsTGA, EncodedFilesReadBackInImageMagick) {
    Bytes source;
    // Here alpha depends on the row alone, so the blue rectangle keeps runs of equal pixels along
    // its two rows.
    ASSERT_TRUE(
        RunTool("convert -size 41x6 -seed 9 plasma:fractal -fill blue -draw 'rectangle 0,0 40,1' -alpha set "
                "-channel A -fx 'j/h' +channel -depth 8 rgba:-",
                Bytes(), source));
    const Bytes engineOrder = BottomUp(source, 41, 6, 4);
    for (bool runLength : {false, true}) {
        // Five bytes per pixel is the worst case for run-length data: a packet byte in front of
        // every four-byte pixel.
        Bytes tga(18 + 41 * 6 * 5);
        u32 size = 0;
        // The last argument is false because the source is in RGBA order; true means the pixels
        // already have the file's BGR order.
        ASSERT_TRUE(ImageUtils::CompressTGA(41, 6, 4, engineOrder.data(), tga.data(), size, runLength, false));
        // The buffer was sized for the worst case, so it is cut to the length written before the
        // tool reads it.
        tga.resize(size);
        Bytes back;
        ASSERT_TRUE(RunTool("convert tga:- -auto-orient -depth 8 rgba:-", tga, back));
        EXPECT_EQ(back, source) << runLength;
        // Reading back with the engine alone would not notice an encoder and a decoder that share
        // a mistake, so both readers must agree.
        Bytes ours(source.size());
        ASSERT_TRUE(ImageUtils::DecompressTGA(tga.data(), size, 41, 6, ours.data()));
        EXPECT_EQ(ours, engineOrder);
    }
}

TEST(ImageUtilsTGA, RunLengthPackets) {
    struct Case {
        std::vector<u8> row;  // one grey value per 3-byte pixel
        Bytes packets;        // packet headers, each followed by its pixel values
    };
    // The high bit of a packet byte marks a run and the low seven bits hold the count less one:
    // 130 equal pixels give 0xFF (128) and 0x81 (2). Two equal pixels are already enough to end a
    // raw packet and start a run.
    const Case cases[] = {
        {std::vector<u8>(130, 5), {0xFF, 5, 0x81, 5}},
        {{1, 2, 2}, {0x00, 1, 0x81, 2}},
        {{1, 1, 2, 3, 3}, {0x81, 1, 0x00, 2, 0x81, 3}},
    };
    for (const Case& c : cases) {
        const u32 width = static_cast<u32>(c.row.size());
        Bytes pixels;
        // The three channels are equal, so one byte stands for the whole pixel when the packets
        // are listed.
        for (u8 v : c.row) pixels.insert(pixels.end(), {v, v, v});
        Bytes tga(18 + width * 4);
        u32 size = 0;
        ASSERT_TRUE(ImageUtils::CompressTGA(width, 1, 3, pixels.data(), tga.data(), size, true, true));
        Bytes packets;
        // Steps from packet to packet: a run stores one pixel whatever its count, a raw packet
        // stores all of them. For {1, 1, 2, 3, 3} the packet bytes are at 18, 22 and 26, and the
        // walk ends at 30.
        for (u32 i = 18; i < size;) {
            const u8 header = tga[i++];
            packets.push_back(header);
            const u32 count = header & 0x80 ? 1 : (header & 0x7F) + 1u;
            for (u32 k = 0; k < count; ++k, i += 3) packets.push_back(tga[i]);
        }
        EXPECT_EQ(packets, c.packets);
    }
    // 200 different pixels: raw packets of 128 and 72.
    Bytes distinct;
    for (u32 i = 0; i < 200; ++i) distinct.insert(distinct.end(), {u8(i), 0, 0});
    Bytes tga(18 + 200 * 4);
    u32 size = 0;
    ASSERT_TRUE(ImageUtils::CompressTGA(200, 1, 3, distinct.data(), tga.data(), size, true, false));
    EXPECT_EQ(tga[18], 0x7F);
    // The second packet starts after the file header, one packet byte and 128 pixels, at 403; 0x47
    // is 71, meaning 72 pixels.
    EXPECT_EQ(tga[18 + 1 + 128 * 3], 0x47);
    EXPECT_EQ(size, 18u + 2 + 200 * 3);

    // Uncompressed, already BGR: the header and the bytes as they are.
    ASSERT_TRUE(ImageUtils::CompressTGA(200, 1, 3, distinct.data(), tga.data(), size, false, true));
    EXPECT_EQ(size, 18u + 600);
    EXPECT_EQ(Bytes(tga.begin() + 18, tga.begin() + 618), distinct);
    // Type 2 is uncompressed colour; the run-length counterpart is type 10.
    EXPECT_EQ(tga[2], 2);
    // Two bytes per pixel is not a size the encoder accepts.
    EXPECT_FALSE(ImageUtils::CompressTGA(2, 1, 2, distinct.data(), tga.data(), size, false, true));
}

TEST(ImageUtilsTGA, PacketsCrossRowsAndOriginsAgree) {
    // 2x2, 24 bits: one run of 3 pixels spanning both rows, then one raw pixel. An image ID of
    // 2 bytes sits between the header and the pixels.
    Bytes bottomUp = Header(10, 2, 2, 24, 0x00, 2);
    // 0x82 repeats the pixel 1, 2, 3 three times, filling the bottom row and the first pixel of
    // the top one, so a decoder must not restart packets at a row's end. 0x00 then brings one raw
    // pixel.
    bottomUp.insert(bottomUp.end(), {'i', 'd', 0x82, 1, 2, 3, 0x00, 4, 5, 6});
    u8 pixels[12] = {};
    ASSERT_TRUE(ImageUtils::DecompressTGA(bottomUp.data(), static_cast<u32>(bottomUp.size()), 2, 2, pixels));
    EXPECT_EQ(Bytes(pixels, pixels + 12), (Bytes{3, 2, 1, 3, 2, 1, 3, 2, 1, 6, 5, 4}));

    // The same picture stored top row first.
    Bytes topDown = Header(2, 2, 2, 24, 0x20);
    topDown.insert(topDown.end(), {1, 2, 3, 4, 5, 6, 1, 2, 3, 1, 2, 3});
    u8 again[12] = {};
    ASSERT_TRUE(ImageUtils::DecompressTGA(topDown.data(), static_cast<u32>(topDown.size()), 2, 2, again));
    EXPECT_EQ(Bytes(again, again + 12), (Bytes{3, 2, 1, 3, 2, 1, 3, 2, 1, 6, 5, 4}));
}

TEST(ImageUtilsTGA, RefusedAndTruncatedInput) {
    u8 out[64] = {};
    Bytes sixteen = Header(2, 2, 2, 16, 0);
    sixteen.resize(18 + 8);
    u32 width, height, bytesPerPixel;
    // A 16-bit file is described but not decoded: the header reports 2 bytes per pixel, and
    // DecompressTGA refuses it below.
    ASSERT_TRUE(ImageUtils::ReadHeaderInfosTGA(sixteen.data(), 26, width, height, bytesPerPixel));
    EXPECT_EQ(bytesPerPixel, 2u);
    EXPECT_FALSE(ImageUtils::DecompressTGA(sixteen.data(), 26, 2, 2, out));
    // The image needs 18 + 4 * 2 = 26 bytes; 25 is one short of the pixels and 17 is short of the
    // header itself.
    EXPECT_FALSE(ImageUtils::ReadHeaderInfosTGA(sixteen.data(), 25, width, height, bytesPerPixel));
    EXPECT_FALSE(ImageUtils::ReadHeaderInfosTGA(sixteen.data(), 17, width, height, bytesPerPixel));

    Bytes raw = Header(2, 2, 2, 24, 0);
    raw.resize(18 + 11);  // one byte short
    EXPECT_FALSE(ImageUtils::DecompressTGA(raw.data(), static_cast<u32>(raw.size()), 2, 2, out));
    raw.resize(18 + 12);
    EXPECT_FALSE(ImageUtils::DecompressTGA(raw.data(), static_cast<u32>(raw.size()), 2, 3, out));  // not its size
    EXPECT_TRUE(ImageUtils::DecompressTGA(raw.data(), static_cast<u32>(raw.size()), 2, 2, out));

    Bytes rle = Header(10, 4, 4, 32, 0);
    rle.insert(rle.end(), {0x7F, 1, 2, 3});  // a raw packet of 128 pixels cut short
    EXPECT_FALSE(ImageUtils::DecompressTGA(rle.data(), static_cast<u32>(rle.size()), 4, 4, out));
    Bytes packetsEnd = Header(10, 4, 4, 32, 0);
    // Five bytes could hold the 16 pixels, since one packet may carry 128, so the shortage shows
    // only by counting what the packets deliver: 0x80 is a run of one.
    packetsEnd.insert(packetsEnd.end(), {0x80, 1, 2, 3, 4});  // one pixel, then no more packets
    EXPECT_FALSE(ImageUtils::DecompressTGA(packetsEnd.data(), static_cast<u32>(packetsEnd.size()), 4, 4, out));
    // The declared ID would put the pixels at byte 218 of a file that is 21 bytes long.
    Bytes idTooLong = Header(2, 1, 1, 24, 0, 200);
    idTooLong.insert(idTooLong.end(), {1, 2, 3});
    EXPECT_FALSE(ImageUtils::DecompressTGA(idTooLong.data(), static_cast<u32>(idTooLong.size()), 1, 1, out));
}

// The data after the header and ID must be able to hold the declared pixels: raw pixels byte for
// byte, run-length ones at 128 a packet of a packet byte and one pixel. A header that declares
// 16384 x 16384 over 200 bytes gives no size, so that no caller allocates its image.
TEST(ImageUtilsTGA, DataThatCannotHoldTheImageGivesNoSize) {
    struct Case {
        const char* sName;
        u8 iType;
        u16 iWidth, iHeight;
        u8 iBits;
        u8 iIDLength;
        u32 iStored;  // bytes after the header, the ID's included
        bool bHolds;
    };
    // The run-length bound is packets times (1 + pixel size). 16 x 8 is 128 pixels, one packet, 5
    // bytes at 32 bits; 129 x 2 grey is 258 pixels, three packets, 6 bytes, so 4 are refused. For
    // 16384 x 16384 at 32 bits, raw data needs 1073741824 bytes and run-length data at least
    // 10485760.
    const Case cases[] = {
        {"raw, whole", 2, 2, 2, 24, 0, 12, true},
        {"raw, a byte short", 2, 2, 2, 24, 0, 11, false},
        {"raw behind an ID", 2, 2, 2, 32, 5, 21, true},
        {"raw, the ID eats a byte", 2, 2, 2, 32, 5, 20, false},
        {"ID past the end", 2, 1, 1, 24, 200, 3, false},
        {"run-length, one packet of 128", 10, 16, 8, 32, 0, 5, true},
        {"run-length, 256 in one packet", 10, 16, 16, 32, 0, 5, false},
        {"run-length, 256 in two packets", 10, 16, 16, 32, 0, 10, true},
        {"grey run-length", 11, 128, 2, 8, 0, 4, true},
        {"grey run-length, short", 11, 129, 2, 8, 0, 4, false},
        {"no pixels", 2, 0, 4, 24, 0, 0, true},
        {"16384 x 16384 raw in 200 bytes", 2, 16384, 16384, 32, 0, 200, false},
        {"16384 x 16384 run-length in 200 bytes", 10, 16384, 16384, 32, 0, 200, false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.sName);
        Bytes file = Header(c.iType, c.iWidth, c.iHeight, c.iBits, 0, c.iIDLength);
        // The stored bytes include any ID: 5 of the 21 in the raw case behind an ID leave exactly
        // the 16 that four pixels need.
        file.resize(18 + c.iStored, 0x80);
        u32 width = 0, height = 0, bytesPerPixel = 0;
        // The check and the header reader must agree, so a caller that only reads the header is
        // covered by the same bound.
        EXPECT_EQ(ImageUtils::IsTGADataLongEnough(file.data(), static_cast<u32>(file.size())), c.bHolds);
        EXPECT_EQ(ImageUtils::ReadHeaderInfosTGA(file.data(), static_cast<u32>(file.size()), width, height,
                                                 bytesPerPixel),
                  c.bHolds);
    }
    // An image without pixels needs no data, but the 18 header bytes must still be there.
    EXPECT_FALSE(ImageUtils::IsTGADataLongEnough(Header(2, 0, 0, 24, 0).data(), 17));
}

}  // namespace

namespace {

TEST(ImageUtilsTGAFiles, WriteReadAndTag) {
    Velmora::Test::TemporaryFolder folder;
    // A grey run-length image and a colour one, read back by ImageMagick.
    const Bytes grey = {0, 0, 0, 9, 200, 200};
    const std::string greyPath = folder / "grey.tga";
    // The rows go in bottom first, {0, 0, 0} then {9, 200, 200}, so the tool returns them the
    // other way round.
    ASSERT_TRUE(ImageUtils::WriteTGA(greyPath.c_str(), 3, 2, 1, grey.data(), true, false));
    Bytes back;
    ASSERT_TRUE(RunTool("convert " + greyPath + " -auto-orient -depth 8 gray:-", Bytes(), back));
    EXPECT_EQ(back, (Bytes{9, 200, 200, 0, 0, 0}));

    const Bytes colour = {255, 0, 0, 0, 255, 0};
    const std::string colourPath = folder / "colour.tga";
    ASSERT_TRUE(ImageUtils::WriteTGA(colourPath.c_str(), 2, 1, 3, colour.data(), false, false));
    u32 width = 0, height = 0, bytesPerPixel = 0;
    ASSERT_TRUE(ImageUtils::ReadHeaderInfosTGA(colourPath.c_str(), width, height, bytesPerPixel));
    EXPECT_EQ(width, 2u);
    EXPECT_EQ(height, 1u);
    EXPECT_EQ(bytesPerPixel, 3u);
    EXPECT_FALSE(ImageUtils::WriteTGA((folder / "bad.tga").c_str(), 2, 1, 2, colour.data(), false, false));

    // Tag 1 rewrites the file run-length encoded without a record; tag 7 appends one.
    u32 tag = 0;
    // The steps build on each other: tag 1 must leave nothing to read, and only then does tag 7 on
    // the same file show that a record was added.
    ASSERT_TRUE(ImageUtils::WriteTGAMetaData(colourPath.c_str(), 1));
    EXPECT_FALSE(ImageUtils::ReadTGAMetaData(colourPath.c_str(), tag));
    ASSERT_TRUE(ImageUtils::WriteTGAMetaData(colourPath.c_str(), 7));
    ASSERT_TRUE(ImageUtils::ReadTGAMetaData(colourPath.c_str(), tag));
    EXPECT_EQ(tag, 7u);
    const std::string tagged = Velmora::Test::TemporaryFolder::ReadFile(colourPath);
    // The file ends in the 26-byte TGA 2.0 footer, whose last 18 bytes are this signature, a full
    // stop and a zero byte.
    EXPECT_EQ(tagged.substr(tagged.size() - 18, 16), "TRUEVISION-XFILE");
    // WriteTGA stored the image uncompressed, so type 10 proves that tagging encoded it anew.
    EXPECT_EQ(static_cast<u8>(tagged[2]), 10);
    // The pixels must survive both rewrites, and the appended record must not disturb another
    // reader.
    ASSERT_TRUE(RunTool("convert " + colourPath + " -auto-orient -depth 8 rgb:-", Bytes(), back));
    EXPECT_EQ(back, colour);

    // Short and empty files.
    folder.WriteFile("short.tga", "KVEX");
    // Four bytes cannot hold the signature, so the read must fail instead of reaching back before
    // the start of the file.
    EXPECT_FALSE(ImageUtils::ReadTGAMetaData((folder / "short.tga").c_str(), tag));
    folder.WriteFile("empty.tga", "");  // an empty file does not open
    EXPECT_FALSE(ImageUtils::ReadHeaderInfosTGA((folder / "empty.tga").c_str(), width, height, bytesPerPixel));
    EXPECT_FALSE(ImageUtils::ReadHeaderInfosTGA((folder / "none.tga").c_str(), width, height, bytesPerPixel));
}

}  // namespace
