// The colour the renderer gives a texel of the demo game's scenes: their materials have no emission
// nor specular colour, so a texel is lit by the material's ambient colour under the scene's ambient
// light and its diffuse colour under one light.
#pragma once

#include <algorithm>
#include <cmath>

#include "EngineCore/LowLevel/Core/Math/GFXColor.h"

namespace Velmora {
namespace EngineCore {

// Lit colour of a texel: twice the texel times the material's ambient colour under the scene's
// ambient light, plus its diffuse colour under the light at the given incidence (cosine).
inline u32 DemoSceneLit(GFXColor texel, GFXColor ambient, GFXColor sceneAmbient, GFXColor diffuse, GFXColor light,
                        float incidence) {
    u32 rgba = 0xFF;
    for (u32 shift = 8; shift <= 24; shift += 8) {
        const auto c = [shift](GFXColor color) { return float((color.iRGBA >> shift) & 0xFF) / 255.0f; };
        const float lighting = c(ambient) * c(sceneAmbient) + c(diffuse) * c(light) * incidence;
        const float value = std::min(255.0f, std::round(c(texel) * 2.0f * lighting * 255.0f));
        rgba |= u32(value) << shift;
    }
    return rgba;
}

}  // namespace EngineCore
}  // namespace Velmora
