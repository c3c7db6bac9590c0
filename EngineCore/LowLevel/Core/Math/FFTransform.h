// Forward radix-2 Fourier transform of a block of 8- or 16-bit audio samples, giving the magnitude
// spectrum or the scaled real parts (the audio-capture spectrum analyser).
#pragma once

#include "EngineCore/LowLevel/Core/Types.h"

namespace Velmora {
namespace EngineCore {

// The block of samples handed to FFTransform::fftTransformMag.
struct FFTSampleIter {
    s32 iChannel;         // 1: read the second channel (one sample further on); other values: the first
    const u8* pData;      // sample bytes; null means no samples
    s32 iDataSize;        // byte count of pData
    s32 iBytesPerSample;  // 2: signed 16-bit little-endian; 1: signed 8-bit
    u32 iFlags;           // bit 0: two interleaved channels
    s32 iPosition;        // byte offset of the next frame; advanced by the transform
};

class FFTransform {
public:
    static constexpr u32 kFlagInterleaved = 1;
    // Largest transform the quarter-wave twiddle tables resolve exactly.
    static constexpr s32 kMaxSampleCount = 8192;

    // Builds the shared twiddle tables on first use.
    FFTransform();
    ~FFTransform();
    FFTransform(const FFTransform&) = delete;
    FFTransform& operator=(const FFTransform&) = delete;

    // Keeps the sample rate and allocates room for capacity samples. Call once.
    bool Init(s32 sampleRate, s32 capacity);

    // Transforms every sample of the block (N = data size / bytes per sample, halved for two
    // channels; N must be a power of two, at most the capacity and kMaxSampleCount). Samples that lie
    // outside the data read as 0. realParts false: GetOutput()[0] = |X0| / N and [k] = 2 |Xk| / N for
    // k = 1 .. N/2 - 1 (N >= 4). realParts true: [k] = 2 Re(Xk) / N for k < N/2, and the entries from
    // N/2 on hold the samples. False, with nothing changed, when the block cannot be transformed.
    bool fftTransformMag(FFTSampleIter& samples, bool realParts);

    const float* GetOutput() const { return pOutput; }
    s32 GetSampleCount() const { return iSampleCount; }
    s32 GetCapacity() const { return iCapacity; }
    s32 GetSampleRate() const { return iSampleRate; }

private:
    void ReadSamples(FFTSampleIter& samples, s32 count, bool realParts);
    void Butterflies(u32 stages);

    s32 iSampleRate;
    s32 iSampleCount;
    s32 iCapacity;
    float* pOutput;
    float* pReal;
    float* pImaginary;
};

}  // namespace EngineCore
}  // namespace Velmora
