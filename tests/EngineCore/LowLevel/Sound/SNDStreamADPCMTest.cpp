// The streams' ADPCM codec: the encoder's framing, block size and gain, the decoder's codes, headers
// and pacing, and a tone carried through both.
#include <gtest/gtest.h>

#include <cmath>
#include <string>
#include <vector>

#include "tests/EngineCore/LowLevel/Sound/SNDStreamTestSupport.h"

using namespace Velmora::EngineCore;
using namespace Velmora::Test;

namespace {

constexpr u32 kEncode = SNDStream::kModeEncode;
constexpr u32 kDecode = SNDStream::kModeDecode;

// Encodes the whole PCM as the microphone would hand it over, block after block.
std::string EncodeAll(const std::vector<s16>& samples, u16 rate) {
    SNDStream encoder;
    EXPECT_TRUE(OpenStream(encoder, kEncode, rate));
    AppendInput(encoder, PCMBytes(samples));
    std::string encoded;
    while (true) {
        EXPECT_TRUE(encoder.BufferAndEncodeAudio());
        const std::string block = TakeOutputBytes(encoder);
        if (block.empty()) break;
        encoded += block;
        encoder.LockInputAudioBuffer();
        encoder.ClearInputAudioBuffer();
        encoder.UnlockInputAudioBuffer();
    }
    return encoded;
}

// Decodes everything, in steps of the given seconds after the first one that notes the clock.
std::vector<s16> DecodeAll(const std::string& encoded, u16 rate, float step) {
    SNDStream decoder;
    EXPECT_TRUE(OpenStream(decoder, kDecode, rate));
    AppendInput(decoder, encoded);
    DecodeAfter(decoder, 0.0f);
    std::vector<s16> decoded;
    for (int i = 0; i < 10000; ++i) {
        DecodeAfter(decoder, step);
        const std::vector<s16> more = TakeOutputSamples(decoder);
        if (more.empty()) break;
        decoded.insert(decoded.end(), more.begin(), more.end());
    }
    return decoded;
}

TEST(SNDStreamADPCMTest, EncoderFramesBlocksOfTheLargestPowerOfTwoBelowWhatWaits) {
    SNDStream encoder;
    ASSERT_TRUE(OpenStream(encoder, kEncode, 11025));
    // 2048 bytes are not more than 1/16 s once rounded down to a power of two below them.
    AppendInput(encoder, PCMBytes(Tone(440, 11025, 3000, 1024)));
    EXPECT_TRUE(encoder.BufferAndEncodeAudio());
    EXPECT_FALSE(encoder.IsOutputAudioBufferReady());

    AppendInput(encoder, PCMBytes(Tone(440, 11025, 3000, 476)));
    ASSERT_TRUE(encoder.BufferAndEncodeAudio());
    EXPECT_EQ(encoder.GetReadPosition(), 2048u);
    // While the sender has not taken the block, the encoder waits.
    EXPECT_FALSE(encoder.BufferAndEncodeAudio());
    const std::string block = TakeOutputBytes(encoder);
    // 1024 samples: 512 data bytes, a header before each 256.
    ASSERT_EQ(block.size(), 520u);
    EXPECT_EQ(block.substr(0, 4), ADPCMHeader(0, 0));
    EXPECT_EQ(static_cast<u8>(block[260]), SNDStream::kADPCMHeaderTag);
    EXPECT_FLOAT_EQ(encoder.GetPlaybackCursorInSeconds(), 2048.0f / (11025 * 2));

    encoder.LockInputAudioBuffer();
    encoder.ClearInputAudioBuffer();
    EXPECT_EQ(encoder.GetInputAudioBuffer()->GetSize(), 952u);
    encoder.UnlockInputAudioBuffer();
    EXPECT_EQ(encoder.GetReadPosition(), 0u);
}

TEST(SNDStreamADPCMTest, StreamsWithoutRateChannelsOrQualityDoNotOpen) {
    struct Case {
        u32 mode;
        int channels;
        int rate;
        float quality;
        bool opens;
    } cases[] = {
        {kDecode, 1, 11025, 0.0f, true}, {kDecode, 0, 11025, 0.0f, false}, {kDecode, 1, 0, 0.0f, false},
        {kEncode, 1, 11025, 0.1f, true}, {kEncode, 1, 11025, 0.0f, false},
    };
    for (const Case& c : cases) {
        SNDStream stream;
        stream.SetAudioChannelCount(c.channels);
        stream.SetAudioFrequency(c.rate);
        stream.SetAudioEncodeQuality(c.quality);
        const bool opened =
            c.mode == kDecode ? stream.OpenStreamForDecode(nullptr, true) : stream.OpenStreamForEncode(nullptr, true);
        EXPECT_EQ(opened, c.opens) << c.mode << " " << c.channels << " " << c.rate << " " << c.quality;
        EXPECT_EQ(stream.GetCodec(), c.opens ? SNDStream::kCodecADPCM : SNDStream::kCodecNone);
        // Refused, an open goes on with the codec it had.
        EXPECT_EQ(stream.OpenStreamForDecode(nullptr, false), c.opens);
    }
}

TEST(SNDStreamADPCMTest, ConstantFullScaleInputSettlesAtTheGainTarget) {
    const std::vector<s16> loud(1500, 32767);
    const std::vector<s16> decoded = DecodeAll(EncodeAll(loud, 11025), 11025, 0.002f);
    ASSERT_GE(decoded.size(), 1000u);
    // (6g / (1 + g^2) - 0.2g) for g = 1024 / 8912, in 16.16: 43086 / 65536 = 0.657.
    for (size_t i = 900; i < 1000; ++i) EXPECT_NEAR(decoded[i], 0.657 * 32767, 0.01 * 32767) << i;
}

TEST(SNDStreamADPCMTest, CodesRebuildSamplesFromTheHeaderState) {
    struct Case {
        u8 stepIndex;
        s16 predictor;
        u8 byte;
        s16 first;
    } cases[] = {
        {0, 0, 0x70, 12},           // (7 >> 3) + ((7 * 7) >> 2)
        {0, 0, 0xF0, -12},          // the same, negative
        {0, 100, 0x00, 100},        // code 0 at step 7 keeps the predictor
        {88, 30000, 0x70, 32767},   // limited to 16 bits
        {88, -30000, 0xF0, -32768}, // and below
        {200, 0, 0x70, 32767},      // a peer's step index beyond the table is taken as 88
    };
    for (const Case& c : cases) {
        SNDStream decoder;
        ASSERT_TRUE(OpenStream(decoder, kDecode, 1024));
        AppendInput(decoder, ADPCMHeader(c.stepIndex, c.predictor) + std::string(1, static_cast<char>(c.byte)) +
                                 std::string(7, '\0'));
        DecodeAfter(decoder, 0.0f);
        // 16 samples due: the header and its 8 data bytes.
        DecodeAfter(decoder, 1.0f / 64);
        const std::vector<s16> samples = TakeOutputSamples(decoder);
        ASSERT_EQ(samples.size(), 16u);
        EXPECT_EQ(samples[0], c.first) << int(c.stepIndex) << " " << c.predictor << " " << int(c.byte);
        EXPECT_FLOAT_EQ(decoder.GetPlaybackProgress(), 0.99f);
    }
}

TEST(SNDStreamADPCMTest, HeaderDueWithFewerThanNineSamplesLeftIsSkippedAndDecodingGoesOn) {
    const std::string encoded = EncodeAll(Tone(50, 1024, 8000, 2049), 1024);
    ASSERT_EQ(encoded.size(), 4u * 260u);
    // The same bytes in one step of 1.5 s, and in steps of 0.5 s, 1/128 s (8 samples: the second
    // header is due) and 1 s.
    SNDStream whole;
    ASSERT_TRUE(OpenStream(whole, kDecode, 1024));
    AppendInput(whole, encoded);
    DecodeAfter(whole, 0.0f);
    DecodeAfter(whole, 1.5f);
    const std::vector<s16> expected = TakeOutputSamples(whole);
    ASSERT_EQ(expected.size(), 1536u);

    SNDStream pieces;
    ASSERT_TRUE(OpenStream(pieces, kDecode, 1024));
    AppendInput(pieces, encoded);
    DecodeAfter(pieces, 0.0f);
    DecodeAfter(pieces, 0.5f);
    std::vector<s16> decoded = TakeOutputSamples(pieces);
    EXPECT_EQ(decoded.size(), 512u);
    DecodeAfter(pieces, 1.0f / 128);
    EXPECT_FALSE(pieces.IsOutputAudioBufferReady());
    EXPECT_EQ(pieces.GetReadPosition(), 264u);
    DecodeAfter(pieces, 1.0f);
    const std::vector<s16> rest = TakeOutputSamples(pieces);
    decoded.insert(decoded.end(), rest.begin(), rest.end());
    EXPECT_EQ(decoded, expected);
}

TEST(SNDStreamADPCMTest, DecoderShortOfInputDropsTheTimeAndItsCarry) {
    SNDStream decoder;
    ASSERT_TRUE(OpenStream(decoder, kDecode, 1024));
    AppendInput(decoder, ConstantADPCM(1000, 2000));
    DecodeAfter(decoder, 0.0f);
    DecodeAfter(decoder, 1.0f / 16);  // 64 samples
    DecodeAfter(decoder, 1.0f / 4);   // 256 samples, and a stall: 3/16 s more on the next step
    EXPECT_EQ(TakeOutputSamples(decoder).size(), 320u);
    DecodeAfter(decoder, 4.0f);  // 4096 samples and more: far beyond the input
    EXPECT_FALSE(decoder.IsOutputAudioBufferReady());
    DecodeAfter(decoder, 1.0f / 16);  // no carry left
    const std::vector<s16> samples = TakeOutputSamples(decoder);
    ASSERT_EQ(samples.size(), 64u);
    EXPECT_EQ(samples.back(), 1000);
}

TEST(SNDStreamADPCMTest, ToneKeepsItsFrequencyThroughEncoderAndDecoder) {
    const u16 rate = 11025;
    const std::vector<s16> tone = Tone(440, rate, 8000, rate);
    const std::vector<s16> decoded = DecodeAll(EncodeAll(tone, rate), rate, 0.05f);
    ASSERT_GE(decoded.size(), 8192u);
    // Strongest frequency, by 0.5 Hz steps around the tone.
    const size_t count = 8192;
    double bestFrequency = 0.0, bestPower = 0.0;
    for (double f = 400.0; f <= 480.0; f += 0.5) {
        double re = 0.0, im = 0.0;
        for (size_t i = 0; i < count; ++i) {
            re += decoded[i] * std::cos(2.0 * M_PI * f * i / rate);
            im += decoded[i] * std::sin(2.0 * M_PI * f * i / rate);
        }
        if (re * re + im * im > bestPower) bestPower = re * re + im * im, bestFrequency = f;
    }
    EXPECT_NEAR(bestFrequency, 440.0, 1.0);
    // The decoded tone against the original scaled by the best gain, after the gain settles.
    double cross = 0.0, energy = 0.0;
    for (size_t i = 64; i < count; ++i) cross += double(decoded[i]) * tone[i], energy += double(tone[i]) * tone[i];
    const double gain = cross / energy;
    double signal = 0.0, noise = 0.0;
    for (size_t i = 64; i < count; ++i) {
        const double wanted = gain * tone[i];
        signal += wanted * wanted;
        noise += (decoded[i] - wanted) * (decoded[i] - wanted);
    }
    const double snr = 10.0 * std::log10(signal / noise);
    EXPECT_NEAR(gain, 0.657, 0.05);
    EXPECT_GT(snr, 28.0) << "SNR " << snr << " dB";
    RecordProperty("ToneSNR", std::to_string(snr));
}

}  // namespace
