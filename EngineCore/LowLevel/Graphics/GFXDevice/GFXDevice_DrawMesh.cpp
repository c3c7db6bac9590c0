// The entry of every lit mesh draw: the draw's arguments, the visibility test, the light sets and
// the projector passes; the per-draw reset that every draw path ends its passes with; the screen
// rectangles of boxes that limit light and projector passes.
#include <cmath>

#include "EngineCore/LowLevel/Graphics/Context/GFXDeviceContext.h"
#include "EngineCore/LowLevel/Graphics/GFXDevice/GFXDevice.h"

namespace Velmora {
namespace EngineCore {

namespace {

typedef GFXDeviceContext Context;

const float kOneOver255 = 0.003921569f;
const float kMeshFarCorner = 999999.0f;

// The low bound is tested first, and a value that is neither below nor above a bound, NaN
// included, comes back as it is.
float ClampRange(float value, float low, float high) { return value < low ? low : (value > high ? high : value); }

}  // namespace

// Copies the stage part and the draw part together, since they live in two different members, plus
// four map slots. It leaves oDraw.pMaterial alone, which Draw tests separately.
// GetCurrentMaterialDescription copies the same fields the other way, so a description taken there
// can be put back here; a field added to one needs adding to the other.
void GFXDevice::SetCurrentMaterialDescription(const MaterialDescription& description) {
    oDraw.oMaterial = description.oMaterial;
    oStageInput.oMaterial = description.oStage;
    for (u32 map = 0; map < 4; ++map) {
        oDraw.aMapTextures[map] = description.aMapTextures[map];
        oDraw.aMapsWithoutMipmaps[map] = description.aMapsWithoutMipmaps[map];
    }
}

void GFXDevice::GetCurrentMaterialDescription(MaterialDescription& description) const {
    description.oMaterial = oDraw.oMaterial;
    description.oStage = oStageInput.oMaterial;
    for (u32 map = 0; map < 4; ++map) {
        description.aMapTextures[map] = oDraw.aMapTextures[map];
        description.aMapsWithoutMipmaps[map] = oDraw.aMapsWithoutMipmaps[map];
    }
}

// Returns true on every path, including a skipped draw and light passes that failed, so the result
// does not tell whether anything was drawn. The unnamed third flag has no effect.
bool GFXDevice::Draw(bool wireframe, bool invertCulling, bool, float opacity, float depthBias, float lineWidth) {
    oDraw.bWireframe = wireframe;
    oDraw.bInvertedCulling = invertCulling;
    oDraw.fLineWidth = ClampRange(lineWidth, oCaps.fMinLineWidth, oCaps.fMaxLineWidth);
    oDraw.fOpacityMultiplier = opacity;
    // Runs ahead of the early returns, so the viewport is set even when nothing is drawn;
    // SetScissorFromScreenRect later reads the values it leaves.
    SetupViewport(1.0f, nullptr);
    if (!oDraw.pVertexBuffer || !oDraw.pMaterial) return true;

    const float* override = oInput.oOverrides.aValues[MaterialOverrides::kValueOpacity];
    // override[1] is the blend weight and override[0] the opacity blended in: iOpacity 255 with
    // weight 0.25 towards 0 gives 0.75, which the opacity argument then scales.
    const float visible =
        (float(oDraw.oMaterial.iOpacity) * kOneOver255 * (1.0f - override[1]) + override[1] * override[0]) * opacity;
    // Written as a negated comparison so that a NaN opacity also skips the draw.
    if (!(visible > kEpsilon)) return true;

    Context* context = Context::GetCurrent();
    // Set 0 gets at least one pass even without lights, so an unlit mesh still appears. Its result
    // decides how set 1 runs: after a success, set 1 is added on top, or skipped if empty; after a
    // failure, it draws the base pass itself.
    const bool drawn = Draw_Lights(context, depthBias, 0, false);
    Draw_Lights(context, depthBias, 1, drawn);
    if (!wireframe) Draw_Projectors(context, depthBias);
    return true;
}

// Draw_Lights calls this after each pass, failed ones included, so the next pass's setup starts
// from empty programs, streams and configurations.
void GFXDevice::PostDrawCleanup() {
    if (Context* context = Context::GetCurrent()) {
        if (oInput.bProgrammableVertex) {
            context->pVertexProgram = nullptr;
            context->aVertexProgramDescriptor[0] = context->aVertexProgramDescriptor[1] = 0;
        }
        if (oInput.bProgrammableFragment) {
            context->pFragmentProgram = nullptr;
            context->iFragmentProgramDescriptor = 0;
        }
        context->oStreams = Context::StreamSet();
    }
    if (oInput.bProgrammableVertex) oVPUConfig = GFXVPUConfig();
    if (oInput.bProgrammableFragment) oFPUConfig = GFXFPUConfig();
    fPassOpacity = 0.0f;
    bVertexColorStream = false;
    bSkinning = false;
    bSkinningInVP = false;
    bPassBlending = false;
    bBaseTextureAlpha = false;
    bScaledModel = false;
}

// Returns the smallest x and y in x and y, and the largest in z and w, with the screen spanning -1
// to 1.
Vector4 GFXDevice::ComputeAABoxScreenClipRect(const Matrix44& worldToScreen, const Vector3& centre,
                                              const Vector3& halfExtent) {
    // Starts inside out so that the first corner replaces all four bounds.
    Vector4 rectangle(kMeshFarCorner, kMeshFarCorner, -kMeshFarCorner, -kMeshFarCorner);
    for (u32 corner = 0; corner < 8; ++corner) {
        // Each bit of the index picks a side of one axis: corner 5, binary 101, is +x, -y, +z.
        const Vector3 point(centre.x + ((corner & 1) ? halfExtent.x : -halfExtent.x),
                            centre.y + ((corner & 2) ? halfExtent.y : -halfExtent.y),
                            centre.z + ((corner & 4) ? halfExtent.z : -halfExtent.z));
        const Vector3 screen = worldToScreen.TransformVector44(point);
        // Behind the far plane, or undefined: the box may cover anything.
        if (!(screen.z < 1.0f)) return Vector4(-1.0f, -1.0f, 1.0f, 1.0f);
        rectangle.x = std::fmin(rectangle.x, screen.x);
        rectangle.y = std::fmin(rectangle.y, screen.y);
        rectangle.z = std::fmax(rectangle.z, screen.x);
        rectangle.w = std::fmax(rectangle.w, screen.y);
    }
    return rectangle;
}

// Changes only the context's desired scissor; Draw_Lights saves the old one before its passes and
// restores it afterwards.
void GFXDevice::SetScissorFromScreenRect(const Vector4& rectangle) {
    Context* context = Context::GetCurrent();
    if (!context) return;
    const float vx = float(nViewportX), vy = float(nViewportY);
    const float vw = float(nViewportWidth), vh = float(nViewportHeight);
    // Maps -1..1 onto the viewport: with vx 0 and vw 800, -0.5 becomes 200. Clamping first keeps
    // the result inside the viewport, and an area wholly off one side shrinks to zero size.
    const float x0 = vx + vw * ((ClampRange(rectangle.x, -1.0f, 1.0f) + 1.0f) * 0.5f);
    const float y0 = vy + vh * ((ClampRange(rectangle.y, -1.0f, 1.0f) + 1.0f) * 0.5f);
    const float x1 = vx + vw * ((ClampRange(rectangle.z, -1.0f, 1.0f) + 1.0f) * 0.5f);
    const float y1 = vy + vh * ((ClampRange(rectangle.w, -1.0f, 1.0f) + 1.0f) * 0.5f);
    // Where rows count from the top, the rectangle's top row is counted from the surface's top.
    const bool fromTop = oCaps.bOriginAtTop != 0;
    // The upper edge y1 becomes the start when rows count from the top: target height 600 and y1
    // 450 give 150.
    const float y = fromTop ? float(nViewportTargetHeight) - y1 : y0;
    // The viewport set up last holds where the target sits on its surface.
    const s32 viewportY = fromTop ? s32(nViewportTargetHeight) - nViewportY - nViewportHeight : s32(nViewportY);
    // The difference between the applied viewport origin and the logical one is the target's shift
    // on its surface, and the scissor must move by the same amount.
    const s32 offsetX = context->oDesired.iViewportX - s32(nViewportX);
    const s32 offsetY = context->oDesired.iViewportY - viewportY;
    context->SetState(Context::kBitScissorX, &Context::State::iScissorX, s32(x0) + offsetX);
    context->SetState(Context::kBitScissorY, &Context::State::iScissorY, s32(y) + offsetY);
    context->SetState(Context::kBitScissorWidth, &Context::State::iScissorWidth, s32(x1 - x0));
    context->SetState(Context::kBitScissorHeight, &Context::State::iScissorHeight, s32(y1 - y0));
}

}  // namespace EngineCore
}  // namespace Velmora
