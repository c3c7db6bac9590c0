// The client's C interface: the entries before the client starts, the start-up document of a
// loading pack, options, host callbacks and functions, and a running demo game paused, read
// through its pixel maps and saved as a screenshot.
#include <gtest/gtest.h>

#include <cmath>
#include <cstring>
#include <fstream>
#include <limits>
#include <memory>
#include <string>
#include <vector>

#include "ClientCore/API/KVEClient.h"
#include "ClientCore/API/KVEClientInstance.h"
#include "ClientCore/Engine/ClientEngine.h"
#include "ClientCore/Engine/LocalizationOptions.h"
#include "ClientCore/Engine/OptionsManager.h"
#include "ClientCore/Network/HTTP/HTTPConnectionManager.h"
#include "ClientCore/Network/NetworkManager.h"
#include "EngineCore/HighLevel/Game/Game.h"
#include "EngineCore/HighLevel/Game/GamePlayer.h"
#include "EngineCore/HighLevel/Graphics/PixelMaps/GFXPixelMap.h"
#include "EngineCore/HighLevel/HUD/HUDAction.h"
#include "EngineCore/HighLevel/HUD/HUDElement.h"
#include "EngineCore/HighLevel/HUD/HUDTree.h"
#include "EngineCore/KVEX/KVEXAIFunction.h"
#include "EngineCore/Kernel/Kernel.h"
#include "EngineCore/Kernel/ResourceFactory.h"
#include "EngineCore/LowLevel/Core/System/Log.h"
#include "EngineCore/LowLevel/Graphics/Context/GFXRenderTarget.h"
#include "EngineCore/LowLevel/Input/INPDevice.h"
#include "EngineCore/LowLevel/Sound/SNDDevice.h"
#include "tests/ClientCore/API/KVEClientBeforeInit.h"
#include "tests/EngineCore/LowLevel/Input/FakeInputSource.h"
#include "tests/support/ExternalTool.h"
#include "tests/support/FakeGLWindowSource.h"
#include "tests/support/QuietInputSource.h"
#include "tests/support/RecordBytes.h"
#include "tests/support/ScopedEnvironment.h"
#include "tests/support/TemporaryFolder.h"
#include "tools/ypktool/PackWriter.h"

using namespace Velmora::ClientCore;
using Velmora::EngineCore::Game;
using Velmora::EngineCore::GFXPixelMap;
using Velmora::EngineCore::HUDAction;
using Velmora::EngineCore::HUDElement;
using Velmora::EngineCore::HUDTree;
using Velmora::EngineCore::Kernel;
using Velmora::EngineCore::Log;
using Velmora::EngineCore::Resource;
using Velmora::EngineCore::u32;
using Velmora::Test::FakeWindowSource;
using Velmora::Test::ScopedEnvironment;
using Velmora::Test::TemporaryFolder;
using Velmora::Tools::PackWriter;
using String = Velmora::EngineCore::String;

namespace {

// The log lines the host's callbacks received, as "kind category text".
std::vector<std::string>& HostLines() {
    // The log callbacks take no user data, so they can reach the test only through shared storage.
    // It lives as long as the process, and each test that reads it clears it first.
    static std::vector<std::string> lines;
    return lines;
}
// Category 6 with the text "a message" is kept as "message 6 a message". The first word tells
// which of the three callbacks was called.
void HostMessage(int category, const char* text) {
    HostLines().push_back("message " + std::to_string(category) + " " + text);
}
void HostWarning(int category, const char* text) {
    HostLines().push_back("warning " + std::to_string(category) + " " + text);
}
void HostError(int category, const char* text) {
    HostLines().push_back("error " + std::to_string(category) + " " + text);
}

// The registration test compares only the address of the description that holds this function, so
// its result does not matter.
int HostFunction(int, const KVEX::AIVariable*, KVEX::AIVariable*) { return 0; }

// The hook's calls as "count:first number" lines, with the user data it got last.
struct HookCalls {
    std::vector<std::string> aCalls;
    void* pUserData = nullptr;
};
// One record for the whole process. The event test assigns a fresh HookCalls before it installs
// its hook, so that nothing from an earlier run is counted.
HookCalls& Hooked() {
    static HookCalls calls;
    return calls;
}
// The arguments come untyped through the C interface and are an array of AIVariable. One argument
// of 42 is recorded as "1:42". With a count of 0 the array is not touched, as it may be null, and
// the record is "0:".
void HostEventHook(unsigned char count, const void* arguments, void* userData) {
    const KVEX::AIVariable* values = static_cast<const KVEX::AIVariable*>(arguments);
    Hooked().aCalls.push_back(std::to_string(count) + ":" +
                              (count > 0 ? std::to_string(static_cast<int>(values[0].fNumber)) : std::string()));
    Hooked().pUserData = userData;
}

// Copies the bytes, since reading a float through a u32 pointer is undefined in C++. For example
// 0.5f gives 0x3F000000.
u32 FloatBits(float value) {
    u32 bits;
    std::memcpy(&bits, &value, sizeof(bits));
    return bits;
}

// Each test's client lives in a data home of its own, with SDL's stand-in display.
class KVEClientTest : public ::testing::Test {
protected:
    // Both variables are set before any test body runs, so they are in place when Start()
    // initializes the client.
    KVEClientTest() : oDataHome("XDG_DATA_HOME", oFolder.GetPath().c_str()), oVideo("SDL_VIDEODRIVER", "dummy") {}
    // Runs after every test, including those that already shut the client down, so a second
    // shutdown must be harmless. The log callbacks and the localization are static state that
    // outlives the client, and they are reset here so the next test does not inherit them.
    void TearDown() override {
        KVEClient_Shutdown();
        KVEClient_SetLogCallbacks(nullptr, nullptr, nullptr);
        LocalizationOptions::SetLocalization(nullptr, 0);
        Log::Init();
    }
    // Null while no client is started, so tests use it only after Start().
    static ClientEngine* Engine() { return KVEClientInstance::GetEngine(); }
    // The client type is set after KVEClient_Init, because setters do nothing before it. A failed
    // ASSERT_TRUE leaves this helper only, not the test that called it.
    void Start(int clientType = 1) {
        ASSERT_TRUE(KVEClient_Init((oFolder / "work").c_str()));
        KVEClient_SetClientType(clientType);
    }
    // The demo game's files with a 16 x 8 pixel map "Board", packed; its "file://" URL.
    std::string DemoPackWithPixelMap() {
        // The pack is built anew for each test in its own folder, from the demo game's files plus
        // one generated entry.
        PackWriter writer{PackWriter::Options()};
        EXPECT_TRUE(writer.AddFolder(String(VELMORA_TEST_DATA_DIR "/DemoGame/Game")));
        // The last two numbers are the width and height, 16 and 8, which the pixel map tests read
        // back through the interface.
        const std::vector<unsigned char> board =
            Velmora::Test::RecordBytes().Str("WbX").U8(1).U32(0).U16(16).U16(8).Get();
        EXPECT_TRUE(writer.AddEntry(String("Resources/PixelMaps/Board.pmp"), board.data(), u32(board.size())));
        EXPECT_TRUE(writer.WriteToFile(String((oFolder / "Data.ypk").c_str())));
        // The slash binds tighter than the plus, so the path is joined first and the scheme is put
        // in front of the result.
        return "file://" + oFolder / "Data.ypk";
    }
    // Starts a play client on that pack, drawing off screen, and runs frames until its game runs.
    void StartDemoGame() {
        Start();
        // The full-screen size differs on purpose from the 320 x 200 container below, so the
        // screenshot test can tell which of the two the picture follows.
        Engine()->GetOptionsManager()->SetFullWidth(640);
        Engine()->GetOptionsManager()->SetFullHeight(480);
        KVEClient_SetGraphicContainer(&oWindows, 0, 0, 320, 200);
        KVEClient_SetInputContainer(&oInput, 0, 0, 320, 200);
        // With no loading pack, a play client requests the data pack at once, so the frames below
        // have something to load.
        KVEClient_LoadPack(nullptr, DemoPackWithPixelMap().c_str(), nullptr);
        // Loading moves on only as frames run. State 5 is the one in which the game runs; the
        // limit of 50 frames turns a load that gets stuck into a failed assertion instead of an
        // endless loop.
        for (int i = 0; i < 50 && Engine()->GetLoadingState() != 5; ++i) KVEClient_RunOneFrame();
        ASSERT_EQ(Engine()->GetLoadingState(), 5);
        ASSERT_NE(KVEClientInstance::GetFirstGame(), nullptr);
    }

    // Must stay in front of oDataHome, whose initializer reads this folder's path. Members are
    // built in declaration order and destroyed in reverse, so the folder also goes last.
    TemporaryFolder oFolder;
    ScopedEnvironment oDataHome;
    ScopedEnvironment oVideo;
    // The client is given the addresses of this source and of oInput. TearDown shuts it down
    // before the fixture's members are destroyed, so they outlive its use of them.
    FakeWindowSource oWindows{8};
    Velmora::Test::QuietInputSource oInput;
};

// The checks themselves are compiled as C, which also proves that the header can be used from C.
// Here only the name of the first wrong entry comes back.
TEST_F(KVEClientTest, FromCEveryEntryBeforeTheClientStartsDoesNothing) {
    const char* wrong = KVEClientFirstWrongAnswerBeforeInit();
    EXPECT_EQ(wrong, nullptr) << (wrong ? wrong : "");
    // None of the calls may start a client as a side effect.
    EXPECT_EQ(Engine(), nullptr);
}

TEST_F(KVEClientTest, ALoadingPackReceivesTheDataPackAndEnvironmentInTheStartUpDocument) {
    const std::string kLoading = "file:///packs/Loading.ypk";
    const struct {
        const char* what;
        const char* dataPack;
        const char* environment;
        std::string document;  // "" for none
    } cases[] = {
        {"a bare data pack name and no environment", "Data.ypk", nullptr,
         "<KVEStartUp><VE i=\"0\" n=\"Startup\"><V t=\"2\" n=\"KVEStartUpOptions.PackURI\">file://Data.ypk</V>"
         "<V t=\"2\" n=\"KVEStartUpOptions.ConfigURI\">none</V></VE></KVEStartUp>"},
        {"URLs with markup", "http://host/get?a=1&b=<2>", "/env/\"x\".xml",
         "<KVEStartUp><VE i=\"0\" n=\"Startup\"><V t=\"2\" n=\"KVEStartUpOptions.PackURI\">"
         "http://host/get?a=1&amp;b=&lt;2&gt;</V><V t=\"2\" n=\"KVEStartUpOptions.ConfigURI\">"
         "file:///env/&quot;x&quot;.xml</V></VE></KVEStartUp>"},
        {"an empty data pack", "", "env.xml", ""},
        {"no data pack", nullptr, "env.xml", ""},
    };
    // Each case has a client of its own, from Start() to KVEClient_Shutdown(), so no URL or
    // document is carried over from the case before.
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        Start();
        KVEClient_LoadPack(kLoading.c_str(), c.dataPack, c.environment);
        // The loading pack's URL is kept in every case, even when there is no data pack to go with
        // it.
        EXPECT_EQ(Engine()->GetLoadingData().GetText(), kLoading);
        EXPECT_EQ(Engine()->GetStartUpEnv().GetText(), c.document);
        EXPECT_EQ(Engine()->GetLoadingState(), 0);
        // The document equals the expected text, so parsing that text shows the client's output is
        // well-formed XML. xmllint reads it from standard input, and its messages are collected to
        // explain a failure.
        if (!c.document.empty()) {
            const std::vector<unsigned char> bytes(c.document.begin(), c.document.end());
            std::vector<unsigned char> complaints;
            EXPECT_TRUE(Velmora::Test::RunTool("xmllint --noout - 2>&1", bytes, complaints))
                << std::string(complaints.begin(), complaints.end());
        }
        KVEClient_Shutdown();
    }
}

TEST_F(KVEClientTest, WithoutALoadingPackAPlayClientRequestsTheDataPackAtOnce) {
    const struct {
        const char* what;
        int clientType;
        const char* dataPack;
        const char* environment;
        int state;
        std::string url;
        std::string environmentURL;  // "" for none
        std::string config;          // the options' settings file
    } cases[] = {
        {"a URL", 1, "http://host/games/Demo.ypk", nullptr, 3, "http://host/games/Demo.ypk", "",
         "host/games/KVEClient.cfg"},
        {"a Windows path", 1, "file://C:\\games\\Demo.ypk", "env.xml", 3, "file://C:\\games\\Demo.ypk",
         "file://env.xml", "C:\\games\\KVEClient.cfg"},
        {"a bare name", 1, "Demo.ypk", nullptr, 3, "file://Demo.ypk", "", "./KVEClient.cfg"},
        {"an empty data pack", 1, "", nullptr, 3, "", "", ""},
        {"no data pack", 1, nullptr, nullptr, 0, "", "", ""},
        {"the options panel", 2, "http://host/games/Demo.ypk", nullptr, 0, "", "", ""},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        Start(c.clientType);
        // Read before the load, as this is the name that must remain when no pack location
        // replaces it.
        const std::string defaultConfig = Engine()->GetOptionsManager()->GetConfigFileName().GetText();
        // The loading pack is empty here, while StartDemoGame passes null; both mean that there is
        // none.
        KVEClient_LoadPack("", c.dataPack, c.environment);
        EXPECT_EQ(Engine()->GetLoadingState(), c.state);
        EXPECT_EQ(Engine()->GetDataPackURL().GetText(), c.url);
        EXPECT_EQ(Engine()->GetEnvironmentURL().GetText(), c.environmentURL);
        // The settings file moves only if a pack was requested and its URL is not empty. The empty
        // data pack reaches state 3 but keeps the default name.
        EXPECT_EQ(Engine()->GetOptionsManager()->GetConfigFileName().GetText(),
                  c.state == 3 && !c.url.empty() ? c.config : defaultConfig);
        EXPECT_EQ(Engine()->GetStartUpEnv().GetText(), std::string());
        KVEClient_Shutdown();
    }
}

// Each row sets one option through its code and reads it back with the matching getter. The
// getters are lambdas without captures, so they convert to plain function pointers and fit in the
// table.
TEST_F(KVEClientTest, OptionCodesReachTheirSetters) {
    Start();
    OptionsManager* options = Engine()->GetOptionsManager();
    // Positions keep the low 16 bits as a signed number: 0x1234F678 leaves 0xF678, which is 0xF678
    // - 0x10000 = -0x988. Sizes keep them unsigned, so 0x1FFFF becomes 0xFFFF. Switches turn any
    // non-zero value into 1, and levels are stored as given.
    const struct {
        unsigned code;
        int value;
        int (*read)(const OptionsManager&);
        int expected;
    } cases[] = {
        {1, 0x1234F678, [](const OptionsManager& o) { return int(o.GetPosX()); }, -0x988},
        {2, -3, [](const OptionsManager& o) { return int(o.GetPosY()); }, -3},
        {4, 0x1FFFF, [](const OptionsManager& o) { return int(o.GetWidth()); }, 0xFFFF},
        {8, 600, [](const OptionsManager& o) { return int(o.GetHeight()); }, 600},
        {16, 5, [](const OptionsManager& o) { return int(o.GetFullScreenAllow()); }, 1},
        {16, 0, [](const OptionsManager& o) { return int(o.GetFullScreenAllow()); }, 0},
        {32, 7, [](const OptionsManager& o) { return int(o.GetFailsafe()); }, 1},
        {512, 2, [](const OptionsManager& o) { return o.GetAppShadowLevel(); }, 2},
        {1024, 3, [](const OptionsManager& o) { return o.GetAppPostRELevel(); }, 3},
        {2048, 1, [](const OptionsManager& o) { return o.GetAppReflectLevel(); }, 1},
    };
    // All rows share one client, so the order counts: code 16 is switched on by the value 5 and
    // then off again by 0.
    for (const auto& c : cases) {
        SCOPED_TRACE(c.code);
        KVEClient_SetOption(c.code, c.value);
        EXPECT_EQ(c.read(*options), c.expected);
    }
    // Code 3 is none of them: nothing changes.
    const int width = options->GetWidth();
    // Width and position stand for the rest. Code 3 is the bits of codes 1 and 2 together, so
    // treating codes as combinable flags would move the position.
    const int x = options->GetPosX();
    KVEClient_SetOption(3, 1);
    EXPECT_EQ(options->GetWidth(), width);
    EXPECT_EQ(options->GetPosX(), x);
}

// An option is a 32-bit word. Some options store the float's own bits, others the number cut
// towards zero, and the option's number decides which. The rows on 24, 31, 32, 36, 63 and 70
// expect the bits; those on 5, 10 and 71 expect the integer.
TEST_F(KVEClientTest, GameOptionsTakeTheFloatBitsOrTheTruncatedValue) {
    Start();
    const float nan = std::numeric_limits<float>::quiet_NaN();
    // For option 10, -3.9 becomes -3 and 1e10, which is out of range, gives 0x80000000 and not a
    // wrapped value. For option 5, -1.5 becomes -1, stored as 0xFFFFFFFF. Three times 2^32 plus 5
    // gives 0: floats of that size are 1024 apart, so the 5 is lost and the low 32 bits are empty.
    // NaN gives 0.
    const struct {
        unsigned option;
        float value;
        u32 expected;
    } cases[] = {
        {10, 3.9f, 3u},
        {10, -3.9f, u32(-3)},
        {10, 1e10f, 0x80000000u},
        {24, 0.5f, FloatBits(0.5f)},
        {31, -2.25f, FloatBits(-2.25f)},
        {32, 0.5f, FloatBits(0.5f)},
        {36, 0.5f, FloatBits(0.5f)},
        {63, 0.5f, FloatBits(0.5f)},
        {70, 1.75f, FloatBits(1.75f)},
        {71, 2.9f, 2u},
        {5, -1.5f, 0xFFFFFFFFu},
        {5, 4294967296.0f * 3 + 5, 0u},
        {5, nan, 0u},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(std::to_string(c.option) + " " + std::to_string(c.value));
        KVEClient_SetGameOption(c.option, c.value);
        // A filler that no row expects, so a read that reports success without writing the word is
        // noticed.
        u32 word = 0xDEADBEEF;
        ASSERT_TRUE(Engine()->GetOptionsManager()->GetGameOption(c.option, word));
        EXPECT_EQ(word, c.expected);
    }
}

// What each host callback heard, as "callback argument user-data".
std::vector<std::string>& HeardCalls() {
    static std::vector<std::string> calls;
    return calls;
}
// Works only for callbacks registered with a C string as user data, as the test below does.
std::string UserData(void* userData) { return static_cast<const char*>(userData); }
void HeardOpenURL(const char* url, const char* target, void* userData) {
    HeardCalls().push_back(std::string("open ") + url + " " + target + " " + UserData(userData));
}
// Answers false while HeardPlayMovie answers true, so the test can see that the engine passes on
// the host's answer and not a fixed one.
bool HeardWakeUp(void* userData) {
    HeardCalls().push_back("wake " + UserData(userData));
    return false;
}
bool HeardPlayMovie(const char* movie, void* userData) {
    HeardCalls().push_back(std::string("play ") + movie + " " + UserData(userData));
    return true;
}
void HeardStopMovie(void* userData) { HeardCalls().push_back("stop " + UserData(userData)); }

// Every callback gets a different user data string. If the client mixed up two of them, the
// recorded lines would end in the wrong word.
TEST_F(KVEClientTest, HostCallbacksReachTheClientWithTheirUserData) {
    Start();
    // The list is shared by the whole process and may hold calls from an earlier run.
    HeardCalls().clear();
    char url[] = "url", wake[] = "wake", play[] = "play", stop[] = "stop";
    KVEClient_SetOpenURLCallback(HeardOpenURL, url);
    KVEClient_SetWakeUpConnectionCallback(HeardWakeUp, wake);
    KVEClient_SetPlayOverlayMovieCallback(HeardPlayMovie, play);
    KVEClient_SetStopOverlayMovieCallback(HeardStopMovie, stop);
    // From here the callbacks are set off from the engine's side, the way the running client would
    // reach the host.
    NetworkManager* network = Engine()->GetNetworkManager();
    network->GetHTTPConnectionManager()->OpenURL(String("http://example.invalid/"), String("_blank"));
    EXPECT_FALSE(network->WakeUpConnection());
    EXPECT_TRUE(Engine()->CastClientPlayOverlayMovie("Intro"));
    Engine()->CastClientStopOverlayMovie();
    EXPECT_EQ(HeardCalls(), (std::vector<std::string>{"open http://example.invalid/ _blank url", "wake wake",
                                                      "play Intro play", "stop stop"}));

    // The sound device plays nothing once the host disables audio.
    Velmora::EngineCore::SNDDevice* sound = Engine()->GetCoreKernel()->GetSNDDevice();
    ASSERT_NE(sound, nullptr);
    // A driver must be active first, or finding none after the call would prove nothing.
    ASSERT_NE(sound->GetDriver(), Velmora::EngineCore::SNDDevice::kDriverNone);
    KVEClient_SetAudioDisabled();
    EXPECT_EQ(sound->GetDriver(), Velmora::EngineCore::SNDDevice::kDriverNone);
}

// Each severity must reach its own callback with category and text unchanged, and in the order
// logged.
TEST_F(KVEClientTest, LogCallbacksReceiveTheEngineLinesWithTheirCategories) {
    HostLines().clear();
    KVEClient_SetLogCallbacks(HostMessage, HostWarning, HostError);
    Log::Message(6, "a message");
    Log::Warning(116, "a warning");
    Log::Error(3, "an error");
    // Setting the callbacks again replaces all three. The null one silences warnings only, so the
    // next warning is missing from the list while the message after it is there.
    KVEClient_SetLogCallbacks(HostMessage, nullptr, HostError);
    Log::Warning(116, "unheard");
    Log::Message(1, "still heard");
    EXPECT_EQ(HostLines(), (std::vector<std::string>{"message 6 a message", "warning 116 a warning", "error 3 an error",
                                                     "message 1 still heard"}));
}

// The name is the key. Registration needs a running client, a non-empty name, a description, and a
// name not yet taken.
TEST_F(KVEClientTest, HostFunctionsAreListedByTheKernelUntilUnregistered) {
    // The kernel hands back this same address, so the description has to outlive the client. It is
    // static because the client is shut down in TearDown, after the test body's locals are gone.
    static const KVEX::AIFunction function = {"hostFunction", HostFunction};
    EXPECT_FALSE(KVEClient_RegisterFunction("hostFunction", &function));
    Start();
    Kernel* kernel = Engine()->GetCoreKernel();
    EXPECT_FALSE(KVEClient_RegisterFunction("", &function));
    EXPECT_FALSE(KVEClient_RegisterFunction(nullptr, &function));
    EXPECT_FALSE(KVEClient_RegisterFunction("hostFunction", nullptr));
    // None of the refused calls may have left an entry behind.
    EXPECT_EQ(kernel->GetClientFunction(String("hostFunction")), nullptr);
    EXPECT_TRUE(KVEClient_RegisterFunction("hostFunction", &function));
    EXPECT_EQ(kernel->GetClientFunction(String("hostFunction")), &function);
    // A name that is taken is refused even with the same description, so a host has to unregister
    // before it registers again.
    EXPECT_FALSE(KVEClient_RegisterFunction("hostFunction", &function));
    // Unknown and null names must leave the other entries alone, which the lookup after them
    // confirms.
    KVEClient_UnregisterFunction("other");
    KVEClient_UnregisterFunction(nullptr);
    EXPECT_EQ(kernel->GetClientFunction(String("hostFunction")), &function);
    KVEClient_UnregisterFunction("hostFunction");
    EXPECT_EQ(kernel->GetClientFunction(String("hostFunction")), nullptr);
}

// The frame counter shows what the game really does: it follows the game's own count, grows by one
// per frame, and stands still during a pause. A paused client does not count as stopped.
TEST_F(KVEClientTest, TheRunningGamePausesResumesAndStops) {
    StartDemoGame();
    Game* game = KVEClientInstance::GetFirstGame();
    EXPECT_FALSE(KVEClient_Stopped());
    const unsigned frame = KVEClient_GetCurrentFrame();
    EXPECT_EQ(frame, game->GetFrameCount());
    EXPECT_TRUE(KVEClient_RunOneFrame());
    EXPECT_EQ(KVEClient_GetCurrentFrame(), frame + 1);

    KVEClient_Pause(1);
    EXPECT_TRUE(game->IsPaused());
    EXPECT_FALSE(KVEClient_Stopped());
    // The client may still run a frame while paused, but the game's counter must not move.
    KVEClient_RunOneFrame();
    EXPECT_EQ(KVEClient_GetCurrentFrame(), frame + 1);
    KVEClient_Pause(2);
    EXPECT_FALSE(game->IsPaused());
    EXPECT_TRUE(game->IsRunning());

    // A game that stopped by itself stops the client; so does the host's stop.
    game->Stop();
    EXPECT_TRUE(KVEClient_Stopped());
    // A stopped game can be resumed, and the client then no longer counts as stopped, so the
    // answer follows the game's present state.
    EXPECT_TRUE(game->Resume());
    EXPECT_FALSE(KVEClient_Stopped());
    KVEClient_Stop();
    EXPECT_TRUE(KVEClient_Stopped());
}

TEST_F(KVEClientTest, PixelMapsOfTheGameAreReadAndWrittenOnlyWhileLoadedAndLocked) {
    StartDemoGame();
    // In the pack but not loaded.
    EXPECT_EQ(KVEClient_GetPixelMapHandle("Board"), nullptr);
    // Loaded as a script would, in the frame's graphics context.
    ASSERT_TRUE(Engine()->GetCoreKernel()->GetMainRenderTarget()->SetCurrentContext(0, true));
    Resource* loaded = Engine()->GetCoreKernel()->GetResourceFactory()->GetResource(Resource::kTypePixelMap,
                                                                                    String("Board"), String(), false);
    ASSERT_NE(loaded, nullptr);
    // Gives back the test's reference when the body ends, also after a failed assertion, and thus
    // before TearDown shuts the client down.
    const std::unique_ptr<Resource, void (*)(Resource*)> holder(loaded, [](Resource* r) { r->Release(); });
    KVEClient_PixelMap* map = KVEClient_GetPixelMapHandle("Board");
    // The handle is the address of the GFXPixelMap itself. The cast to that type comes before the
    // one to void, because a base class pointer may differ from the object's own address.
    ASSERT_EQ(static_cast<void*>(map), static_cast<void*>(static_cast<GFXPixelMap*>(loaded)));
    EXPECT_EQ(KVEClient_GetPixelMapHandle("Missing"), nullptr);
    EXPECT_EQ(KVEClient_GetPixelMapWidth(map), 16);
    EXPECT_EQ(KVEClient_GetPixelMapHeight(map), 8);

    unsigned char r, g, b, a;
    // Unlocked, a write does nothing.
    KVEClient_SetPixelMapPixel(map, 3, 2, 10, 20, 30, 40);
    KVEClient_GetPixelMapPixel(map, 3, 2, &r, &g, &b, &a);
    // Compared as ints, so a failure prints numbers and not characters. Only the written colour is
    // ruled out; what the map holds at first is left open.
    EXPECT_NE(std::vector<int>({r, g, b, a}), std::vector<int>({10, 20, 30, 40}));

    ASSERT_TRUE(KVEClient_LockPixelMap(map));
    KVEClient_SetPixelMapPixel(map, 3, 2, 10, 20, 30, 40);
    // Column 15 of row 7 is the last pixel of the 16 x 8 map, so the far corner is known to be
    // writable before the positions just outside are tried.
    KVEClient_SetPixelMapPixel(map, 15, 7, 1, 2, 3, 4);
    KVEClient_GetPixelMapPixel(map, 3, 2, &r, &g, &b, &a);
    EXPECT_EQ(std::vector<int>({r, g, b, a}), std::vector<int>({10, 20, 30, 40}));
    KVEClient_GetPixelMapPixel(map, 15, 7, &r, &g, &b, &a);
    EXPECT_EQ(std::vector<int>({r, g, b, a}), std::vector<int>({1, 2, 3, 4}));
    // Outside the map: zeros, and writes go nowhere.
    const struct { unsigned short x, y; } outside[] = {{16, 0}, {0, 8}, {65535, 65535}};
    for (const auto& p : outside) {
        KVEClient_SetPixelMapPixel(map, p.x, p.y, 9, 9, 9, 9);
        // Filled with 7 first, so the zeros must have been written by the call.
        r = g = b = a = 7;
        KVEClient_GetPixelMapPixel(map, p.x, p.y, &r, &g, &b, &a);
        EXPECT_EQ(std::vector<int>({r, g, b, a}), std::vector<int>({0, 0, 0, 0})) << p.x << "," << p.y;
    }
    // A host may leave out outputs it does not want, here all four.
    KVEClient_GetPixelMapPixel(map, 3, 2, nullptr, nullptr, nullptr, nullptr);

    // A whole canvas in the order the reads give.
    std::vector<unsigned> pixels(16 * 8, 0u);
    // Pixels lie row by row, so column 5 of row 4 is index 5 + 4 * 16 = 69. Red is the lowest byte
    // and alpha the highest: 0x04030201 reads back as 1, 2, 3, 4.
    pixels[5 + 4 * 16] = 0x04030201u;
    // The call takes no length, so the buffer must hold width times height pixels, 128 here.
    KVEClient_SetPixelMapPixels(map, pixels.data());
    KVEClient_GetPixelMapPixel(map, 5, 4, &r, &g, &b, &a);
    EXPECT_EQ(std::vector<int>({r, g, b, a}), std::vector<int>({1, 2, 3, 4}));
    KVEClient_UnlockPixelMap(map);
    EXPECT_FALSE(static_cast<GFXPixelMap*>(loaded)->IsLocked());
}

// A host keeps a plain pointer, so the client holds a reference of its own behind it. Without
// that, the pointer would dangle as soon as the game released the pixel map.
TEST_F(KVEClientTest, APixelMapHandleStaysGoodAfterTheGameLetsThePixelMapGo) {
    StartDemoGame();
    ASSERT_TRUE(Engine()->GetCoreKernel()->GetMainRenderTarget()->SetCurrentContext(0, true));
    Resource* loaded = Engine()->GetCoreKernel()->GetResourceFactory()->GetResource(Resource::kTypePixelMap,
                                                                                    String("Board"), String(), false);
    ASSERT_NE(loaded, nullptr);
    KVEClient_PixelMap* map = KVEClient_GetPixelMapHandle("Board");
    ASSERT_NE(map, nullptr);
    // Asked again, the host gets the same handle; the client holds one reference for it.
    EXPECT_EQ(KVEClient_GetPixelMapHandle("Board"), map);
    // One reference is the test's, from GetResource, and one the client's. Asking for the handle a
    // second time must not add a third, or shutting down would leave one over.
    EXPECT_EQ(loaded->GetRefCount(), 2u);

    // The game's own reference goes: the host's handle still reads and writes the pixel map.
    loaded->Release();
    // The pixel map can still be found by name, and under the same address.
    EXPECT_EQ(KVEClient_GetPixelMapHandle("Board"), map);
    EXPECT_EQ(KVEClient_GetPixelMapWidth(map), 16);
    ASSERT_TRUE(KVEClient_LockPixelMap(map));
    KVEClient_SetPixelMapPixel(map, 3, 2, 10, 20, 30, 40);
    unsigned char r, g, b, a;
    KVEClient_GetPixelMapPixel(map, 3, 2, &r, &g, &b, &a);
    EXPECT_EQ(std::vector<int>({r, g, b, a}), std::vector<int>({10, 20, 30, 40}));
    KVEClient_UnlockPixelMap(map);
    // The client lets it go when it shuts down.
}

TEST_F(KVEClientTest, TheLinuxHostHandsEventsInAndSavesTheFrameAsPNG) {
    StartDemoGame();
    EXPECT_TRUE(KVEClient_RunOneFrame());
    const std::string png = oFolder / "shot.png";
    ASSERT_TRUE(KVEClient_Linux_SaveScreenshot(png.c_str()));
    std::string size;
    // An outside tool reads the size, so the file has to be a real picture. It matches the 320 x
    // 200 container and not the 640 x 480 full-screen size.
    ASSERT_TRUE(Velmora::Test::RunToolText("identify -format '%w %h' '" + png + "'", size));
    EXPECT_EQ(size, "320 200");
    HostLines().clear();
    KVEClient_SetLogCallbacks(nullptr, nullptr, HostError);
    // The folder "missing" does not exist, so the file cannot be written. The call must answer
    // false and log exactly one error.
    EXPECT_FALSE(KVEClient_Linux_SaveScreenshot((oFolder / "missing/shot.png").c_str()));
    ASSERT_EQ(HostLines().size(), 1u);
    // rfind with position 0 matches only at the start of the line, so this checks the beginning
    // and leaves the rest of the text open.
    EXPECT_EQ(HostLines()[0].rfind("error 2 Cannot save the screenshot", 0), 0u) << HostLines()[0];

    Velmora::EngineCore::INPDevice* input = Engine()->GetCoreKernel()->GetINPDevice();
    // Shift changes the device's key state as soon as its event arrives.
    const SDL_Event press = Velmora::Test::KeyEvent(true, SDL_SCANCODE_LSHIFT, SDLK_LSHIFT);
    // The key must be up first, or the check after the event would pass without it.
    ASSERT_FALSE(input->IsKeyDown(Velmora::EngineCore::INPDevice::kKeyLShift));
    KVEClient_Linux_OnEvent(&press);
    EXPECT_TRUE(input->IsKeyDown(Velmora::EngineCore::INPDevice::kKeyLShift));
}

// The keyboard works on whichever edit box has the focus. The test goes through no client, no
// focus, a focused button and a focused edit box, and only the last one may be read, changed or
// validated.
TEST_F(KVEClientTest, TheVirtualKeyboardEditsTheFocusedEditBoxesOfLocalUsers) {
    EXPECT_FALSE(KVEClient_IsVirtualKeyboardNeeded());
    EXPECT_STREQ(KVEClient_GetVirtualKeyboardText(), "");
    StartDemoGame();
    Game* game = Engine()->GetGame();
    ASSERT_EQ(game->GetLocalPlayerCount(), 1u);
    // The elements go into the local user's own tree, since that is where the client looks for the
    // focus.
    HUDTree* tree = game->GetLocalPlayerAt(0)->GetHUDTree();
    HUDElement* edit = tree->CreateElement(HUDElement::kTypeEdit, "name");
    HUDElement* button = tree->CreateElement(HUDElement::kTypeButton, "ok");
    edit->EditSetText(String("Ada"));

    // Nothing focused, then a button: no edit box for the keyboard.
    EXPECT_STREQ(KVEClient_GetVirtualKeyboardText(), "");
    ASSERT_TRUE(tree->SetFocusedElement(button));
    // The button has the focus, so the text must reach neither it nor the edit box, which keeps
    // "Ada".
    KVEClient_OnVirtualKeyboardTextChanged("ignored");
    EXPECT_STREQ(edit->GetText().GetText(), "Ada");
    KVEClient_OnVirtualKeyboardValidate();
    // Validating takes the focus away from an edit box only; a button keeps it.
    EXPECT_EQ(tree->GetFocusedElement(), button);
    // The option is switched on while the button still has the focus, so the answer false below is
    // due to the focus and not to the option.
    game->SetOption(Game::kOptionAutomaticVirtualKeyboard, 1, false);
    EXPECT_FALSE(KVEClient_IsVirtualKeyboardNeeded());

    ASSERT_TRUE(tree->SetFocusedElement(edit));
    EXPECT_TRUE(KVEClient_IsVirtualKeyboardNeeded());
    EXPECT_STREQ(KVEClient_GetVirtualKeyboardText(), "Ada");
    KVEClient_OnVirtualKeyboardTextChanged("Grace");
    EXPECT_STREQ(KVEClient_GetVirtualKeyboardText(), "Grace");
    // A null text counts as empty and clears the box.
    KVEClient_OnVirtualKeyboardTextChanged(nullptr);
    EXPECT_STREQ(KVEClient_GetVirtualKeyboardText(), "");
    // Validating ends the editing by dropping the focus, after which the keyboard is no longer
    // needed.
    KVEClient_OnVirtualKeyboardValidate();
    EXPECT_EQ(tree->GetFocusedElement(), nullptr);
    EXPECT_FALSE(KVEClient_IsVirtualKeyboardNeeded());
}

// Two paths from the host into the game: HUD actions called with arguments as texts, and events
// sent to the current user, which a hook can overhear. Both are queued, so their effects show only
// after a frame or a flush.
TEST_F(KVEClientTest, TheHostCallsHUDActionsAndSendsAndWatchesEvents) {
    StartDemoGame();
    Game* game = Engine()->GetGame();
    HUDTree* tree = game->GetPlayer(game->GetDefaultPlayerID())->GetHUDTree();
    HUDAction* action = tree->CreateAction("act");
    action->BeginCommand(HUDAction::kCommandTypeSleep);
    // A long sleep keeps the action running, so that it can still be seen at work after the frame.
    action->PushCommandArgument(100000.0f);
    action->EndCommand();
    // The texts are read as values: one in quotes becomes the string x, without its quotes, and a
    // bare 3 becomes a number.
    const char* texts[] = {"\"x\"", "3"};
    EXPECT_FALSE(KVEClient_CallHUDAction("", 2, texts));
    ASSERT_TRUE(KVEClient_CallHUDAction("act", 2, texts));
    // The call was accepted but only queued; the action starts in the next frame.
    EXPECT_FALSE(action->IsRunning());
    EXPECT_TRUE(KVEClient_RunOneFrame());
    ASSERT_TRUE(action->IsRunning());
    ASSERT_EQ(action->GetCallArgumentCount(), 2);
    EXPECT_STREQ(action->GetSlotString(0), "x");
    EXPECT_EQ(action->GetSlotNumber(1), 3.0f);

    Hooked() = HookCalls();
    int data = 0;
    ASSERT_TRUE(KVEClient_InstallCurrentUserEventHook("Hero", "onHost", HostEventHook, &data));
    // A second hook for the same target and event is refused. The first one stays with its user
    // data, which the check on &data below confirms.
    EXPECT_FALSE(KVEClient_InstallCurrentUserEventHook("Hero", "onHost", HostEventHook, nullptr));
    // One event sent before a frame, one after it: whichever buffers hold them, the flush
    // delivers both.
    KVEX::AIVariable value{};
    value.SetNumberValue(42.0f);
    ASSERT_TRUE(KVEClient_SendEventToCurrentUser("Hero", "onHost", 1, &value));
    EXPECT_TRUE(KVEClient_RunOneFrame());
    value.SetNumberValue(43.0f);
    ASSERT_TRUE(KVEClient_SendEventToCurrentUser("Hero", "onHost", 1, &value));
    // There is only one value behind the pointer, so the count of 255 must be refused before the
    // arguments are read. It must not show up among the hook's calls either.
    EXPECT_FALSE(KVEClient_SendEventToCurrentUser("Hero", "onHost", 255, &value));
    ASSERT_TRUE(KVEClient_FlushEvents());
    EXPECT_EQ(Hooked().aCalls, std::vector<std::string>({"1:42", "1:43"}));
    EXPECT_EQ(Hooked().pUserData, &data);
    // The flush runs outside a frame, and it must not leave a game set as the current one when it
    // is done.
    EXPECT_EQ(Kernel::GetInstance()->GetCurrentGame(), nullptr);

    // Removed, the hook hears nothing; the frame delivers the events on its own.
    KVEClient_UninstallCurrentUserEventHook("Hero", "onHost");
    // Sent while no hook is installed, yet expected in the list as "0:". What counts is the hook
    // present when the event is delivered, not when it is sent.
    ASSERT_TRUE(KVEClient_SendEventToCurrentUser("Hero", "onHost", 0, nullptr));
    ASSERT_TRUE(KVEClient_InstallCurrentUserEventHook("Hero", "onHost", HostEventHook, nullptr));
    // No flush this time: the event has to arrive within three ordinary frames.
    for (int frame = 0; frame < 3; ++frame) EXPECT_TRUE(KVEClient_RunOneFrame());
    EXPECT_EQ(Hooked().aCalls, std::vector<std::string>({"1:42", "1:43", "0:"}));
    // The null given at the second installation has replaced &data, so nothing of the removed hook
    // lives on.
    EXPECT_EQ(Hooked().pUserData, nullptr);
    KVEClient_UninstallCurrentUserEventHook("Hero", "onHost");
}

// Null and empty texts, null handles, outputs and callbacks, and numbers no option holds, on a
// client running its game: nothing breaks and the client keeps running.
TEST_F(KVEClientTest, BadArgumentsOnARunningClientAreHarmless) {
    StartDemoGame();
    const float infinity = std::numeric_limits<float>::infinity();
    // Each call is a lambda without captures, stored as a function pointer, and those with an
    // answer check it themselves. Some odd input is accepted: null names for a hook or an event,
    // and a HUD action that does not exist.
    const struct {
        const char* what;
        void (*call)();
    } cases[] = {
        {"LoadPack nulls", [] { KVEClient_LoadPack(nullptr, nullptr, nullptr); }},
        {"LoadPack empties", [] { KVEClient_LoadPack("", "", ""); }},
        {"DisplayOption null", [] { KVEClient_DisplayOption(nullptr); }},
        {"DisplayAbout empty", [] { KVEClient_DisplayAbout(""); }},
        {"SetCachePath null", [] { KVEClient_SetCachePath(nullptr); }},
        {"SetSavesPath empty", [] { KVEClient_SetSavesPath(""); }},
        {"SetOpenURLCallback null", [] { KVEClient_SetOpenURLCallback(nullptr, nullptr); }},
        {"SetWakeUpConnectionCallback null", [] { KVEClient_SetWakeUpConnectionCallback(nullptr, nullptr); }},
        {"SetPlayOverlayMovieCallback null", [] { KVEClient_SetPlayOverlayMovieCallback(nullptr, nullptr); }},
        {"SetStopOverlayMovieCallback null", [] { KVEClient_SetStopOverlayMovieCallback(nullptr, nullptr); }},
        {"SetLogCallbacks null", [] { KVEClient_SetLogCallbacks(nullptr, nullptr, nullptr); }},
        {"SetDisplayBindCallback null", [] { KVEClient_SetDisplayBindCallback(nullptr, nullptr); }},
        {"RegisterFunction nulls", [] { EXPECT_FALSE(KVEClient_RegisterFunction(nullptr, nullptr)); }},
        {"UnregisterFunction null", [] { KVEClient_UnregisterFunction(nullptr); }},
        {"UnregisterFunction empty", [] { KVEClient_UnregisterFunction(""); }},
        {"GetPixelMapHandle null", [] { EXPECT_EQ(KVEClient_GetPixelMapHandle(nullptr), nullptr); }},
        {"GetPixelMapHandle empty", [] { EXPECT_EQ(KVEClient_GetPixelMapHandle(""), nullptr); }},
        {"GetPixelMapHandle outside", [] { EXPECT_EQ(KVEClient_GetPixelMapHandle("../../Board"), nullptr); }},
        {"pixel map null handle",
         [] {
             // The lock must fail on a null handle, and the calls after it are made all the same,
             // as a host that ignores the answer would do.
             EXPECT_FALSE(KVEClient_LockPixelMap(nullptr));
             KVEClient_SetPixelMapPixel(nullptr, 1, 1, 1, 1, 1, 1);
             KVEClient_SetPixelMapPixels(nullptr, nullptr);
             KVEClient_GetPixelMapPixel(nullptr, 1, 1, nullptr, nullptr, nullptr, nullptr);
             KVEClient_UnlockPixelMap(nullptr);
         }},
        {"OnEvent null", [] { KVEClient_Linux_OnEvent(nullptr); }},
        {"SaveScreenshot null", [] { EXPECT_FALSE(KVEClient_Linux_SaveScreenshot(nullptr)); }},
        {"SaveScreenshot empty", [] { EXPECT_FALSE(KVEClient_Linux_SaveScreenshot("")); }},
        {"OnVirtualKeyboardTextChanged null", [] { KVEClient_OnVirtualKeyboardTextChanged(nullptr); }},
        {"SetOption unknown", [] { KVEClient_SetOption(0xFFFFFFFFu, -1); }},
        {"OnOverlayMovieStopped without movie", [] { KVEClient_OnOverlayMovieStopped(); }},
        {"OnGraphicContextLost", [] { KVEClient_OnGraphicContextLost(); }},
        {"SetInputContainer null", [] { KVEClient_SetInputContainer(nullptr, 0, 0, 0, 0); }},
        {"SetGraphicContainer null", [] { KVEClient_SetGraphicContainer(nullptr, 0, 0, 0, 0); }},
        {"CallHUDAction nulls", [] { EXPECT_FALSE(KVEClient_CallHUDAction(nullptr, 3, nullptr)); }},
        {"CallHUDAction without texts", [] { EXPECT_TRUE(KVEClient_CallHUDAction("missing", 3, nullptr)); }},
        {"InstallCurrentUserEventHook nulls",
         [] {
             // The null names and the null hook are accepted, so the hook is removed again
             // straight away and the cases after this one start without it.
             EXPECT_TRUE(KVEClient_InstallCurrentUserEventHook(nullptr, nullptr, nullptr, nullptr));
             KVEClient_UninstallCurrentUserEventHook(nullptr, nullptr);
         }},
        {"SendEventToCurrentUser nulls", [] { EXPECT_TRUE(KVEClient_SendEventToCurrentUser(nullptr, nullptr, 0, nullptr)); }},
        {"SendEventToCurrentUser null arguments", [] { EXPECT_FALSE(KVEClient_SendEventToCurrentUser("Hero", "onHost", 2, nullptr)); }},
    };
    // The cases run in order on one client, so each meets what the earlier ones left behind, such
    // as cleared callbacks and containers. Their EXPECT checks do not stop the loop, and the trace
    // names the case that failed.
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        c.call();
    }
    // Infinities and NaN have no integer value. Options 5 and 10 both store integers but treat
    // numbers out of range differently, so both conversions are tried.
    for (const float value : {infinity, -infinity, std::numeric_limits<float>::quiet_NaN()}) {
        KVEClient_SetGameOption(5, value);
        KVEClient_SetGameOption(10, value);
    }
    // The real result of the test: after all of these calls the client still completes a frame and
    // does not report that it stopped.
    EXPECT_TRUE(KVEClient_RunOneFrame());
    EXPECT_FALSE(KVEClient_Stopped());
}

}  // namespace
