/*
 * Checks the Compressor's decoders against streams made by other encoders, and its zlib encoder
 * against another decoder. Generated sample bytes are packed by a helper, a command-line tool or
 * the Compressor itself, then decoded and compared with the original. The length argument goes in
 * as the capacity of the destination and comes back as the number of bytes produced, so the tests
 * set it again before reusing it. Running them needs xz and python3 on the machine as well as the
 * UCL library. LZMA and UCL are covered for decoding, while compressing to them must be refused.
 */
#include <gtest/gtest.h>
#include <ucl/ucl.h>

#include <string>
#include <vector>

#include "EngineCore/LowLevel/Core/Files/Compressor.h"
#include "EngineCore/LowLevel/Core/System/Log.h"
#include "tests/support/ExternalTool.h"

using namespace Velmora::EngineCore;
using Bytes = std::vector<unsigned char>;
using Velmora::Test::RunTool;

namespace {

// Repeats a 44-character phrase and shifts it by 0, 1 or 2 every 997 bytes, so the data packs well
// without being one plain repetition and is the same on each run. Byte 997, for instance, is
// phrase[29], 'r', plus 1, giving 's'.
Bytes SampleData(size_t size) {
    Bytes data(size);
    std::string phrase = "the quick brown fox jumps over the lazy dog ";
    for (size_t i = 0; i < size; ++i) data[i] = static_cast<unsigned char>(phrase[i % phrase.size()] + (i / 997) % 3);
    return data;
}

// The block layout of packs: the 5 property bytes of an .lzma file as xz writes it, then the raw
// stream with its end marker (the 8-byte size field of the .lzma header is left out).
Bytes EncodeLZMA(const Bytes& data) {
    Bytes out;
    EXPECT_TRUE(RunTool("xz --format=lzma -6 -c", data, out));
    EXPECT_GE(out.size(), 13u);
    // Keeps bytes 0 to 4, the properties, and joins them to the stream that starts at byte 13.
    out.erase(out.begin() + 5, out.begin() + 13);
    return out;
}

Bytes EncodeUCL(const Bytes& data) {
    EXPECT_EQ(ucl_init(), UCL_E_OK);
    // Room for data that grows when packed: 30000 bytes get 30000 + 3750 + 256 = 34006.
    Bytes out(data.size() + data.size() / 8 + 256);
    ucl_uint length = out.size();
    EXPECT_EQ(ucl_nrv2b_99_compress(data.data(), data.size(), out.data(), &length, nullptr, 10, nullptr, nullptr),
              UCL_E_OK);
    out.resize(length);
    return out;
}

TEST(Compressor, ZLIBRoundTripAndCapacity) {
    const Bytes data = SampleData(100000);
    // Leaves slack above the input size for incompressible data: 100000 bytes get 100132.
    Bytes packed(data.size() / 1000 + data.size() + 32);
    u32 packedLength = static_cast<u32>(packed.size());
    ASSERT_TRUE(Compressor::CompressZLIB(data.data(), static_cast<u32>(data.size()), packed.data(), &packedLength));
    EXPECT_LT(packedLength, data.size() / 4);
    EXPECT_EQ(packed[0], 0x78);  // a zlib stream

    Bytes out(data.size());
    u32 length = static_cast<u32>(out.size());
    ASSERT_TRUE(Compressor::DecompressZLIB(packed.data(), packedLength, out.data(), &length));
    EXPECT_EQ(length, data.size());
    EXPECT_EQ(out, data);

    // Python's zlib reads our stream, and we read its level-9 stream.
    Bytes inflated;
    ASSERT_TRUE(
        RunTool("python3 -c 'import sys,zlib; sys.stdout.buffer.write(zlib.decompress(sys.stdin.buffer.read()))'",
                Bytes(packed.begin(), packed.begin() + packedLength), inflated));
    EXPECT_EQ(inflated, data);
    Bytes theirs;
    ASSERT_TRUE(
        RunTool("python3 -c 'import sys,zlib; sys.stdout.buffer.write(zlib.compress(sys.stdin.buffer.read(), 9))'",
                data, theirs));
    length = static_cast<u32>(out.size());
    // Cleared so that the result of the first decode can't pass for that of the second.
    std::fill(out.begin(), out.end(), 0);
    ASSERT_TRUE(Compressor::DecompressZLIB(theirs.data(), static_cast<u32>(theirs.size()), out.data(), &length));
    EXPECT_EQ(out, data);

    // One byte too little room must fail, and so must half a stream with enough room.
    length = static_cast<u32>(data.size() - 1);
    EXPECT_FALSE(Compressor::DecompressZLIB(packed.data(), packedLength, out.data(), &length));
    length = static_cast<u32>(out.size());
    EXPECT_FALSE(Compressor::DecompressZLIB(packed.data(), packedLength / 2, out.data(), &length));
}

TEST(Compressor, LZMADecoding) {
    const Bytes data = SampleData(70000);
    const Bytes packed = EncodeLZMA(data);
    // The 10 spare bytes show that the length comes from the end marker and not from the capacity:
    // 70010 goes in, 70000 comes out.
    Bytes out(data.size() + 10);
    u32 length = static_cast<u32>(out.size());
    ASSERT_TRUE(Compressor::DecompressLZMA(packed.data(), static_cast<u32>(packed.size()), out.data(), &length));
    ASSERT_EQ(length, data.size());
    EXPECT_TRUE(std::equal(data.begin(), data.end(), out.begin()));

    // A destination that fills up before the end marker is a success with what fitted.
    length = 1000;
    EXPECT_TRUE(Compressor::DecompressLZMA(packed.data(), static_cast<u32>(packed.size()), out.data(), &length));
    EXPECT_EQ(length, 1000u);
}

TEST(Compressor, LZMAFailures) {
    Bytes out(100);
    u32 length = 100;
    // A valid stream that decodes to nothing counts as a failure and leaves the length as it was.
    const Bytes empty = EncodeLZMA(Bytes());
    EXPECT_FALSE(Compressor::DecompressLZMA(empty.data(), static_cast<u32>(empty.size()), out.data(), &length));
    EXPECT_EQ(length, 100u);

    const Bytes packed = EncodeLZMA(SampleData(5000));
    // Larger than the 5000 bytes of data, so the cut stream can't succeed by filling the
    // destination, as it may in LZMADecoding.
    Bytes big(6000);
    length = static_cast<u32>(big.size());
    EXPECT_FALSE(Compressor::DecompressLZMA(packed.data(), static_cast<u32>(packed.size() / 2), big.data(), &length));
    EXPECT_EQ(length, big.size());
    // Four bytes can't even hold the 5 property bytes.
    EXPECT_FALSE(Compressor::DecompressLZMA(packed.data(), 4, big.data(), &length));
    // The first LZMA property byte must be below 9 * 5 * 5 = 225, so 0xFF is invalid.
    const unsigned char badProperties[] = {0xFF, 0, 0, 1, 0, 0, 0};
    EXPECT_FALSE(Compressor::DecompressLZMA(badProperties, sizeof(badProperties), big.data(), &length));
}

// The destination has exactly the size of the data. One byte less room, a stream cut by 3 bytes
// and a stream with one byte too many are each refused.
TEST(Compressor, UCLDecoding) {
    const Bytes data = SampleData(30000);
    Bytes packed = EncodeUCL(data);
    Bytes out(data.size());
    u32 length = static_cast<u32>(out.size());
    ASSERT_TRUE(Compressor::DecompressUCL(packed.data(), static_cast<u32>(packed.size()), out.data(), &length));
    EXPECT_EQ(length, data.size());
    EXPECT_EQ(out, data);

    length = static_cast<u32>(data.size() - 1);
    EXPECT_FALSE(Compressor::DecompressUCL(packed.data(), static_cast<u32>(packed.size()), out.data(), &length));
    length = static_cast<u32>(out.size());
    EXPECT_FALSE(Compressor::DecompressUCL(packed.data(), static_cast<u32>(packed.size() - 3), out.data(), &length));

    // Input left over after the end of the stream is an error, even though the data before it is
    // complete.
    packed.push_back(0);
    length = static_cast<u32>(out.size());
    EXPECT_FALSE(Compressor::DecompressUCL(packed.data(), static_cast<u32>(packed.size()), out.data(), &length));
    EXPECT_EQ(length, data.size());
}

// Global because the callback is a plain function that carries no context of its own.
std::vector<std::string> gWarnings;
void OnWarning(int, const char* text) { gWarnings.push_back(text); }

TEST(Compressor, UnsupportedCompressionRefuses) {
    Log::SetWarningCallback(OnWarning);
    unsigned char in[4] = {1, 2, 3, 4}, out[64] = {};
    u32 length = sizeof(out);
    EXPECT_FALSE(Compressor::CompressLZMA(in, 4, out, &length));
    EXPECT_FALSE(Compressor::CompressUCL(in, 4, out, &length));
    // Removed before the checks, so that later warnings don't reach the list.
    Log::SetWarningCallback(nullptr);
    EXPECT_EQ(length, sizeof(out));
    // Compared as a whole: one warning for each refused call, in the order of the calls.
    EXPECT_EQ(gWarnings, (std::vector<std::string>{"LZMA compression not supported in this version...",
                                                   "UCL compression not supported anymore, use ZLIB instead..."}));
}

}  // namespace
