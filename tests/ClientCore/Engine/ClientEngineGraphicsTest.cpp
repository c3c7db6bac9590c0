/*
 * Starts a real ClientEngine without a visible display and checks that window rectangles, options
 * and game options end up in the kernel's devices and the client's managers. A test usually writes
 * to the options manager or calls the engine, then reads the result back from the graphics, input
 * or sound device, the cache or the network. The graphics device exists only after StartWindowed,
 * which hands over the window's rectangle before it asks for the device. Tests that skip that step
 * see options being stored with no graphics device to receive them. Rectangles go in as top, left,
 * bottom, right and are compared as x, y, width, height.
 */
#include <gtest/gtest.h>

#include <algorithm>
#include <functional>
#include <memory>
#include <string>
#include <utility>
#include <vector>

#include "ClientCore/Cache/CacheManager.h"
#include "ClientCore/Engine/ClientEngine.h"
#include "ClientCore/Engine/LocalizationOptions.h"
#include "ClientCore/Engine/OptionsManager.h"
#include "ClientCore/Network/HTTP/HTTPConnectionManager.h"
#include "ClientCore/Network/NetworkManager.h"
#include "EngineCore/HighLevel/Game/Game.h"
#include "EngineCore/HighLevel/Game/GameFactory.h"
#include "EngineCore/HighLevel/Rendering/Renderer.h"
#include "EngineCore/HighLevel/Rendering/RendererShadowManager.h"
#include "EngineCore/Kernel/Kernel.h"
#include "EngineCore/LowLevel/Core/Files/FileManager.h"
#include "EngineCore/LowLevel/Core/System/Log.h"
#include "EngineCore/LowLevel/Graphics/Context/GFXDeviceContext.h"
#include "EngineCore/LowLevel/Graphics/Context/GFXRenderTarget.h"
#include "EngineCore/LowLevel/Graphics/GFXDevice/GFXDevice.h"
#include "EngineCore/LowLevel/Input/INPDevice.h"
#include "EngineCore/LowLevel/Sound/SNDDevice.h"
#include "tests/ClientCore/Network/HTTP/CountingServer.h"
#include "tests/support/DemoPack.h"
#include "tests/support/FakeGLWindowSource.h"
#include "tests/support/GLBindingsCheck.h"
#include "tests/support/QuietInputSource.h"
#include "tests/support/ScopedEnvironment.h"
#include "tests/support/TemporaryFolder.h"

using namespace Velmora::ClientCore;
using Velmora::EngineCore::GFXDevice;
using Velmora::EngineCore::GFXRenderTarget;
using Velmora::EngineCore::INPDevice;
using Velmora::EngineCore::Kernel;
using Velmora::EngineCore::Log;
using Velmora::EngineCore::RendererShadowManager;
using Velmora::EngineCore::SNDDevice;
using Velmora::EngineCore::u16;
using Velmora::EngineCore::u32;
using Velmora::Platform::Linux::GLWindow;
using Velmora::Test::FakeWindowSource;
using Velmora::Test::QuietInputSource;
using Velmora::Test::ScopedEnvironment;
using Velmora::Test::TemporaryFolder;

namespace {

// Where a target draws: x, y, width, height.
std::vector<int> Placement(const GFXRenderTarget* target) {
    // The position is read from the target and the size from its main context, so the target must
    // already have a context. Comparing all four numbers at once catches a move that forgets the
    // size, or a resize that forgets the position.
    return {target->iX, target->iY, target->pMainContext->iWidth, target->pMainContext->iHeight};
}

// GetWindowRect fills four u16 references. They are widened to int here so that the result
// compares directly with the same kind of vector that Placement gives.
std::vector<int> InputRect(const INPDevice* input) {
    u16 x, y, width, height;
    input->GetWindowRect(x, y, width, height);
    return {x, y, width, height};
}

// The options keep the window as position and size, not as the edges SetGraphicContainer is given.
// Edges 10, 20, 210, 340 therefore read back as 20, 10, 320, 200.
std::vector<int> WindowGeometry(const OptionsManager* options) {
    return {options->GetPosX(), options->GetPosY(), options->GetWidth(), options->GetHeight()};
}

// A started client in a data home of its own, with SDL's stand-in display and a desktop window
// source whose windows draw off screen.
class ClientEngineGraphicsTest : public ::testing::Test {
protected:
    // The data home variable takes its value from oFolder, so oFolder has to be declared before
    // the two environment members. Both variables are set before SetUp creates the engine.
    ClientEngineGraphicsTest()
        : oDataHome("XDG_DATA_HOME", oFolder.GetPath().c_str()), oVideo("SDL_VIDEODRIVER", "dummy") {}
    void SetUp() override { Start(); }
    // The order matters: the check on the driver's bindings needs a live device, so it runs before
    // the engine is destroyed. It is skipped for tests that never made a graphics device.
    void TearDown() override {
        if (Device()->IsInitialized()) Velmora::Test::ExpectDriverHoldsCurrentContextBindings();
        pEngine.reset();
        // Localization and log are reached through static calls and outlive the engine, so they
        // are reset by hand to give the next test a fresh start.
        LocalizationOptions::SetLocalization(nullptr, 0);
        Log::Init();
    }
    // Also called in the middle of a test to replace the engine. The options manager belongs to
    // the engine, so pOptions is fetched again each time, and pointers taken from the previous
    // engine must not be used afterwards. A failed ASSERT leaves only this function, not the test
    // that called it.
    void Start() {
        pEngine = std::make_unique<ClientEngine>();
        ASSERT_TRUE(pEngine->Init());
        pOptions = pEngine->GetOptionsManager();
        // A size every display mode covers, so that full screen goes to the desktop's 640 x 480.
        pOptions->SetFullWidth(640);
        pOptions->SetFullHeight(480);
    }
    Kernel* TheKernel() const { return pEngine->GetCoreKernel(); }
    GFXDevice* Device() const { return TheKernel()->GetGFXDevice(); }
    INPDevice* Input() const { return TheKernel()->GetINPDevice(); }
    // The window at (20, 10), 320 x 200, and the device in it.
    GFXRenderTarget* StartWindowed() {
        // Edges are top 10, left 20, bottom 210, right 340, so the width is 340 - 20 = 320 and the
        // height 210 - 10 = 200. The rectangle is given before InitGraphics so that the device is
        // made at that place and size.
        pEngine->SetGraphicContainer(&oWindows, 10, 20, 210, 340);
        GFXDevice* device = pEngine->InitGraphics(&oWindows);
        EXPECT_EQ(device, Device());
        // Null when no device could be made. Callers assert on the result before they use it.
        return device ? device->GetMainRenderTarget() : nullptr;
    }

    TemporaryFolder oFolder;
    ScopedEnvironment oDataHome;
    ScopedEnvironment oVideo;
    // Declared before pEngine and therefore destroyed after it, because the engine keeps a pointer
    // to its graphic container. The list of calls and the list of tried sample counts carry on
    // across a restart of the engine, so tests clear them where they matter.
    FakeWindowSource oWindows{8};
    QuietInputSource oInputWindow;
    std::unique_ptr<ClientEngine> pEngine;
    // Not owned; points into the current engine and is valid only until that engine is replaced or
    // destroyed.
    OptionsManager* pOptions = nullptr;
};

// The target is resized behind the engine's back to a size no rectangle asks for. If that odd size
// is still there after a call, the engine left the target alone; if it is gone, the engine placed
// it again.
TEST_F(ClientEngineGraphicsTest, TheWindowsRectangleMovesAndResizesTheTargetOnlyWhenItChanges) {
    GFXRenderTarget* target = StartWindowed();
    ASSERT_NE(target, nullptr);
    EXPECT_EQ(pEngine->GetGraphicContainer(), &oWindows);
    EXPECT_EQ(Placement(target), (std::vector<int>{20, 10, 320, 200}));

    // The same rectangle again: the target is not touched, even where it no longer matches.
    target->Resize(100, 100);
    pEngine->SetGraphicContainer(&oWindows, 10, 20, 210, 340);
    EXPECT_EQ(Placement(target), (std::vector<int>{20, 10, 100, 100}));

    // The cases run in order on one window, and each differs from the one before, so each has to
    // move or resize the target. For "new size" the width is 420 - 20 = 400 and the height 310 -
    // 10 = 300. "shown again" repeats the rectangle of "moved" and must still act, because
    // "hidden" came between them.
    const struct {
        const char* what;
        int top, left, bottom, right;
        std::vector<int> placed;
    } cases[] = {
        {"new size", 10, 20, 310, 420, {20, 10, 400, 300}},
        {"moved", 30, 40, 330, 440, {40, 30, 400, 300}},
        {"hidden", 0, 0, 0, 0, {0, 0, 0, 0}},
        {"shown again", 30, 40, 330, 440, {40, 30, 400, 300}},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        pEngine->SetGraphicContainer(&oWindows, c.top, c.left, c.bottom, c.right);
        EXPECT_EQ(WindowGeometry(pOptions), c.placed);
        EXPECT_EQ(Placement(target), c.placed);
    }

    // Full screen keeps the display's size whatever the window says; the options follow it.
    pEngine->SetFullScreenState(true);
    ASSERT_TRUE(Device()->GetFullScreenState());
    EXPECT_EQ(Placement(target)[2], 640);
    pEngine->SetGraphicContainer(&oWindows, 0, 0, 100, 100);
    EXPECT_EQ(WindowGeometry(pOptions), (std::vector<int>{0, 0, 100, 100}));
    // Only the size is the display's. The position is still 40, 30 from the last rectangle given
    // in windowed mode, while the options already hold the new one.
    EXPECT_EQ(Placement(target), (std::vector<int>{40, 30, 640, 480}));

    // Another window only becomes the container.
    FakeWindowSource other(0);
    pEngine->SetFullScreenState(false);
    // Another marker size: a width of 50 afterwards shows that the rectangle of the other window
    // did not reach the target.
    target->Resize(50, 50);
    pEngine->SetGraphicContainer(&other, 5, 6, 105, 206);
    EXPECT_EQ(pEngine->GetGraphicContainer(), &other);
    // Edges 5, 6, 105, 206 give x 6, y 5, width 206 - 6 = 200 and height 105 - 5 = 100. The
    // options take the geometry although the device stays in the first window.
    EXPECT_EQ(WindowGeometry(pOptions), (std::vector<int>{6, 5, 200, 100}));
    EXPECT_EQ(Placement(target)[2], 50);
}

// Graphics and input get the same rectangle separately, through two containers. The test follows
// both into full screen and back, with the window moving in between.
TEST_F(ClientEngineGraphicsTest, FullScreenTwiceReturnsToTheWindow) {
    GFXRenderTarget* target = StartWindowed();
    ASSERT_NE(target, nullptr);
    pEngine->SetInputContainer(&oInputWindow, 10, 20, 210, 340);
    EXPECT_EQ(pEngine->GetInputContainer(), &oInputWindow);
    EXPECT_EQ(Input()->GetWindow(), &oInputWindow);
    EXPECT_EQ(InputRect(Input()), (std::vector<int>{20, 10, 320, 200}));
    EXPECT_TRUE(Input()->IsMouseHandled() && Input()->IsKeyboardHandled());
    // Drops the calls made while the device started, so that the first entry checked below is the
    // one caused by the switch to full screen.
    oWindows.aCalls.clear();

    pEngine->ChangeFullScreenState();
    EXPECT_TRUE(Device()->GetFullScreenState());
    EXPECT_TRUE(pOptions->GetFullScreenState());
    // In full screen the input device has an empty rectangle in place of the window's, and it
    // holds the focus.
    EXPECT_EQ(InputRect(Input()), (std::vector<int>{0, 0, 0, 0}));
    EXPECT_TRUE(Input()->HasFocus());
    EXPECT_EQ(Placement(target)[2], 640);

    // While full screen the window moves: its rectangles are kept for the way back.
    pEngine->SetInputContainer(&oInputWindow, 50, 60, 250, 460);
    pEngine->SetGraphicContainer(&oWindows, 50, 60, 250, 460);
    EXPECT_EQ(InputRect(Input()), (std::vector<int>{0, 0, 0, 0}));

    pEngine->ChangeFullScreenState();
    EXPECT_FALSE(Device()->GetFullScreenState());
    EXPECT_FALSE(pOptions->GetFullScreenState());
    // These are the edges 50, 60, 250, 460 given during full screen: x 60, y 50, width 460 - 60 =
    // 400, height 250 - 50 = 200. The rectangle from before the switch would give 20, 10, 320,
    // 200.
    EXPECT_EQ(InputRect(Input()), (std::vector<int>{60, 50, 400, 200}));
    EXPECT_EQ(Placement(target), (std::vector<int>{60, 50, 400, 200}));
    ASSERT_GE(oWindows.aCalls.size(), 2u);
    EXPECT_EQ(oWindows.aCalls.front(), "SetFullScreen 640x480");
    EXPECT_NE(std::find(oWindows.aCalls.begin(), oWindows.aCalls.end(), "SetWindowed"), oWindows.aCalls.end());

    // Options that refuse full screen keep the window.
    pOptions->SetAllowFullScreen(false);
    // Both ways in are tried, the toggle and the explicit request, since each has to respect the
    // option.
    pEngine->ChangeFullScreenState();
    pEngine->SetFullScreenState(true);
    EXPECT_FALSE(Device()->GetFullScreenState());
}

// Antialiasing is settled when the window is made, so each case needs a new engine and sets its
// options before StartWindowed. The result is checked at the window source, the device, the window
// and the renderer.
TEST_F(ClientEngineGraphicsTest, TheDeviceIsMadeWithTheLevelsOfTheOptions) {
    const struct {
        int aaLevel;
        int appShadowLevel;
        std::vector<unsigned> triedSamples;
        unsigned samples;
        bool shadows;
    } cases[] = {
        {GraphicOptions::kAANone, GraphicOptions::kShadowOn, {0}, 0, true},
        {GraphicOptions::kAA2x, GraphicOptions::kShadowOff, {2}, 2, false},
        {GraphicOptions::kAA4x, GraphicOptions::kShadowOn, {4}, 4, true},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.aaLevel);
        // Start builds the new engine before its assignment drops the old one. Resetting first
        // keeps two engines from being alive at the same time.
        pEngine.reset();
        Start();
        // The window source outlives the engine, so the sample counts tried in the previous case
        // have to be removed.
        oWindows.aTriedSamples.clear();
        pOptions->SetAALevel(c.aaLevel);
        pOptions->SetAppShadowLevel(c.appShadowLevel);
        pOptions->SetViewportRotation(1);
        pOptions->SetForceSoftRender(true);
        GFXRenderTarget* target = StartWindowed();
        ASSERT_NE(target, nullptr);
        // One entry means that the first sample count asked for was granted, with no fallback to
        // another.
        EXPECT_EQ(oWindows.aTriedSamples, c.triedSamples);
        EXPECT_EQ(Device()->oInput.bMultisamplingActive != 0, c.samples != 0);
        EXPECT_EQ(static_cast<GLWindow*>(target->pWindow)->GetSampleCount(), c.samples);
        EXPECT_FALSE(Device()->GetFullScreenState());
        // Mesa renders in hardware as far as the engine knows.
        EXPECT_FALSE(pOptions->GetForceSoftRender());
        EXPECT_EQ(TheKernel()->GetMainRenderTarget(), target);
        ASSERT_TRUE(TheKernel()->HasRenderer());
        RendererShadowManager* shadows = TheKernel()->GetRenderer()->GetShadowManager();
        ASSERT_NE(shadows, nullptr);
        EXPECT_EQ(shadows->IsEnabled(), c.shadows);
        // The rotation reaches the drawing, not yet the input.
        EXPECT_EQ(Device()->oInput.iViewportRotation, -90);
        // Starting the device passes rotation code 1 on to the graphics device as -90. The input
        // device gets its angle from ApplyGraphicsOptions or SetViewportRotation, as the next test
        // shows.
        EXPECT_EQ(Input()->GetViewportRotation(), 0);

        // A second start keeps the device and its window.
        EXPECT_EQ(pEngine->InitGraphics(&oWindows), Device());
        EXPECT_EQ(Device()->GetMainRenderTarget(), target);
        EXPECT_EQ(oWindows.aTriedSamples, c.triedSamples);
    }
}

// The device starts windowed with the default options, so what is seen after ApplyGraphicsOptions
// comes from that call. It carries full screen, rotation and shadows over together, and turns the
// input device along with the graphics device.
TEST_F(ClientEngineGraphicsTest, FullScreenFromTheOptionsAndTheRotationTable) {
    ASSERT_NE(StartWindowed(), nullptr);
    pOptions->SetFullScreenState(true);
    pOptions->SetViewportRotation(3);
    pOptions->SetAppShadowLevel(GraphicOptions::kShadowOff);
    pEngine->ApplyGraphicsOptions();
    EXPECT_TRUE(Device()->GetFullScreenState());
    EXPECT_EQ(Device()->oInput.iViewportRotation, 90);
    EXPECT_EQ(Input()->GetViewportRotation(), 90);
    EXPECT_FALSE(TheKernel()->GetRenderer()->GetShadowManager()->IsEnabled());

    // Codes 0 to 3 have angles of their own. Codes 4 and -1 come after code 3 and still expect 90,
    // although the options store the code exactly as given. The final 1 shows that a known code
    // works again after unknown ones.
    const struct {
        int code;
        short angle;  // of both devices afterwards
    } cases[] = {{0, 0}, {1, -90}, {2, 180}, {3, 90}, {4, 90}, {-1, 90}, {1, -90}};
    for (const auto& c : cases) {
        SCOPED_TRACE(c.code);
        pEngine->SetViewportRotation(c.code);
        EXPECT_EQ(pOptions->GetViewportRotation(), c.code);
        EXPECT_EQ(Device()->oInput.iViewportRotation, c.angle);
        EXPECT_EQ(Input()->GetViewportRotation(), c.angle);
    }
}

// A positive level is a percentage: 50 becomes 0.5 and 70 becomes 0.7. With at least one positive
// level the master volume is 1 and a level of zero or below silences its own kind. With none, only
// the master goes to 0 and the two other volumes stay as they were.
TEST_F(ClientEngineGraphicsTest, AudioLevelsReadBackFromTheSoundDevice) {
    SNDDevice* sound = TheKernel()->GetSNDDevice();
    ASSERT_TRUE(sound->Init());
    const struct {
        int soundLevel, musicLevel;
        float master, sounds, musics;
    } cases[] = {
        {0, 0, 0.0f, 0.25f, 0.25f},        // muted, the other volumes kept
        {50, 0, 1.0f, 0.5f, 0.0f},         //
        {-40, -40, 0.0f, 0.25f, 0.25f},    // muted at their absolute values
        {-40, 70, 1.0f, 0.0f, 0.7f},       //
        {100, 100, 1.0f, 1.0f, 1.0f},      //
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(std::to_string(c.soundLevel) + "/" + std::to_string(c.musicLevel));
        // The starting values are chosen to tell the outcomes apart. No case expects a master of
        // 0.5, so a master that was not written is noticed, and 0.25 in the other two means they
        // were left alone.
        sound->SetMasterVolume(0.5f);
        sound->SetSoundsVolume(0.25f);
        sound->SetMusicsVolume(0.25f);
        pOptions->SetSoundLevel(c.soundLevel);
        pOptions->SetMusicLevel(c.musicLevel);
        pEngine->ApplyAudioOptions();
        EXPECT_FLOAT_EQ(sound->GetMasterVolume(), c.master);
        EXPECT_FLOAT_EQ(sound->GetSoundsVolume(), c.sounds);
        EXPECT_FLOAT_EQ(sound->GetMusicsVolume(), c.musics);
    }
}

// The channel option becomes the number of downloads allowed at once: -3 gives 3, 0 gives 1 and 20
// gives 8. The limit is measured by running downloads as well as by reading settings back.
TEST_F(ClientEngineGraphicsTest, DownloadLimitsAndValidationCountedByTheServer) {
    HTTPConnectionManager* http = pEngine->GetNetworkManager()->GetHTTPConnectionManager();
    CacheManager* cache = pEngine->GetCacheManager();
    const struct {
        int channel;
        int limit;
        bool validation;
    } cases[] = {{-3, 3, true}, {0, 1, false}, {20, 8, true}};
    for (const auto& c : cases) {
        SCOPED_TRACE(c.channel);
        // The option is an unsigned 16-bit value, so -3 is stored as 65533. The expected limit of
        // 3 shows that it is read as a signed number again.
        pOptions->SetDownloadChannel(static_cast<u16>(c.channel));
        // One option drives two cache settings, validation and clearing on quit, which is why both
        // are compared with the same flag.
        pOptions->SetEmptyCacheOnQuit(c.validation);
        pEngine->ApplyCacheOptions();
        EXPECT_EQ(cache->IsUsingW3CValidation(), c.validation);
        EXPECT_EQ(cache->GetClearCacheOnQuit(), c.validation);
        EXPECT_EQ(Velmora::Test::MostDownloadsAtOnce(*http, oFolder, c.limit), c.limit);
    }
    // The game's option: only a positive value asks for validation.
    ClientEngine::GameSetOption(nullptr, 10, static_cast<u32>(-3), pEngine.get());
    // Validation was on after the last case, so this shows that the game's option turned it off.
    // The value -3 arrives as a large unsigned number, yet it counts as negative here and still
    // gives a limit of 3.
    EXPECT_FALSE(cache->IsUsingW3CValidation());
    EXPECT_EQ(Velmora::Test::MostDownloadsAtOnce(*http, oFolder, 3), 3);
    ClientEngine::GameSetOption(nullptr, 10, 2, pEngine.get());
    EXPECT_TRUE(cache->IsUsingW3CValidation());
    EXPECT_EQ(http->GetRequestLimit(), 2);
}

// GameSetOption receives a bare option number and value, with the engine as its last argument. No
// graphics device is started here, so rotation, size and full screen are read from the options
// manager.
TEST_F(ClientEngineGraphicsTest, TheGamesOptionsReachTheClient) {
    NetworkManager* network = pEngine->GetNetworkManager();
    HTTPConnectionManager* http = network->GetHTTPConnectionManager();
    // A value that neither option 26 nor the cases for option 56 produce, so the check below can
    // tell that option 26 left the time-out alone.
    network->SetIdleTimeOut(15);
    ClientEngine::GameSetOption(nullptr, 26, 1, pEngine.get());
    EXPECT_TRUE(http->IsUsingBrowserForStreams());
    EXPECT_EQ(network->GetIdleTimeOut(), 15);
    ClientEngine::GameSetOption(nullptr, 26, 0, pEngine.get());
    EXPECT_FALSE(http->IsUsingBrowserForStreams());

    // Zero does not switch the time-out off; it selects 60. Other values are taken as they are.
    const struct {
        u32 value;
        int timeOut;
    } timeOuts[] = {{0, 60}, {30, 30}};
    for (const auto& c : timeOuts) {
        ClientEngine::GameSetOption(nullptr, 56, c.value, pEngine.get());
        EXPECT_EQ(network->GetIdleTimeOut(), c.timeOut) << c.value;
    }

    ClientEngine::GameSetOption(nullptr, 12, 2, pEngine.get());
    // Only the low 16 bits count: 0x10140 is 65856, its low half 0x0140 is 320, and 320 is the
    // width expected below.
    ClientEngine::GameSetOption(nullptr, 14, 0x10140, pEngine.get());
    ClientEngine::GameSetOption(nullptr, 15, 240, pEngine.get());
    ClientEngine::GameSetOption(nullptr, 0, 1, pEngine.get());
    EXPECT_EQ(pOptions->GetViewportRotation(), 2);
    EXPECT_EQ(pOptions->GetFullWidth(), 320);
    EXPECT_EQ(pOptions->GetFullHeight(), 240);
    EXPECT_TRUE(pOptions->GetFullScreenState());
    ClientEngine::GameSetOption(nullptr, 0, 0, pEngine.get());
    EXPECT_FALSE(pOptions->GetFullScreenState());
    // Options the client does not answer for change nothing of it.
    ClientEngine::GameSetOption(nullptr, 11, 1, pEngine.get());
    EXPECT_EQ(network->GetIdleTimeOut(), 30);
}

// Stands in for the client as the receiver of a game's options and keeps each pair in the order it
// arrives. The record is passed as the callback's user pointer, so it has to live as long as the
// game may call it.
struct OptionRecord {
    std::vector<std::pair<u32, u32>> aSeen;
    static void Record(Velmora::EngineCore::Game*, u32 option, u32 value, void* self) {
        static_cast<OptionRecord*>(self)->aSeen.emplace_back(option, value);
    }
};

TEST_F(ClientEngineGraphicsTest, StoredGameOptionsAreSetOnTheRunningGameInAscendingOrder) {
    Velmora::EngineCore::String gameName;
    ASSERT_TRUE(Velmora::EngineCore::MountDemoPack(gameName, "ClientEngineGraphicsTest"));
    Velmora::EngineCore::Game* game = TheKernel()->GetGameFactory()->GetGame(gameName);
    ASSERT_NE(game, nullptr);
    ASSERT_TRUE(game->Run());
    pEngine->SetGame(game);
    // Gives up the test's own reference. The game is still used below, kept alive by the engine
    // until CloseGame.
    game->Release();
    OptionRecord record;
    game->SetOptionCallback(&OptionRecord::Record, &record);
    // Stored out of order and with option 27 set twice. The expected list is sorted by option
    // number and holds 27 once, with its later value 6.
    pOptions->SetGameOption(56, 30);
    pOptions->SetGameOption(27, 5);
    pOptions->SetGameOption(10, 2);
    pOptions->SetGameOption(27, 6);
    pEngine->ApplyGameOptions();
    const std::vector<std::pair<u32, u32>> expected = {{10, 2}, {27, 6}, {56, 30}};
    EXPECT_EQ(record.aSeen, expected);
    for (const auto& option : expected) EXPECT_EQ(game->GetOption(option.first), option.second);
    // Closes the game while record still exists, and before the pack that the test mounted itself
    // is removed.
    pEngine->CloseGame(false);
    TheKernel()->GetFileManager()->RemoveAllPakFile();
}

// Without options, kernel devices or game every operation does less, and nothing breaks.
TEST_F(ClientEngineGraphicsTest, MissingPartsAreSkipped) {
    // Each call is made on an engine that was never initialised and on the started one without a
    // graphics device. The order is part of the test, since the checks after the loop rely on
    // which call came last.
    const std::vector<std::pair<const char*, std::function<void(ClientEngine&)>>> calls = {
        {"graphic container", [&](ClientEngine& e) { e.SetGraphicContainer(&oWindows, 1, 2, 3, 4); }},
        {"input container", [&](ClientEngine& e) { e.SetInputContainer(&oInputWindow, 1, 2, 3, 4); }},
        {"graphics options", [](ClientEngine& e) { e.ApplyGraphicsOptions(); }},
        {"audio options", [](ClientEngine& e) { e.ApplyAudioOptions(); }},
        {"cache options", [](ClientEngine& e) { e.ApplyCacheOptions(); }},
        {"game options", [](ClientEngine& e) { e.ApplyGameOptions(); }},
        {"full screen", [](ClientEngine& e) { e.SetFullScreenState(true); }},
        {"full screen toggle", [](ClientEngine& e) { e.ChangeFullScreenState(); }},
        {"rotation", [](ClientEngine& e) { e.SetViewportRotation(3); }},
        {"game option", [](ClientEngine& e) {
             for (const u32 option : {0u, 10u, 12u, 14u, 15u, 26u, 56u}) ClientEngine::GameSetOption(nullptr, option, 1, &e);
         }},
    };
    ClientEngine bare;
    for (const auto& call : calls) {
        SCOPED_TRACE(call.first);
        call.second(bare);
        call.second(*pEngine);
    }
    // The callback must also bear a null engine pointer.
    ClientEngine::GameSetOption(nullptr, 0, 1, nullptr);
    EXPECT_EQ(bare.InitGraphics(&oWindows), nullptr);
    EXPECT_EQ(bare.GetGraphicContainer(), nullptr);
    EXPECT_EQ(bare.GetInputContainer(), nullptr);

    // The started client without a graphics device keeps what the options say for later; the
    // input device (ready from the kernel's start) takes its window at once.
    EXPECT_EQ(pEngine->GetGraphicContainer(), &oWindows);
    EXPECT_EQ(pEngine->GetInputContainer(), &oInputWindow);
    EXPECT_EQ(Input()->GetWindow(), &oInputWindow);
    // Edges 1, 2, 3, 4 give x 2, y 1, width 4 - 2 = 2 and height 3 - 1 = 2.
    EXPECT_EQ(InputRect(Input()), (std::vector<int>{2, 1, 2, 2}));
    // The toggle ran after the explicit request, but game option 0 with value 1 came later still
    // and leaves full screen on.
    EXPECT_TRUE(pOptions->GetFullScreenState());
    // The game's option 12 came after the rotation.
    EXPECT_EQ(pOptions->GetViewportRotation(), 1);
    EXPECT_FALSE(Device()->IsInitialized());
    EXPECT_EQ(Device()->oInput.iViewportRotation, 0);

    // A device that cannot be made leaves none.
    FakeWindowSource none(-1);
    // The calls above left full screen on in the options. It is turned off so that the start below
    // is a plain windowed one.
    pOptions->SetFullScreenState(false);
    EXPECT_EQ(pEngine->InitGraphics(&none), nullptr);
    EXPECT_EQ(TheKernel()->GetMainRenderTarget(), nullptr);
}

}  // namespace
