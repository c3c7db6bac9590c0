// The viewport of the current render target and the texture units of a draw pass: wrap and filter
// modes from the material and the game's texture options, and the coordinate generation and
// texture matrix of a mapping modifier.
#include <cmath>
#include <cstring>

#include "EngineCore/LowLevel/Core/Math/Quaternion.h"
#include "EngineCore/LowLevel/Graphics/GFXDevice/GFXDevice.h"
#include "EngineCore/LowLevel/Graphics/Context/GFXDeviceContext.h"
#include "EngineCore/LowLevel/Graphics/Stages/GFXDeviceStageTerms.h"
#include "EngineCore/LowLevel/Graphics/Context/GFXRenderTarget.h"

namespace Velmora {
namespace EngineCore {

namespace {

typedef GFXDeviceContext Context;
typedef Context::TextureUnit Unit;

// Anything below kEpsilon, negative values included, gives 0, so a viewport of no width or height
// gets an inverse of 0 instead of an infinite one.
float Reciprocal(float value) { return value < kEpsilon ? 0.0f : 1.0f / value; }
float Clamp(float value) { return value < -1.0f ? -1.0f : (value > 1.0f ? 1.0f : value); }

// The writing rule of the unit writers for the fields that cannot be compared with ==.
template <typename T>
void SetUnitBlock(Context& context, u32 unit, Unit::Bit bit, T& field, const T& value) {
    // The comparison is by bytes, so 0.0 and -0.0 count as different; that costs one more write of
    // the block but cannot miss a change. An equal block returns before the dirty bit is touched.
    if (std::memcmp(&field, &value, sizeof(T)) == 0) return;
    std::memcpy(&field, &value, sizeof(T));
    context.aTextureUnits[unit].iUnitDirty |= 1u << bit;
    // The count is a high-water mark: writing unit 3 raises it to 4, and a later write to unit 0
    // leaves it at 4, so the changed higher unit stays inside the range.
    if (context.iTextureUnitsToApply < unit + 1) context.iTextureUnitsToApply = unit + 1;
}

// The minification and magnification filters, whether the game's anisotropy level applies and
// whether the mipmap bias is allowed, of a filtering mode. A filter of 0 leaves the unit's.
struct Filtering {
    u32 eMin;
    u32 eMag;
    bool bAnisotropy;
    bool bBias;
};

// Modes 1 and 2 differ only in how mipmap levels are combined: with hardware and mipmaps, mode 1
// takes the nearest level and mode 2 blends two. Without hardware rendering both drop to the
// nearest filters of mode 0 but still ask for anisotropy.
Filtering FilteringOf(u8 mode, bool mipmaps, bool hardware) {
    const u32 nearest = mipmaps ? Context::kMinNearestMipmapNearest : Context::kMinNearest;
    const u32 magnify = hardware ? Context::kMagLinear : Context::kMagNearest;
    switch (mode) {
        case 0:
            return {nearest, Context::kMagNearest, false, true};
        case 1:
            if (!hardware) return {nearest, Context::kMagNearest, true, true};
            return {mipmaps ? Context::kMinLinearMipmapNearest : Context::kMinLinear, magnify, true, true};
        case 2:
            if (!hardware) return {nearest, Context::kMagNearest, true, true};
            return {mipmaps ? Context::kMinLinearMipmapLinear : Context::kMinLinear, magnify, true, true};
        case 3:
            // Mode 3 picks a minification filter without mipmaps even when the texture has them,
            // so a mipmap bias would have nothing to act on and is refused. Mode 4 does the same
            // with linear filters.
            return {Context::kMinNearest, Context::kMagNearest, false, false};
        case 4:
            return {hardware ? Context::kMinLinear : Context::kMinNearest, magnify, true, false};
        default:
            // An unknown mode leaves both filters alone, yet the caller still writes the
            // anisotropy and the bias.
            return {0, 0, true, true};
    }
}

// Row r of the matrix, as the plane that gives coordinate r.
void PlaneOf(const Matrix44& g, u32 r, float plane[4]) {
    // The matrix is stored column by column, so a row is gathered with a step of four: row 0 is
    // m[0], m[4], m[8], m[12], the last being the translation.
    for (u32 c = 0; c < 4; ++c) plane[c] = g.m[4 * c + r];
}

// The texture being drawn into: the render-to-texture target's colour, else its depth; else the
// frame buffer's colour when it has its depth too. Null when drawing on screen.
const GFXRenderTexture* OffScreenSurface(const GFXDeviceResources& resources) {
    const GFXRenderTexture* const* rtt = resources.aRenderToTexture;
    const GFXRenderTexture* const* fbo = resources.aFramebuffer;
    if (rtt[0]) return rtt[0];
    if (rtt[1]) return rtt[1];
    return fbo[0] && fbo[1] ? fbo[0] : nullptr;
}

Matrix44 Translation(float x, float y) {
    Matrix44 t;
    t.CreateIdentity();
    t.m[12] = x;
    t.m[13] = y;
    return t;
}

Matrix44 Scaling(float x, float y) {
    Matrix44 s;
    s.CreateIdentity();
    s.m[0] = x;
    s.m[5] = y;
    return s;
}

}  // namespace

// The device's own viewport fields are filled first and need no context; only the second half,
// which records viewport and scissor, does. Fractions of the target become pixels of the surface,
// and clip, when given, narrows the scissor but not the viewport.
void GFXDevice::SetupViewport(float pixelAspect, const Vector4* clip) {
    Context* context = Context::GetCurrent();
    const GFXRenderTarget* target = oInput.pCurrentRenderTarget;
    // Off-screen rendering draws into the texture of the active target, else the surface is the
    // current render target's.
    const GFXRenderTexture* surface = OffScreenSurface(oResources);
    // With neither an off-screen texture nor both a context and a target, the sizes stay 0 and
    // everything derived from them falls back below.
    const bool onScreen = context && target && !surface;
    const u32 w = surface ? surface->iWidth : (onScreen ? context->iWidth : 0);
    const u32 h = surface ? surface->iHeight : (onScreen ? context->iHeight : 0);
    static const float kWhole[4] = {0.0f, 0.0f, 1.0f, 1.0f};
    const float* fractions = target ? target->aViewport : kWhole;
    nViewportTargetWidth = u16(w);
    nViewportTargetHeight = u16(h);
    // Position and size are each cut down to whole pixels on their own. On a surface 801 wide,
    // fractions 0.5 and 0.5 give x 400 and width 400, which ends one pixel before the edge.
    nViewportX = u16(fractions[0] * float(w));
    nViewportY = u16(fractions[1] * float(h));
    nViewportWidth = u16(fractions[2] * float(w));
    nViewportHeight = u16(fractions[3] * float(h));
    fViewportWidth = float(nViewportWidth);
    fViewportHeight = float(nViewportHeight);
    fViewportInvWidth = Reciprocal(fViewportWidth);
    fViewportInvHeight = Reciprocal(fViewportHeight);

    // The aspect is height over width, taken from the uncut fractions: a full 1920 by 1080 surface
    // with square pixels gives 0.5625. The divisor is tested because an empty surface or viewport
    // makes it 0.
    const float divisor = float(w) * fractions[2];
    fViewportAspect = divisor == 0.0f ? 0.0f : float(h) * pixelAspect * fractions[3] / divisor;
    // This fallback also keeps the inversion for a quarter turn away from a division by zero,
    // since that branch is reached only with an aspect of at least 0.01.
    if (fViewportAspect < 0.01f)
        fViewportAspect = 1.0f;
    else if (oInput.iViewportRotation == 90 || oInput.iViewportRotation == -90)
        fViewportAspect = 1.0f / fViewportAspect;
    if (!context) return;

    const s32 x = nViewportX, y = nViewportY, width = nViewportWidth, height = nViewportHeight;
    const bool fromTop = oCaps.bOriginAtTop != 0;
    // The fractions count rows from the bottom. Where the origin is at the top, the rectangle's
    // upper edge is needed instead: with h 600, y 0 and height 200 it starts at row 400.
    const s32 viewportY = fromTop ? s32(h) - y - height : y;
    s32 scissor[4] = {x, viewportY, width, height};
    if (clip) {
        // The clip rectangle runs from -1 to 1 across the viewport, with x and y as its left and
        // bottom and z and w as its right and top. With x 100 and width 400, a clip->x of -0.5
        // gives 100 + 400 * 0.5 / 2 = 200. Clamping first keeps the scissor inside the viewport.
        const s32 left = s32(float(x) + float(width) * (Clamp(clip->x) + 1.0f) / 2.0f);
        const s32 right = s32(float(x) + float(width) * (Clamp(clip->z) + 1.0f) / 2.0f);
        const s32 bottom = s32(float(y) + float(height) * (Clamp(clip->y) + 1.0f) / 2.0f);
        const s32 top = s32(float(y) + float(height) * (Clamp(clip->w) + 1.0f) / 2.0f);
        scissor[0] = left;
        // The same flip as for the viewport, but from the clip's own top edge, since that is the
        // edge nearest a top origin.
        scissor[1] = fromTop ? s32(h) - top : bottom;
        scissor[2] = right - left;
        scissor[3] = top - bottom;
    }
    // The window's surface holds the target's drawing rectangle at the target's position.
    const s32 offsetX = onScreen ? s32(target->iX) : 0;
    const s32 offsetY = onScreen ? s32(target->iY) : 0;
    // The offset is added after the flip, to scissor and viewport alike, so that the two stay
    // aligned. It is 0 when drawing into a texture.
    scissor[0] += offsetX;
    scissor[1] += offsetY;
    context->SetState(Context::kBitViewportX, &Context::State::iViewportX, x + offsetX);
    context->SetState(Context::kBitViewportY, &Context::State::iViewportY, viewportY + offsetY);
    context->SetState(Context::kBitViewportWidth, &Context::State::iViewportWidth, width);
    context->SetState(Context::kBitViewportHeight, &Context::State::iViewportHeight, height);
    context->SetState(Context::kBitScissorX, &Context::State::iScissorX, scissor[0]);
    context->SetState(Context::kBitScissorY, &Context::State::iScissorY, scissor[1]);
    context->SetState(Context::kBitScissorWidth, &Context::State::iScissorWidth, scissor[2]);
    context->SetState(Context::kBitScissorHeight, &Context::State::iScissorHeight, scissor[3]);
}

void GFXDevice::SetupTextureFilteringAndAddressing(const DrawMaterial* material, u32 unit, bool noMipmaps,
                                                   bool forceClamp) {
    Context* context = Context::GetCurrent();
    if (!context || !material || unit >= Context::kTextureUnitCount) return;
    // A wrap of 0 means that the unit keeps its modes. That happens for an addressing mode above
    // 2, even when forceClamp is set.
    u32 wrap = 0;
    switch (material->iAddressingMode) {
        case 0:
            wrap = forceClamp ? Context::kWrapClampToEdge : Context::kWrapRepeat;
            break;
        case 1:
            wrap = Context::kWrapClampToEdge;
            break;
        case 2:
            wrap = forceClamp ? Context::kWrapClampToEdge : Context::kWrapMirroredRepeat;
            break;
        default:
            break;
    }
    if (wrap) {
        context->SetUnitState(unit, Unit::kBitWrapU, &Unit::eWrapU, wrap);
        context->SetUnitState(unit, Unit::kBitWrapV, &Unit::eWrapV, wrap);
    }

    const bool mipmaps = !noMipmaps;
    const Filtering filtering = FilteringOf(material->iFilteringMode, mipmaps, oCaps.bHardwareRendering != 0);
    // Testing the minification filter alone is enough, because FilteringOf gives either both
    // filters or neither.
    if (filtering.eMin) {
        context->SetUnitState(unit, Unit::kBitMinFilter, &Unit::eMinFilter, filtering.eMin);
        context->SetUnitState(unit, Unit::kBitMagFilter, &Unit::eMagFilter, filtering.eMag);
    }
    // A mode without anisotropy writes 1 rather than skipping the write; otherwise the unit would
    // keep the level of an earlier draw. The bias below is likewise written as 0 when it does not
    // apply.
    const u32 anisotropy = filtering.bAnisotropy ? oInput.aTextureQuality[0] : 1u;
    context->SetUnitState(unit, Unit::kBitMaxAnisotropy, &Unit::iMaxAnisotropy, anisotropy);
    float bias = 0.0f;
    // The second quality entry carries the bits of a float, so they are copied as they are; a
    // numeric conversion would give a different value.
    if (filtering.bBias && mipmaps) std::memcpy(&bias, &oInput.aTextureQuality[1], sizeof(bias));
    context->SetUnitState(unit, Unit::kBitLodBias, &Unit::fLodBias, bias);
}

// Coordinate generation and the texture matrix are handled one after the other, and each is only
// ever switched on here. A unit that may still hold them from an earlier draw has to be reset
// before the call, as ResetCoordinates does for the map and lightmap units.
void GFXDevice::SetupTextureMappingModifier(const GFXMaterialTypes::TextureMappingModifier* modifier,
                                            const Vector2& offset, const Vector2& scale, const Vector3& rotation,
                                            u32 unit) {
    typedef GFXMaterialTypes::TextureMappingModifier Modifier;
    Context* context = Context::GetCurrent();
    if (!context || unit >= Context::kTextureUnitCount) return;
    Unit& record = context->aTextureUnits[unit];

    // A null modifier counts as type 0 and generates nothing, but the offset, scale and rotation
    // passed in still apply.
    const u8 type = modifier ? modifier->iMappingType : 0;
    if (type >= 1 && type <= 8) {
        u32 generation = Context::kTexGenObjectLinear;
        // The vertex program's code: sphere map, planar, screen projection.
        u8 code = 2;
        Matrix44 g;
        g.CreateIdentity();
        if (type == 1) {
            generation = Context::kTexGenSphereMap;
            code = 1;
        } else if (type == 5) {
            generation = Context::kTexGenEyeLinear;
            code = 3;
            Matrix44 tile = Translation(oInput.aTileOffset[0], oInput.aTileOffset[1]);
            tile.m[0] = oInput.aTileScale[0];
            tile.m[5] = oInput.aTileScale[1];
            // Scaling by 0.5 and then adding 0.5 takes projected x and y from -1..1 to 0..1: -1
            // becomes 0 and 1 becomes 1. The tile's scale and offset then act on that range.
            Matrix44 bias = Translation(0.5f, 0.5f);
            bias.m[0] = bias.m[5] = 0.5f;
            g = tile * bias * oInput.mProjection * oInput.mView * oInput.mModel;
        } else {
            // The world or object axes that give s and t; r takes z and q is 1.
            static const u8 kAxes[3][2] = {{0, 1}, {1, 2}, {0, 2}};
            // Types 2 to 4 and 6 to 8 share the three rows: types 3 and 7 both take row 1, so s
            // follows y and t follows z. Type 5 was handled above and cannot index before the
            // table.
            const u8* axes = kAxes[type <= 4 ? type - 2 : type - 6];
            Matrix44 selection;
            std::memset(selection.m, 0, sizeof(selection.m));
            // The column is the source axis and the row is the coordinate it feeds. For the axes 1
            // and 2 this sets m[4] and m[9].
            selection.m[4 * axes[0] + 0] = 1.0f;
            selection.m[4 * axes[1] + 1] = 1.0f;
            selection.m[4 * 2 + 2] = 1.0f;
            selection.m[15] = 1.0f;
            // The lower types pass through the model matrix and so follow world axes; the upper
            // ones stay in object space, and the mapping moves with the object.
            g = type <= 4 ? selection * oInput.mModel : selection;
        }
        float planes[4][4];
        for (u32 r = 0; r < 4; ++r) PlaneOf(g, r, planes[r]);
        // A sphere map is computed without planes, so the unit's old ones are left as they are.
        if (generation != Context::kTexGenSphereMap)
            SetUnitBlock(*context, unit, Unit::kBitTexGen, record.aTexGenPlanes, planes);
        context->SetUnitState(unit, Unit::kBitTexGen, &Unit::eTexGen, generation);
        oVPUConfig.*GFXDeviceStageTerms::kTexCoordGenEntries[unit] = code;
    }

    float ou = offset.x, ov = offset.y, su = scale.x, sv = scale.y;
    const float angle = rotation.z;
    const u8 flags = modifier ? modifier->iWaveFlags : 0;
    // Scale waves multiply and offset waves add to the draw's own values. A null modifier has no
    // flags, so it is not dereferenced here.
    if (flags & Modifier::kWaveScaleU) su *= modifier->oScaleUWave.Evaluate(fTime);
    if (flags & Modifier::kWaveScaleV) sv *= modifier->oScaleVWave.Evaluate(fTime);
    if (flags & Modifier::kWaveOffsetU) ou += modifier->oOffsetUWave.Evaluate(fTime);
    if (flags & Modifier::kWaveOffsetV) ov += modifier->oOffsetVWave.Evaluate(fTime);
    // A mapping that changes nothing leaves the matrix off. With a wave flag set the matrix is
    // used even at a moment when the wave gives neutral values.
    if (!flags && ou == 0.0f && ov == 0.0f && su == 1.0f && sv == 1.0f && std::fabs(angle) < kEpsilon) return;

    Matrix44 transform;
    if (std::fabs(angle) < kEpsilon) {
        // The scale acts first and the offset is added unscaled: u 0.25 with scale 2 and offset
        // 0.1 gives 0.6.
        transform = Translation(ou, ov) * Scaling(su, sv);
    } else {
        Quaternion q;
        q.SetAngles(0.0f, 0.0f, angle);
        Matrix44 turn;
        turn.CreateIdentity();
        turn.Rotate(q);
        // Read from the right: offset, move the pivot to the origin, turn, scale, move back. The
        // pivot is rotation.x and rotation.y. Unlike in the branch above, the offset is turned and
        // scaled too.
        transform = Translation(rotation.x, rotation.y) * Scaling(su, sv) * turn *
                    Translation(-rotation.x, -rotation.y) * Translation(ou, ov);
    }
    SetUnitBlock(*context, unit, Unit::kBitTextureMatrix, record.mTexture, transform);
    context->SetUnitState(unit, Unit::kBitTextureMatrix, &Unit::bTextureMatrix, 1u);
    oVPUConfig.*GFXDeviceStageTerms::kTexMatrixEntries[unit] = 1;
}

}  // namespace EngineCore
}  // namespace Velmora
