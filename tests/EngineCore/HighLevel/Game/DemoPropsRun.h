// Runs the demo game with "Props" as the user's scene, frame by frame, for the tests of the models
// its objects carry: a fixture that mounts the demo pack, and each frame's scripts' reports (log
// category 5, as "... " and the text) with a look at the scene after every frame.
#pragma once

#include <gtest/gtest.h>

#include <functional>
#include <string>
#include <vector>

#include "EngineCore/HighLevel/Game/Game.h"
#include "EngineCore/HighLevel/Game/GameFactory.h"
#include "EngineCore/HighLevel/Game/GamePlayer.h"
#include "EngineCore/HighLevel/Scene/Scene.h"
#include "EngineCore/HighLevel/Scene/SceneFactory.h"
#include "EngineCore/Kernel/Kernel.h"
#include "EngineCore/LowLevel/Core/Files/FileManager.h"
#include "tests/data/DemoGame/DemoProps.h"
#include "tests/support/DemoPack.h"
#include "tests/support/KernelTestFixture.h"
#include "tests/support/LogRecorder.h"
#include "tests/support/TemporaryFolder.h"

namespace Velmora {
namespace EngineCore {

// A started kernel working in a temporary folder, with the demo pack mounted: sGameName names its
// game.
class DemoPropsFixture : public KernelTestFixture {
protected:
    void SetUp() override {
        KernelTestFixture::SetUp();
        Kernel::GetInstance()->SetWorkPath(String(oFolder.GetPath().c_str()));
        ASSERT_TRUE(MountDemoPack(sGameName, "DemoPropsFixture")) << "the demo pack does not load";
    }
    void TearDown() override {
        Kernel::GetInstance()->GetFileManager()->RemoveAllPakFile();
        Kernel::GetInstance()->SetWorkPath(String(""));
        KernelTestFixture::TearDown();
    }

    ::Velmora::Test::TemporaryFolder oFolder;
    String sGameName;
};

// A frame clock that moves on by a sixtieth of a second at every reading.
inline double DemoPropsClock(void* now) {
    double& seconds = *static_cast<double*>(now);
    seconds += 1.0 / 60.0;
    return seconds;
}
inline void DemoPropsNoSleep(u32, void*) {}

// The reports of each of the frames of the mounted game gameName; afterFrame, when given, sees the
// scene after each. One frame of one line "<no game>" or "<Props does not run>" when it cannot run.
inline std::vector<std::vector<std::string>> RunDemoPropsFrames(const String& gameName, int frames,
                                                                const std::function<void(Scene*)>& afterFrame = {}) {
    std::vector<std::vector<std::string>> reports;
    Game* game = Kernel::GetInstance()->GetGameFactory()->GetGame(gameName);
    if (!game) return {{"<no game>"}};
    double now = 0.0;
    game->SetFrameClock(&DemoPropsClock, &DemoPropsNoSleep, &now);
    // Only the props' models speak: the user's own "Director" would take it to other scenes.
    while (game->GetDefaultPlayerAIModelCount() > 1) game->RemoveDefaultPlayerAIModelAt(1);
    Scene* props = nullptr;
    // Referred to by the game, as a scene its game file names: events find its objects.
    const char* name = Test::DemoProps::SceneName();
    if (game->Run() && game->GetLocalPlayerCount() == 1 && game->AddReferencedScene(String(name), 0))
        props = Kernel::GetInstance()->GetSceneFactory()->GetScene(String(name), String());
    if (props && props->Load(false)) {
        Test::LogRecorder log;
        game->GetLocalPlayerAt(0)->SetScene(props);
        for (int frame = 0; frame < frames; ++frame) {
            log.Clear();
            game->RunOneFrame();
            reports.emplace_back();
            for (const std::string& line : log.Get())
                if (line.compare(0, 2, "5:") == 0) reports.back().push_back("... " + line.substr(2));
            if (afterFrame) afterFrame(props);
        }
    } else {
        reports = {{"<Props does not run>"}};
    }
    if (props) props->Release();
    game->Stop();
    game->Release();
    return reports;
}

}  // namespace EngineCore
}  // namespace Velmora
