// The generic vertex program generator: one pass over the identifier's fields, in the order the
// program needs its declarations and instructions.
#include "EngineCore/LowLevel/Graphics/Programs/GFXVertexProgramText.h"

#include <cstdio>

#include "EngineCore/LowLevel/Graphics/Programs/GFXProgramTextWriter.h"

namespace Velmora {
namespace EngineCore {

namespace {

// Turns the bits of a program identifier into ARB vertex program source, written line by line.
// VertexLayout decodes the identifier once, and the Declare and Write functions read only its
// flags, so a name is declared under conditions that must cover its later uses. The writers hand
// values on through shared temporaries: rObjPos holds the skinned position, rTmp4 the object-space
// normal and later scratch, rTmp3 the normalised eye-space normal, and rTmp1 the clip position and
// then the colour sum. Generate's call order therefore matters, since a later step overwrites what
// an earlier one has to read first.
const char kComponents[4] = {'x', 'y', 'z', 'w'};

// The identifier's fields, and what follows from them.
struct VertexLayout {
    // The fields are packed without overlap, so a new one needs bits of its own. The bone field
    // holds 0 to 7 and is cut to 4, because weights and joint indices are read from the four
    // components of one attribute each.
    explicit VertexLayout(u64 id, u32 textureUnits)
        : iBones(Field(id, 0, 3) > 4 ? 4 : Field(id, 0, 3)),
          iDirLights(Field(id, 3, 2)),
          iPntLights(Field(id, 5, 2)),
          iPntLights2(Field(id, 32, 2)),
          iPntLightsFront(Field(id, 34, 2)),
          iPntLights2Front(Field(id, 36, 2)),
          bPreLitColors(Bit(id, 7)),
          bPerPixel(Bit(id, 8)),
          bTangents(Bit(id, 21)),
          bLightMap(Bit(id, 22)),
          bColorOpacity(Bit(id, 23)),
          bDistanceFog(Bit(id, 24)),
          bHeightFog(Bit(id, 25)),
          bTexCoord1(Bit(id, 26)),
          bSpecular(Bit(id, 27)),
          bEyePosOutput(Bit(id, 28)),
          bNormalOutput(Bit(id, 29)),
          bFogMinimum(Bit(id, 30)),
          bClipPosOutput(Bit(id, 31)),
          iUnits(textureUnits > 4 ? 4 : textureUnits) {
        bool sphere = false, eyeLinear = false;
        // Each unit takes three bits from bit 9 on, two for the generation mode and one for the
        // matrix. Unit 2, for example, has its mode in bits 15 and 16 and its matrix flag in bit
        // 17.
        for (u32 n = 0; n < 4; ++n) {
            aTexGen[n] = Field(id, 9 + 3 * n, 2);
            aTexMatrix[n] = Bit(id, 11 + 3 * n);
            sphere = sphere || aTexGen[n] == 1;
            eyeLinear = eyeLinear || aTexGen[n] == 3;
        }
        iLights = iDirLights + iPntLights + iPntLights2;
        bVertexLighting = iLights > 0 && !bPerPixel;
        // This must cover every reader of rTmp3. The second point light group is left out because
        // those lights add colour without looking at the normal.
        bNormals = iDirLights > 0 || iPntLights > 0 || sphere || bPerPixel || bNormalOutput;
        // Tangents count here because the normal and tangent outputs are rotated by the model-view
        // rows, which are declared only under this flag.
        bEyePos = bTangents || bEyePosOutput || iPntLights + iPntLights2 > 0 || sphere || eyeLinear;
        bFog = bDistanceFog || bHeightFog;
    }

    static u32 Field(u64 id, u32 shift, u32 width) { return static_cast<u32>(id >> shift) & ((1u << width) - 1); }
    static bool Bit(u64 id, u32 bit) { return ((id >> bit) & 1) != 0; }

    u32 iBones, iDirLights, iPntLights, iPntLights2, iPntLightsFront, iPntLights2Front;
    bool bPreLitColors, bPerPixel, bTangents, bLightMap, bColorOpacity, bDistanceFog, bHeightFog, bTexCoord1;
    bool bSpecular, bEyePosOutput, bNormalOutput, bFogMinimum, bClipPosOutput;
    u32 iUnits;
    u32 aTexGen[4];
    bool aTexMatrix[4];
    u32 iLights;
    bool bVertexLighting, bNormals, bEyePos, bFog;
};

typedef GFXProgramTextWriter Writer;

// A light map takes coordinate set 0 and pushes the others up by one: the base set moves from 0 to
// 1 and the extra set from 1 to 2. TexCoordSource relies on the names given here, not on the set
// numbers.
void DeclareAttributes(Writer& line, const VertexLayout& l) {
    line("!!ARBvp1.0");
    line("ATTRIB aPosition = vertex.position;");
    line("ATTRIB aNormal = vertex.normal;");
    line("ATTRIB aTexCoord0 = vertex.texcoord[%d];", l.bLightMap ? 1 : 0);
    if (l.bLightMap) line("ATTRIB aLmpCoord = vertex.texcoord[0];");
    if (l.bTexCoord1) line("ATTRIB aTexCoord1 = vertex.texcoord[%d];", l.bLightMap ? 2 : 1);
    if (l.bPreLitColors || l.bColorOpacity) line("ATTRIB aColor = vertex.color;");
    if (l.iBones) {
        line("ATTRIB aWeight = vertex.attrib[1];");
        line("ATTRIB aMatrix = vertex.attrib[5];");
    }
    if (l.bTangents) line("ATTRIB aTangent = vertex.attrib[6];");
}

// The parameters, each taken from the budget of the skinning palette; returns what is left.
s32 DeclareParameters(Writer& line, const VertexLayout& l, s32 budget) {
    // Each block lowers the budget by the number of vectors it declares. A new parameter must do
    // the same, or the palette would be sized as if that room were still free.
    if (l.bEyePos) {
        for (int i = 0; i < 4; ++i) line("PARAM uVPModelViewRow%d = state.matrix.modelview.row[%d];", i, i);
        budget -= 4;
    }
    if (l.bNormals) {
        for (int i = 0; i < 3; ++i) line("PARAM uVPModelViewITRow%d = state.matrix.modelview.invtrans.row[%d];", i, i);
        budget -= 3;
    }
    for (int i = 0; i < 4; ++i) line("PARAM uVPModelViewProjRow%d = state.matrix.mvp.row[%d];", i, i);
    // The components serve as literals throughout the program: x is the 3 rows of a joint matrix,
    // y is 2, z is 1 and w is 0. A swizzle such as wwwz thus gives (0, 0, 0, 1).
    line("PARAM uVPConstant0 = { 3.0, 2.0, 1.0, 0.0 };");
    budget -= 5;
    if (l.bHeightFog) {
        line("PARAM uVPModelMatrixRow1 = program.local[0];");
        budget -= 1;
    }
    if (l.bFog) {
        line("PARAM uVPHeightFogParams = program.local[1];");
        budget -= 1;
    }
    static const char kEyePlanes[4] = {'s', 't', 'r', 'q'};
    for (u32 n = 0; n < l.iUnits; ++n) {
        // Eye-plane generation fills four components and needs four planes, while object-plane
        // generation fills only x and y and needs two. WriteTexCoords reads exactly these rows.
        if (l.aTexGen[n] == 3) {
            for (int i = 0; i < 4; ++i)
                line("PARAM uVPTexGen%uRow%d = state.texgen[%u].eye.%c;", n, i, n, kEyePlanes[i]);
            budget -= 4;
        } else if (l.aTexGen[n] == 2) {
            for (int i = 0; i < 2; ++i)
                line("PARAM uVPTexGen%uRow%d = state.texgen[%u].object.%c;", n, i, n, kEyePlanes[i]);
            budget -= 2;
        }
        if (l.aTexMatrix[n]) {
            for (int i = 0; i < 2; ++i) line("PARAM uVPTexMod%uRow%d = state.matrix.texture[%u].row[%d];", n, i, n, i);
            budget -= 2;
        }
    }
    line("PARAM uVPEmissive = state.material.emission;");
    budget -= 1;
    // Without vertex lighting no instruction reads a light or specular parameter, so leaving here
    // keeps that room for joint matrices.
    if (!l.bVertexLighting) return budget;
    if (l.bSpecular) {
        line("PARAM uVPShininess = state.material.shininess;");
        line("PARAM uVPSpecular = state.material.specular;");
        budget -= 2;
    }
    for (u32 i = 0; i < l.iDirLights; ++i) {
        line("PARAM uVPLight%uDir = state.light[%u].position;", i, i);
        line("PARAM uVPLight%uColor = state.light[%u].diffuse;", i, i);
        if (l.bSpecular) line("PARAM uVPLight%uHalf = state.light[%u].half;", i, i);
        budget -= l.bSpecular ? 3 : 2;
    }
    // Point lights are numbered after the directional ones, and both groups share this loop. With
    // 1 directional, 2 first-group and 1 second-group light, the points are lights 1, 2 and 3.
    for (u32 i = l.iDirLights; i < l.iLights; ++i) {
        line("PARAM uVPLight%uPos = state.light[%u].position;", i, i);
        line("PARAM uVPLight%uColor = state.light[%u].diffuse;", i, i);
        budget -= 2;
    }
    return budget;
}

void DeclareOutputsAndTemporaries(Writer& line, const VertexLayout& l) {
    line("OUTPUT vColor = result.color;");
    if (l.bFog) line("OUTPUT vFogCoord = result.fogcoord;");
    // Texture units use result coordinates 0 to 3 at most, so slots 4, 6 and 7 are free for the
    // normal, tangent and position outputs.
    if (l.bTangents) {
        line("OUTPUT vNormal    = result.texcoord[4];");
        line("OUTPUT vTangent   = result.texcoord[6];");
    } else if (l.bPerPixel || l.bNormalOutput) {
        line("OUTPUT vNormal =  result.texcoord[4];");
    }
    for (u32 n = 0; n < l.iUnits; ++n) line("OUTPUT vTexCoord%u = result.texcoord[%u];", n, n);
    if (l.bEyePosOutput || l.bClipPosOutput) line("OUTPUT vEyePos = result.texcoord[7];");
    for (int i = 1; i <= 4; ++i) line("TEMP rTmp%d;", i);
    line("TEMP rObjPos;");
    if (l.bTangents) line("TEMP rTmp5;");
    if (l.bEyePos) line("TEMP rEyePos;");
    if (l.bVertexLighting && l.bSpecular && l.iPntLights > 0) line("TEMP rHalf;");
}

// One skinned vector: bone 0 into target, the others through rTmp3 weighted into it.
void SkinVector(Writer& line, u32 bone, u32 bones, const char* instruction, const char* target, const char* mask,
                const char* source) {
    // Bone 0 has to come first, because it starts the sum in target that the later bones add to.
    // rTmp3 is free as scratch here, as the eye-space normal is written to it only after skinning.
    const char* into = bone == 0 ? target : "rTmp3";
    const u32 rows = 3;
    for (u32 row = 0; row < rows; ++row)
        line("%s %s.%c, uVPSkinMatrices[a0.x+%u], %s;", instruction, into, kComponents[row], row, source);
    // A single bone is taken at full weight and aWeight is never read. With two bones weighted
    // 0.75 and 0.25, this line scales the first result by 0.75 and the MAD below adds 0.25 of the
    // second.
    if (bone == 0 && bones > 1) line("MUL %s%s, %s, aWeight.x;", target, mask, target);
    if (bone > 0) line("MAD %s%s, rTmp3, aWeight.%c, %s;", target, mask, kComponents[bone], target);
}

// Leaves the position in rObjPos, the normal in rTmp4 and the tangent in rTmp5 whether or not
// there are bones, so the later writers need not know about skinning.
void WriteObjectSpace(Writer& line, const VertexLayout& l) {
    if (l.iBones == 0) {
        line("MOV rObjPos, aPosition;");
        line("MOV rTmp4,   aNormal;");
        if (l.bTangents) line("MOV rTmp5, aTangent;");
        return;
    }
    line("ADDRESS  a0;");
    // Joint indices become row indices, as a joint matrix fills three vectors. Joint 5 gives 15,
    // and its rows are read at a0.x+0 to a0.x+2. rTmp1 must stay untouched until the last bone has
    // loaded its address from it.
    line("MUL rTmp1, aMatrix, uVPConstant0.x;");
    for (u32 bone = 0; bone < l.iBones; ++bone) {
        line("ARL a0.x, rTmp1.%c;", kComponents[bone]);
        SkinVector(line, bone, l.iBones, "DP4", "rObjPos", "", "aPosition");
        if (l.bNormals || l.bTangents) SkinVector(line, bone, l.iBones, "DP3", "rTmp4", ".xyz", "aNormal");
        if (l.bTangents) SkinVector(line, bone, l.iBones, "DP3", "rTmp5", ".xyz", "aTangent");
    }
    // The three rows yield only x, y and z, so w is still meaningless here. The full DP4
    // transforms that follow need the real one.
    line("MOV rObjPos.w, aPosition.w;");
    line("MOV rTmp4.w, aNormal.w;");
}

// The clip position is built in rTmp1 and then copied, since program results cannot be read back
// and fog needs its w. The normal is scaled to unit length here, which also removes any scale left
// by skinning or the matrix.
void WriteTransforms(Writer& line, const VertexLayout& l) {
    for (int i = 0; i < 4; ++i) line("DP4 rTmp1.%c, uVPModelViewProjRow%d, rObjPos;", kComponents[i], i);
    if (l.bClipPosOutput) line("MOV vEyePos, rTmp1;");
    if (l.bEyePos) {
        for (int i = 0; i < 4; ++i) line("DP4 rEyePos.%c, uVPModelViewRow%d, rObjPos;", kComponents[i], i);
        if (l.bEyePosOutput && !l.bClipPosOutput) line("MOV vEyePos, rEyePos;");
    }
    if (l.bNormals) {
        for (int i = 0; i < 3; ++i) line("DP3 rTmp3.%c, uVPModelViewITRow%d, rTmp4;", kComponents[i], i);
        line("DP3 rTmp3.w, rTmp3,   rTmp3;");
        line("RSQ rTmp3.w, rTmp3.w;");
        line("MUL rTmp3,   rTmp3,   rTmp3.w;");
    }
    line("MOV result.position, rTmp1;");
}

// Has to run before WriteColor, which reuses rTmp1 for the colour. The distance term is clip w
// plus an offset; the height term is the distance below a reference height times a density. The
// result is kept from going below zero.
void WriteFog(Writer& line, const VertexLayout& l) {
    if (l.bDistanceFog && !l.bHeightFog) {
        line("ADD rTmp1.x,     rTmp1.w, uVPHeightFogParams.z;");
        line("MAX vFogCoord.x, rTmp1.x, uVPConstant0.w;");
        return;
    }
    if (!l.bHeightFog) return;
    line("DP4 rTmp1.y, uVPModelMatrixRow1, rObjPos;");
    line("SUB rTmp1.x, uVPHeightFogParams.x, rTmp1.y;");
    line("MUL rTmp1.x, rTmp1.x, uVPHeightFogParams.y;");
    if (!l.bDistanceFog) {
        line("MAX vFogCoord.x, rTmp1.x, uVPConstant0.w;");
        return;
    }
    // With a height term of 3 and a distance term of 5, the minimum form gives 3 and the maximum
    // form 5. The minimum form must clamp both terms, while the maximum form needs no second clamp
    // because the height term is already at least zero.
    line("MAX rTmp1.x, rTmp1.x, uVPConstant0.w;");
    line("ADD rTmp1.y, rTmp1.w, uVPHeightFogParams.z;");
    if (l.bFogMinimum) {
        line("MAX rTmp1.y,     rTmp1.y, uVPConstant0.w;");
        line("MIN vFogCoord.x, rTmp1.x, rTmp1.y;");
    } else {
        line("MAX vFogCoord.x, rTmp1.x, rTmp1.y;");
    }
}

// Runs before the lighting and texture coordinate code, which use rTmp4 as scratch. With tangents,
// both vectors go through the model-view rows and are not normalised here; otherwise the unit
// normal in rTmp3 is passed on.
void WriteNormalOutputs(Writer& line, const VertexLayout& l) {
    if (l.bTangents) {
        for (int i = 0; i < 3; ++i) line("DP3 vNormal.%c, uVPModelViewRow%d, rTmp4;", kComponents[i], i);
        for (int i = 0; i < 3; ++i) line("DP3 vTangent.%c, uVPModelViewRow%d, rTmp5;", kComponents[i], i);
        line("MOV vTangent.w, aTangent.w;");
    } else if (l.bPerPixel || l.bNormalOutput) {
        line("MOV vNormal, rTmp3;");
    }
}

// The specular sequence of a light: its direction and half vector as given.
void WriteSpecular(Writer& line, u32 light, const char* direction, const char* half, bool falloff) {
    // The direction may be rTmp4 itself, because it is read once, by the instruction that first
    // overwrites part of it. The half vector is read after that write, so it must live in another
    // register.
    line("DP3 rTmp4.y, rTmp3, %s;", direction);
    line("DP3 rTmp4.z, rTmp3, %s;", half);
    line("MAX rTmp4,   rTmp4, uVPConstant0.w;");
    line("POW rTmp4.z, rTmp4.z, uVPShininess.x;");
    // The falloff has to be applied now, as the next instruction overwrites rTmp2 and the falloff
    // in its z. Directional lights skip it, having computed none.
    if (falloff) line("MUL rTmp4, rTmp4, rTmp2.z;");
    line("MUL rTmp2, rTmp4.y, uVPLight%uColor;", light);
    line("MAD rTmp4, rTmp4.z, uVPSpecular, rTmp2;");
    line("ADD rTmp1, rTmp1, rTmp4;");
}

// Adds one point light to the sum in rTmp1. A diffuse light depends on the normal in rTmp3, while
// the other kind adds its colour scaled by the falloff alone.
void WriteVertexPointLight(Writer& line, const VertexLayout& l, u32 light, bool diffuse, bool squaredLinear) {
    line("SUB rTmp4, uVPLight%uPos, rEyePos;", light);
    line("DP3 rTmp2.w, rTmp4,   rTmp4;");
    line("RSQ rTmp2.w, rTmp2.w;");
    if (diffuse) line("MUL rTmp4, rTmp4, rTmp2.w;");
    // rTmp2.w held the reciprocal of the distance, needed to normalise the direction; this turns
    // it into the distance itself for the falloff.
    line("RCP rTmp2.w, rTmp2.w;");
    // The light colour's w scales the distance. At distance 5 with w 0.1, the squared-linear form
    // gives (1 - 0.5) squared, or 0.25, and the other gives 1 - 0.5 squared, or 0.75. Both reach
    // zero at distance 10, and the clamp holds them there.
    if (squaredLinear) {
        line("MAD rTmp2.z, -rTmp2.w, uVPLight%uColor.w, uVPConstant0.z;", light);
        line("MAX rTmp2.z, rTmp2.z, uVPConstant0.w;");
        line("MUL rTmp2.z, rTmp2.z, rTmp2.z;");
    } else {
        line("MUL rTmp2.z, rTmp2.w, uVPLight%uColor.w;", light);
        line("MAD rTmp2.z, -rTmp2.z, rTmp2.z, uVPConstant0.z;");
        line("MAX rTmp2.z, rTmp2.z, uVPConstant0.w;");
    }
    if (!diffuse) {
        line("MAD rTmp1, rTmp2.z, uVPLight%uColor, rTmp1;", light);
        return;
    }
    if (l.bSpecular) {
        // The eye sits at the origin, so the negated, normalised position points towards it.
        // Adding the unit light direction and normalising again gives the half vector.
        line("DP3 rHalf.w, rEyePos, rEyePos;");
        line("RSQ rHalf.w, rHalf.w;");
        line("MAD rHalf,  -rEyePos, rHalf.w, rTmp4;");
        line("DP3 rHalf.w, rHalf, rHalf;");
        line("RSQ rHalf.w, rHalf.w;");
        line("MUL rHalf, rHalf, rHalf.w;");
        WriteSpecular(line, light, "rTmp4", "rHalf", true);
        return;
    }
    line("DP3 rTmp4.w, rTmp3, rTmp4;");
    line("MAX rTmp4.w, rTmp4.w, uVPConstant0.w;");
    line("MUL rTmp4, rTmp4, rTmp2.z;");
    line("MAD rTmp1, rTmp4.w, uVPLight%uColor, rTmp1;", light);
}

void WriteColor(Writer& line, const VertexLayout& l) {
    if (l.iLights == 0) {
        if (l.bNormalOutput) line("MOV vNormal, rTmp3;");
        line(l.bPreLitColors ? "MOV vColor, aColor;" : "MOV vColor,   uVPEmissive;");
        line(l.bColorOpacity ? "MOV vColor.w, aColor.w;" : "MOV vColor.w, uVPConstant0.z;");
        return;
    }
    // The sum starts from the vertex colour or the emissive colour. With per-pixel lighting
    // nothing is added to it, and that start value goes out as it is.
    line(l.bPreLitColors ? "MOV rTmp1, aColor;" : "MOV rTmp1, uVPEmissive;");
    if (l.bVertexLighting) {
        char direction[32], half[32];
        for (u32 i = 0; i < l.iDirLights; ++i) {
            std::snprintf(direction, sizeof(direction), "uVPLight%uDir", i);
            if (l.bSpecular) {
                std::snprintf(half, sizeof(half), "uVPLight%uHalf", i);
                WriteSpecular(line, i, direction, half, false);
            } else {
                line("DP3 rTmp4.w, rTmp3, %s;", direction);
                line("MAX rTmp4.w, rTmp4.w, uVPConstant0.w;");
                line("MAD rTmp1, rTmp4.w, uVPLight%uColor, rTmp1;", i);
            }
        }
        // The front count picks the falloff form by position in the group, so lights with the
        // squared-linear falloff must come first. With 2 lights and a front count of 1, only the
        // first uses it.
        for (u32 j = 0; j < l.iPntLights; ++j) WriteVertexPointLight(line, l, l.iDirLights + j, true, j < l.iPntLightsFront);
        for (u32 k = 0; k < l.iPntLights2; ++k)
            WriteVertexPointLight(line, l, l.iDirLights + l.iPntLights + k, false, k < l.iPntLights2Front);
    }
    // Alpha is set last because the light instructions above also add into rTmp1.w.
    line(l.bColorOpacity ? "MOV rTmp1.w, aColor.w;" : "MOV rTmp1.w, uVPConstant0.z;");
    line("MOV vColor, rTmp1;");
}

const char* TexCoordSource(const VertexLayout& l, u32 unit) {
    switch (unit) {
        case 0:
            return l.bLightMap ? "aLmpCoord" : "aTexCoord0";
        case 1:
            return l.bLightMap ? "aTexCoord0" : l.bTexCoord1 ? "aTexCoord1" : "aTexCoord0";
        case 2:
            return l.bLightMap && l.bTexCoord1 ? "aTexCoord1" : "aTexCoord0";
        default:
            return "aTexCoord0";
    }
}

// Relies on rObjPos, rEyePos and rTmp3 still holding their transformed values; rTmp2 and rTmp4 are
// free by now.
void WriteTexCoords(Writer& line, const VertexLayout& l) {
    for (u32 n = 0; n < l.iUnits; ++n) {
        const char* source = TexCoordSource(l, n);
        const bool matrix = l.aTexMatrix[n];
        switch (l.aTexGen[n]) {
            case 0:
                if (!matrix) {
                    line("MOV vTexCoord%u,    %s;", n, source);
                } else {
                    // Only x and y come from the matrix, so z and w are preset to 0 and 1. This
                    // case writes its output directly and skips the shared ending, which would
                    // copy an unrelated rTmp4.
                    line("MOV vTexCoord%u, uVPConstant0.wwwz;", n);
                    line("DP4 vTexCoord%u.x, %s, uVPTexMod%uRow0;", n, source, n);
                    line("DP4 vTexCoord%u.y, %s, uVPTexMod%uRow1;", n, source, n);
                }
                continue;
            case 1:
                // Sphere mapping reflects the unit eye vector about the normal, adds 1 to z, and
                // maps x and y to 0.5 + 0.5 * component / length. A reflection of (0, 0, 1) lands
                // in the centre at (0.5, 0.5), and (1, 0, 0) gives x of about 0.85.
                line("DP3 rTmp4.w, rEyePos, rEyePos;");
                line("RSQ rTmp4.w, rTmp4.w;");
                line("MUL rTmp4, rEyePos, rTmp4.w;");
                line("DP3 rTmp4.w, -rTmp4, rTmp3 ;");
                line("MUL rTmp4.w, rTmp4.w, uVPConstant0.y;");
                line("MAD rTmp4,   rTmp4.w, rTmp3, rTmp4;");
                line("ADD rTmp4,   rTmp4, uVPConstant0.wwzw;");
                line("DP3 rTmp4.w, rTmp4, rTmp4;");
                line("RSQ rTmp4.w, rTmp4.w;");
                line("RCP rTmp2,    uVPConstant0.y;");
                line("MUL rTmp4.xy, rTmp4, rTmp2;");
                line("MAD rTmp4.xy, rTmp4.w, rTmp4, rTmp2;");
                line("MOV rTmp4.zw, uVPConstant0.wzwz;");
                break;
            case 2:
                line("MOV rTmp4, uVPConstant0.wwwz;");
                line("DP4 rTmp4.x, rObjPos, uVPTexGen%uRow0;", n);
                line("DP4 rTmp4.y, rObjPos, uVPTexGen%uRow1;", n);
                break;
            default:
                for (int i = 0; i < 4; ++i) line("DP4 rTmp4.%c, rEyePos, uVPTexGen%uRow%d;", kComponents[i], n, i);
                break;
        }
        line("MOV vTexCoord%u, rTmp4;", n);
        // The matrix replaces x and y only, so a generated z and w survive. It reads rTmp4 because
        // the output just written cannot be a source.
        if (matrix) {
            line("DP4 vTexCoord%u.x, rTmp4, uVPTexMod%uRow0;", n, n);
            line("DP4 vTexCoord%u.y, rTmp4, uVPTexMod%uRow1;", n, n);
        }
    }
}

}  // namespace

u16 GFXVertexProgramText::Generate(u64 id, u32 textureUnits, u32 maxLocalParameters, String& text) {
    const VertexLayout l(id, textureUnits);
    Writer line(text);
    DeclareAttributes(line, l);
    // Without bones the budget starts at 0 and runs negative, which is harmless because it is then
    // never read.
    const s32 budget = DeclareParameters(line, l, l.iBones ? static_cast<s32>(maxLocalParameters) : 0);
    u16 matrices = 0;
    if (l.iBones && budget > 2) {
        // Each matrix takes three vectors, up to 64 matrices. A budget of 90 gives 30 matrices in
        // locals 2 to 91. Locals 0 and 1 stay reserved for the fog parameters even in programs
        // without fog.
        matrices = static_cast<u16>(budget >= 195 ? 64 : budget / 3);
        line("PARAM uVPSkinMatrices[] = { program.local[2..%d] };", 3 * matrices + 1);
    }
    DeclareOutputsAndTemporaries(line, l);
    WriteObjectSpace(line, l);
    WriteTransforms(line, l);
    WriteFog(line, l);
    WriteNormalOutputs(line, l);
    WriteColor(line, l);
    WriteTexCoords(line, l);
    line("END");
    return matrices;
}

}  // namespace EngineCore
}  // namespace Velmora
