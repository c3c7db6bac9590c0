// The 2D drawing frame: Draw2DBegin puts the current context into the fixed 2D state, Draw2DEnd
// undoes the per-draw state; between them the steps every 2D operation shares (world matrix,
// texture, blending, modulate stage, colour, programs, the streaming of vertices through the 2D
// rendering buffer), and the renderer's fade drawn with them.
#include <cmath>

#include "EngineCore/LowLevel/Core/Math/MathConstants.h"
#include "EngineCore/LowLevel/Graphics/Buffers/GFXVertexBuffer.h"
#include "EngineCore/LowLevel/Graphics/Context/GFXDeviceContext.h"
#include "EngineCore/LowLevel/Graphics/GFXDevice/GFXDevice.h"
#include "EngineCore/LowLevel/Graphics/Stages/GFXTextureBinding.h"

namespace Velmora {
namespace EngineCore {

namespace {

typedef GFXDeviceContext Context;
typedef Context::State State;
typedef Context::TextureUnit Unit;

// Rotations smaller than this, in radians, count as none, and Compute2DWorldMatrix then returns
// the identity.
const float kNoRotation = 0.000001f;
const u64 kVertexProgram2D = 7;
const u64 kFragmentProgram2D = 40;
const u64 kFragmentProgram2DModulate = 55;
const u64 kFragmentProgramText = 99;
const u64 kFragmentProgramTextModulate = 100;
// Added to a program number to select the form for texel-addressed textures: 65536 + 40 = 65576
// plain, and 65576 + 15 = 65591 for modulate, which is also 65536 + 55.
const u64 kRectangleVariant = 0x10000;
// The rectangle variant of the modulate program sits 15 after that of the plain one.
const u64 kRectangleModulateStep = 15;

using GFXTextureBinding::BindTexture;

void SetSampling(Context& context, u32 wrapU, u32 wrapV, u32 minify, u32 magnify) {
    context.SetUnitState(0, Unit::kBitWrapU, &Unit::eWrapU, wrapU);
    context.SetUnitState(0, Unit::kBitWrapV, &Unit::eWrapV, wrapV);
    context.SetUnitState(0, Unit::kBitMinFilter, &Unit::eMinFilter, minify);
    context.SetUnitState(0, Unit::kBitMagFilter, &Unit::eMagFilter, magnify);
}

// The colour operation gets three arguments and the alpha operation two. A modulate multiplies the
// first two, so its third colour argument is just filled in; interpolate uses it as the weight.
void SetCombine(Context& context, u32 unit, u32 colorOp, u32 color0, u32 color1, u32 color2, u32 alphaOp, u32 alpha0,
                u32 alpha1) {
    context.SetUnitState(unit, Unit::kBitColorOp, &Unit::eColorOp, colorOp);
    context.SetUnitState(unit, Unit::kBitColorArg0, &Unit::eColorArg0, color0);
    context.SetUnitState(unit, Unit::kBitColorArg1, &Unit::eColorArg1, color1);
    context.SetUnitState(unit, Unit::kBitColorArg2, &Unit::eColorArg2, color2);
    context.SetUnitState(unit, Unit::kBitAlphaOp, &Unit::eAlphaOp, alphaOp);
    context.SetUnitState(unit, Unit::kBitAlphaArg0, &Unit::eAlphaArg0, alpha0);
    context.SetUnitState(unit, Unit::kBitAlphaArg1, &Unit::eAlphaArg1, alpha1);
}

// The smaller of what the device offers and what the context tracks, so that a loop up to this
// count never indexes past the context's unit array.
u32 TextureUnitCount(const GFXDeviceCaps& caps) {
    return caps.iMaxTextureUnits < Context::kTextureUnitCount ? caps.iMaxTextureUnits : Context::kTextureUnitCount;
}

}  // namespace

// Must succeed before any 2D operation and be paired with Draw2DEnd. A false return means the
// rendering buffer or a program could not be had; b2DMode is then left as it was, although some
// state may already be changed. Without a current context the state writes are skipped and the
// rest still runs.
bool GFXDevice::Draw2DBegin(bool keepProjection, float aspectScale) {
    Context* context = Context::GetCurrent();
    if (context) context->Reset();
    if (!Check2DRenderingBuffer(k2DFrameVertexCount)) return false;

    oInput.aPassDirectionalLights.RemoveAll(false);
    oInput.aPassPointLights.RemoveAll(false);
    oInput.aPassSecondPointLights.RemoveAll(false);
    oInput.mView.CreateIdentity();
    oInput.mModel.CreateIdentity();
    // The 2D coordinates run from -1 to 1 on both axes whatever the viewport size, so (-1, -1) to
    // (1, 1) covers it all and one pixel is 2 / width by 2 / height units.
    oInput.mProjection.CreateOrtho(Vector2(-1.0f, -1.0f), Vector2(1.0f, 1.0f), -1.0f, 1.0f, false);
    // The orthographic projection above is set in either case; keepProjection just leaves out the
    // turn that follows the viewport rotation.
    if (!keepProjection) {
        const s16 rotation = oInput.iViewportRotation;
        // Degrees become radians for three values: -90, 90 and 180. Anything else, 270 included,
        // gives 0 and no turn.
        const float angle = rotation == -90 ? -kPi / 2.0f : rotation == 180 ? kPi : rotation == 90 ? kPi / 2.0f : 0.0f;
        if (angle != 0.0f) {
            Quaternion turn;
            turn.SetAngles(0.0f, 0.0f, angle);
            oInput.mProjection.Rotate(turn);
        }
    }

    // The buffer is made current before SetupVPU_Streams so that the streams are set up from it.
    // The shapes rely on this binding: Draw2DVertices does not bind the buffer again.
    SetCurrentVertexBuffer(oInternal.p2DRenderingBuffer);
    SetCurrentColorBuffer(nullptr);
    SetCurrentTangentBuffer(nullptr);
    SetCurrentLightMapCoordBuffer(nullptr);
    SetupViewport(aspectScale, nullptr);
    SetupRS();
    SetupVPU_Streams();

    if (context) {
        context->SetState(Context::kBitFillMode, &State::eFillMode, u32(Context::kFillSolid));
        context->SetState(Context::kBitShadeModel, &State::eShadeModel, u32(Context::kShadeSmooth));
        context->SetState(Context::kBitAlphaTestEnabled, &State::bAlphaTestEnabled, 0u);
        context->SetState(Context::kBitAlphaRef, &State::fAlphaRef, 0.0f);
        context->SetState(Context::kBitColorMaterial, &State::bColorMaterial, 0u);
        context->SetState(Context::kBitColorWriteMask, &State::iColorWriteMask, 15u);
        // With culling off, mirrored boxes and either winding stay visible. With depth test and
        // depth write off, 2D draws layer purely in the order they are issued.
        context->SetState(Context::kBitCullFace, &State::bCullFace, 0u);
        context->SetState(Context::kBitDepthTest, &State::bDepthTest, 0u);
        context->SetState(Context::kBitDepthFunc, &State::eDepthFunc, u32(Context::kCompareLessEqual));
        context->SetState(Context::kBitDepthWrite, &State::bDepthWrite, 0u);
        context->SetState(Context::kBitFogEnabled, &State::bFogEnabled, 0u);
        context->SetState(Context::kBitLighting, &State::bLighting, 0u);
        context->SetState(Context::kBitNormalize, &State::bNormalize, 0u);
        context->SetState(Context::kBitPolygonOffset, &State::bPolygonOffset, 0u);
        Setup2DBlending(kBlend2DDefault, false);
        context->SetState(Context::kBitLineSmooth, &State::bLineSmooth, 1u);
        context->SetState(Context::kBitLineWidth, &State::fLineWidth, 1.0f);
    }

    if (!Uses2DPrograms()) {
        if (context && oCaps.bTextureEnvCombine) {
            // Colour is texture x constant x 2, so a channel of 128 leaves the texture about
            // unchanged and 255 doubles it. Alpha is a plain product and is not doubled, which is
            // why BlendColor halves its colour but not its alpha.
            SetCombine(*context, 0, Context::kOpModulate2x, Context::kArgTexture, Context::kArgConstant,
                       Context::kArgConstant, Context::kOpModulate, Context::kArgTexture, Context::kArgConstant);
            // Units left on by earlier rendering would otherwise still be combined over the result
            // of unit 0.
            ClearTextureUnitsFrom(1, TextureUnitCount(oCaps));
        } else if (context && oCaps.bTextureEnvModulate2x) {
            context->SetUnitState(0, Unit::kBitColorOp, &Unit::eColorOp, u32(Context::kOpModulate2x));
        }
    } else {
        // These are created up front so that a failure ends the frame here, before b2DMode is set,
        // and not in the middle of drawing.
        const u64 fragments[] = {kFragmentProgram2D, kFragmentProgramText, kFragmentProgram2DModulate};
        if (!CreateSpecialVertexProgram(kVertexProgram2D, nullptr)) return false;
        for (const u64 fragment : fragments) {
            if (!CreateSpecialFragmentProgram(fragment, nullptr)) return false;
        }
    }

    if (context) {
        context->SetUnitState(0, Unit::kBitTexGen, &Unit::eTexGen, u32(Context::kTexGenNone));
        context->SetUnitState(0, Unit::kBitTextureMatrix, &Unit::bTextureMatrix, 0u);
        // A starting value for draws that set no sampling of their own; Setup2DTexture replaces it
        // for each area shape.
        SetSampling(*context, Context::kWrapClampToEdge, Context::kWrapClampToEdge, Context::kMinLinear,
                    Context::kMagLinear);
    }
    b2DMode = true;
    return true;
}

// Switches off line smoothing and releases the buffers, the index buffer included. The depth,
// culling and blending states chosen by Draw2DBegin are not put back by the lines here, so code
// that draws next has to set what it needs.
bool GFXDevice::Draw2DEnd() {
    if (Context* context = Context::GetCurrent()) context->SetState(Context::kBitLineSmooth, &State::bLineSmooth, 0u);
    SetCurrentLightMapCoordBuffer(nullptr);
    SetCurrentVertexBuffer(nullptr);
    SetCurrentColorBuffer(nullptr);
    SetCurrentIndexBuffer(nullptr);
    PostDrawCleanup();
    b2DMode = false;
    return true;
}

// Turns the box about its centre without skewing it on a viewport that is not square. The product
// acts from right to left: centre to the origin, x divided by aspect, turn, x multiplied by
// aspect, back to the centre. At 800 by 600 the aspect is 0.75: an offset of 0.75 in x (300
// pixels) becomes 1, and a quarter turn makes it 1 in y, again 300 pixels.
Matrix44 GFXDevice::Compute2DWorldMatrix(const Vector2& p0, const Vector2& p1, float rotation, float aspect) {
    Matrix44 world;
    world.CreateIdentity();
    if (std::fabs(rotation) < kNoRotation) return world;
    const float cx = (p0.x + p1.x) * 0.5f;
    const float cy = (p0.y + p1.y) * 0.5f;
    Matrix44 toCentre, fromCentre, stretch, squeeze, turn;
    toCentre.CreateIdentity();
    toCentre.SetColumn3(3, Vector3(cx, cy, 0.0f));
    fromCentre.CreateIdentity();
    fromCentre.SetColumn3(3, Vector3(-cx, -cy, 0.0f));
    stretch.CreateIdentity();
    stretch.m[0] = aspect;
    squeeze.CreateIdentity();
    // A zero aspect must not reach the division; x then goes into the turn unscaled.
    squeeze.m[0] = aspect != 0.0f ? 1.0f / aspect : 1.0f;
    Quaternion q;
    q.SetAngles(0.0f, 0.0f, rotation);
    turn.CreateIdentity();
    turn.Rotate(q);
    return toCentre * stretch * turn * squeeze * fromCentre;
}

// Rectangle textures take coordinates in texels instead of 0 to 1. The answer drives both the
// scaling of the coordinates in the shapes and the choice of fragment program, so the two have to
// come from this same test.
bool GFXDevice::Is2DTexelAddressed(const GFXRenderTexture* texture) const {
    return texture && texture->bRectangle && !oCaps.bFlag36;
}

// A nonzero wrap value clamps to the edge and zero repeats. Filter 3 samples the nearest texel,
// and every other value is linear.
void GFXDevice::Setup2DTexture(const GFXRenderTexture* texture, u8 wrapU, u8 wrapV, u8 filter) {
    Context* context = Context::GetCurrent();
    if (!context) return;
    // A shape without a texture still samples unit 0, so the dummy texture is bound in place of
    // whatever the last draw left there.
    BindTexture(*context, 0, texture ? texture : DescribeOwnTexture(oInternal.pDummyTexture));
    const bool nearest = filter == 3;
    SetSampling(*context, wrapU ? Context::kWrapClampToEdge : Context::kWrapRepeat,
                wrapV ? Context::kWrapClampToEdge : Context::kWrapRepeat,
                nearest ? Context::kMinNearest : Context::kMinLinear,
                nearest ? Context::kMagNearest : Context::kMagLinear);
}

// Opaque switches blending off and leaves the factors alone. Default mixes by source alpha,
// modulate multiplies the target by the source colour, and add puts source x alpha on top of the
// target.
void GFXDevice::Setup2DBlending(u8 blendMode, bool opaque) {
    Context* context = Context::GetCurrent();
    if (!context) return;
    if (opaque) {
        context->SetState(Context::kBitBlend, &State::bBlend, 0u);
        context->SetState(Context::kBitAlphaTestEnabled, &State::bAlphaTestEnabled, 0u);
        return;
    }
    u32 source, destination;
    switch (blendMode) {
        case kBlend2DDefault:
            source = Context::kBlendSrcAlpha;
            destination = Context::kBlendInvSrcAlpha;
            break;
        case kBlend2DModulate:
            source = Context::kBlendZero;
            destination = Context::kBlendSrcColor;
            break;
        case kBlend2DAdd:
            source = Context::kBlendSrcAlpha;
            destination = Context::kBlendOne;
            break;
        default:
            // An unknown mode blends with the factors of the preceding call.
            context->SetState(Context::kBitBlend, &State::bBlend, 1u);
            return;
    }
    context->SetState(Context::kBitBlend, &State::bBlend, 1u);
    context->SetState(Context::kBitBlendSrc, &State::eBlendSrc, source);
    context->SetState(Context::kBitBlendDst, &State::eBlendDst, destination);
}

// Modulate blending ignores the source alpha, so this second stage fades the colour towards white
// first. A channel of 0.2 at alpha 0.5 becomes 0.2 x 0.5 + 1 x 0.5 = 0.6, and at alpha 0 it
// becomes 1, which leaves the target unchanged. With programs the modulate fragment program is
// selected instead; with fewer than two units there is no such stage.
void GFXDevice::Setup2DModulateStage(u8 blendMode) {
    Context* context = Context::GetCurrent();
    if (!context || Uses2DPrograms() || !oCaps.bTextureEnvCombine) return;
    if (TextureUnitCount(oCaps) < 2) return;
    if (blendMode == kBlend2DModulate) {
        BindTexture(*context, 1, DescribeOwnTexture(oInternal.pDummyTexture));
        // The third colour argument is read as its alpha: previous x its alpha + white x the rest.
        SetCombine(*context, 1, Context::kOpInterpolate, Context::kArgPrevious, Context::kArgTexture,
                   Context::kArgPrevious, Context::kOpReplace, Context::kArgPrevious, Context::kArgPrevious);
    } else {
        // Takes away the stage that a preceding modulate shape may have left on unit 1.
        ClearTextureUnitsFrom(1, 2);
    }
}

void GFXDevice::Setup2DColor(GFXColor color) {
    Context* context = Context::GetCurrent();
    if (!context) return;
    // Where the device has none of these features nothing later doubles the colour, so it is
    // doubled here and capped: 100 gives 200, 127 gives 254, and 128 or more gives 255. Alpha
    // stays as it is.
    if (!Uses2DPrograms() && !oCaps.bTextureEnvCombine && !oCaps.bTextureEnvModulate2x && !oCaps.bFragmentPrograms) {
        u8 channels[3] = {color.GetRed(), color.GetGreen(), color.GetBlue()};
        for (u8& c : channels) c = c >= 128 ? 255 : u8(c * 2);
        color = GFXColor(channels[0], channels[1], channels[2], color.GetAlpha());
    }
    context->SetState(Context::kBitCurrentColor, &State::cCurrentColor, color);
    context->SetState(Context::kBitEmissive, &State::cEmissive, color);
    // The combine stage set up by Draw2DBegin reads its colour from this constant.
    context->SetState(Context::kBitTextureConstant, &State::cTextureConstant, color);
}

// Text takes precedence over texel addressing: with alphaText set, the texelAddressed argument has
// no effect.
u64 GFXDevice::Get2DFragmentProgram(u8 blendMode, bool texelAddressed, bool alphaText) {
    const bool modulate = blendMode == kBlend2DModulate;
    if (alphaText) return modulate ? kFragmentProgramTextModulate : kFragmentProgramText;
    if (texelAddressed) return kRectangleVariant + kFragmentProgram2D + (modulate ? kRectangleModulateStep : 0);
    return modulate ? kFragmentProgram2DModulate : kFragmentProgram2D;
}

// On a device without 2D programs there is nothing to do and that counts as success. False means
// the pair could not be set up, and the area shapes then draw nothing.
bool GFXDevice::Setup2DPrograms(u64 fragmentProgram) {
    if (!Uses2DPrograms()) return true;
    if (!SetupSpecialLinkedProgram(kVertexProgram2D, fragmentProgram)) return false;
    Context* context = Context::GetCurrent();
    if (!context) return true;
    // The vertex program passes the texture coordinates through the rows in its locals 0 and 1.
    static const u8 kCustom0 = 64, kCustom1 = 65;
    // Identity rows: u is 1 x u + 0 x v and v is 0 x u + 1 x v, so the coordinates written by the
    // shapes arrive unchanged.
    const float rowU[4] = {1.0f, 0.0f, 0.0f, 0.0f};
    const float rowV[4] = {0.0f, 1.0f, 0.0f, 0.0f};
    context->SetVertexProgramConstant(0, rowU, kCustom0);
    context->SetVertexProgramConstant(1, rowV, kCustom1);
    return true;
}

// Hands out the next stretch of the buffer. Null means no buffer, a zero count or a failed lock,
// and there is then nothing to unlock. After success the caller must fill count vertices and pass
// the same count to Draw2DVertices, which unlocks.
GFXVertexBuffer* GFXDevice::Lock2DVertices(u32 count, bool appendCheck) {
    GFXVertexBuffer* buffer = oInternal.p2DRenderingBuffer;
    if (!buffer || count == 0) return nullptr;
    const u32 next = oInternal.n2DRenderingNextVertex;
    // The comparison is strict: in a buffer of 100 with next at 90, 9 vertices are appended, but
    // 10 restart at 0. With appendCheck set, appending also needs the device capability.
    const bool append = next + count < buffer->GetVertexCount() && (!appendCheck || oCaps.bDynamicBufferAppend);
    const u32 first = append ? next : 0;
    // Appending promises not to touch vertices that earlier draws may still be reading. Restarting
    // at 0 would overwrite them, so it discards the old contents instead.
    const GFXVertexBuffer::LockOption option =
        append ? GFXVertexBuffer::kLockOptionNoOverwrite : GFXVertexBuffer::kLockOptionDiscard;
    if (!buffer->Lock(GFXVertexBuffer::kLockWrite, first, count, option)) return nullptr;
    oInternal.n2DRenderingBaseVertex = first;
    return buffer;
}

void GFXDevice::Draw2DVertices(u32 count, u8 primitiveType) {
    GFXVertexBuffer* buffer = oInternal.p2DRenderingBuffer;
    if (!buffer) return;
    buffer->Unlock();
    // Set before the draw, so that base and next enclose exactly the vertices just written while
    // DrawPrimitives runs, and the next lock continues behind them.
    oInternal.n2DRenderingNextVertex = oInternal.n2DRenderingBaseVertex + count;
    if (count == 0) return;
    oDraw.iPrimitiveType = primitiveType;
    // Raised for this draw alone. DrawCachedShape also calls DrawPrimitives, on a buffer of its
    // own, and must find the flag at 0.
    oDraw.b2DRange = 1;
    DrawPrimitives();
    oDraw.b2DRange = 0;
}

// Opens and closes its own 2D frame, so it must not be called between another Draw2DBegin and
// Draw2DEnd. It returns true even when the frame could not begin and nothing was drawn.
bool GFXDevice::BlendColor(GFXColor color, float amount) {
    if (!Draw2DBegin(false, 1.0f)) return true;
    const float clamped = amount < 0.0f ? 0.0f : (amount > 1.0f ? 1.0f : amount);
    // The colour is halved because the texture stage, or Setup2DColor in its place, doubles it:
    // 255 becomes 127 and shows as 254. The alpha of the given colour is ignored; amount takes its
    // place, so 0.25 gives 63.
    const GFXColor half(u8(color.GetRed() * 0.5f), u8(color.GetGreen() * 0.5f), u8(color.GetBlue() * 0.5f),
                        u8(255.0f * clamped));
    // The box spans the whole projection. At an amount of 1 the alpha is 255, so the fill counts
    // as opaque and is drawn with blending off.
    Draw2DRectangle(Vector2(-1.0f, -1.0f), Vector2(1.0f, 1.0f), 0.0f, true, half, kBlend2DDefault, nullptr, 0.0f, 0.0f,
                    0.0f, 0.0f, 0.0f, 0.0f, 1.0f, 1.0f, 1, 1, 4);
    Draw2DEnd();
    return true;
}

}  // namespace EngineCore
}  // namespace Velmora
