// What the animation controller's object channel and joint pose share: a curve read at a frame,
// and the fixed lists (one entry per layer, on the stack) of weighted keys gathered over the
// layers and mixed by their levels.
#pragma once

#include "EngineCore/HighLevel/Animation/AnimController.h"
#include "EngineCore/HighLevel/Animation/AnimCurve.h"

namespace Velmora {
namespace EngineCore {
namespace AnimControllerKeys {

// A layer below this level is left out.
constexpr float kMinLevel = 0.000001f;
// Baked tracks are read when a step covers more frames than this.
constexpr float kBakedFramesPerStep = 0.99f;
// The shortest step that the choice of baked tracks assumes.
constexpr float kMinStep = 1.0f / 60.0f;

// A curve's value at a frame: a constant curve gives its first key.
template <typename T>
bool EvaluateCurve(const AnimCurve& curve, float frame, T& out) {
    return curve.IsConstant() ? curve.GetKeyValueAt(0, out) : curve.EvaluateInternal(frame, out);
}

// Keys of one track type gathered over the layers, at most one per layer.
template <typename T>
struct KeyList {
    float aWeights[AnimController::kLayerCount];
    T aValues[AnimController::kLayerCount];
    u32 iCount = 0;

    void Add(float weight, const T& value) {
        aWeights[iCount] = weight;
        aValues[iCount] = value;
        ++iCount;
    }
    // One key unweighted; several by their share of the total weight.
    T Blend() const {
        if (iCount == 1) return aValues[0];
        float total = 0.0f;
        for (u32 i = 0; i < iCount; ++i) total += aWeights[i];
        T result;
        for (u32 i = 0; i < iCount; ++i) result = result + aValues[i] * (aWeights[i] / total);
        return result;
    }
    T Sum() const {
        T result;
        for (u32 i = 0; i < iCount; ++i) result = result + aValues[i];
        return result;
    }
    // Each key times its weight, not normalised.
    T WeightedSum() const {
        T result;
        for (u32 i = 0; i < iCount; ++i) result = result + aValues[i] * aWeights[i];
        return result;
    }
};

}  // namespace AnimControllerKeys
}  // namespace EngineCore
}  // namespace Velmora
