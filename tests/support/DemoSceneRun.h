// The demo game's pack mounted in a started kernel with an empty work folder (everything comes from
// the pack), and a scene of it run as the user's scene, frame by frame on a clock of sixtieths of a
// second, giving the scripts' reports as the log shows them: for the tests that run the demo game
// and check a demo model's log against the file of lines worked out for it.
#pragma once

#include <sstream>
#include <string>
#include <vector>

#include "EngineCore/HighLevel/Game/Game.h"
#include "EngineCore/HighLevel/Game/GameFactory.h"
#include "EngineCore/HighLevel/Game/GamePlayer.h"
#include "EngineCore/HighLevel/Scene/Scene.h"
#include "EngineCore/HighLevel/Scene/SceneFactory.h"
#include "EngineCore/Kernel/Kernel.h"
#include "EngineCore/LowLevel/Core/Files/FileManager.h"
#include "tests/support/DemoPack.h"
#include "tests/support/KernelTestFixture.h"
#include "tests/support/LogRecorder.h"
#include "tests/support/TemporaryFolder.h"

namespace Velmora {
namespace EngineCore {

// A started kernel with the demo pack mounted; sGameName names its game.
class DemoPackFixture : public KernelTestFixture {
protected:
    void SetUp() override {
        KernelTestFixture::SetUp();
        Kernel::GetInstance()->SetWorkPath(String(oFolder.GetPath().c_str()));
        ASSERT_TRUE(MountDemoPack(sGameName, "DemoPackFixture")) << "the demo pack does not load";
    }
    void TearDown() override {
        Kernel::GetInstance()->GetFileManager()->RemoveAllPakFile();
        Kernel::GetInstance()->SetWorkPath(String(""));
        KernelTestFixture::TearDown();
    }

    Velmora::Test::TemporaryFolder oFolder;
    String sGameName;
};

// A frame clock that moves on by a sixtieth of a second at every reading.
inline double DemoSceneClock(void* now) {
    double& seconds = *static_cast<double*>(now);
    seconds += 1.0 / 60.0;
    return seconds;
}
inline void DemoSceneNoSleep(u32, void*) {}

// The scripts' reports (log category 5) of frames of the game with the scene as the user's, as
// "... " and the text; the user's own models are left out, so that only the scene's speak.
inline std::vector<std::string> RunDemoScene(const String& gameName, const char* sceneName, int frames) {
    std::vector<std::string> scripts;
    Game* game = Kernel::GetInstance()->GetGameFactory()->GetGame(gameName);
    if (!game) return {"<no game>"};
    double now = 0.0;
    game->SetFrameClock(&DemoSceneClock, &DemoSceneNoSleep, &now);
    // The user's own "Director" would take it to other scenes.
    while (game->GetDefaultPlayerAIModelCount() > 1) game->RemoveDefaultPlayerAIModelAt(1);
    Scene* scene = nullptr;
    // Referred to by the game, as a scene its game file names: events find its objects.
    if (game->Run() && game->GetLocalPlayerCount() == 1 && game->AddReferencedScene(String(sceneName), 0))
        scene = Kernel::GetInstance()->GetSceneFactory()->GetScene(String(sceneName), String());
    if (scene && scene->Load(false)) {
        Velmora::Test::LogRecorder log;
        game->GetLocalPlayerAt(0)->SetScene(scene);
        for (int frame = 0; frame < frames; ++frame) game->RunOneFrame();
        for (const std::string& line : log.Get())
            if (line.compare(0, 2, "5:") == 0) scripts.push_back("... " + line.substr(2));
    } else {
        scripts.push_back(std::string("<") + sceneName + " does not run>");
    }
    if (scene) scene->Release();
    game->Stop();
    game->Release();
    return scripts;
}

// The lines of a file, each as the log shows a script's report.
inline std::vector<std::string> ExpectedLogLines(const std::string& path) {
    std::vector<std::string> expected;
    std::istringstream in(Velmora::Test::TemporaryFolder::ReadFile(path));
    for (std::string line; std::getline(in, line);) expected.push_back(line);
    return expected;
}

}  // namespace EngineCore
}  // namespace Velmora
