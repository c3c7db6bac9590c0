// The distortion passes: the frame redrawn with displaced texture coordinates (an animated wave, an
// offset map, a deformed grid or mesh) and the barrel warp of a side-by-side stereo picture for
// the lenses of a head-mounted display.
#include "EngineCore/LowLevel/Core/Math/MathConstants.h"
#include "EngineCore/LowLevel/Graphics/Buffers/GFXIndexBuffer.h"
#include "EngineCore/LowLevel/Graphics/Buffers/GFXVertexBuffer.h"
#include "EngineCore/LowLevel/Graphics/Context/GFXDeviceContext.h"
#include "EngineCore/LowLevel/Graphics/GFXDevice/GFXDevice.h"
#include "EngineCore/LowLevel/Graphics/GFXDevice/GFXDeviceSfxPass.h"

namespace Velmora {
namespace EngineCore {

using namespace GFXDeviceSfxPass;

namespace {

typedef GFXDeviceContext Context;
typedef Context::TextureUnit Unit;

// The fragment programs of the passes (2D source numbers; the warp has only the rectangle variant).
constexpr u64 kFragmentWave = 11;
constexpr u64 kFragmentOffsetMap = 12;
constexpr u64 kDistortionFragmentCopy = 60;
constexpr u64 kFragmentLensWarp = 101;
// The vertex program with a second coordinate set for the offset map.
constexpr u64 kVertexTwoCoordinates = 8;


float ClampOffset(float value, float low, float high) { return value < low ? low : (value > high ? high : value); }

u32 WrapOf(u8 clamp) { return u32(clamp == 1 ? Context::kWrapClampToEdge : Context::kWrapRepeat); }

// What the draw of a grid or mesh changes of unit 0 without programs, put back after it.
struct FixedFunctionStage {
    u32 eColorOp, eColorArg0, eAlphaOp, eAlphaArg0;
    GFXColor cCurrentColor;
};

// The caller's geometry drawn once in place of the quad with the source on unit 0, then the quad
// bound again and the render states re-applied.
bool DrawGeometry(GFXDevice& device, const GFXRenderTexture* source, GFXVertexBuffer* vertices,
                  GFXIndexBuffer* indices) {
    bool programs = false;
    Context* context = BeginSourcePass(device, source, kVertexFullScreen, kDistortionFragmentCopy, false, programs);
    if (!context) return false;

    const Unit& unit = context->aTextureUnits[0];
    const FixedFunctionStage saved = {unit.eColorOp, unit.eColorArg0, unit.eAlphaOp, unit.eAlphaArg0,
                                      context->oDesired.cCurrentColor};
    // Without programs a rectangle source is addressed in texels through the texture matrix.
    const bool textureMatrix = !programs && source->bRectangle;
    if (programs) {
        SetSourceScale(*context, source);
    } else {
        context->pVertexProgram = nullptr;
        context->pFragmentProgram = nullptr;
        SetupFixedFunctionCopy(*context);
        if (textureMatrix) {
            Matrix44 scale;
            scale.CreateIdentity();
            scale.m[0] = float(source->iWidth);
            scale.m[5] = float(source->iHeight);
            context->aTextureUnits[0].mTexture = scale;
            context->aTextureUnits[0].iUnitDirty |= 1u << Unit::kBitTextureMatrix;
            context->SetUnitState(0, Unit::kBitTextureMatrix, &Unit::bTextureMatrix, 1u);
        }
    }

    GFXVertexBuffer* quad = device.oDraw.pVertexBuffer;
    if (quad) quad->AddRef();
    const u8 primitiveType = device.oDraw.iPrimitiveType;
    device.SetCurrentVertexBuffer(vertices);
    device.SetCurrentIndexBuffer(indices);
    device.SetupVPU_Streams();
    device.oDraw.iPrimitiveType = GFXDevice::kPrimitiveTriangleList;
    BindTexture(*context, 0, source);
    SetupAlphaBlending(*context, GFXDevice::kSfxBlendReplace, 1.0f);
    device.DrawPrimitives();

    device.oDraw.iPrimitiveType = primitiveType;
    device.SetCurrentIndexBuffer(nullptr);
    device.SetCurrentVertexBuffer(quad);
    if (quad) quad->Release();
    device.SetupVPU_Streams();
    device.SetupRS();
    if (!programs) {
        if (textureMatrix) context->SetUnitState(0, Unit::kBitTextureMatrix, &Unit::bTextureMatrix, 0u);
        context->SetUnitState(0, Unit::kBitColorOp, &Unit::eColorOp, saved.eColorOp);
        context->SetUnitState(0, Unit::kBitColorArg0, &Unit::eColorArg0, saved.eColorArg0);
        context->SetUnitState(0, Unit::kBitAlphaOp, &Unit::eAlphaOp, saved.eAlphaOp);
        context->SetUnitState(0, Unit::kBitAlphaArg0, &Unit::eAlphaArg0, saved.eAlphaArg0);
        context->SetState(Context::kBitCurrentColor, &Context::State::cCurrentColor, saved.cCurrentColor);
    }
    return true;
}

}  // namespace

bool GFXDevice::DrawSfxDistortion(const GFXRenderTexture* texture, SfxBlendType blend, float factor,
                                  float amplitude, float frequency, float tiling) {
    bool programs = false;
    Context* context = BeginSourcePass(*this, texture, kVertexFullScreen, kFragmentWave, true, programs);
    if (!context) return false;
    const float a = ClampOffset(amplitude, 0.0f, 1.0f), f = ClampOffset(frequency, 0.0f, 10.0f);
    const float t = ClampOffset(tiling, 0.1f, 1000.0f);
    // The quad's coordinate stays 0..1: the program keeps the borders still and scales to texels.
    SetSourceScale(*context, nullptr);
    SetFragmentLocal(*context, 0, t, t, f * kTwoPi * fTime, a);
    SetFragmentLocal(*context, 1, 2.0f, -1.0f, 1.0f, 5.0f);
    SetFragmentLocal(*context, 2, float(texture->iWidth), float(texture->iHeight), 0.0f, 0.0f);
    FinishSourcePass(*this, *context, texture, false, blend, factor);
    return true;
}

bool GFXDevice::DrawSfxDistortionMap(const GFXRenderTexture* texture, SfxBlendType blend, float factor,
                                     float amplitude, const GFXRenderTexture* map, float offsetU, float offsetV,
                                     float scaleU, float scaleV, u8 clampU, u8 clampV) {
    if (!IsBindable(map)) return false;
    bool programs = false;
    Context* context = BeginSourcePass(*this, texture, kVertexTwoCoordinates, kFragmentOffsetMap, true, programs);
    if (!context) return false;
    SetVertexLocal(*context, 0, 0.0f, 0.0f, 0.0f, 0.0f);
    SetVertexLocal(*context, 1, 1.0f, 1.0f, 1.0f, 1.0f);
    SetVertexLocal(*context, 2, offsetU, offsetV, 0.0f, 0.0f);
    SetVertexLocal(*context, 3, scaleU, scaleV, 1.0f, 1.0f);
    const bool rectangle = texture->bRectangle != 0;
    SetFragmentLocal(*context, 0, rectangle ? float(texture->iWidth) : 1.0f, rectangle ? float(texture->iHeight) : 1.0f,
                     amplitude, 0.0f);
    // A byte of 127 in the map moves nothing.
    SetFragmentLocal(*context, 1, 2.0f, -254.0f / 255.0f, 0.0f, 0.0f);
    context->SetUnitState(1, Unit::kBitWrapU, &Unit::eWrapU, WrapOf(clampU));
    context->SetUnitState(1, Unit::kBitWrapV, &Unit::eWrapV, WrapOf(clampV));
    DrawTwoTextures(*this, *context, texture, false, map, false, blend, factor);
    context->SetUnitState(1, Unit::kBitWrapU, &Unit::eWrapU, u32(Context::kWrapClampToEdge));
    context->SetUnitState(1, Unit::kBitWrapV, &Unit::eWrapV, u32(Context::kWrapClampToEdge));
    return true;
}

bool GFXDevice::DrawSfxDistortionGrid(const GFXRenderTexture* texture, GFXVertexBuffer* grid) {
    if (!grid) return false;
    return DrawGeometry(*this, texture, grid, nullptr);
}

bool GFXDevice::DrawSfxDistortionMesh(const GFXRenderTexture* texture, GFXVertexBuffer* vertices,
                                      GFXIndexBuffer* indices) {
    if (!vertices || !indices) return false;
    return DrawGeometry(*this, texture, vertices, indices);
}

bool GFXDevice::DrawSfxHMDWarp(const GFXRenderTexture* texture, const Vector2& lensCenter,
                               const Vector2& screenCenter, const Vector2& scaleIn, const Vector2& scale,
                               const Vector4& warp) {
    // The warp program reads rectangle textures only.
    if (!texture || !texture->bRectangle) return false;
    bool programs = false;
    Context* context = BeginSourcePass(*this, texture, kVertexFullScreen, kFragmentLensWarp, true, programs);
    if (!context) return false;
    const float w = float(texture->iWidth), h = float(texture->iHeight);
    // The eye's half of the picture, 0.25 W wide to the lens for a height of 0.5 H.
    const float f = h > 0.0f ? (0.25f * w) / (0.5f * h) : 0.0f;
    SetSourceScale(*context, texture);
    SetFragmentLocal(*context, 0, warp.x, warp.y, warp.z, warp.w);
    SetFragmentLocal(*context, 1, lensCenter.x * w, lensCenter.y * h, 0.0f, 0.0f);
    SetFragmentLocal(*context, 2, (screenCenter.x - 0.25f) * w, (screenCenter.y - 0.5f) * h, 0.0f, 0.00001f);
    SetFragmentLocal(*context, 3, (screenCenter.x + 0.25f) * w, (screenCenter.y + 0.5f) * h, 0.0f, 0.00001f);
    SetFragmentLocal(*context, 4, scale.x * w, scale.y * h * f, 0.0f, 0.0f);
    SetFragmentLocal(*context, 5, SafeInverse(w) * scaleIn.x, SafeInverse(h * f) * scaleIn.y, 0.0f, 0.0f);
    FinishSourcePass(*this, *context, texture, false, kSfxBlendReplace, 1.0f);
    return true;
}

}  // namespace EngineCore
}  // namespace Velmora
