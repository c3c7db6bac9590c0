// The built-in texts of the special vertex and fragment programs: the constant ARB programs of the
// draw paths outside the material pipeline (2D, particles, full-screen copies and effects, the
// stereo stencil mask), found by their special identifiers.
#pragma once

#include "EngineCore/LowLevel/Core/Types.h"

namespace Velmora {
namespace EngineCore {

class GFXSpecialProgramTexts {
public:
    // The vertex program of id; the empty text for an identifier without one.
    static const char* GetVertexText(u64 id);
    // What a fragment program needs of the device beyond program support.
    static constexpr u8 kNeedsRectangleTextures = 1;
    // At least 16 texture and 128 arithmetic instructions, on GL 1.4 or later.
    static constexpr u8 kNeedsLargeFragmentLimits = 2;
    // Identifiers from here on are variants sampling rectangle textures.
    static constexpr u64 kFirstRectangleVariant = 65536;

    // The fragment program of id: null for an identifier without one, the empty text (or a bare
    // "END") for the entries that hold no program. needs, when given, receives the kNeeds bits.
    static const char* GetFragmentText(u64 id, u8* needs = nullptr);
};

}  // namespace EngineCore
}  // namespace Velmora
