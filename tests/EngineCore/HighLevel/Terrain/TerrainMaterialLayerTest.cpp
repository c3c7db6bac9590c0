// Terrain material layers: the record's fields by section version, the round trip of the newest
// record, repeated and damaged chunk lists, and Copy.
#include <gtest/gtest.h>

#include <vector>

#include "EngineCore/HighLevel/Terrain/TerrainMaterialLayer.h"
#include "tests/support/RecordBytes.h"
#include "tests/support/TerrainRecordWriter.h"

namespace Velmora {
namespace EngineCore {
namespace {

using Velmora::Test::CoveredChunkRecord;
using Velmora::Test::LoadRecordExpectingEnd;
using Velmora::Test::MaterialLayerRecord;
using Velmora::Test::MemoryRecordFile;

// Builds terrain material layer records with known fields, loads them into a TerrainMaterialLayer
// and compares the result field by field or byte for byte. SampleMaterial supplies the values; its
// operator, softness, iteration count, name and colour differ from the defaults the tests expect,
// so a field left unread shows up. ExpectChunks compares the layer's chunk list and mask maps with
// those of the record. Each test alters the sample first: by section version, with a full mask
// map, with a repeated chunk, with too large a count, or by cutting its bytes short.
MaterialLayerRecord SampleMaterial() {
    MaterialLayerRecord r;
    r.iType = 2;
    r.iOperator = 3;
    r.iFlags = 0x4C;
    r.sAlbedo = "Rock_A";
    r.sNormal = "Rock_N";
    r.aUVOffset[0] = 0.25f;
    r.aUVOffset[1] = -0.5f;
    r.aUVScale[0] = 4.0f;
    r.aUVScale[1] = 8.0f;
    const float slope[4] = {0.1f, 0.6f, 0.05f, 0.07f}, height[4] = {-20.0f, 300.0f, 5.0f, 6.0f};
    for (int i = 0; i < 4; ++i) {
        r.aSlopeRange[i] = slope[i];
        r.aHeightRange[i] = height[i];
    }
    r.fSoftness = 0.35f;
    r.iRelaxingIterations = 12;
    // No layer field is checked against these two, but SaveLoadAndCopy compares whole records, so
    // Save has to write the same two values again.
    r.aObsolete[0] = 0xFFFFFFFFu;
    r.aObsolete[1] = 7;
    // The chunks are out of order on purpose, since the list must keep the record's order. They
    // cover a map with weights, a map of size 0, and an index above 255 that does not fit in one
    // byte.
    r.aChunks = {{5, 2, {1, 2, 3, 4}}, {0, 0, {}}, {300, 1, {9}}};
    r.sName = "Rocks";
    r.iColor = 0x40608020u;
    return r;
}

void ExpectChunks(const TerrainChunkCoverage& coverage, const std::vector<CoveredChunkRecord>& chunks,
                  bool withMaskMaps) {
    ASSERT_EQ(coverage.GetChunks().GetCount(), chunks.size());
    ASSERT_EQ(coverage.GetMaskMaps().GetCount(), chunks.size());
    for (u32 i = 0; i < chunks.size(); ++i) {
        EXPECT_EQ(coverage.GetChunks()[i], chunks[i].iChunk);
        // The mask is looked up by chunk number, not by position in the list, so this also checks
        // that the two arrays stay paired.
        const TerrainMaskMap* mask = coverage.GetMaskMap(chunks[i].iChunk);
        ASSERT_NE(mask, nullptr);
        // Records without mask maps must still give each listed chunk a map, of size 0.
        const u8 size = withMaskMaps ? chunks[i].iMaskSize : 0;
        ASSERT_EQ(mask->GetSize(), size);
        // Weights lie row after row: with size 2 and weights 1, 2, 3, 4, w = 2 is cell (0, 1) and
        // holds 3. For size 0 the loop does not run, so nothing is divided by zero.
        for (u32 w = 0; w < u32(size) * size; ++w) EXPECT_EQ(mask->GetValue(w % size, w / size), chunks[i].aWeights[w]);
    }
}

// Each section version's record: the fields it lacks keep their defaults.
TEST(TerrainMaterialLayerTest, RecordsBySectionVersion) {
    const MaterialLayerRecord r = SampleMaterial();
    const MaterialLayerRecord defaults;
    // The versions stand in pairs on both sides of a change, such as 5 and 6 for the operator or
    // 27 and 28 for the mask maps. A new field needs its own pair here.
    for (const u8 v :
         {u8(3), u8(5), u8(6), u8(7), u8(8), u8(14), u8(15), u8(16), u8(23), u8(24), u8(25), u8(27), u8(28), u8(39)}) {
        SCOPED_TRACE(int(v));
        TerrainMaterialLayer layer;
        LoadRecordExpectingEnd(layer, Velmora::Test::MaterialLayerRecordBytes(r, v).Get(), v);
        EXPECT_EQ(layer.iType, 2);
        EXPECT_EQ(layer.iOperator, v >= 6 ? 3 : 0);
        EXPECT_EQ(layer.iFlags, 0x4C);
        EXPECT_STREQ(layer.sAlbedoMapName.GetText(), "Rock_A");
        EXPECT_STREQ(layer.sNormalMapName.GetText(), "Rock_N");
        EXPECT_EQ(layer.vUVOffset, Vector2(0.25f, -0.5f));
        EXPECT_EQ(layer.vUVScale, Vector2(4.0f, 8.0f));
        for (int i = 0; i < 4; ++i) {
            // The first three slope values come with version 7 and the fourth with version 8, so a
            // version 7 record gives 0.1, 0.6, 0.05 and the default.
            const bool slope = i < 3 ? v >= 7 : v >= 8;
            EXPECT_EQ(layer.aSlopeRange[i], slope ? r.aSlopeRange[i] : defaults.aSlopeRange[i]);
            EXPECT_EQ(layer.aHeightRange[i], v >= 24 ? r.aHeightRange[i] : defaults.aHeightRange[i]);
        }
        EXPECT_EQ(layer.fSoftness, v >= 24 ? 0.35f : 0.0f);
        EXPECT_EQ(layer.iRelaxingIterations, v >= 25 ? 12 : 0);
        ExpectChunks(layer.oCoverage, r.aChunks, v >= 28);
        EXPECT_STREQ(layer.sName.GetText(), v >= 15 ? "Rocks" : "");
        EXPECT_EQ(layer.oColor.iRGBA, v >= 16 ? 0x40608020u : 0xFFFFFFFFu);
        // Loading a layer takes only the map names; the textures stay null.
        EXPECT_EQ(layer.GetAlbedoMap(), nullptr);
        EXPECT_EQ(layer.GetNormalMap(), nullptr);
    }
}

// Save writes the newest record field by field (a full mask map as an empty one), which loads back
// to a layer that saves the same record; Copy gives the same record too.
TEST(TerrainMaterialLayerTest, SaveLoadAndCopy) {
    MaterialLayerRecord r = SampleMaterial();
    r.aChunks.push_back({77, 2, {255, 255, 255, 255}});
    TerrainMaterialLayer layer;
    LoadRecordExpectingEnd(layer, Velmora::Test::MaterialLayerRecordBytes(r, 39).Get(), 39);
    const std::vector<u8> saved = Velmora::Test::SavedBytes(layer);
    // Save is expected to write the four weights of 255 as size 0 with no weights, so the expected
    // record changes while the loaded one had size 2.
    r.aChunks.back() = {77, 0, {}};
    EXPECT_EQ(saved, Velmora::Test::MaterialLayerRecordBytes(r, 39).Get());

    TerrainMaterialLayer loaded;
    LoadRecordExpectingEnd(loaded, saved, 39);
    EXPECT_EQ(Velmora::Test::SavedBytes(loaded), saved);
    EXPECT_EQ(loaded.GetAlbedoMap(), nullptr);

    TerrainMaterialLayer copy;
    ASSERT_TRUE(copy.Copy(loaded));
    EXPECT_EQ(Velmora::Test::SavedBytes(copy), saved);
    ExpectChunks(copy.oCoverage, r.aChunks, true);
}

// A chunk listed twice is kept once and its second mask map read and dropped; counts beyond the
// data and records cut at every length load what fits and stay inside the data.
TEST(TerrainMaterialLayerTest, DamagedRecords) {
    for (const u8 v : {u8(27), u8(39)}) {
        SCOPED_TRACE(int(v));
        MaterialLayerRecord r = SampleMaterial();
        // The repeat has another size and nine weights. If they were skipped without being read,
        // the chunks and the name after them would be read from the wrong place.
        r.aChunks.insert(r.aChunks.begin() + 1, CoveredChunkRecord{5, 3, {9, 9, 9, 9, 9, 9, 9, 9, 9}});
        TerrainMaterialLayer layer;
        LoadRecordExpectingEnd(layer, Velmora::Test::MaterialLayerRecordBytes(r, v).Get(), v);
        r.aChunks.erase(r.aChunks.begin() + 1);
        ExpectChunks(layer.oCoverage, r.aChunks, v >= 28);
        EXPECT_STREQ(layer.sName.GetText(), "Rocks");
    }

    MaterialLayerRecord huge = SampleMaterial();
    // The record now claims 65535 chunks but holds three.
    huge.iCount = 0xFFFF;
    const std::vector<u8> bytes = Velmora::Test::MaterialLayerRecordBytes(huge, 39).Get();
    MemoryRecordFile file;
    file.Load(bytes);
    TerrainMaterialLayer layer;
    EXPECT_TRUE(layer.Load(file.Get(), 39));
    EXPECT_LE(file.Get().GetPosition(), bytes.size());
    // The reserve must follow the bytes present, at three bytes or more per listed chunk, and not
    // the claimed count.
    EXPECT_LE(layer.oCoverage.GetChunks().GetCapacity(), bytes.size() / 3);

    const std::vector<u8> whole = Velmora::Test::MaterialLayerRecordBytes(SampleMaterial(), 39).Get();
    // Runs from an empty record to one that lacks only its last byte. Load must return true each
    // time, so a short record is not an error.
    for (size_t cut = 0; cut < whole.size(); ++cut) {
        SCOPED_TRACE(cut);
        MemoryRecordFile cutFile;
        cutFile.Load(std::vector<u8>(whole.begin(), whole.begin() + cut));
        TerrainMaterialLayer cutLayer;
        EXPECT_TRUE(cutLayer.Load(cutFile.Get(), 39));
        EXPECT_LE(cutFile.Get().GetPosition(), cut);
    }
}

}  // namespace
}  // namespace EngineCore
}  // namespace Velmora
