// GFXResourceContext: the device and the context-loss hooks, as the kernel set them.
#include "EngineCore/LowLevel/Graphics/GFXDevice/GFXResourceContext.h"

namespace Velmora {
namespace EngineCore {

GFXDevice* GFXResourceContext::pDevice = nullptr;
GFXResourceContext::VertexBufferHook GFXResourceContext::pVertexBufferHook = nullptr;
GFXResourceContext::IndexBufferHook GFXResourceContext::pIndexBufferHook = nullptr;

void GFXResourceContext::Set(GFXDevice* device, VertexBufferHook vertexBuffers, IndexBufferHook indexBuffers) {
    pDevice = device;
    pVertexBufferHook = vertexBuffers;
    pIndexBufferHook = indexBuffers;
}

}  // namespace EngineCore
}  // namespace Velmora
