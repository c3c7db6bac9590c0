// GFXVertexBuffer's file record: the header in its two forms, the raw and the quantised bodies,
// and the load-time skinning limit and reversed layouts.
#include <cmath>
#include <cstring>

#include "EngineCore/LowLevel/Core/Files/File.h"
#include "EngineCore/LowLevel/Core/Math/Vector.h"
#include "EngineCore/LowLevel/Core/System/Log.h"
#include "EngineCore/LowLevel/Graphics/GFXDevice/GFXDevice.h"
#include "EngineCore/LowLevel/Graphics/GFXDevice/GFXResourceContext.h"
#include "EngineCore/LowLevel/Graphics/Buffers/GFXVertexBuffer.h"

namespace Velmora {
namespace EngineCore {

namespace {

// Stands where an unmarked record has its vertex count, so the first four bytes tell the two
// header forms apart: after the marker come a version byte and then the real count.
const u32 kVertexRecordMarker = 0xFFFFFFFFu;
// From version 2 a flags byte precedes the body, and from version 3 a quantised body keeps
// positions as plain floats. Load branches on these numbers, so a change of layout needs a new
// one.
const u8 kVertexRecordVersion = 3;
const u8 kFlagCompressed = 0x01;
const float kInv65535 = 1.0f / 65535.0f;
const float kInv32767 = 1.0f / 32767.0f;
// Allowed error as a fraction of the axis range. Rounding to the nearest of 65535 steps costs up
// to half a step, about 7.6e-6, which leaves a little room for float error.
const float kMaxRelativeError = 1e-5f;

// floor(y) + 1 when the fraction is above one half, else floor(y): exact halves go down.
float Round(float y) {
    const float down = std::floor(y);
    return y - down > 0.5f ? down + 1.0f : down;
}

// An axis with almost no spread gets factor 0 instead of a huge or infinite one. Its values then
// quantise to 0 and decode to about the minimum.
float Inverse(float range) { return std::fabs(range) < 1e-6f ? 0.0f : 1.0f / range; }

// Kept within low..high; not-a-number gives low.
float Clamp(float q, float low, float high) { return q >= low ? (q <= high ? q : high) : low; }

u16 Quantise(float x, float minimum, float inverse) {
    // With minimum 0.5 and range 2 (inverse 0.5), x = 1.5 gives 32767.5, which rounds down to
    // 32767 and decodes to about 1.49998. The clamp comes before the cast because converting an
    // out-of-range float to u16 is undefined.
    return u16(Clamp(Round((x - minimum) * inverse * 65535.0f), 0.0f, 65535.0f));
}

// The minimum and range of both axes of a texture coordinate set, and whether every value comes
// back within the allowed relative error once quantised.
struct SetBounds {
    Vector2 vMinimum;
    Vector2 vRange;
    // Kept from the measuring pass so that saving quantises with the very factors that were
    // tested. It is not written to the file.
    float aInverse[2];
};

// Needs a lock that starts at vertex 0 and covers the whole buffer. One pass finds the bounds, a
// second quantises and decodes each value to find the worst error per axis.
bool MeasureSet(const GFXVertexBuffer& buffer, GFXVertexBuffer::Component set, SetBounds& bounds) {
    const u32 count = buffer.GetVertexCount();
    float low[2] = {0, 0}, high[2] = {0, 0};
    for (u32 v = 0; v < count; ++v) {
        const float* uv = buffer.GetLockedComponent<float>(set, v);
        for (u32 a = 0; a < 2; ++a) {
            // The first vertex seeds both bounds. Starting from the zeros would stretch a set
            // spanning 5 to 6 into 0 to 6 and waste most of the steps.
            if (v == 0 || uv[a] < low[a]) low[a] = uv[a];
            if (v == 0 || uv[a] > high[a]) high[a] = uv[a];
        }
    }
    bounds.vMinimum = Vector2(low[0], low[1]);
    bounds.vRange = Vector2(high[0] - low[0], high[1] - low[1]);
    const float range[2] = {bounds.vRange.x, bounds.vRange.y};
    for (u32 a = 0; a < 2; ++a) {
        bounds.aInverse[a] = Inverse(range[a]);
        float worst = 0.0f;
        for (u32 v = 0; v < count; ++v) {
            const float x = buffer.GetLockedComponent<float>(set, v)[a];
            const float q = float(Quantise(x, low[a], bounds.aInverse[a]));
            const float error = std::fabs(x - (q * (range[a] * kInv65535) + low[a]));
            if (error > worst) worst = error;
        }
        if (worst * bounds.aInverse[a] > kMaxRelativeError) return false;
    }
    return true;
}

// Bytes a quantised vertex takes for the components the format has.
u32 CompressedVertexSize(const GFXVertexBuffer& buffer, u8 version) {
    u32 size = 0;
    // Three floats from version 3, three 16-bit steps before. A version 3 vertex of format 1 thus
    // takes 12 + 6 + 4 = 22 bytes.
    if (buffer.HasComponent(GFXVertexBuffer::kPosition)) size += version >= 3 ? 12 : 6;
    if (buffer.HasComponent(GFXVertexBuffer::kNormal)) size += 6;
    if (buffer.HasComponent(GFXVertexBuffer::kTexCoord0)) size += 4;
    if (buffer.HasComponent(GFXVertexBuffer::kTexCoord1)) size += 4;
    return size;
}

}  // namespace

// Reads the header, checks it against the bytes left, then allocates, fills the vertices under one
// lock and applies the skinning limit and the reversed layouts. A count of 0 succeeds without
// allocating.
bool GFXVertexBuffer::Load(File& file) {
    FreeVertexData();
    u32 count = 0;
    u8 version = 0;
    file >> count;
    const bool marked = count == kVertexRecordMarker;
    if (marked) file >> version >> count;
    u8 stride = 0;
    u8 format = 0;
    file >> stride >> format;
    // In an unmarked record a stride of 4 decides the format, whatever the format byte says.
    if (!marked && stride == 4) format = kFormatColor;
    iVertexCount = count;
    iDrawCount = count;
    iStride = stride;
    eVertexFormat = format;
    // Must precede the size check and the decoding, since both ask the offsets which components
    // exist.
    CalculateOffsets();
    if (count == 0) return true;

    // A record must hold its vertices, and a vertex the components of its format, each at a
    // multiple of 4 bytes as in every layout. A stride of 0 has no body, and fails at the lock
    // below.
    const u32 limit = file.GetReadLimit();
    const u32 at = file.GetPosition();
    // Avoids an unsigned wrap to a huge size when the position is already at or past the limit.
    const u32 available = at < limit ? limit - at : 0;
    bool compressed = false;
    // Peeks at the flags byte without moving the read position; LoadCompressedData reads it again.
    if (version >= 2 && at < file.GetStream().GetSize())
        compressed = (file.GetStream().GetData()[at] & kFlagCompressed) != 0;
    const u32 vertexSize = compressed ? CompressedVertexSize(*this, version) : stride;
    const u8 layoutStride = GetFormatStride(format);
    // The product is taken in 64 bits: 0x40000000 vertices of 16 bytes would wrap to 0 in 32 bits
    // and pass. A quantised size of 0 counts as 1, so the count stays bounded by the bytes left.
    if ((stride != 0 && (stride < layoutStride || (layoutStride != 0 && stride % 4 != 0))) ||
        (stride != 0 && u64(count) * (vertexSize ? vertexSize : 1) > available)) {
        Log::Warning(Log::kCategoryLoadSave, "Vertex buffer record holds an invalid stride or vertex count");
        iVertexCount = iDrawCount = 0;
        return false;
    }

    if (!AllocVertexData()) return false;
    // Covers all vertices, as the quantised body requires, and includes writing so that Unlock
    // refreshes the GPU copy.
    if (!Lock(kLockReadWrite, 0, 0, kLockOptionNone)) {
        Log::Warning(Log::kCategoryLoadSave, "Could not lock vertex buffer data while attempting to load it");
        return false;
    }
    // On false the read position is at the first raw vertex: either the version has no flags byte,
    // or the call has just consumed it.
    if (!LoadCompressedData(file, version)) file.ReadBuffer(pLockPointer, iStride, iVertexCount);
    Unlock();

    CalculateSkinningMaxWeights();
    // Relies on the maximum worked out just above. With a limit of 2, a buffer using 4 weights is
    // cut to 2 and renormalised, while one using 2 or fewer is left alone.
    if (iMaxWeightsLimit < iSkinningMaxWeights) OptimizeSkinningData(iMaxWeightsLimit);

    const GFXDevice* device = GFXResourceContext::GetDevice();
    // Formats 6 and 1 are reversed here. Others keep their layout, with a warning except for
    // format 3, and the load still succeeds.
    if (device && device->oCaps.bAlternativeVertexFormats) {
        if (eVertexFormat == kFormatPositionColorTex)
            ChangeVertexFormat(kFormatTexColorPosition);
        else if (eVertexFormat == kFormatPositionNormalTex)
            ChangeVertexFormat(kFormatTexNormalPosition);
        else if (eVertexFormat != kFormatColor)
            Log::Warning(Log::kCategoryLoadSave, "Could not find suitable reversed vertex format");
    }
    return true;
}

bool GFXVertexBuffer::LoadCompressedData(File& file, u8 version) {
    if (version < 2 || !pLockPointer) return false;
    u8 flags = 0;
    file >> flags;
    if ((flags & kFlagCompressed) == 0) return false;

    Vector3 positionMinimum, positionRange;
    Vector2 minimum[2], range[2];
    const bool quantisedPosition = HasComponent(kPosition) && version <= 2;
    // The ranges come before the vertices, positions first and then each texture coordinate set
    // the format has. This order must match the writer's.
    if (quantisedPosition) file >> positionMinimum >> positionRange;
    const Component sets[2] = {kTexCoord0, kTexCoord1};
    for (u32 s = 0; s < 2; ++s) {
        if (HasComponent(sets[s])) file >> minimum[s] >> range[s];
    }
    const u32 count = iLockSize / iStride;
    for (u32 v = 0; v < count; ++v) {
        if (float* position = GetLockedComponent<float>(kPosition, v)) {
            if (quantisedPosition) {
                const float low[3] = {positionMinimum.x, positionMinimum.y, positionMinimum.z};
                const float span[3] = {positionRange.x, positionRange.y, positionRange.z};
                for (u32 a = 0; a < 3; ++a) {
                    u16 q = 0;
                    file >> q;
                    position[a] = float(q) * kInv65535 * span[a] + low[a];
                }
            } else {
                file >> position[0] >> position[1] >> position[2];
            }
        }
        if (float* normal = GetLockedComponent<float>(kNormal, v)) {
            float n[3];
            for (float& value : n) {
                s16 q = 0;
                file >> q;
                value = float(q) * kInv32767;
            }
            // Rounding each component leaves the length slightly off 1, so it is restored here.
            // One step squared is about 9.3e-10, above the threshold, so only an all-zero triple
            // takes the zero branch and avoids the division.
            const float length2 = n[0] * n[0] + n[1] * n[1] + n[2] * n[2];
            const float scale = length2 <= 1e-10f ? 0.0f : 1.0f / std::sqrt(length2);
            for (u32 a = 0; a < 3; ++a) normal[a] = n[a] * scale;
        }
        for (u32 s = 0; s < 2; ++s) {
            float* uv = GetLockedComponent<float>(sets[s], v);
            if (!uv) continue;
            const float low[2] = {minimum[s].x, minimum[s].y};
            const float span[2] = {range[s].x, range[s].y};
            for (u32 a = 0; a < 2; ++a) {
                u16 q = 0;
                file >> q;
                uv[a] = float(q) * kInv65535 * span[a] + low[a];
            }
        }
    }
    return true;
}

bool GFXVertexBuffer::Save(File& file) {
    // Fails before anything is written, so the file gets no partial header.
    if (!Lock(kLockRead, 0, 0, kLockOptionNone) || iStride == 0) {
        Unlock();
        Log::Warning(Log::kCategoryRendering, "Could not lock vertex buffer data while attempting to save it");
        return false;
    }
    file << kVertexRecordMarker << kVertexRecordVersion << iVertexCount << iStride << eVertexFormat;
    // On false nothing has been written yet, so the zero flags byte lands right after the header,
    // where Load looks for it.
    if (!SaveCompressedData(file)) {
        file << u8(0);
        file.WriteBuffer(pLockPointer, iStride, iVertexCount);
    }
    Unlock();
    return true;
}

bool GFXVertexBuffer::SaveCompressedData(File& file) {
    if ((eVertexFormat != kFormatPositionNormalTex && eVertexFormat != kFormatPositionNormalTex2) || !pLockPointer ||
        iLockOffset != 0 || iLockSize != GetDataSize())
        return false;
    const u32 setCount = eVertexFormat == kFormatPositionNormalTex2 ? 2 : 1;
    const Component sets[2] = {kTexCoord0, kTexCoord1};
    SetBounds bounds[2];
    // Both sets are measured before the first write, because a refusal must leave the file
    // untouched for the raw body.
    for (u32 s = 0; s < setCount; ++s) {
        if (!MeasureSet(*this, sets[s], bounds[s])) return false;
    }
    file << u8(kFlagCompressed);
    file.GetStream().Reserve(file.GetStream().GetSize() + GetDataSize());
    for (u32 s = 0; s < setCount; ++s) file << bounds[s].vMinimum << bounds[s].vRange;
    for (u32 v = 0; v < iVertexCount; ++v) {
        const float* position = GetLockedComponent<float>(kPosition, v);
        file << position[0] << position[1] << position[2];
        const float* normal = GetLockedComponent<float>(kNormal, v);
        for (u32 a = 0; a < 3; ++a) {
            const float q = Round(normal[a] * 32767.0f);
            // Not-a-number fails q == q and is stored as 0, where Clamp alone would give -32767.
            // The symmetric limits let -1 and 1 decode to the same magnitude.
            file << s16(q == q ? Clamp(q, -32767.0f, 32767.0f) : 0.0f);
        }
        for (u32 s = 0; s < setCount; ++s) {
            const float* uv = GetLockedComponent<float>(sets[s], v);
            file << Quantise(uv[0], bounds[s].vMinimum.x, bounds[s].aInverse[0])
                 << Quantise(uv[1], bounds[s].vMinimum.y, bounds[s].aInverse[1]);
        }
    }
    return true;
}

}  // namespace EngineCore
}  // namespace Velmora
