// The texture units of an OpenGL application: each unit's bound texture and enabled target, its
// environment and its texture's parameters where they differ from what was last sent, and the
// combiner, coordinate generation, texture matrix and level-of-detail bias where their bits are set.
#include <cstring>
#include <initializer_list>

#include "EngineCore/LowLevel/Graphics/GFXDevice/GFXDevice.h"
#include "EngineCore/LowLevel/Graphics/GFXDevice/GL/GLDriver.h"
#include "EngineCore/LowLevel/Graphics/Context/GFXDeviceContext.h"

namespace Velmora {
namespace EngineCore {

namespace {

// Walks the context's texture units and sends OpenGL what each one needs, translating the engine's
// codes through small lookup functions whose result 0 means "send nothing". Two tests decide what
// is sent: bindings, environment mode, constant colour and texture parameters are compared with
// the record in oSent, while combiner, coordinate generation, matrix and bias settings follow
// per-unit dirty bits that are cleared as they are read. Binding comes first for each unit,
// because the later texture calls act on whatever is bound to the active unit. The pass needs a
// device, and it ends with unit 0 active and a count of the units to visit next time.
typedef GFXDeviceContext Context;
typedef GFXSentState::Unit SentUnit;

// Both modulate codes give the same GL function; the caller tells them apart by setting the RGB
// scale to 2 for kOpModulate2x. The two callers test for 0 before sending.
GLenum CombineOperation(u32 code) {
    switch (code) {
        case Context::kOpModulate:
        case Context::kOpModulate2x:
            return GL_MODULATE;
        case Context::kOpAdd:
            return GL_ADD;
        case Context::kOpInterpolate:
            return GL_INTERPOLATE_ARB;
        case Context::kOpReplace:
            return GL_REPLACE;
        default:
            return 0;
    }
}

// kArgTexture reads the unit's own texture, while kArgTexture0 and kArgTexture1 name a fixed unit
// whichever unit is being set up.
GLenum CombineArgument(u32 code) {
    switch (code) {
        case Context::kArgPrimaryColor:
            return GL_PRIMARY_COLOR_ARB;
        case Context::kArgPrevious:
            return GL_PREVIOUS_ARB;
        case Context::kArgConstant:
            return GL_CONSTANT_ARB;
        case Context::kArgTexture:
            return GL_TEXTURE;
        case Context::kArgTexture0:
            return GL_TEXTURE0;
        case Context::kArgTexture1:
            return GL_TEXTURE1;
        default:
            return 0;
    }
}

// A mode the device lacks falls back to one from core GL, so a known code still yields a value:
// mirrored repeat becomes plain repeat, and both edge and border clamping become GL_CLAMP.
GLenum WrapMode(u32 code, const GFXDeviceCaps& caps) {
    switch (code) {
        case Context::kWrapRepeat:
            return GL_REPEAT;
        case Context::kWrapMirroredRepeat:
            return caps.bMirroredRepeat ? GL_MIRRORED_REPEAT_ARB : GL_REPEAT;
        case Context::kWrapClampToEdge:
            return caps.bEdgeClamping ? GL_CLAMP_TO_EDGE : GL_CLAMP;
        case Context::kWrapClampToBorder:
            return caps.bBorderClamping ? GL_CLAMP_TO_BORDER_ARB : GL_CLAMP;
        default:
            return 0;
    }
}

// Rectangle textures cannot repeat: GL refuses the repeating modes for them (leaving the texture's
// earlier mode, which the sent state would no longer match), so they clamp to their edge instead.
u32 TargetWrap(u32 code, GLenum target) {
    const bool repeats = code == Context::kWrapRepeat || code == Context::kWrapMirroredRepeat;
    return target == GL_TEXTURE_RECTANGLE_ARB && repeats ? u32(Context::kWrapClampToEdge) : code;
}

// Without mipmaps a mipmapped filter must not reach GL, since a texture lacking its smaller levels
// counts as incomplete and is not sampled. A code with a linear part then becomes GL_LINEAR, so
// kMinNearestMipmapLinear gives GL_LINEAR and only kMinNearestMipmapNearest drops to GL_NEAREST.
GLenum MinFilter(u32 code, bool mipmaps) {
    switch (code) {
        case Context::kMinNearest:
            return GL_NEAREST;
        case Context::kMinNearestMipmapNearest:
            return mipmaps ? GL_NEAREST_MIPMAP_NEAREST : GL_NEAREST;
        case Context::kMinNearestMipmapLinear:
            return mipmaps ? GL_NEAREST_MIPMAP_LINEAR : GL_LINEAR;
        case Context::kMinLinear:
            return GL_LINEAR;
        case Context::kMinLinearMipmapNearest:
            return mipmaps ? GL_LINEAR_MIPMAP_NEAREST : GL_LINEAR;
        case Context::kMinLinearMipmapLinear:
            return mipmaps ? GL_LINEAR_MIPMAP_LINEAR : GL_LINEAR;
        default:
            return 0;
    }
}

GLenum MagFilter(u32 code) {
    switch (code) {
        case Context::kMagNearest:
            return GL_NEAREST;
        case Context::kMagLinear:
            return GL_LINEAR;
        default:
            return 0;
    }
}

// Tests and clears a unit's dirty bit.
bool TakeBit(Context::TextureUnit& unit, u32 bit) {
    // Reading the bit uses it up. Callers that put this call first in an && therefore clear the
    // bit even when the code that follows turns out to be unknown.
    const u32 mask = 1u << bit;
    const bool dirty = (unit.iUnitDirty & mask) != 0;
    unit.iUnitDirty &= ~mask;
    return dirty;
}


}  // namespace

void GFXDeviceContext::ApplyTextureUnits_GL() {
    const GFXDeviceCaps& caps = pDevice->oCaps;
    const State& s = oDesired;
    const bool multitexturing = caps.bMultitexturing && glDriver.glActiveTextureARB;
    u32 unitCount = iTextureUnitsToApply;
    // The constant colour is one value for the context, but GL keeps an environment colour per
    // unit. A change therefore widens the pass to all usable units: with one unit waiting and four
    // available, the loop visits four. A fragment program replaces the texture environment, so no
    // widening is needed then.
    if (IsDirty(kBitTextureConstant) && caps.bTextureEnvCombine && !pFragmentProgram) {
        unitCount = caps.iMaxTextureUnits < kTextureUnitCount ? caps.iMaxTextureUnits : kTextureUnitCount;
        iTextureUnitsToApply = unitCount;
    }
    if (unitCount > kTextureUnitCount) unitCount = kTextureUnitCount;
    const bool mipmaps = caps.bMipmapGeneration != 0;
    // One past the highest unit that must be looked at again, or 0 for none.
    u32 pendingUnits = 0;
    for (u32 u = 0; u < unitCount; ++u) {
        TextureUnit& unit = aTextureUnits[u];
        SentUnit& sent = oSent.aUnits[u];
        // The flags are tested in a fixed order, so rectangle wins over 3D, 3D over cube map, and
        // a unit with none of them is 2D.
        const GLenum target = (unit.iTargetFlags & TextureUnit::kTargetRectangle) ? GL_TEXTURE_RECTANGLE_ARB
                              : (unit.iTargetFlags & TextureUnit::kTarget3D)      ? GL_TEXTURE_3D
                              : (unit.iTargetFlags & TextureUnit::kTargetCubeMap) ? GL_TEXTURE_CUBE_MAP
                                                                                  : GL_TEXTURE_2D;
        // The unit is made active before its first call only.
        const auto select = [&] {
            // The work below calls this before sending anything for the unit; a call added without
            // it would change whichever unit was active before.
            if (!multitexturing || oSent.iActiveUnit == u) return;
            glDriver.glActiveTextureARB(GL_TEXTURE0 + u);
            oSent.iActiveUnit = u;
        };
        // Names are held per context, and a null array counts the same as a name of 0: no texture.
        const u32 name = unit.pTextureNames ? unit.pTextureNames[iContextIndex] : 0;
        // The target is compared as well as the name because each GL target has its own binding.
        // The remembered parameters described the texture bound before, so they cannot be compared
        // against the new one.
        if (sent.eTarget != target || sent.iName != name) {
            select();
            glDriver.glBindTexture(target, name);
            sent.eTarget = target;
            sent.iName = name;
            sent.ForgetParameters();
        }
        const u32 enabledTarget = name ? target : 0;
        // GL samples the highest-ranking enabled target, cube map before 3D before 2D, so a target
        // left on could hide the wanted one. All are turned off before one is turned on, and the
        // capability tests keep enums unknown to the driver from raising errors.
        if (sent.eEnabledTarget != enabledTarget) {
            select();
            glDriver.glDisable(GL_TEXTURE_2D);
            if (caps.bRectangleTextures) glDriver.glDisable(GL_TEXTURE_RECTANGLE_ARB);
            if (caps.bVolumeTextures) glDriver.glDisable(GL_TEXTURE_3D);
            if (caps.bCubeMaps) glDriver.glDisable(GL_TEXTURE_CUBE_MAP);
            if (name) glDriver.glEnable(target);
            sent.eEnabledTarget = enabledTarget;
        }
        // The dirty bits are left untouched here so that the settings are still sent once a name
        // exists. If unit 2 is the last such unit, pendingUnits becomes 3 and the next pass covers
        // units 0 to 2.
        if (name == 0) {
            // Examined again at the next application, when the texture may have its name.
            if (unit.pTextureNames && unit.iUnitDirty) pendingUnits = u + 1;
            continue;
        }
        if (TakeBit(unit, TextureUnit::kBitTextureMatrix)) {
            // The texture matrix belongs to the active unit, so the unit is selected before the
            // matrix is loaded. The mode stays at GL_TEXTURE afterwards, and SetMatrixMode_GL
            // records that.
            select();
            SetMatrixMode_GL(GL_TEXTURE);
            if (unit.bTextureMatrix)
                glDriver.glLoadMatrixf(unit.mTexture.m);
            else
                glDriver.glLoadIdentity();
        }
        // With a fragment program the combiner bits are not taken, so they remain set for a later
        // visit without one.
        if (!pFragmentProgram) {
            const GLenum mode = caps.bTextureEnvCombine ? GL_COMBINE_ARB : GL_MODULATE;
            if (sent.eEnvMode != mode) {
                select();
                glDriver.glTexEnvi(GL_TEXTURE_ENV, GL_TEXTURE_ENV_MODE, static_cast<GLint>(mode));
                sent.eEnvMode = mode;
            }
            if (caps.bTextureEnvCombine) {
                // bEnvColor tells whether the recorded colour is valid at all; until it is, the
                // colour is sent even if it happens to match.
                if (!sent.bEnvColor || sent.cEnvColor != s.cTextureConstant) {
                    const GFXColor c = s.cTextureConstant;
                    const float constant[4] = {c.GetRed() / 255.0f, c.GetGreen() / 255.0f, c.GetBlue() / 255.0f,
                                               c.GetAlpha() / 255.0f};
                    select();
                    glDriver.glTexEnvfv(GL_TEXTURE_ENV, GL_TEXTURE_ENV_COLOR, constant);
                    sent.cEnvColor = c;
                    sent.bEnvColor = true;
                }
                if (TakeBit(unit, TextureUnit::kBitColorOp) && CombineOperation(unit.eColorOp)) {
                    select();
                    glDriver.glTexEnvi(GL_TEXTURE_ENV, GL_COMBINE_RGB_ARB, CombineOperation(unit.eColorOp));
                    // The scale is sent with every operation, since a 2 left from kOpModulate2x
                    // would brighten the next one. With 2, inputs of 0.5 and 0.5 give 0.5 instead
                    // of 0.25.
                    glDriver.glTexEnvi(GL_TEXTURE_ENV, GL_RGB_SCALE_ARB, unit.eColorOp == kOpModulate2x ? 2 : 1);
                }
                const GLenum colorSources[3] = {GL_SOURCE0_RGB_ARB, GL_SOURCE1_RGB_ARB, GL_SOURCE2_RGB_ARB};
                const GLenum alphaSources[3] = {GL_SOURCE0_ALPHA_ARB, GL_SOURCE1_ALPHA_ARB, GL_SOURCE2_ALPHA_ARB};
                const u32 colorArgs[3] = {unit.eColorArg0, unit.eColorArg1, unit.eColorArg2};
                const u32 alphaArgs[3] = {unit.eAlphaArg0, unit.eAlphaArg1, unit.eAlphaArg2};
                for (u32 a = 0; a < 3; ++a) {
                    // Adding a to the bit number relies on the three argument bits being
                    // consecutive, in the same order as the arrays above; the alpha loop does too.
                    if (TakeBit(unit, TextureUnit::kBitColorArg0 + a) && CombineArgument(colorArgs[a])) {
                        select();
                        glDriver.glTexEnvi(GL_TEXTURE_ENV, colorSources[a], CombineArgument(colorArgs[a]));
                    }
                }
                if (TakeBit(unit, TextureUnit::kBitAlphaOp) &&
                    (unit.eAlphaOp == kOpModulate || unit.eAlphaOp == kOpAdd || unit.eAlphaOp == kOpReplace)) {
                    select();
                    glDriver.glTexEnvi(GL_TEXTURE_ENV, GL_COMBINE_ALPHA_ARB, CombineOperation(unit.eAlphaOp));
                }
                for (u32 a = 0; a < 3; ++a) {
                    if (TakeBit(unit, TextureUnit::kBitAlphaArg0 + a) && CombineArgument(alphaArgs[a])) {
                        select();
                        glDriver.glTexEnvi(GL_TEXTURE_ENV, alphaSources[a], CombineArgument(alphaArgs[a]));
                    }
                }
            }
        }
        if (TakeBit(unit, TextureUnit::kBitTexGen)) {
            const GLenum coordinates[4] = {GL_S, GL_T, GL_R, GL_Q};
            const GLenum generators[4] = {GL_TEXTURE_GEN_S, GL_TEXTURE_GEN_T, GL_TEXTURE_GEN_R, GL_TEXTURE_GEN_Q};
            select();
            switch (unit.eTexGen) {
                case kTexGenNone:
                    for (const GLenum generator : generators) glDriver.glDisable(generator);
                    break;
                case kTexGenSphereMap:
                case kTexGenObjectLinear:
                    // These modes generate S and T only. R and Q are switched off afterwards
                    // because an earlier eye-linear setup turns on all four.
                    for (u32 c = 0; c < 2; ++c) {
                        glDriver.glEnable(generators[c]);
                        if (unit.eTexGen == kTexGenSphereMap) {
                            glDriver.glTexGeni(coordinates[c], GL_TEXTURE_GEN_MODE, GL_SPHERE_MAP);
                        } else {
                            glDriver.glTexGeni(coordinates[c], GL_TEXTURE_GEN_MODE, GL_OBJECT_LINEAR);
                            glDriver.glTexGenfv(coordinates[c], GL_OBJECT_PLANE, unit.aTexGenPlanes[c]);
                        }
                    }
                    glDriver.glDisable(GL_TEXTURE_GEN_R);
                    glDriver.glDisable(GL_TEXTURE_GEN_Q);
                    break;
                case kTexGenEyeLinear:
                    for (u32 c = 0; c < 4; ++c) {
                        glDriver.glEnable(generators[c]);
                        glDriver.glTexGeni(coordinates[c], GL_TEXTURE_GEN_MODE, GL_EYE_LINEAR);
                        // GL transforms an eye plane by the inverse of the model-view matrix
                        // current at this call, so moving it relative to the model-view load
                        // changes the generated coordinates.
                        glDriver.glTexGenfv(coordinates[c], GL_EYE_PLANE, unit.aTexGenPlanes[c]);
                    }
                    break;
                default:
                    break;
            }
        }

        // Parameters belong to the texture object: the units that bind the same texture learn them.
        // A code outside its vocabulary sends nothing.
        const GLenum wrapS = WrapMode(TargetWrap(unit.eWrapU, target), caps);
        // The target's restriction is applied before translation, so the value compared and
        // recorded below is the one actually sent: repeat on a rectangle texture is recorded as a
        // clamp.
        const GLenum wrapT = WrapMode(TargetWrap(unit.eWrapV, target), caps);
        const GLenum minFilter = MinFilter(unit.eMinFilter, mipmaps);
        const GLenum magFilter = MagFilter(unit.eMagFilter);
        // The position in this table is also the index into sent.aParameters, so its order must
        // match the record's. Depth comparison has the next slot, kDepthCompare, and is handled
        // separately because it takes several calls.
        const struct {
            bool bApplies;
            GLenum eName;
            GLint iValue;
        } parameters[GFXSentState::kDepthCompare] = {
            {wrapS != 0, GL_TEXTURE_WRAP_S, static_cast<GLint>(wrapS)},
            {wrapT != 0, GL_TEXTURE_WRAP_T, static_cast<GLint>(wrapT)},
            {minFilter != 0, GL_TEXTURE_MIN_FILTER, static_cast<GLint>(minFilter)},
            {magFilter != 0, GL_TEXTURE_MAG_FILTER, static_cast<GLint>(magFilter)},
            {caps.bAnisotropicFiltering != 0, GL_TEXTURE_MAX_ANISOTROPY_EXT, static_cast<GLint>(unit.iMaxAnisotropy)}};
        bool parametersSent = false;
        for (u32 p = 0; p < GFXSentState::kDepthCompare; ++p) {
            const GLint value = parameters[p].iValue;
            if (!parameters[p].bApplies || sent.aParameters[p] == static_cast<u32>(value)) continue;
            select();
            glDriver.glTexParameteri(target, parameters[p].eName, value);
            sent.aParameters[p] = static_cast<u32>(value);
            parametersSent = true;
        }
        // The comparison above has already settled these settings, so their bits are only cleared.
        // Left set, they would keep the unit pending whenever its texture had no name.
        for (const u32 bit : {TextureUnit::kBitWrapU, TextureUnit::kBitWrapV, TextureUnit::kBitMinFilter,
                              TextureUnit::kBitMagFilter, TextureUnit::kBitMaxAnisotropy})
            TakeBit(unit, bit);
        // The bias is state of the unit, not of the texture, so it follows its dirty bit and has
        // no slot in the parameter record. Without the capability the bit is not taken.
        if (caps.bMipmapBias && TakeBit(unit, TextureUnit::kBitLodBias)) {
            select();
            glDriver.glTexEnvf(GL_TEXTURE_FILTER_CONTROL_EXT, GL_TEXTURE_LOD_BIAS_EXT, unit.fLodBias);
        }
        if (caps.bDepthTextures) {
            TakeBit(unit, TextureUnit::kBitDepthCompare);
            const u32 compare = unit.bDepthCompare ? 1u : 0u;
            if (sent.aParameters[GFXSentState::kDepthCompare] != compare) {
                select();
                // With comparison on, a lookup gives 1 where the R coordinate is at most the
                // stored depth, as for 0.4 against 0.5, and intensity mode copies that result to
                // all four channels. Turning it off needs only the compare mode.
                if (unit.bDepthCompare) {
                    glDriver.glTexParameteri(target, GL_TEXTURE_COMPARE_MODE_ARB, GL_COMPARE_R_TO_TEXTURE_ARB);
                    glDriver.glTexParameteri(target, GL_TEXTURE_COMPARE_FUNC_ARB, GL_LEQUAL);
                    glDriver.glTexParameteri(target, GL_DEPTH_TEXTURE_MODE_ARB, GL_INTENSITY);
                } else {
                    glDriver.glTexParameteri(target, GL_TEXTURE_COMPARE_MODE_ARB, GL_NONE);
                }
                sent.aParameters[GFXSentState::kDepthCompare] = compare;
                parametersSent = true;
            }
        }
        if (parametersSent) {
            // If units 0 and 3 bind the same texture, what unit 0 sent also replaces unit 3's
            // record. Unit 3 then compares its own settings with the real state of the shared
            // object, and sends again where they differ.
            for (SentUnit& other : oSent.aUnits) {
                if (&other != &sent && other.eTarget == target && other.iName == name)
                    std::memcpy(other.aParameters, sent.aParameters, sizeof(sent.aParameters));
            }
        }
    }
    // Later calls that do not select a unit then act on unit 0.
    if (multitexturing && oSent.iActiveUnit != 0) {
        glDriver.glActiveTextureARB(GL_TEXTURE0);
        oSent.iActiveUnit = 0;
    }
    // Units that were completed drop out of the next pass unless they lie below a pending one.
    iTextureUnitsToApply = pendingUnits;
}

}  // namespace EngineCore
}  // namespace Velmora
