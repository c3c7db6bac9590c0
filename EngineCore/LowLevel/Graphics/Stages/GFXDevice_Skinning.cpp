// Skinning of a draw's vertices: on the processor into the device's shared skinning buffer, or in
// the vertex program from the joint palette uploaded as program constants.
#include <cstring>

#include "EngineCore/LowLevel/Core/Math/Vector.h"
#include "EngineCore/LowLevel/Graphics/GFXDevice/GFXDevice.h"
#include "EngineCore/LowLevel/Graphics/Context/GFXDeviceContext.h"
#include "EngineCore/LowLevel/Graphics/Buffers/GFXVertexBuffer.h"

namespace Velmora {
namespace EngineCore {

namespace {

typedef GFXVertexBuffer VB;

// The skinning buffer always has room for this many vertices, so that the draws of a frame can
// append to it.
const u32 kMinSkinningBufferVertices = 65536;
// Vertex program constant slots: the palette starts at slot 2, semantic 72, three rows per joint.
const u32 kPaletteFirstSlot = 2;
const u8 kPaletteFirstSemantic = 72;
// A semantic is one byte: the rows of the last joints, past it, all record the largest one
// rather than wrapping onto the names of other constants.
const u32 kLastSemantic = 255;
const u32 kPaletteMaxRows = 192;
// Constants the generic vertex program needs besides the palette.
const u32 kProgramOwnConstants = 32;

// A component of one vertex and whether it holds 16.16 fixed-point values instead of floats.
struct Values {
    const u8* pAt;
    bool bFixed;

    float Get(u32 i) const {
        s32 word;
        std::memcpy(&word, pAt + 4 * i, 4);
        if (bFixed) return float(word) * (1.0f / 65536.0f);
        float value;
        std::memcpy(&value, &word, 4);
        return value;
    }
};

void PutValues(u8* at, bool fixed, const float* values, u32 count) {
    for (u32 i = 0; i < count; ++i) {
        if (fixed) {
            const s32 word = s32(values[i] * 65536.0f);
            std::memcpy(at + 4 * i, &word, 4);
        } else {
            std::memcpy(at + 4 * i, &values[i], 4);
        }
    }
}

// Where each component of the vertices sits, counted from the first vertex of a lock.
struct Layout {
    u8* pFirst;
    u32 iStride;
    s8 aOffsets[VB::kComponentCount];
    bool bFixed;

    explicit Layout(const GFXVertexBuffer* buffer)
        : pFirst(buffer->GetLockPointer()), iStride(buffer->GetStride()), bFixed(buffer->UsesFixedPointValues()) {
        for (u32 c = 0; c < VB::kComponentCount; ++c) aOffsets[c] = buffer->GetOffset(VB::Component(c));
    }
    u8* At(u32 vertex, VB::Component component) const {
        return pFirst + u64(vertex) * iStride + u32(aOffsets[component]);
    }
};

// Blends the influences of one vertex: the position as a point, the normal (when wanted) without
// translation. Influences end at the first zero weight; those naming a joint past the palette
// are skipped.
void SkinVertex(const Values& position, const Values& normal, bool withNormal, const u8* weights, const u8* joints,
                u32 influences, const Matrix44* const* palette, u32 jointCount, float outPosition[3],
                float outNormal[3]) {
    const float x = position.Get(0), y = position.Get(1), z = position.Get(2);
    float nx = 0.0f, ny = 0.0f, nz = 0.0f;
    if (withNormal) {
        nx = normal.Get(0);
        ny = normal.Get(1);
        nz = normal.Get(2);
    }
    float px = 0.0f, py = 0.0f, pz = 0.0f, sx = 0.0f, sy = 0.0f, sz = 0.0f;
    for (u32 i = 0; i < influences && weights[i] != 0; ++i) {
        if (joints[i] >= jointCount) continue;
        const float* m = palette[joints[i]]->m;
        const float w = float(weights[i]) * (1.0f / 255.0f);
        px += w * (m[0] * x + m[4] * y + m[8] * z + m[12]);
        py += w * (m[1] * x + m[5] * y + m[9] * z + m[13]);
        pz += w * (m[2] * x + m[6] * y + m[10] * z + m[14]);
        if (withNormal) {
            sx += w * (m[0] * nx + m[4] * ny + m[8] * nz);
            sy += w * (m[1] * nx + m[5] * ny + m[9] * nz);
            sz += w * (m[2] * nx + m[6] * ny + m[10] * nz);
        }
    }
    outPosition[0] = px;
    outPosition[1] = py;
    outPosition[2] = pz;
    if (!withNormal) return;
    const float scale = NormalizeFactor(sx * sx + sy * sy + sz * sz);
    outNormal[0] = sx * scale;
    outNormal[1] = sy * scale;
    outNormal[2] = sz * scale;
}

// Skins count locked vertices of source into the locked range of target: positions, normals when
// wanted, first texture coordinates, and colours when the source has them (red and blue bytes
// exchanged when swapColor is set).
void SkinVertices(const GFXVertexBuffer* source, GFXVertexBuffer* target, u32 count, const Matrix44* const* palette,
                  u32 jointCount, bool withNormal, bool swapColor) {
    const Layout in(source);
    const Layout out(target);
    const u32 influences = source->GetSkinningMaxWeights();
    const bool normals = withNormal && in.aOffsets[VB::kNormal] >= 0 && out.aOffsets[VB::kNormal] >= 0;
    const bool texCoords = in.aOffsets[VB::kTexCoord0] >= 0 && out.aOffsets[VB::kTexCoord0] >= 0;
    const bool colors = in.aOffsets[VB::kColor] >= 0 && out.aOffsets[VB::kColor] >= 0;
    for (u32 v = 0; v < count; ++v) {
        const Values position = {in.At(v, VB::kPosition), in.bFixed};
        const Values normal = {normals ? in.At(v, VB::kNormal) : nullptr, in.bFixed};
        float skinned[3], skinnedNormal[3] = {0.0f, 0.0f, 0.0f};
        SkinVertex(position, normal, normals, in.At(v, VB::kSkinningWeights), in.At(v, VB::kSkinningJoints),
                   influences, palette, jointCount, skinned, skinnedNormal);
        PutValues(out.At(v, VB::kPosition), out.bFixed, skinned, 3);
        if (normals) PutValues(out.At(v, VB::kNormal), out.bFixed, skinnedNormal, 3);
        if (texCoords) {
            const Values uv = {in.At(v, VB::kTexCoord0), in.bFixed};
            const float values[2] = {uv.Get(0), uv.Get(1)};
            PutValues(out.At(v, VB::kTexCoord0), out.bFixed, values, 2);
        }
        if (colors) {
            const u8* color = in.At(v, VB::kColor);
            u8* to = out.At(v, VB::kColor);
            to[0] = swapColor ? color[2] : color[0];
            to[1] = color[1];
            to[2] = swapColor ? color[0] : color[2];
            to[3] = color[3];
        }
    }
}

}  // namespace

bool GFXDevice::IsSkinningPaletteUsable(u32 jointCount) const {
    return 3 * u64(jointCount) <= kPaletteMaxRows && 3 * jointCount + kProgramOwnConstants < oCaps.iVPMaxLocalParameters;
}

bool GFXDevice::IsSkinningPaletteCovering(const GFXVertexBuffer* buffer, u32 jointCount) {
    return buffer->GetSkinningJointBound() <= jointCount;
}

bool GFXDevice::SetupVPU_SkinningC() {
    GFXVertexBuffer* source = oDraw.pVertexBuffer;
    const u32 count = source ? source->GetVertexCount() : 0;
    if (!CheckSkinningBuffer(count > kMinSkinningBufferVertices ? count : kMinSkinningBufferVertices)) return false;
    GFXVertexBuffer* target = oInternal.pSkinningBuffer;
    if (source && target->UsesFixedPointValues() && !source->UsesFixedPointValues())
        source->SetUseFixedPointValues(true);

    const Array<const Matrix44*>& palette = oStageInput.aJointMatrices;
    if (source && palette.GetCount() > 0 && source->Lock(VB::kLockRead, 0, count, VB::kLockOptionNone)) {
        u32 first = 0;
        VB::LockOption option = VB::kLockOptionDiscard;
        if (oCaps.bDynamicBufferAppend && u64(oInternal.nSkinningNextVertex) + count < target->GetVertexCount()) {
            first = oInternal.nSkinningNextVertex;
            option = VB::kLockOptionNoOverwrite;
        }
        oInternal.nSkinningBaseVertex = first;
        if (target->Lock(VB::kLockWrite, first, count, option)) {
            const bool withNormal = oInput.aPassDirectionalLights.GetCount() + oInput.aPassPointLights.GetCount() > 0 ||
                                    oVPUConfig.bViewVector;
            SkinVertices(source, target, count, palette.GetItems(), palette.GetCount(), withNormal,
                         oCaps.bAlternativeColorByteOrder != 0);
            oInternal.nSkinningNextVertex = first + count;
            target->Unlock();
        }
        source->Unlock();
    }
    bSkinningInVP = false;
    return true;
}

bool GFXDevice::SetupVPU_SkinningVP() {
    GFXDeviceContext* context = GFXDeviceContext::GetCurrent();
    const Array<const Matrix44*>& palette = oStageInput.aJointMatrices;
    for (u32 j = 0; context && j < palette.GetCount() && 3 * j < kPaletteMaxRows; ++j) {
        const float* m = palette[j]->m;
        for (u32 k = 0; k < 3; ++k) {
            const float row[4] = {m[k], m[4 + k], m[8 + k], m[12 + k]};
            const u32 semantic = kPaletteFirstSemantic + 3 * j + k;
            context->SetVertexProgramConstant(kPaletteFirstSlot + 3 * j + k, row,
                                              u8(semantic < kLastSemantic ? semantic : kLastSemantic));
        }
    }
    bSkinningInVP = true;
    return true;
}

}  // namespace EngineCore
}  // namespace Velmora
