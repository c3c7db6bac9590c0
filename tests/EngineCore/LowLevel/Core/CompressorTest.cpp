/*
 * Checks the compressor's ZLIB, LZMA and UCL decoders against streams made by independent
 * encoders: python3's zlib, the xz tool and the ucl library, plus NRV2B codes written bit by bit.
 * Length arguments work both ways: the caller passes the capacity of the destination, and a
 * successful call replaces it with the number of bytes written, so the tests set the length again
 * before each further call. Warnings reach the tests through a callback that fills one global
 * list. Memory use is checked in a forked child with a lowered data limit, so an allocation
 * failure there can't end the test run.
 */
#include <gtest/gtest.h>
#include <sys/resource.h>
#include <sys/wait.h>
#include <ucl/ucl.h>
#include <unistd.h>

#include <fstream>
#include <functional>
#include <string>
#include <vector>

#include "EngineCore/LowLevel/Core/Compressor.h"
#include "EngineCore/LowLevel/Core/Log.h"
#include "tests/support/ExternalTool.h"

using namespace Velmora::EngineCore;
using Bytes = std::vector<unsigned char>;
using Velmora::Test::RunTool;

namespace {

// Repeats a 44-character phrase and shifts its letters by 0, 1 or 2, changing every 997 bytes. The
// result compresses well without being one endless repetition, and it is the same on each run.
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
    // Five property bytes plus the eight-byte size field make 13, the least that the erase below
    // needs.
    EXPECT_GE(out.size(), 13u);
    out.erase(out.begin() + 5, out.begin() + 13);
    return out;
}

// Compresses with the ucl library itself. The buffer has room for input that grows, an eighth of
// the size plus 256 bytes, and is then cut to the length the library reports.
Bytes EncodeUCL(const Bytes& data) {
    EXPECT_EQ(ucl_init(), UCL_E_OK);
    Bytes out(data.size() + data.size() / 8 + 256);
    ucl_uint length = out.size();
    EXPECT_EQ(ucl_nrv2b_99_compress(data.data(), data.size(), out.data(), &length, nullptr, 10, nullptr, nullptr),
              UCL_E_OK);
    out.resize(length);
    return out;
}

// Packs 100000 bytes, decodes them again, and then swaps streams with Python in both directions,
// so a mistake shared by our own encoder and decoder can't go unnoticed.
TEST(Compressor, ZLIBRoundTripAndCapacity) {
    const Bytes data = SampleData(100000);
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
    // Clears the first decode's result; without this the comparison below would pass even if the
    // second decode wrote nothing.
    std::fill(out.begin(), out.end(), 0);
    ASSERT_TRUE(Compressor::DecompressZLIB(theirs.data(), static_cast<u32>(theirs.size()), out.data(), &length));
    EXPECT_EQ(out, data);

    // One byte too little room, 99999 for 100000, is a failure here, while LZMA decoding accepts a
    // full destination.
    length = static_cast<u32>(data.size() - 1);
    EXPECT_FALSE(Compressor::DecompressZLIB(packed.data(), packedLength, out.data(), &length));
    length = static_cast<u32>(out.size());
    EXPECT_FALSE(Compressor::DecompressZLIB(packed.data(), packedLength / 2, out.data(), &length));
}

TEST(Compressor, LZMADecoding) {
    const Bytes data = SampleData(70000);
    const Bytes packed = EncodeLZMA(data);
    // Ten spare bytes mean the decoder has to stop at the end marker: the length must come back as
    // 70000, not 70010.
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

// A failed decode leaves the length as the caller set it, which the checks after the empty and the
// truncated stream confirm.
TEST(Compressor, LZMAFailures) {
    Bytes out(100);
    u32 length = 100;
    // A well-formed stream that decodes to zero bytes counts as a failure.
    const Bytes empty = EncodeLZMA(Bytes());
    EXPECT_FALSE(Compressor::DecompressLZMA(empty.data(), static_cast<u32>(empty.size()), out.data(), &length));
    EXPECT_EQ(length, 100u);

    const Bytes packed = EncodeLZMA(SampleData(5000));
    // Larger than the 5000 decoded bytes, so half the input can't fill it and pass as the success
    // of a full destination.
    Bytes big(6000);
    length = static_cast<u32>(big.size());
    EXPECT_FALSE(Compressor::DecompressLZMA(packed.data(), static_cast<u32>(packed.size() / 2), big.data(), &length));
    EXPECT_EQ(length, big.size());
    // Four bytes don't even hold the five property bytes.
    EXPECT_FALSE(Compressor::DecompressLZMA(packed.data(), 4, big.data(), &length));
    // The first property byte packs three parameters and can be at most 224 in a valid stream, so
    // 0xFF has to be refused.
    const unsigned char badProperties[] = {0xFF, 0, 0, 1, 0, 0, 0};
    EXPECT_FALSE(Compressor::DecompressLZMA(badProperties, sizeof(badProperties), big.data(), &length));
}

// UCL decoding must use up the source exactly and fit the destination: one byte less room, three
// bytes less input and one byte of extra input each fail.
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

    packed.push_back(0);
    length = static_cast<u32>(out.size());
    EXPECT_FALSE(Compressor::DecompressUCL(packed.data(), static_cast<u32>(packed.size()), out.data(), &length));
    EXPECT_EQ(length, data.size());
}

// Filled by OnWarning and compared as a whole list, so a test that checks it needs it empty at the
// start.
std::vector<std::string> gWarnings;
void OnWarning(int, const char* text) { gWarnings.push_back(text); }

// Pseudo-random bytes that barely compress, repeatable for a given seed. Each byte comes from the
// top of the state because the low bits of such a generator repeat after short cycles.
Bytes Noise(size_t size, unsigned seed) {
    Bytes data(size);
    unsigned state = seed * 2654435761u + 1;
    for (unsigned char& byte : data) {
        state = state * 1664525u + 1013904223u;
        byte = static_cast<unsigned char>(state >> 24);
    }
    return data;
}

// Writes NRV2B codes by hand: flag and length bits go to a bit-buffer byte placed where its
// first bit is written, literals and low offset bytes straight into the stream.
struct NRV2BWriter {
    Bytes oBytes;
    size_t iBitByte = 0;
    // Eight means the current bit byte is full, so the very first Bit call opens a new one.
    int iBitCount = 8;
    void Bit(int bit) {
        if (iBitCount == 8) {
            iBitByte = oBytes.size();
            oBytes.push_back(0);
            iBitCount = 0;
        }
        // Bits fill a byte from the highest down. A new writer given Literal('x') produces 0x80
        // and then 'x'.
        oBytes[iBitByte] |= static_cast<unsigned char>(bit << (7 - iBitCount++));
    }
    // The binary digits of value after its leading 1, each followed by a stop bit.
    void Gamma(u32 value) {
        // Finds the leading 1. The value must be at least 2: zero has no leading 1, and 1 has no
        // digits after it, so no stop bit would be written. For 5, binary 101, the loop below
        // writes 0 0 1 1: digit 0, go on, digit 1, stop.
        int top = 31;
        while (!(value >> top)) --top;
        for (int digit = top - 1; digit >= 0; --digit) {
            Bit((value >> digit) & 1);
            Bit(digit == 0);
        }
    }
    // The flag goes first because Bit may open a new bit byte, which the decoder has to meet
    // before the literal.
    void Literal(unsigned char byte) {
        Bit(1);
        oBytes.push_back(byte);
    }
    // A match at the last offset (1 at the start) copying length + 3 bytes.
    void RepeatedMatch(u32 length) {
        // A 0 flag announces a match, the value 2 stands for the last offset, and two 0 bits
        // select the long form of the length, whose digits follow.
        Bit(0);
        Gamma(2);
        Bit(0);
        Bit(0);
        Gamma(length);
    }
    void End() {
        Bit(0);
        // Decoders compute the offset as (value - 3) * 256 + next byte. Here that is 0xFFFFFF *
        // 256 + 0xFF = 0xFFFFFFFF, the end marker.
        Gamma(0x1000002u);
        oBytes.push_back(0xFF);
    }
};

// Runs body in a child process whose data memory may grow by at most extraBytes; true when the
// body returned true there (an allocation beyond the limit fails or ends the child).
bool RunWithDataLimit(unsigned long extraBytes, const std::function<bool()>& body) {
    // The child starts as a copy of the parent, so the limit is its present data size plus
    // extraBytes. Failed expectations inside the child would not reach the parent's results, which
    // is why body reports through its return value and the exit code carries it back.
    const pid_t pid = fork();
    if (pid == 0) {
        std::ifstream status("/proc/self/status");
        unsigned long dataKiB = 0;
        for (std::string line; std::getline(status, line);)
            if (line.rfind("VmData:", 0) == 0) dataKiB = std::stoul(line.substr(7));
        const rlimit limit = {dataKiB * 1024 + extraBytes, dataKiB * 1024 + extraBytes};
        // _exit skips the exit handlers and stream flushing inherited from the parent. A missing
        // VmData line or a refused limit counts as failure, so the body never runs unlimited.
        _exit(dataKiB != 0 && setrlimit(RLIMIT_DATA, &limit) == 0 && body() ? 0 : 1);
    }
    int status = 0;
    // A child ended by a signal fails WIFEXITED, and a failed fork gives a negative pid; both
    // yield false.
    return pid > 0 && waitpid(pid, &status, 0) == pid && WIFEXITED(status) && WEXITSTATUS(status) == 0;
}

TEST(Compressor, DecodersRefuseEmptySources) {
    gWarnings.clear();
    Log::SetWarningCallback(OnWarning);
    // A plausible first byte of a zlib stream: with a length of 0 it must not be read, so the
    // refusal has to come from the length and not from a null pointer.
    const unsigned char byte = 0x78;
    unsigned char out[16];
    using Decoder = bool (*)(const unsigned char*, u32, unsigned char*, u32*);
    const struct {
        Decoder pDecode;
        const char* sWarning;
    } cases[] = {
        {Compressor::DecompressZLIB, "Compressor::DecompressZLIB : empty source refused"},
        {Compressor::DecompressLZMA, "Compressor::DecompressLZMA : empty source refused"},
        {Compressor::DecompressUCL, "Compressor::DecompressUCL : empty source refused"},
    };
    for (const auto& c : cases) {
        for (const unsigned char* source : {static_cast<const unsigned char*>(nullptr), &byte}) {
            gWarnings.clear();
            u32 length = sizeof(out);
            EXPECT_FALSE(c.pDecode(source, 0, out, &length)) << c.sWarning;
            EXPECT_EQ(gWarnings, std::vector<std::string>{c.sWarning});
        }
    }
    gWarnings.clear();
    // An arbitrary value that must still be there after the refusal.
    u32 size = 7;
    EXPECT_FALSE(Compressor::GetDecodedSizeUCL(nullptr, 0, &size));
    EXPECT_EQ(size, 7u);
    EXPECT_EQ(gWarnings, std::vector<std::string>{"Compressor::GetDecodedSizeUCL : empty source refused"});
    Log::SetWarningCallback(nullptr);
    gWarnings.clear();
}

// Property bytes may declare a dictionary of up to 4 GiB; decoding 1 MiB never needs more than 1 MiB.
TEST(Compressor, LZMADictionaryIsBoundedByTheDestination) {
    const Bytes data = SampleData(1 << 20);
    Bytes packed = EncodeLZMA(data);
    for (u32 declared : {0xA0000000u, 0xBEBC2000u, 0xFFFFFFFFu}) {
        // Property bytes 1 to 4 hold the dictionary size, lowest byte first: 0xBEBC2000 becomes 00
        // 20 BC BE.
        for (int i = 0; i < 4; ++i) packed[1 + i] = static_cast<unsigned char>(declared >> (8 * i));
        // The smallest declared size is 2.5 GiB, so a decoder that allocated what the stream asks
        // for would run into the 256 MiB limit.
        EXPECT_TRUE(RunWithDataLimit(256ul << 20, [&] {
            Bytes out(data.size());
            u32 length = static_cast<u32>(out.size());
            return Compressor::DecompressLZMA(packed.data(), static_cast<u32>(packed.size()), out.data(), &length) &&
                   out == data;
        })) << std::hex << declared;
    }
    // A destination smaller than liblzma's smallest dictionary still decodes.
    const Bytes small = SampleData(100);
    packed = EncodeLZMA(small);
    Bytes out(small.size());
    u32 length = static_cast<u32>(out.size());
    ASSERT_TRUE(Compressor::DecompressLZMA(packed.data(), static_cast<u32>(packed.size()), out.data(), &length));
    EXPECT_EQ(out, small);
}

// The bounds hold for the most compressible input there is, as the standard tools compress it.
TEST(Compressor, DecodedBoundsHoldForRunsOfZeros) {
    const Bytes zeros(16u << 20, 0);
    Bytes deflated, lzma;
    ASSERT_TRUE(RunTool(
        "python3 -c 'import sys,zlib; sys.stdout.buffer.write(zlib.compress(sys.stdin.buffer.read(), 9))'", zeros,
        deflated));
    ASSERT_TRUE(RunTool("xz --format=lzma -9e -c", zeros, lzma));
    // Leaves out the size field just as EncodeLZMA does; that helper isn't used because this input
    // needs the stronger -9e setting.
    lzma.erase(lzma.begin() + 5, lzma.begin() + 13);
    // The bounds get only the compressed length, so they have to assume the best ratio the format
    // can reach.
    EXPECT_GE(Compressor::GetDecodedBoundZLIB(static_cast<u32>(deflated.size())), zeros.size());
    EXPECT_GE(Compressor::GetDecodedBoundLZMA(static_cast<u32>(lzma.size())), zeros.size());
    // Not so loose that they stop meaning anything.
    EXPECT_LE(Compressor::GetDecodedBoundZLIB(static_cast<u32>(deflated.size())), zeros.size() * 11 / 10);
    EXPECT_LE(Compressor::GetDecodedBoundLZMA(static_cast<u32>(lzma.size())), zeros.size() * 3 / 2);
}

// The size has to come from walking the codes, since the packed data stores no length. The inputs
// cover no data, one literal, text, noise, one long run, and text followed by noise.
TEST(Compressor, UCLDecodedSizeIsReadFromTheCodes) {
    Bytes mixed = SampleData(5000);
    const Bytes noise = Noise(5000, 4);
    mixed.insert(mixed.end(), noise.begin(), noise.end());
    const Bytes inputs[] = {Bytes(), Bytes(1, 'x'), SampleData(30000), Noise(70000, 3), Bytes(300000, 0), mixed};
    for (const Bytes& data : inputs) {
        Bytes packed = EncodeUCL(data);
        // Starts at a wrong value, so the empty input proves that a size of 0 is really written.
        u32 size = 0xFFFFFFFFu;
        ASSERT_TRUE(Compressor::GetDecodedSizeUCL(packed.data(), static_cast<u32>(packed.size()), &size));
        EXPECT_EQ(size, data.size());
        // Input left over, or input that ends before the end marker.
        packed.push_back(0);
        EXPECT_FALSE(Compressor::GetDecodedSizeUCL(packed.data(), static_cast<u32>(packed.size()), &size));
        // The extra 0 byte is still attached, so cutting two bytes removes it and the last byte of
        // the real stream.
        EXPECT_FALSE(Compressor::GetDecodedSizeUCL(packed.data(), static_cast<u32>(packed.size() - 2), &size));
    }
    // A few bytes of codes can claim gigabytes: the size is still exact, and more than 4 GiB fails.
    for (u32 matches : {1u, 3u}) {
        NRV2BWriter writer;
        writer.Literal('x');
        // Each match adds 0x7FFFFFF3 bytes. One match and the literal give 0x7FFFFFF4; two would
        // still fit in 32 bits, so three are needed to pass 4 GiB.
        for (u32 i = 0; i < matches; ++i) writer.RepeatedMatch(0x7FFFFFF0u);
        writer.End();
        u32 size = 0;
        EXPECT_EQ(Compressor::GetDecodedSizeUCL(writer.oBytes.data(), static_cast<u32>(writer.oBytes.size()), &size),
                  matches == 1);
        if (matches == 1) {
            EXPECT_EQ(size, 0x7FFFFFF4u);
        }
        // Three matches take 245 bits in all with the flags and the end code, so 31 bit bytes, the
        // literal and the last offset byte: 33 bytes.
        EXPECT_LT(writer.oBytes.size(), 40u);
    }
}

TEST(Compressor, UnsupportedCompressionRefuses) {
    Log::SetWarningCallback(OnWarning);
    unsigned char in[4] = {1, 2, 3, 4}, out[64] = {};
    u32 length = sizeof(out);
    EXPECT_FALSE(Compressor::CompressLZMA(in, 4, out, &length));
    EXPECT_FALSE(Compressor::CompressUCL(in, 4, out, &length));
    Log::SetWarningCallback(nullptr);
    // A refused compression leaves the length at the capacity passed in.
    EXPECT_EQ(length, sizeof(out));
    EXPECT_EQ(gWarnings, (std::vector<std::string>{"LZMA compression not supported in this version...",
                                                   "UCL compression not supported anymore, use ZLIB instead..."}));
}

}  // namespace
