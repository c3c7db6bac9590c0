// The bench of the tests that run the demo game's pack: the pack mounted in a kernel whose work
// folder is an empty scratch folder, so that everything comes from the pack; and the game run with
// one of its scenes as the user's, on a frame clock of a sixtieth of a second with only the scene's
// own models speaking, the scripts' reports (log category 5) gathered as the expected-log files of
// the Lua 5.0 test data write them.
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
#include "tests/support/DemoPack.h"
#include "tests/support/KernelTestFixture.h"
#include "tests/support/LogRecorder.h"
#include "tests/support/TemporaryFolder.h"

namespace Velmora {
namespace EngineCore {

// The lines of a file, each as the log shows a script's report.
inline std::vector<std::string> DemoExpectedLines(const std::string& path) {
    return Velmora::Test::TemporaryFolder::ReadLines(path);
}

class DemoSceneRunFixture : public KernelTestFixture {
protected:
    void SetUp() override {
        KernelTestFixture::SetUp();
        Kernel::GetInstance()->SetWorkPath(String(oFolder.GetPath().c_str()));
        ASSERT_TRUE(MountDemoPack(sGameName, "DemoSceneRunFixture")) << "the demo pack does not load";
    }
    void TearDown() override {
        Kernel::GetInstance()->GetFileManager()->RemoveAllPakFile();
        Kernel::GetInstance()->SetWorkPath(String(""));
        KernelTestFixture::TearDown();
    }

    // The scripts' reports (log category 5) of each of the frames of the game with the scene as the
    // user's scene, as "... " and the text; afterFrame, when given, sees the scene after each frame.
    // One frame of one line "<no game>" or "<NAME does not run>" when it cannot run.
    std::vector<std::vector<std::string>> RunSceneFrames(const char* sceneName, int frames,
                                                         const std::function<void(Scene*)>& afterFrame = {}) {
        std::vector<std::vector<std::string>> reports;
        Game* game = Kernel::GetInstance()->GetGameFactory()->GetGame(sGameName);
        if (!game) return {{"<no game>"}};
        double now = 0.0;
        game->SetFrameClock(&SixtiethClock, &NoFrameSleep, &now);
        // Only the scene's models speak: the user's own "Director" would take it to other scenes, and
        // "Hero" reports the errors of its calls of Lua's own table library.
        while (game->GetDefaultPlayerAIModelCount() > 0) game->RemoveDefaultPlayerAIModelAt(0);
        Scene* scene = nullptr;
        // Referred to by the game, as a scene its game file names: events find its objects.
        if (game->Run() && game->GetLocalPlayerCount() == 1 && game->AddReferencedScene(String(sceneName), 0))
            scene = Kernel::GetInstance()->GetSceneFactory()->GetScene(String(sceneName), String());
        if (scene && scene->Load(false)) {
            Velmora::Test::LogRecorder log;
            game->GetLocalPlayerAt(0)->SetScene(scene);
            for (int frame = 0; frame < frames; ++frame) {
                log.Clear();
                game->RunOneFrame();
                reports.emplace_back();
                for (const std::string& line : log.Get())
                    if (line.compare(0, 2, "5:") == 0) reports.back().push_back("... " + line.substr(2));
                AfterFrame(scene, frame);
                if (afterFrame) afterFrame(scene);
            }
            AfterSceneRun(scene);
        } else {
            reports = {{std::string("<") + sceneName + " does not run>"}};
        }
        if (scene) scene->Release();
        game->Stop();
        game->Release();
        return reports;
    }

    // The same reports, all frames' in one list.
    std::vector<std::string> RunScene(const char* sceneName, int frames) {
        std::vector<std::string> scripts;
        for (const std::vector<std::string>& frame : RunSceneFrames(sceneName, frames))
            scripts.insert(scripts.end(), frame.begin(), frame.end());
        return scripts;
    }

    // Reads what a test wants of the scene after each frame, and after its frames, before it goes.
    virtual void AfterFrame(Scene*, int) {}
    virtual void AfterSceneRun(Scene*) {}

    // A frame clock that moves on by a sixtieth of a second at every reading, so that no frame
    // waits for the real time.
    static double SixtiethClock(void* now) {
        double& seconds = *static_cast<double*>(now);
        seconds += 1.0 / 60.0;
        return seconds;
    }
    static void NoFrameSleep(u32, void*) {}

    Velmora::Test::TemporaryFolder oFolder;
    String sGameName;
};

}  // namespace EngineCore
}  // namespace Velmora
