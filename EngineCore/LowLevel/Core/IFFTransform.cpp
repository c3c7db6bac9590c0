// Inverse 2D FFT: bit-reversed copy of the source, unscaled radix-2 passes along the rows and then
// the columns with twiddle factors from the half-angle recurrence (no trigonometric calls), then
// the checkerboard sign change.
#include "EngineCore/LowLevel/Core/IFFTransform.h"

#include <cmath>

#include "EngineCore/LowLevel/Core/FourierIndex.h"
#include "EngineCore/LowLevel/Core/Memory.h"

namespace Velmora {
namespace EngineCore {

namespace {

// One inverse transform of n points whose point i starts at offset i * pointStride and spans
// width consecutive floats, each transformed independently: a row is (1, 1), all columns at once
// are (n, n).
void InverseTransform(float* re, float* im, u32 n, u32 pointStride, u32 width) {
    float c1 = -1.0f;
    float c2 = 0.0f;
    for (u32 l2 = 1; l2 < n;) {
        const u32 l1 = l2;
        l2 = 2 * l1;
        float u1 = 1.0f;
        float u2 = 0.0f;
        for (u32 j = 0; j < l1; ++j) {
            for (u32 i = j; i < n; i += l2) {
                float* re0 = re + i * pointStride;
                float* im0 = im + i * pointStride;
                float* re1 = re + (i + l1) * pointStride;
                float* im1 = im + (i + l1) * pointStride;
                for (u32 w = 0; w < width; ++w) {
                    const float t1 = u1 * re1[w] - u2 * im1[w];
                    const float t2 = u1 * im1[w] + u2 * re1[w];
                    re1[w] = re0[w] - t1;
                    im1[w] = im0[w] - t2;
                    re0[w] += t1;
                    im0[w] += t2;
                }
            }
            const float z = u1 * c1 - u2 * c2;
            u2 = u1 * c2 + u2 * c1;
            u1 = z;
        }
        c2 = std::sqrt((1.0f - c1) / 2.0f);
        c1 = std::sqrt((1.0f + c1) / 2.0f);
    }
}

}  // namespace

IFFTransform::IFFTransform()
    : pSource(nullptr), pReal(nullptr), pImaginary(nullptr), iFFTResolution(-1), fMaximalValue(-1.0f) {}

IFFTransform::~IFFTransform() { ReleaseArrays(); }

void IFFTransform::ReleaseArrays() {
    FreeArray(pReal, false);
    FreeArray(pImaginary, false);
}

bool IFFTransform::Initialize(s32 resolution) {
    if (!FourierIndex::IsPowerOfTwo(resolution)) return false;
    ReleaseArrays();
    pSource = nullptr;
    iFFTResolution = -1;
    const u64 cells = static_cast<u64>(resolution) * static_cast<u64>(resolution);
    if (cells > 0xFFFFFFFFu) return false;
    const char* source = "EngineCore/LowLevel/Core/IFFTransform";
    if (!AllocArray(pReal, static_cast<u32>(cells), false, source, __LINE__, Memory::kCategoryDefault) ||
        !AllocArray(pImaginary, static_cast<u32>(cells), false, source, __LINE__, Memory::kCategoryDefault)) {
        ReleaseArrays();
        return false;
    }
    iFFTResolution = resolution;
    return true;
}

bool IFFTransform::SetSource(const float* grid) {
    if (!grid) return false;
    pSource = grid;
    return true;
}

bool IFFTransform::Execute() {
    if (!pReal || !pSource) return false;
    const u32 n = static_cast<u32>(iFFTResolution);

    // Row r takes source row rev(r), and within it column c takes source column rev(c).
    for (u32 r = 0, sourceRow = 0; r < n; ++r, sourceRow = FourierIndex::NextReversed(sourceRow, n)) {
        const float* row = pSource + 2 * sourceRow * n;
        float* re = pReal + r * n;
        float* im = pImaginary + r * n;
        for (u32 c = 0, sourceColumn = 0; c < n; ++c, sourceColumn = FourierIndex::NextReversed(sourceColumn, n)) {
            re[c] = row[2 * sourceColumn];
            im[c] = row[2 * sourceColumn + 1];
        }
    }

    for (u32 r = 0; r < n; ++r) InverseTransform(pReal + r * n, pImaginary + r * n, n, 1, 1);
    InverseTransform(pReal, pImaginary, n, n, n);

    for (u32 r = 0; r < n; ++r) {
        for (u32 c = r & 1; c < n; c += 2) pReal[r * n + c] = -pReal[r * n + c];
    }
    return true;
}

bool IFFTransform::Normalize(float range) {
    if (!pReal) return false;
    const u32 cells = static_cast<u32>(iFFTResolution) * static_cast<u32>(iFFTResolution);
    if (range == 0.0f) {
        float minimum = 1e7f;
        float maximum = -1e7f;
        for (u32 i = 0; i < cells; ++i) {
            if (pReal[i] < minimum) minimum = pReal[i];
            if (pReal[i] > maximum) maximum = pReal[i];
        }
        const float extreme = std::fmax(std::fabs(minimum), std::fabs(maximum));
        if (extreme > fMaximalValue) fMaximalValue = extreme;
        range = fMaximalValue + 1e-6f;
    }
    const float scale = 1.0f / (2.0f * range);
    for (u32 i = 0; i < cells; ++i) {
        const float v = (pReal[i] + range) * scale;
        pReal[i] = v < 0.0f ? 0.0f : (v > 1.0f ? 1.0f : v);
    }
    return true;
}

}  // namespace EngineCore
}  // namespace Velmora
