// The built-in texts of the depth passes (depth of field, depth packing, outlines), of the ambient
// occlusion's vertex program and of the antialiasing filter, with their identifier tables.
#include "EngineCore/LowLevel/Graphics/Programs/GFXSpecialProgramPieces.h"
#include "EngineCore/LowLevel/Graphics/Programs/GFXSpecialProgramTexts.h"

namespace Velmora {
namespace EngineCore {

namespace {

#define VP_CUSTOM(n) "PARAM uVPCustom" #n " = program.local[" #n "];\n"
#define FP_CUSTOM(n) "PARAM uFPCustom" #n " = program.local[" #n "];\n"

// Antialiasing: "vPos" = the coordinate scaled by "uVPCustom1" and moved by "uVPCustom0", and
// "vPosPos" its corners (x - dx, y + dy, x + dx, y - dy) with (dx, dy) = "uVPCustom2".xy.
const char kVertexAntialiasing[] = VP_HEADER VP_TEXCOORD0 VP_MVP_ROWS VP_CUSTOM0 VP_CUSTOM1 VP_CUSTOM(2)
    "PARAM uVPConstant0 = { -1.0, 1.0, 1.0, -1.0 };\n"
    "OUTPUT vPos = result.texcoord[0];\n"
    "OUTPUT vPosPos = result.texcoord[1];\n"
    "TEMP rPos;\n" VP_POSITION
    "MAD rPos, aTexCoord0, uVPCustom1, uVPCustom0;\n"
    "MOV vPos, rPos;\n"
    "MAD vPosPos, uVPCustom2.xyxy, uVPConstant0, rPos.xyxy;\n"
    "END\n";

// Ambient occlusion: the packed-depth, normals and noise coordinates scaled by "uVPCustom1",
// "uVPCustom7" and "uVPCustom2", and the pixel's view ray: the rows "uVPCustom3" to "uVPCustom6" of
// the inverse projection applied to (2u - 1, 2v - 1, -1, 1), built from "uVPCustom0" = (2, -1, 1, 0).
const char kVertexAmbientOcclusion[] = VP_HEADER VP_TEXCOORD0 VP_MVP_ROWS VP_CUSTOM0 VP_CUSTOM1 VP_CUSTOM(2)
    VP_CUSTOM(3) VP_CUSTOM(4) VP_CUSTOM(5) VP_CUSTOM(6) VP_CUSTOM(7)
    "OUTPUT vDepthUVs = result.texcoord[0];\n"
    "OUTPUT vNormalUVs = result.texcoord[1];\n"
    "OUTPUT vNoiseUVs = result.texcoord[2];\n"
    "OUTPUT vViewRay = result.texcoord[3];\n"
    "TEMP rScreen;\n" VP_POSITION
    "MUL vDepthUVs, aTexCoord0, uVPCustom1;\n"
    "MUL vNormalUVs, aTexCoord0, uVPCustom7;\n"
    "MUL vNoiseUVs, aTexCoord0, uVPCustom2;\n"
    "MAD rScreen, aTexCoord0.xyyy, uVPCustom0.x, uVPCustom0.y;\n"
    "MOV rScreen.zw, uVPCustom0.yyyz;\n"
    "DP4 vViewRay.x, uVPCustom3, rScreen;\n"
    "DP4 vViewRay.y, uVPCustom4, rScreen;\n"
    "DP4 vViewRay.z, uVPCustom5, rScreen;\n"
    "DP4 vViewRay.w, uVPCustom6, rScreen;\n"
    "END\n";

// Depth of field: the colour of texture 0 with the alpha
// saturate(1 - saturate(D / focus) + saturate(D - range) / t) x opacity, D the depth of texture 1
// (red) turned into its view distance over the near-to-far range by "uFPCustom3"; "uFPCustom0" =
// (1 / focus, focus, 0, opacity), "uFPCustom1" = (1 / t, range, 1, opacity). A rectangle texture is
// read at the coordinate scaled by its size in "uFPCustom2" (colour in xy, depth in zw).
#define FP_DEPTH_OF_FIELD(scale, colour, depth)               \
    FP_HEADER FP_CUSTOM0 FP_CUSTOM1 FP_CUSTOM(2) FP_CUSTOM(3)   \
    "TEMP rTexels;\nTEMP t0;\nTEMP t1;\n" scale colour depth    \
    "MAD t1.x, t1.x, uFPCustom3.y, uFPCustom3.x;\n"             \
    "RCP t1.x, t1.x;\n"                                         \
    "MUL t1.x, t1.x, uFPCustom3.z;\n"                           \
    "MUL_SAT t1.y, t1.x, uFPCustom0.x;\n"                       \
    "SUB_SAT t1.z, t1.x, uFPCustom1.y;\n"                       \
    "MAD t1.z, t1.z, uFPCustom1.x, -t1.y;\n"                    \
    "ADD_SAT t1.z, t1.z, uFPCustom1.z;\n"                       \
    "MUL result.color.w, t1.z, uFPCustom0.w;\n"                 \
    "MOV result.color.xyz, t0;\n"                               \
    "END\n"
#define FP_DOF_COLOUR_2D "TEX t0, fragment.texcoord[0], texture[0], 2D;\n"
#define FP_DOF_COLOUR_RECT "TEX t0, rTexels, texture[0], RECT;\n"
#define FP_DOF_DEPTH_2D "TEX t1, fragment.texcoord[0], texture[1], 2D;\n"
#define FP_DOF_DEPTH_RECT "TEX t1, rTexels.zwzw, texture[1], RECT;\n"
#define FP_DOF_TEXELS "MUL rTexels, fragment.texcoord[0].xyxy, uFPCustom2;\n"
const char kFragmentDepthOfField[] = FP_DEPTH_OF_FIELD("", FP_DOF_COLOUR_2D, FP_DOF_DEPTH_2D);
const char kFragmentDepthOfFieldColourRect[] = FP_DEPTH_OF_FIELD(FP_DOF_TEXELS, FP_DOF_COLOUR_RECT, FP_DOF_DEPTH_2D);
const char kFragmentDepthOfFieldDepthRect[] = FP_DEPTH_OF_FIELD(FP_DOF_TEXELS, FP_DOF_COLOUR_2D, FP_DOF_DEPTH_RECT);
const char kFragmentDepthOfFieldBothRect[] = FP_DEPTH_OF_FIELD(FP_DOF_TEXELS, FP_DOF_COLOUR_RECT, FP_DOF_DEPTH_RECT);

// Depth packing: z = 1 / ((d x c0.z + c0.w) x c0.y + c0.x), d the red channel of texture 0, kept
// below 1 (1 - 1/16581375 at most, since a packed 1 would read back as 0: the sky as the nearest
// depth), packed as p - p.yzww x "uFPCustom2" with p = frac("uFPCustom1" x z).
#define FP_DEPTH_PACK(target)                                       \
    FP_HEADER "PARAM uFPConstant0 = { 0.99999994, 0.0, 0.0, 0.0 };\n" FP_CUSTOM0 FP_CUSTOM1 FP_CUSTOM(2) \
    "TEMP t0;\n"                                                        \
    "TEX t0, fragment.texcoord[0], texture[0], " target ";\n"           \
    "MAD t0.x, t0.x, uFPCustom0.z, uFPCustom0.w;\n"                     \
    "MAD t0.x, t0.x, uFPCustom0.y, uFPCustom0.x;\n"                     \
    "RCP t0.x, t0.x;\n"                                                 \
    "MIN t0.x, t0.x, uFPConstant0.x;\n"                                 \
    "MUL t0, uFPCustom1, t0.x;\n"                                       \
    "FRC t0, t0;\n"                                                     \
    "MAD result.color, -t0.yzww, uFPCustom2, t0;\n"                     \
    "END\n"
const char kFragmentDepthPack[] = FP_DEPTH_PACK("2D");
const char kFragmentDepthPackRect[] = FP_DEPTH_PACK("RECT");

// Depth outline (rectangle depth texture, red channel): the view distances 1 / (c0.x + z x c0.y) of
// the centre and of its diagonal neighbours at +-"uFPCustom3" and +-"uFPCustom5"; an edge where the
// neighbours lie farther than the centre by at least "uFPCustom2".w of its distance, faded from
// "uFPCustom2".x with the scale "uFPCustom2".y. Colour "uFPCustom1", alpha edge x fade x its w.
#define FP_OUTLINE_TAP(op, step, channel)                      \
    op " rTexels, fragment.texcoord[0], uFPCustom" step ";\n"  \
    "TEX t0, rTexels, texture[0], RECT;\n"                     \
    "MOV rDepths." channel ", t0.x;\n"
const char kFragmentDepthOutline[] = FP_HEADER "PARAM uFPConstant0 = { 4.0, 0.0, 0.0, 0.0 };\n" FP_CUSTOM0 FP_CUSTOM1
    FP_CUSTOM(2) FP_CUSTOM(3) FP_CUSTOM(5)
    "TEMP rTexels;\nTEMP rDepths;\nTEMP t0;\nTEMP t1;\n"
    "TEX t0, fragment.texcoord[0], texture[0], RECT;\n"
    "MOV rDepths.x, t0.x;\n" FP_OUTLINE_TAP("ADD", "3", "y") FP_OUTLINE_TAP("SUB", "3", "z")
        FP_OUTLINE_TAP("ADD", "5", "w")
    "SUB rTexels, fragment.texcoord[0], uFPCustom5;\n"
    "TEX t0, rTexels, texture[0], RECT;\n"
    "MAD rDepths, rDepths, uFPCustom0.y, uFPCustom0.x;\n"
    "MAD t0.x, t0.x, uFPCustom0.y, uFPCustom0.x;\n"
    "RCP rDepths.x, rDepths.x;\n"
    "RCP rDepths.y, rDepths.y;\n"
    "RCP rDepths.z, rDepths.z;\n"
    "RCP rDepths.w, rDepths.w;\n"
    "RCP t0.x, t0.x;\n"
    "ADD t1.x, rDepths.y, rDepths.z;\n"
    "ADD t1.x, t1.x, rDepths.w;\n"
    "ADD t1.x, t1.x, t0.x;\n"
    "MAD t1.x, -rDepths.x, uFPConstant0.x, t1.x;\n"
    "MUL t1.y, rDepths.x, uFPCustom2.w;\n"
    "SGE t1.x, t1.x, t1.y;\n"
    "SUB t1.z, rDepths.x, uFPCustom2.x;\n"
    "MUL_SAT t1.z, t1.z, uFPCustom2.y;\n"
    "SUB t1.z, uFPCustom2.z, t1.z;\n"
    "MUL t1.x, t1.x, t1.z;\n"
    "MUL result.color.w, t1.x, uFPCustom1.w;\n"
    "MOV result.color.xyz, uFPCustom1;\n"
    "END\n";

// Antialiasing, first pass: the colour of the rectangle texture 0 (its square root in the first
// variant) with the square root of its luma in alpha, taken as the reciprocal of 1 / sqrt.
#define FP_LUMA_IN_ALPHA(colour)                              \
    FP_HEADER FP_LUMA                                         \
        "TEMP temp;\n"                                        \
        "TEX temp, fragment.texcoord[0], texture[0], RECT;\n" \
        "DP3 temp.w, temp, uFPConstant0;\n" colour            \
        "RSQ temp.w, temp.w;\n"                               \
        "RCP result.color.w, temp.w;\n"                       \
        "END\n"
const char kFragmentRootAndLumaInAlpha[] = FP_LUMA_IN_ALPHA(
    "RSQ temp.x, temp.x;\nRSQ temp.y, temp.y;\nRSQ temp.z, temp.z;\n"
    "RCP result.color.x, temp.x;\nRCP result.color.y, temp.y;\nRCP result.color.z, temp.z;\n");
const char kFragmentLumaInAlpha[] = FP_LUMA_IN_ALPHA("MOV result.color.xyz, temp;\n");

// Antialiasing filter over the rectangle texture 0 holding the luma in alpha: the corner lumas at
// "vPosPos" (0.0026 added to the second), the edge direction from them, a two-tap average A along it
// at +-dir x "uFPCustom0".zw and a four-tap average B adding the taps at +-dir2 x "uFPCustom0".xy;
// B unless its luma leaves the corners' range or the local contrast is too low, then A.
#define FP_AA_CORNER(corner, channel)                  \
    "TEX t0, vPosPos." corner ", texture[0], RECT;\n"  \
    "MOV rLumas." channel ", t0.w;\n"
#define FP_AA_PAIR(scale, sum)                   \
    "MUL t1.xy, " scale ";\n"                    \
    "SUB rTexels.xy, vPos, t1;\n"                \
    "TEX t0, rTexels, texture[0], RECT;\n"       \
    "ADD rTexels.xy, vPos, t1;\n"                \
    "TEX " sum ", rTexels, texture[0], RECT;\n"  \
    "ADD " sum ", " sum ", t0;\n"
const char kFragmentAntialiasing[] = FP_HEADER
    "PARAM uFPConstant0 = { 0.0026, 0.125, 0.05, 0.0001 };\n"
    "PARAM uFPConstant1 = { 0.5, 0.25, 8.0, 2.0 };\n" FP_CUSTOM0
    "ATTRIB vPos = fragment.texcoord[0];\n"
    "ATTRIB vPosPos = fragment.texcoord[1];\n"
    "TEMP rLumas;\nTEMP rRange;\nTEMP rDir;\nTEMP rDir2;\nTEMP rTexels;\nTEMP rA;\nTEMP rB;\nTEMP t0;\nTEMP t1;\n"
    FP_AA_CORNER("xyxy", "x") FP_AA_CORNER("zyzy", "y") FP_AA_CORNER("xwxw", "z") FP_AA_CORNER("zwzw", "w")
    "ADD rLumas.y, rLumas.y, uFPConstant0.x;\n"
    "TEX t0, vPos, texture[0], RECT;\n"
    "MIN t1.xy, rLumas.xzzz, rLumas.ywww;\n"
    "MIN rRange.x, t1.x, t1.y;\n"
    "MAX t1.xy, rLumas.xzzz, rLumas.ywww;\n"
    "MAX rRange.y, t1.x, t1.y;\n"
    "MIN rRange.z, rRange.x, t0.w;\n"
    "MAX rRange.w, rRange.y, t0.w;\n"
    "ADD t1.x, rLumas.z, rLumas.w;\n"
    "ADD t1.y, rLumas.x, rLumas.y;\n"
    "SUB rDir.x, t1.x, t1.y;\n"
    "ADD t1.x, rLumas.x, rLumas.z;\n"
    "ADD t1.y, rLumas.y, rLumas.w;\n"
    "SUB rDir.y, t1.x, t1.y;\n"
    "MOV rDir.z, uFPConstant0.w;\n"
    "DP3 t1.x, rDir, rDir;\n"
    "RSQ t1.x, t1.x;\n"
    "MUL rDir.xyz, rDir, t1.x;\n"
    "ABS t1.xy, rDir;\n"
    "MIN t1.x, t1.x, t1.y;\n"
    "MUL t1.x, t1.x, uFPConstant1.z;\n"
    "RCP t1.x, t1.x;\n"
    "MUL rDir2.xy, rDir, t1.x;\n"
    "MIN rDir2.xy, rDir2, uFPConstant1.w;\n"
    "MAX rDir2.xy, rDir2, -uFPConstant1.w;\n" FP_AA_PAIR("rDir, uFPCustom0.zwzw", "rA")
    "MUL rA, rA, uFPConstant1.x;\n" FP_AA_PAIR("rDir2, uFPCustom0", "rB")
    "MUL rB, rB, uFPConstant1.y;\n"
    "MAD rB, rA, uFPConstant1.x, rB;\n"
    "SLT t1.x, rB.w, rRange.x;\n"
    "SGE t1.y, rB.w, rRange.y;\n"
    "MAX t1.x, t1.x, t1.y;\n"
    "SUB t1.y, rRange.w, rRange.z;\n"
    "MUL t1.z, rRange.y, uFPConstant0.y;\n"
    "MAX t1.z, t1.z, uFPConstant0.z;\n"
    "SLT t1.y, t1.y, t1.z;\n"
    "MAX t1.x, t1.x, t1.y;\n"
    "LRP result.color, t1.x, rA, rB;\n"
    "END\n";

const GFXSpecialProgramEntry kDepthVertexPrograms[] = {
    {54, kVertexAntialiasing},
    {55, kVertexAmbientOcclusion},
};

constexpr u8 kLarge = GFXSpecialProgramTexts::kNeedsLargeFragmentLimits;
const GFXSpecialProgramEntry kDepthFragmentPrograms[] = {
    {9, kFragmentDepthOfField},
    {76, kFragmentDepthPack},
    {0x10009, kFragmentDepthOfFieldColourRect},
    {0x10025, kFragmentDepthOutline, kLarge},
    {0x1003E, kFragmentRootAndLumaInAlpha},
    {0x1003F, kFragmentLumaInAlpha},
    {0x10040, kFragmentAntialiasing},
    {0x1004C, kFragmentDepthPackRect},
    {0x20009, kFragmentDepthOfFieldDepthRect},
    {0x30009, kFragmentDepthOfFieldBothRect},
};

}  // namespace

const GFXSpecialProgramEntry* FindDepthVertexProgram(u64 id) { return FindSpecialProgram(kDepthVertexPrograms, id); }

const GFXSpecialProgramEntry* FindDepthFragmentProgram(u64 id) {
    const GFXSpecialProgramEntry* entry = FindSpecialProgram(kDepthFragmentPrograms, id);
    return entry ? entry : FindAmbientOcclusionFragmentProgram(id);
}

}  // namespace EngineCore
}  // namespace Velmora
