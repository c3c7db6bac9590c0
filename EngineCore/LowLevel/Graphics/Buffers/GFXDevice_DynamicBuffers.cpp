// The device's own geometry: the dynamic vertex buffers that the 2D, skinning, particle, trail,
// grass and curve paths refill, the cached unit quads and disks of 2D drawing, and the index
// buffers that draw consecutive vertices as a triangle list, fan or strip.
#include <cmath>

#include "EngineCore/LowLevel/Graphics/GFXDevice/GFXDevice.h"
#include "EngineCore/LowLevel/Graphics/Buffers/GFXIndexBuffer.h"
#include "EngineCore/LowLevel/Graphics/Buffers/GFXVertexBuffer.h"

namespace Velmora {
namespace EngineCore {

namespace {

// Manages the vertex and index buffers that the device keeps for its own drawing. The refillable
// buffers share one pattern: Create replaces the buffer, Check creates or grows it on demand, Init
// prepares a range of vertices, and Destroy releases it and resets its two vertex cursors. Quads,
// disks and consecutive-index buffers are instead built once, locked, filled and kept in tables
// under a key made from their parameters. These tables hold the reference, so a caller that
// receives a cached buffer must not release it. DestroyBuiltInBuffers empties everything at once.
typedef GFXVertexBuffer VB;

// Growth steps in vertices. The 2D and curve buffers grow by whole steps, so that slowly rising
// requests do not resize them each time; the other refillable buffers pass a step of 0 and grow to
// the exact count.
const u32 k2DRenderingGrowth = 1024;
const u32 kCurveGrowth = 256;

// Both cursors go back to 0 together with the pointer, since positions in the released buffer mean
// nothing in the next one.
void ReleaseBuffer(GFXVertexBuffer*& buffer, u32& first, u32& end) {
    if (buffer) buffer->Release();
    buffer = nullptr;
    first = 0;
    end = 0;
}

// A new buffer of count vertices in place of the old one; on failure the old one stays.
bool ReplaceBuffer(GFXVertexBuffer*& buffer, VB::VertexFormat format, u32 hardwareHint, u32 count) {
    GFXVertexBuffer* created = nullptr;
    // Create can fail and still hand back an object, for instance when its vertex data cannot be
    // allocated, so the pointer is checked and released on this path too.
    if (!VB::Create(format, VB::kUsageDynamic, hardwareHint, count, &created)) {
        if (created) created->Release();
        return false;
    }
    if (buffer) buffer->Release();
    buffer = created;
    return true;
}

// Grows to at least count vertices, from the old capacity by steps of step vertices (0: to
// exactly count). The vertices from the old capacity on are to be prepared by the caller.
bool GrowBuffer(GFXVertexBuffer* buffer, u32 count, u32 step) {
    u32 capacity = buffer->GetVertexCount();
    if (capacity >= count) return true;
    if (step == 0) {
        capacity = count;
    } else {
        while (capacity < count) {
            // Tested before the addition, because a wrapped capacity would be small again and the
            // loop would not end as intended.
            if (capacity > 0xFFFFFFFFu - step) return false;
            capacity += step;
        }
    }
    return buffer->Resize(capacity);
}

// Writes position (0, 0, 0) and texture coordinates (0, 0) into every vertex of the range.
bool ClearPositionTex(GFXVertexBuffer* buffer, u32 first, u32 count) {
    if (!buffer) return false;
    // A count of 0 must return before the lock, where 0 stands for everything up to the last
    // vertex.
    if (count == 0) return true;
    if (!buffer->Lock(VB::kLockWrite, first, count, VB::kLockOptionNone)) return false;
    // The index v counts from the start of the locked range, not from the start of the buffer.
    // Going through the component accessors makes the loop independent of whether the format
    // stores position or texture coordinates first.
    for (u32 v = 0; v < count; ++v) {
        float* position = buffer->GetLockedComponent<float>(VB::kPosition, v);
        float* uv = buffer->GetLockedComponent<float>(VB::kTexCoord0, v);
        position[0] = position[1] = position[2] = 0.0f;
        uv[0] = uv[1] = 0.0f;
    }
    buffer->Unlock();
    return true;
}

// Gives each whole group of 4 vertices (quads) or 6 (two triangles) the corners of the unit
// texture square; a trailing partial group is left as it is.
bool WriteQuadTexCoords(GFXVertexBuffer* buffer, u32 first, u32 count, bool quads) {
    if (!buffer) return false;
    if (count == 0) return true;
    if (!buffer->Lock(VB::kLockWrite, first, count, VB::kLockOptionNone)) return false;
    // The six-vertex form splits the square along the diagonal from (0, 0) to (1, 1). Its
    // triangles use corners 0, 1, 2 and 3, 0, 2 of the quad form, and both turn the same way.
    static const float kQuad[4][2] = {{0, 0}, {1, 0}, {1, 1}, {0, 1}};
    static const float kTriangles[6][2] = {{0, 0}, {1, 0}, {1, 1}, {0, 1}, {0, 0}, {1, 1}};
    const u32 group = quads ? 4 : 6;
    const float(*corners)[2] = quads ? kQuad : kTriangles;
    // Comparing the remainder keeps the unsigned arithmetic from wrapping, as start never passes
    // count. Ten vertices in quads fill 0 to 3 and 4 to 7 and leave 8 and 9 alone. Groups are
    // counted from first, so they match groups counted from vertex 0 only when first is a multiple
    // of the group size.
    for (u32 start = 0; count - start >= group; start += group) {
        for (u32 k = 0; k < group; ++k) {
            float* uv = buffer->GetLockedComponent<float>(VB::kTexCoord0, start + k);
            uv[0] = corners[k][0];
            uv[1] = corners[k][1];
        }
    }
    buffer->Unlock();
    return true;
}

// All four edges must lie in 0 to 1, which keeps the scaled values within their key fields in the
// quad and disk getters. A negative width or height passes as long as the far edge stays inside,
// and a NaN fails because its comparisons are false.
bool InsideUnitRange(float x, float y, float width, float height) {
    const float right = x + width;
    const float top = y + height;
    return x >= 0.0f && x <= 1.0f && y >= 0.0f && y <= 1.0f && right >= 0.0f && right <= 1.0f && top >= 0.0f &&
           top <= 1.0f;
}

// A static buffer of count vertices, written by fill through a whole-buffer lock; null when it
// cannot be made or locked.
template <typename Fill>
GFXVertexBuffer* MakeStaticBuffer(VB::VertexFormat format, u32 count, Fill fill) {
    GFXVertexBuffer* buffer = nullptr;
    if (!VB::Create(format, VB::kUsageStatic, 0, count, &buffer)) {
        if (buffer) buffer->Release();
        return nullptr;
    }
    // First 0 and count 0 lock the whole buffer. The fill callback runs only between a successful
    // lock and the unlock, so it may use the locked accessors without checks of its own.
    if (!buffer->Lock(VB::kLockWrite, 0, 0, VB::kLockOptionNone)) {
        buffer->Release();
        return nullptr;
    }
    fill(*buffer);
    buffer->Unlock();
    return buffer;
}

void SetPositionTex(GFXVertexBuffer& buffer, u32 v, float px, float py, float u, float tv) {
    float* position = buffer.GetLockedComponent<float>(VB::kPosition, v);
    float* uv = buffer.GetLockedComponent<float>(VB::kTexCoord0, v);
    position[0] = px;
    position[1] = py;
    position[2] = 0.0f;
    uv[0] = u;
    uv[1] = tv;
}

// The order in which consecutive vertices are joined into triangles.
enum FakeKind { kFakeList, kFakeFan, kFakeStrip };

// Maps position i of the index buffer to a vertex, with t as the triangle and c as the corner
// within it. For i = 3, 4, 5 the list gives 3, 4, 5, the fan 0, 2, 3 and the strip 2, 1, 3. Odd
// strip triangles swap their first two corners, because a strip turns the other way at every
// second triangle and the list drawn from these indices must keep one winding.
u32 FakeIndex(FakeKind kind, u32 i) {
    const u32 t = i / 3;
    const u32 c = i % 3;
    switch (kind) {
        case kFakeList:
            return i;
        case kFakeFan:
            return c == 0 ? 0 : t + c;
        case kFakeStrip:
        default:
            if ((t & 1) == 0) return t + c;
            return c == 0 ? t + 1 : (c == 1 ? t : t + 2);
    }
}

// The count is a number of indices, and it alone is the key because each kind has its own table. A
// count of 0 gives null, since an empty index buffer cannot be locked.
GFXIndexBuffer* GetFakeBuffer(IntegerHashTable<GFXIndexBuffer*, 0>& cache, FakeKind kind, u32 count) {
    u32 at = 0;
    if (cache.SearchIndex(count, at)) return cache.GetValueAt(at);
    // Two-byte indices are chosen while the largest index fits. A list of 65534 indices ends at
    // 65533, whereas a fan of 65535 indices reaches only 21846, because each further triangle adds
    // one vertex.
    const bool narrow = kind == kFakeFan ? count <= 65535 : count < 65535;
    GFXIndexBuffer* buffer = nullptr;
    if (!GFXIndexBuffer::Create(narrow ? 2 : 4, GFXIndexBuffer::kUsageStatic, 0, count, &buffer) ||
        !buffer->Lock(GFXIndexBuffer::kLockWrite, 0, 0, GFXIndexBuffer::kLockOptionNone)) {
        if (buffer) buffer->Release();
        return nullptr;
    }
    for (u32 i = 0; i < count; ++i) buffer->SetLockedIndex(i, FakeIndex(kind, i));
    buffer->Unlock();
    // A buffer that the table did not take would have no owner, so it is released and the caller
    // gets null.
    if (!cache.Add(count, buffer)) {
        buffer->Release();
        return nullptr;
    }
    return buffer;
}

// Takes entries from the front until none is left, so no index has to be adjusted after a removal.
void DestroyFakeBuffers(IntegerHashTable<GFXIndexBuffer*, 0>& cache) {
    while (cache.GetCount() > 0) {
        cache.GetValueAt(0)->Release();
        cache.RemoveAt(0);
    }
}

template <typename Table>
void DestroyCachedBuffers(Table& cache) {
    // Between this loop and RemoveAll the table still holds pointers to released buffers, so
    // nothing may look anything up in between.
    for (u32 i = 0; i < cache.GetCount(); ++i) cache.GetValueAt(i)->Release();
    cache.RemoveAll(true);
}

}  // namespace

// 2D drawing.

bool GFXDevice::Create2DRenderingBuffer(u32 count) {
    const VB::VertexFormat format = oCaps.bAlternativeVertexFormats ? VB::kFormatTexPosition : VB::kFormatPositionTex;
    if (!ReplaceBuffer(oInternal.p2DRenderingBuffer, format, 1, count)) return false;
    return ClearPositionTex(oInternal.p2DRenderingBuffer, 0, count);
}

// The old capacity is read before growing, because it marks where the new vertices begin. With
// 1000 vertices and a request for 1500 the buffer grows to 2024, and the range cleared here starts
// at 1000 and has 500 vertices.
bool GFXDevice::Check2DRenderingBuffer(u32 count) {
    if (!oInternal.p2DRenderingBuffer) return Create2DRenderingBuffer(count);
    const u32 capacity = oInternal.p2DRenderingBuffer->GetVertexCount();
    if (capacity >= count) return true;
    return GrowBuffer(oInternal.p2DRenderingBuffer, count, k2DRenderingGrowth) &&
           ClearPositionTex(oInternal.p2DRenderingBuffer, capacity, count - capacity);
}

// The range must lie within the present buffer, as nothing grows here; without a buffer the result
// is false.
bool GFXDevice::Init2DRenderingBufferRange(u32 first, u32 count) {
    return ClearPositionTex(oInternal.p2DRenderingBuffer, first, count);
}

void GFXDevice::Destroy2DRenderingBuffer() {
    ReleaseBuffer(oInternal.p2DRenderingBuffer, oInternal.n2DRenderingBaseVertex, oInternal.n2DRenderingNextVertex);
}

// Skinning.

bool GFXDevice::CreateSkinningBuffer(u32 count) {
    // The layout with a single texture coordinate set is taken only when the device wants the
    // alternative order and has no multitexturing. InitSkinningBufferRange has to cope with both
    // layouts.
    const VB::VertexFormat format = oCaps.bAlternativeVertexFormats && !oCaps.bMultitexturing
                                        ? VB::kFormatTexColorNormalPosition
                                        : VB::kFormatPositionNormalColorTex2;
    if (!ReplaceBuffer(oInternal.pSkinningBuffer, format, 0, count)) return false;
    return InitSkinningBufferRange(0, count);
}

bool GFXDevice::CheckSkinningBuffer(u32 count) {
    if (!oInternal.pSkinningBuffer) return CreateSkinningBuffer(count);
    const u32 capacity = oInternal.pSkinningBuffer->GetVertexCount();
    if (capacity >= count) return true;
    // A step of 0 grows to exactly count, so the range from the old capacity covers all the added
    // vertices.
    return GrowBuffer(oInternal.pSkinningBuffer, count, 0) && InitSkinningBufferRange(capacity, count - capacity);
}

bool GFXDevice::InitSkinningBufferRange(u32 first, u32 count) {
    GFXVertexBuffer* buffer = oInternal.pSkinningBuffer;
    if (!buffer) return false;
    if (count == 0) return true;
    if (!buffer->Lock(VB::kLockWrite, first, count, VB::kLockOptionNone)) return false;
    for (u32 v = 0; v < count; ++v) {
        float* position = buffer->GetLockedComponent<float>(VB::kPosition, v);
        float* normal = buffer->GetLockedComponent<float>(VB::kNormal, v);
        position[0] = position[1] = position[2] = 0.0f;
        normal[0] = normal[1] = normal[2] = 0.0f;
        for (VB::Component set : {VB::kTexCoord0, VB::kTexCoord1}) {
            float* uv = buffer->GetLockedComponent<float>(set, v);
            // A format without this texture coordinate set gives a null pointer, which is skipped.
            // Normal and colour are written without such a test because both skinning formats
            // contain them.
            if (uv) uv[0] = uv[1] = 0.0f;
        }
        u8* color = buffer->GetLockedComponent<u8>(VB::kColor, v);
        // Opaque white leaves a vertex neutral wherever the colour is multiplied in.
        color[0] = color[1] = color[2] = color[3] = 0xFF;
    }
    buffer->Unlock();
    return true;
}

void GFXDevice::DestroySkinningBuffer() {
    ReleaseBuffer(oInternal.pSkinningBuffer, oInternal.nSkinningBaseVertex, oInternal.nSkinningNextVertex);
}

// Particles, particle sheets, trails and grass: 24-byte vertices with a colour and a texture
// coordinate pair.

namespace {

// Both layouts hold the same components in a different order, so code that writes through the
// component accessors works with either.
VB::VertexFormat QuadVertexFormat(const GFXDeviceCaps& caps) {
    return caps.bAlternativeVertexFormats ? VB::kFormatTexColorPosition : VB::kFormatPositionColorTex;
}

}  // namespace

bool GFXDevice::CreateParticleBuffer(u32 count) {
    if (!ReplaceBuffer(oInternal.pParticleBuffer, QuadVertexFormat(oCaps), 1, count)) return false;
    return InitParticleBufferRange(0, count);
}

bool GFXDevice::CheckParticleBuffer(u32 count) {
    if (!oInternal.pParticleBuffer) return CreateParticleBuffer(count);
    const u32 capacity = oInternal.pParticleBuffer->GetVertexCount();
    if (capacity >= count) return true;
    return GrowBuffer(oInternal.pParticleBuffer, count, 0) && InitParticleBufferRange(capacity, count - capacity);
}

// Only texture coordinates are prepared. They follow from a vertex's place in its quad, so they
// can stay while positions and colours are refilled. Devices with quad primitives use 4 vertices
// for each quad, the others 6.
bool GFXDevice::InitParticleBufferRange(u32 first, u32 count) {
    return WriteQuadTexCoords(oInternal.pParticleBuffer, first, count, oCaps.bQuadPrimitives != 0);
}

void GFXDevice::DestroyParticleBuffer() {
    ReleaseBuffer(oInternal.pParticleBuffer, oInternal.nParticleBaseVertex, oInternal.nParticleNextVertex);
}

bool GFXDevice::CreateParticleSheetBuffer(u32 count) {
    if (!ReplaceBuffer(oInternal.pParticleSheetBuffer, QuadVertexFormat(oCaps), 1, count)) return false;
    return InitParticleSheetBufferRange(0, count);
}

bool GFXDevice::CheckParticleSheetBuffer(u32 count) {
    if (!oInternal.pParticleSheetBuffer) return CreateParticleSheetBuffer(count);
    const u32 capacity = oInternal.pParticleSheetBuffer->GetVertexCount();
    if (capacity >= count) return true;
    return GrowBuffer(oInternal.pParticleSheetBuffer, count, 0) &&
           InitParticleSheetBufferRange(capacity, count - capacity);
}

// No vertex is written here. The lock and unlock pair passes the range through the buffer's write
// path, and the result tells whether the range could be locked.
bool GFXDevice::InitParticleSheetBufferRange(u32 first, u32 count) {
    GFXVertexBuffer* buffer = oInternal.pParticleSheetBuffer;
    if (!buffer) return false;
    if (count == 0) return true;
    if (!buffer->Lock(VB::kLockWrite, first, count, VB::kLockOptionNone)) return false;
    buffer->Unlock();
    return true;
}

void GFXDevice::DestroyParticleSheetBuffer() {
    ReleaseBuffer(oInternal.pParticleSheetBuffer, oInternal.nParticleSheetBaseVertex,
                  oInternal.nParticleSheetNextVertex);
}

bool GFXDevice::CreateTrailBuffer(u32 count) {
    return ReplaceBuffer(oInternal.pTrailBuffer, QuadVertexFormat(oCaps), 1, count) && InitTrailBufferRange(0, count);
}

// The same create-or-grow path as for particles, with a preparation step that has nothing to do,
// so success depends on the buffer alone.
bool GFXDevice::CheckTrailBuffer(u32 count) {
    if (!oInternal.pTrailBuffer) return CreateTrailBuffer(count);
    const u32 capacity = oInternal.pTrailBuffer->GetVertexCount();
    if (capacity >= count) return true;
    return GrowBuffer(oInternal.pTrailBuffer, count, 0) && InitTrailBufferRange(capacity, count - capacity);
}

// Trail vertices are written whole by the trail path: nothing to prepare.
bool GFXDevice::InitTrailBufferRange(u32, u32) { return true; }

void GFXDevice::DestroyTrailBuffer() {
    ReleaseBuffer(oInternal.pTrailBuffer, oInternal.nTrailBaseVertex, oInternal.nTrailNextVertex);
}

bool GFXDevice::CreateGrassBuffer(u32 count) {
    if (!ReplaceBuffer(oInternal.pGrassBuffer, QuadVertexFormat(oCaps), 1, count)) return false;
    return InitGrassBufferRange(0, count);
}

bool GFXDevice::CheckGrassBuffer(u32 count) {
    if (!oInternal.pGrassBuffer) return CreateGrassBuffer(count);
    const u32 capacity = oInternal.pGrassBuffer->GetVertexCount();
    if (capacity >= count) return true;
    return GrowBuffer(oInternal.pGrassBuffer, count, 0) && InitGrassBufferRange(capacity, count - capacity);
}

// Shares the particle layout of 4 or 6 corners for each quad, so grass has to be filled in that
// same vertex order.
bool GFXDevice::InitGrassBufferRange(u32 first, u32 count) {
    return WriteQuadTexCoords(oInternal.pGrassBuffer, first, count, oCaps.bQuadPrimitives != 0);
}

void GFXDevice::DestroyGrassBuffer() {
    ReleaseBuffer(oInternal.pGrassBuffer, oInternal.nGrassBaseVertex, oInternal.nGrassNextVertex);
}

// Curves: not prepared, the curve path writes every vertex.

bool GFXDevice::CreateCurveBuffer(u32 count) {
    const VB::VertexFormat format =
        oCaps.bAlternativeVertexFormats ? VB::kFormatColorPosition : VB::kFormatPositionColor;
    return ReplaceBuffer(oInternal.pCurveBuffer, format, 1, count);
}

bool GFXDevice::CheckCurveBuffer(u32 count) {
    if (!oInternal.pCurveBuffer) return CreateCurveBuffer(count);
    // No range is prepared after growing. From 100 vertices a request for 300 gives 356, one step
    // of 256.
    return GrowBuffer(oInternal.pCurveBuffer, count, kCurveGrowth);
}

void GFXDevice::DestroyCurveBuffer() {
    ReleaseBuffer(oInternal.pCurveBuffer, oInternal.nCurveBaseVertex, oInternal.nCurveNextVertex);
}

// 2D quads and disks.

GFXVertexBuffer* GFXDevice::Get2DQuadBuffer(float x, float y, float width, float height) {
    if (!InsideUnitRange(x, y, width, height)) return nullptr;
    const float right = x + width;
    const float top = y + height;
    // Each edge becomes a 16-bit field: 1.0 gives 65535, the largest value that fits, and 0.5
    // gives 32767 after truncation. The full square has the key 0xFFFFFFFF00000000. Rectangles
    // that truncate to the same four values share the buffer built first.
    const u64 key = u64(u32(x * 65535.0f)) | u64(u32(y * 65535.0f)) << 16 | u64(u32(right * 65535.0f)) << 32 |
                    u64(u32(top * 65535.0f)) << 48;
    u32 at = 0;
    if (oInternal.o2DQuadBuffers.SearchIndex(key, at)) return oInternal.o2DQuadBuffers.GetValueAt(at);
    const VB::VertexFormat format = oCaps.bAlternativeVertexFormats ? VB::kFormatTexPosition : VB::kFormatPositionTex;
    GFXVertexBuffer* buffer = MakeStaticBuffer(format, 5, [&](GFXVertexBuffer& quad) {
        SetPositionTex(quad, 0, 0.0f, 0.0f, x, y);
        SetPositionTex(quad, 1, 1.0f, 0.0f, right, y);
        SetPositionTex(quad, 2, 1.0f, 1.0f, right, top);
        SetPositionTex(quad, 3, 0.0f, 1.0f, x, top);
        // The fifth vertex repeats the first and so closes the outline.
        SetPositionTex(quad, 4, 0.0f, 0.0f, x, y);
    });
    if (buffer && !oInternal.o2DQuadBuffers.Add(key, buffer)) {
        buffer->Release();
        return nullptr;
    }
    return buffer;
}

GFXVertexBuffer* GFXDevice::Get2DDiskBuffer(float x, float y, float width, float height, u32 segments) {
    // The upper limit on segments keeps segments + 2 within 32 bits, and refusing 0 avoids the
    // division by zero in the angle.
    if (!InsideUnitRange(x, y, width, height) || segments == 0 || segments > 0xFFFFFFFDu) return nullptr;
    const float right = x + width;
    const float top = y + height;
    // Each quantised corner value needs 14 bits: the whole rectangle and the segment count make
    // the key, so that no two disks share one.
    uint128 key;
    // The edge value 1.0 becomes 8192, which stays clear of the neighbouring field 16 bits up. The
    // full square with 32 segments gives the words 0, 0x20002000, 32 and 0.
    key.aWords[0] = u32(x * 8192.0f) | u32(y * 8192.0f) << 16;
    key.aWords[1] = u32(right * 8192.0f) | u32(top * 8192.0f) << 16;
    key.aWords[2] = segments;
    key.aWords[3] = 0;
    u32 at = 0;
    if (oInternal.o2DDiskBuffers.SearchIndex(key, at)) return oInternal.o2DDiskBuffers.GetValueAt(at);
    const VB::VertexFormat format = oCaps.bAlternativeVertexFormats ? VB::kFormatTexPosition : VB::kFormatPositionTex;
    // One centre vertex is followed by segments + 1 rim vertices, the last of which comes round to
    // the first and closes the disk. With 4 segments there are 6 vertices, and the rim runs
    // through (1, 0.5), (0.5, 1), (0, 0.5), (0.5, 0) and back to (1, 0.5).
    GFXVertexBuffer* buffer = MakeStaticBuffer(format, segments + 2, [&](GFXVertexBuffer& disk) {
        SetPositionTex(disk, 0, 0.5f, 0.5f, x + 0.5f * width, y + 0.5f * height);
        for (u32 k = 0; k <= segments; ++k) {
            const float angle = float(k) * 6.2831855f / float(segments);
            const float u = std::cos(angle) * 0.5f + 0.5f;
            const float v = std::sin(angle) * 0.5f + 0.5f;
            // Texture coordinates follow the position inside the rectangle, so the disk shows the
            // ellipse inscribed in it.
            SetPositionTex(disk, k + 1, u, v, x + u * width, y + v * height);
        }
    });
    if (buffer && !oInternal.o2DDiskBuffers.Add(key, buffer)) {
        buffer->Release();
        return nullptr;
    }
    return buffer;
}

void GFXDevice::Destroy2DQuadBuffers() { DestroyCachedBuffers(oInternal.o2DQuadBuffers); }

void GFXDevice::Destroy2DDiskBuffers() { DestroyCachedBuffers(oInternal.o2DDiskBuffers); }

// Fake index buffers.

GFXIndexBuffer* GFXDevice::GetFakeTriangleListBuffer(u32 count) {
    return GetFakeBuffer(oInternal.oFakeTriangleListBuffers, kFakeList, count);
}

GFXIndexBuffer* GFXDevice::GetFakeTriangleFanBuffer(u32 count) {
    return GetFakeBuffer(oInternal.oFakeTriangleFanBuffers, kFakeFan, count);
}

GFXIndexBuffer* GFXDevice::GetFakeTriangleStripBuffer(u32 count) {
    return GetFakeBuffer(oInternal.oFakeTriangleStripBuffers, kFakeStrip, count);
}

void GFXDevice::DestroyFakeTriangleListBuffers() { DestroyFakeBuffers(oInternal.oFakeTriangleListBuffers); }

void GFXDevice::DestroyFakeTriangleFanBuffers() { DestroyFakeBuffers(oInternal.oFakeTriangleFanBuffers); }

void GFXDevice::DestroyFakeTriangleStripBuffers() { DestroyFakeBuffers(oInternal.oFakeTriangleStripBuffers); }

// Pointers obtained earlier from the cached getters must not be used after this. The refillable
// buffers come back through their Check methods and the cached ones through their getters; a
// second call in a row finds null pointers and empty tables.
void GFXDevice::DestroyBuiltInBuffers() {
    Destroy2DRenderingBuffer();
    Destroy2DQuadBuffers();
    Destroy2DDiskBuffers();
    DestroySkinningBuffer();
    DestroyParticleBuffer();
    DestroyParticleSheetBuffer();
    DestroyTrailBuffer();
    DestroyGrassBuffer();
    DestroyCurveBuffer();
    DestroyFakeTriangleListBuffers();
    DestroyFakeTriangleFanBuffers();
    DestroyFakeTriangleStripBuffers();
}

}  // namespace EngineCore
}  // namespace Velmora
