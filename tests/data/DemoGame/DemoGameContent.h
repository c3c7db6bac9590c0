// The demo game's own files, written with the test-side writers of their formats: the game file,
// the "Hero" model's file and the scene. MakeDemoGame writes them into the game's folder; the
// tests compare the folder with them.
#pragma once

#include <string>
#include <vector>

#include "tests/EngineCore/HighLevel/Game/GameFileBytes.h"
#include "tests/support/AIModelFileBytes.h"
#include "tests/support/SceneFileFixture.h"

namespace Velmora {
namespace Test {
namespace DemoGame {

// The pieces of code of "Director": one compiled chunk each, named after the model.
inline std::vector<std::string> DirectorCodes() {
    return {"Handler_onInit", "Handler_onEnterFrame", "Handler_onGoTo"};
}

// The pieces of code of "Hero": one compiled chunk each, named after the model.
inline std::vector<std::string> HeroCodes() {
    return {"Function_add",         "Function_broken",    "Function_describe", "Handler_onHit",     "Handler_onInit",
            "Handler_onEnterFrame", "State_idle_onEnter", "State_idle_onLoop", "State_idle_onLeave"};
}

// "Demo": the default user runs "Hero", "Director" and "Menu", the game refers to the scenes "Arena" and
// "Stage" and to those the menu leads to, and every new user's environment holds a best score of 0.
inline RecordBytes GameFile() {
    GamContent c;
    c.iID = 2026;
    c.sString = "Velmora demo";
    c.aAIModels = {"Hero", "Director", "Menu"};
    c.aScenes = {{"Arena", 0}, {"Stage", 0}, {"Props", 0}, {"Walk", 0}, {"Boxes", 0}, {"Hills", 0}};
    c.aEnvironment.push_back({"nBestScore", RecordBytes().U8(1).F32(0.0f)});
    // Options 1, 4, 9, 10, 11, 12, 13, 16, 17, 18, 19, 20, 21, 23, 24 at the game's defaults.
    c.aOptions = {1, 0, 0, 1, 2, 0, 0, 4, 1024, 1, 0, 0, 1, 1, 0};
    return GamFile(c, 18);
}

// "Hero": the functions, the state and the handlers its chunks define, starting in "idle"; its
// variables are not the fields the chunks keep in the model's table.
inline RecordBytes HeroFile() {
    AimModel m;
    AimVariable life;
    life.sName = "nLife";
    life.iType = AimLayout::kNumber;
    life.sDescription = "hit points";
    life.fNumber = 100.0f;
    AimVariable name;
    name.sName = "sName";
    name.iType = AimLayout::kString;
    name.sText = "hero";
    m.aVariables = {life, name};
    m.aFunctions = {"add", "broken", "describe"};
    m.aStates = {{"idle", 0}};
    m.sInitialState = "idle";
    // onHit is an event of the game's own, not one the engine sends.
    m.aHandlers = {{"onHit", 2}, {"onInit", 0}, {"onEnterFrame", 0}};
    return AimFile(m, 10);
}

// "Director": the application package's model (tests/data/lua50/app), counting its frames in
// its one variable; the user event "onGoTo", which the menu sends, moves the user to a scene.
inline RecordBytes DirectorFile() {
    AimModel m;
    AimVariable frames;
    frames.sName = "nFrames";
    frames.iType = AimLayout::kNumber;
    frames.fNumber = 0.0f;
    m.aVariables = {frames};
    m.aHandlers = {{"onInit", 0}, {"onEnterFrame", 0}, {"onGoTo", 2}};
    return AimFile(m, 10);
}

// "Listener": no variable, one handler per input event it logs; users run it only when a test
// gives it to them.
inline RecordBytes ListenerFile() {
    AimModel m;
    m.aHandlers = {{"onKeyboardKeyDown", 0}, {"onKeyboardKeyUp", 0},    {"onMouseMove", 0},
                   {"onMouseButtonDown", 0}, {"onMouseButtonUp", 0},    {"onMouseWheel", 0},
                   {"onJoypadButtonDown", 0}, {"onJoypadButtonUp", 0}, {"onJoypadStickMove", 0}};
    return AimFile(m, 10);
}

// "Stagehand": the scene package's model (tests/data/lua50/scene), which a test makes the user's
// one model; it counts its frames in its one variable.
inline RecordBytes StagehandFile() {
    AimModel m;
    AimVariable frames;
    frames.sName = "nFrames";
    frames.iType = AimLayout::kNumber;
    frames.fNumber = 0.0f;
    m.aVariables = {frames};
    m.aHandlers = {{"onEnterFrame", 0}};
    return AimFile(m, 10);
}

// "Arena": an empty scene with its lighting and fog settings and one tag.
inline RecordBytes SceneFile() {
    SceneFileFields f;
    f.aTags = {{"spawn", 1}};
    return WriteSceneFile(f);
}

inline std::string Text(const RecordBytes& bytes) { return std::string(bytes.Get().begin(), bytes.Get().end()); }

}  // namespace DemoGame
}  // namespace Test
}  // namespace Velmora
