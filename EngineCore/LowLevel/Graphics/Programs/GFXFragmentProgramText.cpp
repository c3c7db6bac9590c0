// The generic fragment program generator: one pass over the identifier's fields, in the order the
// program needs its declarations and instructions.
#include "EngineCore/LowLevel/Graphics/Programs/GFXFragmentProgramText.h"

#include "EngineCore/LowLevel/Graphics/Programs/GFXProgramIDs.h"
#include "EngineCore/LowLevel/Graphics/Programs/GFXProgramTextWriter.h"

namespace Velmora {
namespace EngineCore {

namespace {

// Builds the text of an ARB fragment program from a 64-bit identifier. Layout decodes the
// identifier once, and the Write functions then append lines through a shared Writer, each testing
// the same Layout. The emitted lines hand their results on in fixed registers: rOut0 carries the
// surface colour and alpha from the texture combine to the output, rTmp0 is scratch, and rTmp2
// sums the light. The order of the calls is therefore part of the program, since a register must
// be declared and filled before a later step reads it. Texture units are handed out in the same
// order, from the light map to the specular map.
typedef GFXProgramTextWriter Writer;

// The texture combine modes of the material; any value above the last reads as white.
enum CombineMode : u32 {
    // These values are compared with the low six bits of the identifier, so renumbering them
    // changes the meaning of identifiers already in use.
    kWhite = 0,
    kBase = 1,
    kModulate = 2,
    kVertexAlphaBlend = 3,
    kDecal = 4,
    kOffset = 5,
    kAdd = 6,
    kBurst = 7,
    kAlphaMask = 8,
    kOverlay = 9,
    // Layout takes this as the largest valid mode; a mode added after it reads as white until that
    // bound moves too.
    kParallax = 10,
};

// The identifier's fields, and what follows from them.
struct Layout {
    // For example, 0x0000000100000102 gives mode 2 from the low bits, vertex colour from bit 8 and
    // one directional light from bit 32. Bits 25 and 27 both switch on the Fresnel colour, and bit
    // 30 is not read.
    explicit Layout(u64 id)
        : iMode(Field(id, 0, 6) > kParallax ? kWhite : Field(id, 0, 6)),
          bVertexAlpha(Bit(id, 6)),
          bRectangleBase(Bit(id, 7)),
          bVertexColor(Bit(id, 8)),
          bFog(Bit(id, 9)),
          bMaterialAlpha(Bit(id, 10)),
          bDepthNormalPass(Bit(id, 11)),
          bShadowCasterPass(Bit(id, 12)),
          bNormalAsColor(Bit(id, 13)),
          bSpecularMap(Bit(id, 14)),
          bNormalMap(Bit(id, 15)),
          bSharpLighting(Bit(id, 16)),
          bSpecular(Bit(id, 17)),
          bNormalMapBaseCoords(Bit(id, 18)),
          bSpecularMapBaseCoords(Bit(id, 19)),
          bProjectiveBase(Bit(id, 20)),
          bLightMapPreLit(Bit(id, 21)),
          bTwoChannelNormalMap(Bit(id, 22)),
          bBaseAlphaMask(Bit(id, 23)),
          bFresnelOpacity(Bit(id, 24)),
          bFresnelColor(Bit(id, 25) || Bit(id, 27)),
          bFresnelInverse(Bit(id, 26)),
          bSecondFade(Bit(id, 28)),
          bNormalMapFade(Bit(id, 29)),
          bProjectiveSecond(Bit(id, 31)),
          iDirLights(Field(id, 32, 3)),
          iPntLights(Field(id, 35, 4)),
          iPntLights2(Field(id, 39, 4)),
          iPntLightsFront(Field(id, 43, 4)),
          iPntLights2Front(Field(id, 47, 4)),
          bLightMapModulate(Bit(id, 51)) {
        bLightMap = bLightMapPreLit || bLightMapModulate;
        // These cases need the base coordinates in a register: modes 5 and 10 compute them, and
        // with a light map they are copied there for later maps to share.
        bBaseUV = iMode == kOffset || iMode == kParallax || bLightMap;
        bTangentFrame = iMode == kParallax || bNormalMap;
        bFresnel = bFresnelOpacity || bFresnelColor || bFresnelInverse;
        // The normal is needed for any light, but also without lights by the Fresnel term and by
        // the outputs that store it.
        bEyeSpaceNormal = iMode == kParallax || bFresnel || iDirLights + iPntLights + iPntLights2 > 0 ||
                          bDepthNormalPass || bNormalAsColor;
        // A light map occupies unit 0 and pushes the material's textures up by one.
        iBaseUnit = bLightMap ? 1 : 0;
        // White uses no unit, base one and the other modes two. Modulate with a light map
        // therefore has textures at 1 and 2, and further maps start at 3.
        iNextUnit = iMode == kWhite ? iBaseUnit : iMode == kBase ? iBaseUnit + 1 : iBaseUnit + 2;
        // TXP divides the coordinates by their fourth component before the read; TEX uses them as
        // they are.
        szBaseInstruction = bProjectiveBase ? "TXP" : "TEX";
        szBaseTarget = bRectangleBase ? "RECT" : "2D";
        szSecondInstruction = bProjectiveSecond ? "TXP" : "TEX";
    }

    static u32 Field(u64 id, u32 shift, u32 width) { return GFXProgramIDs::GetField(id, shift, width); }
    static bool Bit(u64 id, u32 bit) { return GFXProgramIDs::GetField(id, bit, 1) != 0; }

    u32 iMode;
    bool bVertexAlpha, bRectangleBase, bVertexColor, bFog, bMaterialAlpha, bDepthNormalPass, bShadowCasterPass;
    bool bNormalAsColor, bSpecularMap, bNormalMap, bSharpLighting, bSpecular, bNormalMapBaseCoords;
    bool bSpecularMapBaseCoords, bProjectiveBase, bLightMapPreLit, bTwoChannelNormalMap, bBaseAlphaMask;
    bool bFresnelOpacity, bFresnelColor, bFresnelInverse, bSecondFade, bNormalMapFade, bProjectiveSecond;
    // Three bits allow up to 7 directional lights and four bits up to 15 of each point kind. The
    // Front counts say how many lights at the start of each point list use the clamped falloff.
    u32 iDirLights, iPntLights, iPntLights2, iPntLightsFront, iPntLights2Front;
    bool bLightMapModulate;
    bool bLightMap, bBaseUV, bTangentFrame, bFresnel, bEyeSpaceNormal;
    // The unit of the material's first texture, and the first unit after the material's textures.
    u32 iBaseUnit, iNextUnit;
    // These point at string literals, so a Layout owns nothing and can be copied freely.
    const char* szBaseInstruction;
    const char* szBaseTarget;
    const char* szSecondInstruction;
};

void WriteHeader(Writer& line, const Layout& l) {
    // The ARB grammar wants this marker first and the OPTION lines directly after it, ahead of any
    // declaration.
    line("!!ARBfp1.0");
    line("OPTION ARB_precision_hint_fastest;");
    if (l.bDepthNormalPass) line("OPTION ARB_draw_buffers;");
    if (l.bFog) line("OPTION ARB_fog_exp;");
    // Its xyz is the normal (0, 0, 1), which serves both as the facing direction of the Fresnel
    // term and as the flat normal that a fading normal map approaches.
    if (l.bFresnel || l.bNormalMapFade) line("PARAM  uFPConstant0 = { 0.0, 0.0, 1.0, 0.0 };");
    // Used by component all over the program: x doubles, y halves, z is a small threshold and w is
    // one.
    line("PARAM  uFPConstant1 = { 2.0, 0.5, 0.01, 1.0 };");
    line("PARAM  uFPAlphaParams  = program.local[0];");
    line("PARAM  uFPEffectParams = program.local[1];");
    line("TEMP rOut0;");
    line("TEMP rTmp0;");
    if (l.bBaseUV) line("TEMP rBaseUV;");
    line("ATTRIB vColor = fragment.color;");
}

// r = v / |v| in three instructions, through r.w.
void Normalize(Writer& line, const char* target, const char* source) {
    // Target and source may be the same register, because DP3 reads only xyz and w is free to hold
    // the length. For (3, 0, 4), w goes from 25 to 0.2 and the result is (0.6, 0, 0.8).
    line("DP3 %s.w, %s, %s;", target, source, source);
    line("RSQ %s.w, %s.w;", target, target);
    line("MUL %s.xyz, %s, %s.w;", target, source, target);
}

void WriteEyeSpaceInputs(Writer& line, const Layout& l) {
    // The condition must cover each later reader of vEyePos: the depth output, the parallax view
    // vector and the point lights.
    if (l.bShadowCasterPass || l.iMode == kParallax || l.iPntLights + l.iPntLights2 > 0)
        line("ATTRIB vEyePos = fragment.texcoord[7];");
    // Only point lights with a normal term build a half vector from this, so plain ones do not ask
    // for it.
    if (l.iPntLights > 0 && l.bSpecular) {
        line("TEMP rNormalizedEyePos;");
        Normalize(line, "rNormalizedEyePos", "vEyePos");
    }
    if (l.bTangentFrame) {
        line("TEMP   rNormal;");
        line("TEMP   rBitangent;");
        line("TEMP   rTangent;");
        line("ATTRIB vNormal    = fragment.texcoord[4];");
        line("ATTRIB vTangent   = fragment.texcoord[6];");
        Normalize(line, "rNormal", "vNormal");
        Normalize(line, "rTangent", "vTangent");
        line("XPD rBitangent.xyz, rTangent,   rNormal;");
        // The cross product alone cannot express mirrored texture coordinates; a negative
        // vTangent.w flips the bitangent for them.
        line("MUL rBitangent.xyz, rBitangent, vTangent.w;");
    }
    if (l.iDirLights + l.iPntLights > 0) line("TEMP   rHalf;");
    if (l.bLightMap) {
        line("TEMP rLightMap;");
        // Read here, before the combine, and kept in its own register until the lighting or unlit
        // step applies it.
        line("TEX  rLightMap, fragment.texcoord[0], texture[0], 2D;");
    }
}

// The material's base texture into rOut0, through rBaseUV when the program has it.
void SampleBase(Writer& line, const Layout& l) {
    if (l.bBaseUV) {
        // SampleMap reads rBaseUV later, so maps that share the base coordinates follow whatever
        // was stored here.
        line("MOV rBaseUV, fragment.texcoord[%u];", l.iBaseUnit);
        line("%s  rOut0, rBaseUV, texture[%u], %s;", l.szBaseInstruction, l.iBaseUnit, l.szBaseTarget);
    } else {
        line("%s  rOut0, fragment.texcoord[%u], texture[%u], %s;", l.szBaseInstruction, l.iBaseUnit, l.iBaseUnit,
             l.szBaseTarget);
    }
}

// The material's second texture into target, from its own unit and coordinates.
void SampleSecond(Writer& line, const Layout& l, const char* target) {
    const u32 unit = l.iBaseUnit + 1;
    line("%s  %s, fragment.texcoord[%u], texture[%u], 2D;", l.szSecondInstruction, target, unit, unit);
}

// Modes 5 and 10: the first texture read at rBaseUV's offset, the base then sampled there.
void SampleOffsetBase(Writer& line, const Layout& l) {
    // The offset or height texture holds the material's first unit in these modes, which moves the
    // base texture to the second.
    const u32 unit = l.iBaseUnit + 1;
    line("%s  rOut0, rBaseUV, texture[%u], %s;", l.szBaseInstruction, unit, l.szBaseTarget);
}

// The second texture's share in mode 2, 3 and 8: masked by the base alpha and faded toward rest.
void MaskSecond(Writer& line, const Layout& l, const char* target, const char* rest) {
    // LRP a, b, c yields a * b + (1 - a) * c, so rest must be the value that leaves the mode's
    // result unchanged. With white as rest, a base alpha of 0.25 turns a texel of 0.2 into 0.05 +
    // 0.75 = 0.8. The caller must have sampled into rTmp0, and both lines may apply in turn.
    if (l.bBaseAlphaMask) line("LRP %s, rOut0.w, rTmp0, %s;", target, rest);
    if (l.bSecondFade) line("LRP %s, uFPEffectParams.x, rTmp0, %s;", target, rest);
}

void WriteCombine(Writer& line, const Layout& l) {
    const u32 u = l.iBaseUnit;
    switch (l.iMode) {
        case kBase:
            SampleBase(line, l);
            return;
        case kModulate:
            SampleBase(line, l);
            SampleSecond(line, l, "rTmp0.xyz");
            MaskSecond(line, l, "rTmp0.xyz", "uFPConstant1.wwww");
            line("MUL  rOut0.xyz, rOut0, rTmp0;");
            return;
        case kVertexAlphaBlend:
            SampleBase(line, l);
            SampleSecond(line, l, "rTmp0.xyz");
            // The base colour is the rest value here, so where the second texture is masked out
            // the blend below mixes the base with itself.
            MaskSecond(line, l, "rTmp0.xyz", "rOut0");
            // A vertex alpha of 1 shows the base and 0 the second texture.
            line("LRP  rOut0.xyz, vColor.w, rOut0, rTmp0;");
            return;
        case kDecal:
            SampleBase(line, l);
            SampleSecond(line, l, "rTmp0");
            // Mask and fade scale the decal's alpha, not its colour, because that alpha is the
            // blend weight below.
            if (l.bBaseAlphaMask) line("MUL rTmp0.w, rOut0.w, rTmp0.w;");
            if (l.bSecondFade) line("MUL rTmp0.w, uFPEffectParams.x, rTmp0.w;");
            line("LRP  rOut0.xyz, rTmp0.w, rTmp0, rOut0;");
            return;
        case kOffset:
            line("%s  rOut0, fragment.texcoord[%u], texture[%u], 2D;", l.szSecondInstruction, u, u);
            // The swizzle gives (x - y, y - x, 0, 0): a texel of 0.75 and 0.5 becomes 0.25 and
            // -0.25. The zeros leave the third and fourth coordinates untouched by the MAD, so a
            // projective base read still divides by the original value.
            line("SUB  rBaseUV, rOut0.xyzw, rOut0.yxzw;");
            line("MAD  rBaseUV, rBaseUV, uFPEffectParams.xyzz, fragment.texcoord[%u];", u + 1);
            SampleOffsetBase(line, l);
            return;
        case kAdd:
            SampleBase(line, l);
            SampleSecond(line, l, "rTmp0.xyz");
            if (l.bBaseAlphaMask) {
                // Overwriting the base alpha is harmless here, since with bBaseAlphaMask
                // WriteAlpha replaces rOut0.w without reading it.
                if (l.bSecondFade) line("MUL rOut0.w, rOut0.w, uFPEffectParams.x;");
                line("MAD rOut0.xyz, rOut0.w, rTmp0, rOut0;");
            } else if (l.bSecondFade) {
                line("MAD rOut0.xyz, rTmp0, uFPEffectParams.x, rOut0;");
            } else {
                line("ADD rOut0.xyz, rTmp0, rOut0;");
            }
            return;
        case kBurst:
            // The map gets a register of its own because it is added only after lighting, which
            // reuses rTmp0.
            line("TEMP rBurstMap;");
            SampleBase(line, l);
            SampleSecond(line, l, "rBurstMap");
            return;
        case kAlphaMask:
            SampleBase(line, l);
            SampleSecond(line, l, "rTmp0.w");
            MaskSecond(line, l, "rTmp0.w", "uFPConstant1.wwww");
            line("MUL  rOut0.w, rOut0.w, rTmp0.w;");
            return;
        case kOverlay:
            line("TEMP rOverlayMap;");
            SampleBase(line, l);
            SampleSecond(line, l, "rOverlayMap");
            // Only alpha is combined now; rOverlayMap must stay intact until WriteOutput blends
            // its colour.
            line("MUL rOut0.w, rOut0.w, rOverlayMap.w;");
            return;
        case kParallax:
            // The three products express the eye position in the tangent frame, which
            // WriteEyeSpaceInputs has to have emitted by now.
            line("DP3 rTmp0.x, rTangent,  -vEyePos;");
            line("DP3 rTmp0.y, rBitangent, vEyePos;");
            line("DP3 rTmp0.z, rNormal,    vEyePos;");
            Normalize(line, "rTmp0", "rTmp0");
            line("%s  rOut0, fragment.texcoord[%u], texture[%u], 2D;", l.szSecondInstruction, u, u);
            // Scales and biases the height: 0.5 with a scale of 0.04 and a bias of -0.02 gives 0,
            // hence no shift of the coordinates.
            line("MAD rOut0, rOut0.x, uFPEffectParams.x, uFPEffectParams.y;");
            line("MAD rBaseUV, rOut0, rTmp0, fragment.texcoord[%u];", u + 1);
            SampleOffsetBase(line, l);
            return;
        default:
            // No texture is read in this mode, but rBaseUV must still be filled for maps that
            // borrow the base coordinates.
            if (l.bBaseUV) line("MOV rBaseUV, fragment.texcoord[%u];", u);
            line("MOV rOut0, uFPConstant1.w;");
            return;
    }
}

// A map read at the next free unit, or with the base texture's coordinates when asked.
void SampleMap(Writer& line, const Layout& l, u32& unit, const char* target, bool baseCoords) {
    if (!baseCoords)
        line("TEX %s, fragment.texcoord[%u], texture[%u], 2D;", target, unit, unit);
    else if (l.bBaseUV)
        line("%s %s, rBaseUV, texture[%u], 2D;", l.szBaseInstruction, target, unit);
    else
        line("%s %s, fragment.texcoord[%u], texture[%u], 2D;", l.szBaseInstruction, target, l.iBaseUnit, unit);
    // The unit advances even when the coordinates are borrowed, as each map still has its own
    // texture. With modulate and no light map, a normal map takes unit 2 and a specular map unit
    // 3.
    ++unit;
}

void WriteEyeSpaceNormal(Writer& line, const Layout& l, u32& unit) {
    if (!l.bEyeSpaceNormal) return;
    line("TEMP rEyeSpaceNormal;");
    // Plain point lights ignore the normal, so with those alone the normal map is not sampled and
    // takes no unit; a specular map then moves down by one.
    if (l.iDirLights + l.iPntLights > 0 && l.bNormalMap) {
        if (l.bTwoChannelNormalMap) {
            line("TEMP rNormalMapHD;");
            SampleMap(line, l, unit, "rNormalMapHD", l.bNormalMapBaseCoords);
            // The swizzle takes x from the alpha channel and y from green, then maps 0..1 to
            // -1..1.
            line("MAD rEyeSpaceNormal, rNormalMapHD.wyzx, uFPConstant1.x, -uFPConstant1.w;");
            // Rebuilds z as sqrt(1 - x * x - y * y), the root being RSQ followed by RCP. Alpha 0.8
            // and green 0.5 give x = 0.6 and y = 0, so z = 0.8.
            line("MAD rEyeSpaceNormal.z, -rEyeSpaceNormal.x, rEyeSpaceNormal.x, uFPConstant1.w;");
            line("MAD rEyeSpaceNormal.z, -rEyeSpaceNormal.y, rEyeSpaceNormal.y, rEyeSpaceNormal.z;");
            line("RSQ rEyeSpaceNormal.z, rEyeSpaceNormal.z;");
            line("RCP rEyeSpaceNormal.z, rEyeSpaceNormal.z;");
        } else {
            line("TEMP rNormalMap;");
            SampleMap(line, l, unit, "rNormalMap", l.bNormalMapBaseCoords);
            line("MAD rEyeSpaceNormal, rNormalMap, uFPConstant1.x, -uFPConstant1.w;");
        }
        // A weight of 1 keeps the mapped normal and 0 leaves the flat (0, 0, 1). The fade must
        // come before the tangent frame is applied, as that flat normal is in tangent space.
        if (l.bNormalMapFade) line("LRP rEyeSpaceNormal, uFPEffectParams.w, rEyeSpaceNormal, uFPConstant0;");
    } else {
        if (!l.bTangentFrame) line("ATTRIB vNormal = fragment.texcoord[4];");
        line("MOV rEyeSpaceNormal, vNormal;");
    }
    if (l.bTangentFrame) {
        // The sum is gathered in rTmp0 because each line still reads a component of
        // rEyeSpaceNormal; only the last may overwrite it.
        line("MUL rTmp0.xyz, rNormal, rEyeSpaceNormal.z;");
        line("MAD rTmp0.xyz, rBitangent, rEyeSpaceNormal.y, rTmp0;");
        line("MAD rEyeSpaceNormal.xyz, rTangent, rEyeSpaceNormal.x, rTmp0;");
    }
    // Fading and interpolation shorten the normal, so it is brought back to unit length before any
    // dot product uses it.
    line("DP3 rEyeSpaceNormal.w,  rEyeSpaceNormal, rEyeSpaceNormal;");
    line("RSQ rEyeSpaceNormal.w,  rEyeSpaceNormal.w;");
    line("MUL rEyeSpaceNormal,    rEyeSpaceNormal, rEyeSpaceNormal.w;");
    if (!l.bFresnel) return;
    line("TEMP rFresnelTerm;");
    // The term is (1 - z)^2 with z clamped to 0..1: 0 for a surface facing along z, 1 at the edge,
    // and 0.16 for z = 0.6.
    line("DP3_SAT rFresnelTerm.x, rEyeSpaceNormal, uFPConstant0;");
    line("SUB rFresnelTerm.x, uFPConstant1.w, rFresnelTerm.x;");
    line("MUL rFresnelTerm.x, rFresnelTerm.x, rFresnelTerm.x;");
}

void WriteUnlitColor(Writer& line, const Layout& l) {
    if (!l.bVertexColor) {
        // Without vertex colour both kinds of light map multiply the base; the pre-lit flag makes
        // a difference only when there is a colour to add to.
        if (l.bLightMap) line("MUL rOut0.xyz, rOut0, rLightMap;");
        return;
    }
    if (!l.bLightMap) {
        line("MUL rOut0.xyz, rOut0, vColor;");
        return;
    }
    line(l.bLightMapPreLit ? "ADD_SAT rTmp0.xyz, vColor, rLightMap;" : "MUL rTmp0.xyz, vColor, rLightMap;");
    line("MUL rOut0.xyz, rOut0, rTmp0;");
}

// A light's diffuse term in rTmp0.y and, with specular, its specular term in rTmp0.z, cut when
// the lighting is sharp; then its colour added to the light sum rTmp2.
void AccumulateLight(Writer& line, const Layout& l, u32 light, u32 colorLocal, bool specular) {
    if (l.bSharpLighting) {
        // SGE gives 1 from 0.01 upward and 0 below, so 0.3 becomes 1 and 0.005 becomes 0. For
        // point lights this comes after the falloff, which thus gets a hard edge as well.
        line("SGE rTmp0.y, rTmp0.y, uFPConstant1.z;");
        if (specular) line("SGE rTmp0.z, rTmp0.z, uFPConstant1.z;");
    }
    // The light's number is part of the name, so callers must pass a different one for each light
    // or the program declares a name twice.
    line("PARAM  uFPLight%uColor = program.local[%u];", light, colorLocal);
    line("MUL rTmp1, uFPLight%uColor, rTmp0.y;", light);
    if (!specular) {
        line("ADD rTmp2.xyz, rTmp1, rTmp2;");
    } else if (!l.bSpecularMap) {
        line("MAD     rTmp0.xyz, rTmp0.z, uFPSpecular, rTmp1;");
        line("ADD     rTmp2.xyz, rTmp0, rTmp2;");
    } else {
        // The diffuse sum is clamped before the specular part goes on top, and rTmp1 is free for
        // reuse once this line has read it.
        line("ADD_SAT rTmp2.xyz, rTmp1, rTmp2;");
        line("MUL     rTmp1.xyz, rSpecularMap, uFPSpecular;");
        line("MAD     rTmp2.xyz, rTmp0.z, rTmp1, rTmp2;");
    }
}

void WriteDirectionalLight(Writer& line, const Layout& l, u32 i) {
    // Each directional light owns three locals from 5 on: light 0 has 5, 6 and 7, light 1 has 8, 9
    // and 10. The half vector's place is kept even without specular, so whoever uploads the
    // parameters can use one stride.
    line("PARAM  uFPLight%uDir  = program.local[%u];", i, 5 + 3 * i);
    line("DP3_SAT rTmp0.y, rEyeSpaceNormal, uFPLight%uDir;", i);
    if (l.bSpecular) {
        line("PARAM  uFPLight%uHalf = program.local[%u];", i, 6 + 3 * i);
        line("DP3_SAT rTmp0.z, rEyeSpaceNormal, uFPLight%uHalf;", i);
        line("POW     rTmp0.z, rTmp0.z, uFPSpecular.w;");
    }
    AccumulateLight(line, l, i, 7 + 3 * i, l.bSpecular);
}

// Point light j after the directional lights: diffuse ones have a normal term (and a specular
// one), plain ones contribute their falloff alone.
void WritePointLight(Writer& line, const Layout& l, u32 j, bool diffuse, bool clampedSquared) {
    // Point lights follow with two locals each, position and colour. After two directional lights,
    // point light 1 is number 3 and uses locals 13 and 14.
    const u32 light = l.iDirLights + j, local = 5 + 3 * l.iDirLights + 2 * j;
    const bool specular = diffuse && l.bSpecular;
    line("PARAM  uFPLight%uPos  = program.local[%u];", light, local);
    line("SUB rTmp4.xyz,   uFPLight%uPos, vEyePos;", light);
    line("DP3 rTmp4.w, rTmp4, rTmp4;");
    // The w component now holds 1 / distance. The direction below needs it in this form, and the
    // RCP further down turns it into the distance for the falloff.
    line("RSQ rTmp4.w, rTmp4.w;");
    if (diffuse) {
        line("MUL rTmp1, rTmp4, rTmp4.w;");
        line("DP3_SAT rTmp0.y, rEyeSpaceNormal, rTmp1;");
    }
    if (specular) {
        // The eye is the origin of this space, so the direction toward it is the negated
        // normalized position, and subtracting adds it.
        line("SUB rHalf.xyz, rTmp1, rNormalizedEyePos;");
        Normalize(line, "rHalf", "rHalf");
        line("DP3_SAT rTmp0.z, rEyeSpaceNormal, rHalf;");
        line("POW     rTmp0.z, rTmp0.z, uFPSpecular.w;");
    }
    line("RCP rTmp4.w, rTmp4.w;");
    if (clampedSquared) {
        // This falloff is (1 - d * w)^2 with the base held at uFPAlphaParams.z or above. Distance
        // 5 and w = 0.1 give 0.25 while that floor is below 0.5.
        line("MAD rTmp4.w, -rTmp4.w, uFPLight%uPos.w, uFPConstant1.w;", light);
        line("MAX rTmp4.w, rTmp4.w, uFPAlphaParams.z;");
        line("MUL rTmp4.w, rTmp4.w, rTmp4.w;");
    } else {
        // The other falloff is 1 - (d * w)^2 and reaches 0 at d = 1 / w. The same distance 5 and w
        // = 0.1 give 0.75, so it stays brighter for longer.
        line("MUL_SAT rTmp4.w, rTmp4.w, uFPLight%uPos.w;", light);
        line("MAD rTmp4.w, -rTmp4.w, rTmp4.w, uFPConstant1.w;");
    }
    if (diffuse) {
        line("MUL rTmp0.y, rTmp0.y, rTmp4.w;");
        if (specular) line("MUL rTmp0.z, rTmp0.z, rTmp4.w;");
    } else {
        // The falloff takes the place of the diffuse term, so the light reaches surfaces whatever
        // way they face.
        line("MOV rTmp0.y, rTmp4.w;");
        if (l.bSpecular) line("MOV rTmp0.z, rTmp4.w;");
    }
    AccumulateLight(line, l, light, local + 1, specular);
}

void WriteLights(Writer& line, const Layout& l, u32& unit) {
    line("TEMP   rTmp1;");
    line("TEMP   rTmp2;");
    if (l.bSpecular) line("PARAM  uFPSpecular  = program.local[3];");
    if (l.iPntLights + l.iPntLights2 > 0) line("TEMP   rTmp4;");
    if (l.bSpecularMap) {
        line("TEMP rSpecularMap;");
        // Sampled once ahead of the loops, and after the normal map has taken its unit; swapping
        // the two would swap their units.
        SampleMap(line, l, unit, "rSpecularMap", l.bSpecularMapBaseCoords);
    }
    // The light sum starts from the vertex colour if there is one, so that colour acts as light
    // already received.
    line(l.bVertexColor ? "MOV rTmp2.xyz, vColor;" : "MOV rTmp2.xyz, uFPAlphaParams.z;");
    for (u32 i = 0; i < l.iDirLights; ++i) WriteDirectionalLight(line, l, i);
    for (u32 j = 0; j < l.iPntLights; ++j) WritePointLight(line, l, j, true, j < l.iPntLightsFront);
    // Numbering goes on after the first point lights, which keeps both the parameter names and the
    // locals apart. The first iPntLights2Front plain lights use the clamped falloff, so the lights
    // must be supplied in that order.
    for (u32 k = 0; k < l.iPntLights2; ++k) WritePointLight(line, l, l.iPntLights + k, false, k < l.iPntLights2Front);
    if (l.bLightMap) line(l.bLightMapPreLit ? "ADD rTmp2.xyz, rTmp2, rLightMap;" : "MUL rTmp2.xyz, rTmp2, rLightMap;");
    // The summed light is capped at 1 before it scales the surface; WriteOutput doubles the
    // product afterwards.
    line("MIN     rTmp2.xyz, rTmp2, uFPConstant1.w;");
    line("MUL_SAT rOut0.xyz, rOut0, rTmp2;");
}

void WriteFresnelAndBurst(Writer& line, const Layout& l) {
    if (l.bFresnelColor) {
        line("PARAM uFPFresnel = program.local[4];");
        line("MUL rTmp0.x, rFresnelTerm.x, uFPFresnel.w;");
        // Comes after lighting so that the rim colour is not darkened by it. A term of 0.16 with a
        // uFPFresnel.w of 0.5 mixes in 8 percent.
        line("LRP rOut0.xyz, rTmp0.x, uFPFresnel, rOut0;");
    }
    if (l.iMode != kBurst) return;
    if (l.bBaseAlphaMask) {
        if (l.bSecondFade) line("MUL rOut0.w, rOut0.w, uFPEffectParams.x;");
        // rOut0.w is still the base texture's alpha here, which is why this has to run before
        // WriteAlpha.
        line("MAD_SAT rOut0.xyz, rOut0.w, rBurstMap, rOut0;");
    } else if (l.bSecondFade) {
        line("MAD_SAT rOut0.xyz, uFPEffectParams.x, rBurstMap, rOut0;");
    } else {
        line("ADD_SAT rOut0.xyz, rBurstMap, rOut0;");
    }
}

void WriteAlpha(Writer& line, const Layout& l) {
    // The texture's alpha counts only if neither flag is set: texture 0.5 and uFPAlphaParams.w 0.8
    // give 0.4, otherwise the result is 0.8 alone.
    if (!l.bMaterialAlpha && !l.bBaseAlphaMask) {
        line("MUL rOut0.w, rOut0.w, uFPAlphaParams.w;");
        // The inverse flag wins if both are set. It fades the edges toward 0.01, while the opacity
        // flag fades the facing parts toward it.
        if (l.bFresnelInverse)
            line("LRP rOut0.w, rFresnelTerm.x, uFPConstant1.z, rOut0.w;");
        else if (l.bFresnelOpacity)
            line("LRP rOut0.w, rFresnelTerm.x, rOut0.w, uFPConstant1.z;");
    } else if (l.bFresnelInverse) {
        line("LRP rOut0.w, rFresnelTerm.x, uFPConstant1.z, uFPAlphaParams.w;");
    } else if (l.bFresnelOpacity) {
        line("LRP rOut0.w, rFresnelTerm.x, uFPAlphaParams.w, uFPConstant1.z;");
    } else {
        line("MOV rOut0.w, uFPAlphaParams.w;");
    }
    // Applied last, so it scales the alpha of every case above, Fresnel included.
    if (l.bVertexAlpha) line("MUL rOut0.w, rOut0.w, vColor.w;");
}

void WriteOutput(Writer& line, const Layout& l) {
    if (l.iMode == kOverlay) {
        // The colour is doubled before the blend so that the overlay map keeps its own brightness;
        // the final alpha weighs the material against the map.
        line("MUL_SAT rOut0.xyz, rOut0, uFPConstant1.x;");
        line("LRP  rOut0.xyz, rOut0.w, rOut0, rOverlayMap;");
    } else {
        // Texture and light are each at most 1, so doubling lets a lit value of 0.5 reach full
        // brightness.
        line("MUL rOut0.xyz, rOut0, uFPConstant1.x;");
    }
    if (l.bDepthNormalPass && l.bShadowCasterPass) return;
    if (l.bNormalAsColor) {
        // Maps each component from -1..1 to 0..1, since a plain colour buffer cannot hold negative
        // values.
        line("MAD rEyeSpaceNormal, rEyeSpaceNormal, uFPConstant1.y, uFPConstant1.y;");
        line("MOV result.color,    rEyeSpaceNormal;");
    } else if (l.bDepthNormalPass) {
        line("MOV result.color[0], rOut0;");
        line("MAD rEyeSpaceNormal, rEyeSpaceNormal, uFPConstant1.y, uFPConstant1.y;");
        // A second output is legal only with the ARB_draw_buffers option, which WriteHeader emits
        // under the same flag.
        line("MOV result.color[1], rEyeSpaceNormal;");
    } else if (l.bShadowCasterPass) {
        line("PARAM uFPConstant2 = { 1.0, 255.0, 65025.0, 16581375.0 };");
        line("PARAM uFPConstant3 = { 0.003921568627451, 0.003921568627451, 0.003921568627451, 0.0 };");
        // Depth is spread over four channels for more precision than one offers. This maps z from
        // -1..1 to 0..1, and the alpha computed earlier is overwritten.
        line("MAD rOut0.z, vEyePos.z, uFPConstant1.y, uFPConstant1.y;");
        line("MUL rOut0, uFPConstant2, rOut0.z;");
        line("FRC rOut0, rOut0;");
        // Each channel loses the part that the next one stores, 1/255 of it; the last has no
        // successor and its factor is 0. Depth 0.5 gives 0.5 in all channels after FRC, then about
        // 0.498 in the first three.
        line("MUL rTmp0, rOut0.yzww, uFPConstant3;");
        line("SUB rOut0, rOut0, rTmp0;");
        line("MOV result.color, rOut0;");
    } else {
        line("MOV result.color, rOut0;");
    }
}

}  // namespace

void GFXFragmentProgramText::Generate(u64 id, String& text) {
    const Layout l(id);
    Writer line(text);
    WriteHeader(line, l);
    WriteEyeSpaceInputs(line, l);
    WriteCombine(line, l);
    // The counter goes by reference through the normal and light steps, so whoever binds the
    // textures must follow the same order: light map, material, normal map, specular map.
    u32 unit = l.iNextUnit;
    WriteEyeSpaceNormal(line, l, unit);
    // Plain point lights count too, so a program with only those still takes the lit path.
    if (l.iDirLights + l.iPntLights + l.iPntLights2 == 0)
        WriteUnlitColor(line, l);
    else
        WriteLights(line, l, unit);
    WriteFresnelAndBurst(line, l);
    WriteAlpha(line, l);
    WriteOutput(line, l);
    // The ARB grammar requires this as the last statement.
    line("END");
}

}  // namespace EngineCore
}  // namespace Velmora
