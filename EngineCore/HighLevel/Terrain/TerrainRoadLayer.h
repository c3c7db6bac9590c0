// A set of roads on a terrain: named, with inner and outer widths, a colour, two map names and
// the curves through their control points; with the record the terrain section stores it in.
#pragma once

#include "EngineCore/LowLevel/Core/Containers/Array.h"
#include "EngineCore/LowLevel/Core/Math/Curve3.h"
#include "EngineCore/LowLevel/Core/Math/GFXColor.h"
#include "EngineCore/LowLevel/Core/Memory/Memory.h"
#include "EngineCore/LowLevel/Core/Strings/String.h"

namespace Velmora {
namespace EngineCore {

class File;
class Resource;

class TerrainRoadLayer {
public:
    // Flag bits; the others pass through the record unchanged.
    enum Flags : u8 { kFlagSkippedByClosestRoadSearch = 0x02 };

    TerrainRoadLayer();
    ~TerrainRoadLayer();
    TerrainRoadLayer(const TerrainRoadLayer&) = delete;
    TerrainRoadLayer& operator=(const TerrainRoadLayer&) = delete;

    u8 iType;
    u8 iFlags;
    String sMapName1;
    String sMapName2;
    GFXColor oColor;
    // Carried with the layer; nothing here reads it.
    float fExtraValue;
    float fInnerWidth;
    float fOuterWidth;
    // Each road a curve of type Catmull-Rom through its control points.
    Array<Curve3, Memory::kCategoryTerrain> aCurves;
    // Chunk indexes carried with the layer (16 bits each in the record).
    Array<u32, Memory::kCategoryTerrain> aChunks;
    String sName;

    Resource* GetMap1() const { return pMap1; }
    Resource* GetMap2() const { return pMap2; }

    // The record, as the terrain section of the given version holds it, into a fresh layer; every
    // curve loads as a Catmull-Rom curve whatever its stored type. A short record leaves the rest
    // at the defaults. True.
    bool Load(File& file, u8 sectionVersion);
    // The newest form of the record. True.
    bool Save(File& file);
    // Every field but the resources, with a deep copy of the curves. True.
    bool Copy(const TerrainRoadLayer& other);

private:
    Resource* pMap1;
    Resource* pMap2;
};

}  // namespace EngineCore
}  // namespace Velmora
