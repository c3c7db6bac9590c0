/*
 * Checks an FFT of 8-bit and 16-bit audio blocks and an inverse 2D FFT of square complex grids,
 * against numpy tables and small inputs worked by hand. The audio transform is given a capacity
 * once; after that a successful call reads a block through an iterator, moves the iterator's
 * position past it and overwrites the output array. The inverse transform needs its arrays first,
 * then a source, then execution, and can finally map the field to 0..1. Both are also driven with
 * refused input and failed allocations, to pin down which earlier state survives.
 */
#include <gtest/gtest.h>

#include <cmath>
#include <complex>
#include <fstream>
#include <string>
#include <vector>

#include "EngineCore/LowLevel/Core/Math/FFTransform.h"
#include "EngineCore/LowLevel/Core/Math/IFFTransform.h"
#include "EngineCore/LowLevel/Core/Memory/Memory.h"
#include "tests/support/FailingAllocator.h"

using namespace Velmora::EngineCore;
using Velmora::Test::FailingAllocator;

namespace {

// The grids are kept as interleaved (real, imaginary) floats, the layout of an array of Vector2.
const Vector2* AsGrid(const float* values) { return reinterpret_cast<const Vector2*>(values); }

// Reference tables written by tests/data/fft/make_fft_tables.py (numpy).
std::ifstream OpenTable(const std::string& name) {
    std::ifstream in(std::string(VELMORA_TEST_DATA_DIR) + "/fft/" + name);
    // EXPECT is used because the ASSERT macros need a function returning void; a table that did
    // not open also makes the later reads fail.
    EXPECT_TRUE(in.good()) << name;
    return in;
}

// ---- Audio FFT ----

std::vector<u8> Encode(const std::vector<int>& samples, int bytesPerSample) {
    // The low byte goes first, and masking keeps the two's complement bits of negative samples:
    // -1000 is 0xFC18 and is stored as 18 FC.
    std::vector<u8> bytes;
    for (int sample : samples) {
        bytes.push_back(static_cast<u8>(sample & 0xFF));
        if (bytesPerSample == 2) bytes.push_back(static_cast<u8>((sample >> 8) & 0xFF));
    }
    return bytes;
}

// The size is passed in bytes, not samples. The iterator holds a pointer into the vector, which
// therefore has to outlive it.
FFTSampleIter Block(const std::vector<u8>& bytes, int bytesPerSample, u32 flags = 0, s32 channel = 0) {
    return FFTSampleIter{channel, bytes.data(), static_cast<s32>(bytes.size()), bytesPerSample, flags, 0};
}

// One reference table: the input samples with their width in bytes, and one unscaled spectrum bin
// per sample.
struct AudioReference {
    int bytesPerSample = 0;
    std::vector<int> samples;
    std::vector<std::complex<double>> spectrum;
};

AudioReference LoadAudioReference(const std::string& name) {
    AudioReference reference;
    std::ifstream in = OpenTable(name);
    size_t count = 0;
    in >> count >> reference.bytesPerSample;
    reference.samples.resize(count);
    for (int& sample : reference.samples) in >> sample;
    for (size_t k = 0; k < count; ++k) {
        double re = 0;
        double im = 0;
        in >> re >> im;
        reference.spectrum.emplace_back(re, im);
    }
    // A failed read leaves the stream in its failed state, so this one check covers every value
    // read above.
    EXPECT_FALSE(in.fail()) << name;
    return reference;
}

TEST(FFTransform, AgreesWithNumpyOnReferenceBlocks) {
    for (const char* name :
         {"fft_noise16_1024.txt", "fft_noise16_2048.txt", "fft_noise8_64.txt", "fft_tones16_1024.txt"}) {
        SCOPED_TRACE(name);
        const AudioReference reference = LoadAudioReference(name);
        const int n = static_cast<int>(reference.samples.size());
        const std::vector<u8> bytes = Encode(reference.samples, reference.bytesPerSample);
        FFTransform transform;
        ASSERT_TRUE(transform.Init(44100, 2048));

        // Single-precision rounding of the butterflies grows with log2 N and the signal energy.
        double energy = 0;
        for (int sample : reference.samples) energy += static_cast<double>(sample) * sample;
        // The factor 2 / n is the scaling of the output, which puts the tolerance in the same
        // units as the compared values.
        const double roundingTolerance = 4 * 6e-8 * std::log2(n) * std::sqrt(energy) * 2 / n;

        FFTSampleIter real = Block(bytes, reference.bytesPerSample);
        ASSERT_TRUE(transform.fftTransformMag(real, true));
        EXPECT_EQ(transform.GetSampleCount(), n);
        // The position now stands at the end of the data, so the magnitude pass below starts from
        // a new iterator.
        EXPECT_EQ(real.iPosition, static_cast<s32>(bytes.size()));
        // With true as second argument, the lower half holds real parts scaled by 2 / n, bin 0
        // included, and the upper half holds the input samples unchanged.
        for (int k = 0; k < n / 2; ++k) {
            ASSERT_NEAR(transform.GetOutput()[k], 2 * reference.spectrum[k].real() / n, roundingTolerance) << k;
        }
        for (int k = n / 2; k < n; ++k) ASSERT_EQ(transform.GetOutput()[k], reference.samples[k]) << k;

        // The magnitudes go through a reciprocal square root with one Newton step: relative error
        // below 1.8e-3.
        FFTSampleIter magnitude = Block(bytes, reference.bytesPerSample);
        ASSERT_TRUE(transform.fftTransformMag(magnitude, false));
        // Bin 0 has no mirrored partner, so its magnitude is scaled by 1 / n, while the bins after
        // it get 2 / n.
        EXPECT_NEAR(transform.GetOutput()[0], std::abs(reference.spectrum[0]) / n,
                    1.8e-3 * std::abs(reference.spectrum[0]) / n + roundingTolerance);
        for (int k = 1; k < n / 2; ++k) {
            const double expected = 2 * std::abs(reference.spectrum[k]) / n;
            ASSERT_NEAR(transform.GetOutput()[k], expected, 1.8e-3 * expected + roundingTolerance) << k;
        }
    }
}

TEST(FFTransform, ConstantAndCosineBlocks) {
    FFTransform transform;
    ASSERT_TRUE(transform.Init(22050, 8));

    const std::vector<u8> constant = Encode(std::vector<int>(8, 100), 2);
    FFTSampleIter flat = Block(constant, 2);
    ASSERT_TRUE(transform.fftTransformMag(flat, false));
    // The samples sum to 800, and 800 / 8 = 100. The margin covers the approximate square root,
    // whose error may reach 1.8e-3 * 100 = 0.18.
    EXPECT_NEAR(transform.GetOutput()[0], 100.0f, 0.2f);
    for (int k = 1; k < 4; ++k) EXPECT_NEAR(transform.GetOutput()[k], 0.0f, 1e-3f) << k;

    std::vector<int> cosine;
    for (int i = 0; i < 8; ++i) cosine.push_back(static_cast<int>(std::lround(1000 * std::cos(2 * M_PI * i / 8))));
    const std::vector<u8> cosineBytes = Encode(cosine, 2);
    FFTSampleIter wave = Block(cosineBytes, 2);
    ASSERT_TRUE(transform.fftTransformMag(wave, true));
    // Rounding turns 707.1 into 707, so the real part of bin 1 is about 3999.7 and the output
    // 3999.7 * 2 / 8, or 999.9.
    EXPECT_NEAR(transform.GetOutput()[1], 1000.0f, 0.5f);
    for (int k : {0, 2, 3}) EXPECT_NEAR(transform.GetOutput()[k], 0.0f, 0.5f) << k;
    for (int k = 4; k < 8; ++k) EXPECT_EQ(transform.GetOutput()[k], cosine[k]) << k;
}

TEST(FFTransform, InterleavedChannelsAreReadAtTheirOffsets) {
    FFTransform transform;
    ASSERT_TRUE(transform.Init(44100, 8));
    // Frames of (left, right): left -1000 - i, right 10 * i.
    std::vector<int> frames;
    for (int i = 0; i < 8; ++i) {
        frames.push_back(-1000 - i);
        frames.push_back(10 * i);
    }
    struct Case {
        int bytesPerSample;
        s32 channel;
    };
    for (const Case& c : {Case{2, 1}, Case{2, 0}, Case{1, 1}, Case{1, 0}}) {
        SCOPED_TRACE(testing::Message() << c.bytesPerSample << " bytes, channel " << c.channel);
        std::vector<int> values = frames;
        if (c.bytesPerSample == 1) {
            // The right channel reaches at most 70 and stays as it is; a left value such as -1003
            // becomes -100 - 3 = -103.
            for (int& v : values) v = v < 0 ? -100 - (-1000 - v) : v;  // left -100 - i, fits 8 bits
        }
        const std::vector<u8> bytes = Encode(values, c.bytesPerSample);
        FFTSampleIter block = Block(bytes, c.bytesPerSample, FFTransform::kFlagInterleaved, c.channel);
        ASSERT_TRUE(transform.fftTransformMag(block, true));
        // Sixteen values make 8 frames, so the transform length is 8, while the position moves
        // over the bytes of both channels.
        EXPECT_EQ(transform.GetSampleCount(), 8);
        EXPECT_EQ(block.iPosition, static_cast<s32>(bytes.size()));
        const size_t first = c.channel == 1 ? 1 : 0;
        // The upper half of the output returns the samples as they were read, which shows directly
        // which channel was picked.
        for (int i = 4; i < 8; ++i) EXPECT_EQ(transform.GetOutput()[i], values[2 * i + first]) << i;
    }
}

TEST(FFTransform, SamplesOutsideTheDataReadAsSilence) {
    FFTransform transform;
    ASSERT_TRUE(transform.Init(44100, 8));
    const std::vector<int> samples = {1, 2, 3, 4, 5, 6, 7, 8};
    const std::vector<u8> bytes = Encode(samples, 2);

    // One channel read one sample further on runs one sample past the end.
    FFTSampleIter shifted = Block(bytes, 2, 0, 1);
    ASSERT_TRUE(transform.fftTransformMag(shifted, true));
    const float* out = transform.GetOutput();
    // The block reads 2 to 8 and then a zero, so bin 0 is 2 * 35 / 8 = 8.75.
    EXPECT_EQ(std::vector<float>(out + 4, out + 8), (std::vector<float>{6, 7, 8, 0}));
    EXPECT_FLOAT_EQ(out[0], 2.0f * (2 + 3 + 4 + 5 + 6 + 7 + 8) / 8);

    // A block whose position is already halfway through.
    FFTSampleIter halfway = Block(bytes, 2);
    // Byte 8 is the fifth sample: the block reads 5, 6, 7, 8 and four zeros. Its length still
    // follows from the data size, so the position advances by 16 bytes to 24, beyond the end.
    halfway.iPosition = 8;
    ASSERT_TRUE(transform.fftTransformMag(halfway, true));
    // The pointer taken after the first transform is still good, because later blocks are written
    // to the same array.
    EXPECT_EQ(std::vector<float>(out + 4, out + 8), (std::vector<float>{0, 0, 0, 0}));
    EXPECT_FLOAT_EQ(out[0], 2.0f * (5 + 6 + 7 + 8) / 8);
    EXPECT_EQ(halfway.iPosition, 24);

    FFTSampleIter before = Block(bytes, 2);
    // Minus 4 bytes is two samples before the data, so the block reads 0, 0, 1, 2, 3, 4, 5, 6.
    before.iPosition = -4;
    ASSERT_TRUE(transform.fftTransformMag(before, true));
    EXPECT_EQ(std::vector<float>(out + 4, out + 8), (std::vector<float>{3, 4, 5, 6}));
}

TEST(FFTransform, RefusedBlocksChangeNothing) {
    FFTransform transform;
    std::vector<u8> bytes = Encode(std::vector<int>(16, 7), 2);
    FFTSampleIter beforeInit = Block(bytes, 2);
    EXPECT_FALSE(transform.fftTransformMag(beforeInit, false));

    ASSERT_TRUE(transform.Init(44100, 8));
    // Read as interleaved, the 16 samples are 8 frames and fit the capacity; the same bytes as a
    // single channel are refused below.
    FFTSampleIter good = Block(bytes, 2, FFTransform::kFlagInterleaved);
    ASSERT_TRUE(transform.fftTransformMag(good, true));
    const std::vector<float> before(transform.GetOutput(), transform.GetOutput() + 8);

    const std::vector<u8> six = Encode(std::vector<int>(6, 1), 2);
    std::vector<FFTSampleIter> refused = {
        Block(bytes, 2),  // 16 samples, capacity 8
        Block(six, 2),    // not a power of two
        Block(bytes, 0),
        Block(bytes, 3),                              // no such sample size
        FFTSampleIter{0, nullptr, 16, 2, 0, 0},       // no data
        FFTSampleIter{0, bytes.data(), 0, 2, 0, 0},   // empty
        FFTSampleIter{0, bytes.data(), -8, 2, 0, 0},  // negative size
    };
    for (FFTSampleIter& block : refused) {
        // A nonzero start shows that a refused block is neither advanced nor reset to 0.
        block.iPosition = 4;
        EXPECT_FALSE(transform.fftTransformMag(block, true));
        EXPECT_EQ(block.iPosition, 4);
        EXPECT_EQ(transform.GetSampleCount(), 8);
        EXPECT_EQ(std::vector<float>(transform.GetOutput(), transform.GetOutput() + 8), before);
    }
}

TEST(FFTransform, ArraysComeFromTheAllocationFront) {
    const u32 count = Memory::GetAllocCount();
    {
        FFTransform transform;
        ASSERT_TRUE(transform.Init(44100, 2048));
        // Init makes three allocations, and destroying the transform must bring the count back to
        // where it began.
        EXPECT_EQ(Memory::GetAllocCount(), count + 3);
        EXPECT_EQ(transform.GetCapacity(), 2048);
        EXPECT_EQ(transform.GetSampleRate(), 44100);
    }
    EXPECT_EQ(Memory::GetAllocCount(), count);
    {
        FFTransform transform;
        FailingAllocator failing;
        // A transform whose Init failed refuses blocks just like one that was never initialised,
        // and leaves no allocation behind.
        EXPECT_FALSE(transform.Init(44100, 2048));
        std::vector<u8> bytes(16);
        FFTSampleIter block = Block(bytes, 2);
        EXPECT_FALSE(transform.fftTransformMag(block, false));
    }
    EXPECT_EQ(Memory::GetAllocCount(), count);
}

// ---- Inverse 2D FFT ----

TEST(IFFTransform, AgreesWithNumpyIfft2) {
    for (int n : {2, 8, 64}) {
        SCOPED_TRACE(n);
        std::ifstream in = OpenTable("ifft2_" + std::to_string(n) + ".txt");
        int size = 0;
        in >> size;
        ASSERT_EQ(size, n);
        std::vector<float> grid(2 * n * n);
        for (float& value : grid) in >> value;
        std::vector<double> expected(n * n);
        double squares = 0;
        for (double& value : expected) {
            in >> value;
            // numpy divides by N^2 and has no checkerboard.
            value *= static_cast<double>(n) * n;
            // Summed after the rescaling, so that the RMS below is that of the transform's own
            // unnormalised output.
            squares += value * value;
        }
        ASSERT_FALSE(in.fail());

        IFFTransform transform;
        ASSERT_TRUE(transform.Initialize(n));
        ASSERT_TRUE(transform.SetSource(AsGrid(grid.data())));
        ASSERT_TRUE(transform.Execute());
        // Rounding of the butterflies and of the twiddle recurrence, against the output's RMS.
        const double tolerance = 1e-6 * (std::log2(n) + 1) * std::sqrt(squares / (n * n)) * 4;
        for (int y = 0; y < n; ++y) {
            for (int x = 0; x < n; ++x) {
                // The transform's output carries a sign of -1 on cells where x + y is even and +1
                // on the others.
                const double sign = (x + y) % 2 == 0 ? -1 : 1;
                ASSERT_NEAR(transform.GetValue(y, x), sign * expected[y * n + x], tolerance) << y << "," << x;
            }
        }
    }
}

TEST(IFFTransform, UnitImpulseGivesTheCheckerboard) {
    // An impulse in cell (0, 0) inverts to 1 in every cell, so the result shows the sign pattern
    // alone.
    const float grid[8] = {1, 0, 0, 0, 0, 0, 0, 0};
    IFFTransform transform;
    ASSERT_TRUE(transform.Initialize(2));
    ASSERT_TRUE(transform.SetSource(AsGrid(grid)));
    ASSERT_TRUE(transform.Execute());
    EXPECT_EQ(transform.GetValue(0, 0), -1.0f);
    EXPECT_EQ(transform.GetValue(0, 1), 1.0f);
    EXPECT_EQ(transform.GetValue(1, 0), 1.0f);
    EXPECT_EQ(transform.GetValue(1, 1), -1.0f);
}

TEST(IFFTransform, InitializeAcceptsPowersOfTwoOnly) {
    const float grid[2] = {3, 5};
    IFFTransform transform;
    // Both getters return -1 until there is a size or a recorded extreme to report.
    EXPECT_EQ(transform.GetFFTResolution(), -1);
    EXPECT_EQ(transform.GetMaximalValue(), -1.0f);
    for (int n : {0, -4, 6, 3}) EXPECT_FALSE(transform.Initialize(n)) << n;
    EXPECT_EQ(transform.GetFFTResolution(), -1);

    ASSERT_TRUE(transform.Initialize(1));
    ASSERT_TRUE(transform.SetSource(AsGrid(grid)));
    // A refused size leaves the previous size and source in place, so the 1x1 grid still executes
    // and gives -3, minus its real part.
    EXPECT_FALSE(transform.Initialize(6));
    EXPECT_EQ(transform.GetFFTResolution(), 1);
    ASSERT_TRUE(transform.Execute());
    EXPECT_EQ(transform.GetValue(0, 0), -3.0f);

    // A new size drops the old source, which would be too small for it.
    ASSERT_TRUE(transform.Initialize(4));
    EXPECT_EQ(transform.GetFFTResolution(), 4);
    EXPECT_FALSE(transform.Execute());
}

TEST(IFFTransform, RefusesWorkWithoutArraysOrSource) {
    IFFTransform transform;
    EXPECT_FALSE(transform.Execute());
    EXPECT_FALSE(transform.Normalize(0));
    EXPECT_FALSE(transform.SetSource(nullptr));
    ASSERT_TRUE(transform.Initialize(2));
    EXPECT_FALSE(transform.Execute());
    // Normalize needs the arrays, but neither a source nor an earlier Execute.
    EXPECT_TRUE(transform.Normalize(1));
}

int gAllocationsAllowed = 0;
// Returning true makes the allocation fail. With an allowance of 1, the first call sees 1 and lets
// it pass, the second sees 0 and fails; the counter keeps falling, so further requests fail too.
bool FailAfterAllowance(u32) { return gAllocationsAllowed-- <= 0; }

TEST(IFFTransform, FailedAllocationLeavesItUnprepared) {
    const u32 count = Memory::GetAllocCount();
    const float grid[8] = {1, 0, 0, 0, 0, 0, 0, 0};
    // Fails the first allocation of Initialize and then the second, where an array already
    // obtained has to be given back.
    for (int allowed : {0, 1}) {
        SCOPED_TRACE(allowed);
        IFFTransform transform;
        ASSERT_TRUE(transform.Initialize(2));
        gAllocationsAllowed = allowed;
        Memory::SetFailureHook(&FailAfterAllowance);
        EXPECT_FALSE(transform.Initialize(4));
        // The hook is global, so it is removed before anything else allocates.
        Memory::SetFailureHook(nullptr);
        // The transform is still alive here, so the count shows that its earlier 2x2 arrays were
        // released as well. Unlike a refused size, a failed allocation loses the previous state.
        EXPECT_EQ(Memory::GetAllocCount(), count);
        EXPECT_EQ(transform.GetFFTResolution(), -1);
        // Setting a source does not depend on the arrays; the work that does is refused below.
        EXPECT_TRUE(transform.SetSource(AsGrid(grid)));
        EXPECT_FALSE(transform.Execute());
        EXPECT_FALSE(transform.Normalize(1));
    }
    IFFTransform huge;
    // A side of 65536 means 2^32 cells, one more than the largest 32-bit unsigned value.
    EXPECT_FALSE(huge.Initialize(1 << 16));
    EXPECT_EQ(Memory::GetAllocCount(), count);
}

// A 1x1 transform yields minus the real part of its one cell: a direct way to set a field value.
float NormalizeOne(IFFTransform& transform, float value, float range) {
    const float grid[2] = {-value, 0};
    EXPECT_TRUE(transform.SetSource(AsGrid(grid)));
    EXPECT_TRUE(transform.Execute());
    EXPECT_EQ(transform.GetValue(0, 0), value);
    EXPECT_TRUE(transform.Normalize(range));
    return transform.GetValue(0, 0);
}

TEST(IFFTransform, NormalizeWithAGivenRange) {
    IFFTransform transform;
    ASSERT_TRUE(transform.Initialize(1));
    // The result is (value + range) / (2 * range), clamped to 0..1. For range 2, the value 1 gives
    // 3 / 4, while 3 would give 1.25 and is cut to 1.
    const struct { float value, expected; } cases[] = {{-2, 0}, {0, 0.5f}, {3, 1}, {1, 0.75f}, {-5, 0}};
    for (const auto& c : cases) EXPECT_FLOAT_EQ(NormalizeOne(transform, c.value, 2), c.expected) << c.value;
    // A range given by the caller is not recorded as the maximal value.
    EXPECT_EQ(transform.GetMaximalValue(), -1.0f);
}

TEST(IFFTransform, AutomaticNormalizationKeepsTheLargestExtreme) {
    IFFTransform transform;
    ASSERT_TRUE(transform.Initialize(1));
    // Range 0 selects the automatic mode, which scales by the largest absolute value met so far
    // and remembers it between calls.
    EXPECT_NEAR(NormalizeOne(transform, 4, 0), 1.0f, 1e-6f);
    EXPECT_EQ(transform.GetMaximalValue(), 4.0f);
    const float range = 4.0f + 1e-6f;
    // The remembered extreme 4 still applies, so -2 maps to about 2 / 8 = 0.25 and not to 0, as it
    // would with its own extreme of 2. The small addend is part of the range.
    EXPECT_FLOAT_EQ(NormalizeOne(transform, -2, 0), (-2 + range) * (1 / (2 * range)));
    EXPECT_EQ(transform.GetMaximalValue(), 4.0f);
    // The magnitude 6 exceeds the remembered 4, so the extreme grows and -6 lands at the bottom of
    // the new range.
    EXPECT_NEAR(NormalizeOne(transform, -6, 0), 0.0f, 1e-6f);
    EXPECT_EQ(transform.GetMaximalValue(), 6.0f);

    // Over a whole field the extreme is the larger of |minimum| and |maximum|.
    const float grid[8] = {1, 0, 0, 0, 0, 0, 0, 0};
    IFFTransform field;
    ASSERT_TRUE(field.Initialize(2));
    ASSERT_TRUE(field.SetSource(AsGrid(grid)));
    ASSERT_TRUE(field.Execute());
    ASSERT_TRUE(field.Normalize(0));
    // The field holds only -1 and 1, so the extreme is 1 and the two values map to the ends of
    // 0..1.
    EXPECT_EQ(field.GetMaximalValue(), 1.0f);
    EXPECT_NEAR(field.GetValue(0, 0), 0.0f, 1e-6f);
    EXPECT_NEAR(field.GetValue(0, 1), 1.0f, 1e-6f);
}

}  // namespace
