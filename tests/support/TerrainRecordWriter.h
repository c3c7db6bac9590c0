// Terrain files and records written field by field from their tables, for fixtures of the
// terrain loaders: the geometry-map record (version, size, unit size, flags, reserved byte, the
// offsets' minimum, the count, then each sample's height and normal bytes) and the height-map
// "hmp" file (the engine header, the sizes, the reserved bytes, the count and the values).
#pragma once

#include <vector>

#include "tests/support/RecordBytes.h"

namespace Velmora {
namespace Test {

// One sample as a record holds it: the height as an offset in hundredths (flag bit 0 or 1) or
// as a float, and the normal bytes x, y, z (y is written by version 0 records alone).
struct GeometrySample {
    float fHeight = 0.0f;
    EngineCore::u32 iOffset = 0;
    EngineCore::s8 iX = 0, iY = 127, iZ = 0;
};

struct GeometryRecord {
    EngineCore::u8 iVersion = 1;
    EngineCore::u8 iSize = 0;
    EngineCore::u8 iUnitSize = 1;
    EngineCore::u8 iFlags = 0;
    EngineCore::u8 iReserved = 0;
    float fMinimum = 0.0f;
    // The count field; the samples' number when negative.
    int iCount = -1;
    std::vector<GeometrySample> aSamples;
};

inline RecordBytes GeometryMapRecord(const GeometryRecord& r) {
    RecordBytes b;
    b.U8(r.iVersion).U8(r.iSize).U8(r.iUnitSize).U8(r.iFlags).U8(r.iReserved);
    if (r.iFlags & 3) b.F32(r.fMinimum);
    b.U16(r.iCount < 0 ? EngineCore::u32(r.aSamples.size()) : EngineCore::u32(r.iCount));
    const EngineCore::u32 size = r.iSize;
    for (size_t i = 0; i < r.aSamples.size(); ++i) {
        const GeometrySample& s = r.aSamples[i];
        if (r.iFlags & 1)
            b.U8(s.iOffset);
        else if (r.iFlags & 2)
            b.U16(s.iOffset);
        else
            b.F32(s.fHeight);
        const EngineCore::u32 row = size ? EngineCore::u32(i) / size : 0, column = size ? EngineCore::u32(i) % size : 0;
        const bool interior = size && row != 0 && column != 0 && row != size - 1 && column != size - 1;
        if ((r.iFlags & 8) && interior) continue;
        if (r.iVersion == 0)
            b.U8(EngineCore::u8(s.iX)).U8(EngineCore::u8(s.iY)).U8(EngineCore::u8(s.iZ));
        else
            b.U8(EngineCore::u8(s.iX)).U8(EngineCore::u8(s.iZ));
    }
    return b;
}

struct HeightMapFile {
    EngineCore::u16 iWidth = 0, iHeight = 0, iUnitSize = 1;
    EngineCore::u8 iReserved0 = 0, iReserved1 = 0;
    // The count field; the values' number when negative.
    long long iCount = -1;
    std::vector<float> aValues;
};

inline RecordBytes HeightMapFileBytes(const HeightMapFile& f) {
    RecordBytes b;
    b.Str("WbX").U8(0);
    b.U16(f.iWidth).U16(f.iHeight).U16(f.iUnitSize).U8(f.iReserved0).U8(f.iReserved1);
    b.U32(f.iCount < 0 ? EngineCore::u32(f.aValues.size()) : EngineCore::u32(f.iCount));
    for (float v : f.aValues) b.F32(v);
    return b;
}

}  // namespace Test
}  // namespace Velmora
