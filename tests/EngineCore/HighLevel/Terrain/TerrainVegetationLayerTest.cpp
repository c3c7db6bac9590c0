// Terrain vegetation layers: the record by section version, the resource name by type, the round
// trip of the newest record with the settings that are not stored, damaged records, Copy, and the
// grass texture and object model found by name in a pack.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "EngineCore/HighLevel/Object/Object.h"
#include "EngineCore/HighLevel/Object/ObjectModel.h"
#include "EngineCore/HighLevel/Object/ObjectModelFactory.h"
#include "EngineCore/HighLevel/Terrain/TerrainVegetationLayer.h"
#include "EngineCore/LowLevel/Core/Files/FileManager.h"
#include "EngineCore/LowLevel/Core/Files/PakFile.h"
#include "tests/EngineCore/HighLevel/Graphics/Textures/GFXTextureFixture.h"
#include "tests/support/ExternalTool.h"
#include "tests/support/KernelTestFixture.h"
#include "tests/support/RecordBytes.h"
#include "tests/support/TemporaryFolder.h"
#include "tests/support/TerrainRecordWriter.h"
#include "tests/support/TestPacks.h"

namespace Velmora {
namespace EngineCore {
namespace {

using Velmora::Test::CoveredChunkRecord;
using Velmora::Test::LoadRecordExpectingEnd;
using Velmora::Test::MemoryRecordFile;
using Velmora::Test::VegetationLayerRecord;

// Fills a vegetation record of the requested type with values that mostly differ from a layer's
// defaults, so a field that was not read shows up in the comparisons. The tests turn the record
// into bytes for a section version, load them into a layer and compare the fields, or save the
// layer and compare the bytes. Cut and repeated data check that reading stays in step with the
// record. The pack tests add a resource name, which the layer resolves while loading, so the pack
// and the current pack name must be set up before that.
VegetationLayerRecord SampleVegetation(u8 type) {
    VegetationLayerRecord r;
    r.iType = type;
    r.iFlags = 0x42;
    r.iColor = 0x30A040FFu;
    r.aSize[0] = 0.5f;
    r.aSize[1] = 1.25f;
    r.fViewDistance = 80.0f;
    r.fAlphaRef = 0.4f;
    r.fDensity = 0.9f;
    const float slope[4] = {0.2f, 0.8f, 0.1f, 0.15f}, height[4] = {5.0f, 90.0f, 2.0f, 3.0f};
    for (int i = 0; i < 4; ++i) {
        r.aSlopeRange[i] = slope[i];
        r.aHeightRange[i] = height[i];
    }
    r.fSlopeInfluence = 0.6f;
    r.fWindAmplitude = 0.05f;
    r.fWindSpeed = 3.0f;
    r.fAlbedoMapMix = 0.25f;
    r.fLightMapMix = 0.75f;
    r.fScaleRandomFactor = 0.3f;
    r.aChunks = {{12, 1, {128}}, {3, 0, {}}};
    r.sText = "meadow";
    return r;
}

class TerrainVegetationLayerTest : public KernelTestFixture {};

// Each version's record: what it lacks keeps the defaults. A type-2 layer has no resource name,
// types 0 and 1 an empty one, which loads no resource.
TEST_F(TerrainVegetationLayerTest, RecordsBySectionVersion) {
    // The writer's own defaults stand in for the slope and height ranges a version lacks, so they
    // have to agree with the defaults of the layer class.
    const VegetationLayerRecord defaults;
    for (const u8 type : {u8(0), u8(1), u8(2)}) {
        const VegetationLayerRecord r = SampleVegetation(type);
        // Holds each version at which an expectation below changes (2, 3, 20, 21, 27, 29, 33, 36
        // and 37), with 1 before them and 39 after. A new gate in the loader needs its version
        // added here.
        for (const u8 v : {u8(1), u8(2), u8(3), u8(20), u8(21), u8(27), u8(29), u8(33), u8(36), u8(37), u8(39)}) {
            SCOPED_TRACE(testing::Message() << "type " << int(type) << ", version " << int(v));
            TerrainVegetationLayer layer;
            LoadRecordExpectingEnd(layer, Velmora::Test::VegetationLayerRecordBytes(r, v).Get(), v);
            EXPECT_EQ(layer.iType, type);
            EXPECT_EQ(layer.iFlags, 0x42);
            EXPECT_EQ(layer.oGrassColor.iRGBA, 0x30A040FFu);
            EXPECT_EQ(layer.vGrassSize, Vector2(0.5f, 1.25f));
            EXPECT_EQ(layer.fGrassViewDistance, 80.0f);
            EXPECT_EQ(layer.fGrassAlphaRef, 0.4f);
            EXPECT_EQ(layer.fGrassDensity, 0.9f);
            for (int i = 0; i < 4; ++i) {
                // The slope range arrived in two halves: entries 0 and 1 with version 2, entries 2
                // and 3 with version 21. Version 20 therefore gives 0.2 and 0.8 from the record,
                // followed by two defaults.
                const bool slope = i < 2 ? v >= 2 : v >= 21;
                EXPECT_EQ(layer.aGrassSlopeRange[i], slope ? r.aSlopeRange[i] : defaults.aSlopeRange[i]);
                EXPECT_EQ(layer.aGrassHeightRange[i], v >= 29 ? r.aHeightRange[i] : defaults.aHeightRange[i]);
            }
            EXPECT_EQ(layer.fGrassSlopeInfluence, v >= 37 ? 0.6f : 1.0f);
            EXPECT_EQ(layer.fGrassWindAmplitude, v >= 3 ? 0.05f : 0.2f);
            EXPECT_EQ(layer.fGrassWindSpeed, v >= 3 ? 3.0f : 1.0f);
            EXPECT_EQ(layer.fGrassAlbedoMapMix, v >= 20 ? 0.25f : 0.0f);
            EXPECT_EQ(layer.fGrassLightMapMix, v >= 20 ? 0.75f : 0.0f);
            EXPECT_EQ(layer.fScaleRandomFactor, v >= 33 ? 0.3f : 0.7f);
            ASSERT_EQ(layer.oCoverage.GetChunks().GetCount(), 2u);
            EXPECT_EQ(layer.oCoverage.GetChunks()[0], 12u);
            // Before version 27 a covered chunk is stored without mask values. Its mask map must
            // still exist, with size 0, as it is used here without a null check.
            EXPECT_EQ(layer.oCoverage.GetMaskMap(12)->GetSize(), v >= 27 ? 1 : 0);
            EXPECT_STREQ(layer.sText.GetText(), v >= 36 ? "meadow" : "");
            EXPECT_EQ(layer.GetGrassTexture(), nullptr);
            EXPECT_EQ(layer.GetMeshModel(), nullptr);
        }
    }
}

// Save writes the newest record field by field; after a round trip the filtering mode and the
// maximum of visible instances are back at their defaults; Copy gives the same record.
TEST_F(TerrainVegetationLayerTest, SaveLoadAndCopy) {
    // Type 7 lies outside the types 0 to 2 of the version test. It must be written back unchanged,
    // not replaced by a known type.
    for (const u8 type : {u8(0), u8(1), u8(7)}) {
        SCOPED_TRACE(int(type));
        const VegetationLayerRecord r = SampleVegetation(type);
        TerrainVegetationLayer layer;
        LoadRecordExpectingEnd(layer, Velmora::Test::VegetationLayerRecordBytes(r, 39).Get(), 39);
        // Neither 2 nor 10 is the default, so finding 1 and 1000000 after the round trip proves
        // that the values were not stored.
        layer.iGrassTextureFilteringMode = 2;
        layer.iMaxVisibleInstances = 10;
        const std::vector<u8> saved = Velmora::Test::SavedBytes(layer);
        EXPECT_EQ(saved, Velmora::Test::VegetationLayerRecordBytes(r, 39).Get());
        TerrainVegetationLayer loaded;
        LoadRecordExpectingEnd(loaded, saved, 39);
        EXPECT_EQ(loaded.iGrassTextureFilteringMode, 1);
        EXPECT_EQ(loaded.iMaxVisibleInstances, 1000000u);
        TerrainVegetationLayer copy;
        ASSERT_TRUE(copy.Copy(layer));
        // Copy does not carry these two settings over either: code that copies a layer has to set
        // them again afterwards.
        EXPECT_EQ(copy.iGrassTextureFilteringMode, 1);
        EXPECT_EQ(copy.iMaxVisibleInstances, 1000000u);
        EXPECT_EQ(Velmora::Test::SavedBytes(copy), saved);
    }
}

// A repeated chunk is kept once, its second mask map read and dropped; cut records stay inside
// the data.
TEST_F(TerrainVegetationLayerTest, DamagedRecords) {
    VegetationLayerRecord r = SampleVegetation(2);
    // Chunk 12 is already in the sample with a 1x1 mask of 128. The four bytes of this 2x2 mask
    // must still be consumed, or chunk 40 after it would be read from the wrong place.
    r.aChunks.push_back(CoveredChunkRecord{12, 2, {1, 2, 3, 4}});
    r.aChunks.push_back(CoveredChunkRecord{40, 0, {}});
    TerrainVegetationLayer layer;
    LoadRecordExpectingEnd(layer, Velmora::Test::VegetationLayerRecordBytes(r, 39).Get(), 39);
    // Four chunk records leave three chunks, 12, 3 and 40 in that order, so index 2 is chunk 40.
    // The mask value 128 shows that the first mask of chunk 12 won over the one starting with 1.
    ASSERT_EQ(layer.oCoverage.GetChunks().GetCount(), 3u);
    EXPECT_EQ(layer.oCoverage.GetChunks()[2], 40u);
    EXPECT_EQ(layer.oCoverage.GetMaskMap(12)->GetValue(0, 0), 128);
    EXPECT_STREQ(layer.sText.GetText(), "meadow");

    // Type 1 is used because its record also has a resource name, so some cuts fall inside that
    // field as well.
    const std::vector<u8> whole = Velmora::Test::VegetationLayerRecordBytes(SampleVegetation(1), 39).Get();
    for (size_t cut = 0; cut < whole.size(); ++cut) {
        SCOPED_TRACE(cut);
        MemoryRecordFile file;
        file.Load(std::vector<u8>(whole.begin(), whole.begin() + cut));
        TerrainVegetationLayer cutLayer;
        EXPECT_TRUE(cutLayer.Load(file.Get(), 39));
        EXPECT_LE(file.Get().GetPosition(), cut);
    }
}

// A grass picture made by ImageMagick and a model saved by the engine, in a pack: the layers of
// either type find them by name below the current pack, and a copy holds its own reference.
class TerrainVegetationLayerPackTest : public GFXTextureTestBase {
protected:
    // The work path is set after the base setup and before the device starts. It points to this
    // fixture's own folder and ends in a slash.
    void SetUp() override {
        GFXTextureTestBase::SetUp();
        Kernel::GetInstance()->SetWorkPath(String((oFolder.GetPath() + "/").c_str()));
        ASSERT_TRUE(StartDevice(true));
    }
    void TearDown() override {
        // Undoes the PushPackName of the test body, so the current pack name does not leak into
        // later tests.
        Kernel::GetInstance()->PopPackName();
        GFXTextureTestBase::TearDown();
        Kernel::GetInstance()->SetWorkPath(String(""));
    }
    Velmora::Test::TemporaryFolder oFolder;
};

TEST_F(TerrainVegetationLayerPackTest, ResourcesFoundByNameInAPack) {
    std::vector<u8> tga;
    // The picture comes from an external program that writes the TGA to its standard output; the
    // test fails here if that program cannot run.
    ASSERT_TRUE(Velmora::Test::RunTool("convert -size 8x4 xc:green tga:-", std::vector<u8>(), tga));
    ObjectModelFactory* models = Kernel::GetInstance()->GetObjectModelFactory();
    ObjectModel* bush = models->CreateObjectModel(Object::kTypeDummy);
    ASSERT_NE(bush, nullptr);
    MemoryRecordFile modelFile;
    ASSERT_TRUE(bush->Save(modelFile.Get()));
    // Once saved to memory the model is released, so the one found later has to come from the
    // pack, and the factory count at the end can reach zero.
    bush->Release();
    const std::vector<u8> mdo = modelFile.Contents();
    // The folder and extension are not part of a resource's name: the texture entry is found as
    // "Meadow/Grass" and the model entry as "Meadow/Bush".
    const std::string path = oFolder.WriteFile(
        "meadow.ypk",
        Velmora::Test::MakePack(Tools::PackWriter::Options(),
                                {{"Meadow/Resources/Textures/Grass.tga", std::string(tga.begin(), tga.end())},
                                 {"Meadow/Models/Bush.mdo", std::string(mdo.begin(), mdo.end())}}));
    PakFile* pak = nullptr;
    ASSERT_TRUE(Alloc(pak, true, "TerrainVegetationLayerPackTest", __LINE__, 0));
    ASSERT_TRUE(pak->LoadPakFile(String(path.c_str()), false, nullptr, String(), 0, false));
    pak->SetUsePakSystem(true);
    Kernel::GetInstance()->GetFileManager()->AddPakFile(pak);
    // The records hold only "Grass" and "Bush"; this prefix completes them. It must be pushed
    // before the layers load, because the lookup happens during the load.
    Kernel::GetInstance()->PushPackName(String("Meadow/"));

    VegetationLayerRecord grass = SampleVegetation(0), model = SampleVegetation(1);
    grass.sResource = "Grass";
    model.sResource = "Bush";
    {
        // Layers and copies live in this inner block so that their destructors run before the
        // factory is counted below.
        TerrainVegetationLayer grassLayer, modelLayer;
        LoadRecordExpectingEnd(grassLayer, Velmora::Test::VegetationLayerRecordBytes(grass, 39).Get(), 39);
        LoadRecordExpectingEnd(modelLayer, Velmora::Test::VegetationLayerRecordBytes(model, 39).Get(), 39);
        ASSERT_NE(grassLayer.GetGrassTexture(), nullptr);
        EXPECT_STREQ(grassLayer.GetGrassTexture()->GetName().GetText(), "Meadow/Grass");
        EXPECT_EQ(grassLayer.GetMeshModel(), nullptr);
        ASSERT_NE(modelLayer.GetMeshModel(), nullptr);
        EXPECT_STREQ(modelLayer.GetMeshModel()->GetName().GetText(), "Meadow/Bush");
        EXPECT_EQ(modelLayer.GetGrassTexture(), nullptr);

        TerrainVegetationLayer grassCopy, modelCopy;
        ASSERT_TRUE(grassCopy.Copy(grassLayer));
        ASSERT_TRUE(modelCopy.Copy(modelLayer));
        EXPECT_EQ(grassCopy.GetGrassTexture(), grassLayer.GetGrassTexture());
        EXPECT_EQ(modelCopy.GetMeshModel(), modelLayer.GetMeshModel());
        // One reference belongs to modelLayer and one to modelCopy, both pointing to the same
        // model. A copy that took no reference would show 1 here and leave its pointer dangling
        // once the source layer is gone.
        EXPECT_EQ(modelLayer.GetMeshModel()->GetRefCount(), 2u);
    }
    // Reaches zero only if both layers gave back their references when the block ended; a layer
    // that kept one would leave the model registered.
    EXPECT_EQ(models->GetObjectModelCount(), 0u);
}

}  // namespace
}  // namespace EngineCore
}  // namespace Velmora
