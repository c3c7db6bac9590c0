// The light and projector packages seen in frames of the demo game's "Stage" on llvmpipe: the
// script rows, called as scripts call them, recolour and switch the scene's light, with the
// block's lit colour computed from the scene's settings, and aim a projector added to the loaded
// scene, whose two-colour texture lands on the floor where its field of view puts it, and nowhere
// when the floor lies outside its near and far distances; a movie map played from a script runs
// with the frames.
#include <gtest/gtest.h>

#include <cmath>
#include <lua.hpp>
#include <string>
#include <vector>

#include "EngineCore/HighLevel/AI/AIStack.h"
#include "EngineCore/HighLevel/AI/API/Light/AIScriptAPI_Light.h"
#include "EngineCore/HighLevel/AI/API/Projector/AIScriptAPIProjector.h"
#include "EngineCore/HighLevel/AI/API/Projector/AIScriptAPI_Projector.h"
#include "EngineCore/HighLevel/Game/Game.h"
#include "EngineCore/HighLevel/Graphics/Textures/GFXTexture.h"
#include "EngineCore/HighLevel/Movie/MOVMovie.h"
#include "EngineCore/HighLevel/Object/ObjectProjectorAttributes.h"
#include "EngineCore/Kernel/ResourceFactory.h"
#include "tests/EngineCore/HighLevel/Movie/MovieTestSupport.h"
#include "tests/EngineCore/HighLevel/Rendering/RendererDemoSceneFixture.h"
#include "tests/data/DemoGame/DemoStage.h"

namespace Velmora {
namespace EngineCore {
namespace {

namespace Stage = Velmora::Test::DemoStage;

class RendererDemoStageLightProjector : public RendererDemoSceneFixture {
protected:
    void SetUp() override {
        KernelTestFixture::SetUp();
        LoadScene(Stage::SceneName());
        for (u32 i = 0; i < pScene->GetObjectCount(); ++i)
            if (pScene->GetObjectAt(i)->GetType() & Object::kTypeLight) pLight = pScene->GetObjectAt(i);
        ASSERT_NE(pLight, nullptr);
        // A running game, whose handle table the rows read their handles in.
        Game* game = Game::Create();
        ASSERT_NE(game, nullptr);
        Kernel::GetInstance()->SetCurrentGame(game);
        game->Release();
    }
    void TearDown() override {
        Kernel::GetInstance()->SetCurrentGame(nullptr);
        for (Resource* map : {pSlide, pReel})
            if (map) map->Release();
        RendererDemoSceneFixture::TearDown();
    }

    // Calls a row as a script does: with a new handle on the object, then the Lua expressions of
    // arguments; false when it raises an error.
    static bool CallRow(lua_CFunction row, Object* object, const std::string& arguments = "") {
        AIStack* stack = Kernel::GetInstance()->GetCurrentAIStack();
        if (!stack) return false;
        lua_State* state = luaL_newstate();
        const std::string chunk = "local f, h = ... f ( h" + (arguments.empty() ? "" : ", " + arguments) + " )";
        bool called = luaL_loadstring(state, chunk.c_str()) == 0;
        if (called) {
            lua_pushcfunction(state, row);
            AIStack::PushTemporaryHandle(state, stack->CreateTemporaryHandle(AIStack::kHandleObject, object, false));
            called = lua_pcall(state, 2, 0, 0) == 0;
        }
        lua_close(state);
        stack->ClearTemporaryHandles();
        return called;
    }

    // The lit colour of a texel of the block's or the floor's under a light of that colour.
    static u32 Lit(GFXColor texel, GFXColor light, float incidence) {
        return DemoSceneLit(texel, Stage::MaterialAmbient(), Stage::SceneAmbient(), Stage::MaterialDiffuse(), light,
                            incidence);
    }
    // The drawn pixel of a world point.
    u32 PixelOf(const Vector3& point) {
        int x = 0, y = 0;
        Project(point, x, y);
        EXPECT_TRUE(IsInFrame(x, y)) << point.x << ", " << point.y << ", " << point.z << " is off the frame";
        return ReadPixel(x, y);
    }
    // A projector added to the loaded scene at kBeamPosition, looking straight down, white at full
    // opacity, with the field of view given in degrees.
    Object* AddBeam(float degrees) {
        Object* beam = pScene->CreateObject(Object::kTypeProjector);
        if (!beam) return nullptr;
        beam->SetFlags(beam->GetFlags() | Object::kFlagVisible);
        beam->GetTransform().SetTranslation(kBeamPosition, kGlobalSpace);
        beam->GetTransform().SetRotation(Quaternion(0.70710677f, 0.0f, 0.0f, 0.70710677f), kGlobalSpace);
        const bool set = CallRow(AIScriptAPI_projector_setColor, beam, "1, 1, 1") &&
                         CallRow(AIScriptAPI_projector_setOpacity, beam, "1") &&
                         CallRow(AIScriptAPI_projector_setFieldOfView, beam, std::to_string(degrees));
        return set ? beam : nullptr;
    }
    // A frame: the beam's bounds brought up to date after its changes, as the scene's update does,
    // then the scene drawn.
    bool DrawFrame(Object* beam) {
        beam->Update(true);
        return pRenderer->Draw(pScene, true);
    }

    static inline const Vector3 kBeamPosition = Vector3(4.0f, 3.0f, -3.0f);
    Object* pLight = nullptr;
    Resource* pSlide = nullptr;
    Resource* pReel = nullptr;
};

// The block's top faces the light: its lit colour follows the colour that setColor stores (1, 0.5,
// 0.25 give the bytes 255, 127, 63); the side along the light keeps the ambient part only.
TEST_F(RendererDemoStageLightProjector, SetColorRelightsTheBlock) {
    ASSERT_TRUE(CallRow(AIScriptAPI_light_setColor, pLight, "1, 0.5, 0.25"));
    ASSERT_TRUE(pRenderer->Draw(pScene, true));
    const GFXColor stored(255, 127, 63, 255);
    EXPECT_TRUE(DemoSceneColorsNear(PixelOf(Vector3(0.0f, 2.0f, 0.0f)), Lit(Stage::BlockTexel(), stored, 1.0f)));
    EXPECT_TRUE(DemoSceneColorsNear(PixelOf(Vector3(-3.0f, 0.0f, 2.0f)), Lit(Stage::FloorTexel(), stored, 1.0f)));
    EXPECT_TRUE(DemoSceneColorsNear(PixelOf(Vector3(0.0f, 1.0f, 1.0f)), Lit(Stage::BlockTexel(), stored, 0.0f)));
}

// Switched off, the light leaves the scene's ambient light alone; switched on again, it lights.
TEST_F(RendererDemoStageLightProjector, SetActiveFalseLeavesOnlyTheAmbient) {
    ASSERT_TRUE(CallRow(AIScriptAPI_light_setActive, pLight, "false"));
    ASSERT_TRUE(pRenderer->Draw(pScene, true));
    EXPECT_TRUE(
        DemoSceneColorsNear(PixelOf(Vector3(0.0f, 2.0f, 0.0f)), Lit(Stage::BlockTexel(), Stage::LightColor(), 0.0f)));
    EXPECT_TRUE(
        DemoSceneColorsNear(PixelOf(Vector3(6.0f, 0.0f, -8.0f)), Lit(Stage::FloorTexel(), Stage::LightColor(), 0.0f)));
    ASSERT_TRUE(CallRow(AIScriptAPI_light_setActive, pLight, "true"));
    ASSERT_TRUE(pRenderer->Draw(pScene, true));
    EXPECT_TRUE(
        DemoSceneColorsNear(PixelOf(Vector3(0.0f, 2.0f, 0.0f)), Lit(Stage::BlockTexel(), Stage::LightColor(), 1.0f)));
}

// A texture red on its left half and blue on its right, projected straight down from 3 above the
// floor: the footprint reaches h tan(fov) either side of the point below the projector (its field
// of view is the half-angle), red where the texture's left half falls (the projector's x axis is
// the world's), blue under the right half; the floor keeps its colour outside the footprint, and
// everywhere when it lies past the far distance or before the near one.
TEST_F(RendererDemoStageLightProjector, ATwoColourTextureLandsWhereTheFieldOfViewPutsIt) {
    ASSERT_TRUE(pRenderer->Draw(pScene, true));
    const float height = kBeamPosition.y, degrees = 20.0f;
    const float half = height * std::tan(degrees * 0.017453292f);
    const Vector3 below(kBeamPosition.x, 0.0f, kBeamPosition.z);
    const Vector3 red = below - Vector3(0.5f * half, 0.0f, 0.0f), blue = below + Vector3(0.5f * half, 0.0f, 0.0f);
    // Just outside the footprint on three sides, and just inside it towards the viewer.
    const Vector3 left = below - Vector3(1.1f * half, 0.0f, 0.0f), right = below + Vector3(1.1f * half, 0.0f, 0.0f);
    const Vector3 beyond = below + Vector3(0.0f, 0.0f, 1.1f * half);
    const Vector3 nearEdge = red + Vector3(0.0f, 0.0f, 0.9f * half);
    const u32 plainRed = PixelOf(red), plainBlue = PixelOf(blue);
    const u32 plainOutside[3] = {PixelOf(left), PixelOf(right), PixelOf(beyond)};

    // 16 x 16 texels, so that the filtering blurs only the footprint's rim.
    pSlide = Kernel::GetInstance()->GetResourceFactory()->CreatePersistantResource(Resource::kTypeTexture,
                                                                                   String("TwoTone"));
    std::vector<u8> texels(16 * 16 * 4, 255);
    for (u32 i = 0; i < 16 * 16; ++i) {
        const bool leftHalf = i % 16 < 8;
        texels[i * 4 + 0] = leftHalf ? 255 : 0;
        texels[i * 4 + 1] = 0;
        texels[i * 4 + 2] = leftHalf ? 0 : 255;
    }
    ASSERT_TRUE(static_cast<GFXTexture*>(pSlide)->CreateColor32(16, 16, 1, GFXTexture::kUsageStatic, 0, GFXColor(0u),
                                                                texels.data(), GFXTexture::kFormatR8G8B8A8, 1));
    Object* beam = AddBeam(degrees);
    ASSERT_NE(beam, nullptr);
    // Its -Z axis, along which it projects, points down.
    ASSERT_GT(beam->GetTransform().GetZAxis(kGlobalSpace).y, 0.999f);
    ASSERT_TRUE(CallRow(AIScriptAPI_projector_setMap, beam, "'TwoTone', 1"));
    ASSERT_EQ(AIScriptAPIProjector::GetProjector(beam)->GetMap(), pSlide);

    // Drawn over the lit floor with the blending of mode 0 (source over, at the opacity), a texel at
    // full opacity under the white colour replaces the floor's colour.
    ASSERT_TRUE(DrawFrame(beam));
    EXPECT_TRUE(DemoSceneColorsNear(PixelOf(red), 0xFF0000FFu)) << "left half";
    EXPECT_TRUE(DemoSceneColorsNear(PixelOf(nearEdge), 0xFF0000FFu)) << "left half, near edge";
    EXPECT_TRUE(DemoSceneColorsNear(PixelOf(blue), 0x0000FFFFu)) << "right half";
    const Vector3 outside[3] = {left, right, beyond};
    for (int i = 0; i < 3; ++i)
        EXPECT_TRUE(DemoSceneColorsNear(PixelOf(outside[i]), plainOutside[i])) << "outside the footprint, " << i;

    // The floor past the far distance, then before the near one: the projector reaches nothing.
    const struct { float fNear, fFar; } ranges[] = {{0.1f, height - 0.5f}, {height + 0.5f, 50.0f}};
    for (const auto& range : ranges) {
        ASSERT_TRUE(CallRow(AIScriptAPI_projector_setMinClipDistance, beam, std::to_string(range.fNear)));
        ASSERT_TRUE(CallRow(AIScriptAPI_projector_setMaxClipDistance, beam, std::to_string(range.fFar)));
        ASSERT_TRUE(DrawFrame(beam));
        EXPECT_TRUE(DemoSceneColorsNear(PixelOf(red), plainRed)) << range.fNear << " to " << range.fFar;
        EXPECT_TRUE(DemoSceneColorsNear(PixelOf(blue), plainBlue)) << range.fNear << " to " << range.fFar;
    }
    // Between them again, it lands.
    ASSERT_TRUE(CallRow(AIScriptAPI_projector_setMinClipDistance, beam, std::to_string(height - 0.5f)));
    ASSERT_TRUE(CallRow(AIScriptAPI_projector_setMaxClipDistance, beam, std::to_string(height + 0.5f)));
    ASSERT_TRUE(DrawFrame(beam));
    EXPECT_TRUE(DemoSceneColorsNear(PixelOf(blue), 0x0000FFFFu));
}

// A movie set as the map waits paused while frames are drawn; played, its cursor moves on with
// the frames.
TEST_F(RendererDemoStageLightProjector, AMovieMapPlayedFromAScriptRunsWithTheFrames) {
    ASSERT_TRUE(MovieFiles::Get().bMade) << "ffmpeg could not make the movie files";
    pReel = Kernel::GetInstance()->GetResourceFactory()->CreatePersistantResource(Resource::kTypeMovie, String("Reel"));
    ASSERT_NE(pReel, nullptr);
    auto* reel = static_cast<MOVMovie*>(pReel);
    ASSERT_TRUE(reel->LoadExternal(String(("file://" + MovieFiles::Get().sLongAudioVideo).c_str())));
    // The player's passes run 20 ms apart before each frame drawn, on the test's clock.
    ASSERT_TRUE(MovieTestBase::HoldThread());
    Object* beam = AddBeam(20.0f);
    ASSERT_NE(beam, nullptr);
    ASSERT_TRUE(CallRow(AIScriptAPI_projector_setMap, beam, "'Reel', 4"));
    ASSERT_EQ(AIScriptAPIProjector::GetMapMovie(beam), reel);

    ASSERT_TRUE(CallRow(AIScriptAPI_projector_pauseMapMovie, beam));
    for (int frame = 0; frame < 10; ++frame) {
        MovieTestBase::Player().GetThread().RunOneFrame(0.02f);
        ASSERT_TRUE(DrawFrame(beam));
    }
    EXPECT_TRUE(reel->IsPaused());
    const float paused = reel->GetPlaybackCursorInSeconds();
    EXPECT_LT(paused, 0.1f);

    ASSERT_TRUE(CallRow(AIScriptAPI_projector_playMapMovie, beam));
    float cursor = paused;
    for (int frame = 0; frame < 500 && cursor < paused + 0.5f; ++frame) {
        MovieTestBase::Player().GetThread().RunOneFrame(0.02f);
        ASSERT_TRUE(DrawFrame(beam));
        cursor = reel->GetPlaybackCursorInSeconds();
    }
    EXPECT_GE(cursor, paused + 0.5f);
    ASSERT_TRUE(CallRow(AIScriptAPI_projector_stopMapMovie, beam));
    ASSERT_TRUE(DrawFrame(beam));
    EXPECT_TRUE(reel->IsPaused());
}

}  // namespace
}  // namespace EngineCore
}  // namespace Velmora
