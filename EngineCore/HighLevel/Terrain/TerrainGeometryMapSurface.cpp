// Geometry map: the normals rebuilt from the heights and the relaxed texture coordinates.
#include <cmath>
#include <cstring>

#include "EngineCore/HighLevel/Terrain/TerrainGeometryMap.h"

namespace Velmora {
namespace EngineCore {

namespace {
// The eight neighbours of a sample as (row offset, column offset), going around it: each grid cell
// touching the sample is the pair of triangles (k, k + 1) and (k + 1, k + 2) for k = 0, 2, 4, 6,
// with k and k + 2 its edge neighbours and k + 1 its diagonal corner.
const int kFan[8][2] = {{0, -1}, {1, -1}, {1, 0}, {1, 1}, {0, 1}, {-1, 1}, {-1, 0}, {-1, -1}};

// One sample of the relaxation grid: the coordinates and the weight that pulls them.
struct RelaxedPoint {
    float u, v, w;
};
}  // namespace

// The unit edge from a sample to a neighbour (row offset dr, column offset dc) whose height is dh
// above it. The edge back is its exact negative, so each is computed once for both samples.
inline Vector3 UnitEdge(float dr, float dh, float dc) { return Vector3(dr, dh, dc).Normalize(); }

void TerrainGeometryMap::StoreNormal(Element& element, const Vector3& sum) {
    // Divided by the length rather than scaled by its inverse, so that a normal along an axis
    // comes out exactly as 1 and its byte as 127.
    const float sqrLength = sum.GetSqrLength();
    const float length = sqrLength > kSqrEpsilon ? std::sqrt(sqrLength) : 0.0f;
    const Vector3 n = length > 0.0f ? Vector3(sum.x / length, sum.y / length, sum.z / length) : Vector3();
    element.iNormalX = QuantizeNormalComponent(n.x);
    element.iNormalY = QuantizeNormalComponent(n.y);
    element.iNormalZ = QuantizeNormalComponent(n.z);
}

void TerrainGeometryMap::ComputeNormal(u32 column, u32 row, float unit) {
    const float h0 = aElements[column + iSize * row].fHeight;
    Vector3 edges[8];
    bool present[8];
    for (u32 k = 0; k < 8; ++k) {
        const int r = int(row) + kFan[k][0];
        const int c = int(column) + kFan[k][1];
        present[k] = r >= 0 && c >= 0 && r < int(iSize) && c < int(iSize);
        if (!present[k]) continue;
        edges[k] = UnitEdge(kFan[k][0] * unit, aElements[u32(c) + iSize * u32(r)].fHeight - h0, kFan[k][1] * unit);
    }
    Vector3 sum;
    for (u32 k = 0; k < 8; k += 2) {
        const u32 next = (k + 2) & 7;
        if (!present[k] || !present[next]) continue;
        sum += edges[k + 1].Cross(edges[k]);
        sum += edges[next].Cross(edges[k + 1]);
    }
    StoreNormal(aElements[column + iSize * row], sum);
}

// The interior samples have all eight neighbours: row by row, the edges along the row and those
// down to the next row are worked out once and shared by the samples at both of their ends. The
// result is the same as ComputeNormal's.
void TerrainGeometryMap::ComputeInteriorNormals(float unit) {
    const u32 n = iSize;
    if (n < 3) return;
    // Per column: the edges down (row + 1), down-right (column + 1) and down-left (column - 1), of
    // the row above the samples and of the samples' row; and the edges to the right in the row.
    Vector3 down[2][256], downRight[2][256], downLeft[2][256], right[256];
    auto downEdges = [&](u32 r, u32 slot) {
        const Element* at = aElements.GetItems() + n * r;
        const Element* below = at + n;
        for (u32 c = 0; c < n; ++c) {
            down[slot][c] = UnitEdge(unit, below[c].fHeight - at[c].fHeight, 0.0f);
            if (c + 1 < n) downRight[slot][c] = UnitEdge(unit, below[c + 1].fHeight - at[c].fHeight, unit);
            if (c > 0) downLeft[slot][c] = UnitEdge(unit, below[c - 1].fHeight - at[c].fHeight, -unit);
        }
    };
    downEdges(0, 0);
    for (u32 r = 1; r + 1 < n; ++r) {
        const u32 above = (r - 1) & 1, here = r & 1;
        downEdges(r, here);
        Element* row = aElements.GetItems() + n * r;
        for (u32 c = 0; c + 1 < n; ++c) right[c] = UnitEdge(0.0f, row[c + 1].fHeight - row[c].fHeight, unit);
        for (u32 c = 1; c + 1 < n; ++c) {
            // Going around the sample as the fan does.
            const Vector3 e[8] = {-right[c - 1], downLeft[here][c],       down[here][c],   downRight[here][c],
                                  right[c],      -downLeft[above][c + 1], -down[above][c], -downRight[above][c - 1]};
            Vector3 sum;
            for (u32 k = 0; k < 8; ++k) sum += e[(k + 1) & 7].Cross(e[k]);
            StoreNormal(row[c], sum);
        }
    }
}

void TerrainGeometryMap::ComputeNormals(bool interiorOnly) {
    if (iSize == 0) return;
    const float unit = iUnitSize ? float(iUnitSize) : 1.0f;
    if (!interiorOnly) {
        const u32 last = iSize - 1u;
        for (u32 i = 0; i < iSize; ++i) {
            ComputeNormal(i, 0, unit);
            if (last > 0) ComputeNormal(i, last, unit);
            if (i > 0 && i < last) {
                ComputeNormal(0, i, unit);
                ComputeNormal(last, i, unit);
            }
        }
    }
    ComputeInteriorNormals(unit);
}

bool TerrainGeometryMap::ComputeRelaxedUVs(u16 iterations) {
    const u32 size = iSize;
    const u32 count = size * size;
    Array<RelaxedPoint, Memory::kCategoryTerrain> p;
    Array<RelaxedPoint, Memory::kCategoryTerrain> q;
    aRelaxedUVs.RemoveAll(false);
    if (aRelaxedUVs.AddEmpty(count, true) == kInvalidIndex || p.AddEmpty(count, false) == kInvalidIndex) {
        aRelaxedUVs.RemoveAll();
        return false;
    }
    const float unit = iUnitSize ? float(iUnitSize) : 1.0f;
    for (u32 i = 0; i < count; ++i) p[i].w = aElements[i].fHeight / unit;

    // Arc length along each row (u) and each column (v), as a share of the whole line; a line of
    // one sample has no length and its share (not a number) ends as 0.
    for (u32 line = 0; line < size; ++line) {
        float rowLength = 0.0f, columnLength = 0.0f;
        p[size * line].u = 0.0f;
        p[line].v = 0.0f;
        for (u32 i = 1; i < size; ++i) {
            const float dRow = p[i + size * line].w - p[i - 1 + size * line].w;
            const float dColumn = p[line + size * i].w - p[line + size * (i - 1)].w;
            rowLength += std::sqrt(dRow * dRow + 1.0f);
            columnLength += std::sqrt(dColumn * dColumn + 1.0f);
            p[i + size * line].u = rowLength;
            p[line + size * i].v = columnLength;
        }
        for (u32 i = 0; i < size; ++i) {
            p[i + size * line].u /= rowLength;
            p[line + size * i].v /= columnLength;
        }
    }
    for (u32 i = 0; i < count; ++i) p[i].w = 1.0f - aElements[i].iNormalY / 127.0f;

    if (count && q.AddEmpty(count, false) == kInvalidIndex) {
        aRelaxedUVs.RemoveAll();
        return false;
    }
    const size_t bytes = size_t(count) * sizeof(RelaxedPoint);
    if (count) std::memcpy(q.GetItems(), p.GetItems(), bytes);
    for (u32 pass = 0; pass < iterations && size > 2; ++pass) {
        for (u32 r = 1; r + 1 < size; ++r) {
            for (u32 c = 1; c + 1 < size; ++c) {
                const RelaxedPoint& L = p[c - 1 + size * r];
                const RelaxedPoint& R = p[c + 1 + size * r];
                const RelaxedPoint& U = p[c + size * (r - 1)];
                const RelaxedPoint& D = p[c + size * (r + 1)];
                const float k = (R.w - L.w) * std::fabs(R.w - L.w);
                const float m = (D.w - U.w) * std::fabs(D.w - U.w);
                RelaxedPoint& out = q[c + size * r];
                out.u = (2.0f * out.u + 0.5f * ((1.0f - k) * L.u + (1.0f + k) * R.u)) / 3.0f;
                out.v = (2.0f * out.v + 0.5f * ((1.0f - m) * U.v + (1.0f + m) * D.v)) / 3.0f;
                out.w = (2.0f * out.w +
                         0.25f * ((1.0f + m) * D.w + (1.0f - m) * U.w + (1.0f - k) * L.w + (1.0f + k) * R.w)) /
                        3.0f;
            }
        }
        std::memcpy(p.GetItems(), q.GetItems(), bytes);
    }
    for (u32 i = 0; i < count; ++i) {
        const float u = p[i].u, v = p[i].v;
        aRelaxedUVs[i] = Vector2(u > 0.0f ? (u < 1.0f ? u : 1.0f) : 0.0f, v > 0.0f ? (v < 1.0f ? v : 1.0f) : 0.0f);
    }
    return true;
}

}  // namespace EngineCore
}  // namespace Velmora
