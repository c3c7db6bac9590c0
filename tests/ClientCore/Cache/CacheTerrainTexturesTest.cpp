// A terrain whose node textures come from its data address: the client's cache manager, linked to
// the kernel as the client links it, downloads them from python3's file server on 127.0.0.1 (DDS
// pictures made by ImageMagick) one at a time, and the tree loads what arrived.
#include <gtest/gtest.h>

#include <memory>
#include <string>
#include <vector>

#include "ClientCore/Cache/CacheManager.h"
#include "EngineCore/HighLevel/Graphics/Textures/GFXTexture.h"
#include "EngineCore/HighLevel/Terrain/Terrain.h"
#include "EngineCore/LowLevel/Graphics/GFXDevice/GFXDevice.h"
#include "tests/ClientCore/Cache/CacheTestFixture.h"
#include "tests/support/ExternalTool.h"
#include "tests/support/ScriptedServer.h"
#include "tests/support/TerrainGrid.h"

using namespace Velmora::EngineCore;
using namespace Velmora::Test;

namespace {

class CacheTerrainTexturesTest : public CacheTestFixture {
protected:
    void SetUp() override {
        CacheTestFixture::SetUp();
        ASSERT_TRUE(Kernel::GetInstance()->GetGFXDevice()->Init(0, 0, 16, 16, false, true, 0, false, nullptr, false,
                                                                false, false, true));
        std::vector<unsigned char> dds;
        ASSERT_TRUE(RunTool("convert -size 4x4 xc:orange -define dds:compression=none -define dds:mipmaps=0 dds:-",
                            std::vector<unsigned char>(), dds));
        oServed.WriteFile("Resources/Textures/rock.dds", std::string(dds.begin(), dds.end()));
        pServer.reset(new ScriptedServer("file_server.py", {oServed.GetPath()}, oRecords));
        ASSERT_NE(pServer->GetPort(), 0);
        pTerrain = new Terrain();
        BuildTerrainGrid(*pTerrain, 2, 2);
        ASSERT_TRUE(pTerrain->GetChunkTree().Build(pTerrain));
        pTerrain->SetDatasURL(String(("http://127.0.0.1:" + std::to_string(pServer->GetPort()) + "/").c_str()));
    }
    void TearDown() override {
        delete pTerrain;
        pServer.reset();
        CacheTestFixture::TearDown();
    }
    TerrainChunkTree& Tree() { return pTerrain->GetChunkTree(); }
    std::string Requests() const { return TemporaryFolder::ReadFile(oRecords / "record.log"); }

    TemporaryFolder oServed;
    TemporaryFolder oRecords;
    std::unique_ptr<ScriptedServer> pServer;
    Terrain* pTerrain = nullptr;
};

TEST_F(CacheTerrainTexturesTest, ALeafDownloadsItsMapsOneAtATime) {
    // Leaf 1 of the one root: albedo on the server, normal map missing there.
    TerrainChunkTree& tree = Tree();
    tree.SetNodeAlbedoMapNameAt(1, String("rock"));
    tree.SetNodeNormalMapNameAt(1, String("gone"));
    ASSERT_TRUE(RunFramesUntil([&] { return tree.LoadNodeTextures(1); }));
    const TerrainChunkTree::Node& leaf = tree.GetNodeAt(1);
    ASSERT_NE(leaf.aTextures[TerrainChunkTree::kMapAlbedo], nullptr);
    EXPECT_STREQ(leaf.aTextures[TerrainChunkTree::kMapAlbedo]->GetName().GetText(), "rock");
    // Read from the downloaded file, not an empty stand-in.
    EXPECT_EQ(leaf.aTextures[TerrainChunkTree::kMapAlbedo]->GetWidth(), 4u);
    EXPECT_EQ(tree.GetTextureCacheCount(), 1u);
    // The albedo map alone was asked for while it was pending.
    EXPECT_EQ(Requests(), "GET /Resources/Textures/rock.dds\n");

    // The server has no normal map: the download fails, the map fails and the slot is free.
    ASSERT_TRUE(RunFramesUntil([&] {
        tree.LoadNodeTextures(1);
        return (tree.GetNodeAt(1).iFlags & TerrainChunkTree::kNodeFlagNormalMapFailed) != 0;
    }));
    EXPECT_EQ(tree.GetNodeAt(1).aTextures[TerrainChunkTree::kMapNormal], nullptr);
    EXPECT_TRUE(tree.GetPendingDownload().IsEmpty());
    EXPECT_EQ(Requests(), "GET /Resources/Textures/rock.dds\nGET /Resources/Textures/gone.dds\n");
    EXPECT_FALSE(tree.LoadNodeTextures(1));
}

}  // namespace
