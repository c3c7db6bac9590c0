// The steps that the full-screen passes of the device share: the blend table, the choice of the
// program pair and its variant, the program locals, the texture units and the draw of the quad.
#pragma once

#include <initializer_list>

#include "EngineCore/LowLevel/Core/Math/Matrix44.h"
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

// The first steps of a pass over one source: the source present, then the program pair set up
// when the device drives programs (programs set then); without them, a pass that needs none goes
// on with the fixed-function stage. Null, with nothing changed, when the pass cannot draw.
GFXDeviceContext* BeginSourcePass(GFXDevice& device, const GFXRenderTexture* source, u64 vertexId,
                                  u64 fragmentNumber, bool needsPrograms, bool& programs);
// The last steps: the source on unit 0 with its filter, the blend, the draw, and unit 0 back to
// linear.
void FinishSourcePass(GFXDevice& device, GFXDeviceContext& context, const GFXRenderTexture* source, bool nearest,
                      GFXDevice::SfxBlendType blend, float opacity);
// The context of a pass that needs programs, with the pair set up; null, with nothing changed,
// without a context, when the device does not drive programs or when the pair cannot be set up.
GFXDeviceContext* BeginProgrammedPass(GFXDevice& device, u64 vertexId, u64 fragmentId);
// 1 / value, or 0 when the value is within 1e-6 of 0.
float SafeInverse(float value);
// A texture's coordinate scale: (1, 1, 1, 1), or (width, height, 1, 1) when rectangle is set.
void SetVertexScale(GFXDeviceContext& context, u32 local, const GFXRenderTexture* texture, bool rectangle);
// Locals 0 to 3 of the down-sampling vertex programs: the four taps half a texel around the pixel
// (in texels for a rectangle texture), and local 4 the source's scale.
void SetDownsampleTaps(GFXDeviceContext& context, const GFXRenderTexture* source);
// Locals 0 to 3 of the vertex program with two coordinate sets: no offsets, and the scales of
// both textures as the kind of the unit-0 texture decides.
void SetTwoCoordinateScales(GFXDeviceContext& context, const GFXRenderTexture* unit0, const GFXRenderTexture* unit1);
// Binds the textures to units 0 and 1 (nearest where asked), blends, draws, then sets the units
// back to linear and unbinds unit 1.
void DrawTwoTextures(GFXDevice& device, GFXDeviceContext& context, const GFXRenderTexture* unit0, bool nearest0,
                     const GFXRenderTexture* unit1, bool nearest1, GFXDevice::SfxBlendType blend, float opacity);
// The outline's step in texels for a width: rounded to the nearest whole number, halves down, at
// least 1.
s32 OutlineStep(float width);
// The scissor (x, y, width, height) of a screen rectangle (x0, y0, x1, y1 in -1..1, clamped) over
// the viewport (x, y, width, height in pixels); with flip, rows count from the top of a target
// targetHeight high.
void ScreenRectScissor(const float viewport[4], const Vector4& rect, bool flip, float targetHeight, s32 scissor[4]);
// Writes the rows of a matrix (the vectors the programs take dot products with) into the fragment
// locals first, first + 1, ... for each row listed.
void SetFragmentRows(GFXDeviceContext& context, u32 first, const Matrix44& matrix, std::initializer_list<u32> rows);

}  // namespace GFXDeviceSfxPass

}  // namespace EngineCore
}  // namespace Velmora
