// What the device's trail draw reads of a running polygon trail: its ring of segments and the
// values of its description, filled by the trail's owner above the device.
#pragma once

#include "EngineCore/LowLevel/Core/Math/GFXColor.h"
#include "EngineCore/LowLevel/Core/Math/Vector.h"
#include "EngineCore/LowLevel/Core/Types.h"

namespace Velmora {
namespace EngineCore {

struct GFXRenderTexture;

// One sample of the anchors: world space when the trail has a transform, else object space.
struct GFXPolygonTrailSegment {
    // 1 once a pause froze the segment: the ribbon ends after it.
    u8 iClosed;
    // Seconds.
    float fAge;
    Vector3 vPoint0;
    Vector3 vPoint1;
};

struct GFXTrailDrawView {
    enum Flags : u32 { kFlagAdditiveBlending = 0x1, kFlagTextureWrapping = 0x2 };

    // The ring: live segments at slots iFirst, iFirst + 1, ... modulo iCapacity.
    const GFXPolygonTrailSegment* pSegments;
    u16 iCapacity;
    u16 iFirst;
    u16 iCount;
    u32 iFlags;
    // Null draws with the device's dummy texture.
    const GFXRenderTexture* pTexture;
    GFXColor oStartColor;
    GFXColor oMiddleColor;
    GFXColor oEndColor;
    // The width factor a segment reaches at the end of its life.
    float fEndSpacing;
    // Seconds.
    float fLifeTime;
    // The middle colour's key as a fraction of the life x 255.
    u8 iMiddleTime;
};

}  // namespace EngineCore
}  // namespace Velmora
