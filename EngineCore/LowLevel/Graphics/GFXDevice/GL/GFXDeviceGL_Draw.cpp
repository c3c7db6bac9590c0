// The OpenGL draw of the device's current per-draw inputs: the GL primitive, the index buffer or
// the vertex range of a shared dynamic buffer, the context draw, and the frame statistics.
#include "EngineCore/LowLevel/Core/System/Log.h"
#include "EngineCore/LowLevel/Graphics/GFXDevice/GFXDevice.h"
#include "EngineCore/LowLevel/Graphics/GFXDevice/GL/GFXDeviceGL_HardwareObjects.h"
#include "EngineCore/LowLevel/Graphics/GFXDevice/GL/GLDriver.h"
#include "EngineCore/LowLevel/Graphics/Context/GFXDeviceContext.h"
#include "EngineCore/LowLevel/Graphics/Buffers/GFXIndexBuffer.h"
#include "EngineCore/LowLevel/Graphics/Buffers/GFXVertexBuffer.h"

namespace Velmora {
namespace EngineCore {

namespace {

// Indexed directly by the device's primitive type, so the order of the entries is the meaning of
// those numbers: 0 draws GL_TRIANGLES, 5 draws GL_QUADS, 6 draws GL_POINTS. A new mode belongs at
// the end, or the numbers already in use change meaning.
const GLenum kPrimitiveModes[] = {GL_TRIANGLES,  GL_TRIANGLE_STRIP, GL_TRIANGLE_FAN, GL_LINES,
                                  GL_LINE_STRIP, GL_QUADS,          GL_POINTS};

// The first and end vertex of the range a non-indexed draw of the buffer takes.
struct VertexRange {
    u32 iFirst;
    u32 iEnd;
};

// The first match wins. The 2D and particle flags count only when the buffer drawn is the shared
// buffer they belong to, so a stray flag does not cut another buffer's draw.
VertexRange RangeOf(const GFXDevice& device, const GFXVertexBuffer* buffer) {
    const GFXDevice::InternalDatas& buffers = device.oInternal;
    const GFXDevice::DrawInputs& draw = device.oDraw;
    if (draw.b2DRange && buffer == buffers.p2DRenderingBuffer)
        return {buffers.n2DRenderingBaseVertex, buffers.n2DRenderingNextVertex};
    if (draw.bParticleRange && buffer == buffers.pParticleBuffer)
        return {buffers.nParticleBaseVertex, buffers.nParticleNextVertex};
    if (draw.bParticleRange && buffer == buffers.pParticleSheetBuffer)
        return {buffers.nParticleSheetBaseVertex, buffers.nParticleSheetNextVertex};
    // From here on the flag alone decides: the trail, grass and curve ranges apply to whichever
    // buffer is being drawn.
    if (draw.bTrailRange) return {buffers.nTrailBaseVertex, buffers.nTrailNextVertex};
    if (draw.bGrassRange) return {buffers.nGrassBaseVertex, buffers.nGrassNextVertex};
    if (draw.bCurveRange) return {buffers.nCurveBaseVertex, buffers.nCurveNextVertex};
    // With no range in force the whole buffer is drawn from vertex 0.
    return {0, buffer->GetDrawCount()};
}

}  // namespace

bool GFXDevice::PrimitiveMode_GL(u8 primitiveType, u32& mode) {
    // The limit follows the table's size. On false, mode keeps the value the caller gave it.
    if (primitiveType >= sizeof(kPrimitiveModes) / sizeof(kPrimitiveModes[0])) return false;
    mode = kPrimitiveModes[primitiveType];
    return true;
}

void GFXDevice::DrawPrimitives_GL() {
    const GFXVertexBuffer* vertices = oDraw.pVertexBuffer;
    GFXDeviceContext* context = GFXDeviceContext::GetCurrent();
    if (!vertices || !context) return;
    // Runs before the primitive type and the index size are checked, so it happens even for a draw
    // that is then refused.
    context->ApplyChanges();
    u32 mode = 0;
    if (!PrimitiveMode_GL(oDraw.iPrimitiveType, mode)) {
        Log::Warning(Log::kCategoryRendering, "Unsupported Primitive Type");
        return;
    }

    if (const GFXIndexBuffer* indices = oDraw.pIndexBuffer) {
        const u8 size = indices->GetIndexSize();
        if (size != 2 && size != 4) {
            Log::Warning(Log::kCategoryRendering, "Bad Index Size");
            return;
        }
        const GLenum type = size == 2 ? GL_UNSIGNED_SHORT : GL_UNSIGNED_INT;
        u32 count = indices->GetDrawCount();
        // The shadow count can only shorten the draw: with 300 indices and a shadow count of 120,
        // a shadow map pass draws 120.
        if (oDraw.bDrawingShadowMaps && indices->GetShadowDrawCount() < count) count = indices->GetShadowDrawCount();
        // A hardware buffer is drawn from its name block at offset 0; without a handle the indices
        // are passed as a client memory pointer.
        if (const GFXHardwareHandle hardware = indices->GetHardwareHandle())
            context->DrawIndexedPrimitiveBuffer(mode, 0, count, type, GFXDeviceGL_GetHardwareObject(hardware)->aGLNames,
                                                indices->GetMinIndex(), indices->GetMaxIndex());
        else
            context->DrawIndexedPrimitivePointer(mode, 0, count, type, indices->GetIndexData(), indices->GetMinIndex(),
                                                 indices->GetMaxIndex());
        // An instance count of 0 means a plain draw and is counted as one.
        const u32 draws = context->iInstanceCount ? context->iInstanceCount : 1;
        oStatistics.iDrawCalls += draws;
        // For a triangle list of 36 indices drawn in 10 instances this adds 36 * 10 / 3 = 120
        // triangles.
        oStatistics.iTriangles += count * draws / 3;
        oStatistics.iVertices += draws * vertices->GetVertexCount();
        return;
    }

    const VertexRange range = RangeOf(*this, vertices);
    // The end is exclusive: a range from 40 to 100 draws 60 vertices starting at vertex 40.
    const u32 count = range.iEnd - range.iFirst;
    context->DrawPrimitive(mode, range.iFirst, count);
    oStatistics.iDrawCalls += 1;
    oStatistics.iTriangles += count / 3;
    oStatistics.iVertices += count;
}

}  // namespace EngineCore
}  // namespace Velmora
