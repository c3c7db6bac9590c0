// What the device asks of a vertex buffer, index buffer or texture that keeps the data of its GPU
// object: to free that object, and to rebuild it, when the graphic context is lost.
#pragma once

namespace Velmora {
namespace EngineCore {

class GFXDeviceDataHolder {
public:
    // Destroys the GPU object, keeping what is needed to rebuild it.
    virtual void FreeDeviceData() = 0;
    // Re-creates the GPU object; upload sends the kept data to it.
    virtual bool AllocDeviceData(bool upload) = 0;

protected:
    ~GFXDeviceDataHolder() = default;
};

}  // namespace EngineCore
}  // namespace Velmora
