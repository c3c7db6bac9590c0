// The block entries' real caller: scripts on the demo game's "Stage" call the block test plug-in
// through ai.callNativePluginFunction. It writes 10,000 vertex positions of a runtime mesh in one
// block (read back, and drawn: the frame on llvmpipe shows the triangle they repeat), pastes a
// two-colour image into the pixel map "Canvas" that the scene shows as its background (each colour
// on its side of the frame), keeps an object through a static handle from one script call to a
// later one, copies a texture of the mounted pack into its own memory and makes a cache file of a
// text.
#include <dlfcn.h>
#include <gtest/gtest.h>

#include <cstdlib>
#include <string>
#include <vector>

#include "EngineCore/HighLevel/AI/API/Mesh/AIScriptAPI_Mesh.h"
#include "EngineCore/HighLevel/AI/API/Object/AIScriptAPIObject.h"
#include "EngineCore/HighLevel/AI/API/Object/AIScriptAPI_Object.h"
#include "EngineCore/HighLevel/AI/API/PixelMap/AIScriptAPI_PixelMap.h"
#include "EngineCore/HighLevel/AI/API/Scene/AIScriptAPI_Scene.h"
#include "EngineCore/HighLevel/AI/API/Shape/AIScriptAPI_Shape.h"
#include "tests/EngineCore/HighLevel/AI/API/PixelMap/CanvasPixelMap.h"
#include "tests/EngineCore/HighLevel/AI/API/Scene/SceneHandleGlobal.h"
#include "tests/EngineCore/HighLevel/Rendering/RendererDemoSceneFixture.h"
#include "tests/data/DemoGame/DemoStage.h"
#include "tests/data/plugins/NativeBlockPlugin.h"
#include "tests/support/NativeTwinHarness.h"
#include "tests/support/TemporaryFolder.h"

namespace Velmora {
namespace EngineCore {
namespace BlocksPluginTest {

namespace Stage = Velmora::Test::DemoStage;

// The host's cache: each file made is kept as "name=content"; every file reads complete.
std::vector<std::string>& Made() {
    static std::vector<std::string> made;
    return made;
}
bool MakeCacheFile(const String& name, const Buffer& content, void*) {
    Made().push_back(std::string(name.GetText()) + "=" +
                     std::string(reinterpret_cast<const char*>(content.GetData()), content.GetSize()));
    return true;
}
float CacheFileStatus(const String&, void*) { return 1.0f; }

class AIScriptAPIBlocksPluginTest : public RendererDemoSceneFixtureOn<Velmora::Test::NativeTwinHarness> {
protected:
    void SetUp() override {
        NativeTwinHarness::SetUp();
        LoadScene(Stage::SceneName());
        ASSERT_TRUE(Velmora::Test::WriteCanvasPixelMap(oFolder, 16));
        for (const ScriptAPIPackage* package : std::vector<const ScriptAPIPackage*>{
                 &AIScriptAPI_Scene::oInstance, &AIScriptAPI_PixelMap::oInstance, &AIScriptAPI_Shape::oInstance,
                 &AIScriptAPI_Mesh::oInstance, &AIScriptAPI_Object::oInstance})
            Expose(*package);
        Velmora::Test::TheScene() = pScene;
        SetGlobalFunction("theScene", Velmora::Test::PushTheScene);
        Kernel::GetInstance()->SetCacheCreateFileCallback(MakeCacheFile, nullptr);
        Kernel::GetInstance()->SetCacheGetFileStatusCallback(CacheFileStatus, nullptr);
        Made().clear();
        pLibrary = AddTestPlugin<NativeBlockPlugin>(VELMORA_NATIVE_BLOCK_TEST_PLUGIN_LIBRARY);
        ASSERT_NE(pLibrary, nullptr);
        ASSERT_TRUE(RunCommand("P = ai.callNativePluginFunction"));
    }
    void TearDown() override {
        Kernel::GetInstance()->SetCacheCreateFileCallback(nullptr, nullptr);
        Kernel::GetInstance()->SetCacheGetFileStatusCallback(nullptr, nullptr);
        Velmora::Test::TheScene() = nullptr;
        RendererDemoSceneFixtureOn<Velmora::Test::NativeTwinHarness>::TearDown();
        if (pLibrary) dlclose(pLibrary);
    }

    void* pLibrary = nullptr;
};

// The top 24 bits of the FNV-1a hash of the bytes, as the plug-in gives it.
u32 Fnv24(const std::string& bytes) {
    u32 hash = 2166136261u;
    for (const char byte : bytes) hash = (hash ^ static_cast<u8>(byte)) * 16777619u;
    return hash >> 8;
}

int Channel(u32 rgba, int i) { return static_cast<int>((rgba >> (24 - 8 * i)) & 0xFF); }

TEST_F(AIScriptAPIBlocksPluginTest, APluginWritesTenThousandPositionsInOneBlock) {
    EXPECT_EQ(
        Run("local o = scene.createRuntimeObject ( theScene ( ), '' ) local m = shape.createRuntimeMesh ( o, false )"
            " mesh.addSubset ( m ) mesh.createSubsetVertexBuffer ( m, 0, 10000 )"
            " local n = P ( 0, m, 0 ) mesh.lockSubsetVertexBuffer ( m, 0, 1 ) local s = n"
            " for _, v in ipairs ( { 0, 1, 5000, 9999 } ) do local x, y, z = mesh.getSubsetVertexPosition ( m, 0, v )"
            " s = s .. '|' .. x .. ',' .. y .. ',' .. z end mesh.unlockSubsetVertexBuffer ( m, 0 ) trace = s"),
        "10000|0,0,0.5|1,2,1.5|5000,10000,5000.5|9999,19998,9999.5");
}

TEST_F(AIScriptAPIBlocksPluginTest, APluginPastesTheImageTheStageShows) {
    ASSERT_TRUE(
        RunCommand("function paste ( ... ) local s = theScene ( )"
                   " for face = 0, 5 do scene.setSkyBoxFaceMap ( s, face, '' ) end"
                   " scene.setBackgroundColor ( s, 1, 1, 1 ) scene.setBackgroundPixelMap ( s, 'Canvas' )"
                   " local r, g, b, a = P ( 1, pixelmap.getResourceHandle ( 'Canvas' ), ... )"
                   " return r .. ',' .. g .. ',' .. b .. ',' .. a end"));
    // White gives the screen's share of a full texel; then red on the left, blue on the right.
    EXPECT_EQ(Run("trace = paste ( 255, 255, 255, 255, 255, 255 )"), "255,255,255,255");
    ASSERT_TRUE(pRenderer->Draw(pScene, true));
    const u32 whiteLeft = ReadPixel(2, kDemoSceneHeight - 3);
    const u32 whiteRight = ReadPixel(kDemoSceneWidth - 3, kDemoSceneHeight - 3);
    ASSERT_GT(Channel(whiteLeft, 0), 64) << std::hex << whiteLeft;
    EXPECT_EQ(Run("trace = paste ( 255, 0, 0, 0, 0, 255 )"), "0,0,255,255");
    ASSERT_TRUE(pRenderer->Draw(pScene, true));
    const u32 left = ReadPixel(2, kDemoSceneHeight - 3), right = ReadPixel(kDemoSceneWidth - 3, kDemoSceneHeight - 3);
    const int expectedLeft[3] = {Channel(whiteLeft, 0), 0, 0};
    const int expectedRight[3] = {0, 0, Channel(whiteRight, 2)};
    for (int i = 0; i < 3; ++i) {
        EXPECT_LE(std::abs(Channel(left, i) - expectedLeft[i]), kDemoSceneTolerance) << std::hex << left;
        EXPECT_LE(std::abs(Channel(right, i) - expectedRight[i]), kDemoSceneTolerance) << std::hex << right;
    }
}

TEST_F(AIScriptAPIBlocksPluginTest, APluginKeepsAnObjectAcrossScriptCallsAndMovesFileBytes) {
    // Kept in one call, the object is the plug-in's again in a later one, until it gives it back.
    EXPECT_EQ(Run("local o = scene.createRuntimeObject ( theScene ( ), '' ) code = object.getHashCode ( o )"
                  " trace = tostring ( P ( 2, o ) )"),
              "true");
    EXPECT_EQ(AIScriptAPIObject::GetStaticHandleCount(), 1u);
    EXPECT_EQ(Run("trace = tostring ( object.getHashCode ( P ( 3 ) ) == code and code ~= '00000000' )"), "true");
    EXPECT_EQ(Run("P ( 4 ) trace = type ( P ( 3 ) ) .. ',' .. object.getHashCode ( P ( 3 ) )"), "userdata,00000000");
    EXPECT_EQ(AIScriptAPIObject::GetStaticHandleCount(), 0u);

    // A texture of the mounted pack, whole; then one byte short of its room, which it refuses.
    const std::string tga = Velmora::Test::TemporaryFolder::ReadFile(
        std::string(VELMORA_TEST_DATA_DIR) + "/DemoGame/Game/Resources/Textures/StageSkyFront.tga");
    ASSERT_FALSE(tga.empty());
    const std::string size = std::to_string(tga.size()), more = std::to_string(tga.size() + 1);
    EXPECT_EQ(Run("local name = 'Resources/Textures/StageSkyFront.tga'"
                  " local ok, hash = P ( 5, name, " +
                  size + ", " + more +
                  " )"
                  " local short, untouched = P ( 5, name, " +
                  std::to_string(tga.size() - 1) +
                  ", 1 )"
                  " trace = tostring ( ok ) .. ',' .. hash .. ',' .. tostring ( short ) .. ',' .. untouched"),
              "true," + std::to_string(Fnv24(tga + '\xEE')) + ",false," + std::to_string(Fnv24("\xEE")));
    EXPECT_EQ(Run("trace = tostring ( P ( 6, 'made.txt', 'from the plug-in' ) ) .. ','"
                  " .. tostring ( P ( 6, 'up/made.txt', 'x' ) )"),
              "true,false");
    EXPECT_EQ(Made(), std::vector<std::string>{"made.txt=from the plug-in"});
}

// The same block shape drawn: 10,000 vertices repeating one triangle in front of the stage's
// camera change the middle of the frame and leave a corner as it was.
TEST_F(AIScriptAPIBlocksPluginTest, TheStageShowsTheMeshAPluginWrote) {
    ASSERT_TRUE(pRenderer->Draw(pScene, true));
    const u32 middle = ReadPixel(kDemoSceneWidth / 2, kDemoSceneHeight / 2), corner = ReadPixel(2, 2);
    EXPECT_EQ(
        Run("local o = scene.createRuntimeObject ( theScene ( ), '' ) local m = shape.createRuntimeMesh ( o, false )"
            " mesh.addSubset ( m ) mesh.createSubsetVertexBuffer ( m, 0, 10000 )"
            " local n = P ( 7, m, 0, -1, 1, 3, 1, 1, 3, 0, 4, 3 ) mesh.updateBoundingVolumes ( m ) trace = n"),
        "10000");
    ASSERT_TRUE(pRenderer->Draw(pScene, true));
    EXPECT_NE(ReadPixel(kDemoSceneWidth / 2, kDemoSceneHeight / 2), middle) << std::hex << middle;
    EXPECT_EQ(ReadPixel(2, 2), corner) << std::hex << corner;
}

}  // namespace BlocksPluginTest
}  // namespace EngineCore
}  // namespace Velmora
