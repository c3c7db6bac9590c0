// Inverse 2D FFT: bit-reversed copy of the source, unscaled radix-2 passes along the rows and then
// the columns with twiddle factors from the half-angle recurrence (no trigonometric calls), then
// the checkerboard sign change.
#include "EngineCore/LowLevel/Core/Math/IFFTransform.h"

#include <cmath>

#include "EngineCore/LowLevel/Core/Math/FourierIndex.h"
#include "EngineCore/LowLevel/Core/Memory/Memory.h"

namespace Velmora {
namespace EngineCore {

namespace {

// Unscaled inverse transform of every column of an n x n grid at once: each butterfly combines two
// whole rows, so the inner loop runs along contiguous memory.
void InverseTransform(float* re, float* im, u32 n) {
    float c1 = -1.0f;
    float c2 = 0.0f;
    for (u32 l2 = 1; l2 < n;) {
        const u32 l1 = l2;
        l2 = 2 * l1;
        float u1 = 1.0f;
        float u2 = 0.0f;
        for (u32 j = 0; j < l1; ++j) {
            for (u32 i = j; i < n; i += l2) {
                float* re0 = re + i * n;
                float* im0 = im + i * n;
                float* re1 = re + (i + l1) * n;
                float* im1 = im + (i + l1) * n;
                for (u32 w = 0; w < n; ++w) {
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

// In place, tile by tile, so that the strided side of every swap stays within a few cache lines.
void Transpose(float* cells, u32 n) {
    const u32 tile = n < 16 ? n : 16;
    for (u32 r0 = 0; r0 < n; r0 += tile) {
        for (u32 c0 = r0; c0 < n; c0 += tile) {
            for (u32 r = r0; r < r0 + tile; ++r) {
                for (u32 c = c0 == r0 ? r + 1 : c0; c < c0 + tile; ++c) {
                    const float swap = cells[r * n + c];
                    cells[r * n + c] = cells[c * n + r];
                    cells[c * n + r] = swap;
                }
            }
        }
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

bool IFFTransform::SetSource(const Vector2* grid) {
    if (!grid) return false;
    pSource = &grid->x;
    return true;
}

bool IFFTransform::Execute() {
    if (!pReal || !pSource) return false;
    const u32 n = static_cast<u32>(iFFTResolution);

    // Row r takes source row rev(r), and within it column c takes source column rev(c).
    const u32 bits = FourierIndex::Log2(n);
    for (u32 r = 0; r < n; ++r) {
        const float* row = pSource + 2 * FourierIndex::Reverse(r, bits) * n;
        float* re = pReal + r * n;
        float* im = pImaginary + r * n;
        for (u32 c = 0; c < n; ++c) {
            const u32 sourceColumn = FourierIndex::Reverse(c, bits);
            re[c] = row[2 * sourceColumn];
            im[c] = row[2 * sourceColumn + 1];
        }
    }

    // The row transforms run as a column pass over the transposed grid, which is then turned back
    // for the column transforms.
    Transpose(pReal, n);
    Transpose(pImaginary, n);
    InverseTransform(pReal, pImaginary, n);
    Transpose(pReal, n);
    Transpose(pImaginary, n);
    InverseTransform(pReal, pImaginary, n);

    // Checkerboard: cells whose row + column is even change sign.
    for (u32 r = 0; r < n; ++r) {
        float* re = pReal + r * n;
        for (u32 c = 0; c < n; ++c) re[c] *= ((r + c) & 1) ? 1.0f : -1.0f;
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
