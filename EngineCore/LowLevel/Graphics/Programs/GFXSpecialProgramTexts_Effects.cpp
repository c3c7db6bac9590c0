// The special programs of the full-screen effects written for this back end: the pass with two
// coordinate sets, edge detection, the glow composite, depth-aware and velocity blurs, motion
// blur, the wave and map distortions, colour grading and the head-mounted display warp.
#include "EngineCore/LowLevel/Graphics/Programs/GFXSpecialProgramPieces.h"
#include "EngineCore/LowLevel/Graphics/Programs/GFXSpecialProgramTexts.h"

namespace Velmora {
namespace EngineCore {

namespace {

#define FP_CUSTOM(n) "PARAM uFPCustom" #n " = program.local[" #n "];\n"
#define FP_TEX(result, coordinate, unit, target) "TEX " result ", " coordinate ", texture[" #unit "], " target ";\n"

// Two coordinate sets: coordinate 0 = quad coordinate × "uVPCustom1" + "uVPCustom0", coordinate 1 =
// quad coordinate × "uVPCustom3" + "uVPCustom2".
const char kVertexTwoCoordinates[] = VP_HEADER VP_TEXCOORD0 VP_MVP_ROWS VP_CUSTOM0 VP_CUSTOM1
    "PARAM uVPCustom2 = program.local[2];\n"
    "PARAM uVPCustom3 = program.local[3];\n" VP_OUTPUT(0) VP_OUTPUT(1) VP_POSITION
    "MAD vTexCoord0, aTexCoord0, uVPCustom1, uVPCustom0;\n"
    "MAD vTexCoord1, aTexCoord0, uVPCustom3, uVPCustom2;\n"
    "END\n";

// Edge detection along one axis ("uFPConstant0" masks the step): for each of the textures 0 to 2
// the red difference across the pixel, two steps "offsets".xy apart, weighted by "coefs".xyz; the
// edge is 1 where the sum reaches "offsets".z; colour "color".z − edge, alpha edge × "coefs".w.
#define FP_EDGE_TAP(unit, op)         \
    FP_TEX("a", "ahead", unit, "2D")  \
    FP_TEX("b", "behind", unit, "2D") \
    "SUB a.x, a.x, b.x;\n"            \
    "ABS a.x, a.x;\n" op
#define FP_EDGE_LOCALS                    \
    "PARAM coefs = program.local[0];\n"   \
    "PARAM offsets = program.local[1];\n" \
    "PARAM color = program.local[2];\n"   \
    "TEMP step;\nTEMP ahead;\nTEMP behind;\nTEMP a;\nTEMP b;\nTEMP edge;\n"
#define FP_EDGE_TAPS                                                                          \
    "MUL step, offsets, uFPConstant0;\n"                                                      \
    "ADD ahead, fragment.texcoord[0], step;\n"                                                \
    "SUB behind, fragment.texcoord[0], step;\n" FP_EDGE_TAP(0, "MUL edge.x, a.x, coefs.x;\n") \
        FP_EDGE_TAP(1, "MAD edge.x, a.x, coefs.y, edge.x;\n") FP_EDGE_TAP(2, "MAD edge.x, a.x, coefs.z, edge.x;\n")
#define FP_EDGE(mask)                                                        \
    FP_HEADER "PARAM uFPConstant0 = " mask ";\n" FP_EDGE_LOCALS FP_EDGE_TAPS \
              "SGE edge.x, edge.x, offsets.z;\n"                             \
              "SUB result.color.xyz, color.z, edge.x;\n"                     \
              "MUL result.color.w, edge.x, coefs.w;\n"                       \
              "END\n"
const char kFragmentEdgeHorizontal[] = FP_EDGE("{ 1.0, 0.0, 0.0, 0.0 }");
const char kFragmentEdgeVertical[] = FP_EDGE("{ 0.0, 1.0, 0.0, 0.0 }");

// Glow composite: texture 0 plus "uFPCustom0" × texture 1, alpha "uFPCustom0".w; a rectangle
// texture scales the normalised coordinate by its size, "uFPCustom1".xy for texture 0 and .zw for
// texture 1.
#define FP_GLOW_2D(result, unit) FP_TEX(result, "fragment.texcoord[0]", unit, "2D")
#define FP_GLOW_RECT(result, unit, size) \
    "MUL tc, fragment.texcoord[0], uFPCustom1." size ";\n" FP_TEX(result, "tc", unit, "RECT")
#define FP_GLOW(sample0, sample1)                                                    \
    FP_HEADER FP_CUSTOM0 FP_CUSTOM1 "TEMP tc;\nTEMP t0;\nTEMP t1;\n" sample0 sample1 \
                                    "MAD result.color.xyz, t1, uFPCustom0, t0;\n"    \
                                    "MOV result.color.w, uFPCustom0.w;\n"            \
                                    "END\n"
const char kFragmentGlow[] = FP_GLOW(FP_GLOW_2D("t0", 0), FP_GLOW_2D("t1", 1));
const char kFragmentGlowRect0[] = FP_GLOW(FP_GLOW_RECT("t0", 0, "xyxy"), FP_GLOW_2D("t1", 1));
const char kFragmentGlowRect1[] = FP_GLOW(FP_GLOW_2D("t0", 0), FP_GLOW_RECT("t1", 1, "zwzw"));
const char kFragmentGlowRect01[] = FP_GLOW(FP_GLOW_RECT("t0", 0, "xyxy"), FP_GLOW_RECT("t1", 1, "zwzw"));

// Velocity blur over two rectangle textures (0 colour, 1 depth), "uFPCustom0" their sizes: the
// pixel p = (2u − 1, 2v − 1, depth, 1) goes through the rows of the inverse view-projection
// ("uFPCustom6" to 9) to the world position, divided by its w, and through those of the previous
// view-projection ("uFPCustom2" to 5) to the previous screen position q, divided by its w; the
// velocity (p − q) × "uFPCustom1".x in colour texels steps eight weighted taps from the pixel on.
#define FP_VELOCITY_TAP(weight) \
    "ADD tc.xy, tc, velocity;\n" FP_TEX("t0", "tc", 0, "RECT") "MAD sum, t0, " weight ", sum;\n"
const char kFragmentVelocityBlur[] =
    FP_HEADER "PARAM uFPConstant0 = { 0.285, 0.213, 0.160, 0.120 };\n"
              "PARAM uFPConstant1 = { 0.089, 0.067, 0.044, 0.022 };\n" FP_CUSTOM(0) FP_CUSTOM(1) FP_CUSTOM(2)
                  FP_CUSTOM(3) FP_CUSTOM(5) FP_CUSTOM(6) FP_CUSTOM(7) FP_CUSTOM(8) FP_CUSTOM(9)
    "TEMP p;\nTEMP world;\nTEMP velocity;\nTEMP tc;\nTEMP t0;\nTEMP sum;\n"
    "MUL tc, fragment.texcoord[0], uFPCustom0.zwzw;\n" FP_TEX("t0", "tc", 1, "RECT")
    "MAD p, fragment.texcoord[0], uFPCustom1.w, -uFPCustom1.z;\n"
    "MOV p.z, t0.x;\n"
    "MOV p.w, uFPCustom1.z;\n"
    "DP4 world.x, p, uFPCustom6;\n"
    "DP4 world.y, p, uFPCustom7;\n"
    "DP4 world.z, p, uFPCustom8;\n"
    "DP4 world.w, p, uFPCustom9;\n"
    "RCP world.w, world.w;\n"
    "MUL world.xyz, world, world.w;\n"
    "MOV world.w, uFPCustom1.z;\n"
    "DP4 velocity.x, world, uFPCustom2;\n"
    "DP4 velocity.y, world, uFPCustom3;\n"
    "DP4 velocity.w, world, uFPCustom5;\n"
    "RCP velocity.w, velocity.w;\n"
    "MUL velocity.xy, velocity, velocity.w;\n"
    "SUB velocity.xy, p, velocity;\n"
    "MUL velocity.xy, velocity, uFPCustom1.x;\n"
    "MUL velocity.xy, velocity, uFPCustom0;\n"
    "MUL tc, fragment.texcoord[0], uFPCustom0.xyxy;\n" FP_TEX("t0", "tc", 0, "RECT")
    "MUL sum, t0, uFPConstant0.x;\n" FP_VELOCITY_TAP("uFPConstant0.y") FP_VELOCITY_TAP("uFPConstant0.z")
        FP_VELOCITY_TAP("uFPConstant0.w") FP_VELOCITY_TAP("uFPConstant1.x") FP_VELOCITY_TAP("uFPConstant1.y")
            FP_VELOCITY_TAP("uFPConstant1.z") FP_VELOCITY_TAP("uFPConstant1.w")
    "MOV result.color.xyz, sum;\n"
    "MOV result.color.w, uFPCustom1.z;\n"
    "END\n";

// Depth-aware seven-tap blur: texture 1 holds the packed depth (unpacked with "uFPCustom2", scaled
// by "uFPCustom1".x); each outer tap keeps its weight of "uFPCustom0" less the part its depth
// differs from the centre's times "uFPCustom1".y; the weighted mean has alpha "uFPCustom1".w.
#define FP_SMART_TAP(n, weight)                       \
    FP_TEX("d", "fragment.texcoord[" #n "]", 1, "2D") \
    "DP4 d.x, d, uFPCustom2;\n"                                 \
    "MAD d.x, d.x, uFPCustom1.x, -centre.x;\n"                  \
    "ABS d.x, d.x;\n"                                           \
    "MUL_SAT d.x, d.x, uFPCustom1.y;\n"                         \
    "MAD d.x, -d.x, uFPCustom0." weight ", uFPCustom0." weight ";\n" \
    FP_TEX("c", "fragment.texcoord[" #n "]", 0, "2D")           \
    "MAD sum, c, d.x, sum;\n"                                   \
    "ADD total.x, total.x, d.x;\n"
const char kFragmentSmartBlur[] =
    FP_HEADER FP_CUSTOM0 FP_CUSTOM1 FP_CUSTOM(2)
    "TEMP c;\nTEMP d;\nTEMP centre;\nTEMP sum;\nTEMP total;\n" FP_TEX("d", "fragment.texcoord[3]", 1, "2D")
    "DP4 centre.x, d, uFPCustom2;\n"
    "MUL centre.x, centre.x, uFPCustom1.x;\n" FP_TEX("c", "fragment.texcoord[3]", 0, "2D")
    "MUL sum, c, uFPCustom0.x;\n"
    "MOV total.x, uFPCustom0.x;\n" FP_SMART_TAP(0, "w") FP_SMART_TAP(1, "z") FP_SMART_TAP(2, "y")
        FP_SMART_TAP(4, "y") FP_SMART_TAP(5, "z") FP_SMART_TAP(6, "w")
    "RCP total.x, total.x;\n"
    "MUL result.color.xyz, sum, total.x;\n"
    "MOV result.color.w, uFPCustom1.w;\n"
    "END\n";

// Wave distortion: a = coordinate × "uFPCustom0".xy + "uFPCustom0".z; the wave (cos a.x + sin a.y,
// sin a.x + cos a.y) fades to 0 at the borders and moves the sample by "uFPCustom0".w of it
// ("uFPCustom1" = (2, −1, 1) builds the fade); a rectangle texture scales by "uFPCustom2".xy.
#define FP_WAVE(scale, target) \
    FP_HEADER FP_CUSTOM0 FP_CUSTOM1 FP_CUSTOM(2)                  \
    "TEMP a;\nTEMP wave;\nTEMP e;\nTEMP tc;\n"                    \
    "MAD a, fragment.texcoord[0], uFPCustom0, uFPCustom0.z;\n"    \
    "COS wave.x, a.x;\n"                                          \
    "SIN e.x, a.y;\n"                                             \
    "ADD wave.x, wave.x, e.x;\n"                                  \
    "SIN wave.y, a.x;\n"                                          \
    "COS e.y, a.y;\n"                                             \
    "ADD wave.y, wave.y, e.y;\n"                                  \
    "MAD e, fragment.texcoord[0], uFPCustom1.x, uFPCustom1.y;\n"  \
    "ABS e, e;\n"                                                 \
    "MIN e, e, uFPCustom1.z;\n"                                   \
    "SUB e, uFPCustom1.z, e;\n"                                   \
    "MUL wave.xy, wave, e;\n"                                     \
    "MOV tc, fragment.texcoord[0];\n"                             \
    "MAD tc.xy, wave, uFPCustom0.w, fragment.texcoord[0];\n" scale \
    FP_TEX("result.color", "tc", 0, target) "END\n"
const char kFragmentWave[] = FP_WAVE("", "2D");
const char kFragmentWaveRect[] = FP_WAVE("MUL tc.xy, tc, uFPCustom2;\n", "RECT");

// Map distortion: the offset map (texture 1, always 2D, at coordinate 1) × "uFPCustom1".x +
// "uFPCustom1".y moves the sample by "uFPCustom0".z of it; a rectangle texture scales by
// "uFPCustom0".xy.
#define FP_OFFSET_MAP(scale, target) \
    FP_HEADER FP_CUSTOM0 FP_CUSTOM1 "TEMP o;\nTEMP tc;\n"   \
    FP_TEX("o", "fragment.texcoord[1]", 1, "2D")            \
    "MAD o, o, uFPCustom1.x, uFPCustom1.y;\n"               \
    "MOV tc, fragment.texcoord[0];\n"                       \
    "MAD tc.xy, o, uFPCustom0.z, fragment.texcoord[0];\n" scale FP_TEX("result.color", "tc", 0, target) "END\n"
const char kFragmentOffsetMap[] = FP_OFFSET_MAP("", "2D");
const char kFragmentOffsetMapRect[] = FP_OFFSET_MAP("MUL tc.xy, tc, uFPCustom0;\n", "RECT");

// Colour grading: the colour of texture 0 × "uFPCustom0".x + "uFPCustom0".y looks up the 3D table
// of texture 1; with two tables, texture 2 is looked up through "uFPCustom1" and the two mixed by
// "uFPCustom1".z (1 keeps the first). Alpha "uFPCustom0".z.
const char kFragmentGrading[] = FP_HEADER FP_CUSTOM0
    "TEMP t;\n" FP_TEX("t", "fragment.texcoord[0]", 0, "2D")
    "MAD t, t, uFPCustom0.x, uFPCustom0.y;\n" FP_TEX("t", "t", 1, "3D")
    "MOV result.color.xyz, t;\n"
    "MOV result.color.w, uFPCustom0.z;\n"
    "END\n";
const char kFragmentGradingBlend[] = FP_HEADER FP_CUSTOM0 FP_CUSTOM1
    "TEMP t;\nTEMP a;\nTEMP b;\n" FP_TEX("t", "fragment.texcoord[0]", 0, "2D")
    "MAD a, t, uFPCustom0.x, uFPCustom0.y;\n" FP_TEX("a", "a", 1, "3D")
    "MAD b, t, uFPCustom1.x, uFPCustom1.y;\n" FP_TEX("b", "b", 2, "3D")
    "LRP result.color.xyz, uFPCustom1.z, a, b;\n"
    "MOV result.color.w, uFPCustom0.z;\n"
    "END\n";

// Motion blur: from the previous image (texture 1, coordinate 1) to the current one by
// "uFPCustom0".w, alpha "uFPCustom0".z.
const char kFragmentMotionBlur[] = FP_HEADER FP_CUSTOM0
    "TEMP t0;\nTEMP t1;\n" FP_TEX("t0", "fragment.texcoord[0]", 0, "2D") FP_TEX("t1", "fragment.texcoord[1]", 1, "2D")
    "LRP result.color.xyz, uFPCustom0.w, t0, t1;\n"
    "MOV result.color.w, uFPCustom0.z;\n"
    "END\n";

// Head-mounted display warp of a rectangle texture: θ = (coordinate − lens centre "uFPCustom1") ×
// "uFPCustom5", scaled by k0 + k1 r² + k2 r⁴ + k3 r⁶ ("uFPCustom0"), × "uFPCustom4" + lens centre;
// black outside the eye's box "uFPCustom2"-"uFPCustom3" (tolerance "uFPCustom2".w), alpha
// "uFPCustom2".z.
const char kFragmentLensWarp[] =
    FP_HEADER FP_CUSTOM0 FP_CUSTOM1 FP_CUSTOM(2) FP_CUSTOM(3) FP_CUSTOM(4) FP_CUSTOM(5)
    "TEMP theta;\nTEMP r;\nTEMP q;\nTEMP box;\nTEMP t;\n"
    "SUB theta, fragment.texcoord[0], uFPCustom1;\n"
    "MUL theta.xy, theta, uFPCustom5;\n"
    "MUL r.x, theta.x, theta.x;\n"
    "MAD r.x, theta.y, theta.y, r.x;\n"
    "MUL r.y, r.x, r.x;\n"
    "MUL r.z, r.y, r.x;\n"
    "MAD r.w, uFPCustom0.y, r.x, uFPCustom0.x;\n"
    "MAD r.w, uFPCustom0.z, r.y, r.w;\n"
    "MAD r.w, uFPCustom0.w, r.z, r.w;\n"
    "MUL q, theta, r.w;\n"
    "MAD q, q, uFPCustom4, uFPCustom1;\n"
    "MAX box, q, uFPCustom2;\n"
    "MIN box, box, uFPCustom3;\n"
    "SUB box, box, q;\n"
    "ABS box, box;\n"
    "SLT box.xy, box, uFPCustom2.w;\n"
    "MUL box.x, box.x, box.y;\n" FP_TEX("t", "q", 0, "RECT")
    "MUL result.color.xyz, t, box.x;\n"
    "MOV result.color.w, uFPCustom2.z;\n"
    "END\n";

const GFXSpecialProgramEntry kEffectVertexPrograms[] = {
    {8, kVertexTwoCoordinates},
};

constexpr u8 kRect = GFXSpecialProgramTexts::kNeedsRectangleTextures;
constexpr u8 kEffectLarge = GFXSpecialProgramTexts::kNeedsLargeFragmentLimits;

// Sorted by identifier. The rectangle variants that only change the sampled targets are derived
// from these texts (FindRectangleVariantFragmentProgram).
const GFXSpecialProgramEntry kEffectFragmentPrograms[] = {
    {4, kFragmentEdgeHorizontal},
    {5, kFragmentEdgeVertical},
    {8, kFragmentGlow},
    {11, kFragmentWave},
    {12, kFragmentOffsetMap},
    {59, kFragmentSmartBlur, kEffectLarge},
    {77, kFragmentGrading, kRect},
    {78, kFragmentGradingBlend, kRect},
    {93, kFragmentMotionBlur},
    {0x10008, kFragmentGlowRect0},
    {0x1000B, kFragmentWaveRect},
    {0x1000C, kFragmentOffsetMapRect},
    {0x10065, kFragmentLensWarp},
    {0x20008, kFragmentGlowRect1},
    {0x30008, kFragmentGlowRect01},
    {0x3000A, kFragmentVelocityBlur, kEffectLarge},
};

}  // namespace

const GFXSpecialProgramEntry* FindEffectVertexProgram(u64 id) { return FindSpecialProgram(kEffectVertexPrograms, id); }

const GFXSpecialProgramEntry* FindEffectFragmentProgram(u64 id) { return FindSpecialProgram(kEffectFragmentPrograms, id); }

}  // namespace EngineCore
}  // namespace Velmora
