// Mesh subset levels of detail: the list of simplified index buffers, the choice of one per draw,
// and their generation by collapsing edges onto existing vertices.
#include <algorithm>
#include <utility>
#include <vector>

#include "EngineCore/HighLevel/Graphics/Meshes/GFXMeshSubset.h"
#include "EngineCore/LowLevel/Core/Math/Vector.h"
#include "EngineCore/LowLevel/Core/System/Log.h"
#include "EngineCore/LowLevel/Graphics/Buffers/GFXIndexBuffer.h"
#include "EngineCore/LowLevel/Graphics/Buffers/GFXVertexBuffer.h"

namespace Velmora {
namespace EngineCore {

namespace {

// A box diagonal shorter than this gives no distance term (all vertices at one point).
const float kMinDiagonal = 1e-6f;
const float kNoScore = -999999.0f;

u64 PairKey(u32 a, u32 b) { return a < b ? (u64(a) << 32) | b : (u64(b) << 32) | a; }

bool Contains(const GFXMeshSubset::U32Array& list, u32 value) { return list.Find(value) != 0xFFFFFFFFu; }

Vector3 ReadVector(const GFXVertexBuffer& buffer, GFXVertexBuffer::Component component, u32 vertex) {
    const float* v = buffer.GetLockedComponent<float>(component, vertex);
    return v ? Vector3(v[0], v[1], v[2]) : Vector3(0.0f, 0.0f, 0.0f);
}

// Keeps, in order, the edges for which keep returns true.
template <typename Keep>
void FilterEdges(GFXMeshSubset::LODEdgeArray& edges, Keep keep) {
    u32 kept = 0;
    for (u32 i = 0; i < edges.GetCount(); ++i) {
        if (keep(edges[i])) edges[kept++] = edges[i];
    }
    edges.RemoveAt(kept, edges.GetCount() - kept);
}

}  // namespace

void GFXMeshSubset::AddLOD(GFXIndexBuffer* buffer, float threshold) {
    if (!buffer) return;
    GFXLODInfo info;
    info.pIndexBuffer = buffer;
    info.fThreshold = threshold;
    if (aLODInfos.Add(info) == 0xFFFFFFFFu) return;
    buffer->AddRef();
    iFlags |= kFlagHasLOD;
}

void GFXMeshSubset::SetLOD(u32 position, GFXIndexBuffer* buffer, float threshold) {
    if (position >= aLODInfos.GetCount()) return;
    GFXLODInfo& info = aLODInfos[position];
    if (info.pIndexBuffer != buffer) {
        if (buffer) buffer->AddRef();
        if (info.pIndexBuffer) info.pIndexBuffer->Release();
        info.pIndexBuffer = buffer;
        if (buffer) iFlags |= kFlagHasLOD;
    }
    info.fThreshold = threshold;
}

u32 GFXMeshSubset::RemoveLOD(u32 position) {
    if (position < aLODInfos.GetCount()) {
        if (aLODInfos[position].pIndexBuffer) aLODInfos[position].pIndexBuffer->Release();
        aLODInfos.RemoveAt(position);
    }
    if (aLODInfos.IsEmpty()) {
        aLODInfos.RemoveAll(true);
        iFlags &= ~u32(kFlagHasLOD);
    }
    return aLODInfos.GetCount();
}

bool GFXMeshSubset::IndexesPastVertices(GFXIndexBuffer* indices) const {
    return indices && pVertexBuffer && indices->IsRangePast(pVertexBuffer->GetVertexCount());
}

GFXIndexBuffer* GFXMeshSubset::ChooseIB(float detailFactor) const {
    GFXIndexBuffer* chosen = pIndexBuffer;
    if ((iFlags & kFlagHasLOD) == 0) return chosen;
    for (const GFXLODInfo& info : aLODInfos) {
        if (!(info.fThreshold > detailFactor)) break;
        // A level emptied by SetLOD draws as the level before it.
        if (info.pIndexBuffer) chosen = info.pIndexBuffer;
    }
    return chosen;
}

bool GFXMeshSubset::FindCollapsableEdgeList(LODEdgeArray& edges, U32Array& borders) {
    edges.RemoveAll(true);
    borders.RemoveAll(true);
    if (!pVertexBuffer || !pIndexBuffer) return false;
    const u32 vertexCount = GetStoredVertexCount();
    if (!pIndexBuffer->Lock(GFXIndexBuffer::kLockRead, 0, 0, GFXIndexBuffer::kLockOptionNone)) {
        pIndexBuffer->Unlock();
        return false;
    }
    const u32 triangleCount = pIndexBuffer->GetIndexCount() / 3;
    std::vector<u32> corners(triangleCount * 3);
    bool inside = true;
    for (u32 k = 0; k < corners.size() && inside; ++k) {
        corners[k] = pIndexBuffer->GetLockedIndex(k);
        inside = corners[k] < vertexCount;
    }
    pIndexBuffer->Unlock();
    // Indices past the vertices name no position to score.
    if (!inside) return false;

    // For each directed edge (triangle t, corner i, at position t * 3 + i): whether another
    // triangle holds both of its vertices, and whether it is the first edge of its vertex pair.
    // Edges of two distinct vertices are grouped by sorting; an edge from a vertex to itself is
    // shared when another triangle holds that vertex.
    const u32 edgeCount = triangleCount * 3;
    std::vector<u8> shared(edgeCount, 0), firstOfPair(edgeCount, 0);
    std::vector<std::pair<u64, u32>> byPair;
    byPair.reserve(edgeCount);
    std::vector<u32> trianglesOfVertex(vertexCount, 0);
    for (u32 t = 0; t < triangleCount; ++t) {
        const u32* c = &corners[t * 3];
        for (u32 i = 0; i < 3; ++i) {
            if ((i < 1 || c[i] != c[0]) && (i < 2 || c[i] != c[1])) ++trianglesOfVertex[c[i]];
            if (c[i] != c[(i + 1) % 3]) byPair.emplace_back(PairKey(c[i], c[(i + 1) % 3]), t * 3 + i);
        }
    }
    std::sort(byPair.begin(), byPair.end());
    for (size_t first = 0; first < byPair.size();) {
        size_t end = first + 1;
        bool manyTriangles = false;
        for (; end < byPair.size() && byPair[end].first == byPair[first].first; ++end) {
            manyTriangles |= byPair[end].second / 3 != byPair[first].second / 3;
        }
        for (size_t k = first; k < end; ++k) shared[byPair[k].second] = manyTriangles;
        firstOfPair[byPair[first].second] = 1;
        first = end;
    }
    std::vector<u8> selfEdgeSeen(vertexCount, 0);
    for (u32 t = 0; t < triangleCount; ++t) {
        for (u32 i = 0; i < 3; ++i) {
            const u32 a = corners[t * 3 + i], b = corners[t * 3 + (i + 1) % 3];
            if (a == b) {
                shared[t * 3 + i] = trianglesOfVertex[a] > 1;
                firstOfPair[t * 3 + i] = !selfEdgeSeen[a];
                selfEdgeSeen[a] = 1;
            }
        }
    }

    // The edges in order: shared ones listed once, the vertices of the others on the border.
    std::vector<u8> isBorder(vertexCount, 0);
    for (u32 e = 0; e < edgeCount; ++e) {
        const u32 a = corners[e], b = corners[e - e % 3 + (e % 3 + 1) % 3];
        if (!shared[e]) {
            if (!isBorder[a]) borders.Add(a);
            isBorder[a] = 1;
            if (!isBorder[b]) borders.Add(b);
            isBorder[b] = 1;
        } else if (firstOfPair[e]) {
            edges.Add(GFXLODEdge{a, b});
        }
    }

    // An edge leaving the border would pull the border inwards: it collapses the other way, and
    // an edge between two border vertices does not collapse at all.
    u32 kept = 0;
    for (u32 i = 0; i < edges.GetCount(); ++i) {
        GFXLODEdge edge = edges[i];
        if (isBorder[edge.iSource]) {
            if (isBorder[edge.iTarget]) continue;
            edge = GFXLODEdge{edge.iTarget, edge.iSource};
        }
        edges[kept++] = edge;
    }
    edges.RemoveAt(kept, edges.GetCount() - kept);
    return !edges.IsEmpty();
}

bool GFXMeshSubset::CollapseEdge(LODEdgeArray& edges, const U32Array& borders, U32Array& indices,
                                 const GFXVertexBuffer& lockedVB, U32Array& removed) const {
    removed.RemoveAll(false);
    const Vector3 diagonal = oBoundingBox.max - oBoundingBox.min;
    const float length = diagonal.GetLength();
    const float distanceScale = length < kMinDiagonal ? 0.0f : 1.0f / length;
    const u32 vertexCount = lockedVB.GetVertexCount();

    // The best edge: normals alike and ends close together; the first of equal scores wins.
    float bestScore = kNoScore;
    u32 best = 0xFFFFFFFFu;
    for (u32 i = 0; i < edges.GetCount(); ++i) {
        const u32 s = edges[i].iSource, t = edges[i].iTarget;
        if (s >= vertexCount || t >= vertexCount) continue;
        const Vector3 ns = ReadVector(lockedVB, GFXVertexBuffer::kNormal, s);
        const Vector3 nt = ReadVector(lockedVB, GFXVertexBuffer::kNormal, t);
        const Vector3 ps = ReadVector(lockedVB, GFXVertexBuffer::kPosition, s);
        const Vector3 pt = ReadVector(lockedVB, GFXVertexBuffer::kPosition, t);
        const float score = 2.0f * ns.Dot(nt) + 1.0f - (ps - pt).GetLength() * distanceScale;
        if (score > bestScore) {
            bestScore = score;
            best = i;
        }
    }
    // No edge qualifies (no edge, or only unreadable scores): nothing collapses.
    if (best == 0xFFFFFFFFu) return false;
    const u32 a = edges[best].iSource, b = edges[best].iTarget;
    const bool bOnBorder = Contains(borders, b);

    for (u32& index : indices) {
        if (index == a) index = b;
    }
    FilterEdges(edges, [&](GFXLODEdge& edge) {
        if (edge.iTarget == a) edge.iTarget = b;
        if (edge.iSource == a) {
            if (!bOnBorder) {
                edge.iSource = b;
            } else {
                if (Contains(borders, edge.iTarget)) return false;
                edge = GFXLODEdge{edge.iTarget, b};
            }
        }
        return edge.iSource != b || edge.iTarget != b;
    });
    if (indices.IsEmpty()) return false;

    // Triangles with two corners on b have collapsed to a line; so have the edges along it.
    std::vector<u32> thirdCorners;
    const u32 triangleEnd = indices.GetCount() / 3 * 3;
    for (u32 i = 0; i < triangleEnd; i += 3) {
        const u32* c = &indices[i];
        u32 third;
        if (c[0] == b && c[1] == b) {
            third = c[2];
        } else if (c[1] == b && c[2] == b) {
            third = c[0];
        } else if (c[0] == b && c[2] == b) {
            third = c[1];
        } else {
            continue;
        }
        removed.Add(i);
        thirdCorners.push_back(third);
    }
    if (removed.IsEmpty()) return false;
    auto joinsThirdCorner = [&](u32 other) {
        for (u32 third : thirdCorners) {
            if (third == other) return true;
        }
        return false;
    };
    FilterEdges(edges, [&](GFXLODEdge& edge) {
        return !((edge.iSource == b && joinsThirdCorner(edge.iTarget)) ||
                 (edge.iTarget == b && joinsThirdCorner(edge.iSource)));
    });

    u32 write = 0;
    u32 next = 0;
    for (u32 i = 0; i < indices.GetCount(); ++i) {
        if (next < removed.GetCount() && i == removed[next]) {
            ++next;
            i += 2;
            continue;
        }
        indices[write++] = indices[i];
    }
    indices.RemoveAt(write, indices.GetCount() - write);
    return true;
}

u32 GFXMeshSubset::GenerateLOD(float threshold, float keepRatio) {
    if (!pVertexBuffer) return 0;
    if (!pIndexBuffer) {
        BuildIB();
        OptimizeIB();
    }
    LODEdgeArray edges;
    U32Array borders;
    if (!FindCollapsableEdgeList(edges, borders)) return 0;

    U32Array indices;
    if (!pIndexBuffer->Lock(GFXIndexBuffer::kLockRead, 0, 0, GFXIndexBuffer::kLockOptionNone)) {
        pIndexBuffer->Unlock();
        return 0;
    }
    // Whole triangles only: trailing indices form none.
    const u32 subsetIndexCount = pIndexBuffer->GetIndexCount();
    const u32 cornerCount = subsetIndexCount / 3 * 3;
    if (indices.AddEmpty(cornerCount, false) == 0xFFFFFFFFu) {
        pIndexBuffer->Unlock();
        return 0;
    }
    for (u32 k = 0; k < cornerCount; ++k) indices[k] = pIndexBuffer->GetLockedIndex(k);
    pIndexBuffer->Unlock();

    // The ratio is the share of triangles to keep; outside [0, 1] it removes all or none.
    const float toRemove = float(indices.GetCount()) * (1.0f - keepRatio) / 3.0f;
    const u32 budget = toRemove > 0.0f ? (toRemove < 4294967040.0f ? u32(toRemove) : 0xFFFFFFFFu) : 0;

    u32 removedTotal = 0;
    if (pVertexBuffer->Lock(GFXVertexBuffer::kLockRead, 0, 0, GFXVertexBuffer::kLockOptionNone)) {
        U32Array removed;
        bool collapsed;
        do {
            collapsed = CollapseEdge(edges, borders, indices, *pVertexBuffer, removed);
            removedTotal += removed.GetCount();
        } while (collapsed && !edges.IsEmpty() && removedTotal < budget);
    }
    pVertexBuffer->Unlock();

    if (!indices.IsEmpty()) {
        GFXIndexBuffer* level = nullptr;
        if (GFXIndexBuffer::Create(4, GFXIndexBuffer::kUsageStatic, 0, indices.GetCount(), &level) &&
            level->Lock(GFXIndexBuffer::kLockWrite, 0, 0, GFXIndexBuffer::kLockOptionNone)) {
            for (u32 k = 0; k < indices.GetCount(); ++k) level->SetLockedIndex(k, indices[k]);
            level->Unlock();
            level->Optimize(ePrimitiveType == kPrimitiveTriangleList);
            GFXLODInfo info;
            info.pIndexBuffer = level;
            info.fThreshold = threshold;
            if (aLODInfos.Add(info) != 0xFFFFFFFFu) level = nullptr;
        }
        if (level) level->Release();
        const u32 percentLeft = u32(float(indices.GetCount()) / float(subsetIndexCount) * 100.0f);
        Log::MessageF(Log::kCategoryNone, "%d faces removed ( %d%% left )", int(removedTotal), int(percentLeft));
        iFlags |= kFlagHasLOD;
    }
    return edges.GetCount();
}

}  // namespace EngineCore
}  // namespace Velmora
