// The shadow receiver fragment programs: each pixel of a receiver looks its position up in one to
// four shadow maps and writes W × shadow colour + (1 − W) × (1, 1, 1, 0), W being its shadow weight,
// under exponential fog.
#include "EngineCore/LowLevel/Graphics/Programs/GFXSpecialProgramPieces.h"
#include "EngineCore/LowLevel/Graphics/Programs/GFXSpecialProgramTexts.h"

namespace Velmora {
namespace EngineCore {

namespace {

// clang-format off

// Inputs: texture coordinate k is the position in map k's space (s, t, depth r, q), coordinate 7
// the eye-space position (the eye depth e is its negated z), coordinate 4 the eye-space normal.
// Every program builds the weight W in tX.y; "uFPCustom0" is the shadow colour.
#define SR_HEADER                            \
    "!!ARBfp1.0\n"                           \
    "OPTION ARB_fog_exp;\n"                  \
    "OPTION ARB_precision_hint_fastest;\n"   \
    "PARAM  uFPConstant0 = { 1.0, 1.0, 1.0, 0.0 };\n"
#define SR_CUSTOM(n) "PARAM uFPCustom" #n " = program.local[" #n "];\n"
#define SR_CUSTOMS_3 FP_CUSTOM0 FP_CUSTOM1 SR_CUSTOM(2)
#define SR_CUSTOMS_4 SR_CUSTOMS_3 SR_CUSTOM(3)
#define SR_CUSTOMS_5 SR_CUSTOMS_4 SR_CUSTOM(4)
#define SR_CUSTOMS_6 SR_CUSTOMS_5 SR_CUSTOM(5)
#define SR_CUSTOMS_7 SR_CUSTOMS_6 SR_CUSTOM(6)
#define SR_CUSTOMS_8 SR_CUSTOMS_7 SR_CUSTOM(7)
#define SR_LIGHT(n) "PARAM uFPLight0Dir = program.local[" #n "];\n"
#define SR_MAP(n) "ATTRIB vTexCoord" #n "   = fragment.texcoord[" #n "];\n"
#define SR_MAPS_2 SR_MAP(0) SR_MAP(1)
#define SR_MAPS_3 SR_MAPS_2 SR_MAP(2)
#define SR_MAPS_4 SR_MAPS_3 SR_MAP(3)
#define SR_EYE "ATTRIB vEyePos      = fragment.texcoord[7];\n"
#define SR_NORMAL "ATTRIB vNormal      = fragment.texcoord[4];\n"
#define SR_TEMPS "TEMP t0;\nTEMP tX;\n"
#define SR_FACING_TEMP "TEMP tN;\n"
#define SR_OUTPUT "LRP  result.color, tX.y, uFPCustom0, uFPConstant0;\nEND\n"

// A depth map holds the stored depth in red. Maps of depth packed into colour have no program:
// their receivers are not drawn.
#define SR_RED(dst, src) "MOV " dst ", " src ".x;\n"

// Discards the fragment unless it is in shadow: amount + (−0.5) below 0.
#define SR_DISCARD(amount, half) "ADD tX.x, " amount ", " half ";\nKIL tX.x;\n"
// The fade with the eye depth into tX.y: one − saturate((e − fade distance) × fade scale), the
// distance and scale being x and y of "fade".
#define SR_FADE(fade, one)                          \
    "SUB     tX.y, -vEyePos.z, " fade ".x;\n"      \
    "MUL_SAT tX.y, tX.y, " fade ".y;\n"            \
    "SUB     tX.y, " one ", tX.y;\n"
// The facing term saturate(normalise(normal) · light) multiplied into the weight.
#define SR_FACING(light)                \
    "DP3 tN.w, vNormal, vNormal;\n"     \
    "RSQ tN.w, tN.w;\n"                 \
    "MUL tN.xyz, vNormal, tN.w;\n"      \
    "DP3_SAT tN.x, tN, " light ";\n"   \
    "MUL tX.y, tX.y, tN.x;\n"

// ---- One directional map without filtering: locals shadow colour, (fade distance, fade scale, 0,
// depth bias), (1, 0.001, 0.1, −0.5) and the light direction. Shadowed where the stored depth is
// below r − bias; lit fragments are discarded.
#define SR_ONE_TEST                                \
    "TEX t0, vTexCoord0, texture[0], 2D;\n"        \
    "SUB tX.x, vTexCoord0.z, uFPCustom1.w;\n"      \
    "SLT t0.x, t0.x, tX.x;\n"                      \
    SR_DISCARD("t0.x", "uFPCustom2.w")
#define SR_ONE(tail) \
    SR_HEADER SR_CUSTOMS_3 SR_MAP(0) SR_EYE SR_TEMPS SR_ONE_TEST tail
#define SR_ONE_FACING(weight)                                                                        \
    SR_HEADER SR_CUSTOMS_3 SR_LIGHT(3) SR_MAP(0) SR_EYE SR_NORMAL SR_TEMPS SR_FACING_TEMP            \
    SR_ONE_TEST weight SR_FACING("uFPLight0Dir") SR_OUTPUT
#define SR_ONE_FADE SR_FADE("uFPCustom1", "uFPCustom2.x")
#define SR_ONE_FADED SR_ONE_FADE SR_OUTPUT
#define SR_ONE_SOLID "MOV result.color, uFPCustom0;\nEND\n"
#define SR_ONE_FULL "MOV tX.y, uFPCustom2.x;\n"

const char kOneMapFaded[] = SR_ONE(SR_ONE_FADED);
const char kOneMapFadedFacing[] = SR_ONE_FACING(SR_ONE_FADE);
const char kOneMap[] = SR_ONE(SR_ONE_SOLID);
const char kOneMapFacing[] = SR_ONE_FACING(SR_ONE_FULL);

// ---- One point-light face: locals shadow colour, (fade distance, fade scale, 0, depth bias), the
// eye-space light position with the range in w, and (1, 0.00005, 0.1, −0.5). The coordinate is
// divided by its w + 0.00005 and tested, without the bias, only in front of the light
// (w ≥ 0.00005); the weight fades with the eye depth and with the distance to the light:
// 1 − saturate(distance / range)².
#define SR_POINT(facingHead, facing)                                                    \
    SR_HEADER SR_CUSTOMS_4 SR_MAP(0) SR_EYE facingHead SR_TEMPS "TEMP tP;\nTEMP tL;\n"   \
    "ADD tP.w, vTexCoord0.w, uFPCustom3.y;\n"                                           \
    "RCP tP.w, tP.w;\n"                                                                 \
    "MUL tP.xyz, vTexCoord0, tP.w;\n"                                                   \
    "TEX t0, tP, texture[0], 2D;\n"                                                     \
    "SLT t0.x, t0.x, tP.z;\n"                                                           \
    "SGE t0.y, vTexCoord0.w, uFPCustom3.y;\n"                                           \
    "MUL t0.x, t0.x, t0.y;\n"                                                           \
    SR_DISCARD("t0.x", "uFPCustom3.w")                                                  \
    SR_FADE("uFPCustom1", "uFPCustom3.x")                                               \
    "SUB tL.xyz, uFPCustom2, vEyePos;\n"                                                \
    "DP3 tL.w, tL, tL;\n"                                                               \
    "MUL t0.y, uFPCustom2.w, uFPCustom2.w;\n"                                           \
    "RCP t0.y, t0.y;\n"                                                                 \
    "MUL_SAT t0.y, tL.w, t0.y;\n"                                                       \
    "SUB t0.y, uFPCustom3.x, t0.y;\n"                                                   \
    "MUL tX.y, tX.y, t0.y;\n"                                                           \
    facing SR_OUTPUT
// The facing term towards the light: the unit vector from the fragment to the light position.
#define SR_POINT_FACING         \
    "RSQ tL.w, tL.w;\n"         \
    "MUL tL.xyz, tL, tL.w;\n"   \
    SR_FACING("tL")

const char kPointFace[] = SR_POINT("", "");
const char kPointFaceFacing[] = SR_POINT(SR_NORMAL SR_FACING_TEMP, SR_POINT_FACING);

// ---- Two to four cascaded maps without filtering: locals shadow colour, the split distances,
// (fade distance, fade scale, 0, depth bias), (1, 0, 0.1, −0.5) and the light direction. Map k
// counts where e lies between split k − 1 and split k (the second of two maps also covers
// everything beyond); the tests have no bias, lit fragments are discarded and the weight always
// fades.
#define SR_CASCADE_TAP(n) "TEX t" #n ", vTexCoord" #n ", texture[" #n "], 2D;\n"
#define SR_CASCADE_TEST(n, lane) "SLT tA." lane ", t" #n ".x, vTexCoord" #n ".z;\n"
#define SR_CASCADE_2                                                                        \
    SR_CASCADE_TAP(0) SR_CASCADE_TAP(1) SR_CASCADE_TEST(0, "x") SR_CASCADE_TEST(1, "y")     \
    "SLT tS, -vEyePos.z, uFPCustom1;\n"
#define SR_CASCADE_3                                                                        \
    SR_CASCADE_2 SR_CASCADE_TAP(2) SR_CASCADE_TEST(2, "z")                                  \
    "SUB tS.yzw, tS, tS.xxyz;\n"                                                            \
    "DP3 tX.x, tA, tS;\n"
#define SR_CASCADE_4                                                                        \
    SR_CASCADE_2 SR_CASCADE_TAP(2) SR_CASCADE_TAP(3) SR_CASCADE_TEST(2, "z") SR_CASCADE_TEST(3, "w") \
    "SUB tS.yzw, tS, tS.xxyz;\n"                                                            \
    "DP4 tX.x, tA, tS;\n"
#define SR_TWO_SELECT "LRP tX.x, tS.x, tA.x, tA.y;\n"
#define SR_CASCADE_TEMPS SR_TEMPS "TEMP t1;\nTEMP t2;\nTEMP t3;\nTEMP tA;\nTEMP tS;\n"
#define SR_CASCADE_TAIL SR_DISCARD("tX.x", "uFPCustom3.w") SR_FADE("uFPCustom2", "uFPCustom3.x")
#define SR_CASCADE(maps, select)                                                                 \
    SR_HEADER SR_CUSTOMS_4 SR_MAPS_##maps SR_EYE SR_CASCADE_TEMPS SR_CASCADE_##maps select       \
    SR_CASCADE_TAIL SR_OUTPUT
#define SR_CASCADE_FACING(maps, select)                                                          \
    SR_HEADER SR_CUSTOMS_4 SR_LIGHT(4) SR_MAPS_##maps SR_EYE SR_NORMAL SR_CASCADE_TEMPS          \
    SR_FACING_TEMP SR_CASCADE_##maps select SR_CASCADE_TAIL SR_FACING("uFPLight0Dir") SR_OUTPUT

const char kTwoMaps[] = SR_CASCADE(2, SR_TWO_SELECT);
const char kThreeMaps[] = SR_CASCADE(3, "");
const char kFourMaps[] = SR_CASCADE(4, "");
const char kTwoMapsFacing[] = SR_CASCADE_FACING(2, SR_TWO_SELECT);
const char kThreeMapsFacing[] = SR_CASCADE_FACING(3, "");
const char kFourMapsFacing[] = SR_CASCADE_FACING(4, "");

// ---- Filtered (PCF) lookups. The offsets, in map space, are the kernel vectors (q, q), (−q, q) and
// for eight taps also (2q, 0), (0, 2q), each times the spacing m, taken on both sides of the
// coordinate. tO holds the first two offsets, tO2 the other two; the stored depth of each tap goes
// into a lane of "taps"; the mean of the tests of map n against "depth" goes to lane "lane" of
// "mean".
#define SR_PCF_OFFSETS(m, first, second)            \
    "MUL tO.xy, " first ", " m ";\n"                \
    "MUL tO.zw, " second ".xxxy, " m ";\n"
#define SR_PCF_OFFSETS_8(m, first, second, third, fourth)   \
    SR_PCF_OFFSETS(m, first, second)                        \
    "MUL tO2.xy, " third ", " m ";\n"                       \
    "MUL tO2.zw, " fourth ".xxxy, " m ";\n"
#define SR_PCF_QUAD(n, offsets, taps)                       \
    "ADD tC0, vTexCoord" #n ".xyxy, " offsets ";\n"         \
    "SUB tC1, vTexCoord" #n ".xyxy, " offsets ";\n"         \
    "TEX tT0, tC0, texture[" #n "], 2D;\n"                  \
    "TEX tT1, tC0.zwzw, texture[" #n "], 2D;\n"             \
    "TEX tT2, tC1, texture[" #n "], 2D;\n"                  \
    "TEX tT3, tC1.zwzw, texture[" #n "], 2D;\n"             \
    SR_RED(taps ".x", "tT0") SR_RED(taps ".y", "tT1") SR_RED(taps ".z", "tT2") SR_RED(taps ".w", "tT3")
#define SR_PCF4(n, depth, mean, lane)                       \
    SR_PCF_QUAD(n, "tO", "tD")                              \
    "SLT tD, tD, " depth ";\n"                              \
    "DP4 " mean "." lane ", tD, uFPConstant1;\n"
#define SR_PCF8(n, depth, mean, lane)                       \
    SR_PCF_QUAD(n, "tO", "tD")                              \
    SR_PCF_QUAD(n, "tO2", "tE")                             \
    "SLT tD, tD, " depth ";\n"                              \
    "SLT tE, tE, " depth ";\n"                              \
    "ADD tD, tD, tE;\n"                                     \
    "DP4 " mean "." lane ", tD, uFPConstant1;\n"
// The temporaries of four and of eight taps, and the weight of each tap.
#define SR_PCF4_TEMPS "TEMP tO;\nTEMP tC0;\nTEMP tC1;\nTEMP tT0;\nTEMP tT1;\nTEMP tT2;\nTEMP tT3;\nTEMP tD;\n"
#define SR_PCF8_TEMPS SR_PCF4_TEMPS "TEMP tO2;\nTEMP tE;\n"
#define SR_QUARTER "PARAM uFPConstant1 = { 0.25, 0.25, 0.25, 0.25 };\n"
#define SR_EIGHTH "PARAM uFPConstant1 = { 0.125, 0.125, 0.125, 0.125 };\n"

// One directional map, filtered: locals shadow colour, (fade distance, fade scale, 0, depth bias),
// (m, 2, −1, texel size), (q, q, 0, 0), (−q, q, 0, 0), for eight taps (2q, 0, 0, 0) and
// (0, 2q, 0, 0), then the light direction. The weight is the mean of the biased tests; nothing is
// discarded.
#define SR_ONE_PCF_BIAS "SUB t0.x, vTexCoord0.z, uFPCustom1.w;\n"
#define SR_ONE_PCF4                                                         \
    SR_ONE_PCF_BIAS SR_PCF_OFFSETS("uFPCustom2.x", "uFPCustom3", "uFPCustom4") \
    SR_PCF4(0, "t0.x", "tX", "x")
#define SR_ONE_PCF8                                                         \
    SR_ONE_PCF_BIAS                                                         \
    SR_PCF_OFFSETS_8("uFPCustom2.x", "uFPCustom3", "uFPCustom4", "uFPCustom5", "uFPCustom6") \
    SR_PCF8(0, "t0.x", "tX", "x")
#define SR_PCF_FADED SR_FADE("uFPCustom1", "uFPConstant0.x") "MUL tX.y, tX.y, tX.x;\n"
#define SR_PCF_FULL "MOV tX.y, tX.x;\n"
#define SR_ONE_PCF(weights, customs, temps, filter, weight) \
    SR_HEADER weights customs SR_MAP(0) SR_EYE SR_TEMPS temps filter weight SR_OUTPUT
#define SR_ONE_PCF_FACING(weights, customs, temps, light, filter, weight)                       \
    SR_HEADER weights customs light SR_MAP(0) SR_EYE SR_NORMAL SR_TEMPS SR_FACING_TEMP temps    \
    filter weight SR_FACING("uFPLight0Dir") SR_OUTPUT
#define SR_DEPTH4 SR_QUARTER, SR_CUSTOMS_5, SR_PCF4_TEMPS
#define SR_DEPTH8 SR_EIGHTH, SR_CUSTOMS_7, SR_PCF8_TEMPS
// Expands the argument list held by a macro above before the program macro takes it.
#define SR_EXPAND(program, ...) program(__VA_ARGS__)

const char kOneMapPcf4Faded[] = SR_EXPAND(SR_ONE_PCF, SR_DEPTH4, SR_ONE_PCF4, SR_PCF_FADED);
const char kOneMapPcf8Faded[] = SR_EXPAND(SR_ONE_PCF, SR_DEPTH8, SR_ONE_PCF8, SR_PCF_FADED);
const char kOneMapPcf4FadedFacing[] =
    SR_EXPAND(SR_ONE_PCF_FACING, SR_DEPTH4, SR_LIGHT(5), SR_ONE_PCF4, SR_PCF_FADED);
const char kOneMapPcf8FadedFacing[] =
    SR_EXPAND(SR_ONE_PCF_FACING, SR_DEPTH8, SR_LIGHT(7), SR_ONE_PCF8, SR_PCF_FADED);
const char kOneMapPcf4[] = SR_EXPAND(SR_ONE_PCF, SR_DEPTH4, SR_ONE_PCF4, SR_PCF_FULL);
const char kOneMapPcf8[] = SR_EXPAND(SR_ONE_PCF, SR_DEPTH8, SR_ONE_PCF8, SR_PCF_FULL);
const char kOneMapPcf4Facing[] =
    SR_EXPAND(SR_ONE_PCF_FACING, SR_DEPTH4, SR_LIGHT(5), SR_ONE_PCF4, SR_PCF_FULL);
const char kOneMapPcf8Facing[] =
    SR_EXPAND(SR_ONE_PCF_FACING, SR_DEPTH8, SR_LIGHT(7), SR_ONE_PCF8, SR_PCF_FULL);

// Four cascaded maps, filtered: locals shadow colour, the split distances, (fade distance, fade
// scale, 0, depth bias), (m, 2, −1, texel size), (q, q, 0, 0), (−q, q, 0, 0), for eight taps
// (2q, 0, 0, 0) and (0, 2q, 0, 0), then the light direction. Each map's mean of unbiased tests is
// weighted by its cascade; the weight, never negative, discards nothing and always fades.
#define SR_FOUR_PCF(weights, customs, temps, offsets, filter, facingHead, facing)              \
    SR_HEADER weights customs SR_MAPS_4 SR_EYE facingHead "TEMP tX;\nTEMP tA;\nTEMP tS;\n" temps offsets \
    filter(0, "vTexCoord0.z", "tA", "x")                                                       \
    filter(1, "vTexCoord1.z", "tA", "y")                                                       \
    filter(2, "vTexCoord2.z", "tA", "z")                                                       \
    filter(3, "vTexCoord3.z", "tA", "w")                                                       \
    "SLT tS, -vEyePos.z, uFPCustom1;\n"                                                        \
    "SUB tS.yzw, tS, tS.xxyz;\n"                                                               \
    "DP4 tX.x, tA, tS;\n"                                                                      \
    SR_FADE("uFPCustom2", "uFPConstant0.x")                                                    \
    "MUL tX.y, tX.y, tX.x;\n"                                                                  \
    facing SR_OUTPUT
#define SR_FOUR_PCF4_OFFSETS SR_PCF_OFFSETS("uFPCustom3.x", "uFPCustom4", "uFPCustom5")
#define SR_FOUR_PCF8_OFFSETS \
    SR_PCF_OFFSETS_8("uFPCustom3.x", "uFPCustom4", "uFPCustom5", "uFPCustom6", "uFPCustom7")
#define SR_FOUR_FACING SR_NORMAL SR_FACING_TEMP, SR_FACING("uFPLight0Dir")

#define SR_FOUR4 SR_QUARTER, SR_CUSTOMS_6, SR_PCF4_TEMPS, SR_FOUR_PCF4_OFFSETS, SR_PCF4
#define SR_FOUR8 SR_EIGHTH, SR_CUSTOMS_8, SR_PCF8_TEMPS, SR_FOUR_PCF8_OFFSETS, SR_PCF8
#define SR_FOUR4_FACING SR_QUARTER, SR_CUSTOMS_6 SR_LIGHT(6), SR_PCF4_TEMPS, SR_FOUR_PCF4_OFFSETS, SR_PCF4
#define SR_FOUR8_FACING SR_EIGHTH, SR_CUSTOMS_8 SR_LIGHT(8), SR_PCF8_TEMPS, SR_FOUR_PCF8_OFFSETS, SR_PCF8

const char kFourMapsPcf4[] = SR_EXPAND(SR_FOUR_PCF, SR_FOUR4, "", "");
const char kFourMapsPcf8[] = SR_EXPAND(SR_FOUR_PCF, SR_FOUR8, "", "");
const char kFourMapsPcf4Facing[] = SR_EXPAND(SR_FOUR_PCF, SR_FOUR4_FACING, SR_FOUR_FACING);
const char kFourMapsPcf8Facing[] = SR_EXPAND(SR_FOUR_PCF, SR_FOUR8_FACING, SR_FOUR_FACING);

// clang-format on

constexpr u8 kShadowLarge = GFXSpecialProgramTexts::kNeedsLargeFragmentLimits;

// Sorted by identifier.
const GFXSpecialProgramEntry kShadowReceivers[] = {
    {13, kOneMapFaded},
    {14, kPointFace},
    {15, kTwoMaps},
    {18, kThreeMaps},
    {21, kFourMaps},
    {22, kFourMapsPcf4, kShadowLarge},
    {23, kFourMapsPcf8, kShadowLarge},
    {24, kOneMapFadedFacing},
    {25, kPointFaceFacing},
    {26, kTwoMapsFacing},
    {29, kThreeMapsFacing},
    {32, kFourMapsFacing},
    {33, kFourMapsPcf4Facing, kShadowLarge},
    {34, kFourMapsPcf8Facing, kShadowLarge},
    {47, kOneMapPcf4Faded},
    {48, kOneMapPcf8Faded},
    {49, kOneMapPcf4FadedFacing},
    {50, kOneMapPcf8FadedFacing},
    {81, kOneMap},
    {82, kOneMapFacing},
    {83, kOneMapPcf4},
    {84, kOneMapPcf8},
    {85, kOneMapPcf4Facing},
    {86, kOneMapPcf8Facing},
};

}  // namespace

const GFXSpecialProgramEntry* FindShadowReceiverFragmentProgram(u64 id) {
    return FindSpecialProgram(kShadowReceivers, id);
}

}  // namespace EngineCore
}  // namespace Velmora
