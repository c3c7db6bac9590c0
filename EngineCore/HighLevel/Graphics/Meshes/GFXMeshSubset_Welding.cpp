// Mesh subset: unindexing, the identity index buffer and welding of equal vertices, with the
// sorted-distance neighbour search they and the normal operations use.
#include <algorithm>
#include <cstring>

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
    std::sort(sorted.begin(), sorted.end(), [](const GFXMeshSubsetIndexDist& a, const GFXMeshSubsetIndexDist& b) {
        return GFXMeshSubsetIndexDistArray_SortFunc(a, b) < 0;
    });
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
    if (!pVertexBuffer || pVertexBuffer->GetVertexCount() == 0 || !pIndexBuffer ||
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
    const u32 count = pVertexBuffer->GetVertexCount();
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
                // near it. An identity index buffer is rewritten by position; any other by value,
                // so that its triangles keep their corners.
                bool identity = indexCount == vertexCount;
                for (u32 k = 0; identity && k < indexCount; ++k) identity = indices[k] == k;
                IndexValueGroups groups(indices, vertexCount);
                NumberArray candidates;
                for (u32 i = 0; i + 1 < vertexCount; ++i) {
                    GFXMeshSubsetIndexDistArray_Find(candidates, sorted, distances[i], kDistanceTolerance);
                    for (u32 j : candidates) {
                        if (!pVertexBuffer->Compare(i, j)) continue;
                        if (identity)
                            indices[j] = i;
                        else
                            groups.Redirect(j, i);
                    }
                }
                if (!identity) {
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
