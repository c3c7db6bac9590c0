// The stencil mask of line-interleaved stereo output: every even row (or column) of the window
// target gets its stencil inverted, which the two views then test against.
#include "EngineCore/LowLevel/Core/Containers/Array.h"
#include "EngineCore/LowLevel/Core/Math/Vector.h"
#include "EngineCore/LowLevel/Core/Memory/Memory.h"
#include "EngineCore/LowLevel/Graphics/GFXDevice/GFXDevice.h"
#include "EngineCore/LowLevel/Graphics/Context/GFXDeviceContext.h"
#include "EngineCore/LowLevel/Graphics/Context/GFXRenderTarget.h"

namespace Velmora {
namespace EngineCore {

bool GFXDevice::PrepareStencilForStereoRendering(bool rows) {
    typedef GFXDeviceContext Context;
    const GFXRenderTarget* target = oInput.pCurrentRenderTarget;
    Context* context = Context::GetCurrent();
    if (!target || !target->pWindow || !context) return false;
    context->Reset();
    SetupViewport(1.0f, nullptr);

    const u32 width = nViewportWidth;
    const u32 height = nViewportHeight;
    oInput.mView.CreateIdentity();
    oInput.mModel.CreateIdentity();
    oInput.mProjection.CreateOrtho(Vector2(0.0f, 0.0f), Vector2(float(width), float(height)), -1.0f, 1.0f, false);
    SetupRS_Matrices();

    // Every fragment fails the stencil test, inverting its stencil value and writing nothing else.
    context->SetState(Context::kBitColorWriteMask, &Context::State::iColorWriteMask, 0u);
    context->SetState(Context::kBitDepthTest, &Context::State::bDepthTest, 0u);
    context->SetState(Context::kBitDepthWrite, &Context::State::bDepthWrite, 0u);
    context->SetState(Context::kBitStencilTest, &Context::State::bStencilTest, 1u);
    context->SetState(Context::kBitStencilWriteMask, &Context::State::iStencilWriteMask, 0xFFFFFFFFu);
    context->SetState(Context::kBitStencilFunc, &Context::State::eStencilFunc, u32(Context::kCompareNever));
    context->SetState(Context::kBitStencilRef, &Context::State::iStencilRef, 1);
    context->SetState(Context::kBitStencilReadMask, &Context::State::iStencilReadMask, 1u);
    context->SetState(Context::kBitStencilFail, &Context::State::eStencilFail, u32(Context::kStencilInvert));
    context->SetState(Context::kBitStencilDepthFail, &Context::State::eStencilDepthFail, u32(Context::kStencilKeep));
    context->SetState(Context::kBitStencilPass, &Context::State::eStencilPass, u32(Context::kStencilKeep));

    const u32 count = (rows ? height : width) & ~1u;
    if (count < 2) return true;
    Array<Vector3, Memory::kCategoryBuffers> vertices;
    if (vertices.AddEmpty(count, true) == kInvalidIndex) return false;
    // Through the pixel centres: a line along the edge between two rows or columns would light
    // the one before it.
    for (u32 i = 0; i < count / 2; ++i) {
        const float at = float(2 * i) + 0.5f;
        vertices[2 * i] = rows ? Vector3(0.0f, at, 0.0f) : Vector3(at, 0.0f, 0.0f);
        vertices[2 * i + 1] = rows ? Vector3(float(width), at, 0.0f) : Vector3(at, float(height), 0.0f);
    }
    context->oStreams = Context::StreamSet();
    context->oStreams.SetPointer(Context::StreamSet::Position, vertices.GetItems(), sizeof(Vector3), 0, false);
    u32 lines = 0;
    PrimitiveMode_GL(kPrimitiveLineList, lines);
    context->ApplyChanges();
    context->DrawPrimitive(lines, 0, count);
    // The vertices go with this call.
    context->oStreams = Context::StreamSet();
    return true;
}

}  // namespace EngineCore
}  // namespace Velmora
