// The demo game's "Props" scene: the folder holds the real chunks of its models "Mover" and
// "Tailor", and the pack run with Props as the user's scene makes "Mover" walk, move, turn, scale
// and re-parent the props and convert points, logging exactly tests/data/lua50/object1/object1.expected,
// then "Tailor" change its shape's opacity, materials, masks, options and meshes, logging exactly
// tests/data/lua50/shape1/shape1.expected.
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
#include "tests/data/DemoGame/DemoProps.h"
#include "tests/support/DemoPack.h"
#include "tests/support/KernelTestFixture.h"
#include "tests/support/LogRecorder.h"
#include "tests/support/TemporaryFolder.h"

namespace Velmora {
namespace EngineCore {
namespace {

namespace Props = Velmora::Test::DemoProps;
using Velmora::Test::TemporaryFolder;

const std::string kObject1 = std::string(VELMORA_TEST_DATA_DIR) + "/lua50/object1/";
const std::string kShape1 = std::string(VELMORA_TEST_DATA_DIR) + "/lua50/shape1/";

TEST(DemoPropsFolder, HoldsTheModelsRealChunks) {
    const struct {
        const char* szModel;
        std::vector<std::string> aCodes;
        const std::string& sFolder;
    } models[] = {{Props::MoverModelName(), Props::MoverCodes(), kObject1},
                  {Props::TailorModelName(), Props::TailorCodes(), kShape1}};
    for (const auto& model : models) {
        for (const std::string& code : model.aCodes) {
            const std::string name = std::string(model.szModel) + "_" + code + ".lub";
            const std::string chunk = TemporaryFolder::ReadFile(model.sFolder + name);
            EXPECT_FALSE(chunk.empty()) << name;
            EXPECT_EQ(TemporaryFolder::ReadFile(std::string(VELMORA_TEST_DATA_DIR) +
                                                "/DemoGame/Game/Resources/Scripts/" + name),
                      chunk)
                << name;
        }
    }
}

class DemoPropsTest : public KernelTestFixture {
protected:
    void SetUp() override {
        KernelTestFixture::SetUp();
        Kernel::GetInstance()->SetWorkPath(String(oFolder.GetPath().c_str()));
        ASSERT_TRUE(MountDemoPack(sGameName, "DemoPropsTest")) << "the demo pack does not load";
    }
    void TearDown() override {
        Kernel::GetInstance()->GetFileManager()->RemoveAllPakFile();
        Kernel::GetInstance()->SetWorkPath(String(""));
        KernelTestFixture::TearDown();
    }

    TemporaryFolder oFolder;
    String sGameName;
};

// A frame clock that moves on by a sixtieth of a second at every reading.
double PropsClock(void* now) {
    double& seconds = *static_cast<double*>(now);
    seconds += 1.0 / 60.0;
    return seconds;
}
void PropsNoSleep(u32, void*) {}

TEST_F(DemoPropsTest, TheModelsLogWhatTheirScriptsMustLog) {
    Game* game = Kernel::GetInstance()->GetGameFactory()->GetGame(sGameName);
    ASSERT_NE(game, nullptr);
    double now = 0.0;
    game->SetFrameClock(&PropsClock, &PropsNoSleep, &now);
    ASSERT_TRUE(game->Run());
    ASSERT_EQ(game->GetLocalPlayerCount(), 1u);
    Scene* props = Kernel::GetInstance()->GetSceneFactory()->GetScene(String(Props::SceneName()), String());
    ASSERT_NE(props, nullptr);
    ASSERT_TRUE(props->Load(false));

    Velmora::Test::LogRecorder log;
    game->GetLocalPlayerAt(0)->SetScene(props);
    for (int frame = 0; frame < 3; ++frame) game->RunOneFrame();
    std::vector<std::string> scripts;
    for (const std::string& line : log.Get())
        if (line.compare(0, 2, "5:") == 0) scripts.push_back("... " + line.substr(2));

    // The models start in the order of their objects in the scene: the mover's, then the coat's.
    std::vector<std::string> expected;
    for (const std::string& path : {kObject1 + "object1.expected", kShape1 + "shape1.expected"}) {
        std::istringstream in(TemporaryFolder::ReadFile(path));
        const size_t before = expected.size();
        for (std::string line; std::getline(in, line);) expected.push_back(line);
        ASSERT_GT(expected.size(), before) << path;
    }
    EXPECT_EQ(scripts, expected);

    props->Release();
    game->Stop();
    game->Release();
}

}  // namespace
}  // namespace EngineCore
}  // namespace Velmora
