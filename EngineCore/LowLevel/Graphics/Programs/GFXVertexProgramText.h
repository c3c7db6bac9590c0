// The text of a generic vertex program, made from its identifier alone: skinning, transforms,
// per-vertex lights, fog, texture coordinate generation and the outputs the fragment programs
// read.
#pragma once

#include "EngineCore/LowLevel/Core/Strings/String.h"
#include "EngineCore/LowLevel/Core/Types.h"

namespace Velmora {
namespace EngineCore {

class GFXVertexProgramText {
public:
    // Writes the program of id into text (replacing it) for a device with textureUnits units (at
    // most 4 are used) and maxLocalParameters program locals, the skinning palette's budget.
    // Untransformed texture coordinates are copied whole. Gives the number of joint matrices the
    // palette declares (0 without one).
    static u16 Generate(u64 id, u32 textureUnits, u32 maxLocalParameters, String& text);
};

}  // namespace EngineCore
}  // namespace Velmora
