// Mesh subset: flat, averaged and angle-limited smooth normals, and cubic texture coordinates.
#include <algorithm>
#include <cmath>
#include <unordered_map>
#include <utility>

#include "EngineCore/HighLevel/Graphics/Meshes/GFXMeshSubset.h"
#include "EngineCore/HighLevel/Graphics/Meshes/GFXMeshSubsetWelding.h"
#include "EngineCore/LowLevel/Graphics/Buffers/GFXIndexBuffer.h"
#include "EngineCore/LowLevel/Graphics/Buffers/GFXVertexBuffer.h"

namespace Velmora {
namespace EngineCore {

using namespace GFXMeshSubsetWelding;
// AverageNearby passes one array of this type to the distance search for each point, so the list
// of candidate numbers is reused across the loop.
typedef Array<u32, Memory::kCategoryMeshes> NumberArray;

namespace {

// Positions equal within this on each axis share a normal average.
const float kAveragePositionTolerance = 1e-4f;
// Also fixes the grid of SmoothNormals, whose cells are twice this wide. Cells narrower than the
// tolerance would let a match lie beyond the neighbouring cells and be missed.
const float kSmoothPositionTolerance = 1e-5f;

// Null gives false. ReadNormal and WriteNormal use their component pointer unchecked, so the
// public methods below ask this before they lock.
bool HasPositionsAndNormals(const GFXVertexBuffer* buffer) {
    return buffer && buffer->HasComponent(GFXVertexBuffer::kPosition) && buffer->HasComponent(GFXVertexBuffer::kNormal);
}

// The unweighted unit normal of a triangle (zero when degenerate).
Vector3 TriangleNormal(const Vector3& p0, const Vector3& p1, const Vector3& p2) {
    // Both edges are brought to unit length first, so the size of the triangle does not scale the
    // cross product. Corners (0,0,0), (1,0,0), (0,1,0) give e1 = (1,0,0), e2 = (-0.707,0.707,0)
    // and a cross product of (0,0,0.707), which becomes (0,0,1). Swapping two corners flips the
    // sign.
    const Vector3 e1 = (p1 - p0).GetNormalized();
    const Vector3 e2 = (p2 - p1).GetNormalized();
    return e1.Cross(e2).GetNormalized();
}

// The buffer must be locked, have normals and hold more than v vertices, since the pointer is read
// without a check. The same goes for WriteNormal, which needs a lock for writing.
Vector3 ReadNormal(const GFXVertexBuffer& buffer, u32 v) {
    const float* n = buffer.GetLockedComponent<float>(GFXVertexBuffer::kNormal, v);
    return Vector3(n[0], n[1], n[2]);
}

void WriteNormal(GFXVertexBuffer& buffer, u32 v, const Vector3& normal) {
    float* n = buffer.GetLockedComponent<float>(GFXVertexBuffer::kNormal, v);
    n[0] = normal.x;
    n[1] = normal.y;
    n[2] = normal.z;
}

// The corners of the triangle list: the indices, or every vertex in order. False when the index
// buffer does not read.
bool ReadCorners(GFXIndexBuffer* indexBuffer, u32 vertexCount, std::vector<u32>& corners) {
    // Without indices, corner k is vertex k. The count need not be a multiple of three here; the
    // triangle loops of the callers leave out the remainder.
    if (!indexBuffer) {
        corners.resize(vertexCount);
        for (u32 k = 0; k < vertexCount; ++k) corners[k] = k;
        return true;
    }
    corners.clear();
    if (indexBuffer->GetIndexCount() == 0) return true;
    if (!indexBuffer->Lock(GFXIndexBuffer::kLockRead, 0, 0, GFXIndexBuffer::kLockOptionNone)) {
        indexBuffer->Unlock();
        return false;
    }
    // The indices are copied as they stand, also those past the vertices, so each caller compares
    // them with its vertex count before using them.
    corners.resize(indexBuffer->GetIndexCount());
    for (u32 k = 0; k < corners.size(); ++k) corners[k] = indexBuffer->GetLockedIndex(k);
    indexBuffer->Unlock();
    return true;
}

// The cell of a position on a grid of the given spacing. Cells far out are clamped into the last
// one, which only adds candidates to the exact test.
struct PositionCell {
    s64 x, y, z;

    static s64 Axis(float value, double spacing) {
        // The limit keeps the conversion to s64 in range and leaves room for SmoothNormals to add
        // or subtract one without overflow. Infinite values end in the last cell too, but a value
        // that is not a number passes both comparisons and must be kept out by the caller.
        const double limit = 1152921504606846976.0;  // 2^60
        // Rounding goes down, not towards zero, so that all cells are equally wide: with spacing
        // 0.00002, the value 0.00005 falls in cell 2 and -0.00001 in cell -1, not in cell 0.
        const double cell = std::floor(double(value) / spacing);
        return s64(cell < -limit ? -limit : (cell > limit ? limit : cell));
    }
    static PositionCell Of(const Vector3& p, double spacing) {
        return PositionCell{Axis(p.x, spacing), Axis(p.y, spacing), Axis(p.z, spacing)};
    }
    bool operator==(const PositionCell& c) const { return x == c.x && y == c.y && z == c.z; }
    // Orders by x, then y, then z, in agreement with operator==, so sorting puts the vertices of
    // one cell next to each other.
    bool operator<(const PositionCell& c) const { return x != c.x ? x < c.x : (y != c.y ? y < c.y : z < c.z); }
    struct Hash {
        size_t operator()(const PositionCell& c) const {
            return size_t(u64(c.x) * 0x9E3779B97F4A7C15ull ^ u64(c.y) * 0xC2B2AE3D27D4EB4Full ^ u64(c.z) * 0x165667B19E3779F9ull);
        }
    };
};

// Sums, for every point, the values of the points within tolerance of it found through the
// sorted distances (itself included), and normalises each sum.
std::vector<Vector3> AverageNearby(const std::vector<Vector3>& points, const std::vector<Vector3>& values,
                                   const Vector3& origin, float tolerance) {
    GFXMeshSubsetIndexDistArray sorted;
    std::vector<float> distances;
    // Points that lie close together are also about equally far from the origin, so a narrow band
    // of distances holds the candidates. The reverse does not hold: (1,0,0) and (0,1,0) are both
    // at distance 1 from (0,0,0), which is why each candidate still goes through PositionsClose.
    BuildSortedDistances(points, origin, sorted, distances);
    std::vector<Vector3> averages(points.size());
    NumberArray candidates;
    for (u32 i = 0; i < points.size(); ++i) {
        GFXMeshSubsetIndexDistArray_Find(candidates, sorted, distances[i], kDistanceTolerance);
        Vector3 sum;
        for (u32 k : candidates) {
            if (PositionsClose(points[i], points[k], tolerance)) sum += values[k];
        }
        averages[i] = sum.GetNormalized();
    }
    return averages;
}

}  // namespace

// Gives each triangle's three vertices its flat normal. The index buffer is taken away first,
// because a vertex shared by two triangles can hold only one normal, and built again at the end if
// there was one.
bool GFXMeshSubset::ComputeNormals() {
    if (ePrimitiveType != kPrimitiveTriangleList || !pVertexBuffer) return false;
    // Tested before the components, so an empty subset succeeds even when its buffer has no
    // normals.
    if (GetStoredVertexCount() == 0) return true;
    if (!HasPositionsAndNormals(pVertexBuffer)) return false;
    const bool wasIndexed = pIndexBuffer != nullptr;
    if (wasIndexed) RemoveIB();

    std::vector<u32> corners;
    // Goes by the index buffer as it is after RemoveIB. Should one still be there, its indices are
    // followed, and a shared vertex keeps the normal of the last triangle that names it.
    if (!ReadCorners(pIndexBuffer, pVertexBuffer->GetVertexCount(), corners)) {
        BuildIB();
        OptimizeIB();
        return true;
    }
    if (pVertexBuffer->Lock(GFXVertexBuffer::kLockReadWrite, 0, 0, GFXVertexBuffer::kLockOptionNone)) {
        const u32 vertexCount = pVertexBuffer->GetVertexCount();
        const std::vector<Vector3> positions = ReadPositions(*pVertexBuffer, vertexCount);
        // Testing t + 2 leaves out one or two trailing corners and copes with an empty list: with
        // 7 corners, t takes the values 0 and 3 and stops at 6.
        for (size_t t = 0; t + 2 < corners.size(); t += 3) {
            const u32 a = corners[t], b = corners[t + 1], c = corners[t + 2];
            // One corner past the vertices drops the whole triangle, and its other corners keep
            // the normals they had unless another triangle writes them.
            if (a >= vertexCount || b >= vertexCount || c >= vertexCount) continue;
            const Vector3 normal = TriangleNormal(positions[a], positions[b], positions[c]);
            WriteNormal(*pVertexBuffer, a, normal);
            WriteNormal(*pVertexBuffer, b, normal);
            WriteNormal(*pVertexBuffer, c, normal);
        }
    }
    pVertexBuffer->Unlock();
    if (wasIndexed) {
        BuildIB();
        OptimizeIB();
    }
    return true;
}

// Blends the stored normals of vertices at the same place, whatever the primitive type or the
// angle between them. Each vertex counts once: two normals (0,0,1) and one (1,0,0) add up to
// (1,0,2), which becomes about (0.447,0,0.894).
bool GFXMeshSubset::AverageNormals() {
    if (!pVertexBuffer) return false;
    if (GetStoredVertexCount() == 0) return true;
    if (!HasPositionsAndNormals(pVertexBuffer)) return false;
    // Refreshed because the minimum corner of the box is the origin from which AverageNearby
    // measures its distances.
    ComputeBoundingBox();
    if (pVertexBuffer->Lock(GFXVertexBuffer::kLockReadWrite, 0, 0, GFXVertexBuffer::kLockOptionNone)) {
        const u32 vertexCount = pVertexBuffer->GetVertexCount();
        std::vector<Vector3> normals(vertexCount);
        // All normals are copied before the first is written back, so no average takes in a normal
        // that is already averaged.
        for (u32 v = 0; v < vertexCount; ++v) normals[v] = ReadNormal(*pVertexBuffer, v);
        const std::vector<Vector3> averages = AverageNearby(ReadPositions(*pVertexBuffer, vertexCount), normals,
                                                            oBoundingBox.min, kAveragePositionTolerance);
        for (u32 v = 0; v < vertexCount; ++v) WriteNormal(*pVertexBuffer, v, averages[v]);
    }
    pVertexBuffer->Unlock();
    return true;
}

// Appends one normal per vertex to out, computed from the triangles and not from the stored
// normals. True does not mean that anything was added: with no vertices, or with a buffer that
// does not lock, out stays as it was.
bool GFXMeshSubset::ComputeAverageNormals(Array<Vector3, Memory::kCategoryMeshes>& out) {
    if (ePrimitiveType != kPrimitiveTriangleList || !pVertexBuffer) return false;
    const u32 vertexCount = GetStoredVertexCount();
    if (vertexCount == 0) return true;
    if (!HasPositionsAndNormals(pVertexBuffer)) return false;
    std::vector<u32> corners;
    if (!ReadCorners(pIndexBuffer, vertexCount, corners)) return true;
    if (!pVertexBuffer->Lock(GFXVertexBuffer::kLockRead, 0, 0, GFXVertexBuffer::kLockOptionNone)) {
        pVertexBuffer->Unlock();
        return true;
    }
    const std::vector<Vector3> positions = ReadPositions(*pVertexBuffer, vertexCount);
    pVertexBuffer->Unlock();

    // A corner past the vertices sits nowhere, so it averages with nothing.
    const float nowhere = std::nanf("");
    std::vector<Vector3> cornerPositions(corners.size(), Vector3(nowhere, nowhere, nowhere));
    // One entry per corner, so a vertex gets a share from each triangle around it, regardless of
    // area. Where a box corner meets two triangles on one face and one on each of the others, the
    // sum is (2,1,1), leaning towards the first face.
    std::vector<Vector3> triangleNormals(corners.size());
    for (size_t k = 0; k < corners.size(); ++k) {
        if (corners[k] < vertexCount) cornerPositions[k] = positions[corners[k]];
    }
    for (size_t t = 0; t + 2 < corners.size(); t += 3) {
        if (corners[t] >= vertexCount || corners[t + 1] >= vertexCount || corners[t + 2] >= vertexCount) continue;
        const Vector3 normal = TriangleNormal(cornerPositions[t], cornerPositions[t + 1], cornerPositions[t + 2]);
        triangleNormals[t] = triangleNormals[t + 1] = triangleNormals[t + 2] = normal;
    }
    ComputeBoundingBox();
    const std::vector<Vector3> averages =
        AverageNearby(cornerPositions, triangleNormals, oBoundingBox.min, kAveragePositionTolerance);

    const u32 first = out.AddEmpty(vertexCount, true);
    if (first == 0xFFFFFFFFu) return false;
    for (size_t k = 0; k < corners.size(); ++k) {
        // Corners of one vertex have the same position and so the same average, which makes the
        // order of these writes unimportant.
        if (corners[k] < vertexCount) out[first + corners[k]] = averages[k];
    }
    return true;
}

bool GFXMeshSubset::ComputeAverageNormals() {
    Array<Vector3, Memory::kCategoryMeshes> normals;
    if (!ComputeAverageNormals(normals)) return false;
    // The array started empty, so an empty one here means the step above succeeded without
    // producing normals, and the stored ones are left alone.
    if (normals.IsEmpty() || normals.GetCount() != pVertexBuffer->GetVertexCount()) return true;
    if (pVertexBuffer->Lock(GFXVertexBuffer::kLockWrite, 0, 0, GFXVertexBuffer::kLockOptionNone)) {
        for (u32 v = 0; v < normals.GetCount(); ++v) WriteNormal(*pVertexBuffer, v, normals[v]);
    }
    pVertexBuffer->Unlock();
    return true;
}

// Averages each normal with those at the same position that lie within the angle, given in
// radians. The test compares a dot product with a cosine, so it needs unit normals. For 0.5236 (30
// degrees) the limit is 0.866: normals 20 degrees apart (0.94) blend, those 45 degrees apart
// (0.707) stay separate. At pi the limit is -1 and the angle excludes nothing.
bool GFXMeshSubset::SmoothNormals(float angle) {
    if (!pVertexBuffer) return false;
    const u32 vertexCount = GetStoredVertexCount();
    if (vertexCount == 0 || angle <= 0.0f) return true;
    if (!HasPositionsAndNormals(pVertexBuffer)) return false;
    const float limit = std::cos(angle);
    if (!pVertexBuffer->Lock(GFXVertexBuffer::kLockReadWrite, 0, 0, GFXVertexBuffer::kLockOptionNone)) {
        pVertexBuffer->Unlock();
        return true;
    }
    const std::vector<Vector3> positions = ReadPositions(*pVertexBuffer, vertexCount);
    std::vector<Vector3> normals(vertexCount);
    for (u32 v = 0; v < vertexCount; ++v) normals[v] = ReadNormal(*pVertexBuffer, v);

    // Vertices in cells twice the tolerance wide, so that a vertex's matches lie in its cell or a
    // neighbouring one; each cell's vertices are matched against the 27 cells around it. A vertex
    // with a coordinate that is not a number is close to nothing, not even itself.
    std::vector<u32> order;
    std::vector<PositionCell> cells(vertexCount);
    order.reserve(vertexCount);
    for (u32 v = 0; v < vertexCount; ++v) {
        const Vector3& p = positions[v];
        if (p.x != p.x || p.y != p.y || p.z != p.z) continue;
        // Matches can straddle a cell edge: 0.000019 falls in cell 0 and 0.000021 in cell 1,
        // though they are only 0.000002 apart.
        cells[v] = PositionCell::Of(p, 2.0 * kSmoothPositionTolerance);
        order.push_back(v);
    }
    std::sort(order.begin(), order.end(), [&](u32 a, u32 b) { return cells[a] < cells[b] || (cells[a] == cells[b] && a < b); });
    std::unordered_map<PositionCell, std::pair<u32, u32>, PositionCell::Hash> runs;
    // Each run is a half-open range of places in order, not of vertex numbers. The inner loop
    // starts with last equal to first, so it advances by at least one and the outer loop ends.
    for (u32 first = 0, last = 0; first < order.size(); first = last) {
        while (last < order.size() && cells[order[last]] == cells[order[first]]) ++last;
        runs.emplace(cells[order[first]], std::make_pair(first, last));
    }

    std::vector<Vector3> smoothed(vertexCount);
    std::vector<u32> nearby, matches;
    // The map has no fixed order, which does no harm: each vertex belongs to one run, and its
    // result is made from the unchanged normals and stored apart in smoothed.
    for (const auto& run : runs) {
        nearby.clear();
        const PositionCell& cell = run.first;
        for (s64 dx = -1; dx <= 1; ++dx) {
            for (s64 dy = -1; dy <= 1; ++dy) {
                for (s64 dz = -1; dz <= 1; ++dz) {
                    const auto found = runs.find(PositionCell{cell.x + dx, cell.y + dy, cell.z + dz});
                    if (found == runs.end()) continue;
                    nearby.insert(nearby.end(), order.begin() + found->second.first, order.begin() + found->second.second);
                }
            }
        }
        for (u32 at = run.second.first; at < run.second.second; ++at) {
            const u32 j = order[at];
            matches.clear();
            for (u32 k : nearby) {
                // Each vertex gathers its own matches, and these do not chain: if A matches B and
                // B matches C, but A and C are too far apart in angle, then B blends all three
                // while A leaves out C.
                if (PositionsClose(positions[j], positions[k], kSmoothPositionTolerance) &&
                    normals[j].Dot(normals[k]) >= limit)
                    matches.push_back(k);
            }
            // Summed in vertex order, as a scan over every vertex would.
            std::sort(matches.begin(), matches.end());
            Vector3 sum;
            for (u32 k : matches) sum += normals[k];
            smoothed[j] = sum.GetNormalized();
        }
    }
    for (u32 v = 0; v < vertexCount; ++v) WriteNormal(*pVertexBuffer, v, smoothed[v]);
    pVertexBuffer->Unlock();
    return true;
}

// Projects each triangle along the main axis of its normals and takes the other two position axes,
// times scale, as texture coordinates. It works without indices because triangles facing different
// axes need different coordinates at a shared vertex.
bool GFXMeshSubset::ComputeTexCoordsCubic(float scale) {
    if (!pVertexBuffer || ePrimitiveType != kPrimitiveTriangleList || GetStoredVertexCount() == 0) return false;
    if (!HasPositionsAndNormals(pVertexBuffer) || !pVertexBuffer->HasComponent(GFXVertexBuffer::kTexCoord0)) return false;
    const bool wasIndexed = pIndexBuffer != nullptr;
    if (wasIndexed) RemoveIB();
    // Still indexed: the corners are not consecutive vertices.
    if (pIndexBuffer) return false;
    if (pVertexBuffer->Lock(GFXVertexBuffer::kLockReadWrite, 0, 0, GFXVertexBuffer::kLockOptionNone)) {
        const u32 vertexCount = pVertexBuffer->GetVertexCount();
        for (u32 t = 0; t + 2 < vertexCount; t += 3) {
            Vector3 sum;
            for (u32 c = 0; c < 3; ++c) sum += ReadNormal(*pVertexBuffer, t + c);
            const float ax = std::fabs(sum.x), ay = std::fabs(sum.y), az = std::fabs(sum.z);
            // The two axes of the plane the triangle faces most.
            u32 u = 0, v = 1;
            // Only the sizes are compared, so the sum needs no normalising. A tie with z for the
            // largest goes to z, the default, as does a zero sum; a tie of x and y above z goes to
            // y.
            if (ax > ay && ax > az) {
                u = 1;
                v = 2;
            } else if (!(ax > ay) && ay > az) {
                u = 0;
                v = 2;
            }
            for (u32 c = 0; c < 3; ++c) {
                const float* p = pVertexBuffer->GetLockedComponent<float>(GFXVertexBuffer::kPosition, t + c);
                float* uv = pVertexBuffer->GetLockedComponent<float>(GFXVertexBuffer::kTexCoord0, t + c);
                // The sign of the normal plays no part, so opposite faces get the same
                // coordinates. Facing z with scale 0.5, the position (2,3,5) gives (1,1.5).
                uv[0] = p[u] * scale;
                uv[1] = p[v] * scale;
            }
        }
    }
    pVertexBuffer->Unlock();
    // Indices come back only after the coordinates are written and the buffer is unlocked, and
    // only if the subset had them on entry.
    if (wasIndexed) {
        BuildIB();
        OptimizeIB();
    }
    return true;
}

}  // namespace EngineCore
}  // namespace Velmora
