// The "shape" package's map rows seen in frames of the demo game's "Stage" on llvmpipe: a texture of
// two halves laid over the block's base map and scrolled by half its width, and a Theora clip that
// ffmpeg makes (red frames, then green), packed as a movie resource of a second pack beside the demo
// game's, played in the block's effect map 0 over the movie of the block's material, paused,
// stopped, and taken away while the player still runs it. The movie player's passes run on the
// test's own clock, 20 ms before each frame drawn, so that what a frame shows does not depend on
// how fast the player's thread keeps up.
#include <gtest/gtest.h>

#include <algorithm>
#include <string>
#include <vector>

#include "EngineCore/HighLevel/AI/API/Shape/AIScriptAPIShape.h"
#include "EngineCore/HighLevel/Graphics/Materials/GFXMaterial.h"
#include "EngineCore/HighLevel/Graphics/Meshes/GFXMesh.h"
#include "EngineCore/HighLevel/Graphics/Meshes/GFXMeshInstance.h"
#include "EngineCore/HighLevel/Graphics/Textures/GFXTexture.h"
#include "EngineCore/HighLevel/Movie/MOVMovie.h"
#include "EngineCore/HighLevel/Movie/MOVPlayer.h"
#include "EngineCore/Kernel/ResourceFactory.h"
#include "EngineCore/LowLevel/Core/Files/FileManager.h"
#include "EngineCore/LowLevel/Core/Files/PakFile.h"
#include "EngineCore/LowLevel/Core/Memory/Memory.h"
#include "tests/EngineCore/HighLevel/Movie/MovieTestSupport.h"
#include "tests/EngineCore/HighLevel/Rendering/RendererDemoStageBlock.h"
#include "tests/data/DemoGame/DemoStage.h"
#include "tests/support/TestPacks.h"

namespace Velmora {
namespace EngineCore {
namespace ShapeMapsStageTest {

namespace Stage = Velmora::Test::DemoStage;

const GFXColor kRed(255, 0, 0, 255);
const GFXColor kBlue(0, 0, 255, 255);

// Clips ffmpeg makes once for the test program: 64 x 64 Theora at 25 frames a second, one second
// of red then one of green, and one second of blue.
struct ShapeClips {
    static const ShapeClips& Get() {
        static const ShapeClips clips;
        return clips;
    }
    // The centre texel of the picture at that time: ffmpeg's decoded planes put through the movie's
    // conversion, which reads the planes at full range. Black when ffmpeg cannot decode it.
    static GFXColor DecodedTexel(const std::string& path, float seconds) {
        std::vector<unsigned char> planes;
        if (!Velmora::Test::RunTool("ffmpeg -nostdin -v error -ss " + std::to_string(seconds) + " -i '" + path +
                                        "' -frames:v 1 -f rawvideo -pix_fmt yuv420p -",
                                    {}, planes) ||
            planes.size() != 64 * 64 * 3 / 2)
            return GFXColor(0, 0, 0, 255);
        const int luma = planes[32 * 64 + 32];
        const int cb = planes[64 * 64 + 16 * 32 + 16] - 128;
        const int cr = planes[64 * 64 + 32 * 32 + 16 * 32 + 16] - 128;
        const auto byte = [](int value) { return static_cast<u8>(value < 0 ? 0 : value > 255 ? 255 : value); };
        return GFXColor(byte(luma + ((cr * 91881) >> 16)), byte(luma - (((cb * 22553) >> 16) + ((cr * 46801) >> 16))),
                        byte(luma + ((cb * 116129) >> 16)), 255);
    }

    // A pack of the two clips, stored as they are, as the movies "RedGreen" and "Blue"; empty when
    // a clip is missing.
    std::string Pack() const {
        if (sRedGreen.empty() || sBlue.empty()) return std::string();
        const std::string redGreen = Velmora::Test::TemporaryFolder::ReadFile(sRedGreen);
        const std::string blue = Velmora::Test::TemporaryFolder::ReadFile(sBlue);
        const std::string bytes = Velmora::Test::MakePack(
            Tools::PackWriter::Options(),
            {{"Resources/Movies/RedGreen.ogg", redGreen, Tools::PackWriter::kStorageRaw},
             {"Resources/Movies/Blue.ogg", blue, Tools::PackWriter::kStorageRaw}});
        return bytes.empty() ? std::string() : oFolder.WriteFile("clips.ypk", bytes);
    }

    std::string sRedGreen;
    std::string sBlue;

private:
    ShapeClips() {
        const std::string colour = "-f lavfi -i color=size=64x64:rate=25:duration=1:c=";
        const std::string theora = " -pix_fmt yuv420p -c:v libtheora -q:v 10 ";
        sRedGreen = Make("redgreen.ogg", colour + "0xFF0000 " + colour +
                                             "0x00FF00 -filter_complex '[0:v][1:v]concat=n=2:v=1:a=0'" + theora);
        sBlue = Make("blue.ogg", colour + "0x0000FF" + theora);
    }
    std::string Make(const std::string& name, const std::string& arguments) const {
        const std::string path = oFolder.GetPath() + "/" + name;
        std::string output;
        if (!Velmora::Test::RunToolText("ffmpeg -nostdin -v error " + arguments + "-y '" + path + "' && echo ok", output))
            return std::string();
        return output == "ok" ? path : std::string();
    }
    Velmora::Test::TemporaryFolder oFolder;
};

class RendererDemoStageShapeMaps : public RendererDemoStageBlockFixture {
protected:
    void TearDown() override {
        for (Resource* resource : aHeld) resource->Release();
        aHeld.clear();
        RendererDemoStageBlockFixture::TearDown();
    }

    Resource* Create(Resource::Type type, const char* name) {
        Resource* resource = Kernel::GetInstance()->GetResourceFactory()->CreatePersistantResource(type, String(name));
        if (resource) aHeld.push_back(resource);
        return resource;
    }
    // Mounts the clips' pack beside the demo game's; false when ffmpeg or the pack failed.
    static bool MountClips() {
        const std::string path = ShapeClips::Get().Pack();
        PakFile* pak = nullptr;
        if (path.empty() || !Alloc(pak, true, "RendererDemoStageShapeMaps", __LINE__, 0)) return false;
        if (!pak->LoadPakFile(String(path.c_str()), false, nullptr, String(), 0, false)) {
            Free(pak);
            return false;
        }
        Kernel::GetInstance()->GetFileManager()->AddPakFile(pak);
        pak->SetUsePakSystem(true);
        return true;
    }
    // The movie resource of that name, loaded from the mounted packs and held by the test; null
    // when it does not load.
    MOVMovie* Movie(const char* name) {
        Resource* movie = Kernel::GetInstance()->GetResourceFactory()->GetResource(Resource::kTypeMovie, String(name),
                                                                                   String(), false);
        if (movie) aHeld.push_back(movie);
        return static_cast<MOVMovie*>(movie);
    }
    // The drawn colour at a point of the block's top, which faces the light.
    u32 TopAt(float x, float z) const {
        int px = 0, py = 0;
        Project(Vector3(x, Stage::BlockSize().y, z), px, py);
        EXPECT_TRUE(IsInFrame(px, py));
        return ReadPixel(px, py);
    }
    static u32 Lit(GFXColor texel) {
        return DemoSceneLit(texel, Stage::MaterialAmbient(), Stage::SceneAmbient(), Stage::MaterialDiffuse(),
                            Stage::LightColor(), 1.0f);
    }
    // One pass of the movie player (whose thread the test holds) 20 ms on, then a frame drawn.
    void DrawFrame() {
        MovieTestBase::Player().GetThread().RunOneFrame(0.02f);
        EXPECT_TRUE(pRenderer->Draw(pScene, true));
    }
    // Frames drawn until the movie's cursor reaches the time (at most 10 s of the movie); the
    // cursor it reached.
    float DrawUntil(const MOVMovie* movie, float seconds) {
        float cursor = movie->GetPlaybackCursorInSeconds();
        for (int frame = 0; frame < 500 && cursor < seconds; ++frame) {
            DrawFrame();
            cursor = movie->GetPlaybackCursorInSeconds();
        }
        return cursor;
    }
    void DrawFrames(int count) {
        for (int frame = 0; frame < count; ++frame) DrawFrame();
    }

    std::vector<Resource*> aHeld;
};

// The top's texture coordinates run with x: u = (x + 1) / 2. A texture red on its left half and
// blue on its right shows red at x = -0.5 (u 0.25) and blue at x = 0.5 (u 0.75); offset by half its
// width it shows the other half at each.
TEST_F(RendererDemoStageShapeMaps, AUVOffsetOfAHalfSwapsTheHalvesOfATwoHalfTexture) {
    auto* halves = static_cast<GFXTexture*>(Create(Resource::kTypeTexture, "TwoHalves"));
    ASSERT_NE(halves, nullptr);
    std::vector<u8> texels(16 * 16 * 4, 255);
    for (u32 i = 0; i < 16 * 16; ++i) {
        const bool left = i % 16 < 8;
        texels[i * 4 + 0] = left ? 255 : 0;
        texels[i * 4 + 1] = 0;
        texels[i * 4 + 2] = left ? 0 : 255;
    }
    ASSERT_TRUE(halves->CreateColor32(16, 16, 1, GFXTexture::kUsageStatic, 0, GFXColor(0u), texels.data(),
                                      GFXTexture::kFormatR8G8B8A8, 1));
    AIScriptAPIShape::OverrideMeshSubsetMaterialEffectMap0(pBlock, 0, StringView("TwoHalves", 9),
                                                           GFXMeshInstance::kMapTypeTexture);
    ASSERT_EQ(AIScriptAPIShape::GetMeshSubsetMaterialEffectMap0Override(pBlock, 0).sName, String("TwoHalves"));
    ASSERT_TRUE(pRenderer->Draw(pScene, true));
    EXPECT_TRUE(DemoSceneColorsNear(TopAt(-0.5f, 0.0f), Lit(kRed)));
    EXPECT_TRUE(DemoSceneColorsNear(TopAt(0.5f, 0.0f), Lit(kBlue)));

    AIScriptAPIShape::SetMeshSubsetMaterialEffectMap0AdditionalUVOffset(pBlock, 0, 0.5f, 0.0f);
    ASSERT_TRUE(pRenderer->Draw(pScene, true));
    EXPECT_TRUE(DemoSceneColorsNear(TopAt(-0.5f, 0.0f), Lit(kBlue)));
    EXPECT_TRUE(DemoSceneColorsNear(TopAt(0.5f, 0.0f), Lit(kRed)));

    // Removed, the block shows its own texture again.
    AIScriptAPIShape::OverrideMeshSubsetMaterialEffectMap0(pBlock, 0, StringView(), 0);
    AIScriptAPIShape::SetMeshSubsetMaterialEffectMap0AdditionalUVOffset(pBlock, 0, 0.0f, 0.0f);
    ASSERT_TRUE(pRenderer->Draw(pScene, true));
    EXPECT_TRUE(DemoSceneColorsNear(TopAt(0.0f, 0.0f), Lit(Stage::BlockTexel())));
}

// The block's material plays the blue clip; the red-then-green clip laid over the subset's effect
// map 0 is the one the movie rows drive and the one drawn.
TEST_F(RendererDemoStageShapeMaps, AMovieOverridePlaysPausesAndStopsWithTheFrames) {
    ASSERT_TRUE(MountClips()) << "ffmpeg could not make the clips";
    MOVMovie* redGreen = Movie("RedGreen");
    MOVMovie* blue = Movie("Blue");
    ASSERT_TRUE(redGreen && blue);
    // Started by the movies' loading, held from here on.
    ASSERT_TRUE(MovieTestBase::HoldThread());
    // The pack's material, loaded for this test alone.
    GFXMaterial* material = AIScriptAPIShape::GetMeshInstance(pBlock)->GetMaterialAt(0);
    ASSERT_NE(material, nullptr);
    material->SetEffectMap0Movie(blue);
    ASSERT_EQ(AIScriptAPIShape::GetMeshSubsetEffectMap0Movie(pBlock, 0), blue);
    blue->Pause();

    AIScriptAPIShape::OverrideMeshSubsetMaterialEffectMap0(pBlock, 0, StringView("RedGreen", 8),
                                                           GFXMeshInstance::kMapTypeMovie);
    ASSERT_EQ(AIScriptAPIShape::GetMeshSubsetEffectMap0Movie(pBlock, 0), redGreen);
    AIScriptAPIShape::PauseMeshSubsetMaterialEffectMap0Movie(pBlock, 0);
    DrawFrames(5);
    EXPECT_LT(AIScriptAPIShape::GetMeshSubsetMaterialEffectMap0MoviePlaybackCursor(pBlock, 0), 0.1f);

    AIScriptAPIShape::PlayMeshSubsetMaterialEffectMap0Movie(pBlock, 0);
    EXPECT_FALSE(redGreen->IsPaused());
    EXPECT_TRUE(blue->IsPaused()) << "the material's movie is not the one played";
    // Within the red second, then within the green one.
    const float reached = DrawUntil(redGreen, 0.2f);
    ASSERT_TRUE(pRenderer->Draw(pScene, true));
    const GFXColor red = ShapeClips::DecodedTexel(ShapeClips::Get().sRedGreen, 0.5f);
    EXPECT_GT(red.GetRed(), 220);
    EXPECT_LT(red.GetGreen(), 32);
    EXPECT_GE(reached, 0.2f);
    EXPECT_LT(redGreen->GetPlaybackCursorInSeconds(), 0.5f);
    EXPECT_TRUE(DemoSceneColorsNear(TopAt(0.0f, 0.0f), Lit(red)));
    EXPECT_GE(DrawUntil(redGreen, 1.3f), 1.3f);
    // The frame drawn after the cursor passed into the green second.
    ASSERT_TRUE(pRenderer->Draw(pScene, true));
    const GFXColor green = ShapeClips::DecodedTexel(ShapeClips::Get().sRedGreen, 1.5f);
    EXPECT_GT(green.GetGreen(), 220);
    EXPECT_LT(green.GetRed(), 32);
    EXPECT_TRUE(DemoSceneColorsNear(TopAt(0.0f, 0.0f), Lit(green)));
    EXPECT_FLOAT_EQ(AIScriptAPIShape::GetMeshSubsetMaterialEffectMap0MoviePlaybackCursor(pBlock, 0),
                    redGreen->GetPlaybackCursorInSeconds());
    const float progress = AIScriptAPIShape::GetMeshSubsetMaterialEffectMap0MoviePlaybackProgress(pBlock, 0);
    // Partway through the clip: more than nothing of the file consumed, short of its end.
    EXPECT_GT(progress, 0.0f);
    EXPECT_LT(progress, 0.99f);
    EXPECT_EQ(blue->GetPlaybackCursorInSeconds(), 0.0f);

    // Paused, the cursor holds however many frames are drawn.
    AIScriptAPIShape::PauseMeshSubsetMaterialEffectMap0Movie(pBlock, 0);
    DrawFrames(2);
    const float held = redGreen->GetPlaybackCursorInSeconds();
    DrawFrames(10);
    EXPECT_EQ(redGreen->GetPlaybackCursorInSeconds(), held);

    // Stopped, it rewinds at the next frame drawn.
    AIScriptAPIShape::StopMeshSubsetMaterialEffectMap0Movie(pBlock, 0);
    ASSERT_TRUE(pRenderer->Draw(pScene, true));
    EXPECT_TRUE(redGreen->IsPaused());
    EXPECT_LT(redGreen->GetPlaybackCursorInSeconds(), 0.1f);
}

// The test lets its own reference on the playing movie go: taken away between frames, the override
// releases the movie while its player runs, and the block shows its own texture.
TEST_F(RendererDemoStageShapeMaps, AMovieTakenAwayWhilePlayingLeavesTheBlockItsTexture) {
    ASSERT_TRUE(MountClips()) << "ffmpeg could not make the clips";
    MOVMovie* redGreen = Movie("RedGreen");
    ASSERT_NE(redGreen, nullptr);
    ASSERT_TRUE(MovieTestBase::HoldThread());
    AIScriptAPIShape::OverrideMeshSubsetMaterialEffectMap0(pBlock, 0, StringView("RedGreen", 8),
                                                           GFXMeshInstance::kMapTypeMovie);
    AIScriptAPIShape::PlayMeshSubsetMaterialEffectMap0Movie(pBlock, 0);
    EXPECT_GT(DrawUntil(redGreen, 0.2f), 0.0f);
    aHeld.erase(std::find(aHeld.begin(), aHeld.end(), redGreen));
    redGreen->Release();
    DrawFrames(2);
    AIScriptAPIShape::OverrideMeshSubsetMaterialEffectMap0(pBlock, 0, StringView(), GFXMeshInstance::kMapTypeMovie);
    EXPECT_EQ(AIScriptAPIShape::GetMeshSubsetMaterialEffectMap0MoviePlaybackCursor(pBlock, 0), -1.0f);
    DrawFrames(3);
    EXPECT_TRUE(DemoSceneColorsNear(TopAt(0.0f, 0.0f), Lit(Stage::BlockTexel())));
}

}  // namespace ShapeMapsStageTest
}  // namespace EngineCore
}  // namespace Velmora
