// What a device context records of the vertex input it leaves bound in the driver between draws:
// each client array (enabled or not, and for an enabled one the buffer and address its pointer
// call was given), the array buffer and the element buffer. A part the context does not know is
// kUnknown. Checks compare it with what the driver itself answers.
#pragma once

#include "EngineCore/LowLevel/Core/Types.h"

namespace Velmora {
namespace EngineCore {

struct GFXVertexBindings {
    static constexpr u32 kUnknown = 0xFFFFFFFFu;
    static constexpr u32 kUnitCount = 8;

    // The fixed-function arrays (one of coordinates per texture unit), then the vertex program
    // attributes of skin weights, skin indices and tangents.
    enum Array : u32 {
        kArrayVertex = 0,
        kArrayNormal,
        kArrayColor,
        kArrayTexCoord0,
        kArraySkinWeights = kArrayTexCoord0 + kUnitCount,
        kArraySkinIndices,
        kArrayTangent,
        kArrayCount
    };
    // The generic vertex attribute that each program array feeds.
    static constexpr u32 kSkinWeightsAttribute = 1;
    static constexpr u32 kSkinIndicesAttribute = 5;
    static constexpr u32 kTangentAttribute = 6;

    struct ClientArray {
        // 1 enabled, 0 disabled, or kUnknown.
        u32 eEnabled;
        // Of an enabled array: the array buffer bound at its pointer call (0: client memory) and
        // the address, an offset into that buffer or a client address.
        u32 iBuffer;
        const void* pAddress;
    };

    u32 iArrayBuffer;
    u32 iElementBuffer;
    ClientArray aArrays[kArrayCount];

    // Every array disabled, no buffer bound: what a draw leaves.
    void SetNothingBound() {
        iArrayBuffer = iElementBuffer = 0;
        for (ClientArray& array : aArrays) array = {0, 0, nullptr};
    }
};

}  // namespace EngineCore
}  // namespace Velmora
