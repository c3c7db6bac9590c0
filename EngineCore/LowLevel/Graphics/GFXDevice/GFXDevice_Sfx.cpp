// The frame of the full-screen passes: the bracket that sets the current context up for a run of
// passes over the current render target and clears it after, and the steps every pass shares.
#include <cmath>

#include "EngineCore/LowLevel/Core/Math/Vector.h"
#include "EngineCore/LowLevel/Graphics/Buffers/GFXVertexBuffer.h"
#include "EngineCore/LowLevel/Graphics/Context/GFXDeviceContext.h"
#include "EngineCore/LowLevel/Graphics/Context/GFXRenderTarget.h"
#include "EngineCore/LowLevel/Graphics/GFXDevice/GFXDevice.h"
#include "EngineCore/LowLevel/Graphics/GFXDevice/GFXDeviceSfxPass.h"

namespace Velmora {
namespace EngineCore {

namespace {

// Provides the bracket and the shared steps for full-screen passes. DrawSfxBegin resets the
// context, binds a unit quad stretched over the target and puts states and texture units at known
// defaults; DrawSfxEnd closes shaders and streams and drops the buffers. In between, a pass picks
// its programs or the fixed-function copy, writes its constants, binds its sources, sets blending
// and calls DrawQuad. The helpers rely on the quad and the linear filters that DrawSfxBegin left,
// and put a changed filter back after drawing, so the next pass starts from the same defaults.
typedef GFXDeviceContext Context;
typedef Context::TextureUnit Unit;
typedef Context::State State;

// The semantics of the first custom locals, as the programs name them.
u8 VertexCustomSemantic(u32 local) {
    // Looked up once, on the first call, and kept. Adding the local is right only while the custom
    // semantics are numbered in a row: local 3 gives first + 3.
    static const s32 first = Context::GetVertexProgramConstantSemanticFromName("uVPCustom0");
    return u8(first + s32(local));
}
u8 FragmentCustomSemantic(u32 local) {
    static const s32 first = Context::GetFragmentProgramConstantSemanticFromName("uFPCustom0");
    return u8(first + s32(local));
}

// The units of the context that the device has.
u32 UnitCount(const GFXDevice& device) {
    const GFXDeviceCaps& caps = device.oCaps;
    // Takes the larger of the two limits, then caps it at the units the context keeps state for,
    // so a loop up to this count stays inside them.
    u32 units = caps.iMaxTextureUnits > caps.iFPMaxImageUnits ? caps.iMaxTextureUnits : caps.iFPMaxImageUnits;
    return units > Context::kTextureUnitCount ? Context::kTextureUnitCount : units;
}

}  // namespace

namespace GFXDeviceSfxPass {

// The opacity only helps decide whether blending is on; it is not sent anywhere here, so the alpha
// used by the factors has to come from the pass's own output.
void SetupAlphaBlending(Context& context, GFXDevice::SfxBlendType type, float opacity) {
    // Source and destination factors by type.
    static const u32 kFactors[7][2] = {
        {Context::kBlendSrcAlpha, Context::kBlendZero},     {Context::kBlendSrcAlpha, Context::kBlendInvSrcAlpha},
        {Context::kBlendZero, Context::kBlendSrcColor},     {Context::kBlendDstColor, Context::kBlendSrcColor},
        {Context::kBlendSrcAlpha, Context::kBlendOne},      {Context::kBlendOne, Context::kBlendSrcAlpha},
        {Context::kBlendOne, Context::kBlendOne}};
    // The type indexes kFactors directly, so the enum's order and the rows have to change
    // together. A type past the last one leaves the blend state as it was.
    if (type > GFXDevice::kSfxBlendAdd) return;
    // At full opacity, source times 1 plus destination times 0 is just the source, so blending can
    // be switched off. At 0.5 the same types go on to the factors below.
    if (type <= GFXDevice::kSfxBlendInterpolate && opacity >= 1.0f) {
        context.SetState(Context::kBitBlend, &State::bBlend, 0u);
        return;
    }
    context.SetState(Context::kBitBlend, &State::bBlend, 1u);
    context.SetState(Context::kBitBlendSrc, &State::eBlendSrc, kFactors[type][0]);
    context.SetState(Context::kBitBlendDst, &State::eBlendDst, kFactors[type][1]);
}

bool ProgramsDriven(const GFXDevice& device) {
    return device.oInput.bProgrammableVertex && device.oInput.bProgrammableFragment;
}

// The two offsets add up independently, so each mix of rectangle and ordinary sources has its own
// program number. A null texture counts as ordinary.
u64 FragmentVariant(u64 number, const GFXRenderTexture* unit0, const GFXRenderTexture* unit1) {
    if (unit0 && unit0->bRectangle) number += kRectangleOnUnit0;
    if (unit1 && unit1->bRectangle) number += kRectangleOnUnit1;
    return number;
}

bool SetupPrograms(GFXDevice& device, Context& context, u64 vertexId, u64 fragmentId) {
    // Kept so that a failed switch can put both pointers back: the context then still has the pair
    // it had before, not half of a new one.
    const u32* vertex = context.pVertexProgram;
    const u32* fragment = context.pFragmentProgram;
    if (device.SetupSpecialLinkedProgram(vertexId, fragmentId)) return true;
    context.pVertexProgram = vertex;
    context.pFragmentProgram = fragment;
    return false;
}

// The local serves twice, as the constant's index and as the offset of its semantic.
void SetVertexLocal(Context& context, u32 local, float x, float y, float z, float w) {
    const float value[4] = {x, y, z, w};
    context.SetVertexProgramConstant(local, value, VertexCustomSemantic(local));
}

void SetFragmentLocal(Context& context, u32 local, float x, float y, float z, float w) {
    const float value[4] = {x, y, z, w};
    context.SetFragmentProgramConstant(local, value, FragmentCustomSemantic(local));
}

// Rectangle textures are addressed in texels, so the quad's 0..1 has to be scaled by the size: for
// a 640 by 480 source the corner (1, 1) becomes (640, 480). Other sources, and null, keep a scale
// of 1. This also zeroes local 0, so a pass that needs its own value there has to write it
// afterwards, as the blur does.
void SetSourceScale(Context& context, const GFXRenderTexture* source) {
    SetVertexLocal(context, 0, 0.0f, 0.0f, 0.0f, 0.0f);
    if (source && source->bRectangle)
        SetVertexLocal(context, 1, float(source->iWidth), float(source->iHeight), 1.0f, 1.0f);
    else
        SetVertexLocal(context, 1, 1.0f, 1.0f, 1.0f, 1.0f);
}

void SetUnitFilter(Context& context, u32 unit, bool nearest) {
    context.SetUnitState(unit, Unit::kBitMinFilter, &Unit::eMinFilter,
                         u32(nearest ? Context::kMinNearest : Context::kMinLinear));
    context.SetUnitState(unit, Unit::kBitMagFilter, &Unit::eMagFilter,
                         u32(nearest ? Context::kMagNearest : Context::kMagLinear));
}

// Used where no programs drive the pass: colour and alpha both come from the texture on unit 0.
void SetupFixedFunctionCopy(Context& context) {
    context.SetUnitState(0, Unit::kBitColorOp, &Unit::eColorOp, u32(Context::kOpReplace));
    context.SetUnitState(0, Unit::kBitColorArg0, &Unit::eColorArg0, u32(Context::kArgTexture));
    context.SetUnitState(0, Unit::kBitAlphaOp, &Unit::eAlphaOp, u32(Context::kOpReplace));
    context.SetUnitState(0, Unit::kBitAlphaArg0, &Unit::eAlphaArg0, u32(Context::kArgTexture));
    // Where the units can only modulate, the texture meets white.
    context.SetState(Context::kBitCurrentColor, &State::cCurrentColor, GFXColor(0xFFFFFFFFu));
}

// Draws whatever vertex buffer is current, so it belongs between DrawSfxBegin, which binds the
// quad and limits it to four vertices, and DrawSfxEnd.
void DrawQuad(GFXDevice& device) {
    device.oDraw.iPrimitiveType = GFXDevice::kPrimitiveTriangleFan;
    device.DrawPrimitives();
}

// Null means the pass must not draw. The programs flag is written only after the context and
// source have been accepted, so callers set it to false beforehand.
Context* BeginSourcePass(GFXDevice& device, const GFXRenderTexture* source, u64 vertexId, u64 fragmentNumber,
                         bool needsPrograms, bool& programs) {
    Context* context = Context::GetCurrent();
    if (!context || !IsBindable(source)) return nullptr;
    programs = ProgramsDriven(device);
    // A context returned with programs false has had nothing set up for it; the caller has to
    // arrange the fixed-function copy itself.
    if (!programs) return needsPrograms ? nullptr : context;
    if (!SetupPrograms(device, *context, vertexId, FragmentVariant(fragmentNumber, source, nullptr))) return nullptr;
    return context;
}

// Expects programs and constants to be in place already. The source stays bound to unit 0
// afterwards, and only the filter is put back.
void FinishSourcePass(GFXDevice& device, Context& context, const GFXRenderTexture* source, bool nearest,
                      GFXDevice::SfxBlendType blend, float opacity) {
    BindTexture(context, 0, source);
    if (nearest) SetUnitFilter(context, 0, true);
    SetupAlphaBlending(context, blend, opacity);
    DrawQuad(device);
    if (nearest) SetUnitFilter(context, 0, false);
}

// Has no fixed-function way out and does not look at the sources: the caller checks them and
// passes a fragment number already adjusted by FragmentVariant.
Context* BeginProgrammedPass(GFXDevice& device, u64 vertexId, u64 fragmentId) {
    Context* context = Context::GetCurrent();
    if (!context || !ProgramsDriven(device)) return nullptr;
    return SetupPrograms(device, *context, vertexId, fragmentId) ? context : nullptr;
}

// Values within kEpsilon of zero give 0 instead of a huge or infinite result, so a texture size of
// 0 turns a step into no step. A value of 4 gives 0.25.
float SafeInverse(float value) { return std::fabs(value) < kEpsilon ? 0.0f : 1.0f / value; }

void SetVertexScale(Context& context, u32 local, const GFXRenderTexture* texture, bool rectangle) {
    if (rectangle && texture)
        SetVertexLocal(context, local, float(texture->iWidth), float(texture->iHeight), 1.0f, 1.0f);
    else
        SetVertexLocal(context, local, 1.0f, 1.0f, 1.0f, 1.0f);
}

void SetDownsampleTaps(Context& context, const GFXRenderTexture* source) {
    // Half a texel each way: 0.5 for a rectangle source, else half over the size, so a width of
    // 256 gives about 0.00195. A size of 0 gives 0 rather than a division by zero. The source must
    // not be null.
    float dx = 0.5f, dy = 0.5f;
    if (!source->bRectangle) {
        dx = source->iWidth ? 0.5f / float(source->iWidth) : 0.0f;
        dy = source->iHeight ? 0.5f / float(source->iHeight) : 0.0f;
    }
    SetVertexLocal(context, 0, -dx, -dy, 0.0f, 0.0f);
    SetVertexLocal(context, 1, dx, -dy, 0.0f, 0.0f);
    SetVertexLocal(context, 2, dx, dy, 0.0f, 0.0f);
    SetVertexLocal(context, 3, -dx, dy, 0.0f, 0.0f);
    SetVertexScale(context, 4, source, source->bRectangle);
}

void SetTwoCoordinateScales(Context& context, const GFXRenderTexture* unit0, const GFXRenderTexture* unit1) {
    // The first texture decides for both units, so the pair has to be of the same kind. unit0 must
    // not be null, while a null unit1 gets a scale of 1.
    const bool rectangle = unit0->bRectangle != 0;
    SetVertexLocal(context, 0, 0.0f, 0.0f, 0.0f, 0.0f);
    SetVertexScale(context, 1, unit0, rectangle);
    SetVertexLocal(context, 2, 0.0f, 0.0f, 0.0f, 0.0f);
    SetVertexScale(context, 3, unit1, rectangle);
}

void DrawTwoTextures(GFXDevice& device, Context& context, const GFXRenderTexture* unit0, bool nearest0,
                     const GFXRenderTexture* unit1, bool nearest1, GFXDevice::SfxBlendType blend, float opacity) {
    BindTexture(context, 0, unit0);
    BindTexture(context, 1, unit1);
    if (nearest0) SetUnitFilter(context, 0, true);
    if (nearest1) SetUnitFilter(context, 1, true);
    SetupAlphaBlending(context, blend, opacity);
    DrawQuad(device);
    if (nearest0) SetUnitFilter(context, 0, false);
    if (nearest1) SetUnitFilter(context, 1, false);
    // Unit 1 is emptied so that a later pass using one source does not find this texture there;
    // unit 0 keeps its texture until the next bind.
    BindTexture(context, 1, nullptr);
}

// The matrix is stored by columns, so a row is gathered from every fourth element. Rows {0, 1, 3}
// with first at 2 fill locals 2, 3 and 4 in that order.
void SetFragmentRows(Context& context, u32 first, const Matrix44& matrix, std::initializer_list<u32> rows) {
    for (const u32 row : rows) {
        const float* m = matrix.m;
        SetFragmentLocal(context, first++, m[row], m[4 + row], m[8 + row], m[12 + row]);
    }
}

}  // namespace GFXDeviceSfxPass

bool GFXDevice::DrawSfxBegin() {
    Context* context = Context::GetCurrent();
    // The reset has to come before everything else here, or it would undo the states set below.
    if (context) context->Reset();
    EmptyLightLists();
    oInput.aPassDirectionalLights.RemoveAll(false);
    oInput.aPassPointLights.RemoveAll(false);
    oInput.aPassSecondPointLights.RemoveAll(false);

    // The quad's (0, 0)-(1, 1) onto the square -1..1, flat.
    Matrix44 identity;
    identity.CreateIdentity();
    SetViewMatrix(&identity, &identity);
    Matrix44 model = identity, inverse = identity;
    // An x of 0 goes to -1 and an x of 1 to 2 - 1 = 1, and likewise for y.
    model.m[0] = model.m[5] = 2.0f;
    model.m[10] = 0.0f;
    model.m[12] = model.m[13] = -1.0f;
    // Takes -1 back to 0 and 1 back to 1. The flattened z cannot be undone, so the inverse keeps
    // the identity's 1 there.
    inverse.m[0] = inverse.m[5] = 0.5f;
    inverse.m[12] = inverse.m[13] = 0.5f;
    SetModelMatrix(&model, &inverse);

    // The square covers the whole target: the viewport shows the part of it that lies under it.
    static const float kWhole[4] = {0.0f, 0.0f, 1.0f, 1.0f};
    const float* viewport = oInput.pCurrentRenderTarget ? oInput.pCurrentRenderTarget->aViewport : kWhole;
    // The viewport is in fractions of the target. For {0.5, 0, 0.5, 1} the low corner is (0, -1)
    // and the high one (1, 1), so the projection shows just the right half of the square.
    const Vector2 low(2.0f * viewport[0] - 1.0f, 2.0f * viewport[1] - 1.0f);
    oInput.mProjection.CreateOrtho(low, Vector2(low.x + 2.0f * viewport[2], low.y + 2.0f * viewport[3]), -1.0f, 1.0f,
                                   false);

    // The cached quad's fifth vertex closes its outline: the fan takes the four corners.
    GFXVertexBuffer* quad = Get2DQuadBuffer(0.0f, 0.0f, 1.0f, 1.0f);
    // By now the context has been reset and the matrices replaced, so a false result does not mean
    // that nothing changed.
    if (!quad) return false;
    quad->SetDrawCount(4);
    SetCurrentIndexBuffer(nullptr);
    SetCurrentVertexBuffer(quad);
    SetCurrentColorBuffer(nullptr);
    SetCurrentTangentBuffer(nullptr);
    SetCurrentLightMapCoordBuffer(nullptr);
    oDraw.b2DRange = oDraw.bParticleRange = oDraw.bTrailRange = oDraw.bGrassRange = oDraw.bCurveRange = 0;
    bSkinning = bSkinningInVP = false;

    // These three work from the buffers, flags and matrices set above, so they have to follow
    // them.
    SetupViewport(1.0f, nullptr);
    SetupRS();
    SetupVPU_Streams();
    // Without a context there are no states to set, and the call still counts as a success.
    if (!context) return true;

    // Set after SetupRS, so these values are the ones the passes start from. Blending begins
    // switched off, and a pass turns it on through SetupAlphaBlending.
    context->SetState(Context::kBitFillMode, &State::eFillMode, u32(Context::kFillSolid));
    context->SetState(Context::kBitShadeModel, &State::eShadeModel, u32(Context::kShadeSmooth));
    context->SetState(Context::kBitAlphaTestEnabled, &State::bAlphaTestEnabled, 0u);
    context->SetState(Context::kBitColorWriteMask, &State::iColorWriteMask, 15u);
    context->SetState(Context::kBitDepthTest, &State::bDepthTest, 0u);
    context->SetState(Context::kBitDepthFunc, &State::eDepthFunc, u32(Context::kCompareLessEqual));
    context->SetState(Context::kBitDepthWrite, &State::bDepthWrite, 0u);
    context->SetState(Context::kBitFogEnabled, &State::bFogEnabled, 0u);
    context->SetState(Context::kBitLighting, &State::bLighting, 0u);
    context->SetState(Context::kBitBlend, &State::bBlend, 0u);
    context->SetState(Context::kBitBlendSrc, &State::eBlendSrc, u32(Context::kBlendSrcAlpha));
    context->SetState(Context::kBitBlendDst, &State::eBlendDst, u32(Context::kBlendInvSrcAlpha));
    context->SetState(Context::kBitCullFace, &State::bCullFace, 0u);
    context->SetState(Context::kBitColorMaterial, &State::bColorMaterial, 0u);
    context->SetState(Context::kBitNormalize, &State::bNormalize, 0u);
    context->SetState(Context::kBitPolygonOffset, &State::bPolygonOffset, 0u);

    const u32 units = UnitCount(*this);
    // Each unit starts empty, clamped and linear. Clamping makes taps that fall outside the source
    // repeat its edge instead of wrapping to the far side, and linear is what the passes return to
    // after nearest sampling.
    for (u32 unit = 0; unit < units; ++unit) {
        GFXTextureBinding::BindTexture(*context, unit, nullptr);
        context->SetUnitState(unit, Unit::kBitWrapU, &Unit::eWrapU, u32(Context::kWrapClampToEdge));
        context->SetUnitState(unit, Unit::kBitWrapV, &Unit::eWrapV, u32(Context::kWrapClampToEdge));
        GFXDeviceSfxPass::SetUnitFilter(*context, unit, false);
        context->SetUnitState(unit, Unit::kBitTexGen, &Unit::eTexGen, u32(Context::kTexGenNone));
        context->SetUnitState(unit, Unit::kBitTextureMatrix, &Unit::bTextureMatrix, 0u);
    }
    return true;
}

bool GFXDevice::DrawSfxEnd() {
    // A pass may end the frame's drawing (the antialiasing filter): it leaves nothing bound.
    if (Context* context = Context::GetCurrent()) {
        // Shaders and streams are closed while the quad is still the current buffer; the buffers
        // are dropped only after that.
        context->CloseShaders();
        context->CloseStreams();
    }
    SetCurrentIndexBuffer(nullptr);
    SetCurrentVertexBuffer(nullptr);
    SetCurrentColorBuffer(nullptr);
    SetCurrentTangentBuffer(nullptr);
    PostDrawCleanup();
    return true;
}

}  // namespace EngineCore
}  // namespace Velmora
