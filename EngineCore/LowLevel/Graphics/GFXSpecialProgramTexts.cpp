// The built-in special program texts and their identifier tables.
#include "EngineCore/LowLevel/Graphics/GFXSpecialProgramTexts.h"

#include "EngineCore/LowLevel/Graphics/GFXSpecialProgramPieces.h"

namespace Velmora {
namespace EngineCore {

namespace {

// Texture coordinate n: the vertex's with an offset added to its first two components.
#define VP_OFFSET(n, offset) "MOV vTexCoord" #n ", aTexCoord0;\nADD vTexCoord" #n ".xy, aTexCoord0, " offset ";\n"

// Pieces shared by the fragment programs of this file.
#define FP_TEMPS "TEMP temp;\nTEMP temp2;\n"
#define FP_SAMPLE "TEX temp, fragment.texcoord[0], texture[0], 2D;\n"
// temp2.x: the luminance of temp where it is above the threshold "uFPCustom0".x, else 0.
#define FP_HIGH_PASS                        \
    "DP3 temp2.x, temp, uFPConstant0;\n"    \
    "SLT temp2.y, uFPCustom0.x, temp2.x;\n" \
    "MUL temp2.x, temp2.x, temp2.y;\n"      \
    "MUL temp2, temp, temp2.x;\n"
// t1: the mean of four samples of texture 0 at the texture coordinates 0 to 3.
#define FP_FOUR_TAPS                                  \
    "TEMP t0;\nTEMP t1;\n"                            \
    "TEX t0, fragment.texcoord[0], texture[0], 2D;\n" \
    "MUL t1, t0, uFPConstant0;\n"                     \
    "TEX t0, fragment.texcoord[1], texture[0], 2D;\n" \
    "MAD t1, t0, uFPConstant0, t1;\n"                 \
    "TEX t0, fragment.texcoord[2], texture[0], 2D;\n" \
    "MAD t1, t0, uFPConstant0, t1;\n"                 \
    "TEX t0, fragment.texcoord[3], texture[0], 2D;\n" \
    "MAD t1, t0, uFPConstant0, t1;\n"
#define FP_QUARTER "PARAM uFPConstant0 = { 0.25, 0.25, 0.25, 0.25 };\n"
// The four-tap mean kept where its luminance is above the threshold, in t1.
#define FP_HIGH_PASS_TAPS                                                          \
    FP_QUARTER                                                                     \
    "PARAM uFPConstant1 = { 0.299, 0.587, 0.114, 1.0 };\n" FP_CUSTOM0 FP_FOUR_TAPS \
    "DP3 t0.x, t1, uFPConstant1;\n"                                                \
    "SLT t0.y, uFPCustom0.x, t0.x;\n"                                              \
    "MUL t0.x, t0.x, t0.y;\n"                                                      \
    "MUL t1, t1, t0.x;\n"

// Position only: the stereo stencil mask.
const char kVertexPosition[] = VP_HEADER VP_MVP_ROWS VP_POSITION "END\n";

// Full-screen quad: the texture coordinate scaled by "uVPCustom1" and moved by "uVPCustom0".
const char kVertexFullScreen[] = VP_HEADER VP_TEXCOORD0 VP_MVP_ROWS VP_CUSTOM0 VP_CUSTOM1 VP_OUTPUT(0) VP_POSITION
    "MAD  vTexCoord0, aTexCoord0, uVPCustom1, uVPCustom0;\n"
    "END\n";

// Particles and trails: colour and texture coordinate passed through.
const char kVertexParticles[] = VP_HEADER "ATTRIB aColor = vertex.color;\n" VP_TEXCOORD0 VP_MVP_ROWS
                                          "OUTPUT vColor = result.color;\n" VP_OUTPUT(0) VP_POSITION
    "MOV vColor, aColor;\n"
    "MOV vTexCoord0, aTexCoord0;\n"
    "END\n";

// 2D drawing: the emissive colour, and the texture coordinate through the rows in locals 0 and 1.
const char kVertex2D[] = VP_HEADER VP_TEXCOORD0 VP_MVP_ROWS VP_EMISSIVE VP_CUSTOM0 VP_CUSTOM1
    "OUTPUT vColor = result.color;\n" VP_OUTPUT(0) VP_POSITION
    "MOV vColor, uVPEmissive;\n"
    "MOV vTexCoord0, aTexCoord0;\n"
    "DP4 vTexCoord0.x, uVPCustom0, aTexCoord0;\n"
    "DP4 vTexCoord0.y, uVPCustom1, aTexCoord0;\n"
    "END\n";

// Flat colour: the material emission.
const char kVertexFlatColor[] = VP_HEADER VP_MVP_ROWS VP_EMISSIVE "OUTPUT vColor = result.color;\n" VP_POSITION
                                                                  "MOV vColor, uVPEmissive;\n"
                                                                  "END\n";

// Seven-tap blurs: the scaled coordinate and three taps on each side of it, "uVPCustom0".x the
// nearest offset and .z the farthest, along x or y.
#define VP_BLUR_TAP(n, op, axis, offset) \
    "MOV vTexCoord" #n ", rTexCoord;\n" op " vTexCoord" #n "." axis ", rTexCoord." axis ", uVPCustom0." offset ";\n"
#define VP_BLUR(axis)                                                                                                \
    VP_HEADER VP_TEXCOORD0 VP_MVP_ROWS VP_CUSTOM0 VP_CUSTOM1 "TEMP rTexCoord;\n" VP_OUTPUT(0) VP_OUTPUT(1)           \
        VP_OUTPUT(2) VP_OUTPUT(3) VP_OUTPUT(4) VP_OUTPUT(5) VP_OUTPUT(6) VP_POSITION                                 \
        "MUL rTexCoord, aTexCoord0, uVPCustom1;\n" VP_BLUR_TAP(0, "SUB", axis, "z") VP_BLUR_TAP(1, "SUB", axis, "y") \
            VP_BLUR_TAP(2, "SUB", axis, "x") "MOV vTexCoord3, rTexCoord;\n" VP_BLUR_TAP(4, "ADD", axis, "x")         \
                VP_BLUR_TAP(5, "ADD", axis, "y") VP_BLUR_TAP(6, "ADD", axis, "z") "END\n"
const char kVertexBlurX[] = VP_BLUR("x");
const char kVertexBlurY[] = VP_BLUR("y");

// Downsamples: four coordinates around the output pixel, offset by ("uVPCustom0".x or .z,
// "uVPCustom0".y or .w); the high pass adds the coordinate itself as the fifth.
#define VP_DOWNSAMPLE_OUTPUTS VP_OUTPUT(0) VP_OUTPUT(1) VP_OUTPUT(2) VP_OUTPUT(3)
#define VP_DOWNSAMPLE_TAPS          \
    VP_OFFSET(0, "uVPCustom0.xyzw") \
    VP_OFFSET(1, "uVPCustom0.zyzw") VP_OFFSET(2, "uVPCustom0.xwzw") VP_OFFSET(3, "uVPCustom0.zwzw")
const char kVertexDownsample[] =
    VP_HEADER VP_TEXCOORD0 VP_MVP_ROWS VP_CUSTOM0 VP_DOWNSAMPLE_OUTPUTS VP_POSITION VP_DOWNSAMPLE_TAPS "END\n";
const char kVertexDownsampleHighPass[] =
    VP_HEADER VP_TEXCOORD0 VP_MVP_ROWS VP_CUSTOM0 VP_DOWNSAMPLE_OUTPUTS VP_OUTPUT(4) VP_POSITION VP_DOWNSAMPLE_TAPS
    "MOV vTexCoord4, aTexCoord0;\n"
    "END\n";

// Luminance: colour = dot(texture, "uFPCustom0"), alpha its w.
const char kFragmentLuminance[] = FP_HEADER FP_CUSTOM0 "TEMP temp;\n" FP_SAMPLE
                                                       "DP3 result.color.xyz, temp, uFPCustom0;\n"
                                                       "MOV result.color.w, uFPCustom0.w;\n"
                                                       "END\n";

// Monochrome: the luminance tinted by "uFPCustom0", alpha its w.
const char kFragmentMonochrome[] = FP_HEADER FP_LUMA FP_CUSTOM0 FP_TEMPS FP_SAMPLE
    "DP3 temp2, temp, uFPConstant0;\n"
    "MUL result.color.xyz, temp2, uFPCustom0;\n"
    "MOV result.color.w, uFPCustom0.w;\n"
    "END\n";

// Contrast: the distance from the pivot "uFPCustom0" scaled by "uFPCustom1" and added back.
const char kFragmentContrast[] =
    FP_HEADER "PARAM uFPConstant0 = { 1.0, 1.0, 1.0, 1.0 };\n" FP_CUSTOM0 FP_CUSTOM1 FP_TEMPS FP_SAMPLE
              "SUB temp2, temp, uFPCustom0;\n"
              "MAD_SAT result.color.xyz, temp2, uFPCustom1, temp;\n"
              "MOV result.color.w, uFPConstant0.w;\n"
              "END\n";

// Seven-tap blur: weights w, z, y, x, y, z, w of "uFPCustom0" over the coordinates 0 to 6.
const char kFragmentBlur[] = FP_HEADER FP_CUSTOM0 FP_CUSTOM1
    "TEMP t0;\nTEMP t1;\n"
    "TEX t0, fragment.texcoord[0], texture[0], 2D;\n"
    "MUL t1, t0, uFPCustom0.w;\n"
    "TEX t0, fragment.texcoord[1], texture[0], 2D;\n"
    "MAD t1, t0, uFPCustom0.z, t1;\n"
    "TEX t0, fragment.texcoord[2], texture[0], 2D;\n"
    "MAD t1, t0, uFPCustom0.y, t1;\n"
    "TEX t0, fragment.texcoord[3], texture[0], 2D;\n"
    "MAD t1, t0, uFPCustom0.x, t1;\n"
    "TEX t0, fragment.texcoord[4], texture[0], 2D;\n"
    "MAD t1, t0, uFPCustom0.y, t1;\n"
    "TEX t0, fragment.texcoord[5], texture[0], 2D;\n"
    "MAD t1, t0, uFPCustom0.z, t1;\n"
    "TEX t0, fragment.texcoord[6], texture[0], 2D;\n"
    "MAD t1, t0, uFPCustom0.w, t1;\n"
    "MOV result.color.xyz, t1;\n"
    "MOV result.color.w, uFPCustom1.w;\n"
    "END\n";

// Bypass copy with the alpha "uFPCustom0".w.
const char kFragmentBypass[] = FP_HEADER FP_CUSTOM0 "TEMP temp;\n" FP_SAMPLE
                                                    "MOV result.color.xyz, temp;\n"
                                                    "MOV result.color.w, uFPCustom0.w;\n"
                                                    "END\n";

// High pass: the texture weighted by its luminance where that is above the threshold.
const char kFragmentHighPass[] = FP_HEADER FP_LUMA FP_CUSTOM0 FP_TEMPS FP_SAMPLE FP_HIGH_PASS
    "MOV result.color, temp2;\n"
    "END\n";

// High pass kept over the previous bloom (texture 1).
const char kFragmentHighPassBloom[] = FP_HEADER FP_LUMA FP_CUSTOM0 FP_TEMPS FP_SAMPLE FP_HIGH_PASS
    "TEX temp, fragment.texcoord[0], texture[1], 2D;\n"
    "MAX result.color, temp2, temp;\n"
    "END\n";

// Shadow receiver with one orthographic shadow map, faded with the eye distance.
const char kFragmentShadowReceiver[] =
    "!!ARBfp1.0\n"
    "OPTION ARB_fog_exp;\n"
    "OPTION ARB_precision_hint_fastest;\n"
    "PARAM  uFPConstant0 = { 1.0, 1.0, 1.0, 0.0 };\n" FP_CUSTOM0 FP_CUSTOM1
    "PARAM uFPCustom2 = program.local[2];\n"
    "ATTRIB vTexCoord0   = fragment.texcoord[0];\n"
    "ATTRIB vEyePos      = fragment.texcoord[7];\n"
    "TEMP t0;\n"
    "TEMP tX;\n"
    "TEX t0, vTexCoord0, texture[0], 2D;\n"
    "SUB tX.x, vTexCoord0.z, uFPCustom1.w;\n"
    "SLT t0.x, t0.x, tX.x;\n"
    "ADD tX.x, t0.x, uFPCustom2.w;\n"
    "KIL tX.x;\n"
    "SUB     tX.y, -vEyePos.z, uFPCustom1.x;\n"
    "MUL_SAT tX.y, tX.y, uFPCustom1.y;\n"
    "SUB     tX.y, uFPCustom2.x, tX.y;\n"
    "LRP  result.color, tX.y, uFPCustom0, uFPConstant0;\n"
    "END\n";

// 2D: texture × vertex colour with red, green and blue doubled.
const char kFragment2DDoubled[] = FP_HEADER "PARAM uFPConstant0 = { 2.0, 2.0, 2.0, 1.0 };\nTEMP temp;\n" FP_SAMPLE
                                            "MUL temp, temp, fragment.color;\n"
                                            "MUL result.color, temp, uFPConstant0;\n"
                                            "END\n";

// Vertex colour only.
const char kFragmentVertexColor[] = FP_HEADER
    "MOV result.color, fragment.color;\n"
    "END\n";

// 2D without texture: the vertex colour doubled, saturated.
const char kFragmentVertexColorDoubled[] = FP_HEADER
    "ADD_SAT result.color, fragment.color, fragment.color;\n"
    "END\n";

// Constant black, opaque: the stereo stencil mask.
const char kFragmentBlack[] = FP_HEADER
    "PARAM uFPConstant0 = { 0.0, 0.0, 0.0, 1.0 };\n"
    "MOV result.color, uFPConstant0;\n"
    "END\n";

// Texture × vertex colour: 2D, particles and trails.
const char kFragmentModulate[] = FP_HEADER "TEMP temp;\n" FP_SAMPLE
                                           "MUL result.color, temp, fragment.color;\n"
                                           "END\n";

// Alpha copied to every channel.
const char kFragmentAlphaCopy[] = FP_HEADER "TEMP temp;\n" FP_SAMPLE
                                            "MOV result.color, temp.w;\n"
                                            "END\n";

// Soft shadow application: from white to "uFPCustom0" by the texture's red channel.
const char kFragmentSoftShadow[] =
    FP_HEADER "PARAM uFPConstant0 = { 1.0, 1.0, 1.0, 1.0 };\n" FP_CUSTOM0 "TEMP temp;\n" FP_SAMPLE
              "LRP result.color, temp.x, uFPCustom0, uFPConstant0;\n"
              "END\n";

// Plain texture copy.
const char kFragmentCopy[] = FP_HEADER
    "TEX result.color, fragment.texcoord[0], texture[0], 2D;\n"
    "END\n";

// Gamma: each colour channel raised to "uFPCustom0".x.
const char kFragmentGamma[] = FP_HEADER FP_CUSTOM0 "TEMP temp;\n" FP_SAMPLE
                                                   "POW result.color.x, temp.x, uFPCustom0.x;\n"
                                                   "POW result.color.y, temp.y, uFPCustom0.x;\n"
                                                   "POW result.color.z, temp.z, uFPCustom0.x;\n"
                                                   "MOV result.color.w, temp.w;\n"
                                                   "END\n";

// Monochrome (tinted by "uFPCustom0") blended over the input colour by "uFPCustom0".w.
const char kFragmentMonochromeBlend[] = FP_HEADER FP_LUMA FP_CUSTOM0 FP_TEMPS FP_SAMPLE
    "DP3 temp2, temp, uFPConstant0;\n"
    "MUL temp2, temp2, uFPCustom0;\n"
    "LRP result.color.xyz, uFPCustom0.w, temp2, temp;\n"
    "MOV result.color.w, temp.w;\n"
    "END\n";

// Bloom composite: "uFPCustom0".x × image + "uFPCustom0".y × bloom.
const char kFragmentBloom[] = FP_HEADER FP_CUSTOM0
    "TEMP t0;\nTEMP t1;\n"
    "TEX t0, fragment.texcoord[0], texture[0], 2D;\n"
    "TEX t1, fragment.texcoord[0], texture[1], 2D;\n"
    "MUL t0, t0, uFPCustom0.x;\n"
    "MAD result.color, t1, uFPCustom0.y, t0;\n"
    "END\n";

// Colour downsample: four taps weighted 0.25.
const char kFragmentDownsample[] = FP_HEADER FP_QUARTER FP_FOUR_TAPS
    "MOV  result.color, t1;\n"
    "END\n";

// Downsample with high pass, kept over the previous bloom (texture 1 at coordinate 4).
const char kFragmentDownsampleHighPassBloom[] = FP_HEADER FP_HIGH_PASS_TAPS
    "TEX t0, fragment.texcoord[4], texture[1], 2D;\n"
    "MAX result.color, t1, t0;\n"
    "END\n";

// Downsample with high pass.
const char kFragmentDownsampleHighPass[] = FP_HEADER FP_HIGH_PASS_TAPS
    "MOV result.color, t1;\n"
    "END\n";

// 2D text: the vertex colour doubled, alpha the texture's times the vertex alpha.
const char kFragmentText[] = FP_HEADER "TEMP temp;\n" FP_SAMPLE
                                       "ADD result.color.xyz, fragment.color, fragment.color;\n"
                                       "MUL result.color.w, temp.w, fragment.color.w;\n"
                                       "END\n";

const GFXSpecialProgramEntry kVertexPrograms[] = {
    {1, kVertexBlurX},       {2, kVertexBlurY},
    {5, kVertexParticles},   {7, kVertex2D},
    {9, kVertexPosition},    {53, kVertexFullScreen},
    {58, kVertexFullScreen}, {59, kVertexFlatColor},
    {60, kVertexDownsample}, {61, kVertexDownsampleHighPass},
};

// Sorted by identifier; the entries that hold no program give the empty text.
const GFXSpecialProgramEntry kFragmentPrograms[] = {
    {0, kFragmentLuminance},
    {1, kFragmentMonochrome},
    {2, kFragmentContrast},
    {3, kFragmentBlur},
    {6, kFragmentBypass},
    {7, kFragmentHighPass},
    {10, ""},
    {13, kFragmentShadowReceiver},
    {16, ""},
    {17, ""},
    {19, ""},
    {20, ""},
    {27, ""},
    {28, ""},
    {30, ""},
    {31, ""},
    {36, ""},
    {40, kFragment2DDoubled},
    {41, kFragmentVertexColor},
    {42, kFragmentVertexColorDoubled},
    {43, kFragmentBlack},
    {44, kFragmentModulate},
    {45, ""},
    {46, ""},
    {51, ""},
    {52, ""},
    {53, ""},
    {54, ""},
    {57, kFragmentAlphaCopy},
    {58, kFragmentSoftShadow},
    {60, kFragmentCopy},
    {61, kFragmentGamma},
    {62, ""},
    {63, ""},
    {64, ""},
    {65, kFragmentModulate},
    {66, kFragmentMonochromeBlend},
    {67, ""},
    {68, ""},
    {69, ""},
    {70, ""},
    {71, ""},
    {72, ""},
    {79, ""},
    {80, kFragmentHighPassBloom},
    {87, ""},
    {88, ""},
    {89, ""},
    {90, ""},
    {91, ""},
    {92, ""},
    {94, kFragmentBloom},
    {95, kFragmentDownsample},
    {96, kFragmentDownsampleHighPassBloom},
    {97, kFragmentDownsampleHighPass},
    {98, kFragmentModulate},
    {99, kFragmentText},
    {101, "END"},
};

}  // namespace

const char* GFXSpecialProgramTexts::GetVertexText(u64 id) {
    const GFXSpecialProgramEntry* entry = FindSceneVertexProgram(id);
    if (!entry) entry = FindSpecialProgram(kVertexPrograms, id);
    return entry ? entry->szText : "";
}

const char* GFXSpecialProgramTexts::GetFragmentText(u64 id, u8* needs) {
    const GFXSpecialProgramEntry* entry = FindSceneFragmentProgram(id);
    if (!entry) entry = FindSpecialProgram(kFragmentPrograms, id);
    if (needs) *needs = entry ? entry->iNeeds | (id >= kFirstRectangleVariant ? kNeedsRectangleTextures : 0) : 0;
    return entry ? entry->szText : nullptr;
}

}  // namespace EngineCore
}  // namespace Velmora
