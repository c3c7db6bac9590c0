// Inverse two-dimensional radix-2 Fourier transform over an N x N complex grid, followed by a
// checkerboard sign change and optional normalisation to [0, 1] (the ocean's wave field).
#pragma once

#include "EngineCore/LowLevel/Core/Math/Vector.h"

#include "EngineCore/LowLevel/Core/Types.h"

namespace Velmora {
namespace EngineCore {

class IFFTransform {
public:
    IFFTransform();
    ~IFFTransform();
    IFFTransform(const IFFTransform&) = delete;
    IFFTransform& operator=(const IFFTransform&) = delete;

    // Prepares an N x N transform; N must be a power of two (1 included). False with nothing changed
    // for any other N. Otherwise the previous arrays and source are dropped; false when the new
    // arrays cannot be had, which leaves the transform unprepared (resolution -1).
    bool Initialize(s32 resolution);

    // The input grid, row after row: N x N complex values, x the real and y the imaginary part.
    // Not owned; false for null.
    bool SetSource(const Vector2* grid);

    // Result at row y, column x: -(-1)^(x+y) Re(sum over v, u of F[v][u] e^(+2 pi i (u x + v y) / N)),
    // unscaled. False when not prepared or no source was set since Initialize.
    bool Execute();

    // Maps every value v to (v + range) / (2 range), clamped to [0, 1]. A range of exactly 0 picks
    // it automatically: the largest magnitude ever met here, plus 1e-6, so successive fields keep a
    // stable scale. False when not prepared.
    bool Normalize(float range);

    // row and column must lie in [0, N) of a prepared transform.
    float GetValue(s32 row, s32 column) const { return pReal[row * iFFTResolution + column]; }
    float GetMaximalValue() const { return fMaximalValue; }
    s32 GetFFTResolution() const { return iFFTResolution; }

private:
    void ReleaseArrays();

    const float* pSource;
    float* pReal;
    float* pImaginary;
    s32 iFFTResolution;
    float fMaximalValue;
};

}  // namespace EngineCore
}  // namespace Velmora
