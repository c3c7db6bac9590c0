// Binding a texture record to a texture unit of a context: the one rule every draw path follows
// for which textures units can sample and with which target.
#pragma once

#include "EngineCore/LowLevel/Core/Types.h"

namespace Velmora {
namespace EngineCore {

class GFXDeviceContext;
struct GFXRenderTexture;

namespace GFXTextureBinding {

// A texture with a device object that units can sample (a depth render buffer cannot be).
bool IsBindable(const GFXRenderTexture* texture);
// The texture's GL names on the unit, with its rectangle or 3D target; a texture that is not
// bindable (or null) binds none. The unit is counted among those to apply.
void BindTexture(GFXDeviceContext& context, u32 unit, const GFXRenderTexture* texture);

}  // namespace GFXTextureBinding

}  // namespace EngineCore
}  // namespace Velmora
