// Terrain section: sections of every version that changed it, written field by field (the tree
// built or read, the flags, the sizes and colours each version holds), what a save and a load keep,
// the copy, and the two reference searches.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "EngineCore/HighLevel/Object/Object.h"
#include "EngineCore/HighLevel/Object/ObjectFactory.h"
#include "EngineCore/HighLevel/Object/ObjectModel.h"
#include "EngineCore/HighLevel/Object/ObjectModelFactory.h"
#include "EngineCore/HighLevel/Terrain/Terrain.h"
#include "EngineCore/Kernel/ResourceRef.h"
#include "tests/support/KernelTestFixture.h"
#include "tests/support/LogRecorder.h"
#include "tests/support/RecordBytes.h"
#include "tests/support/TerrainGrid.h"
#include "tests/support/TerrainRecordWriter.h"

namespace Velmora {
namespace EngineCore {
namespace {

using Velmora::Test::MemoryRecordFile;

class TerrainSectionTest : public KernelTestFixture {
protected:
    // Loads the bytes followed by a marker; the load must stop right before it.
    static void LoadExpectingEnd(Terrain& terrain, const std::vector<u8>& bytes) {
        std::vector<u8> marked = bytes;
        marked.push_back(0xAB);
        MemoryRecordFile file;
        file.Load(marked);
        EXPECT_TRUE(terrain.Load(file.Get()));
        EXPECT_EQ(file.Get().GetPosition(), bytes.size());
    }
    // The writer's sample section in the newest version.
    static void LoadSample(Terrain& terrain) {
        LoadExpectingEnd(terrain, Velmora::Test::TerrainSectionBytes(Velmora::Test::SampleTerrainSection(), 39).Get());
    }
    static std::vector<std::string> Names(const ResourceRefList& list) {
        std::vector<std::string> names;
        for (const ResourceRef& ref : list) names.push_back(std::to_string(ref.iType) + ":" + ref.sName.GetText());
        return names;
    }
};

TEST_F(TerrainSectionTest, EveryVersionLoadsWithItsGates) {
    const struct {
        u8 iVersion;
        bool bTreeRead;
        u8 iChunkSize;
        u16 iAlbedo, iNormal;
        u32 iEmissive, iFlags;
    } cases[] = {
        {10, false, 32, 1024, 1024, 0x000000FFu, 0x110}, {11, false, 32, 1024, 1024, 0x000000FFu, 0x110},
        {12, true, 32, 1024, 1024, 0x000000FFu, 0x110},  {17, true, 32, 1024, 1024, 0x000000FFu, 0x130},
        {20, true, 32, 1024, 1024, 0x000000FFu, 0x130},  {21, true, 32, 1024, 1024, 0x000000FFu, 0x130},
        {31, true, 16, 1024, 1024, 0x01020304u, 0x020},  {38, true, 16, 512, 256, 0x01020304u, 0x020},
        {39, true, 16, 512, 256, 0x01020304u, 0x120},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(testing::Message() << "version " << int(c.iVersion));
        Velmora::Test::LogRecorder log;
        Terrain terrain;
        LoadExpectingEnd(terrain,
                         Velmora::Test::TerrainSectionBytes(Velmora::Test::SampleTerrainSection(), c.iVersion).Get());
        ASSERT_EQ(terrain.GetChunkCount(), 4u);
        // The box and grid come from the chunks, whatever the section stored.
        EXPECT_EQ(terrain.GetBoundingBox().min.x, -16.0f);
        EXPECT_EQ(terrain.GetBoundingBox().max.z, 48.0f);
        EXPECT_EQ(terrain.GetBoundingBox().max.y, 5.0f);
        EXPECT_EQ(terrain.GetGridWidth(), 2u);
        EXPECT_EQ(terrain.GetGridDepth(), 2u);
        EXPECT_EQ(terrain.GetChunkSize(), c.iChunkSize);
        EXPECT_EQ(terrain.GetChunkAlbedoMapSize(), c.iAlbedo);
        EXPECT_EQ(terrain.GetChunkNormalMapSize(), c.iNormal);
        EXPECT_EQ(terrain.GetChunkLightMapSize(), c.iVersion >= 38 ? 128u : 1024u);
        EXPECT_EQ(terrain.GetMaterialEmissive().iRGBA, c.iEmissive);
        EXPECT_EQ(terrain.GetMaterialAmbient().iRGBA, 0x11121314u);
        EXPECT_EQ(terrain.GetMaterialSpecular().iRGBA, 0x31323334u);
        EXPECT_EQ(terrain.GetFlags(), c.iFlags);
        // Chunks: position, samples and names as the version holds them.
        const TerrainChunk& chunk = terrain.GetChunkAt(3);
        EXPECT_EQ(chunk.GetObject()->GetTransform().ComputeGlobalTranslation().z, 32.0f);
        EXPECT_EQ(chunk.GetGeometryMap().GetElement(2, 2).fHeight, 5.0f);
        EXPECT_STREQ(chunk.GetLightTextureName().GetText(), c.iVersion >= 18 ? "Chunks/l3" : "");
        // Only the vegetation layers are kept, linked to the chunks they cover.
        EXPECT_EQ(terrain.GetMaterialLayerCount(), 0u);
        EXPECT_EQ(terrain.GetGeometryModifierCount(), 0u);
        EXPECT_EQ(terrain.GetRoadLayerCount(), 0u);
        ASSERT_EQ(terrain.GetVegetationLayerCount(), 1u);
        EXPECT_EQ(terrain.GetVegetationLayerAt(0).fGrassViewDistance, 40.0f);
        EXPECT_EQ(terrain.GetChunkAt(0).GetVegetationInfos().GetCount(), 0u);
        ASSERT_EQ(terrain.GetChunkAt(1).GetVegetationInfos().GetCount(), 1u);
        EXPECT_EQ(terrain.GetChunkAt(1).GetVegetationInfos().GetValueAt(0).anchors.GetCount(), 2u);
        EXPECT_EQ(terrain.GetChunkAt(3).GetVegetationInfos().GetKeyAt(0), 0u);
        // The tree: read from the record (its root names a map) or built over the grid.
        const TerrainChunkTree& tree = terrain.GetChunkTree();
        ASSERT_EQ(tree.GetNodeCount(), 5u);
        EXPECT_STREQ(tree.GetNodeAt(tree.GetRootAt(0)).sAlbedoMapName.GetText(), c.bTreeRead ? "Nodes/root_a" : "");
        ASSERT_FALSE(log.Get().empty());
        EXPECT_NE(log.Get().back().find("Terrain loaded (4 chunks, 5 nodes, 2 levels)"), std::string::npos);
        // Heights answer at once.
        float height = 0.0f;
        EXPECT_TRUE(terrain.GetHeight(48.0f, 48.0f, height));
        EXPECT_FLOAT_EQ(height, 5.0f);
    }
}

TEST_F(TerrainSectionTest, SaveKeepsWhatLoadKeepsAndDropsTheEditingData) {
    Terrain terrain;
    LoadSample(terrain);
    u32 index = 0;
    ASSERT_TRUE(terrain.AddMaterialLayer(index));
    ASSERT_TRUE(terrain.AddGeometryModifier(index));
    ASSERT_TRUE(terrain.AddGeometryModifierAffectedChunkAt(index, 2));
    ASSERT_TRUE(terrain.AddRoadLayer(index));
    terrain.SetFlags(0x160);
    const std::vector<u8> saved = Velmora::Test::SavedBytes(terrain);
    ASSERT_EQ(saved[0], 39);

    Terrain again;
    LoadExpectingEnd(again, saved);
    ASSERT_EQ(again.GetChunkCount(), 4u);
    EXPECT_EQ(again.GetFlags(), 0x160u);
    EXPECT_EQ(again.GetChunkSize(), 16u);
    EXPECT_EQ(again.GetChunkLightMapSize(), 128u);
    EXPECT_EQ(again.GetMaterialEmissive().iRGBA, 0x01020304u);
    EXPECT_EQ(again.GetMaterialLayerCount(), 0u);
    EXPECT_EQ(again.GetGeometryModifierCount(), 0u);
    EXPECT_EQ(again.GetRoadLayerCount(), 0u);
    EXPECT_EQ(again.GetVegetationLayerCount(), 1u);
    EXPECT_EQ(again.GetChunkAt(1).GetVegetationInfos().GetValueAt(0).anchors.GetCount(), 2u);
    EXPECT_STREQ(again.GetChunkAt(2).GetAlbedoTextureName().GetText(), "Chunks/a2");
    EXPECT_EQ(again.GetChunkTree().GetNodeCount(), 5u);
    EXPECT_STREQ(again.GetChunkTree().GetNodeAt(0).sAlbedoMapName.GetText(), "Nodes/root_a");
    // Flag 0x40 saved the maps without their interior normals.
    EXPECT_TRUE(again.GetChunkAt(0).GetGeometryMap().GetFlags() & TerrainGeometryMap::kFlagInteriorNormalsOmitted);
    // Saved again, it loads back alike (the border unification of each save may still move the
    // shared corners, so the bytes are not compared).
    Terrain third;
    LoadExpectingEnd(third, Velmora::Test::SavedBytes(again));
    EXPECT_EQ(third.GetChunkCount(), 4u);
    EXPECT_EQ(third.GetFlags(), 0x160u);
    EXPECT_EQ(third.GetChunkTree().GetNodeCount(), 5u);

    // No chunks still makes a section with its version and sections.
    Terrain empty;
    EXPECT_GT(Velmora::Test::SavedBytes(empty).size(), 1u);
}

TEST_F(TerrainSectionTest, CopyRebuildsEveryPartWithItsOwnObjects) {
    Terrain source;
    LoadSample(source);
    u32 index = 0;
    ASSERT_TRUE(source.AddMaterialLayer(index));
    source.SetMaterialLayerAlbedoMapNameAt(index, String("Rock"));
    ASSERT_TRUE(source.AddRoadLayer(index));
    ASSERT_TRUE(source.AddGeometryModifier(index));
    source.SetGeometryModifierAmountAt(index, 2.5f);
    ASSERT_TRUE(source.AddGeometryModifierAffectedChunkAt(index, 1));

    Terrain copy;
    copy.SetNodeScreenSizeThreshold(0.75f);
    ASSERT_TRUE(copy.AddVegetationLayer(index));
    ASSERT_TRUE(copy.AddVegetationLayer(index));
    ASSERT_TRUE(copy.Copy(&source));
    EXPECT_EQ(copy.GetChunkCount(), 4u);
    EXPECT_NE(copy.GetChunkAt(0).GetObject(), source.GetChunkAt(0).GetObject());
    EXPECT_EQ(copy.GetChunkAt(3).GetObject()->GetTransform().ComputeGlobalTranslation().x, 32.0f);
    EXPECT_EQ(copy.GetFlags(), source.GetFlags());
    EXPECT_EQ(copy.GetNodeScreenSizeThreshold(), 0.75f);
    EXPECT_EQ(copy.GetMaterialLayerCount(), 1u);
    EXPECT_STREQ(copy.GetMaterialLayerAt(0).sAlbedoMapName.GetText(), "Rock");
    EXPECT_EQ(copy.GetVegetationLayerCount(), 1u);
    EXPECT_EQ(copy.GetRoadLayerCount(), 1u);
    ASSERT_EQ(copy.GetGeometryModifierCount(), 1u);
    EXPECT_EQ(copy.GetGeometryModifierAt(0).fAmount, 2.5f);
    EXPECT_NE(copy.GetGeometryModifierAt(0).oAffectedChunks.GetMaskMap(1), nullptr);
    EXPECT_EQ(copy.GetChunkTree().GetNodeCount(), 5u);
    EXPECT_EQ(copy.GetChunkTree().GetTerrain(), &copy);
    // Every chunk was marked modified and the tree took the marks: the leaves rebuild their meshes.
    // Each chunk box takes the heights of its map.
    for (u32 i = 0; i < 4; ++i) {
        EXPECT_EQ(copy.GetChunkAt(i).GetFlags() & TerrainChunk::kFlagsModified, 0u);
        EXPECT_EQ(copy.GetChunkAt(i).GetBoundingBox().max.y, float(i) + 2.0f);
    }
    for (u32 n = 0; n < copy.GetChunkTree().GetNodeCount(); ++n)
        EXPECT_TRUE(copy.GetChunkTree().GetNodeAt(n).iFlags & TerrainChunkTree::kNodeFlagMeshNeeded);
    float height = 0.0f;
    EXPECT_TRUE(copy.GetHeight(-16.0f, -16.0f, height));
    EXPECT_EQ(height, 0.0f);
}

TEST_F(TerrainSectionTest, ReferenceSearchesListNamesOnceAndNeverAsModified) {
    Terrain terrain;
    LoadSample(terrain);
    u32 index = 0;
    ASSERT_TRUE(terrain.AddMaterialLayer(index));
    terrain.SetMaterialLayerAlbedoMapNameAt(index, String("Rock"));
    terrain.SetMaterialLayerNormalMapNameAt(index, String("Chunks/a0"));

    ResourceRefList all;
    ASSERT_TRUE(terrain.SearchReferencedResources(Resource::kTypeAll, all, false, false));
    // The root's loaded texture comes first; the leaves carry their chunks' names; a repeated name
    // comes once.
    const std::vector<std::string> expected = {
        "1:Nodes/root_a", "1:Chunks/a0", "1:Chunks/n0", "1:Chunks/l0", "1:Chunks/a2", "1:Chunks/n2", "1:Chunks/l2", "1:Chunks/a1",
        "1:Chunks/n1", "1:Chunks/l1", "1:Chunks/a3", "1:Chunks/n3", "1:Chunks/l3", "1:Rock"};
    EXPECT_EQ(Names(all), expected);
    EXPECT_FALSE(terrain.SearchReferencedResources(Resource::kTypeAll, all, false, false));

    ResourceRefList modified;
    EXPECT_FALSE(terrain.SearchReferencedResources(Resource::kTypeAll, modified, true, false));
    EXPECT_TRUE(modified.IsEmpty());
    ResourceRefList meshes;
    EXPECT_FALSE(terrain.SearchReferencedResources(Resource::kTypeMesh, meshes, false, false));
    // Without the editing data and with the node names unlisted: the root's loaded texture is left.
    terrain.SetFlags(terrain.GetFlags() | Terrain::kFlagNodeMapNamesUnlisted);
    ResourceRefList none;
    EXPECT_TRUE(terrain.SearchReferencedResources(Resource::kTypeTexture, none, false, true));
    EXPECT_EQ(Names(none), std::vector<std::string>{"1:Nodes/root_a"});

    // Object models: the model layers', once each.
    ObjectModel* model = Kernel::GetInstance()->GetObjectModelFactory()->CreateObjectModel(0);
    model->SetName(String("Tree"));
    ASSERT_TRUE(terrain.AddVegetationLayer(index));
    terrain.SetVegetationLayerTypeAt(index, TerrainVegetationLayer::kTypeObjectModel);
    terrain.SetVegetationLayerMeshModelAt(index, model);
    ASSERT_TRUE(terrain.AddVegetationLayer(index));
    terrain.SetVegetationLayerTypeAt(index, TerrainVegetationLayer::kTypeObjectModel);
    terrain.SetVegetationLayerMeshModelAt(index, model);
    model->Release();
    Array<ObjectModel*, 0> models;
    ASSERT_TRUE(terrain.SearchReferencedObjectModels(Object::kTypeAll, models));
    ASSERT_EQ(models.GetCount(), 1u);
    EXPECT_EQ(models[0], model);
    EXPECT_FALSE(terrain.SearchReferencedObjectModels(Object::kTypeAll, models));
}

}  // namespace
}  // namespace EngineCore
}  // namespace Velmora
