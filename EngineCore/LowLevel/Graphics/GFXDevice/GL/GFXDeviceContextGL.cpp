// The OpenGL half of the device context: switching the current GL context, clearing, flushing,
// presenting, and turning the cached state into GL calls, only what changed where it is tracked.
#include <initializer_list>

#include "EngineCore/LowLevel/Graphics/GFXDevice/GFXDevice.h"
#include "EngineCore/LowLevel/Graphics/GFXDevice/GL/GLDriver.h"
#include "EngineCore/LowLevel/Graphics/Context/GFXDeviceContext.h"
#include "Platform/Linux/LinuxGL.h"

namespace Velmora {
namespace EngineCore {

namespace {

typedef GFXDeviceContext Context;

// A code outside a field's vocabulary maps to 0: nothing is issued for it.
GLenum BlendSource(u32 code) {
    switch (code) {
        case Context::kBlendZero:
            return GL_ZERO;
        case Context::kBlendOne:
            return GL_ONE;
        case Context::kBlendDstColor:
            return GL_DST_COLOR;
        case Context::kBlendSrcAlpha:
            return GL_SRC_ALPHA;
        case Context::kBlendInvSrcAlpha:
            return GL_ONE_MINUS_SRC_ALPHA;
        case Context::kBlendSrcColor:
        case Context::kBlendInvSrcColor:
            return GL_ONE;
        default:
            return 0;
    }
}

GLenum BlendDestination(u32 code) {
    switch (code) {
        case Context::kBlendOne:
            return GL_ONE;
        case Context::kBlendSrcColor:
            return GL_SRC_COLOR;
        case Context::kBlendSrcAlpha:
            return GL_SRC_ALPHA;
        case Context::kBlendInvSrcAlpha:
            return GL_ONE_MINUS_SRC_ALPHA;
        case Context::kBlendInvSrcColor:
            return GL_ONE_MINUS_SRC_COLOR;
        case Context::kBlendZero:
        case Context::kBlendDstColor:
            return GL_ZERO;
        default:
            return 0;
    }
}

// Blend factors are GL_ZERO (0) legitimately: a separate flag says whether the code was known.
bool IsBlendCode(u32 code) {
    return code == Context::kBlendZero || code == Context::kBlendOne || code == Context::kBlendSrcColor ||
           code == Context::kBlendDstColor || code == Context::kBlendSrcAlpha || code == Context::kBlendInvSrcAlpha ||
           code == Context::kBlendInvSrcColor;
}

GLenum CompareFunction(u32 code) {
    switch (code) {
        case Context::kCompareLess:
            return GL_LESS;
        case Context::kCompareLessEqual:
            return GL_LEQUAL;
        case Context::kCompareGreater:
            return GL_GREATER;
        case Context::kCompareGreaterEqual:
            return GL_GEQUAL;
        case Context::kCompareNever:
            return GL_NEVER;
        case Context::kCompareAlways:
            return GL_ALWAYS;
        case Context::kCompareEqual:
            return GL_EQUAL;
        case Context::kCompareNotEqual:
            return GL_NOTEQUAL;
        default:
            return 0;
    }
}

GLenum StencilOperation(u32 code) {
    switch (code) {
        case Context::kStencilKeep:
            return GL_KEEP;
        case Context::kStencilZero:
            return GL_ZERO;
        case Context::kStencilReplace:
            return GL_REPLACE;
        case Context::kStencilIncrement:
            return GL_INCR;
        case Context::kStencilDecrement:
            return GL_DECR;
        case Context::kStencilInvert:
            return GL_INVERT;
        default:
            return 0xFFFFFFFFu;
    }
}

void SetCapability(GLenum capability, u32 enabled) {
    if (enabled)
        glDriver.glEnable(capability);
    else
        glDriver.glDisable(capability);
}

void ColorToFloats(GFXColor color, float alpha, float (&out)[4]) {
    out[0] = color.GetRed() / 255.0f;
    out[1] = color.GetGreen() / 255.0f;
    out[2] = color.GetBlue() / 255.0f;
    out[3] = alpha;
}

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
    const u32 mask = 1u << bit;
    const bool dirty = (unit.iUnitDirty & mask) != 0;
    unit.iUnitDirty &= ~mask;
    return dirty;
}

}  // namespace

bool GFXDeviceContext::SetCurrent_GL(GFXDeviceContext* context, bool reset) {
    GFXDeviceContext* previous = __pCurrentGFXDeviceContext;
    if (context == previous) return true;
    if (previous && reset) {
        previous->Reset();
        previous->ApplyChanges();
        previous->Flush(false);
    }
    __pCurrentGFXDeviceContext = context;
    if (!context) {
        Platform::Linux::MakeGLContextCurrent(nullptr);
        return true;
    }
    if (!Platform::Linux::MakeGLContextCurrent(context->pActiveGLContext)) return false;
    if (reset) {
        context->Reset();
        context->ApplyChanges();
    }
    return true;
}

void GFXDeviceContext::Flush(bool finish) {
    if (eDeviceDriver != kDriverGL) return;
    if (finish)
        glDriver.glFinish();
    else
        glDriver.glFlush();
}

void GFXDeviceContext::Swap() {
    if (eDeviceDriver == kDriverGL && pActiveGLContext) Platform::Linux::SwapGLContext(pActiveGLContext);
}

void GFXDeviceContext::Clear_GL(bool color, bool depth, bool stencil, GFXColor clearColor, bool red, bool green,
                                bool blue, bool alpha) {
    const State& s = oDesired;
    if (s.iViewportWidth != 0 && s.iViewportHeight != 0) {
        for (const StateBit bit : {kBitViewportX, kBitViewportY, kBitViewportWidth, kBitViewportHeight, kBitScissorX,
                                   kBitScissorY, kBitScissorWidth, kBitScissorHeight})
            aDirtyMask[bit >> 5] &= ~(1u << (bit & 31));
        glDriver.glViewport(s.iViewportX, s.iViewportY, s.iViewportWidth, s.iViewportHeight);
        glDriver.glScissor(s.iScissorX, s.iScissorY, s.iScissorWidth, s.iScissorHeight);
        glDriver.glEnable(GL_SCISSOR_TEST);
    }
    glDriver.glPushAttrib(GL_COLOR_BUFFER_BIT | GL_DEPTH_BUFFER_BIT);
    glDriver.glColorMask(color && red, color && green, color && blue, color && alpha);
    glDriver.glDepthMask(depth);
    glDriver.glStencilMask(stencil ? 0xFFFFFFFFu : 0u);
    glDriver.glClearColor(clearColor.GetRed() / 255.0f, clearColor.GetGreen() / 255.0f, clearColor.GetBlue() / 255.0f,
                          clearColor.GetAlpha() / 255.0f);
    glDriver.glClearDepth(1.0);
    glDriver.glClearStencil(0);
    glDriver.glClear((color ? GL_COLOR_BUFFER_BIT : 0) | (depth ? GL_DEPTH_BUFFER_BIT : 0) |
                     (stencil ? GL_STENCIL_BUFFER_BIT : 0));
    glDriver.glPopAttrib();
}

void GFXDeviceContext::ApplyChanges_GL() {
    if (!pDevice) return;
    const GFXDeviceCaps& caps = pDevice->oCaps;
    const State& s = oDesired;
    const auto dirty = [this](StateBit bit) { return IsDirty(bit); };

    glDriver.glMatrixMode(GL_PROJECTION);
    glDriver.glLoadMatrixf(mProjection.m);
    glDriver.glMatrixMode(GL_MODELVIEW);
    glDriver.glLoadMatrixf(mView.m);
    glDriver.glMultMatrixf(mModel.m);

    if (s.iViewportWidth != 0 && s.iViewportHeight != 0) {
        if (dirty(kBitViewportX) || dirty(kBitViewportY) || dirty(kBitViewportWidth) || dirty(kBitViewportHeight))
            glDriver.glViewport(s.iViewportX, s.iViewportY, s.iViewportWidth, s.iViewportHeight);
        if (dirty(kBitScissorX) || dirty(kBitScissorY) || dirty(kBitScissorWidth) || dirty(kBitScissorHeight)) {
            glDriver.glScissor(s.iScissorX, s.iScissorY, s.iScissorWidth, s.iScissorHeight);
            glDriver.glEnable(GL_SCISSOR_TEST);
        }
    }

    if (dirty(kBitBlend)) SetCapability(GL_BLEND, s.bBlend);
    if (dirty(kBitBlendSrc) || dirty(kBitBlendDst) || dirty(kBitSeparateAlphaBlend) || dirty(kBitAlphaBlendSrc) ||
        dirty(kBitAlphaBlendDst)) {
        if (s.bSeparateAlphaBlend) {
            if (IsBlendCode(s.eBlendSrc) && IsBlendCode(s.eBlendDst) && IsBlendCode(s.eAlphaBlendSrc) &&
                IsBlendCode(s.eAlphaBlendDst) && glDriver.glBlendFuncSeparateEXT)
                glDriver.glBlendFuncSeparateEXT(BlendSource(s.eBlendSrc), BlendDestination(s.eBlendDst),
                                                BlendSource(s.eAlphaBlendSrc), BlendDestination(s.eAlphaBlendDst));
        } else if (IsBlendCode(s.eBlendSrc) && IsBlendCode(s.eBlendDst)) {
            glDriver.glBlendFunc(BlendSource(s.eBlendSrc), BlendDestination(s.eBlendDst));
        }
    }

    if (dirty(kBitAlphaTestEnabled)) SetCapability(GL_ALPHA_TEST, s.bAlphaTestEnabled);
    if ((dirty(kBitAlphaFunc) || dirty(kBitAlphaRef)) &&
        (s.eAlphaFunc == kCompareGreater || s.eAlphaFunc == kCompareLessEqual))
        glDriver.glAlphaFunc(CompareFunction(s.eAlphaFunc), s.fAlphaRef);

    if (dirty(kBitColorMaterial)) SetCapability(GL_COLOR_MATERIAL, s.bColorMaterial);
    if (dirty(kBitColorWriteMask))
        glDriver.glColorMask((s.iColorWriteMask & 1u) != 0, (s.iColorWriteMask & 2u) != 0,
                             (s.iColorWriteMask & 4u) != 0, (s.iColorWriteMask & 8u) != 0);
    if (dirty(kBitCullFace)) SetCapability(GL_CULL_FACE, s.bCullFace);
    if (dirty(kBitCullMode)) {
        if (s.eCullMode == kCullBack)
            glDriver.glCullFace(GL_BACK);
        else if (s.eCullMode == kCullFront)
            glDriver.glCullFace(GL_FRONT);
    }
    if (dirty(kBitDepthTest)) SetCapability(GL_DEPTH_TEST, s.bDepthTest);
    if (dirty(kBitDepthFunc) && (s.eDepthFunc == kCompareLessEqual || s.eDepthFunc == kCompareGreater ||
                                 s.eDepthFunc == kCompareNever || s.eDepthFunc == kCompareAlways))
        glDriver.glDepthFunc(CompareFunction(s.eDepthFunc));
    if (dirty(kBitDepthWrite)) glDriver.glDepthMask(s.bDepthWrite ? GL_TRUE : GL_FALSE);

    if (dirty(kBitFogEnabled)) SetCapability(GL_FOG, s.bFogEnabled);
    if (dirty(kBitFogDensity)) glDriver.glFogf(GL_FOG_DENSITY, s.fFogDensity);
    if (dirty(kBitFogColor)) {
        float color[4];
        ColorToFloats(s.cFogColor, 1.0f, color);
        glDriver.glFogfv(GL_FOG_COLOR, color);
    }

    if (dirty(kBitLighting)) SetCapability(GL_LIGHTING, s.bLighting);
    if (dirty(kBitNormalize)) SetCapability(GL_NORMALIZE, s.bNormalize);
    if (dirty(kBitStencilTest)) SetCapability(GL_STENCIL_TEST, s.bStencilTest);
    if (dirty(kBitStencilWriteMask)) glDriver.glStencilMask(s.iStencilWriteMask);
    if ((dirty(kBitStencilFunc) || dirty(kBitStencilRef) || dirty(kBitStencilReadMask)) &&
        CompareFunction(s.eStencilFunc) != 0)
        glDriver.glStencilFunc(CompareFunction(s.eStencilFunc), s.iStencilRef, s.iStencilReadMask);
    if (dirty(kBitStencilFail) || dirty(kBitStencilPass) || dirty(kBitStencilDepthFail)) {
        const GLenum fail = StencilOperation(s.eStencilFail);
        const GLenum depthFail = StencilOperation(s.eStencilDepthFail);
        const GLenum pass = StencilOperation(s.eStencilPass);
        if (fail != 0xFFFFFFFFu && depthFail != 0xFFFFFFFFu && pass != 0xFFFFFFFFu)
            glDriver.glStencilOp(fail, depthFail, pass);
    }

    if (dirty(kBitPolygonOffset)) {
        SetCapability(GL_POLYGON_OFFSET_LINE, s.bPolygonOffset);
        SetCapability(GL_POLYGON_OFFSET_FILL, s.bPolygonOffset);
        SetCapability(GL_POLYGON_OFFSET_POINT, s.bPolygonOffset);
    }
    if (dirty(kBitPolygonOffsetValue) || dirty(kBitPolygonOffsetSlope))
        glDriver.glPolygonOffset(s.bPolygonOffsetSlope ? s.fPolygonOffset : 0.0f, s.fPolygonOffset);

    if (dirty(kBitLineWidth)) glDriver.glLineWidth(s.fLineWidth);
    if (dirty(kBitLineSmooth)) SetCapability(GL_LINE_SMOOTH, s.bLineSmooth);
    if (dirty(kBitShadeModel)) {
        if (s.eShadeModel == kShadeSmooth)
            glDriver.glShadeModel(GL_SMOOTH);
        else if (s.eShadeModel == kShadeFlat)
            glDriver.glShadeModel(GL_FLAT);
    }
    if (dirty(kBitFillMode)) {
        const GLenum mode = s.eFillMode == kFillSolid    ? GL_FILL
                            : s.eFillMode == kFillLines  ? GL_LINE
                            : s.eFillMode == kFillPoints ? GL_POINT
                                                         : 0;
        if (mode) glDriver.glPolygonMode(GL_FRONT_AND_BACK, mode);
    }

    glDriver.glColor4ub(s.cCurrentColor.GetRed(), s.cCurrentColor.GetGreen(), s.cCurrentColor.GetBlue(),
                        s.cCurrentColor.GetAlpha());

    float values[4];
    if (dirty(kBitEmissive)) {
        ColorToFloats(s.cEmissive, s.cEmissive.GetAlpha() / 255.0f, values);
        glDriver.glMaterialfv(GL_FRONT_AND_BACK, GL_EMISSION, values);
    }
    ColorToFloats(s.cAmbient, 0.0f, values);
    glDriver.glMaterialfv(GL_FRONT_AND_BACK, GL_AMBIENT, values);
    const float white[4] = {1.0f, 1.0f, 1.0f, 1.0f};
    glDriver.glMaterialfv(GL_FRONT_AND_BACK, GL_DIFFUSE, white);
    if (dirty(kBitSpecular)) {
        ColorToFloats(s.cSpecular, 0.0f, values);
        glDriver.glMaterialfv(GL_FRONT_AND_BACK, GL_SPECULAR, values);
    }
    if (dirty(kBitShininess)) glDriver.glMateriali(GL_FRONT_AND_BACK, GL_SHININESS, s.iShininess);

    if (s.bLighting) {
        static const float one[4] = {1.0f, 1.0f, 1.0f, 0.0f};
        static const float none[4] = {0.0f, 0.0f, 0.0f, 0.0f};
        glDriver.glLightModeli(GL_LIGHT_MODEL_LOCAL_VIEWER, 0);
        glDriver.glLightModelfv(GL_LIGHT_MODEL_AMBIENT, one);
        u32 limit = caps.iMaxHardwareLights < 8 ? caps.iMaxHardwareLights : 8;
        u32 light = 0;
        const auto setLight = [&](GFXColor color, float alpha, const float(&position)[4], float attenuation) {
            const GLenum name = GL_LIGHT0 + light;
            glDriver.glEnable(name);
            const float diffuse[4] = {color.GetRed() / 255.0f * (s.cDiffuse.GetRed() / 255.0f),
                                      color.GetGreen() / 255.0f * (s.cDiffuse.GetGreen() / 255.0f),
                                      color.GetBlue() / 255.0f * (s.cDiffuse.GetBlue() / 255.0f), alpha};
            glDriver.glLightfv(name, GL_DIFFUSE, diffuse);
            glDriver.glLightfv(name, GL_POSITION, position);
            if (!pVertexProgram) {
                glDriver.glLightfv(name, GL_AMBIENT, none);
                glDriver.glLightfv(name, GL_SPECULAR, one);
                glDriver.glLightf(name, GL_CONSTANT_ATTENUATION, 1.0f);
                glDriver.glLightf(name, GL_LINEAR_ATTENUATION, attenuation);
                glDriver.glLightf(name, GL_QUADRATIC_ATTENUATION, attenuation);
            }
            ++light;
        };
        for (u32 i = 0; i < aDirLights.GetCount() && light < limit; ++i) {
            const DirLight& dir = aDirLights[i];
            const float position[4] = {dir.vDirection.x, dir.vDirection.y, dir.vDirection.z, 0.0f};
            setLight(dir.cColor, 0.0f, position, 0.0f);
        }
        for (u32 i = 0; i < aPntLights.GetCount() && light < limit; ++i) {
            const PntLight& point = aPntLights[i];
            const float position[4] = {point.vPosition.x, point.vPosition.y, point.vPosition.z, 1.0f};
            setLight(point.cColor, point.fAttenuation, position, point.fAttenuation);
        }
        for (; light < limit; ++light) glDriver.glDisable(GL_LIGHT0 + light);
    }

    const bool multitexturing = caps.bMultitexturing && glDriver.glActiveTextureARB;
    u32 unitCount = iTextureUnitsToApply;
    if (dirty(kBitTextureConstant) && caps.bTextureEnvCombine && !pFragmentProgram) {
        unitCount = caps.iMaxTextureUnits < kTextureUnitCount ? caps.iMaxTextureUnits : kTextureUnitCount;
        iTextureUnitsToApply = unitCount;
    }
    if (unitCount > kTextureUnitCount) unitCount = kTextureUnitCount;
    const bool mipmaps = caps.bMipmapGeneration != 0;
    u32 pendingUnits = 0;
    for (u32 u = 0; u < unitCount; ++u) {
        TextureUnit& unit = aTextureUnits[u];
        const GLenum target = (unit.iTargetFlags & TextureUnit::kTargetRectangle) ? GL_TEXTURE_RECTANGLE_ARB
                              : (unit.iTargetFlags & TextureUnit::kTarget3D)      ? GL_TEXTURE_3D
                              : (unit.iTargetFlags & TextureUnit::kTargetCubeMap) ? GL_TEXTURE_CUBE_MAP
                                                                                  : GL_TEXTURE_2D;
        if (multitexturing) glDriver.glActiveTextureARB(GL_TEXTURE0 + u);
        const u32 name = unit.pTextureNames ? unit.pTextureNames[iContextIndex] : 0;
        glDriver.glBindTexture(target, name);
        glDriver.glDisable(GL_TEXTURE_2D);
        if (caps.bRectangleTextures) glDriver.glDisable(GL_TEXTURE_RECTANGLE_ARB);
        if (caps.bVolumeTextures) glDriver.glDisable(GL_TEXTURE_3D);
        if (caps.bCubeMaps) glDriver.glDisable(GL_TEXTURE_CUBE_MAP);
        if (name == 0) {
            // Examined again at the next application, when the texture may have its name.
            if (unit.pTextureNames && unit.iUnitDirty) pendingUnits = u + 1;
            continue;
        }
        glDriver.glEnable(target);
        if (TakeBit(unit, TextureUnit::kBitTextureMatrix)) {
            glDriver.glMatrixMode(GL_TEXTURE);
            if (unit.bTextureMatrix)
                glDriver.glLoadMatrixf(unit.mTexture.m);
            else
                glDriver.glLoadIdentity();
        }
        if (!pFragmentProgram) {
            if (caps.bTextureEnvCombine) {
                glDriver.glTexEnvi(GL_TEXTURE_ENV, GL_TEXTURE_ENV_MODE, GL_COMBINE_ARB);
                float constant[4];
                ColorToFloats(s.cTextureConstant, s.cTextureConstant.GetAlpha() / 255.0f, constant);
                glDriver.glTexEnvfv(GL_TEXTURE_ENV, GL_TEXTURE_ENV_COLOR, constant);
                if (TakeBit(unit, TextureUnit::kBitColorOp) && CombineOperation(unit.eColorOp)) {
                    glDriver.glTexEnvi(GL_TEXTURE_ENV, GL_COMBINE_RGB_ARB, CombineOperation(unit.eColorOp));
                    glDriver.glTexEnvi(GL_TEXTURE_ENV, GL_RGB_SCALE_ARB, unit.eColorOp == kOpModulate2x ? 2 : 1);
                }
                const GLenum colorSources[3] = {GL_SOURCE0_RGB_ARB, GL_SOURCE1_RGB_ARB, GL_SOURCE2_RGB_ARB};
                const GLenum alphaSources[3] = {GL_SOURCE0_ALPHA_ARB, GL_SOURCE1_ALPHA_ARB, GL_SOURCE2_ALPHA_ARB};
                const u32 colorArgs[3] = {unit.eColorArg0, unit.eColorArg1, unit.eColorArg2};
                const u32 alphaArgs[3] = {unit.eAlphaArg0, unit.eAlphaArg1, unit.eAlphaArg2};
                for (u32 a = 0; a < 3; ++a) {
                    if (TakeBit(unit, TextureUnit::kBitColorArg0 + a) && CombineArgument(colorArgs[a]))
                        glDriver.glTexEnvi(GL_TEXTURE_ENV, colorSources[a], CombineArgument(colorArgs[a]));
                }
                if (TakeBit(unit, TextureUnit::kBitAlphaOp) &&
                    (unit.eAlphaOp == kOpModulate || unit.eAlphaOp == kOpAdd || unit.eAlphaOp == kOpReplace))
                    glDriver.glTexEnvi(GL_TEXTURE_ENV, GL_COMBINE_ALPHA_ARB, CombineOperation(unit.eAlphaOp));
                for (u32 a = 0; a < 3; ++a) {
                    if (TakeBit(unit, TextureUnit::kBitAlphaArg0 + a) && CombineArgument(alphaArgs[a]))
                        glDriver.glTexEnvi(GL_TEXTURE_ENV, alphaSources[a], CombineArgument(alphaArgs[a]));
                }
            } else {
                glDriver.glTexEnvi(GL_TEXTURE_ENV, GL_TEXTURE_ENV_MODE, GL_MODULATE);
            }
        }
        if (TakeBit(unit, TextureUnit::kBitTexGen)) {
            const GLenum coordinates[4] = {GL_S, GL_T, GL_R, GL_Q};
            const GLenum generators[4] = {GL_TEXTURE_GEN_S, GL_TEXTURE_GEN_T, GL_TEXTURE_GEN_R, GL_TEXTURE_GEN_Q};
            switch (unit.eTexGen) {
                case kTexGenNone:
                    for (const GLenum generator : generators) glDriver.glDisable(generator);
                    break;
                case kTexGenSphereMap:
                case kTexGenObjectLinear:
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
                        glDriver.glTexGenfv(coordinates[c], GL_EYE_PLANE, unit.aTexGenPlanes[c]);
                    }
                    break;
                default:
                    break;
            }
        }
        const GLenum wrapS = WrapMode(unit.eWrapU, caps);
        const GLenum wrapT = WrapMode(unit.eWrapV, caps);
        const GLenum minFilter = MinFilter(unit.eMinFilter, mipmaps);
        const GLenum magFilter = MagFilter(unit.eMagFilter);
        if (wrapS) glDriver.glTexParameteri(target, GL_TEXTURE_WRAP_S, wrapS);
        if (wrapT) glDriver.glTexParameteri(target, GL_TEXTURE_WRAP_T, wrapT);
        if (minFilter) glDriver.glTexParameteri(target, GL_TEXTURE_MIN_FILTER, minFilter);
        if (magFilter) glDriver.glTexParameteri(target, GL_TEXTURE_MAG_FILTER, magFilter);
        if (caps.bAnisotropicFiltering)
            glDriver.glTexParameteri(target, GL_TEXTURE_MAX_ANISOTROPY_EXT, static_cast<GLint>(unit.iMaxAnisotropy));
        for (const u32 bit : {TextureUnit::kBitWrapU, TextureUnit::kBitWrapV, TextureUnit::kBitMinFilter,
                              TextureUnit::kBitMagFilter, TextureUnit::kBitMaxAnisotropy})
            TakeBit(unit, bit);
        if (caps.bMipmapBias && TakeBit(unit, TextureUnit::kBitLodBias))
            glDriver.glTexEnvf(GL_TEXTURE_FILTER_CONTROL_EXT, GL_TEXTURE_LOD_BIAS_EXT, unit.fLodBias);
        if (caps.bDepthTextures) {
            TakeBit(unit, TextureUnit::kBitDepthCompare);
            if (unit.bDepthCompare) {
                glDriver.glTexParameteri(target, GL_TEXTURE_COMPARE_MODE_ARB, GL_COMPARE_R_TO_TEXTURE_ARB);
                glDriver.glTexParameteri(target, GL_TEXTURE_COMPARE_FUNC_ARB, GL_LEQUAL);
                glDriver.glTexParameteri(target, GL_DEPTH_TEXTURE_MODE_ARB, GL_INTENSITY);
            } else {
                glDriver.glTexParameteri(target, GL_TEXTURE_COMPARE_MODE_ARB, GL_NONE);
            }
        }
    }
    if (multitexturing) glDriver.glActiveTextureARB(GL_TEXTURE0);
    iTextureUnitsToApply = pendingUnits;
}

}  // namespace EngineCore
}  // namespace Velmora
