// The steps that the full-screen passes of the device share: the blend table, the choice of the
// program pair and its variant, the program locals, the texture units and the draw of the quad.
#pragma once

#include "EngineCore/LowLevel/Graphics/GFXDevice/GFXDevice.h"
#include "EngineCore/LowLevel/Graphics/Stages/GFXTextureBinding.h"

namespace Velmora {
namespace EngineCore {

class GFXDeviceContext;

namespace GFXDeviceSfxPass {

// Fragment program number bits of the variants reading a rectangle texture on unit 0, unit 1.
constexpr u64 kRectangleOnUnit0 = 0x10000;
constexpr u64 kRectangleOnUnit1 = 0x20000;
// The vertex programs of the passes: the quad coordinate scaled and moved by locals 1 and 0;
// the flat colour of the material emission; four coordinates around each pixel.
constexpr u64 kVertexFullScreen = 58;
constexpr u64 kVertexFlatColor = 59;
constexpr u64 kVertexDownsample = 60;
constexpr u64 kVertexGamma = 53;

// Applies the blend table of the pass types to the context: types 0 and 1 blend only below an
// opacity of 1; a type above the last leaves the blending as it is.
void SetupAlphaBlending(GFXDeviceContext& context, GFXDevice::SfxBlendType type, float opacity);
using GFXTextureBinding::BindTexture;
using GFXTextureBinding::IsBindable;
// The device runs both vertex and fragment programs.
bool ProgramsDriven(const GFXDevice& device);
// The fragment program number with the variant bits of rectangle textures on units 0 and 1.
u64 FragmentVariant(u64 number, const GFXRenderTexture* unit0, const GFXRenderTexture* unit1);
// Makes the pair the context's; when one of them cannot be set up, the context keeps the programs
// it had and the result is false.
bool SetupPrograms(GFXDevice& device, GFXDeviceContext& context, u64 vertexId, u64 fragmentId);
// Writes the vertex program local "uVPCustom<local>" or the fragment program local "uFPCustom<local>".
void SetVertexLocal(GFXDeviceContext& context, u32 local, float x, float y, float z, float w);
void SetFragmentLocal(GFXDeviceContext& context, u32 local, float x, float y, float z, float w);
// Locals 0 and 1 of the full-screen vertex program: the source addressed 0..1, or in texels when
// it is a rectangle texture.
void SetSourceScale(GFXDeviceContext& context, const GFXRenderTexture* source);
// Nearest or linear minification and magnification of the unit.
void SetUnitFilter(GFXDeviceContext& context, u32 unit, bool nearest);
// Without programs: unit 0 writes its texture's colour and alpha unchanged.
void SetupFixedFunctionCopy(GFXDeviceContext& context);
// Draws the bound quad as a triangle fan with the pending state.
void DrawQuad(GFXDevice& device);

}  // namespace GFXDeviceSfxPass

}  // namespace EngineCore
}  // namespace Velmora
