// Runs the demo game with one of its scenes as the user's scene and collects what the scenes'
// models report: the demo pack mounted in a started kernel, a frame clock that moves on by a
// sixtieth of a second at every reading, and the log lines of category 5 as "... " and the text,
// the way the models' expected logs (tests/data/lua50/*/*.expected) give them.
#pragma once

#include <gtest/gtest.h>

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

    // The lines of a file, each as the log shows a script's report.
    static std::vector<std::string> ExpectedLines(const std::string& path) {
        std::vector<std::string> expected;
        std::istringstream in(Velmora::Test::TemporaryFolder::ReadFile(path));
        for (std::string line; std::getline(in, line);) expected.push_back(line);
        return expected;
    }

    // The scripts' reports of frames of the game with the scene as the user's scene. Only the
    // scene's models speak: the user's own "Director" would take it to other scenes.
    std::vector<std::string> RunScene(const char* sceneName, int frames) {
        std::vector<std::string> scripts;
        Game* game = Kernel::GetInstance()->GetGameFactory()->GetGame(sGameName);
        if (!game) return {"<no game>"};
        double now = 0.0;
        game->SetFrameClock(&SixtiethClock, &NoSleep, &now);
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

    Velmora::Test::TemporaryFolder oFolder;
    String sGameName;

private:
    static double SixtiethClock(void* now) {
        double& seconds = *static_cast<double*>(now);
        seconds += 1.0 / 60.0;
        return seconds;
    }
    static void NoSleep(u32, void*) {}
};

}  // namespace EngineCore
}  // namespace Velmora
