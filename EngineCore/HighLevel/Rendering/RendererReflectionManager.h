// Reflections: once per frame, before the main view, the reflection and refraction maps of the
// reflectors the main camera can see (the ocean's first), each drawn by the renderer's camera pass
// through a camera the manager owns, mirrored in the reflector's plane or behind it.
#pragma once

#include "EngineCore/LowLevel/Core/Containers/Array.h"
#include "EngineCore/LowLevel/Core/Types.h"

namespace Velmora {
namespace EngineCore {

class Object;
class Renderer;

class RendererReflectionManager {
public:
    // Makes the view camera (an object of no scene).
    RendererReflectionManager();
    ~RendererReflectionManager();
    RendererReflectionManager(const RendererReflectionManager&) = delete;
    RendererReflectionManager& operator=(const RendererReflectionManager&) = delete;

    void SetRenderer(Renderer* renderer) { pRenderer = renderer; }

    // Draws the maps of the frame's visible reflectors. Always true.
    bool Update();

    // The reflectors of the last Update, in drawing order.
    const Array<Object*>& GetReflectors() const { return aReflectors; }
    Object* GetViewCamera() const { return pViewCamera; }

private:
    Renderer* pRenderer;
    Array<Object*> aReflectors;
    Object* pViewCamera;
};

}  // namespace EngineCore
}  // namespace Velmora
