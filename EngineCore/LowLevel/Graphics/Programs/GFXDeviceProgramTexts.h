// A source of program texts that the graphics device can be given in place of its own: the texts
// of the generic programs (made from their identifiers) and of the special ones (built in). A text
// stays valid until the next request; null (or, for special fragment programs, an empty text)
// means there is none.
#pragma once

#include "EngineCore/LowLevel/Core/Types.h"

namespace Velmora {
namespace EngineCore {

class GFXDeviceProgramTexts {
public:
    virtual ~GFXDeviceProgramTexts() {}

    // Also gives the number of joint matrices of the skinning palette the text declares.
    virtual const char* GetGenericVertexProgramText(u64 id, u16& skinMatrices) = 0;
    virtual const char* GetGenericFragmentProgramText(u64 id) = 0;
    virtual const char* GetSpecialVertexProgramText(u64 id) = 0;
    virtual const char* GetSpecialFragmentProgramText(u64 id) = 0;
};

}  // namespace EngineCore
}  // namespace Velmora
