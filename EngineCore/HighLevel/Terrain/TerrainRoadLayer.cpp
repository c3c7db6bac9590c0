// Terrain road layer: defaults, the record with the widths from section version 35 and its curves
// read as Catmull-Rom curves, and Copy.
#include "EngineCore/HighLevel/Terrain/TerrainRoadLayer.h"

#include "EngineCore/HighLevel/Terrain/TerrainRecordReserve.h"
#include "EngineCore/Kernel/Resource.h"
#include "EngineCore/LowLevel/Core/Files/File.h"
#include "EngineCore/LowLevel/Core/Files/RecordReader.h"

namespace Velmora {
namespace EngineCore {

namespace {
// Moves a set of roads through a record of plain fields, a counted list of curves with counted
// points, and a counted list of chunk indexes. Load reserves room for each list before reading it,
// and at the first count or element it cannot read it returns true with what it has stored so far.
// Save writes the same order with the widths included, which is the layout Load expects from
// version 35 on.
constexpr u8 kRoadWidthsVersion = 35;
// A curve's type byte and point count; a point's position.
constexpr u32 kRoadCurveHeaderBytes = 3;
constexpr u32 kRoadPointBytes = 12;
}  // namespace

TerrainRoadLayer::TerrainRoadLayer()
    : iType(0),
      iFlags(0),
      oColor(0xFFFFFFFFu),
      fExtraValue(0.0f),
      fInnerWidth(2.0f),
      fOuterWidth(8.0f),
      pMap1(nullptr),
      pMap2(nullptr) {}

TerrainRoadLayer::~TerrainRoadLayer() {
    if (pMap1) pMap1->Release();
    if (pMap2) pMap2->Release();
}

bool TerrainRoadLayer::Load(File& file, u8 v) {
    RecordReader reader(file);
    u32 color = oColor.iRGBA;
    reader.Read(sName);
    reader.Read(iType);
    reader.Read(iFlags);
    reader.Read(sMapName1);
    reader.Read(sMapName2);
    reader.Read(fExtraValue);
    if (reader.Read(color)) oColor = GFXColor(color);
    // Older records have no widths here, so the defaults of 2 and 8 stay.
    if (v >= kRoadWidthsVersion) reader.Read(fInnerWidth) && reader.Read(fOuterWidth);

    u16 curves = 0;
    if (!reader.Read(curves)) return true;
    // A curve takes at least its 3 header bytes, so with 30 bytes left a count of 1000 reserves
    // room for at most 10 curves.
    ReserveRecordElements(aCurves, curves, reader.GetBytesLeft(), kRoadCurveHeaderBytes);
    for (u32 c = 0; c < curves; ++c) {
        u8 storedType = 0;
        u16 points = 0;
        if (!reader.Read(storedType) || !reader.Read(points)) return true;
        // A curve that cannot be stored still has its points read.
        Curve3 dropped;
        const u32 at = aCurves.Add(Curve3());
        // The points must be consumed even for a dropped curve, or the next curve would start in
        // the middle of them. The reference into aCurves holds because nothing is added to that
        // array until the next pass.
        Curve3& curve = at == kInvalidIndex ? dropped : aCurves[at];
        curve.SetType(Curve3::kCurveTypeCatmullRom);
        ReserveRecordElements(curve.points, points, reader.GetBytesLeft(), kRoadPointBytes);
        for (u32 p = 0; p < points; ++p) {
            Vector3 point;
            // Ending here keeps the unfinished curve with the points read so far.
            if (!reader.Read(point)) return true;
            curve.AddPoint(point);
        }
    }

    u16 chunks = 0;
    if (!reader.Read(chunks)) return true;
    ReserveRecordElements(aChunks, chunks, reader.GetBytesLeft(), 2);
    for (u32 i = 0; i < chunks; ++i) {
        u16 chunk = 0;
        if (!reader.Read(chunk)) return true;
        // Indexes are 16 bits in the record and widen to 32 in memory.
        aChunks.Add(chunk);
    }
    return true;
}

bool TerrainRoadLayer::Save(File& file) {
    file << sName << iType << iFlags << sMapName1 << sMapName2 << fExtraValue << oColor << fInnerWidth << fOuterWidth;
    // Counts and chunk indexes are written as 16 bits because Load reads them so; each can express
    // at most 65535.
    file << static_cast<u16>(aCurves.GetCount());
    for (const Curve3& curve : aCurves) {
        file << curve.type << static_cast<u16>(curve.points.GetCount());
        for (const Curve3::Point& point : curve.points) file << point.position;
    }
    file << static_cast<u16>(aChunks.GetCount());
    for (const u32 chunk : aChunks) file << static_cast<u16>(chunk);
    return true;
}

bool TerrainRoadLayer::Copy(const TerrainRoadLayer& other) {
    if (this == &other) return true;
    sName = other.sName;
    iFlags = other.iFlags;
    oColor = other.oColor;
    iType = other.iType;
    sMapName1 = other.sMapName1;
    sMapName2 = other.sMapName2;
    fExtraValue = other.fExtraValue;
    fInnerWidth = other.fInnerWidth;
    fOuterWidth = other.fOuterWidth;
    // The lists are copied through the arrays' own Copy, while pMap1 and pMap2 stay as they are,
    // since each layer's destructor releases its own.
    aCurves.Copy(other.aCurves);
    aChunks.Copy(other.aChunks);
    return true;
}

}  // namespace EngineCore
}  // namespace Velmora
