// The draw operations of a device context: the instanced-draw inputs, and the dispatch of draws
// and of their binding steps to the back end.
#include "EngineCore/LowLevel/Graphics/Context/GFXDeviceContext.h"

namespace Velmora {
namespace EngineCore {

// Holds the inputs of instanced draws and forwards draws, binding steps and their closing
// counterparts to the GL back end; on other drivers the forwarded calls do nothing. Instancing is
// a mode: it is set here, applies to the draws that follow and lasts until EndInstancedDraw or
// Reset. The matrix and query pointers are stored without copying the arrays, so these must stay
// valid for that long. A count of 0 is refused and leaves an earlier setup in place.
bool GFXDeviceContext::BeginInstancedDraw(u32 count, const Matrix44* matrices, const u32* queries) {
    if (count == 0) return false;
    iInstanceCount = count;
    pInstanceMatrices = matrices;
    pInstanceQueries = queries;
    return true;
}

// A count of 0 is the state outside instancing, so calling this without a matching begin is
// harmless.
void GFXDeviceContext::EndInstancedDraw() {
    iInstanceCount = 0;
    pInstanceMatrices = nullptr;
    pInstanceQueries = nullptr;
}

void GFXDeviceContext::DrawIndexedPrimitiveBuffer(u32 mode, u32 indexOffset, u32 indexCount, u32 indexType,
                                                  const u32* indexBuffer, u32 minIndex, u32 maxIndex) {
    if (eDeviceDriver == kDriverGL)
        DrawIndexedPrimitiveBuffer_GL(mode, indexOffset, indexCount, indexType, indexBuffer, minIndex, maxIndex);
}

void GFXDeviceContext::DrawIndexedPrimitivePointer(u32 mode, u32 indexOffset, u32 indexCount, u32 indexType,
                                                   const void* indices, u32 minIndex, u32 maxIndex) {
    if (eDeviceDriver == kDriverGL)
        DrawIndexedPrimitivePointer_GL(mode, indexOffset, indexCount, indexType, indices, minIndex, maxIndex);
}

void GFXDeviceContext::DrawPrimitive(u32 mode, u32 firstVertex, u32 vertexCount) {
    if (eDeviceDriver == kDriverGL) DrawPrimitive_GL(mode, firstVertex, vertexCount);
}

void GFXDeviceContext::SetupStreams() {
    if (eDeviceDriver == kDriverGL) SetupStreams_GL();
}

void GFXDeviceContext::SetupShaders() {
    if (eDeviceDriver == kDriverGL) SetupShaders_GL();
}

void GFXDeviceContext::CloseShaders() {
    if (eDeviceDriver == kDriverGL) CloseShaders_GL();
}

void GFXDeviceContext::CloseStreams() {
    if (eDeviceDriver == kDriverGL) CloseStreams_GL();
}

}  // namespace EngineCore
}  // namespace Velmora
