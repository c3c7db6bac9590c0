// Terrain layers: removal and swapping with the chunk tables re-keyed, the links between layers
// and chunks, the vegetation anchors, and the layer setters.
#include <gtest/gtest.h>

#include <cmath>
#include <memory>
#include <vector>

#include "EngineCore/HighLevel/Graphics/Textures/GFXTexture.h"
#include "EngineCore/HighLevel/Terrain/Terrain.h"
#include "EngineCore/Kernel/ResourceFactory.h"
#include "tests/support/KernelTestFixture.h"

namespace Velmora {
namespace EngineCore {
namespace {

// Checks that a terrain's layers and its chunks still agree about their links after layers are
// removed, swapped or set. A link has two sides: the chunk's table, keyed by layer index, and the
// layer's coverage, which lists chunk indices. The tests build a terrain with MakeTerrain, add
// influences and anchors, change the layers, then read both sides back through the small helpers.
// An influence has to come before an anchor, because the anchor is stored in the table entry that
// the influence creates.
class TerrainLayerManagementTest : public KernelTestFixture {
protected:
    void SetUp() override {
        KernelTestFixture::SetUp();
        pTerrain.reset(new Terrain);
    }
    void TearDown() override {
        // Reset by hand: left to the member's destructor, the terrain would outlive the base
        // TearDown.
        pTerrain.reset();
        KernelTestFixture::TearDown();
    }
    // Layers are numbered from 0 in the order added, so vegetation layer 0 gets density 0.0 and
    // layer 1 gets 1.0. A failed ASSERT leaves only this helper: the calling test is marked failed
    // but runs on with fewer items.
    void MakeTerrain(u32 chunks, u32 materialLayers, u32 vegetationLayers) {
        u32 index = 0;
        for (u32 i = 0; i < chunks; ++i) ASSERT_TRUE(pTerrain->AddChunk(index));
        for (u32 i = 0; i < materialLayers; ++i) ASSERT_TRUE(pTerrain->AddMaterialLayer(index));
        for (u32 i = 0; i < vegetationLayers; ++i) {
            ASSERT_TRUE(pTerrain->AddVegetationLayer(index));
            // Tells the layers apart after a swap.
            pTerrain->SetVegetationLayerGrassDensityAt(index, float(index));
        }
    }
    template <typename Table>
    static std::vector<u32> Keys(const Table& table) {
        // Keys come out in table order, so the tests that compare whole vectors check the order of
        // the entries as well as their values.
        std::vector<u32> keys;
        for (u32 i = 0; i < table.GetCount(); ++i) keys.push_back(table.GetKeyAt(i));
        return keys;
    }
    std::vector<u32> MaterialKeys(u32 chunk) const { return Keys(pTerrain->GetChunkAt(chunk).GetMaterialInfos()); }
    std::vector<u32> VegetationKeys(u32 chunk) const { return Keys(pTerrain->GetChunkAt(chunk).GetVegetationInfos()); }
    // The x positions of the chunk's anchors for the layer; empty without the entry.
    std::vector<float> AnchorXs(u32 chunk, u32 layer) const {
        const TerrainChunk::VegetationTable& table = pTerrain->GetChunkAt(chunk).GetVegetationInfos();
        std::vector<float> xs;
        u32 at;
        // The position starts unset and is read only after SearchIndex has returned true.
        if (!table.SearchIndex(layer, at)) return xs;
        for (const TerrainChunk::EntityAnchor& anchor : table.GetValueAt(at).anchors) xs.push_back(anchor.position.x);
        return xs;
    }
    // Only the x position, size factor and colour vary; the axes are the unit axes. Returns the
    // terrain's own result, so callers can also expect a refusal.
    bool AddAnchor(u32 chunk, u32 layer, float x, float sizeFactor = 1.0f, GFXColor color = GFXColor(0x11223344u)) {
        return pTerrain->AddChunkVegetationAnchor(chunk, layer, Vector3(x, 0.0f, 0.0f), Vector3(1.0f, 0.0f, 0.0f),
                                                  Vector3(0.0f, 1.0f, 0.0f), Vector3(0.0f, 0.0f, 1.0f), sizeFactor,
                                                  color);
    }
    static std::vector<u32> Chunks(const TerrainChunkCoverage& coverage) {
        return std::vector<u32>(coverage.GetChunks().begin(), coverage.GetChunks().end());
    }
    // Made and destroyed inside the running kernel, which owns the chunks' objects.
    std::unique_ptr<Terrain> pTerrain;
};

TEST_F(TerrainLayerManagementTest, RemovingAMaterialLayerMovesTheLaterKeysDown) {
    MakeTerrain(6, 3, 0);
    for (const u32 layer : {0u, 2u}) ASSERT_TRUE(pTerrain->AddChunkMaterialLayerInfluence(5, layer));
    ASSERT_TRUE(pTerrain->AddChunkMaterialLayerInfluence(1, 1));
    ASSERT_TRUE(pTerrain->AddChunkMaterialLayerInfluence(3, 0));
    pTerrain->SetMaterialLayerNameAt(2, "Rock");

    // Keys above the removed index drop by one and the entry for the index itself goes. Chunk 5
    // held {0, 2} and keeps {1}, chunk 1 goes from {1} to {0}, and chunk 3, linked only to layer
    // 0, ends empty.
    pTerrain->RemoveMaterialLayerAt(0);
    ASSERT_EQ(pTerrain->GetMaterialLayerCount(), 2u);
    EXPECT_EQ(MaterialKeys(5), std::vector<u32>{1});
    EXPECT_EQ(MaterialKeys(1), std::vector<u32>{0});
    EXPECT_TRUE(MaterialKeys(3).empty());
    EXPECT_STREQ(pTerrain->GetMaterialLayerAt(1).sName.GetText(), "Rock");
    // The coverage travels with the layer from index 2 to 1, while the chunk index 5 inside it
    // stays as it was.
    EXPECT_EQ(Chunks(pTerrain->GetMaterialLayerAt(1).oCoverage), std::vector<u32>{5});

    // Two layers are left, so index 2 is now one past the end and the call must do nothing.
    pTerrain->RemoveMaterialLayerAt(2);
    EXPECT_EQ(pTerrain->GetMaterialLayerCount(), 2u);
    pTerrain->RemoveAllMaterialLayers();
    EXPECT_EQ(pTerrain->GetMaterialLayerCount(), 0u);
    for (u32 chunk = 0; chunk < 6; ++chunk) EXPECT_TRUE(MaterialKeys(chunk).empty()) << chunk;
}

TEST_F(TerrainLayerManagementTest, RemovingAVegetationLayerKeepsTheLaterAnchors) {
    MakeTerrain(3, 0, 2);
    ASSERT_TRUE(pTerrain->AddChunkVegetationLayerInfluence(0, 0));
    ASSERT_TRUE(pTerrain->AddChunkVegetationLayerInfluence(2, 1));
    ASSERT_TRUE(AddAnchor(0, 0, 7.0f));
    ASSERT_TRUE(AddAnchor(2, 1, 1.0f));
    ASSERT_TRUE(AddAnchor(2, 1, 2.0f));

    pTerrain->RemoveVegetationLayerAt(0);
    ASSERT_EQ(pTerrain->GetVegetationLayerCount(), 1u);
    // Density 1.0 is the mark MakeTerrain gave to layer 1, which shows that the later layer
    // survived and moved to index 0.
    EXPECT_EQ(pTerrain->GetVegetationLayerAt(0).fGrassDensity, 1.0f);
    EXPECT_EQ(VegetationKeys(2), std::vector<u32>{0});
    EXPECT_EQ(AnchorXs(2, 0), (std::vector<float>{1.0f, 2.0f}));
    EXPECT_TRUE(VegetationKeys(0).empty());
}

TEST_F(TerrainLayerManagementTest, SwappingVegetationLayersMovesTheAnchorsWithThem) {
    MakeTerrain(2, 0, 2);
    // Chunk 0 has anchors only under layer 0, chunk 1 under both.
    ASSERT_TRUE(pTerrain->AddChunkVegetationLayerInfluence(0, 0));
    ASSERT_TRUE(AddAnchor(0, 0, 3.0f));
    for (const u32 layer : {0u, 1u}) {
        ASSERT_TRUE(pTerrain->AddChunkVegetationLayerInfluence(1, layer));
        ASSERT_TRUE(AddAnchor(1, layer, 10.0f + float(layer)));
    }
    // Gives layer 0 some instance storage, so that the capacity check after the swap has something
    // to see released.
    pTerrain->GetVegetationLayerAt(0).aInstances.AddEmpty(3, true);

    // Chunk 0 has an entry on one side only, so its key must change from 0 to 1. Chunk 1 has both,
    // so its keys stay {0, 1} and the anchor lists change places: 11 under key 0, 10 under key 1.
    pTerrain->SwapVegetationLayers(0, 1);
    EXPECT_EQ(pTerrain->GetVegetationLayerAt(0).fGrassDensity, 1.0f);
    EXPECT_EQ(pTerrain->GetVegetationLayerAt(1).fGrassDensity, 0.0f);
    EXPECT_EQ(Chunks(pTerrain->GetVegetationLayerAt(1).oCoverage), (std::vector<u32>{0, 1}));
    EXPECT_EQ(VegetationKeys(0), std::vector<u32>{1});
    EXPECT_EQ(AnchorXs(0, 1), std::vector<float>{3.0f});
    EXPECT_EQ(AnchorXs(1, 0), std::vector<float>{11.0f});
    EXPECT_EQ(AnchorXs(1, 1), std::vector<float>{10.0f});
    // Index 1 now holds the layer that was given instances. Zero capacity, not merely a zero
    // count, shows that the storage itself is gone.
    EXPECT_EQ(pTerrain->GetVegetationLayerAt(1).aInstances.GetCapacity(), 0u);

    // Back again, then with itself and out of range: nothing moves.
    pTerrain->SwapVegetationLayers(1, 0);
    pTerrain->SwapVegetationLayers(1, 1);
    pTerrain->SwapVegetationLayers(0, 2);
    EXPECT_EQ(pTerrain->GetVegetationLayerAt(0).fGrassDensity, 0.0f);
    EXPECT_EQ(VegetationKeys(0), std::vector<u32>{0});
    EXPECT_EQ(AnchorXs(1, 0), std::vector<float>{10.0f});
}

TEST_F(TerrainLayerManagementTest, SwappingMaterialLayersKeepsEveryLinkWhole) {
    MakeTerrain(3, 2, 0);
    ASSERT_TRUE(pTerrain->AddChunkMaterialLayerInfluence(0, 0));
    ASSERT_TRUE(pTerrain->AddChunkMaterialLayerInfluence(1, 0));
    ASSERT_TRUE(pTerrain->AddChunkMaterialLayerInfluence(1, 1));
    ASSERT_TRUE(pTerrain->AddChunkMaterialLayerInfluence(2, 1));
    pTerrain->SetMaterialLayerNameAt(0, "Grass");

    // Chunk 0 goes from {0} to {1} and chunk 2 from {1} to {0}. Chunk 1 is linked to both layers,
    // so its key set looks the same before and after.
    pTerrain->SwapMaterialLayers(0, 1);
    EXPECT_STREQ(pTerrain->GetMaterialLayerAt(1).sName.GetText(), "Grass");
    EXPECT_EQ(MaterialKeys(0), std::vector<u32>{1});
    EXPECT_EQ(MaterialKeys(1), (std::vector<u32>{0, 1}));
    EXPECT_EQ(MaterialKeys(2), std::vector<u32>{0});
    // Removing the moved layer finds its chunks by their keys.
    pTerrain->RemoveMaterialLayerAt(1);
    EXPECT_TRUE(MaterialKeys(0).empty());
    // Key 0 lies below the removed index 1, so it is not shifted.
    EXPECT_EQ(MaterialKeys(1), std::vector<u32>{0});
    EXPECT_EQ(MaterialKeys(2), std::vector<u32>{0});
}

TEST_F(TerrainLayerManagementTest, AnInfluenceIsAddedOnceAndRemovedFromBothSides) {
    MakeTerrain(2, 1, 1);
    EXPECT_TRUE(pTerrain->AddChunkMaterialLayerInfluence(1, 0));
    EXPECT_FALSE(pTerrain->AddChunkMaterialLayerInfluence(1, 0));
    // A reference, not a copy, so the checks after the removal see the layer's current coverage.
    const TerrainChunkCoverage& material = pTerrain->GetMaterialLayerAt(0).oCoverage;
    EXPECT_EQ(Chunks(material), std::vector<u32>{1});
    EXPECT_EQ(material.GetMaskMaps().GetCount(), 1u);
    // GetMaskMap takes the chunk index, not a position: the single map is fetched with 1. A new
    // link starts with a map of size 0.
    EXPECT_EQ(material.GetMaskMap(1)->GetSize(), 0);
    pTerrain->RemoveChunkMaterialLayerInfluence(1, 0);
    EXPECT_TRUE(MaterialKeys(1).empty());
    EXPECT_TRUE(Chunks(material).empty());
    EXPECT_EQ(material.GetMaskMaps().GetCount(), 0u);

    EXPECT_TRUE(pTerrain->AddChunkVegetationLayerInfluence(0, 0));
    EXPECT_FALSE(pTerrain->AddChunkVegetationLayerInfluence(0, 0));
    EXPECT_TRUE(AddAnchor(0, 0, 1.0f));
    // Clearing empties the anchor list but keeps the entry, so key 0 remains until the influence
    // itself is removed.
    pTerrain->ClearChunkVegetationAnchorList(0, 0);
    EXPECT_TRUE(AnchorXs(0, 0).empty());
    EXPECT_EQ(VegetationKeys(0), std::vector<u32>{0});
    pTerrain->RemoveChunkVegetationLayerInfluence(0, 0);
    EXPECT_TRUE(VegetationKeys(0).empty());
    EXPECT_TRUE(Chunks(pTerrain->GetVegetationLayerAt(0).oCoverage).empty());
}

TEST_F(TerrainLayerManagementTest, AnchorKeepsItsAxesAndColourWithTheSizeFactorAsAlpha) {
    MakeTerrain(1, 0, 1);
    ASSERT_TRUE(pTerrain->AddChunkVegetationLayerInfluence(0, 0));
    // The factor is clamped to 0..1, scaled by 255 and cut to a whole number: 0.5 gives 127.5,
    // stored as 127. Not-a-number must end as 0.
    const struct {
        float fFactor;
        u8 iAlpha;
    } cases[] = {{0.5f, 127}, {2.0f, 255}, {-1.0f, 0}, {1.0f, 255}, {0.0f, 0}, {std::nanf(""), 0}};
    for (const auto& c : cases) ASSERT_TRUE(AddAnchor(0, 0, c.fFactor, c.fFactor));
    // Refers to the array itself, not to an element, so it can still be used for index 6 after
    // another anchor is added.
    const TerrainChunk::AnchorArray& anchors = pTerrain->GetChunkAt(0).GetVegetationInfos().GetValueAt(0).anchors;
    ASSERT_EQ(anchors.GetCount(), 6u);
    for (u32 i = 0; i < 6; ++i) {
        SCOPED_TRACE(cases[i].fFactor);
        // Alpha is the lowest byte: the 0x44 passed in is replaced and the other three bytes stay.
        EXPECT_EQ(anchors[i].color.iRGBA, 0x11223300u | cases[i].iAlpha);
    }

    ASSERT_TRUE(pTerrain->AddChunkVegetationAnchor(0, 0, Vector3(1.0f, 2.0f, 3.0f), Vector3(0.5f, -0.5f, 2.0f),
                                                   Vector3(0.0f, 1.0f, 0.0f), Vector3(0.0f, 0.0f, -1.0f), 1.0f,
                                                   GFXColor(0xFFFFFFFFu)));
    const TerrainChunk::EntityAnchor& anchor = anchors[6];
    EXPECT_EQ(anchor.position.z, 3.0f);
    // Axis components are scaled by 127 and cut towards zero: 0.5 gives 63.5, stored as 63, and
    // -0.5 gives -63, not -64. The 2.0 is clamped to 127, and -1.0 becomes -127.
    EXPECT_EQ(anchor.axisX[0], 63);
    EXPECT_EQ(anchor.axisX[1], -63);
    EXPECT_EQ(anchor.axisX[2], 127);
    EXPECT_EQ(anchor.axisY[1], 127);
    EXPECT_EQ(anchor.axisZ[2], -127);
}

TEST_F(TerrainLayerManagementTest, LayerSettersStoreTheirValues) {
    MakeTerrain(0, 1, 1);
    pTerrain->SetMaterialLayerUseTerrainUVSpaceAt(0, true);
    pTerrain->SetMaterialLayerDisappearUnderRoadsAt(0, true);
    pTerrain->SetMaterialLayerUseTerrainUVSpaceAt(0, false);
    // Comparing the whole flag word shows that clearing the UV flag left the road flag set and no
    // other bit behind.
    EXPECT_EQ(pTerrain->GetMaterialLayerAt(0).iFlags, TerrainMaterialLayer::kFlagDisappearUnderRoads);
    pTerrain->SetMaterialLayerHeightRangeAt(0, 1.0f, 2.0f, 3.0f, 4.0f);
    EXPECT_EQ(pTerrain->GetMaterialLayerAt(0).aHeightRange[3], 4.0f);
    pTerrain->SetVegetationLayerGrassWindSpeedAt(0, 7.5f);
    EXPECT_EQ(pTerrain->GetVegetationLayerAt(0).fGrassWindSpeed, 7.5f);
    pTerrain->SetVegetationLayerGrassTextureFilteringModeAt(0, 3);
    EXPECT_EQ(pTerrain->GetVegetationLayerAt(0).iGrassTextureFilteringMode, 3);

    // The layer holds one reference on its grass texture, once however often it is set.
    GFXTexture* texture = static_cast<GFXTexture*>(
        Kernel::GetInstance()->GetResourceFactory()->CreateTemporaryResource(Resource::kTypeTexture));
    ASSERT_NE(texture, nullptr);
    pTerrain->SetVegetationLayerGrassTextureAt(0, texture);
    pTerrain->SetVegetationLayerGrassTextureAt(0, texture);
    // One reference belongs to this test from the creation, the other to the layer.
    EXPECT_EQ(texture->GetRefCount(), 2u);
    pTerrain->SetVegetationLayerGrassTextureAt(0, nullptr);
    EXPECT_EQ(texture->GetRefCount(), 1u);
    pTerrain->SetVegetationLayerGrassTextureAt(0, texture);
    // The layer is removed while it holds the texture, so the count falls back to 1 only if
    // removal gives up the layer's reference.
    pTerrain->RemoveVegetationLayerAt(0);
    EXPECT_EQ(texture->GetRefCount(), 1u);
    texture->Release();
}

TEST_F(TerrainLayerManagementTest, IndicesOutOfRangeChangeNothing) {
    MakeTerrain(2, 1, 1);
    // One real link, so the checks at the end can tell that the bad calls left it alone.
    ASSERT_TRUE(pTerrain->AddChunkVegetationLayerInfluence(0, 0));
    // With two chunks, 2 is the first chunk index out of range; for the single layer of each kind
    // it is also out of range.
    for (const u32 bad : {2u, 1000u, kInvalidIndex}) {
        SCOPED_TRACE(bad);
        EXPECT_FALSE(pTerrain->AddChunkMaterialLayerInfluence(bad, 0));
        EXPECT_FALSE(pTerrain->AddChunkMaterialLayerInfluence(0, bad));
        EXPECT_FALSE(pTerrain->AddChunkVegetationLayerInfluence(bad, 0));
        // Chunk 1 is valid and not yet linked, so only the bad layer index can cause the refusal.
        EXPECT_FALSE(pTerrain->AddChunkVegetationLayerInfluence(1, bad));
        EXPECT_FALSE(AddAnchor(bad, 0, 1.0f));
        EXPECT_FALSE(AddAnchor(0, bad, 1.0f));
        // A chunk the layer does not influence has no entry for anchors.
        EXPECT_FALSE(AddAnchor(1, 0, 1.0f));
        pTerrain->RemoveChunkMaterialLayerInfluence(0, bad);
        pTerrain->RemoveChunkVegetationLayerInfluence(bad, 0);
        pTerrain->ClearChunkVegetationAnchorList(bad, 0);
        pTerrain->RemoveMaterialLayerAt(bad);
        pTerrain->RemoveVegetationLayerAt(bad);
        pTerrain->SwapMaterialLayers(0, bad);
        pTerrain->SetMaterialLayerNameAt(bad, "x");
        pTerrain->SetMaterialLayerSlopeRangeAt(bad, 1.0f, 1.0f, 1.0f, 1.0f);
        pTerrain->SetVegetationLayerGrassDensityAt(bad, 9.0f);
        pTerrain->SetVegetationLayerGrassTextureAt(bad, nullptr);
    }
    EXPECT_EQ(pTerrain->GetMaterialLayerCount(), 1u);
    EXPECT_EQ(pTerrain->GetVegetationLayerCount(), 1u);
    // Still the 0.0 from MakeTerrain; the 9.0 sent to the bad indices reached no existing layer.
    EXPECT_EQ(pTerrain->GetVegetationLayerAt(0).fGrassDensity, 0.0f);
    EXPECT_EQ(VegetationKeys(0), std::vector<u32>{0});
    EXPECT_EQ(Chunks(pTerrain->GetVegetationLayerAt(0).oCoverage), std::vector<u32>{0});
    EXPECT_TRUE(MaterialKeys(0).empty());
}

}  // namespace
}  // namespace EngineCore
}  // namespace Velmora
