// The demo game's scene "Boxes": five unit boxes released above a kinematic ground box, two of them
// straight above others, falling under gravity until they rest on the ground and on each other,
// lit from above and seen by a camera from the front. A bare object well apart runs the model
// "Pitcher", which gives it bodies and sets and reads their properties; another, the rig, runs
// "Rigger", which joins it with its tagged mate; below the ground, out of sight, the "rack", a
// plain group of two plain members, runs the model "Mason". Its settings are
// kept here so that the tests can compute the trajectories and the resting places from them;
// DemoBoxes.cpp writes the scene and its resources with the engine's own savers, and the models'
// files with the test-side writer of the model format.
#pragma once

#include <string>
#include <vector>

#include "EngineCore/LowLevel/Core/Math/GFXColor.h"
#include "EngineCore/LowLevel/Core/Math/Quaternion.h"
#include "EngineCore/LowLevel/Core/Math/Vector.h"

namespace Velmora {
namespace Test {
namespace DemoBoxes {

using EngineCore::GFXColor;
using EngineCore::Quaternion;
using EngineCore::Vector3;

inline const char* SceneName() { return "Boxes"; }
inline const char* GroundName() { return "BoxesGround"; }
inline const char* BoxName() { return "BoxesBox"; }

// The ground: a box whose top face is y = 0, of infinite mass (it does not move), colliding.
inline Vector3 GroundSize() { return Vector3(20.0f, 1.0f, 20.0f); }
inline Vector3 GroundCentre() { return Vector3(0.0f, -0.5f, 0.0f); }
inline GFXColor GroundTexel() { return GFXColor(0x63C384FFu); }

// The falling boxes: unit cubes, dynamics and collisions on, no damping, released at rest. Box 2
// is straight above box 1 and box 4 straight above box 3, so that they come to rest stacked.
constexpr unsigned kBoxCount = 5;
constexpr float kBoxSize = 1.0f;
constexpr float kBoxMass = 1.0f;
inline Vector3 BoxStart(unsigned box) {
    static const Vector3 kStarts[kBoxCount] = {Vector3(-2.5f, 2.0f, 0.0f), Vector3(0.0f, 1.5f, 0.0f),
                                               Vector3(0.0f, 3.5f, 0.0f), Vector3(2.5f, 1.0f, 0.0f),
                                               Vector3(2.5f, 4.0f, 0.0f)};
    return kStarts[box];
}
// How many boxes lie under the box once all rest.
inline unsigned BoxesBelow(unsigned box) { return box == 2 || box == 4 ? 1u : 0u; }
inline Vector3 BoxRest(unsigned box) {
    const Vector3 start = BoxStart(box);
    return Vector3(start.x, (0.5f + float(BoxesBelow(box))) * kBoxSize, start.z);
}
// Plain textures of colours that 16-bit texture formats keep exactly.
inline GFXColor BoxTexel(unsigned box) {
    static const unsigned kTexels[kBoxCount] = {0xC64142FFu, 0x4241C6FFu, 0xE7A263FFu, 0xC6C342FFu, 0xA5A2E7FFu};
    return GFXColor(kTexels[box]);
}
inline std::string BoxMaterialName(unsigned box) { return std::string(BoxName()) + char('1' + box); }

// The light shines straight down; the camera stands in front, above the boxes, pitched down by
// 15 degrees.
inline Quaternion LightRotation() { return Quaternion(0.70710677f, 0.0f, 0.0f, 0.70710677f); }
inline Vector3 CameraPosition() { return Vector3(0.0f, 3.0f, 9.0f); }
inline Quaternion CameraRotation() { return Quaternion(0.13052619f, 0.0f, 0.0f, 0.99144486f); }
constexpr float kCameraFar = 100.0f;

// The object running "Pitcher" (tests/data/lua50/dynamics), and that model's pieces of code.
inline Vector3 PitcherPosition() { return Vector3(50.0f, 0.0f, 0.0f); }
inline const char* PitcherModelName() { return "Pitcher"; }
inline std::vector<std::string> PitcherCodes() { return {"Handler_onInit"}; }

// The rig running "Rigger" (tests/data/lua50/joints) and its mate, found by its tag; both bare.
inline Vector3 RiggerPosition() { return Vector3(60.0f, 0.0f, 0.0f); }
inline Vector3 RigMatePosition() { return Vector3(62.0f, 0.0f, 0.0f); }
inline const char* RigMateTag() { return "RigMate"; }
inline const char* RiggerModelName() { return "Rigger"; }
inline std::vector<std::string> RiggerCodes() { return {"Handler_onEnterFrame"}; }

// The rack: a plain group below the ground with two plain members placed in its frame, running the
// model whose pieces of code are in tests/data/lua50/collider.
inline Vector3 RackPosition() { return Vector3(0.0f, -10.0f, 0.0f); }
inline std::vector<Vector3> RackMemberOffsets() { return {Vector3(1.0f, 0.0f, 0.0f), Vector3(0.0f, 2.0f, 0.0f)}; }
inline const char* MasonModelName() { return "Mason"; }
inline std::vector<std::string> MasonCodes() { return {"Handler_onInit"}; }

// Writes the scene and the files of the models "Pitcher", "Rigger" and "Mason" into the game folder (its
// Scenes, Resources/AIModels, Meshes, Materials and Textures folders exist) through a kernel of its
// own; false, after a message, when a file cannot be made.
bool Write(const std::string& gameFolder);

}  // namespace DemoBoxes
}  // namespace Test
}  // namespace Velmora
