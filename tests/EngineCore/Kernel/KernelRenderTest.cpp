// The kernel's render step on Mesa's llvmpipe: the demo game, loaded from its pack and run through
// Kernel::RunOneFrame, draws its user's view of its scene on the main render target, in the
// viewport the rotation option turns; the frame read back.
#include <gtest/gtest.h>

#include <algorithm>
#include <cstring>
#include <vector>

#include "EngineCore/HighLevel/Game/Game.h"
#include "EngineCore/HighLevel/Game/GameFactory.h"
#include "EngineCore/HighLevel/Game/GamePlayer.h"
#include "EngineCore/HighLevel/HUD/HUDTree.h"
#include "EngineCore/HighLevel/Rendering/Renderer.h"
#include "EngineCore/HighLevel/Scene/Scene.h"
#include "EngineCore/HighLevel/Scene/SceneFactory.h"
#include "EngineCore/Kernel/Kernel.h"
#include "EngineCore/LowLevel/Core/Digests/Crc32.h"
#include "EngineCore/LowLevel/Core/Files/FileManager.h"
#include "EngineCore/LowLevel/Core/Files/PakFile.h"
#include "EngineCore/LowLevel/Graphics/Context/GFXRenderTarget.h"
#include "EngineCore/LowLevel/Graphics/GFXDevice/GFXDevice.h"
#include "EngineCore/LowLevel/Graphics/GFXDevice/GL/GLDriver.h"
#include "tests/EngineCore/HighLevel/Movie/MovieTestSupport.h"
#include "tests/support/DemoPack.h"
#include "tests/support/KernelTestFixture.h"
#include "tests/support/TemporaryFolder.h"
#include "tests/support/TerrainGrid.h"

namespace Velmora {
namespace EngineCore {
namespace {

const u32 kOldFrame = 0x204060FFu;
const u32 kBackground = 0x3366CCFFu;

double SteadyClock(void* now) {
    double& seconds = *static_cast<double*>(now);
    seconds += 1.0 / 60.0;
    return seconds;
}
void NoSleep(u32, void*) {}

u32 ReadPixel(int x, int y) {
    GLubyte rgba[4] = {0, 0, 0, 0};
    glDriver.glPixelStorei(GL_PACK_ALIGNMENT, 1);
    glDriver.glReadPixels(x, y, 1, 1, GL_RGBA, GL_UNSIGNED_BYTE, rgba);
    return (u32(rgba[0]) << 24) | (u32(rgba[1]) << 16) | (u32(rgba[2]) << 8) | rgba[3];
}

// The demo game from its pack, running, its user in its scene "Arena", on a 64 x 32 window target.
class KernelRender : public KernelTestFixture {
protected:
    void SetUp() override {
        KernelTestFixture::SetUp();
        Kernel* kernel = Kernel::GetInstance();
        kernel->SetWorkPath(String(oFolder.GetPath().c_str()));
        pDevice = kernel->GetGFXDevice();
        ASSERT_TRUE(pDevice->Init(0, 0, 64, 32, false, true, 0, false, nullptr, false, false, false, false));
        pTarget = pDevice->GetMainRenderTarget();
        kernel->SetMainRenderTarget(pTarget);
        String gameName;
        ASSERT_TRUE(MountDemoPack(gameName, "KernelRenderTest")) << "the demo pack does not load";
        pGame = kernel->GetGameFactory()->GetGame(gameName);
        ASSERT_NE(pGame, nullptr);
        pGame->SetFrameClock(&SteadyClock, &NoSleep, &fNow);
        // The user stays in "Arena" without a HUD: the game's second model, which moves it on, and
        // its third, which shows the menu, are left out.
        ASSERT_EQ(pGame->GetDefaultPlayerAIModelCount(), 3u);
        pGame->RemoveDefaultPlayerAIModelAt(2);
        pGame->RemoveDefaultPlayerAIModelAt(1);
        ASSERT_TRUE(pGame->Run());
        ASSERT_TRUE(pGame->LoadAllReferencedScenes());
        const Game::SceneRef* arena = pGame->GetReferencedScene(Crc32::Compute("Arena"));
        ASSERT_NE(arena, nullptr);
        pScene = arena->pScene;
        ASSERT_NE(pScene, nullptr);
        pScene->oBackgroundColor = GFXColor(kBackground);
        ASSERT_EQ(pGame->GetLocalPlayerCount(), 1u);
        pUser = pGame->GetLocalPlayerAt(0);
        pUser->SetScene(pScene);
    }
    void TearDown() override {
        if (pGame) {
            pGame->Stop();
            pGame->Release();
        }
        Kernel::GetInstance()->GetFileManager()->RemoveAllPakFile();
        Kernel::GetInstance()->SetWorkPath(String(""));
        KernelTestFixture::TearDown();
    }
    // Fills the target outside any frame.
    void Fill(u32 rgba) {
        pDevice->SetRenderTarget(pTarget);
        pDevice->Clear(true, true, true, true, GFXColor(rgba), true, true, true, true);
    }

    Velmora::Test::TemporaryFolder oFolder;
    double fNow = 0.0;
    GFXDevice* pDevice = nullptr;
    GFXRenderTarget* pTarget = nullptr;
    Game* pGame = nullptr;
    Scene* pScene = nullptr;
    GamePlayer* pUser = nullptr;
};

TEST_F(KernelRender, TheDemoGameClearsTheTargetToItsSceneBackground) {
    Fill(kOldFrame);
    EXPECT_TRUE(Kernel::GetInstance()->RunOneFrame());
    EXPECT_FALSE(Kernel::GetInstance()->GetLastRenderingError());
    EXPECT_EQ(ReadPixel(5, 5), kBackground);
    EXPECT_EQ(ReadPixel(60, 30), kBackground);
    // The renderer was made on the way and drew the user's scene.
    Renderer* renderer = Kernel::GetInstance()->GetRenderer();
    ASSERT_NE(renderer, nullptr);
    EXPECT_EQ(renderer->GetScene(), pScene);
    // The scene is seen through the user's camera alone.
    Object* camera = pUser->GetActiveCamera() ? pUser->GetActiveCamera() : pUser->GetMainCamera();
    if (camera) {
        EXPECT_EQ(pScene->GetActiveCamera(), camera);
        ASSERT_EQ(pScene->GetViewingCameras().GetCount(), 1u);
        EXPECT_EQ(pScene->GetViewingCameras()[0], camera);
    } else {
        EXPECT_EQ(pScene->GetViewingCameras().GetCount(), 0u);
    }

    // With rendering off nothing is drawn.
    Fill(kOldFrame);
    pGame->SetOption(Game::kOptionRenderingEnabled, 0, false);
    EXPECT_TRUE(Kernel::GetInstance()->RunOneFrame());
    EXPECT_EQ(ReadPixel(5, 5), kOldFrame);
}

// While the game's overlay movie plays it replaces the user's view; here a host player takes the
// movie, so the engine has no picture of it and the frame is the black screen alone.
TEST_F(KernelRender, AnOverlayMovieReplacesTheUsersViewWhileItPlays) {
    pGame->SetPlayOverlayExternalMovieCallback([](Game*, const String&, void*) { return true; }, nullptr);
    ASSERT_TRUE(pGame->PlayOverlayExternalMovie(String("Intro.ogv")));
    Fill(kOldFrame);
    EXPECT_TRUE(Kernel::GetInstance()->RunOneFrame());
    EXPECT_EQ(ReadPixel(5, 5), 0x000000FFu);
    EXPECT_EQ(ReadPixel(60, 30), 0x000000FFu);

    pGame->StopOverlayMovie();
    EXPECT_TRUE(Kernel::GetInstance()->RunOneFrame());
    EXPECT_EQ(ReadPixel(5, 5), kBackground);
}

// A movie the engine plays (ffmpeg's 320 x 240 test pattern, 1 s) fills the middle of the 2:1
// target between black bands, its picture changing as it plays, until the game stops it at full
// progress; the next frame is the user's view again.
TEST_F(KernelRender, AnEngineMovieIsShownUntilItsEndThenTheUsersView) {
    ASSERT_TRUE(MovieFiles::Get().bMade) << "ffmpeg could not make the movie files";
    ASSERT_TRUE(pGame->PlayOverlayExternalMovie(String(("file://" + MovieFiles::Get().sVideoOnly).c_str())));
    ASSERT_NE(pGame->GetOverlayMovie(), nullptr);
    MovieTestBase::HoldThread();
    // The picture spans x from 64 * (1 - 2/3) / 2 = 10.7 to 53.3.
    auto picture = [] {
        std::vector<u32> pixels;
        for (int y = 0; y < 32; ++y)
            for (int x = 12; x < 52; ++x) pixels.push_back(ReadPixel(x, y));
        return pixels;
    };
    std::vector<std::vector<u32>> shown;
    bool ended = false;
    for (u32 frame = 0; frame < 500; ++frame) {
        MovieTestBase::Player().GetThread().RunOneFrame(0.02f);
        const float progress = pGame->GetOverlayMovie()->GetPlaybackProgress();
        Fill(kOldFrame);
        ASSERT_TRUE(Kernel::GetInstance()->RunOneFrame());
        ended = pGame->GetOverlayMoviePath().IsEmpty();
        if (ended) {
            EXPECT_EQ(progress, 1.0f);
            EXPECT_EQ(pGame->GetOverlayMovie(), nullptr);
            EXPECT_EQ(ReadPixel(32, 16), kBackground);
            EXPECT_EQ(ReadPixel(5, 16), kBackground);
            break;
        }
        EXPECT_LT(progress, 1.0f);
        EXPECT_EQ(ReadPixel(5, 16), 0x000000FFu) << frame;
        EXPECT_EQ(ReadPixel(58, 16), 0x000000FFu) << frame;
        const std::vector<u32> pixels = picture();
        if (shown.empty() || shown.back() != pixels) shown.push_back(pixels);
    }
    EXPECT_TRUE(ended);
    // The pattern's frames: many different pictures; only the one drawn before the first frame was
    // decoded is black.
    const auto black = [](const std::vector<u32>& pixels) {
        return std::count(pixels.begin(), pixels.end(), 0x000000FFu) == static_cast<long>(pixels.size());
    };
    EXPECT_GE(std::count_if(shown.begin(), shown.end(), [&](const std::vector<u32>& p) { return !black(p); }), 10);
    for (size_t i = 1; i < shown.size(); ++i) EXPECT_FALSE(black(shown[i])) << i;
}

// Without a current game the kernel draws the scene it was given, until that scene is cleared.
TEST_F(KernelRender, WithoutAGameTheSceneToRenderIsDrawnUntilItIsCleared) {
    Kernel* kernel = Kernel::GetInstance();
    Scene* scene = kernel->GetSceneFactory()->CreateTemporaryScene(nullptr);
    ASSERT_NE(scene, nullptr);
    scene->oBackgroundColor = GFXColor(0x99CC33FFu);
    kernel->SetSceneToRenderOnMainRenderTarget(scene);
    Fill(kOldFrame);
    kernel->Render(false);
    pDevice->SetRenderTarget(pTarget);
    EXPECT_EQ(ReadPixel(5, 5), 0x99CC33FFu);
    scene->Clear();
    EXPECT_EQ(kernel->GetSceneToRenderOnMainRenderTarget(), nullptr);
    kernel->Render(false);
    pDevice->SetRenderTarget(pTarget);
    EXPECT_EQ(ReadPixel(5, 5), 0x000000FFu);
    scene->Release();
}

// Without a current game the terrain of the scene to render is refined each frame for the scene's
// active camera of that frame: a camera made active later takes over, and the one before may leave
// the scene and go.
TEST_F(KernelRender, WithoutAGameTheTerrainFollowsTheActiveCamera) {
    Kernel* kernel = Kernel::GetInstance();
    Scene* scene = kernel->GetSceneFactory()->CreateTemporaryScene(nullptr);
    ASSERT_NE(scene, nullptr);
    ASSERT_TRUE(scene->CreateTerrain());
    Velmora::Test::BuildTerrainGrid(*scene->GetTerrain(), 2, 2);
    ASSERT_TRUE(scene->GetTerrain()->RebuildChunkTree());
    const auto cameraAt = [scene](float z) {
        Object* camera = scene->CreateObject(Object::kTypeCamera);
        camera->GetTransform().SetTranslation(Vector3(0.0f, 0.0f, z), kGlobalSpace);
        camera->Update(true);
        return camera;
    };
    Object* first = cameraAt(0.0f);
    scene->SetActiveCamera(first);
    kernel->SetSceneToRenderOnMainRenderTarget(scene);
    kernel->Render(false);
    ASSERT_EQ(scene->GetViewingCameras().GetCount(), 1u);
    EXPECT_EQ(scene->GetViewingCameras()[0], first);
    EXPECT_GT(scene->GetTerrain()->GetChunkTree().GetActiveNodeCount(), 1u);

    Object* far = cameraAt(1000.0f);
    scene->SetActiveCamera(far);
    scene->RemoveObject(first, false);
    kernel->Render(false);
    ASSERT_EQ(scene->GetViewingCameras().GetCount(), 1u);
    EXPECT_EQ(scene->GetViewingCameras()[0], far);
    // From that far only the root is drawn.
    EXPECT_EQ(scene->GetTerrain()->GetChunkTree().GetActiveNodeCount(), 1u);
    scene->Clear();
    scene->Release();
}

// The user's viewport (0, 0, 0.5, 1) on the target for each viewport rotation option: the quadrants
// bottom left, bottom right, top left, top right that the frame clears; a viewport without width
// draws nothing. The target's own viewport comes back afterwards.
TEST_F(KernelRender, TheUserViewportFollowsTheRotationOption) {
    struct Case {
        u32 iRotation;
        float fWidth;
        bool aCleared[4];
    };
    const Case cases[] = {
        {0, 0.5f, {true, false, true, false}}, {1, 0.5f, {true, true, false, false}},
        {2, 0.5f, {false, true, false, true}}, {3, 0.5f, {false, false, true, true}},
        {7, 0.5f, {true, true, true, true}},   {0, 0.0f, {false, false, false, false}},
    };
    const int points[4][2] = {{16, 8}, {48, 8}, {16, 24}, {48, 24}};
    for (const Case& c : cases) {
        const GamePlayer::Viewport viewport = {0.0f, 0.0f, c.fWidth, 1.0f};
        pUser->SetViewport(&viewport);
        pGame->SetOption(Game::kOptionViewportRotation, c.iRotation, false);
        Fill(kOldFrame);
        EXPECT_TRUE(Kernel::GetInstance()->RunOneFrame());
        pDevice->SetRenderTarget(pTarget);
        for (int i = 0; i < 4; ++i)
            EXPECT_EQ(ReadPixel(points[i][0], points[i][1]), c.aCleared[i] ? kBackground : kOldFrame)
                << c.iRotation << " " << i;
        EXPECT_EQ(std::vector<float>(pTarget->aViewport, pTarget->aViewport + 4),
                  (std::vector<float>{0.0f, 0.0f, 1.0f, 1.0f}));
    }
}

// The user's HUD is laid out in the user's viewport, the left half of the target, and drawn over
// the scene there; the frame gives back the reference it took on the tree.
TEST_F(KernelRender, TheUsersHUDIsDrawnOverItsViewInItsViewport) {
    const GamePlayer::Viewport viewport = {0.0f, 0.0f, 0.5f, 1.0f};
    pUser->SetViewport(&viewport);
    HUDTree* hud = pUser->GetHUDTree();
    ASSERT_NE(hud, nullptr);
    // Half the viewport's width and height, in its middle: x 8 to 24, y 8 to 24.
    HUDElement* box = hud->CreateElement(HUDElement::kTypePicture, nullptr);
    ASSERT_NE(box, nullptr);
    box->SetSize(Vector2(1.0f, 1.0f));
    box->SetBackgroundColor(GFXColor(0x00FF00FFu));
    box->SetBorderColor(GFXColor(0u));
    const u32 references = hud->GetRefCount();
    Fill(kOldFrame);
    EXPECT_TRUE(Kernel::GetInstance()->RunOneFrame());
    pDevice->SetRenderTarget(pTarget);
    EXPECT_EQ(ReadPixel(16, 16), 0x00FF00FFu);
    EXPECT_EQ(ReadPixel(4, 16), kBackground);
    EXPECT_EQ(ReadPixel(48, 16), kOldFrame);
    const GFXViewport& laidOut = hud->GetViewport();
    EXPECT_EQ(std::vector<float>({laidOut.x, laidOut.y, laidOut.width, laidOut.height}),
              (std::vector<float>{0.0f, 0.0f, 0.5f, 1.0f}));
    EXPECT_EQ(hud->GetRefCount(), references);

    // A user whose rendering is off queues no HUD.
    pUser->SetRenderingEnabled(false);
    Fill(kOldFrame);
    EXPECT_TRUE(Kernel::GetInstance()->RunOneFrame());
    pDevice->SetRenderTarget(pTarget);
    EXPECT_EQ(ReadPixel(16, 16), kOldFrame);
    EXPECT_EQ(hud->GetRefCount(), references);
}

// With a stereo mode in the game's options the user's scene is drawn as a stereo pair: mode 1
// clears both halves of the target though the user's viewport is the left one; the float options
// arrive as floats; mode 0 draws the user's viewport alone.
TEST_F(KernelRender, TheStereoOptionsDrawTheUsersSceneAsAStereoPair) {
    const GamePlayer::Viewport viewport = {0.0f, 0.0f, 0.5f, 1.0f};
    pUser->SetViewport(&viewport);
    const float separation = 0.1f;
    u32 bits = 0;
    std::memcpy(&bits, &separation, sizeof(bits));
    pGame->SetOption(Game::kOptionStereoscopic3DSeparation, bits, false);
    for (const u32 mode : {0x101u, 0x100u}) {
        pGame->SetOption(Game::kOptionStereoscopic3DMode, mode, false);
        Fill(kOldFrame);
        EXPECT_TRUE(Kernel::GetInstance()->RunOneFrame());
        pDevice->SetRenderTarget(pTarget);
        EXPECT_EQ(ReadPixel(16, 16), kBackground) << mode;
        EXPECT_EQ(ReadPixel(48, 16), (mode & 0xFFu) ? kBackground : kOldFrame) << mode;
        EXPECT_EQ(std::vector<float>(pTarget->aViewport, pTarget->aViewport + 4),
                  (std::vector<float>{0.0f, 0.0f, 1.0f, 1.0f}));
        EXPECT_EQ(pDevice->oInput.iOutputRoute, u8(GFXDevice::kOutputRouteNormal));
    }
}

// With the antialiasing option the finished frame goes through the filter, which copies it into
// the target's colour copy; without, no copy is made.
TEST_F(KernelRender, TheAntialiasingOptionFiltersTheFinishedFrame) {
    for (const u32 option : {0u, 1u}) {
        SCOPED_TRACE(option);
        pGame->SetOption(Game::kOptionUseAntialiasingFilter, option, false);
        EXPECT_TRUE(Kernel::GetInstance()->RunOneFrame());
        EXPECT_EQ(pTarget->aFSFXColorCopyTextures[0] != nullptr, option != 0);
        EXPECT_FALSE(pTarget->iFSFXFlags & GFXRenderTarget::kFSFXFlagColorCopyCurrent);
    }
}

}  // namespace
}  // namespace EngineCore
}  // namespace Velmora
