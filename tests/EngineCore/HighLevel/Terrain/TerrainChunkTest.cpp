// Terrain chunks: the record by section version, its round trip, damaged records, the back-to-front
// sort of the vegetation anchors with its skip rules, and Copy.
#include <gtest/gtest.h>

#include <cstring>
#include <vector>

#include "EngineCore/HighLevel/Graphics/Materials/GFXMaterial.h"
#include "EngineCore/HighLevel/Graphics/Meshes/GFXMesh.h"
#include "EngineCore/HighLevel/Graphics/Meshes/GFXMeshInstance.h"
#include "EngineCore/HighLevel/Object/Object.h"
#include "EngineCore/HighLevel/Object/ObjectFactory.h"
#include "EngineCore/HighLevel/Object/ObjectShapeAttributes.h"
#include "EngineCore/HighLevel/Terrain/TerrainChunk.h"
#include "EngineCore/Kernel/ResourceFactory.h"
#include "tests/support/KernelTestFixture.h"
#include "tests/support/RecordBytes.h"
#include "tests/support/TerrainRecordWriter.h"

namespace Velmora {
namespace EngineCore {
namespace {

using Velmora::Test::AnchorRecord;
using Velmora::Test::ChunkRecord;
using Velmora::Test::LoadRecordExpectingEnd;
using Velmora::Test::MemoryRecordFile;
using Velmora::Test::RecordBytes;
using Velmora::Test::VegetationEntryRecord;
typedef TerrainChunk::EntityAnchor Anchor;

class TerrainChunkTest : public KernelTestFixture {
protected:
    // A chunk as the terrain makes it: an object of shape and collider, and the box at +-16.
    static void Prepare(TerrainChunk& chunk) {
        chunk.SetObject(
            Kernel::GetInstance()->GetObjectFactory()->CreateObject(Object::kTypeShape | Object::kTypeCollider, 0));
        ASSERT_NE(chunk.GetObject(), nullptr);
        chunk.SetBoundingBox(Box(Vector3(-16.0f, -16.0f, -16.0f), Vector3(16.0f, 16.0f, 16.0f)));
    }
    static Vector3 PositionOf(const TerrainChunk& chunk) {
        return chunk.GetObject()->GetTransform().ComputeGlobalTranslation();
    }
};

ChunkRecord SampleRecord() {
    ChunkRecord r;
    r.iFlags = 0x1E | 0x101;
    r.aPosition[0] = 64.0f;
    r.aPosition[1] = -2.5f;
    r.aPosition[2] = 96.0f;
    r.aBoxMin[1] = -3.0f;
    r.aBoxMax[1] = 7.25f;
    r.oGeometry.iSize = 2;
    r.oGeometry.iFlags = 1;
    r.oGeometry.fMinimum = 1.5f;
    for (u32 i = 0; i < 4; ++i) {
        Velmora::Test::GeometrySample s;
        s.iOffset = i * 10;
        s.iX = s8(i * 3);
        s.iZ = s8(-int(i));
        r.oGeometry.aSamples.push_back(s);
    }
    r.sAlbedo = "Terrain_A_0_0";
    r.sNormal = "Terrain_N_0_0";
    r.sLight = "Terrain_L_0_0";
    for (const u32 layer : {1u, 4u}) {
        VegetationEntryRecord e;
        e.iLayer = layer;
        for (u32 i = 0; i < layer + 1; ++i) {
            AnchorRecord a;
            a.aPosition[0] = float(i);
            a.aPosition[1] = float(layer);
            a.aPosition[2] = -float(i);
            for (u32 k = 0; k < 9; ++k) a.aAxes[k] = s8(int(k * 29) - 127 + int(i));
            a.iSize = u8(40 + i);
            a.iColor = 0x10203000u | (200 + i);
            e.aAnchors.push_back(a);
        }
        r.aEntries.push_back(e);
    }
    return r;
}

void ExpectAnchorsAsRecorded(const TerrainChunk& chunk, const ChunkRecord& r, bool sizeInAlpha) {
    ASSERT_EQ(chunk.GetVegetationInfos().GetCount(), r.aEntries.size());
    for (u32 e = 0; e < r.aEntries.size(); ++e) {
        EXPECT_EQ(chunk.GetVegetationInfos().GetKeyAt(e), r.aEntries[e].iLayer);
        const TerrainChunk::AnchorArray& anchors = chunk.GetVegetationInfos().GetValueAt(e).anchors;
        ASSERT_EQ(anchors.GetCount(), r.aEntries[e].aAnchors.size());
        for (u32 i = 0; i < anchors.GetCount(); ++i) {
            const AnchorRecord& a = r.aEntries[e].aAnchors[i];
            EXPECT_EQ(anchors[i].position, Vector3(a.aPosition[0], a.aPosition[1], a.aPosition[2]));
            EXPECT_EQ(std::memcmp(anchors[i].axisX, a.aAxes, 3), 0);
            EXPECT_EQ(std::memcmp(anchors[i].axisY, a.aAxes + 3, 3), 0);
            EXPECT_EQ(std::memcmp(anchors[i].axisZ, a.aAxes + 6, 3), 0);
            EXPECT_EQ(anchors[i].color.iRGBA, sizeInAlpha ? (a.iColor & 0xFFFFFF00u) | a.iSize : a.iColor);
        }
    }
}

// The record of each section version: the light map name from 18, the size byte before the colour
// up to 29 (its value then stands in the colour's alpha byte).
TEST_F(TerrainChunkTest, RecordsBySectionVersion) {
    const ChunkRecord r = SampleRecord();
    for (const u8 version : {u8(1), u8(17), u8(18), u8(29), u8(30), u8(39)}) {
        SCOPED_TRACE(int(version));
        TerrainChunk chunk;
        Prepare(chunk);
        LoadRecordExpectingEnd(chunk, Velmora::Test::ChunkRecordBytes(r, version).Get(), version);
        EXPECT_EQ(chunk.GetFlags(), 0x101u);
        EXPECT_EQ(PositionOf(chunk), Vector3(64.0f, -2.5f, 96.0f));
        EXPECT_EQ(chunk.GetBoundingBox().min, Vector3(-16.0f, -3.0f, -16.0f));
        EXPECT_EQ(chunk.GetBoundingBox().max, Vector3(16.0f, 7.25f, 16.0f));
        ASSERT_EQ(chunk.GetGeometryMap().GetSize(), 2);
        EXPECT_FLOAT_EQ(chunk.GetGeometryMap().GetElement(1, 1).fHeight, 1.8f);
        EXPECT_STREQ(chunk.GetAlbedoTextureName().GetText(), "Terrain_A_0_0");
        EXPECT_STREQ(chunk.GetNormalTextureName().GetText(), "Terrain_N_0_0");
        EXPECT_STREQ(chunk.GetLightTextureName().GetText(), version >= 18 ? "Terrain_L_0_0" : "");
        ExpectAnchorsAsRecorded(chunk, r, version < 30);
        EXPECT_EQ(chunk.GetMaterialInfos().GetCount(), 0u);
    }
}

// Save writes the newest record field by field; it loads back to the same chunk, whose own record
// is the same again.
TEST_F(TerrainChunkTest, SaveWritesTheNewestRecordAndLoadsBack) {
    ChunkRecord r = SampleRecord();
    TerrainChunk original;
    Prepare(original);
    LoadRecordExpectingEnd(original, Velmora::Test::ChunkRecordBytes(r, 39).Get(), 39);
    original.SetFlags(0x101 | TerrainChunk::kFlagGeometryModified | TerrainChunk::kFlagLightMapModified);
    original.GetMaterialInfos().AddEmpty(3);
    const std::vector<u8> saved = Velmora::Test::SavedBytes(original);
    r.iFlags = 0x101 | 0x12;
    EXPECT_EQ(saved, Velmora::Test::ChunkRecordBytes(r, 39).Get());

    TerrainChunk loaded;
    Prepare(loaded);
    LoadRecordExpectingEnd(loaded, saved, 39);
    EXPECT_EQ(loaded.GetFlags(), 0x101u);
    EXPECT_EQ(PositionOf(loaded), PositionOf(original));
    ExpectAnchorsAsRecorded(loaded, r, false);
    EXPECT_EQ(loaded.GetMaterialInfos().GetCount(), 0u);
    loaded.SetFlags(original.GetFlags());
    EXPECT_EQ(Velmora::Test::SavedBytes(loaded), saved);
}

// A repeated vegetation entry is read whole and dropped: the next entry still loads. Counts near
// 2^32 and records cut at every length load what fits, without asking for memory past the data,
// and leave the cursor inside the data.
TEST_F(TerrainChunkTest, DamagedRecords) {
    ChunkRecord r = SampleRecord();
    VegetationEntryRecord repeat = r.aEntries[0];
    repeat.aAnchors.resize(2);
    repeat.aAnchors[1].iColor = 0xDEADBEEFu;
    r.aEntries.insert(r.aEntries.begin() + 1, repeat);
    TerrainChunk chunk;
    Prepare(chunk);
    LoadRecordExpectingEnd(chunk, Velmora::Test::ChunkRecordBytes(r, 39).Get(), 39);
    r.aEntries.erase(r.aEntries.begin() + 1);
    ExpectAnchorsAsRecorded(chunk, r, false);

    // A layer below the one before it is read whole and dropped as well; a higher one after it loads.
    VegetationEntryRecord lower = r.aEntries[0];
    lower.iLayer = 2;
    VegetationEntryRecord higher = r.aEntries[1];
    higher.iLayer = 9;
    ChunkRecord descending = r;
    descending.aEntries.push_back(lower);
    descending.aEntries.push_back(higher);
    TerrainChunk sorted;
    Prepare(sorted);
    LoadRecordExpectingEnd(sorted, Velmora::Test::ChunkRecordBytes(descending, 39).Get(), 39);
    descending.aEntries.erase(descending.aEntries.begin() + 2);
    ExpectAnchorsAsRecorded(sorted, descending, false);

    for (const long long entries : {-1LL, 0xFFFFFFFFLL, 0x80000000LL}) {
        for (const long long anchors : {0xFFFFFFFFLL, 0xFFFFFFF0LL}) {
            ChunkRecord huge = SampleRecord();
            huge.iCount = entries;
            huge.aEntries[1].iCount = anchors;
            const std::vector<u8> bytes = Velmora::Test::ChunkRecordBytes(huge, 39).Get();
            MemoryRecordFile file;
            file.Load(bytes);
            TerrainChunk loadedHuge;
            Prepare(loadedHuge);
            EXPECT_TRUE(loadedHuge.Load(file.Get(), 39));
            EXPECT_LE(file.Get().GetPosition(), bytes.size());
            ASSERT_EQ(loadedHuge.GetVegetationInfos().GetCount(), 2u);
            const TerrainChunk::AnchorArray& last = loadedHuge.GetVegetationInfos().GetValueAt(1).anchors;
            EXPECT_EQ(last.GetCount(), 5u);
            EXPECT_LE(last.GetCapacity(), 5u);
        }
    }

    const std::vector<u8> whole = Velmora::Test::ChunkRecordBytes(SampleRecord(), 29).Get();
    for (size_t cut = 0; cut < whole.size(); ++cut) {
        SCOPED_TRACE(cut);
        MemoryRecordFile file;
        file.Load(RecordBytes()
                      .Section(RecordBytes().Bytes(std::vector<u8>(whole.begin(), whole.begin() + cut)))
                      .U32(0xABABABAB)
                      .Get());
        ASSERT_TRUE(file.Get().BeginReadSection());
        TerrainChunk cutChunk;
        Prepare(cutChunk);
        EXPECT_TRUE(cutChunk.Load(file.Get(), 29));
        EXPECT_LE(file.Get().GetPosition(), cut + 4);
        EXPECT_TRUE(file.Get().EndReadSection());
        u32 marker = 0;
        file.Get() >> marker;
        EXPECT_EQ(marker, 0xABABABABu);
    }
}

class TerrainChunkSortTest : public TerrainChunkTest {
protected:
    // The object goes back to the kernel's factory before the kernel stops.
    void TearDown() override {
        oChunk.SetObject(nullptr);
        TerrainChunkTest::TearDown();
    }
    // Anchors at the given offsets, in entry 0 of a chunk at the origin with a 32-unit box.
    void SetUpChunk(const std::vector<Vector3>& offsets) {
        Prepare(oChunk);
        ASSERT_TRUE(oChunk.GetVegetationInfos().AddEmpty(7));
        for (const Vector3& offset : offsets) {
            Anchor anchor = {};
            anchor.position = offset;
            oChunk.GetVegetationInfos().GetValueAt(0).anchors.Add(anchor);
        }
    }
    TerrainChunk::AnchorArray& Anchors() { return oChunk.GetVegetationInfos().GetValueAt(0).anchors; }
    // Whether the next update sorts: the keys are reset first and only a sort sets them.
    bool Sorts(const Vector3& viewPoint) {
        for (Anchor& anchor : Anchors()) anchor.sortKey = -1.0f;
        oChunk.UpdateVegetationLayer(viewPoint, 0);
        return Anchors()[0].sortKey != -1.0f;
    }
    TerrainChunk oChunk;
};

TEST_F(TerrainChunkSortTest, FarthestFirst) {
    SetUpChunk({Vector3(2.0f, 0.0f, 0.0f), Vector3(0.0f, 3.0f, 0.0f), Vector3(0.0f, 0.0f, 1.0f)});
    oChunk.UpdateVegetationLayer(Vector3(0.0f, 0.0f, 0.0f), 0);
    ASSERT_EQ(Anchors().GetCount(), 3u);
    EXPECT_EQ(Anchors()[0].sortKey, 9.0f);
    EXPECT_EQ(Anchors()[1].sortKey, 4.0f);
    EXPECT_EQ(Anchors()[2].sortKey, 1.0f);
    EXPECT_EQ(oChunk.GetVegetationInfos().GetValueAt(0).lastViewPoint, Vector3(0.0f, 0.0f, 0.0f));
    // The viewer at the origin sorts every time; one standing still elsewhere only the first time.
    EXPECT_TRUE(Sorts(Vector3(0.0f, 0.0f, 0.0f)));
    EXPECT_TRUE(Sorts(Vector3(0.0f, 0.0f, 0.0f)));
    EXPECT_TRUE(Sorts(Vector3(300.0f, 1.0f, 40.0f)));
    EXPECT_FALSE(Sorts(Vector3(300.0f, 1.0f, 40.0f)));
    EXPECT_FALSE(Sorts(Vector3(300.0f, 1.0f, 40.0f)));
    // An entry past the table and a chunk without object change nothing.
    oChunk.UpdateVegetationLayer(Vector3(1.0f, 0.0f, 0.0f), 1);
    TerrainChunk bare;
    ASSERT_TRUE(bare.GetVegetationInfos().AddEmpty(0));
    bare.UpdateVegetationLayer(Vector3(0.0f, 0.0f, 0.0f), 0);
}

// Near the chunk (squared horizontal distance below its squared diagonal, 2048 here) a move of
// more than 0.01 units sorts; far from it a turn out of the 0.9 cone or a move longer than the
// diagonal does. Heights do not count.
TEST_F(TerrainChunkSortTest, SkipRules) {
    const struct {
        const char* szWhat;
        Vector3 vFirst, vSecond;
        bool bSorts;
    } cases[] = {
        {"near, still", Vector3(3, 0, 4), Vector3(3, 0, 4), false},
        {"near, 0.005 along x", Vector3(3, 0, 4), Vector3(3.005f, 0, 4), false},
        {"near, 0.02 along z", Vector3(3, 0, 4), Vector3(3, 0, 4.02f), true},
        {"near, up 50", Vector3(3, 0, 4), Vector3(3, 50, 4), false},
        {"far, inside the cone and the diagonal", Vector3(100, 0, 0), Vector3(100, 0, 30), false},
        {"far, out of the cone", Vector3(100, 0, 0), Vector3(100, 0, 50), true},
        {"far, straight on past the diagonal", Vector3(1000, 0, 0), Vector3(1050, 0, 0), true},
        {"far, straight on within the diagonal", Vector3(1000, 0, 0), Vector3(1040, 0, 0), false},
        {"far, high above", Vector3(100, 500, 0), Vector3(100, 900, 0), false},
        {"far, to the other side", Vector3(100, 0, 0), Vector3(-100, 0, 0), true},
    };
    SetUpChunk({Vector3(1.0f, 0.0f, 0.0f), Vector3(-5.0f, 0.0f, 2.0f)});
    for (const auto& c : cases) {
        SCOPED_TRACE(c.szWhat);
        ASSERT_TRUE(Sorts(Vector3(0.0f, 0.0f, 0.0f)));
        EXPECT_TRUE(Sorts(c.vFirst));
        EXPECT_EQ(Sorts(c.vSecond), c.bSorts);
    }
}

// Copy takes the record's fields and the anchors; the material table stays, and the geometry map
// keeps its own relaxed coordinates.
TEST_F(TerrainChunkTest, CopyLeavesMaterialsAndRelaxedCoordinates) {
    TerrainChunk source;
    Prepare(source);
    LoadRecordExpectingEnd(source, Velmora::Test::ChunkRecordBytes(SampleRecord(), 39).Get(), 39);
    source.SetFlags(0x1E);
    ASSERT_TRUE(source.GetMaterialInfos().AddEmpty(9));
    ASSERT_TRUE(source.GetGeometryMap().ComputeRelaxedUVs(1));

    TerrainChunk copy;
    Prepare(copy);
    ASSERT_TRUE(copy.GetMaterialInfos().AddEmpty(2));
    ASSERT_TRUE(copy.GetVegetationInfos().AddEmpty(30));
    ASSERT_TRUE(copy.Copy(source));
    EXPECT_EQ(copy.GetFlags(), 0x1Eu);
    EXPECT_EQ(PositionOf(copy), Vector3(64.0f, -2.5f, 96.0f));
    EXPECT_EQ(copy.GetBoundingBox().max, source.GetBoundingBox().max);
    EXPECT_EQ(copy.GetGeometryMap().GetSize(), 2);
    EXPECT_EQ(copy.GetGeometryMap().GetRelaxedUVCount(), 0u);
    EXPECT_STREQ(copy.GetLightTextureName().GetText(), "Terrain_L_0_0");
    ExpectAnchorsAsRecorded(copy, SampleRecord(), false);
    ASSERT_EQ(copy.GetMaterialInfos().GetCount(), 1u);
    EXPECT_EQ(copy.GetMaterialInfos().GetKeyAt(0), 2u);
}

// The chunk's shape gets an instance of the mesh whose first subset has a temporary material that
// casts and receives dynamic shadows; the instance holds the material's only reference.
TEST_F(TerrainChunkTest, SetMeshGivesAShadowedMaterial) {
    TerrainChunk chunk;
    Prepare(chunk);
    GFXMesh* mesh = static_cast<GFXMesh*>(
        Kernel::GetInstance()->GetResourceFactory()->CreateTemporaryResource(Resource::kTypeMesh));
    ASSERT_NE(mesh, nullptr);
    chunk.SetMesh(mesh);
    const ObjectShapeAttributes* shape =
        static_cast<ObjectShapeAttributes*>(chunk.GetObject()->GetAttributes(Object::kTypeShape));
    ASSERT_NE(shape->GetMeshInstance(), nullptr);
    const GFXMaterial* material = shape->GetMeshInstance()->GetMaterialAt(0);
    ASSERT_NE(material, nullptr);
    EXPECT_EQ(material->GetMainFlags() & (GFXMaterial::kFlagDynShadowCaster | GFXMaterial::kFlagDynShadowReceiver),
              GFXMaterial::kFlagDynShadowCaster | GFXMaterial::kFlagDynShadowReceiver);
    EXPECT_EQ(material->GetRefCount(), 1u);
    mesh->Release();
    chunk.SetObject(nullptr);
}

}  // namespace
}  // namespace EngineCore
}  // namespace Velmora
