// The demo game's menu under the player's loop, in the test's process, headless on the demo pack:
// SDL events pushed into the loop click the template's button and a list row, click in the edit box
// and type a name, press a key, and the model "Menu" logs what its components sent, in order. The
// places come from the template's layout (DemoMenu.h). Once the game runs, its frames step by a
// sixtieth of a second of game time and drawing times stand still, so that what a frame shows does
// not depend on how fast the machine runs the frames.
#include <gtest/gtest.h>

#include <SDL2/SDL.h>

#include <algorithm>
#include <cstdlib>
#include <string>
#include <vector>

#include "ClientCore/API/KVEClient.h"
#include "ClientCore/API/KVEClientInstance.h"
#include "ClientCore/Engine/ClientEngine.h"
#include "EngineCore/HighLevel/Game/Game.h"
#include "EngineCore/HighLevel/Game/GamePlayer.h"
#include "EngineCore/HighLevel/Graphics/Particles/GFXParticleSystemUpdater.h"
#include "EngineCore/HighLevel/Graphics/Renderables/GFXRenderable.h"
#include "EngineCore/HighLevel/HUD/HUDTree.h"
#include "EngineCore/HighLevel/Scene/Scene.h"
#include "EngineCore/Kernel/Kernel.h"
#include "EngineCore/LowLevel/Input/INPDevice.h"
#include "tests/Player/Linux/PlayerDemoSession.h"
#include "tests/Player/Linux/PlayerTestEvents.h"
#include "tests/data/DemoGame/DemoMenu.h"
#include "tests/data/DemoGame/DemoProps.h"
#include "tests/data/DemoGame/DemoStage.h"
#include "tests/data/DemoGame/DemoWalk.h"
#include "tests/support/DemoSceneLighting.h"
#include "tests/support/ExternalTool.h"
#include "tests/support/ImageTestTools.h"
#include "tests/support/LogRecorder.h"

using namespace Velmora::EngineCore;
using Velmora::Test::ButtonEvent;
using Velmora::Test::KeyEvent;
using Velmora::Test::LogRecorder;
using Velmora::Test::MotionEvent;
using Velmora::Test::PushEvent;
using Velmora::Test::TextEvent;
namespace DemoMenu = Velmora::Test::DemoMenu;
namespace DemoProps = Velmora::Test::DemoProps;
namespace DemoStage = Velmora::Test::DemoStage;
namespace DemoWalk = Velmora::Test::DemoWalk;

namespace {

typedef std::vector<std::string> Lines;

constexpr int kMenuWidth = 320;
constexpr int kMenuHeight = 200;
// Frames of the game's clock in a second.
constexpr int kFramesPerSecond = 60;

struct WindowPoint {
    int x;
    int y;
};

// A HUD point (-1 to 1, y up) in the window's pixels.
WindowPoint ToWindow(Vector2 hud) {
    return {static_cast<int>((hud.x + 1.0f) * 0.5f * kMenuWidth), static_cast<int>((1.0f - hud.y) * 0.5f * kMenuHeight)};
}

WindowPoint Centre(const DemoMenu::Part& part) { return ToWindow(DemoMenu::InHUD(part, Vector2(0.0f, 0.0f))); }

// Red, green and blue as the HUD draws a colour: each channel doubled, at most 255.
struct Rgb {
    int r;
    int g;
    int b;
};
Rgb Drawn(GFXColor colour) {
    const u32 c = colour.iRGBA;
    auto twice = [](u32 channel) { return static_cast<int>(std::min<u32>(255u, 2u * (channel & 0xFFu))); };
    return {twice(c >> 24), twice(c >> 16), twice(c >> 8)};
}
// A colour of alpha a drawn over another at opacity 1: the drawn alpha is 255 x (a / 255)^2.
Rgb Over(GFXColor colour, Rgb under) {
    const double alpha = static_cast<int>(255.0 * (colour.iRGBA & 0xFFu) / 255.0 * (colour.iRGBA & 0xFFu) / 255.0) / 255.0;
    const Rgb top = Drawn(colour);
    auto mix = [alpha](int t, int u) { return static_cast<int>(t * alpha + u * (1.0 - alpha) + 0.5); };
    return {mix(top.r, under.r), mix(top.g, under.g), mix(top.b, under.b)};
}

class PlayerDemoMenu : public Velmora::Test::PlayerDemoSession {
protected:
    void SetUp() override { OpenDemo(kMenuWidth, kMenuHeight); }
    void TearDown() override {
        PlayerDemoSession::TearDown();
        GFXRenderable::SetClock(nullptr);
    }
    // The first frames: the pack loads and the model instances the menu. From then on the game's
    // clock moves on by a sixtieth of a second a frame, and every emitter is updated and every
    // skinned mesh posed in each frame as if just drawn, however long the frames take.
    void Start() {
        Ticks(5);
        Game* game = Velmora::ClientCore::KVEClientInstance::GetEngine()->GetGame();
        ASSERT_NE(game, nullptr);
        game->SetFrameClock(&SixtiethClock, &NoFrameSleep, &dClockSeconds);
        GFXRenderable::SetClock(&StillDrawingClock);
        GamePlayer* user = game->GetPlayer(game->GetDefaultPlayerID());
        ASSERT_NE(user, nullptr);
        pTree = user->GetHUDTree();
        pPanel = pTree->GetElement("menu.Panel");
        ASSERT_NE(pPanel, nullptr) << "the model instanced the template";
    }
    // Until the initial action has faded the panel in; false when it never does.
    bool AwaitFadeIn() {
        for (int i = 0; i < 5000 && pPanel->GetOpacity() != 255; ++i) {
            if (!oLoop.Tick()) return false;
            SDL_Delay(1);
        }
        return pPanel->GetOpacity() == 255;
    }
    // That many frames, the last one drawing the sparks as the game's clock stands: before each of
    // the last two the particle worker finishes the updates handed to it, so that the second-last
    // hands over all the time not yet run and the last draws what it made, however slowly the worker
    // keeps pace with the frames.
    void TicksToPicture(int count) {
        Ticks(count - 2);
        GFXParticleSystemUpdater* updater = Kernel::GetInstance()->GetParticleSystemUpdater();
        for (int i = 0; i < 2; ++i) {
            if (updater) updater->Flush();
            Ticks(1);
        }
    }
    // The events, then the frame runs on them: the lines "Menu" logged meanwhile, then forgotten.
    Lines Frame() {
        Ticks(2);
        static const std::string kPrefix = "5:Menu: ";
        Lines lines;
        for (const std::string& line : oRecorder.Get())
            if (line.compare(0, kPrefix.size(), kPrefix) == 0) lines.push_back(line.substr(kPrefix.size()));
        oRecorder.Clear();
        return lines;
    }
    Lines Click(WindowPoint p) {
        PushEvent(MotionEvent(p.x, p.y));
        PushEvent(ButtonEvent(SDL_MOUSEBUTTONDOWN, p.x, p.y));
        Lines lines = Frame();
        PushEvent(MotionEvent(p.x, p.y, SDL_BUTTON_LMASK));
        PushEvent(ButtonEvent(SDL_MOUSEBUTTONUP, p.x, p.y));
        for (const std::string& line : Frame()) lines.push_back(line);
        return lines;
    }
    // A key struck with the text it types (none for a named key), then let go.
    Lines Type(SDL_Scancode scancode, SDL_Keycode keycode, const char* text) {
        PushEvent(KeyEvent(SDL_KEYDOWN, scancode, keycode));
        if (text) PushEvent(TextEvent(text));
        Lines lines = Frame();
        PushEvent(KeyEvent(SDL_KEYUP, scancode, keycode));
        for (const std::string& line : Frame()) lines.push_back(line);
        return lines;
    }

    // A clock that moves on by a sixtieth of a second at every reading: each frame measures the
    // time from the previous frame's last reading to its own first.
    static double SixtiethClock(void* seconds) {
        double& now = *static_cast<double*>(seconds);
        now += 1.0 / kFramesPerSecond;
        return now;
    }
    static void NoFrameSleep(u32, void*) {}
    static float StillDrawingClock() { return 0.0f; }

    LogRecorder oRecorder;
    HUDTree* pTree = nullptr;
    HUDElement* pPanel = nullptr;
    double dClockSeconds = 0.0;
};

// The frame's red, green and blue (its alpha left out), read back from a PNG through ImageMagick.
struct Picture {
    unsigned iWidth = 0;
    unsigned iHeight = 0;
    Velmora::Test::ImageBytes aPixels;

    bool Read(const std::string& path) {
        Velmora::Test::ImageBytes ppm;
        return Velmora::Test::RunTool("convert '" + path + "' -alpha off ppm:-", {}, ppm) &&
               Velmora::Test::ParsePPM(ppm, iWidth, iHeight, aPixels);
    }
    Rgb At(WindowPoint p) const {
        const size_t at = (static_cast<size_t>(p.y) * iWidth + static_cast<size_t>(p.x)) * 3u;
        return {aPixels[at], aPixels[at + 1], aPixels[at + 2]};
    }
    // How many pixels right of the menu (the right half of the frame) are of a colour that is.
    template <typename Is>
    int CountRightOfTheMenu(Is is) const {
        int count = 0;
        for (unsigned y = 0; y < iHeight; ++y)
            for (unsigned x = iWidth / 2; x < iWidth; ++x) count += is(At({static_cast<int>(x), static_cast<int>(y)}));
        return count;
    }
    // The mean column of the pixels right of the menu of a colour that is; -1 when there are none.
    template <typename Is>
    double MeanColumnRightOfTheMenu(Is is) const {
        double sum = 0.0;
        int count = 0;
        for (unsigned y = 0; y < iHeight; ++y)
            for (unsigned x = iWidth / 2; x < iWidth; ++x)
                if (is(At({static_cast<int>(x), static_cast<int>(y)}))) {
                    sum += x;
                    ++count;
                }
        return count ? sum / count : -1.0;
    }
    // How many pixels right of the menu (the right half of the frame) differ from another picture's.
    int DifferingRightOfTheMenu(const Picture& other) const {
        int differing = 0;
        ForEachRightOfTheMenu(other, [&differing](int largest) { differing += largest != 0; });
        return differing;
    }
    // Calls visit with each pixel's largest channel difference.
    template <typename Visit>
    void ForEachRightOfTheMenu(const Picture& other, Visit visit) const {
        for (unsigned y = 0; y < iHeight; ++y)
            for (unsigned x = iWidth / 2; x < iWidth; ++x) {
                const Rgb a = At({static_cast<int>(x), static_cast<int>(y)});
                const Rgb b = other.At({static_cast<int>(x), static_cast<int>(y)});
                visit(std::max({std::abs(a.r - b.r), std::abs(a.g - b.g), std::abs(a.b - b.b)}));
            }
    }
};

// ImageMagick's word on whether every pixel of a picture is opaque.
bool IsOpaque(const std::string& path) {
    std::string opaque;
    return Velmora::Test::RunToolText("identify -format '%[opaque]' '" + path + "'", opaque) &&
           (opaque == "True" || opaque == "true");
}

bool Near(Rgb a, Rgb b, int tolerance) {
    return std::abs(a.r - b.r) <= tolerance && std::abs(a.g - b.g) <= tolerance && std::abs(a.b - b.b) <= tolerance;
}
Rgb Channels(GFXColor colour) {
    const u32 c = colour.iRGBA;
    return {static_cast<int>(c >> 24), static_cast<int>((c >> 16) & 0xFFu), static_cast<int>((c >> 8) & 0xFFu)};
}

// What the user sees of "Props" right of the menu: the props stand there on the scene's background,
// the comet's trail near white, the sparks of the fountain and the storm in the particle system's
// yellows and reds (their blue the system's 0x22), and the blocks' faces towards the view lit by the
// sun as well as by the ambient light.
void ExpectThePropsShown(const Picture& picture, const Scene& scene) {
    const int half = kMenuWidth / 2 * kMenuHeight;
    const Rgb background = Channels(scene.oBackgroundColor);
    EXPECT_GT(picture.CountRightOfTheMenu([&](Rgb c) { return !Near(c, background, 0); }), half / 32);
    EXPECT_GT(picture.CountRightOfTheMenu([](Rgb c) { return c.r >= 240 && c.g >= 240 && c.b >= 240; }), 50)
        << "the trail";
    EXPECT_GT(picture.CountRightOfTheMenu([](Rgb c) { return c.r >= 150 && c.r >= c.g && std::abs(c.b - 0x22) <= 4; }),
              50)
        << "the sparks";
    // The faces towards the view: the sun shines down along (0, -0.866, -0.5).
    const Rgb lit =
        Channels(GFXColor(DemoSceneLit(DemoStage::BlockTexel(), DemoStage::MaterialAmbient(), DemoProps::SceneAmbient(),
                                       DemoStage::MaterialDiffuse(), DemoProps::SunColor(), 0.5f)));
    EXPECT_GT(picture.CountRightOfTheMenu([&](Rgb c) { return Near(c, lit, 6); }), 30) << "a sunlit block";
}

// The frames from the click on "Props" to its picture. The comet turns with the game's clock and its
// trail keeps two seconds of its way. The fountain's and the storm's emitters make their sparks in
// waves two seconds apart: each holds 64 sparks living 2 s and makes 64 a second, so that once full
// it makes none until the first of the wave dies. A spark is yellow or red for about its first
// second, then an ember: near the end of each wave's two seconds the emitters show embers only.
// Three seconds after the click the second wave is a second old and its sparks are bright.
constexpr int kPropsPictureFrames = 3 * kFramesPerSecond;

// render-frame's frame of a scene of the demo pack, at the menu's size.
bool RenderFrame(const std::string& scene, const std::string& path, const char* seconds) {
    const std::string command = std::string("'") + VELMORA_RENDER_FRAME_TOOL + "' '" + VELMORA_DEMO_GAME_PACK + "' " +
                                scene + " '" + path + "' " + std::to_string(kMenuWidth) + "x" +
                                std::to_string(kMenuHeight) + " --seconds " + seconds + " > /dev/null";
    return std::system(command.c_str()) == 0;
}

TEST_F(PlayerDemoMenu, ClicksAndTypingReachTheMenuModelInOrder) {
    Start();
    EXPECT_EQ(Frame(), Lines{"made true, items 5"});
    ASSERT_TRUE(AwaitFadeIn());
    oRecorder.Clear();
    Lines log;
    auto keep = [&log](const Lines& lines) { log.insert(log.end(), lines.begin(), lines.end()); };
    keep(Click(Centre(DemoMenu::OkButton())));
    const DemoMenu::Part choices = DemoMenu::Choices();
    const Vector2 secondRow = DemoMenu::ChoiceRowCentre(1);
    keep(Click(ToWindow(DemoMenu::InHUD(choices, secondRow))));
    keep(Click(Centre(DemoMenu::NameEdit())));
    ASSERT_EQ(pTree->GetFocusedElement(), pTree->GetElement("menu.Name"));
    // The keys typed into the edit box reach the user's model too; the name is sent on Return.
    keep(Type(SDL_SCANCODE_A, SDLK_a, "A"));
    keep(Type(SDL_SCANCODE_D, SDLK_d, "d"));
    keep(Type(SDL_SCANCODE_A, SDLK_a, "a"));
    keep(Type(SDL_SCANCODE_RETURN, SDLK_RETURN, nullptr));
    // Off the menu, where nothing has the focus.
    keep(Click(ToWindow(Vector2(0.5f, 0.0f))));
    keep(Type(SDL_SCANCODE_SPACE, SDLK_SPACE, " "));
    // Letters are numbered from A.
    auto key = [](int code) { return "onKeyboardKeyDown " + std::to_string(code); };
    const int a = INPDevice::kKeyA, d = INPDevice::kKeyA + 3;
    EXPECT_EQ(log, (Lines{"onOk", "onPick 1", key(a), key(d), key(a),
                          key(INPDevice::kKeyReturn), "onName Ada", key(INPDevice::kKeySpace)}));
}

// A click as quick as a user's touchpad makes it: the press and the release reach the loop between
// two frames. The button sees the press in one frame and the release in the next, once per click
// (the model logs the action a frame after it).
TEST_F(PlayerDemoMenu, ClicksWithinOneFrameReachTheButtonOnceEach) {
    Start();
    ASSERT_TRUE(AwaitFadeIn());
    Frame();
    const WindowPoint ok = Centre(DemoMenu::OkButton());
    auto frames = [this](int count) {
        Lines lines;
        for (int i = 0; i < count; ++i)
            for (const std::string& line : Frame()) lines.push_back(line);
        return lines;
    };
    PushEvent(MotionEvent(ok.x, ok.y));
    for (int clicks = 1; clicks <= 3; ++clicks) {
        for (int click = 0; click < clicks; ++click) {
            PushEvent(ButtonEvent(SDL_MOUSEBUTTONDOWN, ok.x, ok.y));
            PushEvent(ButtonEvent(SDL_MOUSEBUTTONUP, ok.x, ok.y));
        }
        EXPECT_EQ(frames(clicks + 2), Lines(clicks, "onOk")) << clicks << " clicks between two frames";
    }
}

TEST_F(PlayerDemoMenu, ClicksAndKeysWhileLoadingOrOutsideTheWindowChangeNothing) {
    // Pushed before the first frame: the pack is not loaded yet when the loop takes them.
    const WindowPoint ok = Centre(DemoMenu::OkButton());
    PushEvent(MotionEvent(ok.x, ok.y));
    PushEvent(ButtonEvent(SDL_MOUSEBUTTONDOWN, ok.x, ok.y));
    PushEvent(ButtonEvent(SDL_MOUSEBUTTONUP, ok.x, ok.y));
    PushEvent(KeyEvent(SDL_KEYDOWN, SDL_SCANCODE_SPACE, SDLK_SPACE));
    PushEvent(KeyEvent(SDL_KEYUP, SDL_SCANCODE_SPACE, SDLK_SPACE));
    Start();
    EXPECT_EQ(Frame(), Lines{"made true, items 5"});
    ASSERT_TRUE(AwaitFadeIn());
    EXPECT_EQ(Frame(), Lines{});
    const HUDElement* focused = pTree->GetFocusedElement();

    // Off the window on every side, and far off.
    for (const WindowPoint outside : {WindowPoint{-1, ok.y}, WindowPoint{ok.x, -1}, WindowPoint{kMenuWidth + 1, ok.y},
                                      WindowPoint{ok.x, kMenuHeight + 1}, WindowPoint{-100000, 100000}}) {
        EXPECT_EQ(Click(outside), Lines{}) << outside.x << ", " << outside.y;
    }
    HUDElement* choices = pTree->GetElement("menu.Choices");
    ASSERT_NE(choices, nullptr);
    EXPECT_EQ(choices->ListGetSelectedItemCount(), 0u);
    EXPECT_EQ(pTree->GetFocusedElement(), focused);
    // The menu still answers.
    EXPECT_EQ(Click(ok), Lines{"onOk"});
}

// The main job's frame: after a hundred frames the menu is faded in and the user is on "Stage". The
// picture the player saves shows each component in its colour, and KVEEngine run as a process saves
// the same pixels.
TEST_F(PlayerDemoMenu, TheHundredthFrameShowsTheMenuBesideTheStage) {
    // The first of the five start frames loads the pack: the game's hundredth frame, as the
    // process's --frames 100 counts them.
    Start();
    Ticks(96);
    ASSERT_EQ(pPanel->GetOpacity(), 255);
    const std::string inProcess = oFolder / "menu.png";
    ASSERT_TRUE(KVEClient_Linux_SaveScreenshot(inProcess.c_str()));
    Picture picture;
    ASSERT_TRUE(picture.Read(inProcess));
    ASSERT_EQ(picture.iWidth, static_cast<unsigned>(kMenuWidth));
    ASSERT_EQ(picture.iHeight, static_cast<unsigned>(kMenuHeight));

    // Left of each component's centred text, and the panel's margin beside them.
    const DemoMenu::Part panel = DemoMenu::Panel();
    const Rgb panelColour = Drawn(panel.cBackground);
    struct Probe {
        const char* sName;
        WindowPoint oAt;
        Rgb oColour;
    };
    auto leftOf = [](const DemoMenu::Part& part, float y) { return ToWindow(DemoMenu::InHUD(part, Vector2(-0.9f, y))); };
    const DemoMenu::Part choices = DemoMenu::Choices();
    const Probe probes[] = {
        {"panel", ToWindow(Vector2(panel.vCentre.x - panel.vSize.x * 0.48f, panel.vCentre.y)), panelColour},
        {"title", leftOf(DemoMenu::Title(), 0.0f), Over(DemoMenu::Title().cBackground, panelColour)},
        {"button", leftOf(DemoMenu::OkButton(), 0.0f), Drawn(DemoMenu::OkButton().cBackground)},
        // Rows are counted from 0: the first is even.
        {"first row", leftOf(choices, DemoMenu::ChoiceRowCentre(0).y), Drawn(DemoMenu::ChoiceEvenBackground())},
        {"second row", leftOf(choices, DemoMenu::ChoiceRowCentre(1).y), Drawn(DemoMenu::ChoiceOddBackground())},
        {"third row", leftOf(choices, DemoMenu::ChoiceRowCentre(2).y), Drawn(DemoMenu::ChoiceEvenBackground())},
        {"below the rows", leftOf(choices, DemoMenu::ChoiceRowCentre(5).y), Drawn(choices.cBackground)},
        {"edit box", leftOf(DemoMenu::NameEdit(), 0.0f), Drawn(DemoMenu::NameEdit().cBackground)},
    };
    for (const Probe& probe : probes) {
        SCOPED_TRACE(probe.sName);
        const Rgb seen = picture.At(probe.oAt);
        EXPECT_NEAR(seen.r, probe.oColour.r, 1);
        EXPECT_NEAR(seen.g, probe.oColour.g, 1);
        EXPECT_NEAR(seen.b, probe.oColour.b, 1);
    }
    // Right of the panel the Stage stands textured, as render-frame draws it; the picture is opaque.
    EXPECT_TRUE(IsOpaque(inProcess));
    const std::string stage = oFolder / "stage.png";
    ASSERT_TRUE(RenderFrame("Stage", stage, "0"));
    Picture drawn;
    ASSERT_TRUE(drawn.Read(stage));
    EXPECT_EQ(picture.DifferingRightOfTheMenu(drawn), 0);

    // KVEEngine on the same pack, headless, its hundredth frame saved: not one pixel differs.
    const std::string saved = oFolder / "process.png";
    const std::string command = "cd '" + oFolder.GetPath() + "' && env -u DISPLAY -u WAYLAND_DISPLAY XDG_DATA_HOME='" +
                                oFolder.GetPath() + "/process' '" + VELMORA_KVEENGINE + "' -wd '" + oFolder.GetPath() +
                                "/process/' -w 320 -h 200 --frames 100 --screenshot '" + saved + "' '" +
                                VELMORA_DEMO_GAME_PACK + "' > /dev/null 2>&1";
    ASSERT_EQ(std::system(command.c_str()), 0);
    std::string differing;
    Velmora::Test::RunToolText("compare -metric AE '" + inProcess + "' '" + saved + "' null: 2>&1", differing);
    EXPECT_EQ(differing, "0");
}

// Each row of the menu names a scene of the demo: picked, the Director moves the user there, and the
// player draws it right of the menu as render-frame draws it, with its textures. Nothing moves in
// "Stage" nor on the "Hills": not one pixel differs (by the hundredth frame every near chunk of the
// hills shows its own baked maps and the block's shadow is soft, as in render-frame's picture).
// Elsewhere the game's scripts and its simulation move things that render-frame leaves in place: the
// walker walks, the boxes fall, while the floors and the ground, which cover most of the frame, stay
// as drawn. On "Props" render-frame, which runs no game, draws the blocks as the scene holds them,
// before their models change them, and neither sparks (its frames leave the emitters empty) nor the
// comet's trail (its model turns it in a game only); the player shows them all.
TEST_F(PlayerDemoMenu, EachRowTakesTheUserToItsSceneDrawnAsRenderFrameDrawsIt) {
    Start();
    EXPECT_EQ(Frame(), Lines{"made true, items 5"});
    ASSERT_TRUE(AwaitFadeIn());
    enum Match { kEqual, kMostPixels };
    struct Case {
        const char* sScene;
        unsigned iRow;
        Match eMatch;
    };
    const Case cases[] = {{"Hills", 4, kEqual},
                          {"Stage", 0, kEqual},
                          {"Props", 1, kMostPixels},
                          {"Walk", 2, kMostPixels},
                          {"Boxes", 3, kMostPixels}};
    Game* game = Velmora::ClientCore::KVEClientInstance::GetEngine()->GetGame();
    GamePlayer* user = game->GetPlayer(game->GetDefaultPlayerID());
    for (const Case& c : cases) {
        SCOPED_TRACE(c.sScene);
        EXPECT_EQ(Click(ToWindow(DemoMenu::InHUD(DemoMenu::Choices(), DemoMenu::ChoiceRowCentre(c.iRow)))),
                  Lines{"onPick " + std::to_string(c.iRow)});
        ASSERT_NE(user->GetScene(), nullptr);
        ASSERT_STREQ(user->GetScene()->GetName().GetText(), c.sScene);
        // The terrain reads one baked map a frame: by the hundredth the hills show their own maps.
        const bool props = std::string(c.sScene) == DemoProps::SceneName();
        TicksToPicture(props ? kPropsPictureFrames : 100);
        const std::string shot = oFolder / (std::string(c.sScene) + "-player.png");
        ASSERT_TRUE(KVEClient_Linux_SaveScreenshot(shot.c_str()));
        EXPECT_TRUE(IsOpaque(shot));
        const std::string reference = oFolder / (std::string(c.sScene) + "-render-frame.png");
        ASSERT_TRUE(RenderFrame(c.sScene, reference, "1"));
        Picture player, drawn;
        ASSERT_TRUE(player.Read(shot));
        ASSERT_TRUE(drawn.Read(reference));
        if (c.eMatch == kEqual) EXPECT_EQ(player.DifferingRightOfTheMenu(drawn), 0);
        const int half = kMenuWidth / 2 * kMenuHeight;
        if (c.eMatch == kMostPixels) EXPECT_LT(player.DifferingRightOfTheMenu(drawn), half / 4);
        if (props) ExpectThePropsShown(player, *user->GetScene());
    }
}

// "Walk": from the click until it is home, the walker walks round the crate to its goal and back
// right of the menu, where the user sees it. Every half second of game time the picture shows its
// body there (its top lit by the light from above, its sides by the ambient light only), and over
// the walk the body crosses a good part of the view.
TEST_F(PlayerDemoMenu, TheWalkRowShowsTheWalkerWalkingRightOfTheMenu) {
    Start();
    EXPECT_EQ(Frame(), Lines{"made true, items 5"});
    ASSERT_TRUE(AwaitFadeIn());
    const unsigned row = 2;
    EXPECT_EQ(Click(ToWindow(DemoMenu::InHUD(DemoMenu::Choices(), DemoMenu::ChoiceRowCentre(row)))),
              Lines{"onPick " + std::to_string(row)});
    Game* game = Velmora::ClientCore::KVEClientInstance::GetEngine()->GetGame();
    const GamePlayer* user = game->GetPlayer(game->GetDefaultPlayerID());
    ASSERT_NE(user->GetScene(), nullptr);
    ASSERT_STREQ(user->GetScene()->GetName().GetText(), DemoWalk::SceneName());

    auto lit = [](float incidence) {
        return Channels(
            GFXColor(DemoSceneLit(DemoWalk::BodyTexel(), DemoStage::MaterialAmbient(), DemoWalk::SceneAmbient(),
                                  DemoStage::MaterialDiffuse(), DemoStage::LightColor(), incidence)));
    };
    const Rgb top = lit(1.0f), side = lit(0.0f);
    auto body = [&](Rgb c) { return Near(c, top, 6) || Near(c, side, 6); };
    double leftmost = kMenuWidth, rightmost = 0.0;
    bool home = false;
    int pictures = 0;
    for (; !home && pictures < 40; ++pictures) {
        TicksToPicture(kFramesPerSecond / 2);
        for (const std::string& line : oRecorder.Get()) home = home || line.rfind("5:Walker: arrived at Home", 0) == 0;
        const std::string shot = oFolder / ("walk-" + std::to_string(pictures) + ".png");
        ASSERT_TRUE(KVEClient_Linux_SaveScreenshot(shot.c_str()));
        Picture picture;
        ASSERT_TRUE(picture.Read(shot));
        EXPECT_GT(picture.CountRightOfTheMenu(body), 30) << "the body at " << 0.5 * (pictures + 1) << " s";
        const double column = picture.MeanColumnRightOfTheMenu(body);
        if (column < 0.0) continue;
        leftmost = std::min(leftmost, column);
        rightmost = std::max(rightmost, column);
    }
    EXPECT_TRUE(home) << "not home after " << 0.5 * pictures << " s";
    EXPECT_GT(rightmost - leftmost, kMenuWidth / 8.0) << "the body stays at one place";
}

}  // namespace
