// A surface the engine draws into: the player's window, or on the null back end a window-less
// surface of a given size. It owns the graphics state of that surface (its main device context)
// and is made only by the graphics device; holders count their references.
#pragma once

#include "EngineCore/LowLevel/Core/Memory/RefCounter.h"
#include "EngineCore/LowLevel/Core/Types.h"

namespace Velmora {
namespace EngineCore {

class GFXDeviceContext;

class GFXRenderTarget : public RefCounter {
public:
    GFXRenderTarget();
    // Destroys what the back end made for the target (Destroy_GL or Destroy_NULL by driver).
    ~GFXRenderTarget() override;
    void Release() override { ReleaseObject(this); }

    // Selects the context drawing uses: only index 0, the main context. True when it is current
    // afterwards.
    bool SetCurrentContext(u16 index, bool force);

    // Releases the platform context of the main context (OpenGL back end).
    void Destroy_GL();
    // Frees the main context and its light lists; nothing without one (null back end).
    void Destroy_NULL();

    // Fractions of the surface: x, y, width, height.
    float aViewport[4];
    GFXDeviceContext* pCurrentContext;
    void* pWindow;
    void* pCreationWindow;
    u16 iX;
    u16 iY;
    // Owned.
    GFXDeviceContext* pMainContext;
    bool bFullScreen;
    bool bCreationFlag;
};

}  // namespace EngineCore
}  // namespace Velmora
