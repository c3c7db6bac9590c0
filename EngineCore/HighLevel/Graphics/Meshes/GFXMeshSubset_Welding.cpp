// Mesh subset: unindexing, the identity index buffer and welding of equal vertices, with the
// sorted-distance neighbour search they and the normal operations use.
#include <algorithm>
#include <cstring>
#include <utility>

#include "EngineCore/HighLevel/Graphics/Meshes/GFXMeshSubset.h"
#include "EngineCore/HighLevel/Graphics/Meshes/GFXMeshSubsetWelding.h"
#include "EngineCore/LowLevel/Graphics/Buffers/GFXIndexBuffer.h"
#include "EngineCore/LowLevel/Graphics/Buffers/GFXVertexBuffer.h"

namespace Velmora {
namespace EngineCore {

typedef Array<u32, Memory::kCategoryMeshes> NumberArray;

namespace GFXMeshSubsetWelding {

std::vector<Vector3> ReadPositions(const GFXVertexBuffer& buffer, u32 count) {
    std::vector<Vector3> positions(count);
    for (u32 v = 0; v < count; ++v) {
        const float* p = buffer.GetLockedComponent<float>(GFXVertexBuffer::kPosition, v);
        if (p) positions[v] = Vector3(p[0], p[1], p[2]);
    }
    return positions;
}

namespace {

// Sorts by distance in three passes over 11-bit digits of the distances' bits, which for
// distances (never negative, never not a number) order as the values do; short arrays take the
// comparison sort.
void SortByDistance(GFXMeshSubsetIndexDistArray& items) {
    const u32 count = items.GetCount();
    if (count < 512) {
        std::sort(items.begin(), items.end(), [](const GFXMeshSubsetIndexDist& a, const GFXMeshSubsetIndexDist& b) {
            return GFXMeshSubsetIndexDistArray_SortFunc(a, b) < 0;
        });
        return;
    }
    std::vector<GFXMeshSubsetIndexDist> spare(count);
    GFXMeshSubsetIndexDist* from = items.GetItems();
    GFXMeshSubsetIndexDist* to = spare.data();
    std::vector<u32> offsets(2048);
    for (u32 shift = 0; shift < 32; shift += 11) {
        std::fill(offsets.begin(), offsets.end(), 0);
        auto digit = [shift](const GFXMeshSubsetIndexDist& item) {
            u32 bits;
            std::memcpy(&bits, &item.fDistance, 4);
            return (bits >> shift) & 2047u;
        };
        for (u32 k = 0; k < count; ++k) ++offsets[digit(from[k])];
        u32 total = 0;
        for (u32& offset : offsets) {
            const u32 n = offset;
            offset = total;
            total += n;
        }
        for (u32 k = 0; k < count; ++k) to[offsets[digit(from[k])]++] = from[k];
        std::swap(from, to);
    }
    if (from != items.GetItems()) std::memcpy(items.GetItems(), from, size_t(count) * sizeof(GFXMeshSubsetIndexDist));
}

}  // namespace

void BuildSortedDistances(const std::vector<Vector3>& points, const Vector3& origin, GFXMeshSubsetIndexDistArray& sorted,
                          std::vector<float>& distances) {
    const u32 count = u32(points.size());
    distances.resize(count);
    sorted.RemoveAll(false);
    sorted.AddEmpty(count, false);
    for (u32 i = 0; i < count; ++i) {
        float distance = (points[i] - origin).GetLength();
        if (distance != distance) distance = HUGE_VALF;
        distances[i] = distance;
        sorted[i].iIndex = i;
        sorted[i].fDistance = distance;
    }
    SortByDistance(sorted);
}

}  // namespace GFXMeshSubsetWelding

using namespace GFXMeshSubsetWelding;

int GFXMeshSubsetIndexDistArray_SortFunc(const GFXMeshSubsetIndexDist& a, const GFXMeshSubsetIndexDist& b) {
    if (a.fDistance < b.fDistance) return -1;
    if (a.fDistance > b.fDistance) return 1;
    return 0;
}

bool GFXMeshSubsetIndexDistArray_Find(NumberArray& out, const GFXMeshSubsetIndexDistArray& sorted, float distance,
                                      float tolerance) {
    out.RemoveAll(false);
    const u32 count = sorted.GetCount();
    if (count == 0) return false;
    u32 low = 0, high = count;
    while (high != low + 1) {
        const u32 mid = (low + high) / 2;
        if (sorted[mid].fDistance < distance - tolerance)
            low = mid;
        else
            high = mid;
    }
    for (u32 k = low; k < count && sorted[k].fDistance < distance + tolerance; ++k) {
        if (std::fabs(sorted[k].fDistance - distance) < tolerance) out.Add(sorted[k].iIndex);
    }
    return !out.IsEmpty();
}

void GFXMeshSubset::RemoveIB() {
    if (GetStoredVertexCount() == 0 || !pIndexBuffer ||
        ePrimitiveType != kPrimitiveTriangleList)
        return;
    const u32 indexCount = pIndexBuffer->GetIndexCount();
    GFXVertexBuffer* expanded = nullptr;
    if (!GFXVertexBuffer::Create(GFXVertexBuffer::VertexFormat(pVertexBuffer->GetVertexFormat()),
                                 GFXVertexBuffer::Usage(pVertexBuffer->GetUsage()), pVertexBuffer->GetHardwareHint(),
                                 indexCount, &expanded)) {
        if (expanded) expanded->Release();
        return;
    }
    const bool locked = expanded->Lock(GFXVertexBuffer::kLockWrite, 0, 0, GFXVertexBuffer::kLockOptionNone) &&
                        pVertexBuffer->Lock(GFXVertexBuffer::kLockRead, 0, 0, GFXVertexBuffer::kLockOptionNone) &&
                        pIndexBuffer->Lock(GFXIndexBuffer::kLockRead, 0, 0, GFXIndexBuffer::kLockOptionNone);
    if (locked) {
        // The mesh formats hold position, normal and texture coordinates, then optionally a second
        // set and the skinning bytes, with no gap: a vertex copies whole.
        const u8 format = pVertexBuffer->GetVertexFormat();
        const bool copied = format == GFXVertexBuffer::kFormatPositionNormalTex ||
                            format == GFXVertexBuffer::kFormatPositionNormalTexSkin ||
                            format == GFXVertexBuffer::kFormatPositionNormalTex2 ||
                            format == GFXVertexBuffer::kFormatPositionNormalTex2Skin;
        const u32 stride = pVertexBuffer->GetStride();
        const u32 vertexCount = pVertexBuffer->GetVertexCount();
        for (u32 k = 0; copied && k < indexCount; ++k) {
            const u32 source = pIndexBuffer->GetLockedIndex(k);
            if (source >= vertexCount) continue;
            std::memcpy(expanded->GetLockPointer() + u64(k) * stride, pVertexBuffer->GetLockPointer() + u64(source) * stride,
                        stride);
        }
    }
    expanded->Unlock();
    pVertexBuffer->Unlock();
    pIndexBuffer->Unlock();
    if (!locked) {
        expanded->Release();
        return;
    }
    SetVB(expanded);
    expanded->Release();
    SetIB(nullptr);
    RemoveAllLOD();
    RemoveTangentSpace();
}

bool GFXMeshSubset::BuildIB() {
    if (pIndexBuffer) return true;
    if (!pVertexBuffer) return false;
    const u32 count = GetStoredVertexCount();
    if (count == 0) return false;
    GFXIndexBuffer* buffer = nullptr;
    if (!GFXIndexBuffer::Create(count > 65535 ? 4 : 2, GFXIndexBuffer::kUsageStatic, 0, count, &buffer)) {
        if (buffer) buffer->Release();
        return false;
    }
    if (buffer->Lock(GFXIndexBuffer::kLockWrite, 0, 0, GFXIndexBuffer::kLockOptionNone)) {
        for (u32 i = 0; i < count; ++i) buffer->SetLockedIndex(i, i);
    }
    buffer->Unlock();
    SetIB(buffer);
    buffer->Release();
    return true;
}

namespace {

// The current values of the indices as groups of the values they held at first: redirecting
// value j to value i merges j's group into i's, whatever the number of indices holding j.
class IndexValueGroups {
public:
    IndexValueGroups(const std::vector<u32>& indices, u32 vertexCount)
        : aParent(vertexCount), aValue(vertexCount), aGroupOfValue(vertexCount, kNone) {
        for (u32 v = 0; v < vertexCount; ++v) {
            aParent[v] = v;
            aValue[v] = v;
        }
        for (u32 index : indices) aGroupOfValue[index] = index;
    }
    // Every index holding j now holds i.
    void Redirect(u32 j, u32 i) {
        const u32 from = aGroupOfValue[j];
        if (from == kNone || i == j) return;
        aGroupOfValue[j] = kNone;
        const u32 to = aGroupOfValue[i];
        if (to == kNone) {
            aGroupOfValue[i] = from;
            aValue[from] = i;
            return;
        }
        aParent[from] = to;
    }
    u32 CurrentValue(u32 original) { return aValue[Root(original)]; }

private:
    static constexpr u32 kNone = 0xFFFFFFFFu;
    u32 Root(u32 v) {
        while (aParent[v] != v) {
            aParent[v] = aParent[aParent[v]];
            v = aParent[v];
        }
        return v;
    }
    std::vector<u32> aParent, aValue, aGroupOfValue;
};

// Calls visit(i, j) for every pair of vertices where j is among the neighbours that
// GFXMeshSubsetIndexDistArray_Find lists for i's distance and the buffer's Compare finds the two
// equal; in no particular order. The neighbours come from a window sliding along the sorted
// array, and the vertices are compared in a copy laid out in that order, so that the work stays
// near in memory.
template <typename Visit>
void ForEachEqualNeighbour(GFXVertexBuffer& locked, const GFXMeshSubsetIndexDistArray& sorted, Visit visit) {
    const u32 count = sorted.GetCount();
    const u32 stride = locked.GetStride();
    GFXVertexBuffer* permuted = nullptr;
    if (GFXVertexBuffer::Create(GFXVertexBuffer::VertexFormat(locked.GetVertexFormat()), GFXVertexBuffer::kUsageSystemMemory,
                                0, count, &permuted) &&
        permuted->Lock(GFXVertexBuffer::kLockWrite, 0, 0, GFXVertexBuffer::kLockOptionNone)) {
        for (u32 s = 0; s < count; ++s)
            std::memcpy(permuted->GetLockPointer() + u64(s) * stride,
                        locked.GetLockPointer() + u64(sorted[s].iIndex) * stride, stride);
        permuted->Unlock();
    }
    if (permuted && !permuted->Lock(GFXVertexBuffer::kLockRead, 0, 0, GFXVertexBuffer::kLockOptionNone)) {
        permuted->Release();
        permuted = nullptr;
    }
    const float tolerance = kDistanceTolerance;
    // below: how many distances lie under d - tolerance; the search starts at the last of them.
    u32 below = 0, end = 0;
    for (u32 s = 0; s < count; ++s) {
        const float d = sorted[s].fDistance;
        while (below < count && sorted[below].fDistance < d - tolerance) ++below;
        const u32 start = below ? below - 1 : 0;
        if (end < start) end = start;
        while (end < count && sorted[end].fDistance < d + tolerance) ++end;
        for (u32 t = start; t < end; ++t) {
            if (!(std::fabs(sorted[t].fDistance - d) < tolerance)) continue;
            const bool equal =
                permuted ? permuted->Compare(s, t) : locked.Compare(sorted[s].iIndex, sorted[t].iIndex);
            if (equal) visit(sorted[s].iIndex, sorted[t].iIndex);
        }
    }
    if (permuted) {
        permuted->Unlock();
        permuted->Release();
    }
}

}  // namespace

bool GFXMeshSubset::OptimizeIB() {
    if (!pIndexBuffer || !pVertexBuffer) return false;
    const u32 indexCount = pIndexBuffer->GetIndexCount();
    if (indexCount <= 2) return true;
    ComputeBoundingBox();
    if (pIndexBuffer->Lock(GFXIndexBuffer::kLockReadWrite, 0, 0, GFXIndexBuffer::kLockOptionNone)) {
        if (pVertexBuffer->Lock(GFXVertexBuffer::kLockReadWrite, 0, 0, GFXVertexBuffer::kLockOptionNone)) {
            const u32 vertexCount = pVertexBuffer->GetVertexCount();
            std::vector<u32> indices(indexCount);
            bool valid = pVertexBuffer->HasComponent(GFXVertexBuffer::kPosition);
            for (u32 k = 0; k < indexCount; ++k) {
                indices[k] = pIndexBuffer->GetLockedIndex(k);
                valid = valid && indices[k] < vertexCount;
            }
            // Indices past the vertices cannot be welded: the buffers stay as they are.
            if (valid) {
                GFXMeshSubsetIndexDistArray sorted;
                std::vector<float> distances;
                BuildSortedDistances(ReadPositions(*pVertexBuffer, vertexCount), oBoundingBox.min, sorted, distances);

                // Each vertex from the first to the last but one takes over the equal vertices
                // near it, in vertex order. An identity index buffer is rewritten by position;
                // any other by value, so that its triangles keep their corners.
                bool identity = indexCount == vertexCount;
                for (u32 k = 0; identity && k < indexCount; ++k) identity = indices[k] == k;
                // Vertex i takes j over at step i, so an identity index j ends at the last i
                // (all but the last vertex take part).
                const u32 kNone = 0xFFFFFFFFu;
                std::vector<u32> last(identity ? vertexCount : 0, kNone);
                std::vector<u32> stepStart(identity ? 0 : vertexCount + 1, 0);
                std::vector<std::pair<u32, u32>> pairs;
                ForEachEqualNeighbour(*pVertexBuffer, sorted, [&](u32 i, u32 j) {
                    if (i + 1 >= vertexCount) return;
                    if (identity) {
                        if (last[j] == kNone || i > last[j]) last[j] = i;
                    } else {
                        pairs.emplace_back(i, j);
                        ++stepStart[i + 1];
                    }
                });
                if (identity) {
                    for (u32 j = 0; j < vertexCount; ++j) {
                        if (last[j] != kNone) indices[j] = last[j];
                    }
                } else {
                    // The redirections step by step in vertex order, each step's in any order.
                    for (u32 i = 0; i < vertexCount; ++i) stepStart[i + 1] += stepStart[i];
                    std::vector<u32> byStep(pairs.size());
                    std::vector<u32> fill(stepStart.begin(), stepStart.end() - 1);
                    for (const std::pair<u32, u32>& pair : pairs) byStep[fill[pair.first]++] = pair.second;
                    IndexValueGroups groups(indices, vertexCount);
                    for (u32 i = 0; i < vertexCount; ++i) {
                        for (u32 k = stepStart[i]; k < stepStart[i + 1]; ++k) groups.Redirect(byStep[k], i);
                    }
                    for (u32& index : indices) index = groups.CurrentValue(index);
                }

                // Unreferenced vertices go; the indices above each one move down.
                std::vector<u8> referenced(vertexCount, 0);
                for (u32 index : indices) referenced[index] = 1;
                std::vector<u32> kept, unreferencedBelow(vertexCount);
                u32 unreferenced = 0;
                for (u32 v = 0; v < vertexCount; ++v) {
                    unreferencedBelow[v] = unreferenced;
                    if (referenced[v])
                        kept.push_back(v);
                    else
                        ++unreferenced;
                }
                for (u32 k = 0; k < indexCount; ++k)
                    pIndexBuffer->SetLockedIndex(k, indices[k] - unreferencedBelow[indices[k]]);

                const u32 stride = pVertexBuffer->GetStride();
                u8* vertices = pVertexBuffer->GetLockPointer();
                for (u32 p = 0; p < kept.size(); ++p) {
                    if (!pVertexBuffer->Compare(kept[p], p))
                        std::memmove(vertices + u64(p) * stride, vertices + u64(kept[p]) * stride, stride);
                }
                pVertexBuffer->Unlock();
                pVertexBuffer->Resize(u32(kept.size()));
            }
        }
        pVertexBuffer->Unlock();
        pIndexBuffer->Unlock();
    } else {
        pIndexBuffer->Unlock();
    }
    pIndexBuffer->Optimize(ePrimitiveType == kPrimitiveTriangleList);
    return true;
}

}  // namespace EngineCore
}  // namespace Velmora
