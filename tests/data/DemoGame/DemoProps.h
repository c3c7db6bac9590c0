// The demo game's scene "Props": the objects that the object packages' models run on. A group
// "Base" stands turned a quarter turn about Y; its first child carries the model "Mover", its
// second is a scaled crate. The "Coat", a shape showing the Stage's block, carries the model
// "Tailor". DemoProps.cpp writes the scene and the models' files.
#pragma once

#include <string>
#include <vector>

namespace Velmora {
namespace Test {
namespace DemoProps {

inline const char* SceneName() { return "Props"; }
inline const char* MoverModelName() { return "Mover"; }
// The model's pieces of code, one compiled chunk each (tests/data/lua50/object1).
inline std::vector<std::string> MoverCodes() { return {"Handler_onInit"}; }
inline const char* TailorModelName() { return "Tailor"; }
// Its pieces of code (tests/data/lua50/shape1).
inline std::vector<std::string> TailorCodes() { return {"Handler_onInit"}; }

// Writes Scenes/Props.scn, Resources/AIModels/Mover.aim and Tailor.aim into the game folder (where
// the Stage's block is already written) through a kernel of its own; false, after a message, when a
// file cannot be made.
bool Write(const std::string& gameFolder);

}  // namespace DemoProps
}  // namespace Test
}  // namespace Velmora
