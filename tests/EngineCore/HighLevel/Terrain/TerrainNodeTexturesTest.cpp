// Terrain node textures: the roots' straight from a pack, the other nodes' preloaded by the file
// manager from a pack made with the pack writer (pictures made by ImageMagick) or downloaded
// through the kernel's cache, files of one pack CRC sharing a texture, the texture cache, the
// borrowing of an ancestor's textures, unloads, renames, modified chunks, map names of any
// characters (percent-encoded in a download's address), and names that could leave the pack.
#include <gtest/gtest.h>

#include <algorithm>
#include <chrono>
#include <map>
#include <string>
#include <thread>
#include <vector>

#include "EngineCore/HighLevel/Game/Game.h"
#include "EngineCore/HighLevel/Game/GameFactory.h"
#include "EngineCore/HighLevel/Graphics/Textures/GFXTexture.h"
#include "EngineCore/HighLevel/Scene/Scene.h"
#include "EngineCore/HighLevel/Scene/SceneFactory.h"
#include "EngineCore/HighLevel/Terrain/Terrain.h"
#include "EngineCore/HighLevel/Terrain/TerrainChunkTree.h"
#include "EngineCore/LowLevel/Core/Files/FileManager.h"
#include "EngineCore/LowLevel/Core/Files/PakFile.h"
#include "EngineCore/HighLevel/Object/Object.h"
#include "EngineCore/HighLevel/Object/ObjectCameraAttributes.h"
#include "EngineCore/HighLevel/Object/ObjectFactory.h"
#include "tests/EngineCore/HighLevel/Graphics/Textures/GFXTextureFixture.h"
#include "tests/support/ExternalTool.h"
#include "tests/support/RecordBytes.h"
#include "tests/support/TemporaryFolder.h"
#include "tests/support/TerrainGrid.h"
#include "tests/support/TestPacks.h"

namespace Velmora {
namespace EngineCore {
namespace {

typedef TerrainChunkTree::Node Node;
constexpr u32 kAlbedo = TerrainChunkTree::kMapAlbedo;
constexpr u32 kNormal = TerrainChunkTree::kMapNormal;
constexpr u32 kLight = TerrainChunkTree::kMapLight;

std::string Picture(const char* colour) {
    std::vector<u8> dds;
    EXPECT_TRUE(Velmora::Test::RunTool(std::string("convert -size 4x4 xc:") + colour +
                                           " -define dds:compression=none -define dds:mipmaps=0 dds:-",
                                       std::vector<u8>(), dds));
    return std::string(dds.begin(), dds.end());
}

class TerrainNodeTexturesTest : public GFXTextureTestBase {
protected:
    void SetUp() override {
        GFXTextureTestBase::SetUp();
        Kernel::GetInstance()->SetWorkPath(String((oFolder.GetPath() + "/").c_str()));
        ASSERT_TRUE(StartDevice(true));
        const std::string red = Picture("red"), blue = Picture("blue"), green = Picture("green");
        const std::string path = oFolder.WriteFile(
            "level.ypk", Velmora::Test::MakePack(Tools::PackWriter::Options(),
                                                 {{"Level1/Resources/Textures/red.dds", red},
                                                  {"Level1/Resources/Textures/crimson.dds", red},
                                                  {"Level1/Resources/Textures/blue.dds", blue},
                                                  {"Level1/Resources/Textures/green.dds", green}}));
        PakFile* pak = nullptr;
        ASSERT_TRUE(Alloc(pak, true, "TerrainNodeTexturesTest", __LINE__, 0));
        ASSERT_TRUE(pak->LoadPakFile(String(path.c_str()), false, nullptr, String(), 0, false));
        pak->SetUsePakSystem(true);
        Files().AddPakFile(pak);
        // A 4 x 4 terrain in the scene "Level1/Main": root 0, children 1 to 4, leaves from 5.
        const String sceneName("Level1/Main");
        pScene = Kernel::GetInstance()->GetSceneFactory()->CreateTemporaryScene(&sceneName);
        ASSERT_NE(pScene, nullptr);
        pTerrain = new Terrain();
        pTerrain->SetScene(pScene);
        Velmora::Test::BuildTerrainGrid(*pTerrain, 4, 4);
        ASSERT_TRUE(Tree().Build(pTerrain));
        pCamera = Kernel::GetInstance()->GetObjectFactory()->CreateObject(Object::kTypeCamera, 0);
        pCamera->GetTransform().SetTranslation(Vector3(48.0f, 50.0f, 5000.0f), kGlobalSpace);
        pCamera->Update(true);
        static_cast<ObjectCameraAttributes*>(pCamera->GetAttributes(Object::kTypeCamera))->ComputeMatrices(1.0f, 0);
        // One Update far away takes the scene's pack prefix and data profile.
        Tree().SetScreenSizeThreshold(2.0f);
        Tree().Update(Viewers());
    }
    void TearDown() override {
        delete pTerrain;
        if (pCamera) pCamera->Release();
        if (pScene) pScene->Release();
        GFXTextureTestBase::TearDown();
        Kernel::GetInstance()->SetWorkPath(String(""));
    }
    TerrainChunkTree& Tree() { return pTerrain->GetChunkTree(); }
    static FileManager& Files() { return *Kernel::GetInstance()->GetFileManager(); }
    Array<Object*> Viewers() {
        Array<Object*> viewers;
        viewers.Add(pCamera);
        return viewers;
    }
    std::string Path(const char* file) const { return oFolder.GetPath() + "/Level1/Resources/Textures/" + file; }
    // The end of a wait for the file manager's worker: a minute from now.
    static std::chrono::steady_clock::time_point Deadline() {
        return std::chrono::steady_clock::now() + std::chrono::seconds(60);
    }
    // Calls LoadNodeTextures each frame until it succeeds; false once no preload is pending, or
    // after a minute.
    bool LoadWithin(u32 node) {
        for (const auto end = Deadline(); std::chrono::steady_clock::now() < end;) {
            if (Tree().LoadNodeTextures(node)) return true;
            if (Tree().GetPendingPreloadName().IsEmpty()) return false;
            Files().Update();
            std::this_thread::sleep_for(std::chrono::milliseconds(1));
        }
        return false;
    }
    // Adds a second pack, written to the file named, holding the entries.
    bool AddPack(const char* file, const std::vector<Velmora::Test::TestEntry>& entries) {
        const std::string path = oFolder.WriteFile(file, Velmora::Test::MakePack(Tools::PackWriter::Options(), entries));
        PakFile* pak = nullptr;
        if (!Alloc(pak, true, "TerrainNodeTexturesTest", __LINE__, 0)) return false;
        if (!pak->LoadPakFile(String(path.c_str()), false, nullptr, String(), 0, false)) {
            Free(pak);
            return false;
        }
        pak->SetUsePakSystem(true);
        Files().AddPakFile(pak);
        return true;
    }
    // Starts a game at terrain quality 4, so that the root's children load their own maps.
    static Game* StartGameAtQuality4() {
        Game* game = Kernel::GetInstance()->GetGameFactory()->CreateEmptyGame();
        if (!game) return nullptr;
        Kernel::GetInstance()->SetCurrentGame(game);
        game->Release();
        game->SetOption(Game::kOptionTerrainsQuality, 4, false);
        return game;
    }
    // Puts the camera where the four children of the root are what is drawn.
    void LookAtTheRootsChildren() {
        ObjectCameraAttributes* camera = static_cast<ObjectCameraAttributes*>(pCamera->GetAttributes(Object::kTypeCamera));
        pCamera->GetTransform().SetTranslation(Vector3(48.0f, 60.0f, 400.0f), kGlobalSpace);
        pCamera->Update(true);
        camera->ComputeMatrices(1.0f, 0);
        // The largest child on screen is refined, its leaves are not.
        float threshold = 0.0f;
        for (u32 child = 1; child <= 4; ++child)
            threshold = std::max(threshold, camera->ComputeScreenSize(Tree().GetNodeAt(child).oBoundingBox));
        Tree().SetScreenSizeThreshold(threshold);
    }
    // How many of the root's four children hold their albedo texture.
    u32 ChildrenWithAlbedo() const {
        u32 count = 0;
        for (u32 child = 1; child <= 4; ++child) count += TextureOf(child, kAlbedo) ? 1 : 0;
        return count;
    }
    // Runs frames until the four children hold their albedo textures, or for a minute.
    void RunFramesUntilTheChildrenHaveTheirAlbedo() {
        for (const auto end = Deadline(); std::chrono::steady_clock::now() < end && ChildrenWithAlbedo() < 4;) {
            Tree().Update(Viewers());
            Files().Update();
            std::this_thread::sleep_for(std::chrono::milliseconds(1));
        }
    }
    GFXTexture* TextureOf(u32 node, u32 map) const { return pTerrain->GetChunkTree().GetNodeAt(node).aTextures[map]; }
    u32 Flags(u32 node) const { return pTerrain->GetChunkTree().GetNodeAt(node).iFlags; }

    Velmora::Test::TemporaryFolder oFolder;
    Scene* pScene = nullptr;
    Terrain* pTerrain = nullptr;
    Object* pCamera = nullptr;
};

TEST_F(TerrainNodeTexturesTest, ARootLoadsItsThreeMapsInOneCall) {
    Kernel::GetInstance()->PushPackName(String("Level1/"));
    Tree().SetNodeAlbedoMapNameAt(0, String("red"));
    Tree().SetNodeNormalMapNameAt(0, String("blue"));
    Tree().SetNodeLightMapNameAt(0, String("green"));
    EXPECT_TRUE(Tree().LoadNodeTextures(0));
    Kernel::GetInstance()->PopPackName();
    const char* names[] = {"Level1/red", "Level1/blue", "Level1/green"};
    for (u32 m = 0; m < 3; ++m) {
        ASSERT_NE(TextureOf(0, m), nullptr) << m;
        EXPECT_STREQ(TextureOf(0, m)->GetName().GetText(), names[m]);
        // The node's reference and the cache's.
        EXPECT_EQ(TextureOf(0, m)->GetRefCount(), 2u);
    }
    EXPECT_EQ(Tree().GetTextureCacheCount(), 3u);
    // Roots are not counted under a CRC.
    EXPECT_EQ(Tree().GetCRCTextureCount(), 0u);
}

TEST_F(TerrainNodeTexturesTest, ALoadedTreeHasItsRootsTexturesAtOnce) {
    Tree().SetNodeAlbedoMapNameAt(0, String("red"));
    Tree().SetNodeNormalMapNameAt(0, String("blue"));
    Velmora::Test::MemoryRecordFile file;
    file.Load(Velmora::Test::SavedBytes(Tree()));
    Terrain loaded;
    Velmora::Test::BuildTerrainGrid(loaded, 4, 4);
    Kernel::GetInstance()->PushPackName(String("Level1/"));
    EXPECT_TRUE(loaded.GetChunkTree().Load(file.Get(), 39, &loaded));
    Kernel::GetInstance()->PopPackName();
    const Node& root = loaded.GetChunkTree().GetNodeAt(loaded.GetChunkTree().GetRootAt(0));
    ASSERT_NE(root.aTextures[kAlbedo], nullptr);
    ASSERT_NE(root.aTextures[kNormal], nullptr);
    EXPECT_STREQ(root.aTextures[kAlbedo]->GetName().GetText(), "Level1/red");
    EXPECT_STREQ(root.aTextures[kNormal]->GetName().GetText(), "Level1/blue");
    EXPECT_EQ(root.aTextures[kLight], nullptr);
}

TEST_F(TerrainNodeTexturesTest, OtherNodesPreloadOneMapAtATimeAndShareByCRC) {
    Tree().SetNodeAlbedoMapNameAt(5, String("red"));
    Tree().SetNodeNormalMapNameAt(5, String("blue"));
    EXPECT_FALSE(Tree().LoadNodeTextures(5));
    EXPECT_STREQ(Tree().GetPendingPreloadName().GetText(), "red");
    EXPECT_EQ(std::string(Tree().GetPendingPreloadPath().GetText()), Path("red.dds"));
    EXPECT_TRUE(Flags(5) & TerrainChunkTree::kNodeFlagAlbedoMapPreloadPending);

    // While red is pending, a node missing only another map gets nothing and asks for nothing.
    Tree().SetNodeAlbedoMapNameAt(6, String("green"));
    EXPECT_FALSE(Tree().LoadNodeTextures(6));
    EXPECT_STREQ(Tree().GetPendingPreloadName().GetText(), "red");
    EXPECT_FALSE(Files().IsFilePreloading(String(Path("green.dds").c_str())));

    ASSERT_TRUE(LoadWithin(5));
    ASSERT_NE(TextureOf(5, kAlbedo), nullptr);
    EXPECT_EQ(TextureOf(5, kNormal), nullptr);
    EXPECT_STREQ(TextureOf(5, kAlbedo)->GetName().GetText(), "Level1/red");
    EXPECT_EQ(TextureOf(5, kAlbedo)->GetWidth(), 4u);
    EXPECT_FALSE(Flags(5) & TerrainChunkTree::kNodeFlagAlbedoMapPreloadPending);
    EXPECT_TRUE(Tree().GetPendingPreloadName().IsEmpty());
    EXPECT_EQ(Tree().GetCRCTextureCount(), 1u);
    ASSERT_TRUE(LoadWithin(5));
    ASSERT_NE(TextureOf(5, kNormal), nullptr);

    // crimson.dds holds the bytes of red.dds: the same pack CRC, the same texture, no load.
    Tree().SetNodeLightMapNameAt(7, String("crimson"));
    const u32 cached = Tree().GetTextureCacheCount();
    EXPECT_TRUE(Tree().LoadNodeTextures(7));
    EXPECT_EQ(TextureOf(7, kLight), TextureOf(5, kAlbedo));
    EXPECT_EQ(Tree().GetTextureCacheCount(), cached);
    GFXTexture* red = TextureOf(5, kAlbedo);
    const u32 crc = Tree().GetNodeAt(5).aTextureCRCs[kAlbedo];
    EXPECT_NE(crc, 0u);
    EXPECT_EQ(Tree().GetNodeAt(7).aTextureCRCs[kLight], crc);
    // Unloading the first user leaves it with the second; the entry goes with the last.
    Tree().UnloadNodeAlbedoTexture(5);
    EXPECT_EQ(Tree().SearchForTextureWithSameCrc32(crc), red);
    EXPECT_EQ(TextureOf(7, kLight), red);
    Tree().UnloadNodeLightTexture(7);
    EXPECT_EQ(Tree().SearchForTextureWithSameCrc32(crc), nullptr);
    EXPECT_EQ(Tree().GetCRCTextureCount(), 1u);  // blue
}

TEST_F(TerrainNodeTexturesTest, PreloadPathsCarryTheDataProfileAndUnloadingWithdrawsThem) {
    Kernel::GetInstance()->SetStartupDataProfileName(String("hd"));
    Tree().Update(Viewers());
    Tree().SetNodeAlbedoMapNameAt(5, String("rock"));
    EXPECT_FALSE(Tree().LoadNodeTextures(5));
    const String path(Path("rock@hd.dds").c_str());
    EXPECT_STREQ(Tree().GetPendingPreloadPath().GetText(), path.GetText());
    Tree().UnloadNodeAlbedoTexture(5);
    EXPECT_TRUE(Tree().GetPendingPreloadName().IsEmpty());
    for (const auto end = Deadline();
         std::chrono::steady_clock::now() < end && (Files().IsFilePreloading(path) || Files().IsFilePreloaded(path));) {
        Files().Update();
        std::this_thread::sleep_for(std::chrono::milliseconds(1));
    }
    EXPECT_FALSE(Files().IsFilePreloading(path));
    EXPECT_FALSE(Files().IsFilePreloaded(path));
    // A file no pack holds is rejected by the file manager: the map fails and is not tried again.
    ASSERT_FALSE(LoadWithin(5));
    EXPECT_TRUE(Flags(5) & TerrainChunkTree::kNodeFlagAlbedoMapFailed);
    EXPECT_FALSE(Flags(5) & TerrainChunkTree::kNodeFlagAlbedoMapPreloadPending);
    EXPECT_TRUE(Tree().GetPendingPreloadName().IsEmpty());
    Kernel::GetInstance()->SetStartupDataProfileName(String(""));
}

TEST_F(TerrainNodeTexturesTest, CRCTableAndTextureCache) {
    std::vector<TextureHolder> textures;
    for (int i = 0; i < 93; ++i) textures.push_back(NewTexture());
    Tree().RememberTextureWithCrc32(0, textures[0].get());
    EXPECT_EQ(Tree().GetCRCTextureCount(), 0u);
    EXPECT_EQ(Tree().SearchForTextureWithSameCrc32(0), nullptr);
    Tree().RememberTextureWithCrc32(7, textures[0].get());
    Tree().RememberTextureWithCrc32(7, textures[1].get());
    EXPECT_EQ(Tree().SearchForTextureWithSameCrc32(7), textures[0].get());
    Tree().ForgetTextureWithCrc32(7);
    EXPECT_EQ(Tree().SearchForTextureWithSameCrc32(7), textures[0].get());
    Tree().ForgetTextureWithCrc32(7);
    Tree().ForgetTextureWithCrc32(7);
    EXPECT_EQ(Tree().GetCRCTextureCount(), 0u);

    for (int i = 0; i < 92; ++i) Tree().AddTextureToLRUCache(textures[i].get());
    Tree().AddTextureToLRUCache(textures[0].get());
    Tree().AddTextureToLRUCache(nullptr);
    EXPECT_EQ(Tree().GetTextureCacheCount(), 92u);
    EXPECT_EQ(Tree().GetTextureCacheAt(0), textures[0].get());
    EXPECT_EQ(textures[0]->GetRefCount(), 2u);
    Tree().AddTextureToLRUCache(textures[92].get());
    EXPECT_EQ(Tree().GetTextureCacheCount(), 92u);
    EXPECT_EQ(Tree().GetTextureCacheAt(0), textures[1].get());
    EXPECT_EQ(textures[0]->GetRefCount(), 1u);
    Tree().RemoveTextureFromLRUCache(textures[5].get());
    EXPECT_EQ(Tree().GetTextureCacheCount(), 0u);
    EXPECT_EQ(textures[92]->GetRefCount(), 1u);
}

// The kernel's cache, as the host would install it: files by name with a status each, and the
// addresses asked for.
struct FakeCache {
    std::map<std::string, float> status;
    std::vector<std::pair<std::string, std::string>> added;
    static void Add(const String& name, const String& uri, const String&, bool, void* self) {
        static_cast<FakeCache*>(self)->added.emplace_back(name.GetText(), uri.GetText());
    }
    static float Status(const String& name, void* self) {
        const std::map<std::string, float>& files = static_cast<FakeCache*>(self)->status;
        for (const auto& file : files)
            if (std::string(name.GetText()).size() >= file.first.size() &&
                std::string(name.GetText()).compare(name.GetCharCount() - file.first.size(), file.first.size(), file.first) == 0)
                return file.second;
        return -1.0f;
    }
};

TEST_F(TerrainNodeTexturesTest, DownloadsGoOneAtATimeAndAFailureFreesTheSlot) {
    FakeCache cache;
    Kernel::GetInstance()->SetCacheAddFileCallback(FakeCache::Add, &cache);
    Kernel::GetInstance()->SetCacheGetFileStatusCallback(FakeCache::Status, &cache);
    pTerrain->SetDatasURL(String("http://127.0.0.1:1/Terrain"));
    Tree().SetNodeAlbedoMapNameAt(5, String("rock"));
    Tree().SetNodeNormalMapNameAt(5, String("rock2"));
    EXPECT_FALSE(Tree().LoadNodeTextures(5));
    EXPECT_STREQ(Tree().GetPendingDownload().GetText(), "rock.dds");
    ASSERT_EQ(cache.added.size(), 1u);
    EXPECT_EQ(cache.added[0].second, "http://127.0.0.1:1/Terrain/Resources/Textures/rock.dds");
    // While rock.dds arrives, "rock2" waits although its file is complete: it is another file.
    cache.status["/rock.dds"] = 0.5f;
    cache.status["/rock2.dds"] = 1.0f;
    EXPECT_FALSE(Tree().LoadNodeTextures(5));
    EXPECT_EQ(cache.added.size(), 1u);
    EXPECT_FALSE(Flags(5) & TerrainChunkTree::kNodeFlagNormalMapFailed);
    // The cache reports rock.dds failed: the map fails and the next map may start.
    cache.status["/rock.dds"] = -1.0f;
    // rock2.dds is complete in the cache: it is taken at once.
    EXPECT_TRUE(Tree().LoadNodeTextures(5));
    EXPECT_TRUE(Flags(5) & TerrainChunkTree::kNodeFlagAlbedoMapFailed);
    EXPECT_FALSE(Flags(5) & TerrainChunkTree::kNodeFlagNormalMapFailed);
    ASSERT_NE(TextureOf(5, kNormal), nullptr);
    EXPECT_STREQ(TextureOf(5, kNormal)->GetName().GetText(), "rock2");
    EXPECT_TRUE(Tree().GetPendingDownload().IsEmpty());
    EXPECT_EQ(cache.added.size(), 1u);
    Kernel::GetInstance()->SetCacheAddFileCallback(nullptr, nullptr);
    Kernel::GetInstance()->SetCacheGetFileStatusCallback(nullptr, nullptr);
}

// Map names hold any characters a file name may: they are file names in the pack as they are, and
// go into a download's address percent-encoded. The last is "roche_été" in UTF-8.
const char* const kAnyCharacterNames[] = {"rock 01", "rock(1)", "rock+moss", "roche_\xC3\xA9t\xC3\xA9"};

TEST_F(TerrainNodeTexturesTest, MapNamesOfAnyCharactersAreDrawnFromThePack) {
    const char* colours[] = {"orange", "purple", "yellow", "cyan"};
    std::vector<Velmora::Test::TestEntry> entries;
    for (u32 i = 0; i < 4; ++i)
        entries.push_back({std::string("Level1/Resources/Textures/") + kAnyCharacterNames[i] + ".dds", Picture(colours[i])});
    ASSERT_TRUE(AddPack("names.ypk", entries));

    // The root's three maps, straight from the resource factory.
    Kernel::GetInstance()->PushPackName(String("Level1/"));
    for (u32 m = 0; m < 3; ++m) Tree().SetNodeMapNameAt(0, m, String(kAnyCharacterNames[m + 1]));
    EXPECT_TRUE(Tree().LoadNodeTextures(0));
    Kernel::GetInstance()->PopPackName();
    for (u32 m = 0; m < 3; ++m) {
        ASSERT_NE(TextureOf(0, m), nullptr) << kAnyCharacterNames[m + 1];
        EXPECT_EQ(std::string(TextureOf(0, m)->GetName().GetText()), std::string("Level1/") + kAnyCharacterNames[m + 1]);
    }

    // The root's four children, preloaded by the frames and drawn with their own maps.
    ASSERT_NE(StartGameAtQuality4(), nullptr);
    for (u32 child = 1; child <= 4; ++child) Tree().SetNodeAlbedoMapNameAt(child, String(kAnyCharacterNames[child - 1]));
    LookAtTheRootsChildren();
    RunFramesUntilTheChildrenHaveTheirAlbedo();
    Tree().Update(Viewers());
    ASSERT_EQ(Tree().GetActiveNodeCount(), 4u);
    for (u32 e = 0; e < 4; ++e) {
        const TerrainChunkTree::ActiveNode& entry = Tree().GetActiveNodeAt(e);
        const char* name = kAnyCharacterNames[entry.iNode - 1];
        EXPECT_FALSE(Flags(entry.iNode) & TerrainChunkTree::kNodeFlagAlbedoMapFailed) << name;
        ASSERT_NE(TextureOf(entry.iNode, kAlbedo), nullptr) << name;
        EXPECT_EQ(std::string(TextureOf(entry.iNode, kAlbedo)->GetName().GetText()), std::string("Level1/") + name);
        EXPECT_EQ(entry.aTextures[kAlbedo], TextureOf(entry.iNode, kAlbedo)) << name;
        EXPECT_FLOAT_EQ(entry.vUVScale.x, 1.0f) << name;
    }
    Kernel::GetInstance()->SetCurrentGame(nullptr);
}

TEST_F(TerrainNodeTexturesTest, DownloadAddressesCarryMapNamesPercentEncoded) {
    FakeCache cache;
    Kernel::GetInstance()->SetCacheAddFileCallback(FakeCache::Add, &cache);
    Kernel::GetInstance()->SetCacheGetFileStatusCallback(FakeCache::Status, &cache);
    pTerrain->SetDatasURL(String("http://127.0.0.1:1/Terrain"));
    const std::pair<const char*, const char*> cases[] = {
        {kAnyCharacterNames[0], "rock%2001.dds"},
        {kAnyCharacterNames[1], "rock%281%29.dds"},
        {kAnyCharacterNames[2], "rock%2Bmoss.dds"},
        {kAnyCharacterNames[3], "roche_%C3%A9t%C3%A9.dds"},
        {"Cliffs/50%~", "Cliffs/50%25~.dds"},
    };
    for (u32 i = 0; i < sizeof(cases) / sizeof(cases[0]); ++i) {
        const std::string name = cases[i].first, file = name + ".dds";
        Tree().SetNodeAlbedoMapNameAt(5 + i, String(name.c_str()));
        EXPECT_FALSE(Tree().LoadNodeTextures(5 + i)) << name;
        EXPECT_FALSE(Flags(5 + i) & TerrainChunkTree::kNodeFlagAlbedoMapFailed) << name;
        ASSERT_EQ(cache.added.size(), i + 1) << name;
        EXPECT_EQ(cache.added[i].second, std::string("http://127.0.0.1:1/Terrain/Resources/Textures/") + cases[i].second);
        // The cache file keeps the name as it is.
        EXPECT_EQ(std::string(Tree().GetPendingDownload().GetText()), file);
        // A failed download frees the slot for the next name.
        cache.status["/" + file] = -1.0f;
        EXPECT_FALSE(Tree().LoadNodeTextures(5 + i)) << name;
        EXPECT_TRUE(Tree().GetPendingDownload().IsEmpty()) << name;
    }
    Kernel::GetInstance()->SetCacheAddFileCallback(nullptr, nullptr);
    Kernel::GetInstance()->SetCacheGetFileStatusCallback(nullptr, nullptr);
}

TEST_F(TerrainNodeTexturesTest, NamesThatCouldLeaveThePackFailWithoutAFileOrAnAddress) {
    FakeCache cache;
    Kernel::GetInstance()->SetCacheAddFileCallback(FakeCache::Add, &cache);
    Kernel::GetInstance()->SetCacheGetFileStatusCallback(FakeCache::Status, &cache);
    const char* bad[] = {"../x", "a/../../x", "..", "/x", "a\\b", "a:b", "a\x01"};
    for (const char* name : bad) {
        for (bool download : {false, true}) {
            pTerrain->SetDatasURL(String(download ? "http://127.0.0.1:1/" : ""));
            Tree().SetNodeAlbedoMapNameAt(6, String("placeholder"));
            Tree().SetNodeAlbedoMapNameAt(6, String(name));
            EXPECT_FALSE(Tree().LoadNodeTextures(6)) << name;
            EXPECT_TRUE(Flags(6) & TerrainChunkTree::kNodeFlagAlbedoMapFailed) << name;
            EXPECT_TRUE(Tree().GetPendingPreloadName().IsEmpty()) << name;
            EXPECT_TRUE(Tree().GetPendingDownload().IsEmpty()) << name;
        }
        Tree().SetNodeAlbedoMapNameAt(0, String(name));
        EXPECT_FALSE(Tree().LoadNodeTextures(0)) << name;
        EXPECT_TRUE(Flags(0) & TerrainChunkTree::kNodeFlagAlbedoMapFailed) << name;
    }
    EXPECT_TRUE(cache.added.empty());
    Kernel::GetInstance()->SetCacheAddFileCallback(nullptr, nullptr);
    Kernel::GetInstance()->SetCacheGetFileStatusCallback(nullptr, nullptr);
}

TEST_F(TerrainNodeTexturesTest, RenamesAndModifiedChunks) {
    // Every map of leaf 5 and of its ancestors 1 and 0 loaded.
    for (u32 node : {0u, 1u, 5u}) {
        Tree().SetNodeAlbedoMapNameAt(node, String("red"));
        Tree().SetNodeNormalMapNameAt(node, String("blue"));
        Tree().SetNodeLightMapNameAt(node, String("green"));
    }
    Kernel::GetInstance()->PushPackName(String("Level1/"));
    ASSERT_TRUE(Tree().LoadNodeTextures(0));
    Kernel::GetInstance()->PopPackName();
    for (u32 node : {1u, 5u})
        for (int m = 0; m < 3; ++m) ASSERT_TRUE(LoadWithin(node)) << node;
    for (u32 node : {0u, 1u, 5u})
        for (u32 m = 0; m < 3; ++m) ASSERT_NE(TextureOf(node, m), nullptr) << node << " " << m;

    // The chunk's normal map renamed and flagged: the leaf takes the name, it and its ancestors
    // drop their normal textures only.
    const u32 chunk = u32(Tree().GetNodeAt(5).iChunk);
    pTerrain->SetChunkNormalMapNameAt(chunk, String("green"));
    pTerrain->SetChunkNormalMapModifiedFlagAt(chunk, true);
    EXPECT_FALSE(pTerrain->GetChunkAt(chunk).GetFlags() & TerrainChunk::kFlagsModified);
    EXPECT_STREQ(Tree().GetNodeAt(5).sNormalMapName.GetText(), "green");
    EXPECT_STREQ(Tree().GetNodeAt(1).sNormalMapName.GetText(), "blue");
    EXPECT_EQ(Tree().GetTextureCacheCount(), 0u);
    for (u32 node : {0u, 1u, 5u}) {
        EXPECT_EQ(TextureOf(node, kNormal), nullptr) << node;
        EXPECT_NE(TextureOf(node, kAlbedo), nullptr) << node;
        EXPECT_NE(TextureOf(node, kLight), nullptr) << node;
    }

    // Renaming to the same name changes nothing; to another clears the failed flag.
    GFXTexture* albedo = TextureOf(5, kAlbedo);
    Tree().SetNodeAlbedoMapNameAt(5, String("red"));
    EXPECT_EQ(TextureOf(5, kAlbedo), albedo);
    Tree().SetNodeLightMapNameAt(6, String("nowhere"));
    ASSERT_FALSE(LoadWithin(6));
    ASSERT_TRUE(Flags(6) & TerrainChunkTree::kNodeFlagLightMapFailed);
    Tree().SetNodeLightMapNameAt(6, String("nowhere"));
    EXPECT_TRUE(Flags(6) & TerrainChunkTree::kNodeFlagLightMapFailed);
    Tree().SetNodeLightMapNameAt(6, String("green"));
    EXPECT_FALSE(Flags(6) & TerrainChunkTree::kNodeFlagLightMapFailed);
    ASSERT_TRUE(LoadWithin(6));
    Tree().SetNodeAlbedoMapNameAt(5, String("blue"));
    EXPECT_EQ(TextureOf(5, kAlbedo), nullptr);
}

TEST_F(TerrainNodeTexturesTest, AGrandchildBorrowsItsGrandparentsTextures) {
    // Leaf 13 lies under child 2 (node 3) of the root; only the root has its textures.
    // At quality 4 node 3 loads its own maps, so it is the ancestor to load first.
    Game* game = Kernel::GetInstance()->GetGameFactory()->CreateEmptyGame();
    ASSERT_NE(game, nullptr);
    Kernel::GetInstance()->SetCurrentGame(game);
    game->Release();
    game->SetOption(Game::kOptionTerrainsQuality, 4, false);
    for (u32 node : {0u, 3u, 13u}) Tree().SetNodeAlbedoMapNameAt(node, String("red"));
    Kernel::GetInstance()->PushPackName(String("Level1/"));
    ASSERT_TRUE(Tree().LoadNodeTextures(0));
    Kernel::GetInstance()->PopPackName();
    Tree().SetScreenSizeThreshold(0.0f);
    // Keep the frame's own load from reaching node 3: one frame loads at most one texture.
    Tree().Update(Viewers());
    u32 entry = kInvalidIndex;
    for (u32 i = 0; i < Tree().GetActiveNodeCount(); ++i)
        if (Tree().GetActiveNodeAt(i).iNode == 13) entry = i;
    ASSERT_NE(entry, kInvalidIndex);
    if (TextureOf(3, kAlbedo)) Tree().UnloadNodeAlbedoTexture(3);
    if (TextureOf(13, kAlbedo)) Tree().UnloadNodeAlbedoTexture(13);
    EXPECT_EQ(Tree().ChooseBestTexturesAndUVsForActiveNode(entry), 3);
    const TerrainChunkTree::ActiveNode& active = Tree().GetActiveNodeAt(entry);
    EXPECT_EQ(active.aTextures[kAlbedo], TextureOf(0, kAlbedo));
    const Box& leaf = Tree().GetNodeAt(13).oBoundingBox;
    const Box& root = Tree().GetNodeAt(0).oBoundingBox;
    const float ez = root.max.z - root.min.z, ex = root.max.x - root.min.x;
    EXPECT_FLOAT_EQ(active.vUVOffset.x, (leaf.min.z - root.min.z) / ez);
    EXPECT_FLOAT_EQ(active.vUVOffset.y, (leaf.min.x - root.min.x) / ex);
    EXPECT_FLOAT_EQ(active.vUVScale.x, 0.25f);
    EXPECT_FLOAT_EQ(active.vUVScale.y, 0.25f);
    // Leaf 13 is the low-z, low-x quarter of node 3, itself the low-z, high-x quarter of the
    // root: offsets (0, 0.5) in (U = z, V = x).
    EXPECT_FLOAT_EQ(active.vUVOffset.x, 0.0f);
    EXPECT_FLOAT_EQ(active.vUVOffset.y, 0.5f);
    Kernel::GetInstance()->SetCurrentGame(nullptr);
}

// Eight by eight chunks under a camera coming toward the terrain: frame by frame the active list is
// a cut through the tree, sorted, and each frame brings in at most one texture (a root its three);
// once the camera stops, every drawn node has its textures.
TEST_F(TerrainNodeTexturesTest, AMovingCameraOverEightByEightChunks) {
    delete pTerrain;
    pTerrain = new Terrain();
    pTerrain->SetScene(pScene);
    Velmora::Test::BuildTerrainGrid(*pTerrain, 8, 8);
    ASSERT_TRUE(Tree().Build(pTerrain));
    // Baked maps have a name per node: "nI_0" and "nI_1", in a second pack, of two pictures.
    std::vector<Velmora::Test::TestEntry> entries;
    const std::string pictures[] = {Picture("red"), Picture("blue")};
    for (u32 i = 0; i < Tree().GetNodeCount(); ++i) {
        for (u32 m = 0; m < 2; ++m) {
            const std::string name = "n" + std::to_string(i) + "_" + std::to_string(m);
            entries.push_back({"Level1/Resources/Textures/" + name + ".dds", pictures[m]});
            Tree().SetNodeMapNameAt(i, m, String(name.c_str()));
        }
    }
    ASSERT_TRUE(AddPack("maps.ypk", entries));
    Tree().SetScreenSizeThreshold(0.6f);
    auto heldTextures = [&] {
        u32 held = 0;
        for (u32 i = 0; i < Tree().GetNodeCount(); ++i)
            for (u32 m = 0; m < 3; ++m) held += TextureOf(i, m) ? 1 : 0;
        return held;
    };
    Kernel::GetInstance()->PushPackName(String("Level1/"));
    u32 before = heldTextures();
    bool sawRefined = false;
    const auto end = Deadline();
    for (int frame = 0; frame < 400 || std::chrono::steady_clock::now() < end; ++frame) {
        const float z = frame < 400 ? 2000.0f - 4.9f * float(frame) : 40.0f;
        pCamera->GetTransform().SetTranslation(Vector3(112.0f, 30.0f, z), kGlobalSpace);
        pCamera->Update(true);
        static_cast<ObjectCameraAttributes*>(pCamera->GetAttributes(Object::kTypeCamera))->ComputeMatrices(1.0f, 0);
        Tree().Update(Viewers());
        Files().Update();
        const u32 count = Tree().GetActiveNodeCount();
        ASSERT_GT(count, 0u);
        sawRefined = sawRefined || count > 1;
        // Every leaf is drawn by exactly one active node, itself or an ancestor.
        std::vector<int> drawn(Tree().GetNodeCount(), 0);
        for (u32 e = 0; e < count; ++e) drawn[Tree().GetActiveNodeAt(e).iNode] = 1;
        for (u32 i = 0; i < Tree().GetNodeCount(); ++i) {
            if (!Tree().GetNodeAt(i).IsLeaf()) continue;
            int covering = 0;
            for (s32 n = s32(i); n != TerrainChunkTree::kNone; n = Tree().GetNodeAt(u32(n)).iParent) covering += drawn[u32(n)];
            ASSERT_EQ(covering, 1) << "frame " << frame << " leaf " << i;
        }
        for (u32 e = 1; e < count; ++e) {
            const TerrainChunkTree::ActiveNode& a = Tree().GetActiveNodeAt(e - 1);
            const TerrainChunkTree::ActiveNode& b = Tree().GetActiveNodeAt(e);
            ASSERT_TRUE(a.bVisible > b.bVisible || (a.bVisible == b.bVisible && a.fDistance <= b.fDistance)) << frame;
        }
        const u32 held = heldTextures();
        ASSERT_LE(held, before + (frame == 0 ? 2u : 1u)) << "frame " << frame;
        before = held;
        bool complete = Tree().GetLoadingProgress() == 1.0f;
        for (u32 e = 0; e < count; ++e) {
            const u32 node = Tree().GetActiveNodeAt(e).iNode;
            complete = complete && (Tree().IsNodeTextureSkipped(node) || !Tree().GetNodeAt(node).HasMissingMap());
        }
        if (frame >= 400 && complete) break;
        std::this_thread::sleep_for(std::chrono::milliseconds(1));
    }
    // The entries of a frame hold what their nodes had before its load: one frame more, which
    // loads nothing.
    Tree().Update(Viewers());
    Kernel::GetInstance()->PopPackName();
    EXPECT_TRUE(sawRefined);
    EXPECT_FLOAT_EQ(Tree().GetLoadingProgress(), 1.0f);
    for (u32 e = 0; e < Tree().GetActiveNodeCount(); ++e) {
        const TerrainChunkTree::ActiveNode& entry = Tree().GetActiveNodeAt(e);
        // Without a game the quality is 0: inner nodes below the root draw with the root's maps.
        const bool own = !Tree().IsNodeTextureSkipped(entry.iNode);
        for (u32 m = 0; m < 2; ++m) {
            EXPECT_NE(entry.aTextures[m], nullptr) << entry.iNode;
            if (own) EXPECT_EQ(entry.aTextures[m], TextureOf(entry.iNode, m)) << entry.iNode;
        }
        if (own) EXPECT_FLOAT_EQ(entry.vUVScale.x, 1.0f);
    }
}

// Quality 4 lets the root's children (level 1) load their own maps; quality 0 passes over level 1:
// their textures go at once, and back at quality 4 they come again one per frame.
TEST_F(TerrainNodeTexturesTest, QualityDownUnloadsAtOnceAndBackUpReloadsOnePerFrame) {
    Game* game = StartGameAtQuality4();
    ASSERT_NE(game, nullptr);
    // Names already loaded (or shared by CRC) come back without a file: one per frame exactly.
    const char* names[] = {"red", "blue", "green", "red"};
    for (u32 child = 1; child <= 4; ++child) Tree().SetNodeAlbedoMapNameAt(child, String(names[child - 1]));
    LookAtTheRootsChildren();
    RunFramesUntilTheChildrenHaveTheirAlbedo();
    ASSERT_EQ(ChildrenWithAlbedo(), 4u);
    ASSERT_EQ(Tree().GetActiveNodeCount(), 4u);

    game->SetOption(Game::kOptionTerrainsQuality, 0, false);
    Tree().Update(Viewers());
    EXPECT_EQ(Tree().GetTerrainQuality(), 0u);
    EXPECT_EQ(ChildrenWithAlbedo(), 0u);
    EXPECT_FLOAT_EQ(Tree().GetLoadingProgress(), 1.0f);

    game->SetOption(Game::kOptionTerrainsQuality, 4, false);
    for (u32 frame = 1; frame <= 4; ++frame) {
        Tree().Update(Viewers());
        EXPECT_EQ(ChildrenWithAlbedo(), frame);
    }
    Kernel::GetInstance()->SetCurrentGame(nullptr);
}

}  // namespace
}  // namespace EngineCore
}  // namespace Velmora
