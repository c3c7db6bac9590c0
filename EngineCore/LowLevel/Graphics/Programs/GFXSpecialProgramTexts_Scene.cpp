// The built-in special programs of the scene draw paths: grass swayed by the wind, the 2D modulate
// and rectangle-texture programs, curves, soft particles and the ocean surface.
#include "EngineCore/LowLevel/Graphics/Programs/GFXSpecialProgramPieces.h"
#include "EngineCore/LowLevel/Graphics/Programs/GFXSpecialProgramTexts.h"

namespace Velmora {
namespace EngineCore {

namespace {

typedef GFXSpecialProgramTexts Texts;

#define VP_COLOR "ATTRIB aColor = vertex.color;\n"
#define VP_COLOR_OUTPUT "OUTPUT vColor = result.color;\n"
#define VP_MODELVIEW_ROW2 "PARAM uVPModelViewRow2 = state.matrix.modelview.row[2];\n"
// rClip: the clip-space position of the attribute or temporary given, also the result position.
#define VP_CLIP_ROW(component, row, position) "DP4 rClip." component ", uVPModelViewProjRow" row ", " position ";\n"
#define VP_CLIP(position)                                                                                           \
    "TEMP rClip;\n" VP_CLIP_ROW("x", "0", position) VP_CLIP_ROW("y", "1", position) VP_CLIP_ROW("z", "2", position) \
        VP_CLIP_ROW("w", "3", position) "MOV result.position, rClip;\n"

// Grass: the top of each quad swayed by the wind. The phase a of each position component is
// wrapped to -pi..pi; sine and cosine are odd and even series in a with the coefficients of
// "vSin" and "vCos" ("vSin".x is the cosine's constant term). The sway mixes cos(x) sin(z) on the
// right edge (u = 1) with sin(x) cos(z) on the left (u = 0), grows with v and moves x, y and z
// alike by "vWind".y times it; "vWind".x is the wind time.
const char kVertexGrass[] = VP_HEADER VP_COLOR VP_TEXCOORD0 VP_MVP_ROWS
    "PARAM vWind = program.local[0];\n"
    "PARAM vSin = program.local[1];\n"
    "PARAM vCos = program.local[2];\n"
    "PARAM uVPConstant0 = { 3.141592, 0.5, 6.283184, 0.159154 };\n" VP_COLOR_OUTPUT VP_OUTPUT(0)
    "TEMP rPhase;\nTEMP rPhase2;\nTEMP rSin;\nTEMP rCos;\nTEMP rSway;\nTEMP rPosition;\n"
    "ADD rPhase, aPosition, vWind.x;\n"
    "MAD rPhase, rPhase, uVPConstant0.w, uVPConstant0.y;\n"
    "FRC rPhase, rPhase;\n"
    "MAD rPhase, rPhase, uVPConstant0.z, -uVPConstant0.x;\n"
    "MUL rPhase2, rPhase, rPhase;\n"
    "MAD rSin, rPhase2, vSin.w, vSin.z;\n"
    "MAD rSin, rSin, rPhase2, vSin.y;\n"
    "MUL rSin, rSin, rPhase2;\n"
    "MAD rSin, rSin, rPhase, rPhase;\n"
    "MAD rCos, rPhase2, vCos.w, vCos.z;\n"
    "MAD rCos, rCos, rPhase2, vCos.y;\n"
    "MAD rCos, rCos, rPhase2, vCos.x;\n"
    "MAD rCos, rCos, rPhase2, vSin.x;\n"
    "MUL rSway.x, rCos.x, rSin.z;\n"
    "MUL rSway.y, rSin.x, rCos.z;\n"
    "SUB rSway.z, vSin.x, aTexCoord0.x;\n"
    "MUL rSway.y, rSway.y, rSway.z;\n"
    "MAD rSway.x, rSway.x, aTexCoord0.x, rSway.y;\n"
    "MUL rSway.x, rSway.x, aTexCoord0.y;\n"
    "MOV rPosition, aPosition;\n"
    "MAD rPosition.xyz, rSway.x, vWind.y, aPosition;\n" VP_CLIP("rPosition")
    "MOV result.fogcoord.x, rClip.w;\n"
    "MOV vColor, aColor;\n"
    "MOV vTexCoord0, aTexCoord0;\n"
    "END\n";

// Curves: the vertex colour passed through.
const char kVertexCurve[] = VP_HEADER VP_COLOR VP_MVP_ROWS VP_COLOR_OUTPUT VP_POSITION
    "MOV vColor, aColor;\n"
    "END\n";

// Soft particles: colour and texture coordinate passed through, the clip-space position in
// coordinate 1 and the eye-space depth in coordinate 2's x.
const char kVertexSoftParticles[] = VP_HEADER VP_COLOR VP_TEXCOORD0 VP_MVP_ROWS VP_MODELVIEW_ROW2 VP_COLOR_OUTPUT
    VP_OUTPUT(0) VP_OUTPUT(1) VP_OUTPUT(2) VP_CLIP("aPosition")
    "MOV vColor, aColor;\n"
    "MOV vTexCoord0, aTexCoord0;\n"
    "MOV vTexCoord1, rClip;\n"
    "DP4 vTexCoord2.x, uVPModelViewRow2, aPosition;\n"
    "END\n";

// Ocean surface. Locals 0-3 and 4-7 are the rows of the reflection and refraction projections,
// 8-12 the customs: "uVPCustom0" the ocean origin with the crest scale in w, "uVPCustom1" the map
// tilings, "uVPCustom2" and "uVPCustom3" the map offsets, "uVPCustom4" the height fog level and
// density, the negated distance fog start and the weight of the smaller fog term.
#define VP_OCEAN_BODY \
    VP_HEADER "ATTRIB aNormal = vertex.normal;\n" VP_MVP_ROWS                                \
    "PARAM uVPTexGen0Row0 = program.local[0];\n"                                             \
    "PARAM uVPTexGen0Row1 = program.local[1];\n"                                             \
    "PARAM uVPTexGen0Row2 = program.local[2];\n"                                             \
    "PARAM uVPTexGen0Row3 = program.local[3];\n"                                             \
    "PARAM uVPTexGen1Row0 = program.local[4];\n"                                             \
    "PARAM uVPTexGen1Row1 = program.local[5];\n"                                             \
    "PARAM uVPTexGen1Row2 = program.local[6];\n"                                             \
    "PARAM uVPTexGen1Row3 = program.local[7];\n"                                             \
    "PARAM uVPCustom0 = program.local[8];\n"                                                 \
    "PARAM uVPCustom1 = program.local[9];\n"                                                 \
    "PARAM uVPCustom2 = program.local[10];\n"                                                \
    "PARAM uVPCustom3 = program.local[11];\n"                                                \
    "PARAM uVPCustom4 = program.local[12];\n"                                                \
    "PARAM uVPConstant0 = { 0.0, 1.0, 0.0, 0.0 };\n"                                         \
    "OUTPUT vReflectionUVs = result.texcoord[0];\n"                                          \
    "OUTPUT vNormal = result.texcoord[1];\n"                                                 \
    "OUTPUT vPos = result.texcoord[2];\n"                                                    \
    "OUTPUT vRefractionUVs = result.texcoord[3];\n"                                          \
    "OUTPUT vNormalMapUVs = result.texcoord[4];\n"                                           \
    "OUTPUT vFoamMapUVs = result.texcoord[5];\n" VP_COLOR_OUTPUT                             \
    "TEMP rWorld;\nTEMP rFog;\n" VP_CLIP("aPosition")                                        \
    "DP4 vReflectionUVs.x, uVPTexGen0Row0, aPosition;\n"                                     \
    "DP4 vReflectionUVs.y, uVPTexGen0Row1, aPosition;\n"                                     \
    "DP4 vReflectionUVs.z, uVPTexGen0Row2, aPosition;\n"                                     \
    "DP4 vReflectionUVs.w, uVPTexGen0Row3, aPosition;\n"                                     \
    "DP4 vRefractionUVs.x, uVPTexGen1Row0, aPosition;\n"                                     \
    "DP4 vRefractionUVs.y, uVPTexGen1Row1, aPosition;\n"                                     \
    "DP4 vRefractionUVs.z, uVPTexGen1Row2, aPosition;\n"                                     \
    "DP4 vRefractionUVs.w, uVPTexGen1Row3, aPosition;\n"                                     \
    "MOV vNormal, aNormal;\n"                                                                \
    "ADD rWorld, aPosition, uVPCustom0;\n"                                                   \
    "MOV vPos, rWorld;\n"                                                                    \
    "MAD vNormalMapUVs, rWorld.xzyw, uVPCustom1.x, uVPCustom2;\n"                            \
    "MAD vFoamMapUVs, rWorld.xzyw, uVPCustom1.y, uVPCustom3;\n"                              \
    "MAX rFog.x, aPosition.y, uVPConstant0.x;\n"                                             \
    "MUL rFog.x, rFog.x, uVPCustom0.w;\n"                                                    \
    "MUL vColor, rFog.x, rFog.x;\n"                                                          \
    "SUB rFog.x, uVPCustom4.x, rWorld.y;\n"                                                  \
    "MUL rFog.x, rFog.x, uVPCustom4.y;\n"                                                    \
    "ADD rFog.y, rClip.w, uVPCustom4.z;\n"                                                   \
    "MAX rFog.xy, rFog, uVPConstant0.x;\n"                                                   \
    "MAX rFog.z, rFog.x, rFog.y;\n"                                                          \
    "MIN rFog.w, rFog.x, rFog.y;\n"                                                          \
    "SUB rFog.x, uVPConstant0.y, uVPCustom4.w;\n"                                            \
    "MUL rFog.z, rFog.z, rFog.x;\n"                                                          \
    "MAD result.fogcoord.x, rFog.w, uVPCustom4.w, rFog.z;\n"
const char kVertexOcean[] = VP_OCEAN_BODY "END\n";
// With the clip-space position in coordinate 6 and the eye-space depth in coordinate 7's x.
const char kVertexOceanDepth[] = VP_OCEAN_BODY VP_MODELVIEW_ROW2
    "OUTPUT vDepthMapUVs = result.texcoord[6];\n"
    "OUTPUT vDepth = result.texcoord[7];\n"
    "MOV vDepthMapUVs, rClip;\n"
    "DP4 vDepth.x, uVPModelViewRow2, aPosition;\n"
    "END\n";

// Ocean surface fragments. Customs: 0 the eye position, 1 the surface colour with one minus its
// factor in w, 2 the Fresnel power and bias and the surface colour distance, 3 the reflection and
// refraction noise scales, 4 the depth linearisation and the inverse thickness, 5 and 6 the
// screen-to-depth-texel mapping, 7 the underwater fog colour and density, 8 the fog colour and
// density (both densities in log2 units).
#define FP_OCEAN_PARAMS                                                               \
    FP_HEADER "PARAM uFPConstant0 = { 2.0, -1.0, 1.0, 0.0 };\n" FP_CUSTOM0 FP_CUSTOM1 \
              "PARAM uFPCustom2 = program.local[2];\n"                                \
              "PARAM uFPCustom3 = program.local[3];\n"                                \
              "PARAM uFPCustom4 = program.local[4];\n"                                \
              "PARAM uFPCustom5 = program.local[5];\n"                                \
              "PARAM uFPCustom6 = program.local[6];\n"                                \
              "PARAM uFPCustom7 = program.local[7];\n"                                \
              "PARAM uFPCustom8 = program.local[8];\n"                                \
              "ATTRIB vReflectionUVs = fragment.texcoord[0];\n"                       \
              "ATTRIB vNormal = fragment.texcoord[1];\n"                              \
              "ATTRIB vPos = fragment.texcoord[2];\n"                                 \
              "ATTRIB vRefractionUVs = fragment.texcoord[3];\n"                       \
              "ATTRIB vNormalMapUVs = fragment.texcoord[4];\n"                        \
              "ATTRIB vFoamMapUVs = fragment.texcoord[5];\n"                          \
              "ATTRIB vColor = fragment.color;\n"                                     \
              "ATTRIB vFog = fragment.fogcoord;\n"                                    \
              "TEMP tN;\nTEMP tV;\nTEMP tUV;\nTEMP tR;\nTEMP tT;\nTEMP tF;\nTEMP tFoam;\n"
// The screen position of the fragment in texels of the depth texture (unit 0) and the scene
// depth there: tS.xy the position, tS.z the scene distance, tS.w the thickness factor.
#define FP_OCEAN_SHORE                                      \
    "ATTRIB vDepthMapUVs = fragment.texcoord[6];\n"         \
    "ATTRIB vDepth = fragment.texcoord[7];\n"               \
    "TEMP tS;\nTEMP tDepth;\n"                              \
    "RCP tS.x, vDepthMapUVs.w;\n"                           \
    "MUL tS.xy, vDepthMapUVs, tS.x;\n"                      \
    "MAD tS.xy, tS, uFPCustom6, uFPCustom5;\n"              \
    "TEX tDepth, tS, texture[0], RECT;\n"                   \
    "MAD tDepth.x, tDepth.x, uFPCustom4.y, uFPCustom4.x;\n" \
    "RCP tS.z, tDepth.x;\n"                                 \
    "ADD tS.w, tS.z, vDepth.x;\n"                           \
    "MUL_SAT tS.w, tS.w, uFPCustom4.w;\n"
// tN: the normal-map sample of the unit, its axes turned to the surface, plus the mesh normal,
// normalised; tV: the direction to the eye with the distance in w.
#define FP_OCEAN_NORMAL_AND_VIEW(unit)                   \
    "TEX tN, vNormalMapUVs, texture[" #unit              \
    "], 2D;\n"                                           \
    "MAD tN, tN.xzyw, uFPConstant0.x, uFPConstant0.y;\n" \
    "ADD tN, tN, vNormal;\n"                             \
    "DP3 tN.w, tN, tN;\n"                                \
    "RSQ tN.w, tN.w;\n"                                  \
    "MUL tN.xyz, tN, tN.w;\n"                            \
    "SUB tV, uFPCustom0, vPos;\n"                        \
    "DP3 tV.w, tV, tV;\n"                                \
    "RSQ tV.w, tV.w;\n"                                  \
    "MUL tV.xyz, tV, tV.w;\n"                            \
    "RCP tV.w, tV.w;\n"
// tR: the reflection of the unit, sampled projectively with the normal's offset, faded into the
// surface colour near the eye.
#define FP_OCEAN_REFLECTION(unit)                 \
    "RCP tUV.x, vReflectionUVs.w;\n"              \
    "MUL tUV.xy, vReflectionUVs, tUV.x;\n"        \
    "MAD tUV.xy, tN.xzzw, uFPCustom3.x, tUV;\n"   \
    "TEX tR, tUV, texture[" #unit                 \
    "], 2D;\n"                                    \
    "RCP tUV.z, uFPCustom2.z;\n"                  \
    "MAD_SAT tUV.z, tV.w, tUV.z, uFPCustom1.w;\n" \
    "LRP tR, tUV.z, tR, uFPCustom1;\n"
// tT: the refraction of the unit, sampled projectively with the normal's offset.
#define FP_OCEAN_REFRACTION(unit)               \
    "RCP tUV.x, vRefractionUVs.w;\n"            \
    "MUL tUV.xy, vRefractionUVs, tUV.x;\n"      \
    "MAD tUV.xy, tN.xzzw, uFPCustom3.y, tUV;\n" \
    "TEX tT, tUV, texture[" #unit "], 2D;\n"
// tF.x: the Fresnel weight of the reflection; tR becomes the water colour.
#define FP_OCEAN_FRESNEL                  \
    "DP3 tF.x, tN, tV;\n"                 \
    "ABS tF.x, tF.x;\n"                   \
    "SUB tF.x, uFPConstant0.z, tF.x;\n"   \
    "POW tF.x, tF.x, uFPCustom2.x;\n"     \
    "ADD_SAT tF.x, tF.x, uFPCustom2.y;\n" \
    "LRP tR, tF.x, tR, tT;\n"
// The foam of the unit over the water by the weight in tF.y, then the fog.
#define FP_OCEAN_FOAM_AND_FOG(unit)          \
    "TEX tFoam, vFoamMapUVs, texture[" #unit \
    "], 2D;\n"                               \
    "MUL tF.y, tF.y, tFoam.w;\n"             \
    "LRP tR, tF.y, tFoam, tR;\n"             \
    "MUL tF.z, vFog.x, uFPCustom8.w;\n"      \
    "EX2 tF.z, -tF.z;\n"                     \
    "LRP result.color.xyz, tF.z, tR, uFPCustom8;\n"
// The foam weight where the water is thin: the larger of one minus the thickness factor and the
// crest.
#define FP_OCEAN_SHORE_FOAM             \
    "SUB tF.y, uFPConstant0.z, tS.w;\n" \
    "MAX tF.y, tF.y, vColor.w;\n"

// Without the scene depth: textures 0 normal map, 1 foam map, 2 reflection, 3 refraction.
const char kFragmentOcean[] = FP_OCEAN_PARAMS FP_OCEAN_NORMAL_AND_VIEW(0) FP_OCEAN_REFLECTION(2)
    FP_OCEAN_REFRACTION(3) FP_OCEAN_FRESNEL "MOV tF.y, vColor.w;\n" FP_OCEAN_FOAM_AND_FOG(1)
    "MOV result.color.w, tR.w;\n"
    "END\n";

// With the scene depth (texture 0, a rectangle texture) softening the shore: the normal map,
// foam map, reflection and refraction move to units 1 to 4; alpha is the thickness factor.
const char kFragmentOceanDepth[] = FP_OCEAN_PARAMS FP_OCEAN_SHORE FP_OCEAN_NORMAL_AND_VIEW(1) FP_OCEAN_REFLECTION(3)
    FP_OCEAN_REFRACTION(4) FP_OCEAN_FRESNEL FP_OCEAN_SHORE_FOAM FP_OCEAN_FOAM_AND_FOG(2)
    "MOV result.color.w, tS.w;\n"
    "END\n";

// As the depth variant, refracting the frame's colour copy (texture 4, a rectangle texture) at the
// screen position moved by the normal, fogged by the scene distance with the underwater fog.
const char kFragmentOceanDepthRefraction[] = FP_OCEAN_PARAMS FP_OCEAN_SHORE FP_OCEAN_NORMAL_AND_VIEW(1)
    FP_OCEAN_REFLECTION(3)
    "RCP tUV.x, vDepthMapUVs.w;\n"
    "MUL tUV.xy, vDepthMapUVs, tUV.x;\n"
    "MAD tUV.xy, tN.xzzw, uFPCustom3.y, tUV;\n"
    "MAD tUV.xy, tUV, uFPCustom6, uFPCustom5;\n"
    "TEX tT, tUV, texture[4], RECT;\n"
    "MUL tUV.z, tS.z, uFPCustom7.w;\n"
    "EX2 tUV.z, -tUV.z;\n"
    "LRP tT, tUV.z, tT, uFPCustom7;\n" FP_OCEAN_FRESNEL FP_OCEAN_SHORE_FOAM FP_OCEAN_FOAM_AND_FOG(2)
    "MOV result.color.w, tS.w;\n"
    "END\n";

// 2D programs: the texture (2D or rectangle, addressed as the coordinates come) times the vertex
// colour with red, green and blue doubled.
#define FP_2D_SAMPLE(target) "TEX temp, fragment.texcoord[0], texture[0], " target ";\n"
#define FP_2D_CONSTANTS "PARAM uFPConstant0 = { 2.0, 2.0, 2.0, 1.0 };\nTEMP temp;\n"
#define FP_2D_HEAD(target) FP_HEADER FP_2D_CONSTANTS FP_2D_SAMPLE(target) "MUL temp, temp, fragment.color;\n"
// The modulate blend mode: the colour interpolated toward white by its alpha, so that
// what the blend multiplies by is left unchanged where the colour is transparent.
#define FP_2D_TOWARD_WHITE                                \
    "PARAM uFPConstant1 = { 1.0, 1.0, 1.0, 1.0 };\n"      \
    "LRP result.color.xyz, temp.w, temp, uFPConstant1;\n" \
    "MOV result.color.w, temp.w;\n"                       \
    "END\n"
#define FP_2D(target) FP_2D_HEAD(target) "MUL result.color, temp, uFPConstant0;\nEND\n"
#define FP_2D_MODULATE(target) FP_2D_HEAD(target) "MUL temp, temp, uFPConstant0;\n" FP_2D_TOWARD_WHITE
const char kFragment2DRectangle[] = FP_2D("RECT");
const char kFragment2DModulate[] = FP_2D_MODULATE("2D");
const char kFragment2DModulateRectangle[] = FP_2D_MODULATE("RECT");
// 2D text in the modulate blend mode: the doubled vertex colour with the texture's alpha times the
// vertex alpha, interpolated toward white by that alpha.
const char kFragmentTextModulate[] = FP_HEADER
    "TEMP temp;\n" FP_2D_SAMPLE("2D")
    "MUL temp.w, temp.w, fragment.color.w;\n"
    "ADD temp.xyz, fragment.color, fragment.color;\n" FP_2D_TOWARD_WHITE;

// Soft particles: texture 0 times the colour, its alpha faded where the particle nears the scene
// behind it. Texture 1 is the scene depth, a rectangle texture: the clip position of coordinate 1
// goes to the screen by "uFPCustom3" and "uFPCustom2" and to texels by the size in "uFPCustom1";
// "uFPCustom0" linearises the depth and "uFPCustom4".x is the inverse fade distance.
const char kFragmentSoftParticles[] = FP_HEADER FP_CUSTOM0 FP_CUSTOM1
    "PARAM uFPCustom2 = program.local[2];\n"
    "PARAM uFPCustom3 = program.local[3];\n"
    "PARAM uFPCustom4 = program.local[4];\n"
    "ATTRIB vClip = fragment.texcoord[1];\n"
    "ATTRIB vDepth = fragment.texcoord[2];\n"
    "TEMP temp;\nTEMP depth;\n"
    "RCP depth.x, vClip.w;\n"
    "MUL depth.xy, vClip, depth.x;\n"
    "MAD depth.xy, depth, uFPCustom3, uFPCustom2;\n"
    "MUL depth.xy, depth, uFPCustom1;\n"
    "TEX depth, depth, texture[1], RECT;\n"
    "MAD depth.x, depth.x, uFPCustom0.y, uFPCustom0.x;\n"
    "RCP depth.x, depth.x;\n"
    "ADD depth.x, depth.x, vDepth.x;\n"
    "MUL_SAT depth.x, depth.x, uFPCustom4.x;\n"
    "TEX temp, fragment.texcoord[0], texture[0], 2D;\n"
    "MUL temp, temp, fragment.color;\n"
    "MOV result.color.xyz, temp;\n"
    "MUL result.color.w, temp.w, depth.x;\n"
    "END\n";

const GFXSpecialProgramEntry kSceneVertexPrograms[] = {
    {0, kVertexGrass}, {3, kVertexOcean}, {4, kVertexOceanDepth}, {6, kVertexSoftParticles}, {52, kVertexCurve},
};

const GFXSpecialProgramEntry kSceneFragmentPrograms[] = {
    {38, kFragmentOcean},
    {39, kFragmentOceanDepth, Texts::kNeedsRectangleTextures},
    {55, kFragment2DModulate},
    {56, kFragmentOceanDepthRefraction, Texts::kNeedsRectangleTextures},
    {100, kFragmentTextModulate},
    {65576, kFragment2DRectangle},
    {65581, kFragmentSoftParticles},
    {65591, kFragment2DModulateRectangle},
};

}  // namespace

const GFXSpecialProgramEntry* FindSceneVertexProgram(u64 id) { return FindSpecialProgram(kSceneVertexPrograms, id); }

const GFXSpecialProgramEntry* FindSceneFragmentProgram(u64 id) { return FindSpecialProgram(kSceneFragmentPrograms, id); }

}  // namespace EngineCore
}  // namespace Velmora
