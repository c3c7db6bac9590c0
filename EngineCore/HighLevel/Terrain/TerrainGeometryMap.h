// The height field of one terrain chunk: a square grid of samples, each a height and a normal
// quantised to three signed bytes, its bilinear lookups, the normals rebuilt from the heights, the
// relaxed texture coordinates, and the compact record the chunk stores it in.
#pragma once

#include "EngineCore/LowLevel/Core/Containers/Array.h"
#include "EngineCore/LowLevel/Core/Math/Vector.h"
#include "EngineCore/LowLevel/Core/Memory/Memory.h"

namespace Velmora {
namespace EngineCore {

class File;

class TerrainGeometryMap {
public:
    // Record options; the other bits pass through the record unchanged.
    enum Flags : u8 { kFlagU8Offsets = 0x01, kFlagU16Offsets = 0x02, kFlagInteriorNormalsOmitted = 0x08 };
    static constexpr u8 kRecordVersion = 1;

    // A height in terrain units, then the normal's components times 127, truncated toward zero.
    struct Element {
        float fHeight;
        s8 iNormalX;
        s8 iNormalY;
        s8 iNormalZ;
    };

    TerrainGeometryMap() : iSize(0), iUnitSize(1), iFlags(0), iReserved(0) {}
    TerrainGeometryMap(const TerrainGeometryMap&) = delete;
    TerrainGeometryMap& operator=(const TerrainGeometryMap&) = delete;

    // size x size samples; the same size again changes nothing. New samples have height 0 and the
    // normal straight up. When the samples cannot be stored the map is left empty (size 0) and the
    // result is false. The relaxed coordinates are not touched.
    bool SetSize(u8 size);
    bool SetUnitSize(u8 unitSize) {
        iUnitSize = unitSize;
        return true;
    }
    void SetFlags(u8 flags) { iFlags = flags; }
    void SetReserved(u8 reserved) { iReserved = reserved; }

    u8 GetSize() const { return iSize; }
    u8 GetUnitSize() const { return iUnitSize; }
    u8 GetFlags() const { return iFlags; }
    u8 GetReserved() const { return iReserved; }
    const Element& GetElement(u8 column, u8 row) const { return aElements[column + u32(iSize) * row]; }
    u32 GetElementCount() const { return aElements.GetCount(); }
    u32 GetRelaxedUVCount() const { return aRelaxedUVs.GetCount(); }

    // Sample (column, row) is element column + size x row: columns run along the terrain's z axis
    // and rows along its x axis. A column or row outside the map is ignored.
    void SetHeight(u8 column, u8 row, float height);
    // Stores each component times 127, truncated (clamped to the byte's range; not a number gives 0).
    void SetNormal(u8 column, u8 row, const Vector3& normal);
    // Only while the relaxed coordinates cover the map.
    void SetRelaxedUV(u8 column, u8 row, const Vector2& uv);
    // Every sample gets the height and the normal.
    void Clear(float height, const Vector3& normal);
    // Takes the other map's size, unit size, flags, reserved byte and samples, but not its relaxed
    // coordinates (this map keeps its own). False, leaving this map empty, when the samples cannot
    // be stored.
    bool Copy(const TerrainGeometryMap& other);

    // A sample's normal bytes read back as components (each byte over 127), not normalised again.
    static Vector3 DecodeNormal(const Element& element) {
        const float scale = 0.007874016f;
        return Vector3(element.iNormalX * scale, element.iNormalY * scale, element.iNormalZ * scale);
    }

    // A unit vector component as the maps store it: times 127, truncated toward zero,
    // kept inside the byte (not a number gives 0).
    static s8 QuantizeNormalComponent(float component) {
        const float scaled = component * 127.0f;
        if (!(scaled > -127.0f)) return scaled <= -127.0f ? s8(-127) : s8(0);
        if (scaled >= 127.0f) return 127;
        return static_cast<s8>(static_cast<int>(scaled));
    }

    // Bilinear lookups, fractions from 0 to 1 across the map, the column (z) fraction first;
    // fractions outside 0 to 1 are taken at the nearest border. An empty map gives height 0 and
    // normal (0, 1, 0); the normal is normalised (zero when nearly null); a map without relaxed
    // coordinates over all its samples gives (0, 0).
    float GetInterpolatedHeight(float columnFraction, float rowFraction) const;
    Vector3 GetInterpolatedNormal(float columnFraction, float rowFraction) const;
    Vector2 GetInterpolatedRelaxedUV(float columnFraction, float rowFraction) const;

    // Each visited sample's normal from the fan of the eight triangles around it (those of the
    // grid cells inside the map); interiorOnly visits the samples off the border. A unit size of 0
    // counts as 1.
    void ComputeNormals(bool interiorOnly);
    // The lowest and highest height; the largest float and the lowest float for an empty map.
    float ComputeMinHeight() const;
    float ComputeMaxHeight() const;
    // Texture coordinates that follow the surface: evenly spread by arc length along each row and
    // column, then relaxed toward the steep samples' neighbours for the given number of passes.
    // A unit size of 0 counts as 1. False, with no relaxed coordinates, when memory runs out.
    bool ComputeRelaxedUVs(u16 iterations);

    // The record: version, size, unit size, flags, reserved byte, the offsets' minimum, the sample
    // count, then each sample's height and normal. Load leaves the map empty and returns false for
    // a record cut short or when memory runs out; a count other than size x size is read whole,
    // then the samples are cut or padded (height 0, normal up) to size x size.
    bool Load(File& file);
    // Rounds the map's own heights to hundredths, then writes them as one- or two-byte offsets
    // when their span allows (the map then holds exactly the heights a Load of the record gives),
    // else as floats. Flag bit 3 leaves out the interior samples' normals.
    bool Save(File& file);

private:
    typedef Array<Element, Memory::kCategoryTerrain> ElementArray;
    // What new and padded samples hold.
    static constexpr Element kFlatElement = {0.0f, 0, 127, 0};

    // The four samples and two weights of a bilinear lookup; false for an empty map.
    struct Corners {
        u32 i00, i01, i10, i11;
        float fColumn, fRow;
    };
    bool FindCorners(float columnFraction, float rowFraction, Corners& corners) const;
    // The normal of one sample, from the triangles of the grid cells around it inside the map.
    void ComputeNormal(u32 column, u32 row, float unit);
    // Every sample off the border, faster, with the same result.
    void ComputeInteriorNormals(float unit);
    // The sum of the fan's triangles, normalised, as the element's normal bytes.
    static void StoreNormal(Element& element, const Vector3& sum);
    void MakeEmpty();

    u8 iSize;
    u8 iUnitSize;
    u8 iFlags;
    u8 iReserved;
    ElementArray aElements;
    Array<Vector2, Memory::kCategoryTerrain> aRelaxedUVs;
};

}  // namespace EngineCore
}  // namespace Velmora
