// The whole-file decoders and the Ogg Vorbis memory decoder: Ogg files from sox decode byte for
// byte as oggdec decodes them, and hand-made PlayStation ADPCM blocks give hand-computed samples.
#include <gtest/gtest.h>

#include <cstring>
#include <vector>

#include "EngineCore/LowLevel/Sound/OGGMemoryFile.h"
#include "EngineCore/LowLevel/Sound/SNDDevice.h"
#include "tests/EngineCore/LowLevel/Sound/SoundTestFiles.h"

using namespace Velmora::EngineCore;
using namespace Velmora::Test;

namespace {

typedef std::vector<unsigned char> Bytes;

// The Ogg file and its reference PCM are made once and shared by the tests of this fixture. Tests
// must treat both as read-only and work on a copy when they need altered bytes.
class OggDecoderTest : public ::testing::Test {
protected:
    static void SetUpTestSuite() {
        // The order matters: the reference PCM is decoded from the Ogg bytes made here.
        Stereo() = MakeToneOgg(2, 44100, "1");
        StereoPCM() = DecodeWithOggdec(Stereo());
    }
    // The static lives inside the function, so it needs no definition outside the class, and the
    // reference returned lets the suite set-up fill it.
    static Bytes& Stereo() {
        static Bytes bytes;
        return bytes;
    }
    static Bytes& StereoPCM() {
        static Bytes bytes;
        return bytes;
    }
    void SetUp() override {
        ASSERT_FALSE(Stereo().empty());
        // One second of 44100 frames, 2 channels and 2 bytes per sample is 176400 bytes. If a tool
        // failed to deliver, each test stops here instead of comparing empty data.
        ASSERT_EQ(StereoPCM().size(), 176400u);
    }
};

TEST_F(OggDecoderTest, AWholeFileDecodesAsOggdecDecodesIt) {
    const Bytes& ogg = Stereo();
    u32 channels = 0, frequency = 0, bytes = 0;
    float seconds = 0.0f;
    // Reading the header first gives the decoded size, which is what a caller needs to allocate
    // the output for DecompressOGG.
    ASSERT_TRUE(
        SNDDevice::ReadHeaderInfosOGG(ogg.data(), static_cast<u32>(ogg.size()), channels, frequency, seconds, bytes));
    EXPECT_EQ(channels, 2u);
    EXPECT_EQ(frequency, 44100u);
    EXPECT_FLOAT_EQ(seconds, 1.0f);
    EXPECT_EQ(bytes, StereoPCM().size());

    // The 128 spare bytes check that the decoder reports the length it wrote and not the capacity
    // it was given.
    Bytes out(bytes + 128);
    u32 decoded = 0;
    // Starts with the opposite value, so the check below proves that a successful call resets it.
    bool tooSmall = true;
    ASSERT_TRUE(SNDDevice::DecompressOGG(ogg.data(), static_cast<u32>(ogg.size()), static_cast<u32>(out.size()),
                                         out.data(), decoded, tooSmall));
    EXPECT_FALSE(tooSmall);
    ASSERT_EQ(decoded, bytes);
    // Cuts the spare bytes off, since comparing vectors also compares their sizes.
    out.resize(decoded);
    EXPECT_TRUE(out == StereoPCM());

    // One byte short of the decoded length is too small.
    EXPECT_FALSE(
        SNDDevice::DecompressOGG(ogg.data(), static_cast<u32>(ogg.size()), bytes - 1, out.data(), decoded, tooSmall));
    // Too little room is refused as a whole: the flag is set and the decoded count is 0, not the
    // length of a partial result.
    EXPECT_TRUE(tooSmall);
    EXPECT_EQ(decoded, 0u);
}

TEST_F(OggDecoderTest, WhatIsNotOggVorbisIsRefused) {
    // A copy, because the stream itself is shared with the other tests.
    Bytes notVorbis = Stereo();
    // The first page's header packet no longer says vorbis.
    const size_t at = std::string(notVorbis.begin(), notVorbis.end()).find("vorbis");
    ASSERT_NE(at, std::string::npos);
    notVorbis[at] = 'X';
    // From nothing at all, through three bytes that cannot hold the four-byte "OggS" mark and
    // another container's mark, to a real stream cut inside its headers and one whose codec name
    // is changed.
    const Bytes cases[] = {Bytes(), Bytes({'O', 'g', 'g'}), Bytes({'R', 'I', 'F', 'F', 0, 0, 0, 0}),
                           Bytes(Stereo().begin(), Stereo().begin() + 200), notVorbis};
    for (const Bytes& data : cases) {
        u32 channels = 0, frequency = 0, bytes = 0, decoded = 0;
        float seconds = 0.0f;
        bool tooSmall = true;
        Bytes out(1024);
        EXPECT_FALSE(SNDDevice::ReadHeaderInfosOGG(data.data(), static_cast<u32>(data.size()), channels, frequency,
                                                   seconds, bytes))
            << data.size();
        EXPECT_FALSE(
            SNDDevice::DecompressOGG(data.data(), static_cast<u32>(data.size()), 1024, out.data(), decoded, tooSmall));
        // The flag started as true and has to be cleared, so that a caller does not answer bad
        // data by retrying with a larger buffer.
        EXPECT_FALSE(tooSmall);
    }
    bool tooSmall = false;
    u32 decoded = 0;
    // A null pointer with a length that is not zero is refused without being read.
    EXPECT_FALSE(SNDDevice::DecompressOGG(nullptr, 100, 0, nullptr, decoded, tooSmall));
}

TEST_F(OggDecoderTest, TheMemoryFileReadsSeeksAndRewinds) {
    OGGMemoryFile file;
    // Before Open the length is -1 and a seek fails, yet Rewind reports success and the channel
    // count is 0.
    EXPECT_EQ(file.GetLengthInBytes(), -1);
    EXPECT_FALSE(file.SetReadCursorInBytes(0));
    EXPECT_TRUE(file.Rewind());
    EXPECT_EQ(file.GetChannelCount(), 0u);
    ASSERT_TRUE(file.Open(Stereo().data(), static_cast<u32>(Stereo().size())));
    EXPECT_TRUE(file.IsSeekable());
    EXPECT_GT(file.GetNominalBitRate(), 0);
    // Lengths and cursors count decoded PCM bytes, not positions in the compressed data.
    EXPECT_EQ(file.GetLengthInBytes(), 176400);

    // Byte 44100 of a stereo stream is frame 11025.
    ASSERT_TRUE(file.SetReadCursorInBytes(44100));
    EXPECT_EQ(file.GetReadCursorInBytes(), 44100u);
    // Frame 11025 at 44100 frames per second is 0.25 seconds.
    EXPECT_FLOAT_EQ(file.GetReadCursorInSeconds(), 0.25f);
    Bytes piece(1000);
    ASSERT_EQ(file.Read(piece.data(), 1000), 1000);
    EXPECT_TRUE(std::equal(piece.begin(), piece.end(), StereoPCM().begin() + 44100));

    // The end gives what is left, then nothing; a rewind starts over.
    ASSERT_TRUE(file.SetReadCursorInBytes(176000));
    Bytes tail(1000);
    // 176400 - 176000 leaves 400 bytes, so a read may return less than asked. The 0 that follows
    // marks the end and is not an error.
    EXPECT_EQ(file.Read(tail.data(), 1000), 400);
    EXPECT_EQ(file.Read(tail.data(), 1000), 0);
    // Reading works again after the end was reached, so a rewind also leaves the end state.
    ASSERT_TRUE(file.Rewind());
    ASSERT_EQ(file.Read(piece.data(), 1000), 1000);
    EXPECT_TRUE(std::equal(piece.begin(), piece.end(), StereoPCM().begin()));
    file.Close();
    EXPECT_FALSE(file.IsOpen());
    EXPECT_EQ(file.GetFrequency(), 0u);
}

TEST(OGGMemoryFileCallbacksTest, SeeksStayWithinTheData) {
    // The callbacks work on an unopened file's data through a file opened over real data.
    const Bytes ogg = MakeToneOgg(1, 8000, "0.1");
    ASSERT_FALSE(ogg.empty());
    OGGMemoryFile file;
    ASSERT_TRUE(file.Open(ogg.data(), static_cast<u32>(ogg.size())));
    const long size = static_cast<long>(ogg.size());
    // Each case first puts the cursor at lStart, then seeks by iOffset from iWhence, and compares
    // the position reached with lExpected.
    struct Case {
        long lStart;
        s64 iOffset;
        int iWhence;
        long lExpected;
    };
    // Targets past either end are clamped: 20 - 50 gives 0, and 20 + size gives size. The unknown
    // origin 9 leaves the cursor at 20.
    const Case cases[] = {
        {0, 10, SEEK_SET, 10},  {0, size + 5, SEEK_SET, size}, {0, -3, SEEK_SET, 0},     {20, -5, SEEK_CUR, 15},
        {20, -50, SEEK_CUR, 0}, {20, size, SEEK_CUR, size},    {20, -7, SEEK_END, size}, {20, 4, 9, 20},
    };
    for (const Case& c : cases) {
        // Sets an absolute start, so that no case depends on where the one before it ended.
        OGGMemoryFile::VorbisSeek(&file, c.lStart, SEEK_SET);
        // A clamped seek still reports success, so the position has to be read back to see where
        // it went.
        EXPECT_EQ(OGGMemoryFile::VorbisSeek(&file, c.iOffset, c.iWhence), 0);
        EXPECT_EQ(OGGMemoryFile::VorbisTell(&file), c.lExpected) << c.lStart << " " << c.iOffset << " " << c.iWhence;
    }
    unsigned char byte = 0;
    OGGMemoryFile::VorbisSeek(&file, 0, SEEK_END);
    EXPECT_EQ(OGGMemoryFile::VorbisRead(&byte, 1, 1, &file), 0u);
    OGGMemoryFile::VorbisSeek(&file, size - 2, SEEK_SET);
    // Holds the whole request of 4 * 2 bytes, although two bytes are left to read.
    unsigned char last[8];
    EXPECT_EQ(OGGMemoryFile::VorbisRead(last, 4, 2, &file), 2u);
    EXPECT_EQ(OGGMemoryFile::VorbisClose(&file), 1);
}

// A VAG file: the 64-byte header, then 16-byte blocks of shift and predictor, flags and 28 nibbles.
Bytes VAGFile(const std::vector<Bytes>& blocks) {
    Bytes file(64, 0);
    std::memcpy(file.data(), "VAGp", 4);
    for (const Bytes& block : blocks) {
        // Blocks may be given by their first few bytes. The rest is zero, which means further
        // nibbles of 0; a block longer than 16 bytes would overrun this buffer.
        Bytes full(16, 0);
        std::copy(block.begin(), block.end(), full.begin());
        file.insert(file.end(), full.begin(), full.end());
    }
    return file;
}

std::vector<s16> DecodeVAG(const Bytes& file, u32 capacity) {
    Bytes out(capacity + 2, 0xAB);
    u32 decoded = 1;
    bool flag = true;
    EXPECT_TRUE(
        SNDDevice::DecompressVAG(file.data(), static_cast<u32>(file.size()), capacity, out.data(), decoded, flag));
    EXPECT_TRUE(flag);
    std::vector<s16> samples(decoded / 2);
    // With nothing decoded the sample vector is empty and its data pointer may be null, so the
    // copy is skipped.
    if (decoded != 0) std::memcpy(samples.data(), out.data(), decoded);
    return samples;
}

TEST(SNDDeviceVAGTest, BlocksDecodeToHandComputedSamples) {
    // Each sample is the filtered value y plus one half, truncated: -1 gives 0.
    const Bytes file = VAGFile({
        // Shift 12, no prediction: nibble 0xF is -4096 >> 12 = -1, nibble 7 is 7.
        {0x0C, 0, 0x7F},
        // Predictor 2 from silence: y = -1, then -115/64 = -1.797, then -1.797 * 115/64 + 52/64 = -2.416.
        {0x2C, 0, 0x0F},
        // Predictor 5 is past the table and predicts nothing.
        {0x5C, 0, 0x01},
        // Predictor 1: -8, then -8 * 60/64 = -7.5, -7.03, -6.59, -6.18.
        {0x1C, 0, 0x08},
        // The end flag: neither it nor what follows is decoded.
        {0x00, 7, 0x11},
        {0x00, 0, 0x11},
    });
    const std::vector<s16> samples = DecodeVAG(file, 10000);
    // Four blocks of 28 samples: the block with the end flag and the one behind it add nothing.
    ASSERT_EQ(samples.size(), 4u * 28u);
    // The low nibble of a byte comes first, so 0x7F gives -1 and then 7. Adding one half and
    // truncating turns -1.797 into -1 and -7.5 into -7. Blocks 0 and 2 end in zeros, which lets
    // the predictors of blocks 1 and 3 start from silence.
    const std::vector<s16> expected[] = {{0, 7, 0, 0}, {0, -1, -1}, {1, 0}, {-7, -7, -6, -6, -5}};
    for (size_t block = 0; block < 4; ++block) {
        EXPECT_TRUE(std::equal(expected[block].begin(), expected[block].end(), samples.begin() + block * 28)) << block;
    }
    // Shift 0, predictor 4 over nibble 7: 28672, then 28672 * (1 + 122/64) = 83328, clamped to 16 bits.
    const std::vector<s16> loud = DecodeVAG(VAGFile({{0x40, 0, 0x77}}), 56);
    ASSERT_EQ(loud.size(), 28u);
    EXPECT_EQ(std::vector<s16>(loud.begin(), loud.begin() + 4), std::vector<s16>({28672, 32767, 32767, 32767}));
}

TEST(SNDDeviceVAGTest, DecodingStopsAtTheEndFlagACutBlockOrAFullOutput) {
    const Bytes three = VAGFile({{0x0C, 0, 0x11}, {0x0C, 0, 0x11}, {0x0C, 0, 0x11}});
    struct Case {
        Bytes oFile;
        u32 iCapacity;
        // Counted in samples, while iCapacity is in bytes: one block is 28 samples or 56 bytes.
        size_t iSamples;
    };
    // Blocks are decoded whole or not at all. 111 bytes are one short of two blocks, so one is
    // written, while 112 hold both. Losing the last byte drops the third block, and a bare header
    // or a file shorter than the header gives no samples.
    const Case cases[] = {
        {VAGFile({{0x00, 7, 0x11}}), 1000, 0},
        {Bytes(three.begin(), three.end() - 1), 1000, 56},
        {three, 111, 28},
        {three, 112, 56},
        {Bytes(three.begin(), three.begin() + 64), 1000, 0},
        {Bytes(10, 0), 1000, 0},
    };
    for (const Case& c : cases) {
        // DecodeVAG also expects success each time, so stopping early is not reported as a
        // failure.
        EXPECT_EQ(DecodeVAG(c.oFile, c.iCapacity).size(), c.iSamples) << c.oFile.size() << " " << c.iCapacity;
    }
}

}  // namespace
