// Writes the demo game's own files into the game folder given on the command line:
// Games/Demo.gam, Resources/AIModels/Hero.aim, Director.aim and Stagehand.aim, Scenes/Arena.scn, and the "Stage"
// scene with its meshes, materials and textures, the "Walk" scene with its skeleton and
// animations, the "Props" scene with its models and the bell's sound bank, the "Boxes" scene of
// falling boxes, the menu's HUD template, font and model, and the "Hills" scene with its terrain and
// height map.
#include <cstdio>
#include <string>

#include "tests/data/DemoGame/DemoBoxes.h"
#include "tests/data/DemoGame/DemoGameContent.h"
#include "tests/data/DemoGame/DemoMenu.h"
#include "tests/data/DemoGame/DemoHills.h"
#include "tests/data/DemoGame/DemoProps.h"
#include "tests/data/DemoGame/DemoStage.h"
#include "tests/data/DemoGame/DemoWalk.h"

namespace {

bool Write(const std::string& path, const std::string& bytes) {
    FILE* file = std::fopen(path.c_str(), "wb");
    if (!file) {
        std::fprintf(stderr, "MakeDemoGame: cannot write %s\n", path.c_str());
        return false;
    }
    const bool written = std::fwrite(bytes.data(), 1, bytes.size(), file) == bytes.size();
    return std::fclose(file) == 0 && written;
}

}  // namespace

int main(int argc, char** argv) {
    if (argc != 2) {
        std::fprintf(
            stderr,
            "usage: MakeDemoGame GAME_FOLDER (its Games, Scenes and Resources/AIModels, Meshes, Materials and "
            "Textures folders exist, and Resources/Skeletons, AnimClips, AnimBanks, SoundBanks and HeightMaps)\n");
        return 2;
    }
    namespace Demo = Velmora::Test::DemoGame;
    const std::string folder = argv[1];
    const bool written = Write(folder + "/Games/Demo.gam", Demo::Text(Demo::GameFile())) &&
                         Write(folder + "/Resources/AIModels/Hero.aim", Demo::Text(Demo::HeroFile())) &&
                         Write(folder + "/Resources/AIModels/Director.aim", Demo::Text(Demo::DirectorFile())) &&
                         Write(folder + "/Resources/AIModels/Listener.aim", Demo::Text(Demo::ListenerFile())) &&
                         Write(folder + "/Resources/AIModels/Stagehand.aim", Demo::Text(Demo::StagehandFile())) &&
                         Write(folder + "/Scenes/Arena.scn", Demo::Text(Demo::SceneFile())) &&
                         Velmora::Test::DemoStage::Write(folder) && Velmora::Test::DemoWalk::Write(folder) &&
                         Velmora::Test::DemoProps::Write(folder) && Velmora::Test::DemoBoxes::Write(folder) &&
                         Velmora::Test::DemoMenu::Write(folder) && Velmora::Test::DemoHills::Write(folder);
    return written ? 0 : 1;
}
