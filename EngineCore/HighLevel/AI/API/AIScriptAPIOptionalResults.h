// Results a getter may not have: a number or a vector, pushed to scripts and written to plug-ins
// as itself, or as one nil or three nils when bFound is false.
#pragma once

#include "EngineCore/LowLevel/Core/Math/Vector.h"

namespace Velmora {
namespace EngineCore {

struct AIScriptAPIOptionalNumber {
    float fValue = 0.0f;
    bool bFound = false;
};

struct AIScriptAPIOptionalVector {
    Vector3 vValue;
    bool bFound = false;
};

}  // namespace EngineCore
}  // namespace Velmora
