// The 64-bit identifiers of the generic vertex and fragment programs: each packs the stage record
// of a draw pass into fixed bit fields, so that the program text can be made from the identifier
// alone and equal records share one cached program.
#pragma once

#include "EngineCore/LowLevel/Core/Types.h"
#include "EngineCore/LowLevel/Graphics/Stages/GFXStageConfigs.h"

namespace Velmora {
namespace EngineCore {

class GFXProgramIDs {
public:
    // One field of a layout: the record member it copies, its lowest bit and its width. Flags are
    // one bit wide and take the member's lowest bit; counts keep their low bits.
    template <typename Config>
    struct Field {
        u8 Config::*pMember;
        u8 iShift;
        u8 iWidth;
    };
    // The light count fields, lowest first: directional, first point list, second point list and
    // the falloff counts of the two point lists.
    struct LightFields {
        u8 aShifts[5];
        u8 aWidths[5];
    };

    static constexpr u32 kVertexFieldCount = 27;
    static constexpr u32 kFragmentFieldCount = 33;
    static const Field<GFXVPUConfig> aVertexFields[kVertexFieldCount];
    static const Field<GFXFPUConfig> aFragmentFields[kFragmentFieldCount];
    static const LightFields oVertexLightFields;
    static const LightFields oFragmentLightFields;

    // Fragment identifier bits that decide where a program can run.
    static constexpr u64 kFragmentRectangleBase = 1ull << 7;
    static constexpr u64 kFragmentDepthNormalPass = 1ull << 11;
    static constexpr u64 kFragmentAlphaTest = 1ull << 30;
    // Special fragment identifier bits that select the rectangle-texture variants.
    static constexpr u64 kSpecialFragmentRectangles = (1ull << 16) | (1ull << 17);

    static u64 PackVertex(const GFXVPUConfig& config);
    static u64 PackFragment(const GFXFPUConfig& config);
    // Every packed field written back, the others (texture units 4 to 7, the factors) cleared;
    // the fragment factors read 1.
    static void UnpackVertex(u64 id, GFXVPUConfig& config);
    static void UnpackFragment(u64 id, GFXFPUConfig& config);

    static u32 GetField(u64 id, u32 shift, u32 width) { return static_cast<u32>((id >> shift) & Mask(width)); }
    static u64 SetField(u64 id, u32 shift, u32 width, u32 value) {
        return (id & ~(Mask(width) << shift)) | ((static_cast<u64>(value) & Mask(width)) << shift);
    }

private:
    static u64 Mask(u32 width) { return (1ull << width) - 1; }
};

}  // namespace EngineCore
}  // namespace Velmora
