// The built-in special program texts and their identifier tables.
#include "EngineCore/LowLevel/Graphics/Programs/GFXSpecialProgramTexts.h"

#include "EngineCore/LowLevel/Graphics/Programs/GFXSpecialProgramPieces.h"

namespace Velmora {
namespace EngineCore {

namespace {

// Pieces shared by the fragment programs of this file.
#define FP_TEMPS "TEMP temp;\nTEMP temp2;\n"
#define FP_SAMPLE "TEX temp, fragment.texcoord[0], texture[0], 2D;\n"
// glow.xyz: the colour of source desaturated towards its luminance (weights "uFPCustom1".xyz) by
// 1 − "uFPCustom1".w, kept per channel where it reaches the threshold "uFPCustom0".x.
#define FP_HIGH_PASS(source)                      \
    "TEMP glow;\nTEMP keep;\n"                    \
    "DP3 glow.w, " source                         \
    ", uFPCustom1;\n"                             \
    "SUB glow.xyz, " source                       \
    ", glow.w;\n"                                 \
    "MAD glow.xyz, glow, uFPCustom1.w, glow.w;\n" \
    "SGE keep.xyz, glow, uFPCustom0.x;\n"         \
    "MUL glow.xyz, glow, keep;\n"
// The high pass written with the alpha "uFPCustom0".w, or kept over the previous bloom (texture 1
// at the coordinate given) scaled by "uFPCustom0".w, with the alpha "uFPCustom0".z.
#define FP_HIGH_PASS_OUT                  \
    "MOV result.color.xyz, glow;\n"       \
    "MOV result.color.w, uFPCustom0.w;\n" \
    "END\n"
#define FP_HIGH_PASS_OVER(coordinate)          \
    "TEX keep, fragment.texcoord[" #coordinate \
    "], texture[1], 2D;\n"                     \
    "MUL keep, keep, uFPCustom0.w;\n"          \
    "MAX result.color.xyz, glow, keep;\n"      \
    "MOV result.color.w, uFPCustom0.z;\n"      \
    "END\n"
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
// The high pass of the four-tap mean.
#define FP_HIGH_PASS_TAPS FP_QUARTER FP_CUSTOM0 FP_CUSTOM1 FP_FOUR_TAPS FP_HIGH_PASS("t1")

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

// Downsamples: four coordinates around the output pixel, coordinate k = the vertex's × "uVPCustom4"
// + local k; the high pass adds the vertex's × "uVPCustom5" as the fifth.
#define VP_DOWNSAMPLE_LOCALS                                                           \
    VP_CUSTOM0 VP_CUSTOM1                                                              \
        "PARAM uVPCustom2 = program.local[2];\nPARAM uVPCustom3 = program.local[3];\n" \
        "PARAM uVPCustom4 = program.local[4];\n"
#define VP_DOWNSAMPLE_OUTPUTS VP_OUTPUT(0) VP_OUTPUT(1) VP_OUTPUT(2) VP_OUTPUT(3)
#define VP_DOWNSAMPLE_TAP(n) "MAD vTexCoord" #n ", aTexCoord0, uVPCustom4, uVPCustom" #n ";\n"
#define VP_DOWNSAMPLE_TAPS VP_DOWNSAMPLE_TAP(0) VP_DOWNSAMPLE_TAP(1) VP_DOWNSAMPLE_TAP(2) VP_DOWNSAMPLE_TAP(3)
const char kVertexDownsample[] =
    VP_HEADER VP_TEXCOORD0 VP_MVP_ROWS VP_DOWNSAMPLE_LOCALS VP_DOWNSAMPLE_OUTPUTS VP_POSITION VP_DOWNSAMPLE_TAPS
    "END\n";
const char kVertexDownsampleHighPass[] = VP_HEADER VP_TEXCOORD0 VP_MVP_ROWS VP_DOWNSAMPLE_LOCALS
    "PARAM uVPCustom5 = program.local[5];\n" VP_DOWNSAMPLE_OUTPUTS VP_OUTPUT(4) VP_POSITION VP_DOWNSAMPLE_TAPS
    "MUL vTexCoord4, aTexCoord0, uVPCustom5;\n"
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

// High pass of the texture.
const char kFragmentHighPass[] =
    FP_HEADER FP_CUSTOM0 FP_CUSTOM1 "TEMP temp;\n" FP_SAMPLE FP_HIGH_PASS("temp") FP_HIGH_PASS_OUT;

// High pass kept over the previous bloom (texture 1 at coordinate 1).
const char kFragmentHighPassBloom[] =
    FP_HEADER FP_CUSTOM0 FP_CUSTOM1 "TEMP temp;\n" FP_SAMPLE FP_HIGH_PASS("temp") FP_HIGH_PASS_OVER(1);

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

// Monochrome (tinted by "uFPCustom0") blended over the input colour by "uFPCustom0".w, alpha 1.
const char kFragmentMonochromeBlend[] = FP_HEADER FP_LUMA FP_CUSTOM0 FP_TEMPS FP_SAMPLE
    "DP3 temp2, temp, uFPConstant0;\n"
    "MUL temp2, temp2, uFPCustom0;\n"
    "LRP result.color.xyz, uFPCustom0.w, temp2, temp;\n"
    "MOV result.color.w, uFPConstant0.w;\n"
    "END\n";

// Bloom composite: "uFPCustom0".x × image + "uFPCustom0".y × bloom (coordinate 1), alpha
// "uFPCustom0".z.
const char kFragmentBloom[] = FP_HEADER FP_CUSTOM0
    "TEMP t0;\nTEMP t1;\n"
    "TEX t0, fragment.texcoord[0], texture[0], 2D;\n"
    "TEX t1, fragment.texcoord[1], texture[1], 2D;\n"
    "MUL t0, t0, uFPCustom0.x;\n"
    "MAD result.color.xyz, t1, uFPCustom0.y, t0;\n"
    "MOV result.color.w, uFPCustom0.z;\n"
    "END\n";

// Colour downsample: four taps weighted 0.25.
const char kFragmentDownsample[] = FP_HEADER FP_QUARTER FP_FOUR_TAPS
    "MOV  result.color, t1;\n"
    "END\n";

// Downsample with high pass, kept over the previous bloom (texture 1 at coordinate 4).
const char kFragmentDownsampleHighPassBloom[] = FP_HEADER FP_HIGH_PASS_TAPS FP_HIGH_PASS_OVER(4);

// Downsample with high pass.
const char kFragmentDownsampleHighPass[] = FP_HEADER FP_HIGH_PASS_TAPS FP_HIGH_PASS_OUT;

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
    const GFXSpecialProgramEntry* entry = FindSpecialProgram(kVertexPrograms, id);
    if (!entry) entry = FindDepthVertexProgram(id);
    if (!entry) entry = FindEffectVertexProgram(id);
    if (!entry) entry = FindSceneVertexProgram(id);
    return entry ? entry->szText : "";
}

const char* GFXSpecialProgramTexts::GetFragmentText(u64 id, u8* needs) {
    const GFXSpecialProgramEntry* entry = FindSpecialProgram(kFragmentPrograms, id);
    if (!entry) entry = FindShadowReceiverFragmentProgram(id);
    if (!entry) entry = FindDepthFragmentProgram(id);
    if (!entry) entry = FindEffectFragmentProgram(id);
    if (!entry) entry = FindRectangleVariantFragmentProgram(id);
    if (!entry) entry = FindSceneFragmentProgram(id);
    if (needs) *needs = entry ? entry->iNeeds | (id >= kFirstRectangleVariant ? kNeedsRectangleTextures : 0) : 0;
    return entry ? entry->szText : nullptr;
}

}  // namespace EngineCore
}  // namespace Velmora
