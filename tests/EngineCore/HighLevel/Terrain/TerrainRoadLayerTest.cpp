// Terrain road layers: the record by section version, curves loaded as Catmull-Rom curves, the
// round trip of the newest record, damaged records, and Copy.
#include <gtest/gtest.h>

#include <vector>

#include "EngineCore/HighLevel/Terrain/TerrainRoadLayer.h"
#include "tests/support/RecordBytes.h"
#include "tests/support/TerrainRecordWriter.h"

namespace Velmora {
namespace EngineCore {
namespace {

using Velmora::Test::CurveRecord;
using Velmora::Test::LoadRecordExpectingEnd;
using Velmora::Test::MemoryRecordFile;
using Velmora::Test::RoadLayerRecord;

// Builds one sample record that serves both as the loader's input and as the expected result. The
// record writer turns it into bytes for a given section version, a layer loads them, and the tests
// compare the layer with the same record, using ExpectCurves for the curves. The three curves are
// stored with types 0, 3 and 1 and hold three, two and no points, so a bent, a straight and an
// empty curve go through the same path. The damaged-record test starts from this sample too and
// then falsifies its counts or cuts its bytes.
RoadLayerRecord SampleRoad() {
    RoadLayerRecord r;
    r.sName = "Main road";
    r.iType = 4;
    r.iFlags = 0x82;
    r.sMap1 = "Asphalt";
    r.sMap2 = "Asphalt_N";
    r.fExtra = 1.5f;
    r.iColor = 0x202020C0u;
    r.fInnerWidth = 3.5f;
    r.fOuterWidth = 12.0f;
    CurveRecord bent;
    bent.iType = 0;
    bent.aPoints = {Vector3(0, 1, 2), Vector3(10, 1, 2), Vector3(20, 4, -8)};
    CurveRecord straight;
    straight.iType = 3;
    straight.aPoints = {Vector3(-5, 0, 0), Vector3(-5, 0, 100)};
    CurveRecord empty;
    empty.iType = 1;
    r.aCurves = {bent, straight, empty};
    r.aChunks = {0, 17, 65535};
    return r;
}

// The stored curve type is not compared: whatever it was, the loaded curve must be Catmull-Rom. A
// failed ASSERT leaves only this helper, so the calling test goes on with its own checks.
void ExpectCurves(const TerrainRoadLayer& layer, const RoadLayerRecord& r) {
    ASSERT_EQ(layer.aCurves.GetCount(), r.aCurves.size());
    for (u32 c = 0; c < r.aCurves.size(); ++c) {
        const Curve3& curve = layer.aCurves[c];
        EXPECT_EQ(curve.type, Curve3::kCurveTypeCatmullRom);
        ASSERT_EQ(curve.points.GetCount(), r.aCurves[c].aPoints.size());
        for (u32 p = 0; p < curve.points.GetCount(); ++p) EXPECT_EQ(curve.points[p].position, r.aCurves[c].aPoints[p]);
        // Works only because the first point of a sample curve has the smallest x: the bent curve
        // runs 0, 10, 20, so its box starts at 0. Keep that order when changing the sample. An
        // empty curve has no point to compare.
        if (!r.aCurves[c].aPoints.empty()) EXPECT_EQ(curve.box.min.x, r.aCurves[c].aPoints[0].x);
    }
}

// Before version 35 the record has no widths: 2 and 8 stay, and the curves follow the colour.
TEST(TerrainRoadLayerTest, RecordsBySectionVersion) {
    const RoadLayerRecord r = SampleRoad();
    // 34 and 35 sit on either side of the width gate: 34 must give widths 2 and 8, 35 the stored
    // 3.5 and 12.
    for (const u8 v : {u8(1), u8(34), u8(35), u8(39)}) {
        SCOPED_TRACE(int(v));
        TerrainRoadLayer layer;
        LoadRecordExpectingEnd(layer, Velmora::Test::RoadLayerRecordBytes(r, v).Get(), v);
        EXPECT_STREQ(layer.sName.GetText(), "Main road");
        EXPECT_EQ(layer.iType, 4);
        EXPECT_EQ(layer.iFlags, 0x82);
        EXPECT_STREQ(layer.sMapName1.GetText(), "Asphalt");
        EXPECT_STREQ(layer.sMapName2.GetText(), "Asphalt_N");
        EXPECT_EQ(layer.fExtraValue, 1.5f);
        EXPECT_EQ(layer.oColor.iRGBA, 0x202020C0u);
        EXPECT_EQ(layer.fInnerWidth, v >= 35 ? 3.5f : 2.0f);
        EXPECT_EQ(layer.fOuterWidth, v >= 35 ? 12.0f : 8.0f);
        ExpectCurves(layer, r);
        ASSERT_EQ(layer.aChunks.GetCount(), 3u);
        EXPECT_EQ(layer.aChunks[2], 65535u);
        EXPECT_EQ(layer.GetMap1(), nullptr);
    }
}

// Save writes the curves as type 3, with and without curves; the record loads back and Copy gives
// the same record.
TEST(TerrainRoadLayerTest, SaveLoadAndCopy) {
    for (const bool withCurves : {true, false}) {
        SCOPED_TRACE(withCurves);
        RoadLayerRecord r = SampleRoad();
        if (!withCurves) r.aCurves.clear();
        TerrainRoadLayer layer;
        LoadRecordExpectingEnd(layer, Velmora::Test::RoadLayerRecordBytes(r, 39).Get(), 39);
        // Changes the expected record only after the layer was loaded, so the input still had
        // types 0, 3 and 1 while the saved bytes must hold 3.
        for (CurveRecord& c : r.aCurves) c.iType = 3;
        const std::vector<u8> saved = Velmora::Test::SavedBytes(layer);
        EXPECT_EQ(saved, Velmora::Test::RoadLayerRecordBytes(r, 39).Get());
        TerrainRoadLayer copy;
        ASSERT_TRUE(copy.Copy(layer));
        EXPECT_EQ(Velmora::Test::SavedBytes(copy), saved);
        ExpectCurves(copy, r);
    }
}

// Counts beyond the data and records cut at every length load what fits, without asking for
// memory past the data.
TEST(TerrainRoadLayerTest, DamagedRecords) {
    for (const long long curves : {0xFFFFLL, 3LL}) {
        RoadLayerRecord r = SampleRoad();
        r.iCurveCount = curves;
        // The straight curve claims 65535 points but two were written, so reading it runs into the
        // data that follows. That is why two curves are expected below, even when the curve count
        // of 3 is true.
        r.aCurves[1].iCount = 0xFFFF;
        const std::vector<u8> bytes = Velmora::Test::RoadLayerRecordBytes(r, 39).Get();
        MemoryRecordFile file;
        file.Load(bytes);
        TerrainRoadLayer layer;
        EXPECT_TRUE(layer.Load(file.Get(), 39));
        EXPECT_LE(file.Get().GetPosition(), bytes.size());
        ASSERT_EQ(layer.aCurves.GetCount(), 2u);
        // A position is three 4-byte floats, so the data cannot hold more than size / 12 points.
        // Reserving by the claimed count would ask for 65535 * 12 = 786420 bytes.
        EXPECT_LE(layer.aCurves[1].points.GetCapacity(), bytes.size() / 12);
    }
    const std::vector<u8> whole = Velmora::Test::RoadLayerRecordBytes(SampleRoad(), 39).Get();
    // Runs from an empty file to one byte short of the whole record. Load still returns true on a
    // cut record, and the position may not pass the cut.
    for (size_t cut = 0; cut < whole.size(); ++cut) {
        SCOPED_TRACE(cut);
        MemoryRecordFile file;
        file.Load(std::vector<u8>(whole.begin(), whole.begin() + cut));
        TerrainRoadLayer layer;
        EXPECT_TRUE(layer.Load(file.Get(), 39));
        EXPECT_LE(file.Get().GetPosition(), cut);
    }
}

}  // namespace
}  // namespace EngineCore
}  // namespace Velmora
