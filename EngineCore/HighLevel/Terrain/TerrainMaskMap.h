// A small square grid of 8-bit weights saying how strongly a terrain layer or geometry modifier
// acts across one chunk; size 0 stands for full weight everywhere.
#pragma once

#include "EngineCore/LowLevel/Core/Containers/Array.h"
#include "EngineCore/LowLevel/Core/Memory/Memory.h"

namespace Velmora {
namespace EngineCore {

class File;

class TerrainMaskMap {
public:
    TerrainMaskMap() : iSize(0), iSecondByte(0) {}

    // size x size zero weights; the same size again keeps the weights. False, changing nothing,
    // when the weights cannot be stored.
    bool SetSize(u8 size);
    u8 GetSize() const { return iSize; }
    // Weight (x, y), 255 for full; a cell outside the map is ignored, and reads as 255.
    void SetValue(u8 x, u8 y, u8 weight) {
        if (x < iSize && y < iSize) aValues[x + u32(iSize) * y] = weight;
    }
    u8 GetValue(u8 x, u8 y) const { return x < iSize && y < iSize ? aValues[x + u32(iSize) * y] : u8(255); }
    // The second byte of the record's owner: no mask map operation reads or sets it.
    u8 GetSecondByte() const { return iSecondByte; }
    void SetSecondByte(u8 value) { iSecondByte = value; }

    // The weight at fractions u and v of the chunk (weight (x, y) at u = x / n, v = y / n, the last
    // one held up to 1), bilinear, in 0 to 1; 1 for a map of size 0. Fractions outside 0 to 1 are
    // taken at the nearest border.
    float GetInterpolatedValue(float u, float v) const;

    // The record: the size, then the weights row by row. A record cut short leaves the missing
    // weights at 0. True.
    bool Load(File& file);
    // A map whose weights are all 255 is first emptied (size 0), then written. True.
    bool Save(File& file);
    // The other map's size and weights; this map's second byte stays. False, changing nothing,
    // when the weights cannot be stored.
    bool Copy(const TerrainMaskMap& other);

private:
    u8 iSize;
    u8 iSecondByte;
    Array<u8, Memory::kCategoryTerrain> aValues;
};

}  // namespace EngineCore
}  // namespace Velmora
