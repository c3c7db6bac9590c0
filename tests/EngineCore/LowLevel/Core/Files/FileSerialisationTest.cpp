/*
 * Pins down the bytes and text that File's operators produce, and what its readers return when
 * data is short, damaged or oversized. Most tests work on one file opened for saving: they write,
 * move the shared cursor back to the start and read the same buffer again. Compressed blocks are
 * checked against Python's zlib in both directions, so that a matching mistake in writer and
 * reader cannot hide. The last test covers the text mode, where numbers are formatted and strings
 * are split at separators.
 */
#include <gtest/gtest.h>

#include <cstdio>
#include <cstring>
#include <string>
#include <vector>

#include "EngineCore/LowLevel/Core/Files/File.h"
#include "tests/support/ExternalTool.h"
#include "tests/support/TemporaryFolder.h"

using namespace Velmora::EngineCore;
using Bytes = std::vector<u8>;

namespace {

// Copies the whole buffer from its first byte, wherever the cursor stands.
Bytes FileBytes(const File& file) {
    const Buffer& stream = file.GetStream();
    return Bytes(stream.GetData(), stream.GetData() + stream.GetSize());
}

// A file in memory: opened for save on a scratch path, used for writing and reading back.
class MemoryFile : public ::testing::Test {
protected:
    // The true selects the binary encodings, and 256 is only the starting reserve; the buffer can
    // grow past it.
    void SetUp() override { ASSERT_TRUE(oFile.OpenForSave((oFolder / "scratch").c_str(), true, 256)); }
    void Rewind() { oFile.SetPosition(0); }
    // Declared before oFile so that the file is destroyed first, while its folder still exists.
    Velmora::Test::TemporaryFolder oFolder;
    File oFile;
};

TEST_F(MemoryFile, EveryTypedOperatorRoundTrips) {
    Wave wave;
    wave.type = 3;
    // The reserved fields get values other than zero so that the byte comparison at the end
    // notices if they are dropped.
    wave.reserved0 = 9;
    wave.reserved1 = 0x1234;
    wave.base = 1.5f;
    wave.amplitude = -2.0f;
    wave.phase = 0.25f;
    wave.frequency = 8.0f;
    const FileUtils::FileTime time = {2009, 11, 2, 31, 23, 59, 60, 7};
    oFile << static_cast<unsigned char>(0xAB) << static_cast<signed char>(-5) << static_cast<unsigned short>(0xBEEF)
          << static_cast<short>(-2) << 0xDEADBEEFu << -7 << 3.25f << String("name") << String("")
          << Vector2(1, 2) << Vector3(3, 4, 5) << Vector4(6, 7, 8, 9) << Quaternion(0.5f, 0.5f, 0.5f, 0.5f)
          << GFXColor(0x11, 0x22, 0x33, 0x44) << wave << time;
    // A string takes a 4-byte count and its characters with no terminator: 8 bytes for "name" and
    // 4 for the empty one. The sum is 122.
    EXPECT_EQ(oFile.GetPosition(), 1 + 1 + 2 + 2 + 4 + 4 + 4 + 8 + 4 + 8 + 12 + 16 + 16 + 4 + 20 + 16u);

    Rewind();
    unsigned char u8v;
    signed char s8v;
    unsigned short u16v;
    short s16v;
    unsigned int u32v;
    int s32v;
    float fv;
    // Both start with text, so an empty string that left its target untouched would be caught.
    String name("stale"), empty("stale");
    Vector2 v2;
    Vector3 v3;
    Vector4 v4;
    Quaternion q;
    GFXColor colour;
    Wave waveBack;
    FileUtils::FileTime timeBack = {};
    oFile >> u8v >> s8v >> u16v >> s16v >> u32v >> s32v >> fv >> name >> empty >> v2 >> v3 >> v4 >> q >> colour >>
        waveBack >> timeBack;
    EXPECT_EQ(u8v, 0xAB);
    // Still the -5 read second: the wider reads that followed did not replace the last 8-bit
    // value.
    EXPECT_EQ(oFile.GetLastChar(), static_cast<u8>(-5));
    EXPECT_EQ(s8v, -5);
    EXPECT_EQ(u16v, 0xBEEF);
    EXPECT_EQ(s16v, -2);
    EXPECT_EQ(u32v, 0xDEADBEEFu);
    EXPECT_EQ(s32v, -7);
    EXPECT_EQ(fv, 3.25f);
    EXPECT_STREQ(name.GetText(), "name");
    EXPECT_TRUE(empty.IsEmpty());
    EXPECT_EQ(v2, Vector2(1, 2));
    EXPECT_EQ(v3, Vector3(3, 4, 5));
    EXPECT_EQ(v4, Vector4(6, 7, 8, 9));
    EXPECT_EQ(q, Quaternion(0.5f, 0.5f, 0.5f, 0.5f));
    EXPECT_EQ(colour, GFXColor(0x11, 0x22, 0x33, 0x44));
    EXPECT_EQ(std::memcmp(&waveBack, &wave, sizeof(Wave)), 0);
    EXPECT_EQ(std::memcmp(&timeBack, &time, sizeof(time)), 0);
}

TEST_F(MemoryFile, EncodingsOnDisk) {
    oFile << GFXColor(0x11, 0x22, 0x33, 0x44) << String("") << String("ab") << 1.0f;
    // The colour is stored last component first. Each string starts with its little-endian count,
    // and 1.0f is 0x3F800000, low byte first. That makes 4 + 4 + 6 + 4 = 18 bytes.
    EXPECT_EQ(FileBytes(oFile), (Bytes{0x44, 0x33, 0x22, 0x11, 0, 0, 0, 0, 2, 0, 0, 0, 'a', 'b', 0, 0, 0x80, 0x3F}));
    // Writing over existing bytes overwrites them; past the end extends the data.
    oFile.SetPosition(2);
    // Covers bytes 2 and 3, both inside the data, so the size stays at 18.
    oFile << static_cast<unsigned short>(0xFFFF);
    EXPECT_EQ(FileBytes(oFile)[2], 0xFF);
    EXPECT_EQ(FileBytes(oFile).size(), 18u);
}

TEST_F(MemoryFile, ReadsPastTheEndAreBounded) {
    oFile << static_cast<unsigned short>(0x0102);
    Rewind();
    // All bits are set beforehand, so bytes the reader failed to fill would show. The two stored
    // bytes 02 01 are followed by two zeros, and the cursor moves the full 4 bytes although only 2
    // exist.
    unsigned int value = 0xFFFFFFFF;
    oFile >> value;
    EXPECT_EQ(value, 0x0102u);  // the missing bytes read as zeros
    EXPECT_EQ(oFile.GetPosition(), 4u);
    float f = 1;
    oFile >> f;
    EXPECT_EQ(f, 0.0f);
    EXPECT_EQ(oFile.GetPosition(), 8u);

    // Strings: a count above the limit or above what is left reads empty, the cursor just after
    // the count; a huge count is safe.
    oFile.SetPosition(0);
    // Leaves 11 bytes: the huge count at 0, the count 3 at 4 and "abc" from 8 to 10. The first
    // read takes the huge number for a string length.
    oFile << 0xFFFFFFF0u << String("abc");
    Rewind();
    String text("x");
    oFile >> text;
    EXPECT_TRUE(text.IsEmpty());
    EXPECT_EQ(oFile.GetPosition(), 4u);
    // The count of 3 is over the limit of 2, so only the count is consumed. With a limit of 3 the
    // same string is accepted, so the limit is inclusive.
    oFile.GetSecureString(text, 2);
    EXPECT_TRUE(text.IsEmpty());
    EXPECT_EQ(oFile.GetPosition(), 8u);
    oFile.SetPosition(4);
    oFile.GetSecureString(text, 3);
    EXPECT_STREQ(text.GetText(), "abc");

    // ReadBuffer copies what is left and stops at the end.
    char bytes[16];
    std::memset(bytes, '#', sizeof(bytes));
    oFile.SetPosition(9);
    // Asks for 16 bytes with 2 left: "bc" is copied, the third byte keeps its '#', and the cursor
    // stops at 11. The typed readers above differ, as they move past the end.
    oFile.ReadBuffer(bytes, 4, 4);
    EXPECT_EQ(std::string(bytes, 3), "bc#");
    EXPECT_EQ(oFile.GetPosition(), 11u);
}

TEST_F(MemoryFile, SectionsNestAndSkip) {
    oFile.BeginWriteSection();
    oFile << 1u << 2.0f;
    oFile.BeginWriteSection();
    oFile << 3u;
    oFile.EndWriteSection();
    oFile.EndWriteSection();
    oFile << 0xCAFEu;
    const Bytes data = FileBytes(oFile);
    // The outer size is at 0, its values at 4 and 8, the inner size at 12, the inner value at 16
    // and 0xCAFE at 20. The outer body runs from 4 to 20, which is 16 bytes without its own size
    // field.
    EXPECT_EQ(data[0], 4 + 4 + 4 + 4);  // the inner section with its size field counts in the outer body
    EXPECT_EQ(data[12], 4);

    // One read leaves the cursor at 8 and three leave it at 16, the third taking the inner size
    // field as a plain number. EndReadSection has to land on 20 either way.
    for (int reads : {1, 3}) {
        Rewind();
        ASSERT_TRUE(oFile.BeginReadSection());
        EXPECT_EQ(oFile.GetCurrentSectionSize(), 16u);
        unsigned int value;
        for (int i = 0; i < reads; ++i) oFile >> value;
        ASSERT_TRUE(oFile.EndReadSection());
        oFile >> value;
        EXPECT_EQ(value, 0xCAFEu) << reads;
    }
    // With no section open, both End calls refuse and the current size is zero.
    EXPECT_FALSE(oFile.EndReadSection());
    EXPECT_FALSE(oFile.EndWriteSection());
    EXPECT_EQ(oFile.GetCurrentSectionSize(), 0u);
}

// A section size near 4 GiB leaves the cursor near its largest value: the reads after it stop there
// and give zeros instead of wrapping to the start of the file.
TEST_F(MemoryFile, TheCursorStopsAtItsLargestValue) {
    // The first value serves as the section size. The body starts at 4, so its end is 4 +
    // 0xFFFFFFF0 = 0xFFFFFFF4.
    oFile << 0xFFFFFFF0u << 0x12345678u;
    Rewind();
    ASSERT_TRUE(oFile.BeginReadSection());
    ASSERT_TRUE(oFile.EndReadSection());
    EXPECT_EQ(oFile.GetPosition(), 0xFFFFFFF4u);
    // Each pass asks for 5 bytes and only 11 remain below the largest value, so the third pass
    // hits the stop. A wrapped cursor would read the bytes written at the start, which are not
    // zero.
    for (int i = 0; i < 5; ++i) {
        unsigned int value = 1;
        oFile >> value;
        EXPECT_EQ(value, 0u) << i;
        unsigned char byte = 1;
        oFile >> byte;
        EXPECT_EQ(byte, 0u) << i;
    }
    EXPECT_EQ(oFile.GetPosition(), 0xFFFFFFFFu);
}

TEST_F(MemoryFile, CompressedBlocksAgreeWithPythonZlib) {
    std::string text;
    for (int i = 0; i < 200; ++i) text += "compressed block " + std::to_string(i % 7) + ";";
    oFile.WriteCompressedBuffer(text.data(), 1, static_cast<u32>(text.size()));
    const Bytes ours = FileBytes(oFile);
    u32 size;
    std::memcpy(&size, ours.data(), 4);
    // The block is a 4-byte size followed by the zlib data, and the size does not count itself.
    ASSERT_EQ(size + 4, ours.size());
    Bytes inflated;
    ASSERT_TRUE(Velmora::Test::RunTool(
        "python3 -c 'import sys,zlib; sys.stdout.buffer.write(zlib.decompress(sys.stdin.buffer.read()))'",
        Bytes(ours.begin() + 4, ours.end()), inflated));
    EXPECT_EQ(std::string(inflated.begin(), inflated.end()), text);

    Bytes theirs;
    ASSERT_TRUE(Velmora::Test::RunTool(
        "python3 -c 'import sys,zlib; sys.stdout.buffer.write(zlib.compress(sys.stdin.buffer.read(), 9))'",
        Bytes(text.begin(), text.end()), theirs));
    // Builds a block by hand over the earlier one. Bytes of the old block may remain behind the
    // marker, but nothing reads that far.
    oFile.SetPosition(0);
    oFile << static_cast<unsigned int>(theirs.size());
    oFile.WriteBuffer(theirs.data(), 1, static_cast<u32>(theirs.size()));
    oFile << 0x55u;
    Rewind();
    std::string back(text.size(), '?');
    // The caller supplies the unpacked size, as the block records only the packed one. The marker
    // read next shows that exactly the block was consumed.
    oFile.ReadCompressedBuffer(&back[0], 1, static_cast<u32>(back.size()));
    EXPECT_EQ(back, text);
    unsigned int marker;
    oFile >> marker;
    EXPECT_EQ(marker, 0x55u);
}

TEST_F(MemoryFile, DamagedCompressedBlockYieldsZeros) {
    const u32 fakeSize = 6;
    oFile << fakeSize;
    oFile.WriteBuffer("garbag", 1, 6);
    Rewind();
    char out[8];
    std::memset(out, '#', sizeof(out));
    // On bad data the whole output is cleared, not left as it was, and the cursor still skips the
    // block: 4 + 6 = 10. What follows such a block stays readable.
    oFile.ReadCompressedBuffer(out, 1, sizeof(out));
    EXPECT_EQ(std::string(out, 8), std::string(8, '\0'));
    EXPECT_EQ(oFile.GetPosition(), 10u);
}

TEST(FileText, TextForms) {
    Velmora::Test::TemporaryFolder folder;
    File file;
    ASSERT_TRUE(file.OpenForSave((folder / "text").c_str(), false, 64));
    // Nothing is put between values; only the components of a vector or quaternion get spaces. A
    // zero byte writes nothing, and an unsigned int writes its low byte as a character, so 0x141
    // gives 'A'.
    file << Vector3(1, 2.5f, -3) << String("|") << 0.5f << static_cast<short>(-12) << static_cast<unsigned char>(0)
         << static_cast<unsigned char>('z') << static_cast<unsigned int>(0x141) << Quaternion(0, 0, 0, 1);
    const Bytes data = FileBytes(file);
    EXPECT_EQ(std::string(data.begin(), data.end()), "1.000 2.500 -3.000|0.500-12zA0.000 0.000 0.000 1.000");

    // Long components are written whole, each on its own.
    ASSERT_TRUE(file.OpenForSave((folder / "text").c_str(), false, 64));
    const float big = 1e30f;
    file << Vector4(big, -big, big, 1) << String("|") << Quaternion(-big, big, -big, 2);
    char component[64];
    // The expected digits come from snprintf because 1e30f is not exactly a power of ten. Each
    // such component takes 35 characters, or 36 with a minus sign.
    std::snprintf(component, sizeof(component), "%.3f", big);
    const std::string b(component);
    const Bytes written = FileBytes(file);
    EXPECT_EQ(std::string(written.begin(), written.end()),
              b + " -" + b + " " + b + " 1.000|-" + b + " " + b + " -" + b + " 2.000");

    // The byte readers give 0xFF at the end without moving; tokens stop at separators.
    ASSERT_TRUE(file.OpenForSave((folder / "text").c_str(), false, 64));
    file << String("  alpha beta");
    // Close writes the whole buffer whatever the cursor position, so moving it to the start loses
    // nothing.
    file.SetPosition(0);
    file.Close();
    // The " " is the separator set: the two leading spaces are skipped and the one between the
    // words ends the first token.
    ASSERT_TRUE(file.OpenForLoad((folder / "text").c_str(), false, " ", true));
    String token;
    file >> token;
    EXPECT_STREQ(token.GetText(), "alpha");
    file >> token;
    EXPECT_STREQ(token.GetText(), "beta");
    unsigned char byte = 0;
    file >> byte;
    EXPECT_EQ(byte, 0xFF);
    // 12 is the full length of "  alpha beta", so the failed byte read did not move the cursor.
    EXPECT_EQ(file.GetPosition(), 12u);
}

}  // namespace
