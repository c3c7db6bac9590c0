// One light as the renderer hands it to the graphics device for the next draw: the device sorts
// it into its light lists by type and flags and the light passes read it from there.
#pragma once

#include "EngineCore/LowLevel/Core/Math/GFXColor.h"
#include "EngineCore/LowLevel/Core/Math/Vector.h"
#include "EngineCore/LowLevel/Core/Types.h"

namespace Velmora {
namespace EngineCore {

struct GFXLight {
    enum Type : u16 { kTypePoint = 1, kTypeDirectional = 2 };
    // The bits the device reads, taken from the light object's own flags.
    enum Flags : u16 {
        // A point light of the second point list.
        kFlagSecondPointList = 0x100,
        // A point light placed before the others of its list.
        kFlagFirstInList = 0x200,
        // A light of light set 1 instead of set 0.
        kFlagLightSet1 = 0x400
    };

    u16 iType;
    u16 iFlags;
    Vector3 vPosition;
    // 1 / range, 0 for a range below 1e-6 in magnitude.
    float fInvRange;
    // Already scaled by the intensity and clamped to 255 per channel.
    GFXColor cColor;
};

}  // namespace EngineCore
}  // namespace Velmora
