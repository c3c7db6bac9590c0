// The stencil mask of line-interleaved stereo output: every even row (or column) of the window
// target gets its stencil inverted, which the two views then test against.
#include "EngineCore/LowLevel/Core/Math/Vector.h"
#include "EngineCore/LowLevel/Graphics/Buffers/GFXVertexBuffer.h"
#include "EngineCore/LowLevel/Graphics/Context/GFXDeviceContext.h"
#include "EngineCore/LowLevel/Graphics/Context/GFXRenderTarget.h"
#include "EngineCore/LowLevel/Graphics/GFXDevice/GFXDevice.h"

namespace Velmora {
namespace EngineCore {

namespace {
// Position only, and constant black: nothing but the stencil is written anyway.
const u64 kStereoVertexProgram = 9;
const u64 kStereoFragmentProgram = 43;
}  // namespace

bool GFXDevice::PrepareStencilForStereoRendering(bool rows) {
    typedef GFXDeviceContext Context;
    const GFXRenderTarget* target = oInput.pCurrentRenderTarget;
    Context* context = Context::GetCurrent();
    if (!target || !target->pWindow || !context) return false;
    if (!Check2DRenderingBuffer(k2DFrameVertexCount)) return false;
    context->Reset();
    SetupViewport(1.0f, nullptr);

    const u32 width = nViewportWidth;
    const u32 height = nViewportHeight;
    oInput.mView.CreateIdentity();
    oInput.mModel.CreateIdentity();
    oInput.mProjection.CreateOrtho(Vector2(0.0f, 0.0f), Vector2(float(width), float(height)), -1.0f, 1.0f, false);
    SetupRS_Matrices();
    SetCurrentIndexBuffer(nullptr);
    SetCurrentColorBuffer(nullptr);
    SetCurrentTangentBuffer(nullptr);
    SetCurrentLightMapCoordBuffer(nullptr);
    SetCurrentVertexBuffer(oInternal.p2DRenderingBuffer);
    SetupVPU_Streams();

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

    bool ready = true;
    if (Uses2DPrograms()) {
        ready = CreateSpecialVertexProgram(kStereoVertexProgram, nullptr) &&
                CreateSpecialFragmentProgram(kStereoFragmentProgram, nullptr) &&
                SetupSpecialLinkedProgram(kStereoVertexProgram, kStereoFragmentProgram);
    }
    const u32 count = (rows ? height : width) & ~1u;
    if (ready && count >= 2) {
        if (GFXVertexBuffer* buffer = Lock2DVertices(count, false)) {
            // Through the pixel centres: a line along the edge between two rows or columns would
            // light the one before it.
            for (u32 i = 0; i < count / 2; ++i) {
                const float at = float(2 * i) + 0.5f;
                float* start = buffer->GetLockedComponent<float>(GFXVertexBuffer::kPosition, 2 * i);
                float* end = buffer->GetLockedComponent<float>(GFXVertexBuffer::kPosition, 2 * i + 1);
                start[0] = rows ? 0.0f : at;
                start[1] = rows ? at : 0.0f;
                end[0] = rows ? float(width) : at;
                end[1] = rows ? at : float(height);
                start[2] = end[2] = 0.0f;
            }
            Draw2DVertices(count, kPrimitiveLineList);
        }
    }

    SetCurrentIndexBuffer(nullptr);
    SetCurrentVertexBuffer(nullptr);
    SetCurrentColorBuffer(nullptr);
    SetCurrentTangentBuffer(nullptr);
    SetCurrentLightMapCoordBuffer(nullptr);
    SetCurrentMaterial(nullptr, nullptr);
    PostDrawCleanup();
    return ready;
}

}  // namespace EngineCore
}  // namespace Velmora
