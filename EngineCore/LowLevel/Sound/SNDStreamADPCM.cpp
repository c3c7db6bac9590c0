// The streams' 4-bit ADPCM codec: blocks of a 4-byte header and 256 data bytes on the IMA step
// tables. The decoder is paced by the stream clock; the encoder cleans each block with a spectral
// floor and an automatic gain before quantising it.
#include <cmath>
#include <cstring>
#include <utility>

#include "EngineCore/LowLevel/Sound/SNDStream.h"

namespace Velmora {
namespace EngineCore {

namespace {

// Decoding and encoding run one step per call on the stream's input and output buffers, under both
// locks. A decode step turns the time since the last mark into a number of samples and unpacks
// that many from the input at iReadPosition. An encode step waits for an empty output and enough
// PCM, rewrites a block of it in place through a Fourier transform, then packs it. Both directions
// run Reconstruct on a predictor and step index that live on between calls, because a step may end
// in the middle of a block.
const s32 kStepTable[89] = {
    7,     8,     9,     10,    11,    12,    13,    14,    16,    17,    19,    21,    23,    25,    28,
    31,    34,    37,    41,    45,    50,    55,    60,    66,    73,    80,    88,    97,    107,   118,
    130,   143,   157,   173,   190,   209,   230,   253,   279,   307,   337,   371,   408,   449,   494,
    544,   598,   658,   724,   796,   876,   963,   1060,  1166,  1282,  1411,  1552,  1707,  1878,  2066,
    2272,  2499,  2749,  3024,  3327,  3660,  4026,  4428,  4871,  5358,  5894,  6484,  7132,  7845,  8630,
    9493,  10442, 11487, 12635, 13899, 15289, 16818, 18500, 20350, 22385, 24623, 27086, 29794, 32767};
const s32 kIndexTable[8] = {-1, -1, -1, -1, 2, 4, 6, 8};
constexpr s32 kMaxStepIndex = 88;

// The gain the encoder tends to, in 16.16: 6g / (1 + g^2) - 0.2g for the block level g = 1024 / 8912.
s32 ComputeGainTarget() {
    // Worked through: g = 7530, g2 = 865, d = 66401 and sixG = 45180, so a = 44591, b = 1505 and
    // the target is 43086, a gain of about 0.657.
    const s32 level = 1024;
    const s32 g = static_cast<s32>(static_cast<float>(level) / 8912.0f * 65536.0f);
    const s32 g2 = static_cast<s32>((static_cast<s64>(g) * g) >> 16);
    const s64 d = 65536 + g2;
    const s64 sixG = 6ll * (g < 0 ? -g : g);
    const s64 a = (sixG / d) * 65536 + ((sixG % d) * 65536) / d;
    const s32 b = static_cast<s32>((static_cast<s64>(g) * 13107) >> 16);
    return static_cast<s32>(a) - b;
}
const s32 kGainTarget = ComputeGainTarget();

// One code applied to the predictor and the step index; shared by both directions.
inline void Reconstruct(u32 code, s32& predictor, s32& stepIndex) {
    // stepIndex must be 0 to 88 on entry, which the clamps below keep true for the next call. With
    // step 16 (index 8) and code 5 the difference is 2 + 20 = 22 and the index moves to 12.
    const s32 step = kStepTable[stepIndex];
    const s32 diff = (step >> 3) + ((static_cast<s32>(code & 7) * step) >> 2);
    predictor = (code & 8) ? predictor - diff : predictor + diff;
    if (predictor > 32767) predictor = 32767;
    if (predictor < -32768) predictor = -32768;
    stepIndex += kIndexTable[code & 7];
    if (stepIndex < 0) stepIndex = 0;
    if (stepIndex > kMaxStepIndex) stepIndex = kMaxStepIndex;
}

inline s16 ReadPCMSample(const u8* at) { return static_cast<s16>(static_cast<u16>(at[0] | (at[1] << 8))); }

// Keeps the low 16 bits, so callers clamp the value first.
inline void WritePCMSample(u8* at, s32 value) {
    at[0] = static_cast<u8>(value & 0xFF);
    at[1] = static_cast<u8>((value >> 8) & 0xFF);
}

inline s32 Saturate16(s64 value) { return value > 32767 ? 32767 : (value < -32768 ? -32768 : static_cast<s32>(value)); }

}  // namespace

bool SNDStream::ADPCMStreamOpenForDecode(const char*, bool enable) {
    iReadPosition = 0;
    if (!enable || iChannelCount == 0 || iFrequency == 0) return false;
    LockOutputAudioBuffer();
    oOutput.oData.Reserve(iFrequency * 2u);
    UnlockOutputAudioBuffer();
    return true;
}

bool SNDStream::ADPCMStreamOpenForEncode(const char*, bool enable) {
    iReadPosition = 0;
    if (!enable || iChannelCount == 0 || iFrequency == 0 || fEncodeQuality == 0.0f) return false;
    LockOutputAudioBuffer();
    oOutput.oData.Reserve(iFrequency);
    UnlockOutputAudioBuffer();
    const u32 wanted = aWork.GetCount() + iFrequency;
    if (aWork.GetCapacity() < wanted) aWork.Grow(wanted - aWork.GetCapacity());
    return true;
}

void SNDStream::ADPCMStreamClose() { iReadPosition = 0; }

// While decoding this is the clock at the last mark; while encoding, the seconds of input already
// packed.
float SNDStream::ADPCMStreamGetPlaybackCursorInSeconds() const { return fMark; }

float SNDStream::ADPCMStreamGetPlaybackProgress() const { return InputProgress(); }

bool SNDStream::ADPCMStreamBufferAndDecodeAudio() {
    // Input lock before output lock, as in the encode step: opposite orders could leave two
    // threads waiting for each other.
    LockInputAudioBuffer();
    LockOutputAudioBuffer();
    const u32 size = oInput.GetSize();
    const s32 available = size > iReadPosition ? static_cast<s32>(size - iReadPosition) : 0;
    // The first step after a pause only notes the time.
    if (iPendingInput <= 0) {
        iPendingInput = available;
        fMark = fClock;
    } else {
        const s32 samples = static_cast<s32>(static_cast<float>(iFrequency) * ((fClock - fMark) + fCarry));
        const s32 bytes = samples >> 1;
        // With less than two samples due the mark stays, so short steps add up until a byte is
        // worth decoding.
        if (bytes > 0) {
            // The first term leaves 4 bytes for every whole 128 samples as room for headers: 441
            // samples need 220 + 12 = 232 bytes, and more than that must be available.
            if (((samples >> 5) & ~3) + bytes >= available) {
                // Not enough input for the time gone by: that time is dropped.
                iPendingInput = available;
                fCarry = 0.0f;
                fMark = fClock;
            } else {
                oOutput.oData.Reserve(oOutput.oData.GetSize() + 4u * static_cast<u32>(available));
                iReadPosition = DecodeADPCMSamples(samples & ~1);
                bOutputProduced = true;
                iPendingInput = size > iReadPosition ? static_cast<s32>(size - iReadPosition) : 0;
                // After a stall, the following steps produce the missing time on top.
                const float interval = fClock - fMark;
                if (fLastInterval > 0.0f && interval + fCarry > 2.0f * fLastInterval)
                    fCarry += interval - fLastInterval;
                fLastInterval = interval;
                fMark = fClock;
            }
        }
    }
    UnlockOutputAudioBuffer();
    UnlockInputAudioBuffer();
    return true;
}

// Unpacks up to due samples (an even number) and returns the new read position, which the caller
// stores. It stops early when the input ends or a header is incomplete.
u32 SNDStream::DecodeADPCMSamples(s32 due) {
    const u8* input = oInput.GetData();
    const u32 size = oInput.GetSize();
    u32 position = iReadPosition;
    s32 predictor = iPredictor;
    s32 stepIndex = iStepIndex;
    u16 peak = iPeak;
    u32 start = oOutput.oData.GetSize();
    if (!oOutput.oData.Reserve(start + static_cast<u32>(due) * 2u)) return position;
    u8* out = oOutput.oData.GetData() + start;
    s32 produced = 0;
    while (produced < due && position < size) {
        // The tag counts as a header at a block boundary and nowhere else, since a data byte may
        // have the same value.
        if (iBlockByteCount == 0 && !bHeaderSkipped && input[position] == kADPCMHeaderTag) {
            if (size - position < 4) break;
            // The flag makes the next call take its first byte as data even if it equals the tag.
            // The header's values are not loaded; decoding goes on from the current predictor and
            // step index.
            if (due - produced < 9) {
                // Too little left to produce: the block's data starts the next call.
                position += 4;
                bHeaderSkipped = true;
                break;
            }
            // The read after this branch needs one data byte beyond the header.
            if (size - position < 5) break;
            // A peer's step index is clamped to the table.
            stepIndex = input[position + 1] > kMaxStepIndex ? kMaxStepIndex : input[position + 1];
            predictor = ReadPCMSample(input + position + 2);
            position += 4;
            // Counts the data byte read below. Nothing in this loop sets the count back to zero,
            // so the next header is due when it wraps round.
            iBlockByteCount = 1;
        } else if (iBlockByteCount != 0 || bHeaderSkipped) {
            // A byte other than a header where one is due stays data, and the next byte is tested.
            ++iBlockByteCount;
        }
        bHeaderSkipped = false;
        const u32 byte = input[position++];
        for (u32 code : {byte >> 4, byte & 0x0F}) {
            Reconstruct(code, predictor, stepIndex);
            WritePCMSample(out, predictor);
            out += 2;
            const u16 magnitude = static_cast<u16>(predictor < 0 ? -predictor : predictor);
            if (magnitude > peak) peak = magnitude;
        }
        produced += 2;
    }
    oOutput.oData.SetDataSize(start + static_cast<u32>(produced) * 2u);
    iPredictor = static_cast<s16>(predictor);
    iStepIndex = static_cast<u8>(stepIndex);
    iPeak = peak;
    return position;
}

bool SNDStream::ADPCMStreamBufferAndEncodeAudio() {
    LockInputAudioBuffer();
    LockOutputAudioBuffer();
    // The last block has not been sent yet.
    if (oOutput.oData.GetSize() != 0) {
        UnlockOutputAudioBuffer();
        UnlockInputAudioBuffer();
        return false;
    }
    const u32 size = oInput.GetSize();
    const u32 available = size > iReadPosition ? size - iReadPosition : 0;
    // The largest power of two strictly below what is available.
    u64 block = 1;
    while (block * 2 < available) block <<= 1;
    // The block is counted in bytes and must exceed an eighth of the frequency: at 22050 that is
    // 2756, so the smallest block is 4096 bytes (2048 samples) and needs at least 4097 available.
    // The transform requires the power of two.
    if (block > static_cast<u64>(iFrequency >> 3) && block >= 2) {
        const u32 n = static_cast<u32>(block / 2);
        u8* samples = oInput.GetData() + iReadPosition;
        ApplySpectralFloor(samples, n);
        QuantiseADPCMSamples(samples, n);
        iReadPosition += static_cast<u32>(block);
        fMark += static_cast<float>(block) / static_cast<float>(iChannelCount * iFrequency * 2u);
    }
    UnlockOutputAudioBuffer();
    UnlockInputAudioBuffer();
    return true;
}

void SNDStream::ApplySpectralFloor(u8* samples, u32 n) {
    if (aWork.GetCount() < 2 * n && aWork.AddEmpty(2 * n - aWork.GetCount(), false) == kInvalidIndex) return;
    float* work = aWork.GetItems();
    for (u32 i = 0; i < n; ++i) work[i] = static_cast<float>(ReadPCMSample(samples + 2 * i));
    // The transform takes n complex values, 2n floats. The samples fill the first n floats, as
    // pairs, and the rest is zero.
    std::memset(work + n, 0, n * sizeof(float));
    FastFourierTransform(work, n, 1);
    float minimum = std::fabs(work[0]);
    for (u32 i = 2; i < n; i += 2) minimum = std::fmin(minimum, std::fabs(work[i]));
    // Written as a negated range so that NaN starts again too.
    if (!(fNoiseFloor > 0.0f && fNoiseFloor < 16000.0f)) {
        // First block, or a floor gone out of range: start again from this block.
        fNoiseFloor = minimum;
        return;
    }
    // With a floor of 100 and a minimum of 50 the new floor is 90 and the threshold 135: a value
    // of -40 becomes -135.
    fNoiseFloor = 0.8f * fNoiseFloor + 0.2f * minimum;
    const float threshold = 1.5f * fNoiseFloor;
    for (u32 i = 0; i < n; i += 2) {
        if (std::fabs(work[i]) < threshold) work[i] = work[i] < 0.0f ? -threshold : threshold;
    }
    FastFourierTransform(work, n, -1);
    // Forward and inverse together scale by n, which is divided out here. Saturation catches
    // values that the raised spectrum pushes beyond 16 bits.
    for (u32 i = 0; i < n; ++i) WritePCMSample(samples + 2 * i, Saturate16(static_cast<s64>(work[i] / static_cast<float>(n))));
}

void SNDStream::QuantiseADPCMSamples(const u8* samples, u32 n) {
    Buffer& output = oOutput.oData;
    const u32 start = output.GetSize();
    // Data bytes plus a header for each block begun.
    const u32 bound = (n + 1) / 2 + 4 * ((n + 1) / 2 / kADPCMBlockDataSize + 2);
    // 2048 samples give a bound of 1024 + 4 * (4 + 2) = 1048 bytes. Without that room, predictor,
    // step index and gain stay as the last block left them.
    if (!output.Reserve(start + bound)) return;
    u8* out = output.GetData() + start;
    s32 predictor = iPredictor;
    s32 stepIndex = iStepIndex;
    s32 gain = iEncoderGain;
    u32 pending = 0;
    for (u32 i = 0; i < n; ++i) {
        const bool first = (i & 1) == 0;
        if (first) {
            // The header stores the state before the block's first sample, so a decoder can start
            // at any block.
            if (iBlockByteCount == 0) {
                *out++ = kADPCMHeaderTag;
                *out++ = static_cast<u8>(stepIndex);
                WritePCMSample(out, predictor);
                out += 2;
            }
            ++iBlockByteCount;
        }
        // Halves the distance to the target at each sample: from 0 the gain goes to 21543, then
        // 32314.
        gain = (gain + kGainTarget) >> 1;
        const s32 x = static_cast<s32>((static_cast<s64>(gain) * ReadPCMSample(samples + 2 * i)) >> 16);
        const s32 delta = x - predictor;
        const s32 magnitude = delta < 0 ? -delta : delta;
        // The difference in quarter steps, at most 7: 20 at step 16 gives 80 / 16 = 5.
        const s32 quotient = (4 * magnitude) / kStepTable[stepIndex];
        u32 code = static_cast<u32>(quotient < 7 ? quotient : 7);
        if (delta < 0) code |= 8;
        // Following the decoder's own reconstruction, not the true sample, keeps quantising errors
        // from piling up between the two sides.
        Reconstruct(code, predictor, stepIndex);
        if (first) {
            pending = code << 4;
        } else {
            *out++ = static_cast<u8>(pending | code);
        }
    }
    if (n & 1) *out++ = static_cast<u8>(pending);
    output.SetDataSize(static_cast<u32>(out - output.GetData()));
    iPredictor = static_cast<s16>(predictor);
    iStepIndex = static_cast<u8>(stepIndex);
    iEncoderGain = gain;
}

// In-place radix-2 transform of n complex values stored as real and imaginary pairs. n must be a
// power of two, and the result is not scaled: a run with sign 1 followed by one with -1 multiplies
// the data by n.
void SNDStream::FastFourierTransform(float* data, u32 n, s32 sign) {
    const u32 count = n << 1;
    // Bit-reversal permutation of the complex values.
    u32 j = 0;
    for (u32 i = 0; i < count; i += 2) {
        // Swapping when j is above i touches each pair once. With n = 4, complex values 1 and 2
        // change places while 0 and 3 stay.
        if (j > i) {
            std::swap(data[j], data[i]);
            std::swap(data[j + 1], data[i + 1]);
        }
        u32 m = n;
        while (m >= 2 && j >= m) {
            j -= m;
            m >>= 1;
        }
        j += m;
    }
    // Butterflies over spans of 2, 4, ... floats; the twiddle factor advances by recurrence.
    for (u32 span = 2; span < count; span <<= 1) {
        const u32 stride = span << 1;
        const float theta = static_cast<float>(sign) * (6.28318530717959f / static_cast<float>(span));
        const float half = sinf(0.5f * theta);
        // This is cos(theta) - 1, computed from the half angle because the plain subtraction would
        // lose digits for small angles.
        const float wpr = -2.0f * half * half;
        const float wpi = sinf(theta);
        float wr = 1.0f;
        float wi = 0.0f;
        for (u32 m = 0; m < span; m += 2) {
            for (u32 i = m; i < count; i += stride) {
                const u32 k = i + span;
                const float tr = wr * data[k] - wi * data[k + 1];
                const float ti = wr * data[k + 1] + wi * data[k];
                data[k] = data[i] - tr;
                data[k + 1] = data[i + 1] - ti;
                data[i] += tr;
                data[i + 1] += ti;
            }
            // wi needs the old wr, which the next line replaces.
            const float previous = wr;
            wr = wr * wpr - wi * wpi + wr;
            wi = wi * wpr + previous * wpi + wi;
        }
    }
}

}  // namespace EngineCore
}  // namespace Velmora
