// The OpenGL half of the device context: switching the current GL context, clearing, flushing,
// presenting, and turning the cached state into GL calls: the state with dirty bits where its bit
// is set, the matrices, colours and lights where they differ from what was last sent.
#include <cstring>
#include <initializer_list>

#include "EngineCore/LowLevel/Graphics/GFXDevice/GFXDevice.h"
#include "EngineCore/LowLevel/Graphics/GFXDevice/GL/GLDriver.h"
#include "EngineCore/LowLevel/Graphics/Context/GFXDeviceContext.h"
#include "Platform/Linux/LinuxGL.h"

namespace Velmora {
namespace EngineCore {

namespace {

// Draw state is recorded in the context first and reaches OpenGL only when it is applied.
// ApplyChanges_GL sends the matrices first, then the switches, functions and masks whose dirty
// bits are set, then colour and material, lights when lighting is on, and the texture units. What
// has no dirty bit is compared with oSent, the record of what GL last received, so that record has
// to match the GL context that is current. SetCurrent_GL therefore makes a context forget it when
// it takes over. Clear_GL works outside that path: it sends viewport and scissor itself and puts
// its own masks back afterwards.
typedef GFXDeviceContext Context;

// A code outside a field's vocabulary maps to 0: nothing is issued for it.
GLenum BlendSource(u32 code) {
    // Answers for the source side only. The two source-colour codes, which the destination side
    // maps to real factors, become GL_ONE here, so the incoming colour enters unscaled.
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
    // The mirror of BlendSource: here the destination-colour code has no factor of its own and
    // becomes GL_ZERO, which drops what is already in the frame buffer. Both switches know the
    // same codes, the ones IsBlendCode accepts, so a code that passes that test has a meaning on
    // either side.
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

// No GL comparison constant is 0 (GL_NEVER is 0x0200), so 0 can mark an unknown code without a
// separate flag. The stencil state relies on this before it issues its function.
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

// GL_ZERO is a real stencil operation with the value 0, so the mark for an unknown code is all
// bits set instead. Callers compare with 0xFFFFFFFF, not with 0.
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

// Alpha comes from the caller and not from the colour, because the uses differ: emission passes
// the colour's own alpha, ambient and specular pass 0, fog passes 1. A channel of 51 becomes 51 /
// 255 = 0.2.
void ColorToFloats(GFXColor color, float alpha, float (&out)[4]) {
    out[0] = color.GetRed() / 255.0f;
    out[1] = color.GetGreen() / 255.0f;
    out[2] = color.GetBlue() / 255.0f;
    out[3] = alpha;
}

// Matrices and vectors are compared bit for bit: what differs in any way is sent again.
bool SameFloats(const float* a, const float* b, u32 count) { return std::memcmp(a, b, count * sizeof(float)) == 0; }
// As the comparison is on bits, 0.0 and -0.0 count as different and cost one more send, while a
// NaN with the same bits counts as the same and is not sent again at each draw.
bool SameFloats(const float (&a)[4], const float (&b)[4]) { return SameFloats(a, b, 4); }
bool SameMatrix(const Matrix44& a, const Matrix44& b) { return SameFloats(a.m, b.m, 16); }

}  // namespace

// Returns early when the context is already current, even if reset is asked for: no state is
// touched then. A null context detaches GL from the thread and counts as success.
bool GFXDeviceContext::SetCurrent_GL(GFXDeviceContext* context, bool reset) {
    GFXDeviceContext* previous = __pCurrentGFXDeviceContext;
    if (context == previous) return true;
    if (previous && reset) {
        // The outgoing context is reset while its GL context is still the current one, since GL
        // calls act on whichever is current. After the switch below they would land in the wrong
        // context.
        previous->Reset();
        previous->ApplyChanges();
        previous->Flush(false);
    }
    __pCurrentGFXDeviceContext = context;
    if (!context) {
        Platform::Linux::MakeGLContextCurrent(nullptr);
        return true;
    }
    // Whatever was drawn meanwhile, through another context or none, left its own state: none of
    // what this context applied or sent before is known to hold.
    context->ForgetDriverState();
    // On failure nothing more is sent, as the reset below needs this GL context to be current.
    if (!Platform::Linux::MakeGLContextCurrent(context->pActiveGLContext)) return false;
    if (reset) {
        context->Reset();
        context->ApplyChanges();
    }
    return true;
}

// glFinish blocks until GL has completed all earlier commands; glFlush only makes sure they are
// submitted and returns without waiting for them.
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

// glClear obeys the scissor rectangle and the write masks, so both are set here before it runs.
// The buffers not asked for are protected twice: their mask is closed and their bit is left out of
// the glClear call. A single channel can be kept too: color with alpha false clears red, green and
// blue and leaves the stored alpha.
void GFXDeviceContext::Clear_GL(bool color, bool depth, bool stencil, GFXColor clearColor, bool red, bool green,
                                bool blue, bool alpha) {
    const State& s = oDesired;
    // A viewport without area is not sent, and its dirty bits stay set. The clear then runs under
    // whatever scissor GL already has.
    if (s.iViewportWidth != 0 && s.iViewportHeight != 0) {
        // These eight values are sent just below, so their bits are dropped and the next
        // application does not repeat them. The mask is an array of 32-bit words: bit 37, for
        // example, is bit 5 of word 1.
        for (const StateBit bit : {kBitViewportX, kBitViewportY, kBitViewportWidth, kBitViewportHeight, kBitScissorX,
                                   kBitScissorY, kBitScissorWidth, kBitScissorHeight})
            aDirtyMask[bit >> 5] &= ~(1u << (bit & 31));
        // Sent before glPushAttrib, and in no attribute group pushed there, so viewport and
        // scissor outlive the glPopAttrib. That has to hold, because their dirty bits are already
        // cleared.
        glDriver.glViewport(s.iViewportX, s.iViewportY, s.iViewportWidth, s.iViewportHeight);
        glDriver.glScissor(s.iScissorX, s.iScissorY, s.iScissorWidth, s.iScissorHeight);
        glDriver.glEnable(GL_SCISSOR_TEST);
    }
    // The write masks are the clear's own: GL gets back the ones the state record holds.
    glDriver.glPushAttrib(GL_COLOR_BUFFER_BIT | GL_DEPTH_BUFFER_BIT | GL_STENCIL_BUFFER_BIT);
    glDriver.glColorMask(color && red, color && green, color && blue, color && alpha);
    glDriver.glDepthMask(depth);
    glDriver.glStencilMask(stencil ? 0xFFFFFFFFu : 0u);
    glDriver.glClearColor(clearColor.GetRed() / 255.0f, clearColor.GetGreen() / 255.0f, clearColor.GetBlue() / 255.0f,
                          clearColor.GetAlpha() / 255.0f);
    // 1.0 is the far end of the depth range, so after the clear anything nearer passes a
    // less-or-equal test.
    glDriver.glClearDepth(1.0);
    glDriver.glClearStencil(0);
    glDriver.glClear((color ? GL_COLOR_BUFFER_BIT : 0) | (depth ? GL_DEPTH_BUFFER_BIT : 0) |
                     (stencil ? GL_STENCIL_BUFFER_BIT : 0));
    // Brings back the masks and the clear values as they were, so the clear needs no dirty bits
    // for them.
    glDriver.glPopAttrib();
}

// No dirty bits here: each matrix is compared with the copy last sent. The copy is updated
// together with the GL call, and its flag tells whether it holds anything valid.
void GFXDeviceContext::ApplyMatrices_GL() {
    GFXSentState& sent = oSent;
    if (!sent.bProjection || !SameMatrix(sent.mProjection, mProjection)) {
        SetMatrixMode_GL(GL_PROJECTION);
        glDriver.glLoadMatrixf(mProjection.m);
        sent.mProjection = mProjection;
        sent.bProjection = true;
    }
    if (!sent.bModelView || !SameMatrix(sent.mView, mView) || !SameMatrix(sent.mModel, mModel)) {
        SetMatrixMode_GL(GL_MODELVIEW);
        // GL multiplies on the right, so the result is view * model: a vertex goes through the
        // model matrix first, then the view. A change in either one reloads both, since GL keeps
        // only the product.
        glDriver.glLoadMatrixf(mView.m);
        glDriver.glMultMatrixf(mModel.m);
        sent.mView = mView;
        sent.mModel = mModel;
        sent.bModelView = true;
        // GL transforms a light position by the modelview matrix at the moment glLightfv is called
        // and stores the result. With a new matrix the stored positions are out of date, so
        // ApplyLights_GL must send them again even if their values are unchanged.
        sent.ForgetLightPositions();
    }
}

// Mixes two ways of tracking: emission, specular and shininess follow dirty bits, while current
// colour and ambient are compared with the sent record.
void GFXDeviceContext::ApplyColorAndMaterial_GL() {
    const State& s = oDesired;
    GFXSentState& sent = oSent;
    // A draw from a colour array reads no current colour (and leaves it undefined): it waits for
    // a draw without one.
    if (!oStreams.IsPresent(StreamSet::Color) && (!sent.bCurrentColor || sent.cCurrentColor != s.cCurrentColor)) {
        glDriver.glColor4ub(s.cCurrentColor.GetRed(), s.cCurrentColor.GetGreen(), s.cCurrentColor.GetBlue(),
                            s.cCurrentColor.GetAlpha());
        sent.cCurrentColor = s.cCurrentColor;
        sent.bCurrentColor = true;
    }

    float values[4];
    if (IsDirty(kBitEmissive)) {
        ColorToFloats(s.cEmissive, s.cEmissive.GetAlpha() / 255.0f, values);
        glDriver.glMaterialfv(GL_FRONT_AND_BACK, GL_EMISSION, values);
    }
    // While colour tracking is on, the current colour and every coloured vertex overwrite the
    // ambient and diffuse material: they are sent at each application then.
    if (!sent.bAmbient || sent.cAmbient != s.cAmbient || s.bColorMaterial) {
        ColorToFloats(s.cAmbient, 0.0f, values);
        glDriver.glMaterialfv(GL_FRONT_AND_BACK, GL_AMBIENT, values);
        // The material's diffuse stays white because ApplyLights_GL multiplies the diffuse colour
        // into each light instead. Setting it here as well would apply it twice.
        const float white[4] = {1.0f, 1.0f, 1.0f, 1.0f};
        glDriver.glMaterialfv(GL_FRONT_AND_BACK, GL_DIFFUSE, white);
        sent.cAmbient = s.cAmbient;
    }
    // With colour tracking on, the ambient record is marked invalid, so the first application
    // after tracking is switched off sends ambient and diffuse once more.
    sent.bAmbient = !s.bColorMaterial;
    if (IsDirty(kBitSpecular)) {
        ColorToFloats(s.cSpecular, 0.0f, values);
        glDriver.glMaterialfv(GL_FRONT_AND_BACK, GL_SPECULAR, values);
    }
    if (IsDirty(kBitShininess)) glDriver.glMateriali(GL_FRONT_AND_BACK, GL_SHININESS, s.iShininess);
}

// Fills GL's light slots from 0 upwards, directional lights first and point lights after them,
// then disables the slots left over. Each slot has a record of what it last received, so an
// unchanged light costs no GL calls. It reads pDevice without a test; ApplyChanges_GL returns
// before reaching it when there is none.
void GFXDeviceContext::ApplyLights_GL() {
    const State& s = oDesired;
    GFXSentState& sent = oSent;
    static const float one[4] = {1.0f, 1.0f, 1.0f, 0.0f};
    static const float none[4] = {0.0f, 0.0f, 0.0f, 0.0f};
    // The global ambient light is full white and each light's own ambient is black, so the
    // material's ambient colour is added once, whatever the number of lights.
    if (!sent.bLightModel) {
        glDriver.glLightModeli(GL_LIGHT_MODEL_LOCAL_VIEWER, 0);
        glDriver.glLightModelfv(GL_LIGHT_MODEL_AMBIENT, one);
        sent.bLightModel = true;
    }
    const u32 hardwareLights = pDevice->oCaps.iMaxHardwareLights;
    // The smaller of the two limits keeps the slot index inside both GL's lights and the aLights
    // array. With a limit of 8, 3 directional and 7 point lights take slots 0 to 2 and 3 to 7, and
    // the last two point lights are dropped.
    const u32 limit = hardwareLights < GFXSentState::kLightCount ? hardwareLights : GFXSentState::kLightCount;
    u32 light = 0;
    // Writes one light into the current slot and moves on to the next: light is captured by
    // reference and advanced at the end, which is what ends the loops below at the limit.
    const auto setLight = [&](GFXColor color, float alpha, const float(&position)[4], float attenuation) {
        const GLenum name = GL_LIGHT0 + light;
        GFXSentState::Light& record = sent.aLights[light];
        // The record has to be exactly 1 to skip the enable, and exactly 0 to skip the disable
        // further down. Any other value makes the GL call either way.
        if (record.eEnabled != 1) {
            glDriver.glEnable(name);
            record.eEnabled = 1;
        }
        // Light colour times diffuse colour, channel by channel: 255 with 51 gives 1.0 * 0.2 =
        // 0.2. A change of the diffuse colour thus shows up as a changed light and is sent again.
        const float diffuse[4] = {color.GetRed() / 255.0f * (s.cDiffuse.GetRed() / 255.0f),
                                  color.GetGreen() / 255.0f * (s.cDiffuse.GetGreen() / 255.0f),
                                  color.GetBlue() / 255.0f * (s.cDiffuse.GetBlue() / 255.0f), alpha};
        if (!record.bDiffuse || !SameFloats(record.aDiffuse, diffuse)) {
            glDriver.glLightfv(name, GL_DIFFUSE, diffuse);
            std::memcpy(record.aDiffuse, diffuse, sizeof(diffuse));
            record.bDiffuse = true;
        }
        if (!record.bPosition || !SameFloats(record.aPosition, position)) {
            glDriver.glLightfv(name, GL_POSITION, position);
            std::memcpy(record.aPosition, position, sizeof(position));
            record.bPosition = true;
        }
        // These terms are skipped while a vertex program is set. The record is then left as it
        // was, so the next application without a program still sees the difference and sends them.
        if (!pVertexProgram && (!record.bFixedTerms || !SameFloats(&record.fAttenuation, &attenuation, 1))) {
            glDriver.glLightfv(name, GL_AMBIENT, none);
            glDriver.glLightfv(name, GL_SPECULAR, one);
            // The light fades as 1 / (1 + a*d + a*d*d) with distance d. For a = 0.5 and d = 2 that
            // is 1 / (1 + 1 + 2) = 0.25; a = 0 means no fading.
            glDriver.glLightf(name, GL_CONSTANT_ATTENUATION, 1.0f);
            glDriver.glLightf(name, GL_LINEAR_ATTENUATION, attenuation);
            glDriver.glLightf(name, GL_QUADRATIC_ATTENUATION, attenuation);
            record.fAttenuation = attenuation;
            record.bFixedTerms = true;
        }
        ++light;
    };
    for (u32 i = 0; i < aDirLights.GetCount() && light < limit; ++i) {
        const DirLight& dir = aDirLights[i];
        // w = 0 makes GL treat the vector as a direction towards the light, and attenuation does
        // not apply to such a light.
        const float position[4] = {dir.vDirection.x, dir.vDirection.y, dir.vDirection.z, 0.0f};
        setLight(dir.cColor, 0.0f, position, 0.0f);
    }
    for (u32 i = 0; i < aPntLights.GetCount() && light < limit; ++i) {
        const PntLight& point = aPntLights[i];
        // w = 1 makes it a place, so distance counts. The attenuation also goes into the diffuse
        // alpha, which is sent with or without a vertex program.
        const float position[4] = {point.vPosition.x, point.vPosition.y, point.vPosition.z, 1.0f};
        setLight(point.cColor, point.fAttenuation, position, point.fAttenuation);
    }
    // Slots used by an earlier draw with more lights would go on shining, so those not filled this
    // time are turned off.
    for (; light < limit; ++light) {
        GFXSentState::Light& record = sent.aLights[light];
        if (record.eEnabled == 0) continue;
        glDriver.glDisable(GL_LIGHT0 + light);
        record.eEnabled = 0;
    }
}

// The order matters in two places: the matrices go before the lights, whose positions GL
// transforms on arrival, and the colour tracking switch goes before colour and material. Codes
// that a block does not handle leave GL's setting as it was.
void GFXDeviceContext::ApplyChanges_GL() {
    if (!pDevice) return;
    const State& s = oDesired;
    const auto dirty = [this](StateBit bit) { return IsDirty(bit); };

    ApplyMatrices_GL();

    // A viewport without area holds back the scissor too, even if the scissor's own values are
    // valid.
    if (s.iViewportWidth != 0 && s.iViewportHeight != 0) {
        if (dirty(kBitViewportX) || dirty(kBitViewportY) || dirty(kBitViewportWidth) || dirty(kBitViewportHeight))
            glDriver.glViewport(s.iViewportX, s.iViewportY, s.iViewportWidth, s.iViewportHeight);
        if (dirty(kBitScissorX) || dirty(kBitScissorY) || dirty(kBitScissorWidth) || dirty(kBitScissorHeight)) {
            glDriver.glScissor(s.iScissorX, s.iScissorY, s.iScissorWidth, s.iScissorHeight);
            glDriver.glEnable(GL_SCISSOR_TEST);
        }
    }

    if (dirty(kBitBlend)) SetCapability(GL_BLEND, s.bBlend);
    // One GL call sets all factors, so a change in any of them sends the whole set. The
    // separate-alpha flag counts as well: when it goes off, glBlendFunc has to overwrite the alpha
    // factors left by the separate call.
    if (dirty(kBitBlendSrc) || dirty(kBitBlendDst) || dirty(kBitSeparateAlphaBlend) || dirty(kBitAlphaBlendSrc) ||
        dirty(kBitAlphaBlendDst)) {
        // Separate factors need the extension's entry point; where it is null, the previous blend
        // function stays in force.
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
    // Bits 1, 2, 4 and 8 stand for red, green, blue and alpha: a mask of 7 writes the colour and
    // keeps the stored alpha.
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
    // Function, reference and read mask go out in one call, so a change in one sends all three.
    if ((dirty(kBitStencilFunc) || dirty(kBitStencilRef) || dirty(kBitStencilReadMask)) &&
        CompareFunction(s.eStencilFunc) != 0)
        glDriver.glStencilFunc(CompareFunction(s.eStencilFunc), s.iStencilRef, s.iStencilReadMask);
    if (dirty(kBitStencilFail) || dirty(kBitStencilPass) || dirty(kBitStencilDepthFail)) {
        const GLenum fail = StencilOperation(s.eStencilFail);
        const GLenum depthFail = StencilOperation(s.eStencilDepthFail);
        const GLenum pass = StencilOperation(s.eStencilPass);
        // One unknown operation holds back all three, since GL takes them together.
        if (fail != 0xFFFFFFFFu && depthFail != 0xFFFFFFFFu && pass != 0xFFFFFFFFu)
            glDriver.glStencilOp(fail, depthFail, pass);
    }

    if (dirty(kBitPolygonOffset)) {
        SetCapability(GL_POLYGON_OFFSET_LINE, s.bPolygonOffset);
        SetCapability(GL_POLYGON_OFFSET_FILL, s.bPolygonOffset);
        SetCapability(GL_POLYGON_OFFSET_POINT, s.bPolygonOffset);
    }
    // The same value serves as constant offset and, with the slope flag, as slope factor: -1 gives
    // (-1, -1) with the flag and (0, -1) without it.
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

    ApplyColorAndMaterial_GL();
    // With lighting off the light records are left alone. The next lit application compares
    // against them and sends whatever changed in between.
    if (s.bLighting) ApplyLights_GL();
    ApplyTextureUnits_GL();
}

}  // namespace EngineCore
}  // namespace Velmora
