// Terrain files and records written field by field from their tables, for fixtures of the
// terrain loaders: the geometry-map record (version, size, unit size, flags, reserved byte, the
// offsets' minimum, the count, then each sample's height and normal bytes), the height-map
// "hmp" file (the engine header, the sizes, the reserved bytes, the count and the values), and the
// records of the terrain section by its version: chunks, material, vegetation and road layers, the
// chunk tree, and the whole section around them.
#pragma once

#include <string>
#include <vector>

#include "EngineCore/LowLevel/Core/Math/Vector.h"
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

// One vegetation anchor: position, the three axes' bytes, the size byte (records before version
// 30 alone) and the colour word.
struct AnchorRecord {
    float aPosition[3] = {0.0f, 0.0f, 0.0f};
    EngineCore::s8 aAxes[9] = {127, 0, 0, 0, 127, 0, 0, 0, 127};
    EngineCore::u8 iSize = 0;
    EngineCore::u32 iColor = 0xFFFFFFFFu;
};

struct VegetationEntryRecord {
    EngineCore::u32 iLayer = 0;
    // The count field; the anchors' number when negative.
    long long iCount = -1;
    std::vector<AnchorRecord> aAnchors;
};

struct ChunkRecord {
    EngineCore::u32 iFlags = 0;
    float aPosition[3] = {0.0f, 0.0f, 0.0f};
    float aBoxMin[3] = {-16.0f, -16.0f, -16.0f};
    float aBoxMax[3] = {16.0f, 16.0f, 16.0f};
    GeometryRecord oGeometry;
    std::string sAlbedo, sNormal, sLight;
    // The count field; the entries' number when negative.
    long long iCount = -1;
    std::vector<VegetationEntryRecord> aEntries;
};

inline RecordBytes ChunkRecordBytes(const ChunkRecord& r, EngineCore::u8 version) {
    RecordBytes b;
    b.U32(r.iFlags);
    b.Vec3(r.aPosition[0], r.aPosition[1], r.aPosition[2]);
    b.Vec3(r.aBoxMin[0], r.aBoxMin[1], r.aBoxMin[2]).Vec3(r.aBoxMax[0], r.aBoxMax[1], r.aBoxMax[2]);
    b.Bytes(GeometryMapRecord(r.oGeometry).Get());
    b.Str(r.sAlbedo).Str(r.sNormal);
    if (version >= 18) b.Str(r.sLight);
    b.U32(r.iCount < 0 ? EngineCore::u32(r.aEntries.size()) : EngineCore::u32(r.iCount));
    for (const VegetationEntryRecord& e : r.aEntries) {
        b.U32(e.iLayer).U32(e.iCount < 0 ? EngineCore::u32(e.aAnchors.size()) : EngineCore::u32(e.iCount));
        for (const AnchorRecord& a : e.aAnchors) {
            b.Vec3(a.aPosition[0], a.aPosition[1], a.aPosition[2]);
            for (const EngineCore::s8 axis : a.aAxes) b.U8(EngineCore::u8(axis));
            if (version < 30) b.U8(a.iSize);
            b.U32(a.iColor);
        }
    }
    return b;
}

// One covered chunk: its index and, from the layer's mask-map version on, its mask map (size,
// then the weights).
struct CoveredChunkRecord {
    EngineCore::u32 iChunk = 0;
    EngineCore::u8 iMaskSize = 0;
    std::vector<EngineCore::u8> aWeights;
};

inline void CoverageBytes(RecordBytes& b, long long count, const std::vector<CoveredChunkRecord>& chunks,
                          bool withMaskMaps) {
    b.U16(count < 0 ? EngineCore::u32(chunks.size()) : EngineCore::u32(count));
    for (const CoveredChunkRecord& c : chunks) {
        b.U16(c.iChunk);
        if (!withMaskMaps) continue;
        b.U8(c.iMaskSize);
        for (const EngineCore::u8 weight : c.aWeights) b.U8(weight);
    }
}

struct MaterialLayerRecord {
    EngineCore::u8 iType = 0, iOperator = 0, iFlags = 0;
    std::string sAlbedo, sNormal;
    float aUVOffset[2] = {0.0f, 0.0f}, aUVScale[2] = {1.0f, 1.0f};
    float aSlopeRange[4] = {0.0f, 1.0f, 0.0f, 0.0f};
    float aHeightRange[4] = {-10000.0f, 10000.0f, 0.0f, 0.0f};
    float fSoftness = 0.0f;
    EngineCore::u16 iRelaxingIterations = 0;
    EngineCore::u32 aObsolete[3] = {0, 0, 0};
    // The count field; the chunks' number when negative.
    long long iCount = -1;
    std::vector<CoveredChunkRecord> aChunks;
    std::string sName;
    EngineCore::u32 iColor = 0xFFFFFFFFu;
};

inline RecordBytes MaterialLayerRecordBytes(const MaterialLayerRecord& r, EngineCore::u8 version) {
    RecordBytes b;
    b.U8(r.iType);
    if (version >= 6) b.U8(r.iOperator);
    b.U8(r.iFlags).Str(r.sAlbedo).Str(r.sNormal);
    b.Vec2(r.aUVOffset[0], r.aUVOffset[1]).Vec2(r.aUVScale[0], r.aUVScale[1]);
    if (version >= 7) b.F32(r.aSlopeRange[0]).F32(r.aSlopeRange[1]).F32(r.aSlopeRange[2]);
    if (version >= 8) b.F32(r.aSlopeRange[3]);
    if (version >= 24) {
        for (const float value : r.aHeightRange) b.F32(value);
        b.F32(r.fSoftness);
    }
    if (version >= 25) b.U16(r.iRelaxingIterations);
    if (version <= 3) b.U32(r.aObsolete[0]).U32(r.aObsolete[1]).U32(r.aObsolete[2]);
    CoverageBytes(b, r.iCount, r.aChunks, version >= 28);
    if (version >= 15) b.Str(r.sName);
    if (version >= 16) b.U32(r.iColor);
    return b;
}

struct VegetationLayerRecord {
    EngineCore::u8 iType = 0, iFlags = 0;
    EngineCore::u32 iColor = 0x808080FFu;
    float aSize[2] = {1.0f, 1.0f};
    float fViewDistance = 0.0f, fAlphaRef = 0.0f, fDensity = 0.5f;
    float aSlopeRange[4] = {0.0f, 1.0f, 0.0f, 0.0f};
    float fSlopeInfluence = 1.0f;
    float aHeightRange[4] = {-10000.0f, 10000.0f, 0.0f, 0.0f};
    float fWindAmplitude = 0.2f, fWindSpeed = 1.0f;
    float fAlbedoMapMix = 0.0f, fLightMapMix = 0.0f;
    float fScaleRandomFactor = 0.7f;
    // Written for types 0 and 1 only.
    std::string sResource;
    // The count field; the chunks' number when negative.
    long long iCount = -1;
    std::vector<CoveredChunkRecord> aChunks;
    std::string sText;
};

inline RecordBytes VegetationLayerRecordBytes(const VegetationLayerRecord& r, EngineCore::u8 version) {
    RecordBytes b;
    b.U8(r.iType).U8(r.iFlags).U32(r.iColor).Vec2(r.aSize[0], r.aSize[1]);
    b.F32(r.fViewDistance).F32(r.fAlphaRef).F32(r.fDensity);
    if (version >= 2) b.F32(r.aSlopeRange[0]).F32(r.aSlopeRange[1]);
    if (version >= 21) b.F32(r.aSlopeRange[2]).F32(r.aSlopeRange[3]);
    if (version >= 37) b.F32(r.fSlopeInfluence);
    if (version >= 29)
        for (const float value : r.aHeightRange) b.F32(value);
    if (version >= 3) b.F32(r.fWindAmplitude).F32(r.fWindSpeed);
    if (version >= 20) b.F32(r.fAlbedoMapMix).F32(r.fLightMapMix);
    if (version >= 33) b.F32(r.fScaleRandomFactor);
    if (r.iType <= 1) b.Str(r.sResource);
    CoverageBytes(b, r.iCount, r.aChunks, version >= 27);
    if (version >= 36) b.Str(r.sText);
    return b;
}

struct CurveRecord {
    EngineCore::u8 iType = 3;
    // The count field; the points' number when negative.
    long long iCount = -1;
    std::vector<EngineCore::Vector3> aPoints;
};

struct RoadLayerRecord {
    std::string sName;
    EngineCore::u8 iType = 0, iFlags = 0;
    std::string sMap1, sMap2;
    float fExtra = 0.0f;
    EngineCore::u32 iColor = 0xFFFFFFFFu;
    float fInnerWidth = 2.0f, fOuterWidth = 8.0f;
    // The count fields; the curves' and chunks' numbers when negative.
    long long iCurveCount = -1, iChunkCount = -1;
    std::vector<CurveRecord> aCurves;
    std::vector<EngineCore::u16> aChunks;
};

inline RecordBytes RoadLayerRecordBytes(const RoadLayerRecord& r, EngineCore::u8 version) {
    RecordBytes b;
    b.Str(r.sName).U8(r.iType).U8(r.iFlags).Str(r.sMap1).Str(r.sMap2).F32(r.fExtra).U32(r.iColor);
    if (version >= 35) b.F32(r.fInnerWidth).F32(r.fOuterWidth);
    b.U16(r.iCurveCount < 0 ? EngineCore::u32(r.aCurves.size()) : EngineCore::u32(r.iCurveCount));
    for (const CurveRecord& c : r.aCurves) {
        b.U8(c.iType).U16(c.iCount < 0 ? EngineCore::u32(c.aPoints.size()) : EngineCore::u32(c.iCount));
        for (const EngineCore::Vector3& p : c.aPoints) b.Vec3(p.x, p.y, p.z);
    }
    b.U16(r.iChunkCount < 0 ? EngineCore::u32(r.aChunks.size()) : EngineCore::u32(r.iChunkCount));
    for (const EngineCore::u16 chunk : r.aChunks) b.U16(chunk);
    return b;
}

// One node of the chunk-tree record: parent, chunk (0xFFFFFFFF for an inner node) and flags; an
// inner node's box, map names (the light map name from section version 18) and four children.
struct ChunkTreeNodeRecord {
    EngineCore::u32 iParent = 0xFFFFFFFFu;
    EngineCore::u32 iChunk = 0xFFFFFFFFu;
    EngineCore::u32 iFlags = 2;
    EngineCore::Vector3 vMin = EngineCore::Vector3(0.0f, 0.0f, 0.0f);
    EngineCore::Vector3 vMax = EngineCore::Vector3(0.0f, 0.0f, 0.0f);
    std::string sAlbedo, sNormal, sLight;
    EngineCore::u32 aChildren[4] = {0, 0, 0, 0};
};

struct ChunkTreeRecord {
    // The count fields; the lists' sizes when negative.
    int iRootCount = -1;
    int iNodeCount = -1;
    std::vector<EngineCore::u32> aRoots;
    std::vector<ChunkTreeNodeRecord> aNodes;
};

inline RecordBytes ChunkTreeRecordBytes(const ChunkTreeRecord& r, EngineCore::u8 version) {
    RecordBytes b;
    b.U16(r.iRootCount < 0 ? EngineCore::u32(r.aRoots.size()) : EngineCore::u32(r.iRootCount));
    for (const EngineCore::u32 root : r.aRoots) b.U16(root);
    b.U16(r.iNodeCount < 0 ? EngineCore::u32(r.aNodes.size()) : EngineCore::u32(r.iNodeCount));
    for (const ChunkTreeNodeRecord& n : r.aNodes) {
        b.U32(n.iParent).U32(n.iChunk).U32(n.iFlags);
        if (n.iChunk != 0xFFFFFFFFu) continue;
        b.Vec3(n.vMin.x, n.vMin.y, n.vMin.z).Vec3(n.vMax.x, n.vMax.y, n.vMax.z).Str(n.sAlbedo).Str(n.sNormal);
        if (version >= 18) b.Str(n.sLight);
        for (const EngineCore::u32 child : n.aChildren) b.U32(child);
    }
    return b;
}

// The tree Build makes over a 2 x 2 grid: an inner root over four leaves in the order of the split
// (chunks 0, 2, 1, 3).
inline ChunkTreeRecord TwoByTwoChunkTree() {
    ChunkTreeRecord r;
    r.aRoots = {0};
    r.aNodes.resize(5);
    r.aNodes[0].vMin = EngineCore::Vector3(-16.0f, -5.0f, -16.0f);
    r.aNodes[0].vMax = EngineCore::Vector3(48.0f, 5.0f, 48.0f);
    const EngineCore::u32 chunks[4] = {0, 2, 1, 3};
    for (EngineCore::u32 k = 0; k < 4; ++k) {
        r.aNodes[0].aChildren[k] = k + 1;
        r.aNodes[k + 1].iParent = 0;
        r.aNodes[k + 1].iChunk = chunks[k];
    }
    return r;
}

// The whole terrain section by its version: the version byte, the chunk section (from version 11
// with the box, count and grid, then the chunk size from 31, the albedo map size from 34 and the
// normal and light map sizes from 38), the geometry modifier section (its body as given), the
// material section (emissive from 26; ambient, diffuse and specular from 4; then the layers), the
// vegetation section, the road section from 32, the chunk tree section from 12 and the flags from 17.
struct TerrainSectionRecord {
    EngineCore::Vector3 vBoxMin = EngineCore::Vector3(0.0f, 0.0f, 0.0f);
    EngineCore::Vector3 vBoxMax = EngineCore::Vector3(0.0f, 0.0f, 0.0f);
    EngineCore::u16 iGridWidth = 0, iGridDepth = 0;
    EngineCore::u8 iChunkSize = 32;
    EngineCore::u16 iAlbedoMapSize = 1024, iNormalMapSize = 1024, iLightMapSize = 1024;
    std::vector<ChunkRecord> aChunks;
    RecordBytes oModifierBody;
    EngineCore::u32 aColors[4] = {0x000000FFu, 0x404040FFu, 0x808080FFu, 0x000000FFu};
    std::vector<MaterialLayerRecord> aMaterialLayers;
    std::vector<VegetationLayerRecord> aVegetationLayers;
    std::vector<RoadLayerRecord> aRoadLayers;
    ChunkTreeRecord oChunkTree;
    EngineCore::u32 iFlags = 0;
};

inline RecordBytes TerrainSectionBytes(const TerrainSectionRecord& r, EngineCore::u8 version) {
    RecordBytes b;
    b.U8(version);
    b.Begin();
    if (version >= 11) {
        b.Vec3(r.vBoxMin.x, r.vBoxMin.y, r.vBoxMin.z).Vec3(r.vBoxMax.x, r.vBoxMax.y, r.vBoxMax.z);
        b.U16(EngineCore::u32(r.aChunks.size())).U16(r.iGridWidth).U16(r.iGridDepth);
        if (version >= 31) b.U8(r.iChunkSize);
        if (version >= 34) b.U16(r.iAlbedoMapSize);
        if (version >= 38) b.U16(r.iNormalMapSize).U16(r.iLightMapSize);
    } else {
        b.U16(EngineCore::u32(r.aChunks.size()));
    }
    for (const ChunkRecord& chunk : r.aChunks) b.Bytes(ChunkRecordBytes(chunk, version).Get());
    b.End();
    b.Section(r.oModifierBody);
    b.Begin();
    if (version >= 26) b.U32(r.aColors[0]);
    if (version >= 4) b.U32(r.aColors[1]).U32(r.aColors[2]).U32(r.aColors[3]);
    b.U16(EngineCore::u32(r.aMaterialLayers.size()));
    for (const MaterialLayerRecord& layer : r.aMaterialLayers) b.Bytes(MaterialLayerRecordBytes(layer, version).Get());
    b.End();
    b.Begin().U16(EngineCore::u32(r.aVegetationLayers.size()));
    for (const VegetationLayerRecord& layer : r.aVegetationLayers)
        b.Bytes(VegetationLayerRecordBytes(layer, version).Get());
    b.End();
    if (version >= 32) {
        b.Begin().U16(EngineCore::u32(r.aRoadLayers.size()));
        for (const RoadLayerRecord& layer : r.aRoadLayers) b.Bytes(RoadLayerRecordBytes(layer, version).Get());
        b.End();
    }
    if (version >= 12) b.Section(ChunkTreeRecordBytes(r.oChunkTree, version));
    if (version >= 17) b.U32(r.iFlags);
    return b;
}

// A 2 x 2 grid of 32-unit chunks with 3 x 3 height samples, stored with a box that disagrees with
// the chunks; a modifier, a material layer and a road; a grass layer over chunks 1, 3 and 7 (past
// the chunks); a tree whose root names its maps, and flags 0x120.
inline TerrainSectionRecord SampleTerrainSection() {
    TerrainSectionRecord r;
    r.vBoxMin = EngineCore::Vector3(0.0f, 0.0f, 0.0f);
    r.vBoxMax = EngineCore::Vector3(1.0f, 1.0f, 1.0f);
    r.iGridWidth = 9;
    r.iGridDepth = 9;
    r.iChunkSize = 16;
    r.iAlbedoMapSize = 512;
    r.iNormalMapSize = 256;
    r.iLightMapSize = 128;
    for (EngineCore::u32 i = 0; i < 4; ++i) {
        ChunkRecord c;
        const float x = 32.0f * float(i % 2), z = 32.0f * float(i / 2);
        c.aPosition[0] = x;
        c.aPosition[2] = z;
        c.aBoxMin[0] = x - 16.0f, c.aBoxMin[1] = -2.0f, c.aBoxMin[2] = z - 16.0f;
        c.aBoxMax[0] = x + 16.0f, c.aBoxMax[1] = 2.0f + float(i), c.aBoxMax[2] = z + 16.0f;
        c.oGeometry.iSize = 3;
        for (EngineCore::u32 s = 0; s < 9; ++s) {
            GeometrySample sample;
            sample.fHeight = float(i) + 0.25f * float(s);
            c.oGeometry.aSamples.push_back(sample);
        }
        c.sAlbedo = "Chunks/a" + std::to_string(i);
        c.sNormal = "Chunks/n" + std::to_string(i);
        c.sLight = "Chunks/l" + std::to_string(i);
        if (i == 1) {
            VegetationEntryRecord entry;
            entry.aAnchors.resize(2);
            c.aEntries.push_back(entry);
        }
        r.aChunks.push_back(c);
    }
    r.oModifierBody.U16(1).U8(3).U8(4).U8(5);
    r.aColors[0] = 0x01020304u;
    r.aColors[1] = 0x11121314u;
    r.aColors[2] = 0x21222324u;
    r.aColors[3] = 0x31323334u;
    MaterialLayerRecord material;
    material.sAlbedo = "Rock";
    r.aMaterialLayers.push_back(material);
    VegetationLayerRecord grass;
    grass.fViewDistance = 40.0f;
    grass.aChunks.resize(3);
    grass.aChunks[0].iChunk = 1;
    grass.aChunks[1].iChunk = 3;
    grass.aChunks[2].iChunk = 7;
    r.aVegetationLayers.push_back(grass);
    RoadLayerRecord road;
    road.sName = "Road";
    r.aRoadLayers.push_back(road);
    r.oChunkTree = TwoByTwoChunkTree();
    r.oChunkTree.aNodes[0].sAlbedo = "Nodes/root_a";
    r.iFlags = 0x120;
    return r;
}

// Loads a record of the given section version followed by a marker byte; the record reports
// success and the cursor stops right before the marker.
template <typename Record>
void LoadRecordExpectingEnd(Record& record, const std::vector<EngineCore::u8>& bytes, EngineCore::u8 version) {
    std::vector<EngineCore::u8> marked = bytes;
    marked.push_back(0xAB);
    MemoryRecordFile file;
    file.Load(marked);
    EXPECT_TRUE(record.Load(file.Get(), version));
    EXPECT_EQ(file.Get().GetPosition(), bytes.size());
}

}  // namespace Test
}  // namespace Velmora
