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
    // The fragment program of id: null for an identifier without one, the empty text (or a bare
    // "END") for the entries that hold no program.
    static const char* GetFragmentText(u64 id);
};

}  // namespace EngineCore
}  // namespace Velmora
