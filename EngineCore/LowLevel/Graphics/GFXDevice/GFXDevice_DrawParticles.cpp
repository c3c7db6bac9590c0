// The particle draw path: DrawParticlesBegin fixes the state a run of particle systems shares
// (blending, depth, the texture stage or the soft-particle programs with their constants), each
// DrawParticles writes one system's quads into a dynamic particle buffer and draws them, and
// DrawParticlesEnd closes the run.
#include "EngineCore/LowLevel/Graphics/Buffers/GFXVertexBuffer.h"
#include "EngineCore/LowLevel/Graphics/Context/GFXDeviceContext.h"
#include "EngineCore/LowLevel/Graphics/Context/GFXRenderTarget.h"
#include "EngineCore/LowLevel/Graphics/GFXDevice/GFXDevice.h"
#include "EngineCore/LowLevel/Graphics/GFXDevice/GFXDeviceSfxPass.h"
#include "EngineCore/LowLevel/Graphics/Particles/GFXParticle.h"
#include "EngineCore/LowLevel/Graphics/Particles/GFXParticleVertices.h"
#include "EngineCore/LowLevel/Graphics/Stages/GFXTextureBinding.h"

namespace Velmora {
namespace EngineCore {

namespace {

typedef GFXDeviceContext Context;
typedef Context::State State;
typedef Context::TextureUnit Unit;
typedef GFXVertexBuffer VB;

// Soft particles: the vertex program with the clip position and eye depth, and the fragment
// program reading the depth (only its rectangle-texture variant has a text on OpenGL).
constexpr u64 kVertexSoftParticles = 6;
constexpr u64 kFragmentSoftParticles = 45;
// Floor for the softness divisor in DrawParticles: a softness of 0 gives a factor of 1 / 0.001 =
// 1000 instead of a division by zero.
constexpr float kMinimumSoftness = 0.001f;

// The smaller of the device's unit count and the context's own record count, so that clearing up
// to this bound stays inside aTextureUnits.
u32 UnitCount(const GFXDeviceCaps& caps) {
    return caps.iMaxTextureUnits < Context::kTextureUnitCount ? caps.iMaxTextureUnits : Context::kTextureUnitCount;
}

}  // namespace

// Called after SetupRS in DrawParticlesBegin, so these values hold wherever both set the same
// state. The blend is only half given here: the destination factor depends on the system and comes
// from DrawParticles. Depth writing is likewise left to the caller.
void GFXDevice::SetupEffectRunStates(bool depthTest, bool smoothShading) {
    Context* context = Context::GetCurrent();
    if (!context) return;
    context->SetState(Context::kBitFillMode, &State::eFillMode, u32(Context::kFillSolid));
    context->SetState(Context::kBitDepthTest, &State::bDepthTest, u32(depthTest));
    context->SetState(Context::kBitDepthFunc, &State::eDepthFunc, u32(Context::kCompareLessEqual));
    context->SetState(Context::kBitLighting, &State::bLighting, 0u);
    context->SetState(Context::kBitBlend, &State::bBlend, 1u);
    context->SetState(Context::kBitBlendSrc, &State::eBlendSrc, u32(Context::kBlendSrcAlpha));
    context->SetState(Context::kBitAlphaTestEnabled, &State::bAlphaTestEnabled, 0u);
    context->SetState(Context::kBitAlphaRef, &State::fAlphaRef, 0.0f);
    // Both faces are drawn, so a quad shows whichever way its corners wind on the screen.
    context->SetState(Context::kBitCullFace, &State::bCullFace, 0u);
    context->SetState(Context::kBitFogEnabled, &State::bFogEnabled, 0u);
    context->SetState(Context::kBitShadeModel, &State::eShadeModel,
                      u32(smoothShading ? Context::kShadeSmooth : Context::kShadeFlat));
    context->SetState(Context::kBitNormalize, &State::bNormalize, 0u);
    context->SetState(Context::kBitPolygonOffset, &State::bPolygonOffset, 0u);
}

// Makes unit 0 yield texture times vertex colour, for colour and alpha alike, which lets the
// opacity and tint written into the vertices act on the texture.
void GFXDevice::SetupEffectTextureStage() {
    Context* context = Context::GetCurrent();
    if (!context) return;
    if (oCaps.bTextureEnvCombine) {
        context->SetUnitState(0, Unit::kBitColorOp, &Unit::eColorOp, u32(Context::kOpModulate));
        context->SetUnitState(0, Unit::kBitColorArg0, &Unit::eColorArg0, u32(Context::kArgTexture));
        context->SetUnitState(0, Unit::kBitColorArg1, &Unit::eColorArg1, u32(Context::kArgPrimaryColor));
        context->SetUnitState(0, Unit::kBitAlphaOp, &Unit::eAlphaOp, u32(Context::kOpModulate));
        context->SetUnitState(0, Unit::kBitAlphaArg0, &Unit::eAlphaArg0, u32(Context::kArgTexture));
        context->SetUnitState(0, Unit::kBitAlphaArg1, &Unit::eAlphaArg1, u32(Context::kArgPrimaryColor));
        // The units above 0 are cleared because one left on by an earlier draw would go on
        // combining its texture into the result.
        ClearTextureUnitsFrom(1, UnitCount(oCaps));
    } else {
        context->SetUnitState(0, Unit::kBitColorOp, &Unit::eColorOp, u32(Context::kOpModulate));
    }
}

// Fixes how unit 0 is sampled, with U clamped and V chosen by the caller. The texture matrix and
// coordinate generation are switched off so that the coordinates written into the vertices reach
// the texture unchanged.
void GFXDevice::SetupEffectUnitSampling(u32 wrapV, u32 minFilter) {
    Context* context = Context::GetCurrent();
    if (!context) return;
    context->SetUnitState(0, Unit::kBitWrapU, &Unit::eWrapU, u32(Context::kWrapClampToEdge));
    context->SetUnitState(0, Unit::kBitWrapV, &Unit::eWrapV, wrapV);
    context->SetUnitState(0, Unit::kBitMinFilter, &Unit::eMinFilter, minFilter);
    context->SetUnitState(0, Unit::kBitMagFilter, &Unit::eMagFilter, u32(Context::kMagLinear));
    context->SetUnitState(0, Unit::kBitTextureMatrix, &Unit::bTextureMatrix, 0u);
    context->SetUnitState(0, Unit::kBitTexGen, &Unit::eTexGen, u32(Context::kTexGenNone));
}

// Binds one system's texture on unit 0, with the dummy texture in place of a null one. The
// minifying filter is chosen again for each texture and replaces the one DrawParticlesBegin set;
// the dummy gets the filter without mipmaps.
void GFXDevice::SetupEffectTexture(const GFXRenderTexture* texture) {
    Context* context = Context::GetCurrent();
    if (!context) return;
    GFXTextureBinding::BindTexture(*context, 0, texture ? texture : DescribeOwnTexture(oInternal.pDummyTexture));
    // A texture without mipmaps would not be complete with a mipmapped filter.
    const bool mipmapped = texture && texture->iLevelCount > 1;
    context->SetUnitState(0, Unit::kBitMinFilter, &Unit::eMinFilter,
                          u32(mipmapped ? Context::kMinLinearMipmapNearest : Context::kMinLinear));
}

// Opens a run. A depth texture selects the soft-particle programs, and without one the fixed
// texture stage is used. The constants set here hold for the whole run, so DrawParticles adds only
// what differs between systems.
bool GFXDevice::DrawParticlesBegin(const GFXRenderTexture* depth, float near, float far, bool offscreen) {
    Context* context = Context::GetCurrent();
    if (context) context->Reset();
    // The particle vertices are written out in drawing order, four or six to a particle, so no
    // index buffer takes part.
    SetCurrentIndexBuffer(nullptr);
    SetCurrentTangentBuffer(nullptr);
    SetupViewport(1.0f, nullptr);
    SetupRS();
    // Offscreen runs switch the depth test off here, and DrawParticles does not turn it on again
    // for them.
    SetupEffectRunStates(!offscreen, false);
    // Particles are blended, so they leave the depth buffer alone: a written depth would cut out
    // particles drawn later but lying behind.
    if (context) context->SetState(Context::kBitDepthWrite, &State::bDepthWrite, 0u);
    bParticleRunSoft = false;
    bParticleRunOffscreen = offscreen;

    if (depth) {
        const bool rectangle = depth->bRectangle && !oCaps.bNonPowerOfTwoTextures;
        const u64 fragment = kFragmentSoftParticles + (rectangle ? GFXDeviceSfxPass::kRectangleOnUnit0 : 0);
        // This return comes before bParticleRange is raised, so a failed begin does not itself
        // open the run for DrawParticles.
        if (!SetupSpecialLinkedProgram(kVertexSoftParticles, fragment)) return false;
        if (context) {
            // Depth goes on unit 1 because DrawParticles binds each system's own texture on unit
            // 0. Nearest filtering keeps depths of different surfaces from being averaged into one
            // that belongs to neither.
            GFXTextureBinding::BindTexture(*context, 1, depth);
            context->SetUnitState(1, Unit::kBitWrapU, &Unit::eWrapU, u32(Context::kWrapClampToEdge));
            context->SetUnitState(1, Unit::kBitWrapV, &Unit::eWrapV, u32(Context::kWrapClampToEdge));
            context->SetUnitState(1, Unit::kBitMinFilter, &Unit::eMinFilter, u32(Context::kMinNearest));
            context->SetUnitState(1, Unit::kBitMagFilter, &Unit::eMagFilter, u32(Context::kMagNearest));
            const float n = near, f = far;
            using GFXDeviceSfxPass::SafeInverse;
            using GFXDeviceSfxPass::SetFragmentLocal;
            // The first two values turn a perspective depth d in 0..1 into a reciprocal eye
            // distance, 1/n - d (f - n) / (f n). With n = 1 and f = 100 they are 1 and -0.99: d =
            // 0 gives 1, the near distance, and d = 1 gives 0.01, the reciprocal of 100.
            SetFragmentLocal(*context, 0, SafeInverse(n), -(f - n) * SafeInverse(f * n), SafeInverse(f - n), 0.0f);
            SetFragmentLocal(*context, 1, float(depth->iWidth), float(depth->iHeight), 0.0f, 0.0f);
            const GFXRenderTarget* target = oInput.pCurrentRenderTarget;
            const float vx = target ? target->aViewport[0] : 0.0f, vy = target ? target->aViewport[1] : 0.0f;
            const float vw = target ? target->aViewport[2] : 1.0f, vh = target ? target->aViewport[3] : 1.0f;
            // Centre and half size of the viewport, which take x and y from -1..1 to a position in
            // the target as centre + half size * x. The default viewport 0, 0, 1, 1 gives 0.5 +
            // 0.5x, so 0..1; one starting at 0.5 with width 0.5 gives 0.75 + 0.25x, so 0.5..1.
            SetFragmentLocal(*context, 2, vx + vw * 0.5f, vy + vh * 0.5f, 0.0f, 0.0f);
            SetFragmentLocal(*context, 3, vw * 0.5f, vh * 0.5f, 1.0f, 1.0f);
        }
        bParticleRunSoft = true;
    } else {
        // This platform's back ends all offer the fixed-function pipeline: the texture stage.
        SetupEffectTextureStage();
    }

    SetupEffectUnitSampling(Context::kWrapClampToEdge, Context::kMinLinearMipmapNearest);
    oDraw.bParticleRange = 1;
    return true;
}

// Writes one system into a buffer filled from front to back and restarted when full, then draws
// that range. False is returned only when a particle buffer cannot be provided; an empty system or
// a failed lock returns true, so the caller's run can go on.
bool GFXDevice::DrawParticles(const GFXParticle* particles, u32 count, const GFXRenderTexture* texture, bool depthTest,
                              bool additive, bool objectSpace, float opacity, bool useCustomAxis,
                              const Vector3& customAxis, bool rotate, bool velocityOriented, bool velocityScaled,
                              float maxVelocityScale, float softness, u8 sheetColumns, u8 sheetRows,
                              float sheetFrequency, bool sheetUsesLifeTime, float aspectRatio) {
    // Outside a run the draw would take the whole buffer: nothing is drawn.
    if (!particles || count == 0 || !oDraw.bParticleRange) return true;
    const bool sheet = GFXParticleVertices::UsesSheet(sheetColumns, sheetRows);
    if (sheet && !CheckParticleSheetBuffer(kParticleBufferVertexCount)) return false;
    if (!CheckParticleBuffer(kParticleBufferVertexCount)) return false;

    GFXVertexBuffer* buffer = sheet ? oInternal.pParticleSheetBuffer : oInternal.pParticleBuffer;
    // These are references: assigning start and cursor updates the device's own record of the
    // buffer in use, which is how the next system finds where to continue. The sheet buffer and
    // the plain one advance separately.
    u32& start = sheet ? oInternal.nParticleSheetBaseVertex : oInternal.nParticleBaseVertex;
    u32& cursor = sheet ? oInternal.nParticleSheetNextVertex : oInternal.nParticleNextVertex;
    const bool quads = oCaps.bQuadPrimitives != 0;
    const u32 perParticle = quads ? 4 : 6;
    const u32 capacity = buffer->GetVertexCount();
    // Particles beyond the buffer's capacity are left out. With 1000 vertices and six per
    // particle, at most 166 particles are drawn, using 996 vertices.
    const u32 drawn = count < capacity / perParticle ? count : capacity / perParticle;
    const u32 vertices = drawn * perParticle;
    if (vertices == 0) return true;
    // Appending promises not to touch vertices that earlier draws may still be reading; otherwise
    // writing restarts at 0 and the old contents are discarded. With a capacity of 1000 and the
    // cursor at 900, 96 vertices are appended, while 100 restart because the comparison is strict.
    // The 64-bit sum cannot wrap.
    const bool append = u64(cursor) + vertices < capacity;
    start = append ? cursor : 0;
    if (!buffer->Lock(VB::kLockWrite, start, vertices, append ? VB::kLockOptionNoOverwrite : VB::kLockOptionDiscard))
        return true;

    SetCurrentVertexBuffer(buffer);
    SetCurrentColorBuffer(buffer);
    SetupVPU_Streams();
    SetupRS_Matrices();
    SetupEffectTexture(texture);
    Context* context = Context::GetCurrent();
    // Two layers of alpha 0.5 over a destination alpha of 1 leave 0.25, the share of the
    // background that still shows through.
    const bool separateAlpha = bParticleRunOffscreen && !additive && oCaps.bSeparateBlendFunctions;
    if (context) {
        context->SetState(Context::kBitBlendDst, &State::eBlendDst,
                          u32(additive ? Context::kBlendOne : Context::kBlendInvSrcAlpha));
        if (separateAlpha) {
            // The destination alpha becomes destination alpha x (1 - source alpha).
            context->SetState(Context::kBitSeparateAlphaBlend, &State::bSeparateAlphaBlend, 1u);
            context->SetState(Context::kBitAlphaBlendSrc, &State::eAlphaBlendSrc, u32(Context::kBlendZero));
            context->SetState(Context::kBitAlphaBlendDst, &State::eAlphaBlendDst, u32(Context::kBlendInvSrcAlpha));
        }
        // Only a plain on-screen run takes the caller's depth test; soft and offscreen runs keep
        // the one set at the begin.
        if (!bParticleRunOffscreen && !bParticleRunSoft)
            context->SetState(Context::kBitDepthTest, &State::bDepthTest, u32(depthTest));
    }

    GFXParticleVertices::Setup setup;
    // For object-space particles the inverse model matrix is handed over, since the axes are then
    // needed in the space the model matrix is applied to.
    GFXParticleVertices::ComputeAxes(oInput.vCameraXAxis, oInput.vCameraYAxis, oInput.vCameraZAxis, useCustomAxis,
                                     customAxis, objectSpace ? &oInput.mInverseModel : nullptr, setup.vRight, setup.vUp,
                                     setup.vForward);
    GFXParticleVertices::ComputeAspectFactors(aspectRatio, setup.fWidth, setup.fHeight);
    setup.fOpacity = opacity;
    setup.fMaxVelocityScale = maxVelocityScale;
    setup.eOrientation = GFXParticleVertices::ChooseOrientation(rotate, velocityOriented, velocityScaled);
    setup.bTexCoordFirst = buffer->GetVertexFormat() == VB::kFormatTexColorPosition;
    // Must agree with perParticle above, because the locked range was sized from it.
    setup.bQuads = quads;
    setup.bSwapRedBlue = oCaps.bAlternativeColorByteOrder != 0;
    setup.bSheet = sheet;
    setup.bSheetUsesLifeTime = sheetUsesLifeTime;
    setup.iSheetColumns = sheetColumns;
    setup.iSheetRows = sheetRows;
    setup.fSheetFrequency = sheetFrequency;
    GFXParticleVertices::Write(setup, particles, drawn, buffer->GetLockPointer());
    // The lock pointer is finished with here, and the buffer has to be unlocked before it is drawn
    // from.
    buffer->Unlock();

    if (bParticleRunSoft && context) {
        // Softness belongs to the system, so this constant is set per draw, unlike locals 0 to 3.
        // A softness of 0.5 gives a factor of 2.
        const float fade = softness > kMinimumSoftness ? softness : kMinimumSoftness;
        GFXDeviceSfxPass::SetFragmentLocal(*context, 4, 1.0f / fade, 1.0f, 1.0f, 1.0f);
    }
    // Advanced only after a successful lock, so a skipped system uses up no space.
    cursor = start + vertices;
    oDraw.iPrimitiveType = quads ? kPrimitiveQuadList : kPrimitiveTriangleList;
    DrawPrimitives();
    // Switched off again because the next system of the run may be additive and would not set
    // these factors itself.
    if (separateAlpha && context) context->SetState(Context::kBitSeparateAlphaBlend, &State::bSeparateAlphaBlend, 0u);
    return true;
}

// Lowering bParticleRange makes later DrawParticles calls do nothing until another begin. Blend
// and depth states stay as the run left them.
bool GFXDevice::DrawParticlesEnd() {
    SetCurrentVertexBuffer(nullptr);
    SetCurrentColorBuffer(nullptr);
    oDraw.bParticleRange = 0;
    bParticleRunSoft = false;
    bParticleRunOffscreen = false;
    return true;
}

}  // namespace EngineCore
}  // namespace Velmora
