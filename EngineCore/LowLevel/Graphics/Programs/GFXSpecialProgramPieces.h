// Pieces shared by the files of built-in special program texts: the common lines of the vertex and
// fragment programs, and the sorted identifier tables with their look-up.
#pragma once

#include "EngineCore/LowLevel/Core/Types.h"

namespace Velmora {
namespace EngineCore {

// Pieces shared by the vertex programs: the header with the position attribute, the rows of the
// model-view-projection matrix and the transform of the position.
#define VP_HEADER "!!ARBvp1.0\nATTRIB aPosition = vertex.position;\n"
#define VP_TEXCOORD0 "ATTRIB aTexCoord0 = vertex.texcoord[0];\n"
#define VP_MVP_ROWS                                           \
    "PARAM uVPModelViewProjRow0 = state.matrix.mvp.row[0];\n" \
    "PARAM uVPModelViewProjRow1 = state.matrix.mvp.row[1];\n" \
    "PARAM uVPModelViewProjRow2 = state.matrix.mvp.row[2];\n" \
    "PARAM uVPModelViewProjRow3 = state.matrix.mvp.row[3];\n"
#define VP_CUSTOM0 "PARAM uVPCustom0 = program.local[0];\n"
#define VP_CUSTOM1 "PARAM uVPCustom1 = program.local[1];\n"
#define VP_EMISSIVE "PARAM uVPEmissive = state.material.emission;\n"
#define VP_POSITION                                             \
    "DP4 result.position.x, uVPModelViewProjRow0, aPosition;\n" \
    "DP4 result.position.y, uVPModelViewProjRow1, aPosition;\n" \
    "DP4 result.position.z, uVPModelViewProjRow2, aPosition;\n" \
    "DP4 result.position.w, uVPModelViewProjRow3, aPosition;\n"
#define VP_OUTPUT(n) "OUTPUT vTexCoord" #n " = result.texcoord[" #n "];\n"

// Pieces shared by the fragment programs: the header and the luminance weights.
#define FP_HEADER "!!ARBfp1.0\nOPTION ARB_precision_hint_fastest;\n"
#define FP_LUMA "PARAM uFPConstant0 = { 0.299, 0.587, 0.114, 1.0 };\n"
#define FP_CUSTOM0 "PARAM uFPCustom0 = program.local[0];\n"
#define FP_CUSTOM1 "PARAM uFPCustom1 = program.local[1];\n"

// One program of an identifier table: its text and what the device must offer to run it
// (GFXSpecialProgramTexts::kNeeds...).
struct GFXSpecialProgramEntry {
    u32 iId;
    const char* szText;
    u8 iNeeds = 0;
};

// The entry of id in a table sorted by identifier, or null.
template <u32 Count>
const GFXSpecialProgramEntry* FindSpecialProgram(const GFXSpecialProgramEntry (&entries)[Count], u64 id) {
    u32 low = 0, high = Count;
    while (low < high) {
        const u32 middle = (low + high) / 2;
        if (entries[middle].iId < id)
            low = middle + 1;
        else
            high = middle;
    }
    return low < Count && entries[low].iId == id ? &entries[low] : nullptr;
}

// The programs of the depth passes, the ambient occlusion and the antialiasing filter, or null.
const GFXSpecialProgramEntry* FindDepthVertexProgram(u64 id);
const GFXSpecialProgramEntry* FindDepthFragmentProgram(u64 id);
// The ambient occlusion program of id, made on first use; null for any other id.
const GFXSpecialProgramEntry* FindAmbientOcclusionFragmentProgram(u64 id);
// The shadow receiver fragment program of id, or null.
const GFXSpecialProgramEntry* FindShadowReceiverFragmentProgram(u64 id);
// The programs of the full-screen effects (GFXSpecialProgramTexts_Effects.cpp) and the rectangle
// variants derived from the 2D full-screen programs (GFXSpecialProgramTexts_Rectangle.cpp).
const GFXSpecialProgramEntry* FindEffectVertexProgram(u64 id);
const GFXSpecialProgramEntry* FindEffectFragmentProgram(u64 id);
const GFXSpecialProgramEntry* FindRectangleVariantFragmentProgram(u64 id);
// The programs of the scene draw paths (grass, 2D, curves, particles, ocean), or null.
const GFXSpecialProgramEntry* FindSceneVertexProgram(u64 id);
const GFXSpecialProgramEntry* FindSceneFragmentProgram(u64 id);

}  // namespace EngineCore
}  // namespace Velmora
