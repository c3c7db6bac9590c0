// What the graphics resources need of the running engine: the device that holds their GPU copies,
// and the hooks that enter vertex and index buffers in the kernel's list of objects to rebuild
// after a graphic context loss. The kernel fills it when it starts and clears it when it stops.
#pragma once

namespace Velmora {
namespace EngineCore {

class GFXDevice;
class GFXIndexBuffer;
class GFXVertexBuffer;

class GFXResourceContext {
public:
    // registered: true when the object is made, false when it is destroyed.
    typedef void (*VertexBufferHook)(GFXVertexBuffer* buffer, bool registered);
    typedef void (*IndexBufferHook)(GFXIndexBuffer* buffer, bool registered);

    static void Set(GFXDevice* device, VertexBufferHook vertexBuffers, IndexBufferHook indexBuffers);
    // No device and no hooks.
    static void Clear() { Set(nullptr, nullptr, nullptr); }

    // Null when no device runs: the resources then keep their data in system memory only.
    static GFXDevice* GetDevice() { return pDevice; }
    static void SetDevice(GFXDevice* device) { pDevice = device; }

    static void Register(GFXVertexBuffer* buffer, bool registered) {
        if (pVertexBufferHook) pVertexBufferHook(buffer, registered);
    }
    static void Register(GFXIndexBuffer* buffer, bool registered) {
        if (pIndexBufferHook) pIndexBufferHook(buffer, registered);
    }

private:
    static GFXDevice* pDevice;
    static VertexBufferHook pVertexBufferHook;
    static IndexBufferHook pIndexBufferHook;
};

}  // namespace EngineCore
}  // namespace Velmora
