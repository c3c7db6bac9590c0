// The text of a generic fragment program, made from its identifier alone: the material's texture
// combine, lightmaps, normal and specular maps, per-pixel lights, Fresnel terms, alpha, the
// overbright scale and the special outputs (a second normal target, packed depth).
#pragma once

#include "EngineCore/LowLevel/Core/Strings/String.h"
#include "EngineCore/LowLevel/Core/Types.h"

namespace Velmora {
namespace EngineCore {

class GFXFragmentProgramText {
public:
    // Writes the program of id into text, replacing it. It reads what the generic vertex programs
    // write: the colour, the eye-space normal, tangent and position and each unit's coordinates.
    static void Generate(u64 id, String& text);
};

}  // namespace EngineCore
}  // namespace Velmora
