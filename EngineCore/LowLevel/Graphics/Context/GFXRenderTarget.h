// A surface the engine draws into: the player's window, or on the null back end a window-less
// surface of a given size. It owns the graphics state of that surface (its main device context)
// and is made only by the graphics device; holders count their references.
#pragma once

#include "EngineCore/LowLevel/Core/Memory/RefCounter.h"
#include "EngineCore/LowLevel/Core/Types.h"

namespace Velmora {
namespace EngineCore {

class GFXDeviceContext;
class GFXPixelBuffer;
struct GFXRenderTexture;

class GFXRenderTarget : public RefCounter {
public:
    GFXRenderTarget();
    // Destroys what the back end made for the target (Destroy_GL or Destroy_NULL by driver).
    ~GFXRenderTarget() override;
    void Release() override { ReleaseObject(this); }

    // Targets are made only by the graphics device: always false, out untouched.
    static bool Create(u16 x, u16 y, u16 width, u16 height, bool, bool, GFXRenderTarget** out);
    // The window is the one the device created the target with: always false.
    bool SetWindow(void* window);
    // Moves the drawing rectangle inside the window; the device's viewport and scissor follow
    // from the next frame. Always true; nothing changes without a window or a main context.
    bool Reposition(u16 x, u16 y);
    // The surface size of the main context, which the next frame's viewport takes. False, with
    // nothing changed, without a main context or when the size is the current one.
    bool Resize(u16 width, u16 height);

    // Selects the context drawing uses: only index 0, the main context. True when it is current
    // afterwards.
    bool SetCurrentContext(u16 index, bool force);

    // Copies the drawn frame into a texture (the lower left part when the sizes differ; nothing
    // for format 0) and the rectangle (x, y, width, height) of it, clipped to the device's
    // viewport and to the buffer, into a pixel buffer whose rows are width pixels long. Only on
    // OpenGL; false otherwise, the texture or buffer left untouched.
    bool CopyToTexture(const GFXRenderTexture* texture);
    bool CopyToPixelBuffer(GFXPixelBuffer* buffer, u16 x, u16 y, u16 width, u16 height);
    bool CopyToTexture_GL(const GFXRenderTexture* texture);
    bool CopyToPixelBuffer_GL(GFXPixelBuffer* buffer, u16 x, u16 y, u16 width, u16 height);

    // Releases the platform context of the main context (OpenGL back end).
    void Destroy_GL();
    // Frees the main context and its light lists; nothing without one (null back end).
    void Destroy_NULL();

    // Fractions of the surface: x, y, width, height.
    float aViewport[4];
    GFXDeviceContext* pCurrentContext;
    // On OpenGL the Platform::Linux::GLWindow drawn into; null on the null back end.
    void* pWindow;
    void* pCreationWindow;
    // The drawing rectangle's lower left corner in the window, in pixels.
    u16 iX;
    u16 iY;
    // Owned.
    GFXDeviceContext* pMainContext;
    bool bFullScreen;
    bool bCreationFlag;
};

}  // namespace EngineCore
}  // namespace Velmora
