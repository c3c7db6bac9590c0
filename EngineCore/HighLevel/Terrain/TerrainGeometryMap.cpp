// Geometry map: its size, setters, copy, bilinear lookups and height range.
#include "EngineCore/HighLevel/Terrain/TerrainGeometryMap.h"

#include <cfloat>

#include "EngineCore/HighLevel/Terrain/TerrainBilinear.h"

namespace Velmora {
namespace EngineCore {

// Stores a chunk's samples row by row and reads them back, either one range over all of them or
// blended between four neighbours. The lookups share FindCorners, which turns two fractions into
// indexes and weights. The code relies on aElements holding iSize x iSize entries, so a failed
// allocation ends in this empty state rather than a size without samples. The relaxed coordinates
// live in a separate array that can differ in length, hence their own count checks.
void TerrainGeometryMap::MakeEmpty() {
    aElements.RemoveAll();
    iSize = 0;
}

// A different size discards the old samples instead of resampling them. iSize is set last, once
// the new samples exist and are filled.
bool TerrainGeometryMap::SetSize(u8 size) {
    if (size == iSize) return true;
    const u32 count = u32(size) * size;
    aElements.RemoveAll(false);
    if (aElements.GetCapacity() < count && !aElements.Grow(count - aElements.GetCapacity())) {
        MakeEmpty();
        return false;
    }
    aElements.AddEmpty(count, false);
    for (Element& element : aElements) element = kFlatElement;
    iSize = size;
    return true;
}

// Leaves the stored normal as it was, so ComputeNormals has to follow when heights change. In a
// map of size 17, column 3 of row 2 is element 3 + 17 x 2 = 37.
void TerrainGeometryMap::SetHeight(u8 column, u8 row, float height) {
    if (column < iSize && row < iSize) aElements[column + u32(iSize) * row].fHeight = height;
}

void TerrainGeometryMap::SetNormal(u8 column, u8 row, const Vector3& normal) {
    if (column >= iSize || row >= iSize) return;
    Element& element = aElements[column + u32(iSize) * row];
    element.iNormalX = QuantizeNormalComponent(normal.x);
    element.iNormalY = QuantizeNormalComponent(normal.y);
    element.iNormalZ = QuantizeNormalComponent(normal.z);
}

// The column needs its own check: in a map of size 4, column 5 of row 0 gives index 5, which is
// really column 1 of row 1.
void TerrainGeometryMap::SetRelaxedUV(u8 column, u8 row, const Vector2& uv) {
    const u32 index = column + u32(iSize) * row;
    if (column < iSize && row < iSize && index < aRelaxedUVs.GetCount()) aRelaxedUVs[index] = uv;
}

void TerrainGeometryMap::Clear(float height, const Vector3& normal) {
    const Element element = {height, QuantizeNormalComponent(normal.x), QuantizeNormalComponent(normal.y),
                             QuantizeNormalComponent(normal.z)};
    for (Element& e : aElements) e = element;
}

bool TerrainGeometryMap::Copy(const TerrainGeometryMap& other) {
    if (&other == this) return true;
    iUnitSize = other.iUnitSize;
    iFlags = other.iFlags;
    iReserved = other.iReserved;
    aElements.Copy(other.aElements);
    // A short count is how a failed copy shows. The unit size, flags and reserved byte have
    // already been taken over by then and stay.
    if (aElements.GetCount() != other.aElements.GetCount()) {
        MakeEmpty();
        return false;
    }
    iSize = other.iSize;
    return true;
}

// For size 5 and a column fraction of 0.3, x is 0.3 x 4 = 1.2, so the columns are 1 and 2 and the
// weight is 0.2. The test for size 0 must come first, or last would wrap around to a huge index.
bool TerrainGeometryMap::FindCorners(float columnFraction, float rowFraction, Corners& corners) const {
    if (iSize == 0) return false;
    const u32 last = iSize - 1u;
    const float x = ClampTerrainFraction(columnFraction) * static_cast<float>(last);
    const float y = ClampTerrainFraction(rowFraction) * static_cast<float>(last);
    u32 c0 = static_cast<u32>(x);
    u32 r0 = static_cast<u32>(y);
    if (c0 > last) c0 = last;
    if (r0 > last) r0 = last;
    const u32 c1 = c0 < last ? c0 + 1 : last;
    const u32 r1 = r0 < last ? r0 + 1 : last;
    // On the last column, and throughout a map of size 1, both columns are the same sample, so
    // there is no cell to measure a fraction in.
    corners.fColumn = c0 == c1 ? 1.0f : x - static_cast<float>(c0);
    corners.fRow = r0 == r1 ? 1.0f : y - static_cast<float>(r0);
    corners.i00 = c0 + iSize * r0;
    corners.i01 = c1 + iSize * r0;
    corners.i10 = c0 + iSize * r1;
    corners.i11 = c1 + iSize * r1;
    return true;
}

float TerrainGeometryMap::GetInterpolatedHeight(float columnFraction, float rowFraction) const {
    Corners k;
    if (!FindCorners(columnFraction, rowFraction, k)) return 0.0f;
    return BlendTerrainCorners(aElements[k.i00].fHeight, aElements[k.i01].fHeight, aElements[k.i10].fHeight,
                               aElements[k.i11].fHeight, k.fColumn, k.fRow);
}

Vector3 TerrainGeometryMap::GetInterpolatedNormal(float columnFraction, float rowFraction) const {
    Corners k;
    if (!FindCorners(columnFraction, rowFraction, k)) return Vector3(0.0f, 1.0f, 0.0f);
    // Blending shortens unit vectors: halfway between (1, 0, 0) and (0, 1, 0) lies (0.5, 0.5, 0),
    // about 0.71 long, hence the final normalisation.
    return BlendTerrainCorners(TerrainGeometryMap::DecodeNormal(aElements[k.i00]), TerrainGeometryMap::DecodeNormal(aElements[k.i01]),
                               TerrainGeometryMap::DecodeNormal(aElements[k.i10]), TerrainGeometryMap::DecodeNormal(aElements[k.i11]), k.fColumn, k.fRow)
        .Normalize();
}

Vector2 TerrainGeometryMap::GetInterpolatedRelaxedUV(float columnFraction, float rowFraction) const {
    Corners k;
    // A size changed since the coordinates were computed leaves them short of the samples.
    if (aRelaxedUVs.GetCount() < aElements.GetCount() || !FindCorners(columnFraction, rowFraction, k)) return Vector2();
    return BlendTerrainCorners(aRelaxedUVs[k.i00], aRelaxedUVs[k.i01], aRelaxedUVs[k.i10], aRelaxedUVs[k.i11],
                               k.fColumn, k.fRow);
}

float TerrainGeometryMap::ComputeMinHeight() const {
    float minimum = FLT_MAX;
    for (const Element& e : aElements)
        if (e.fHeight < minimum) minimum = e.fHeight;
    return minimum;
}

// Starts from -FLT_MAX, since FLT_MIN is the smallest positive normal float and would win over a
// map lying wholly below 0. A height that is not a number fails the comparison and is passed over.
float TerrainGeometryMap::ComputeMaxHeight() const {
    float maximum = -FLT_MAX;
    for (const Element& e : aElements)
        if (e.fHeight > maximum) maximum = e.fHeight;
    return maximum;
}

}  // namespace EngineCore
}  // namespace Velmora
