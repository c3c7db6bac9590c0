// Forward audio FFT: in-place radix-2 butterflies with twiddle factors read from quarter-wave
// cosine and sine tables, then bit-reversal reordering and scaling of the first half.
#include "EngineCore/LowLevel/Core/Math/FFTransform.h"

#include <cmath>
#include <cstring>

#include "EngineCore/LowLevel/Core/Math/FourierIndex.h"
#include "EngineCore/LowLevel/Core/Memory/Memory.h"

namespace Velmora {
namespace EngineCore {

namespace {

// A quarter turn in 2048 steps of pi / 4096; a full turn is 8192 steps.
constexpr u32 kQuarterSteps = 2048;
// A smaller transform of n samples moves through the tables in strides of 8192 / n, which is a
// whole number because n is a power of two. For n = 1024 the stride is 8.
constexpr u32 kTurnSteps = 4 * kQuarterSteps;
static_assert(kTurnSteps == static_cast<u32>(FFTransform::kMaxSampleCount), "one table step per sample");

// Both tables cover angles from 0 up to but excluding pi / 2, entry k standing for k * pi / 4096.
// All FFTransform objects share them, and Twiddle derives the other three quadrants.
float cosTab[kQuarterSteps];
float sinTab[kQuarterSteps];
bool tablesInitialized = false;

void BuildTables() {
    const double step = static_cast<float>(3.14159265358979323846 / 4096.0);
    double angle = 0.0;
    for (u32 k = 0; k < kQuarterSteps; ++k) {
        cosTab[k] = std::cos(static_cast<float>(angle));
        sinTab[k] = std::sin(static_cast<float>(angle));
        angle += step;
    }
}

// cos and sin of turnStep / 8192 of a full turn, by quadrant symmetry.
inline void Twiddle(u32 turnStep, float& c, float& s) {
    // Step 3000 lies in quadrant 1 (3000 / 2048) at k = 952, so its cosine is -sinTab[952] and its
    // sine is cosTab[952].
    const u32 k = turnStep % kQuarterSteps;
    switch ((turnStep / kQuarterSteps) & 3) {
        case 0:
            c = cosTab[k];
            s = sinTab[k];
            break;
        case 1:
            c = -sinTab[k];
            s = cosTab[k];
            break;
        case 2:
            c = -cosTab[k];
            s = -sinTab[k];
            break;
        default:
            c = sinTab[k];
            s = -cosTab[k];
            break;
    }
}

// Signed sample at a byte offset; 0 where the sample does not lie wholly inside the data.
inline float ReadSample(const u8* data, s64 size, s64 offset, s32 bytesPerSample) {
    // The offset is 64-bit, so adding the sample width cannot overflow. The lower bound catches a
    // negative iPosition.
    if (offset < 0 || offset + bytesPerSample > size) return 0.0f;
    // Going through u16 before s16 restores the sign: bytes FF FF give -1. Values keep their
    // integer scale and are not mapped to -1..1.
    if (bytesPerSample == 2) return static_cast<s16>(static_cast<u16>(data[offset] | (data[offset + 1] << 8)));
    return static_cast<s8>(data[offset]);
}

// 1 / sqrt(h) from the bit-pattern seed and one Newton-Raphson step.
inline float FastReciprocalSqrt(float h) {
    u32 bits;
    std::memcpy(&bits, &h, sizeof(bits));
    bits = 0x5F375A84u - (bits >> 1);
    float y;
    std::memcpy(&y, &bits, sizeof(y));
    return y * (1.5f - 0.5f * h * y * y);
}

// The result is approximate. For 0 + 0i the seed stays finite, so the reciprocal is about 2e19 and
// the magnitude about 5e-20, with no division by zero.
inline float Magnitude(float re, float im) { return 1.0f / FastReciprocalSqrt(re * re + im * im); }

}  // namespace

FFTransform::FFTransform()
    : iSampleRate(0), iSampleCount(0), iCapacity(0), pOutput(nullptr), pReal(nullptr), pImaginary(nullptr) {
    if (!tablesInitialized) {
        BuildTables();
        tablesInitialized = true;
    }
}

FFTransform::~FFTransform() {
    FreeArray(pOutput, false);
    FreeArray(pReal, false);
    FreeArray(pImaginary, false);
}

bool FFTransform::Init(s32 sampleRate, s32 capacity) {
    iSampleRate = sampleRate;
    iCapacity = capacity;
    if (capacity <= 0) return false;
    const u32 count = static_cast<u32>(capacity);
    const char* source = "EngineCore/LowLevel/Core/FFTransform";
    // The chain stops at the first failure. Arrays obtained before it stay with the object until
    // the destructor.
    const bool allocated = AllocArray(pOutput, count, false, source, __LINE__, Memory::kCategoryDefault) &&
                           AllocArray(pReal, count, false, source, __LINE__, Memory::kCategoryDefault) &&
                           AllocArray(pImaginary, count, false, source, __LINE__, Memory::kCategoryDefault);
    return allocated;
}

bool FFTransform::fftTransformMag(FFTSampleIter& samples, bool realParts) {
    // Every check comes before the first write, so a refused block leaves the sample count, the
    // iterator's position and the output as they were.
    if (!pOutput || !pReal || !pImaginary) return false;
    if (samples.iBytesPerSample != 1 && samples.iBytesPerSample != 2) return false;
    // Stays 0 for missing data, which the power-of-two test below then rejects.
    s32 count = 0;
    if (samples.pData && samples.iDataSize > 0) {
        // For 4096 bytes of interleaved 16-bit audio this gives 2048 samples, then 1024 per
        // channel, hence 10 stages.
        count = samples.iDataSize / samples.iBytesPerSample;
        if (samples.iFlags & kFlagInterleaved) count /= 2;
    }
    // The capacity bound protects the three arrays; the kMaxSampleCount bound keeps the table
    // stride in Butterflies at 1 or more.
    if (!FourierIndex::IsPowerOfTwo(count) || count > iCapacity || count > kMaxSampleCount) return false;
    iSampleCount = count;
    const u32 n = static_cast<u32>(count);
    const u32 stages = FourierIndex::Log2(n);

    ReadSamples(samples, count, realParts);
    Butterflies(stages);
    for (u32 i = 0; i < n; ++i) {
        const u32 r = FourierIndex::Reverse(i, stages);
        // Swaps each pair once. With n = 8, index 1 swaps with 4; when i reaches 4 its partner 1
        // is skipped, since a second swap would undo the first.
        if (r <= i) continue;
        const float re = pReal[i];
        pReal[i] = pReal[r];
        pReal[r] = re;
        const float im = pImaginary[i];
        pImaginary[i] = pImaginary[r];
        pImaginary[r] = im;
    }

    // The spectrum of real input is mirrored in the upper half, so doubling the lower bins
    // accounts for both halves. Bin 0 has no mirror image and is divided by n alone in the
    // magnitude branch.
    const float scale = 2.0f / static_cast<float>(n);
    if (realParts) {
        for (u32 k = 0; k < n / 2; ++k) pOutput[k] = scale * pReal[k];
        return true;
    }
    pOutput[0] = Magnitude(pReal[0], pImaginary[0]) / static_cast<float>(n);
    for (u32 k = 1; k < n / 2; ++k) pOutput[k] = scale * Magnitude(pReal[k], pImaginary[k]);
    return true;
}

void FFTransform::ReadSamples(FFTSampleIter& samples, s32 count, bool realParts) {
    const s32 bytes = samples.iBytesPerSample;
    const s64 stride = (samples.iFlags & kFlagInterleaved) ? 2 * bytes : bytes;
    // For 16-bit interleaved data, channel 1 is read at iPosition + 2, + 6, + 10 and so on.
    s64 offset = static_cast<s64>(samples.iPosition) + (samples.iChannel == 1 ? bytes : 0);
    for (s32 i = 0; i < count; ++i) {
        const float value = ReadSample(samples.pData, samples.iDataSize, offset, bytes);
        pReal[i] = value;
        pImaginary[i] = 0.0f;
        // The copy has to be taken here because Butterflies overwrites pReal.
        if (realParts) pOutput[i] = value;
        offset += stride;
    }
    // Advances by whole frames without the channel shift, so the position still points at the
    // start of a frame.
    samples.iPosition = static_cast<s32>(samples.iPosition + stride * count);
}

// Natural-order input, bit-reversed output. Within a group every butterfly shares one twiddle:
// the angle 2 pi rev(k >> shift) / N depends only on the group start.
void FFTransform::Butterflies(u32 stages) {
    const u32 n = 1u << stages;
    const u32 stepsPerUnit = kTurnSteps / n;
    for (u32 stage = 0; stage < stages; ++stage) {
        const u32 span = n >> stage;
        const u32 half = span / 2;
        // group >> shift is always even, so its reversal is below n / 2 and the twiddle angle
        // stays under half a turn. With n = 8, stage 1 and group 4, the shift is 1, rev(2) = 2,
        // and 2 * 1024 steps make a quarter turn.
        const u32 shift = stages - 1 - stage;
        for (u32 group = 0; group < n; group += span) {
            float c;
            float s;
            Twiddle(FourierIndex::Reverse(group >> shift, stages) * stepsPerUnit, c, s);
            for (u32 k = group; k < group + half; ++k) {
                const u32 k2 = k + half;
                // Multiplies the lower element by c - i s, the negative rotation of a forward
                // transform.
                const float tr = pReal[k2] * c + pImaginary[k2] * s;
                const float ti = pImaginary[k2] * c - pReal[k2] * s;
                // The lower element must be written first, because it needs the upper element's
                // old value, which the last two lines replace.
                pReal[k2] = pReal[k] - tr;
                pImaginary[k2] = pImaginary[k] - ti;
                pReal[k] += tr;
                pImaginary[k] += ti;
            }
        }
    }
}

}  // namespace EngineCore
}  // namespace Velmora
