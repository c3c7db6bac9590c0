// One vertex of the position, normal and two texture-coordinate layout, as the vertex format
// kFormatPositionNormalTex2 stores it.
#pragma once

#include "EngineCore/LowLevel/Core/Math/Vector.h"

namespace Velmora {
namespace EngineCore {

struct GFXVertexV1N1T2 {
    Vector3 vPosition;
    Vector3 vNormal;
    Vector2 vTexCoord0;
    Vector2 vTexCoord1;
};
static_assert(sizeof(GFXVertexV1N1T2) == 40, "the stride of kFormatPositionNormalTex2");

}  // namespace EngineCore
}  // namespace Velmora
