// The height-map resource ("hmp" files): a named, reference-counted rectangular grid of float
// values with a sample spacing, made, loaded and saved through the resource factory.
#pragma once

#include "EngineCore/Kernel/Resource.h"
#include "EngineCore/LowLevel/Core/Containers/Array.h"
#include "EngineCore/LowLevel/Core/Memory/Memory.h"

namespace Velmora {
namespace EngineCore {

class TerrainHeightMap : public Resource {
public:
    static constexpr u8 kVersion = 0;

    // A new, empty map (memory category "Terrain"); false, with an error logged, when out of
    // memory. The resource factory makes its height maps with it.
    static bool Create(TerrainHeightMap** out);

    TerrainHeightMap();
    ~TerrainHeightMap() override = default;

    void Release() override { ReleaseObject(this); }

    // width x height values (zeros); the same sizes again keep the values. When the values cannot
    // be stored the map is left with both sizes 0 and no values, and the result is false.
    bool SetSize(u16 width, u16 height);
    bool SetUnitSize(u16 unitSize) {
        iUnitSize = unitSize;
        return true;
    }
    void SetReserved(u8 first, u8 second) {
        iReserved0 = first;
        iReserved1 = second;
    }
    // Value x + width x y; ignored outside the map (or past the values a file held).
    void SetValue(u16 x, u16 y, float value);
    // Every value.
    void Clear(float value);

    u16 GetWidth() const { return iWidth; }
    u16 GetHeight() const { return iHeight; }
    u16 GetUnitSize() const { return iUnitSize; }
    u8 GetReserved0() const { return iReserved0; }
    u8 GetReserved1() const { return iReserved1; }
    u32 GetValueCount() const { return aValues.GetCount(); }
    const float* GetValues() const { return aValues.GetItems(); }

    // Bilinear lookup, u along the width and v along the height, scaled by the sample count (u = 1
    // falls on the last sample); fractions outside 0 to 1 are taken at the nearest border. 1 for a
    // map with no samples, or when a corner lies past the values a file held.
    float GetInterpolatedValue(float u, float v) const;
    // The lowest and highest value; the largest and the lowest float for a map without values.
    void FindValueRange(float& minimum, float& maximum) const;

    // Reads the file's sizes and appends its values (a count other than width x height is kept as
    // read). A missing file, a refused header or a file cut short fails and changes nothing.
    bool Load() override;
    // Empties the values, then loads.
    bool Reload() override;
    bool Save(const String& path) override;
    u32 ComputeSystemMemoryUsed() const override {
        return sizeof(TerrainHeightMap) + aValues.GetCapacity() * u32(sizeof(float));
    }

private:
    u16 iWidth;
    u16 iHeight;
    u16 iUnitSize;
    // Carried through the file; nothing else reads them.
    u8 iReserved0;
    u8 iReserved1;
    Array<float, Memory::kCategoryTerrain> aValues;
};

}  // namespace EngineCore
}  // namespace Velmora
