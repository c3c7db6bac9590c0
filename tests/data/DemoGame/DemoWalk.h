// The demo game's scene "Walk": a walker, a skinned mesh of a body and two legs bound to a skeleton
// of three joints, whose animation bank's clip 0 "Walk" swings the legs back and forth about x,
// standing on the floor of "Stage" beside a low crate, under a light from above, seen by a camera
// from above behind its left, with a navigation grid over the floor and the crate. The walker runs
// the model "Puppeteer", which names, overrides and reads its joints, "Choreographer", which drives
// its animation through the "animation" package, and "Walker", which walks it to the dummy tagged
// "Goal" and back to the one tagged "Home". Its settings are kept here
// so that the tests can compute the pose, the frame and the grid from them; DemoWalk.cpp writes
// the scene and its resources with the engine's own savers.
#pragma once

#include <cmath>
#include <string>
#include <vector>

#include "EngineCore/LowLevel/Core/Math/GFXColor.h"
#include "EngineCore/LowLevel/Core/Math/Quaternion.h"
#include "EngineCore/LowLevel/Core/Math/Vector.h"

namespace Velmora {
namespace Test {
namespace DemoWalk {

using EngineCore::GFXColor;
using EngineCore::Quaternion;
using EngineCore::Vector3;

// Names of the scene, of the walker object and of its resources in the pack: the mesh, skeleton
// and bank are all "Walker", the clip is "Walk"; the floor is the "Stage" scene's.
inline const char* SceneName() { return "Walk"; }
inline const char* WalkerName() { return "Walker"; }
inline const char* ClipName() { return "Walk"; }
inline const char* ChoreographerModelName() { return "Choreographer"; }
// The model's pieces of code, one compiled chunk each (tests/data/lua50/anim).
inline std::vector<std::string> ChoreographerCodes() { return {"Handler_onInit"}; }
inline const char* BodyName() { return "WalkerBody"; }
inline const char* LegsName() { return "WalkerLegs"; }
inline const char* HipsJoint() { return "Hips"; }
// The walker faces +z; its left leg is on the +x side, the side the camera looks from.
inline const char* LeftLegJoint() { return "LeftLeg"; }
inline const char* RightLegJoint() { return "RightLeg"; }

// The walker's model and its pieces of code, one compiled chunk each (tests/data/lua50/shape2).
inline const char* PuppeteerModelName() { return "Puppeteer"; }
inline std::vector<std::string> PuppeteerCodes() { return {"Handler_onInit"}; }
// The walker's second model, which walks it over the navigation grid to the node nearest the
// object tagged "Goal", then to the one nearest "Home" (tests/data/lua50/walk).
inline const char* WalkerModelName() { return "Walker"; }
inline std::vector<std::string> WalkerCodes() { return {"Handler_onInit", "Handler_onEnterFrame"}; }
inline const char* GoalTag() { return "Goal"; }
inline const char* HomeTag() { return "Home"; }
// The goals, dummies on the floor: "Goal" behind the crate as seen from the walker's place, "Home"
// on the other side of the walker.
inline Vector3 GoalPosition() { return Vector3(-8.3f, 0.0f, 4.1f); }
inline Vector3 HomePosition() { return Vector3(2.2f, 0.0f, -1.6f); }

// Plain textures of the body and the legs (colours that 16-bit texture formats keep exactly).
inline GFXColor BodyTexel() { return GFXColor(0x4241C6FFu); }
inline GFXColor LegTexel() { return GFXColor(0xE74142FFu); }

// The hips joint stands at the top of the legs; each leg joint at the top of its leg.
inline Vector3 HipsPosition() { return Vector3(0.0f, 1.0f, 0.0f); }
constexpr float kLegOffset = 0.25f;  // along x from the hips
constexpr float kLegLength = 1.0f;
constexpr float kLegWidth = 0.2f;
inline Vector3 BodySize() { return Vector3(0.8f, 0.8f, 0.4f); }
inline Vector3 BodyCentre() { return Vector3(0.0f, 1.4f, 0.0f); }

// The clip "Walk": one rotation key per frame from 0 to 30 on each leg joint. The left leg turns
// about x by -30 degrees times cos(2 pi f / 30), back at frames 0 and 30, forward at frame 15; the
// right leg by the opposite angle. A positive angle swings the foot towards +z.
constexpr unsigned kClipFrames = 30;
constexpr float kSwingDegrees = 30.0f;
inline float LeftLegAngle(float frame) {
    return -kSwingDegrees * 3.14159265f / 180.0f * std::cos(2.0f * 3.14159265f * frame / float(kClipFrames));
}
inline Quaternion LegRotation(float angle) { return Quaternion().SetAxisAngle(Vector3(1.0f, 0.0f, 0.0f), angle); }

// The light shines straight down, as on the stage; the ambient light is brighter, since the camera
// sees the legs' sides.
inline Quaternion LightRotation() { return Quaternion(0.70710677f, 0.0f, 0.0f, 0.70710677f); }
inline GFXColor SceneAmbient() { return GFXColor(0xA0A0A0FFu); }

// The camera stands above the floor behind the walker's left and looks down by 20 degrees, turned
// from -x by 30 degrees towards +z: the walker's whole way, round the crate to "Goal" and back to
// "Home", lies right of the middle of the frame, beside the player's menu, which covers its left half.
inline Vector3 CameraPosition() { return Vector3(12.0f, 5.0f, -2.0f); }
inline Quaternion CameraRotation() { return Quaternion(0.08682409f, -0.85286853f, -0.15038373f, 0.49240388f); }
constexpr float kCameraFar = 100.0f;

// The crate: a low box in the stage block's material, standing on the floor behind the walker and
// beside it as the camera sees it, clear of the walker's pixels. Its edges fall between lattice
// points of the navigation grid.
inline const char* CrateName() { return "WalkCrate"; }
inline Vector3 CrateSize() { return Vector3(1.8f, 0.6f, 1.8f); }
inline Vector3 CratePosition() { return Vector3(-6.0f, 0.0f, 3.0f); }

// The navigation grid, remeshed from the floor and the crate with this spacing and jitter seed:
// the floor's lattice of 79 x 79 points inside its edges, where the crate's 3 x 3 points on its top
// replace the floor's below them. The crate's top stands a step too high to link to the floor, so
// the grid holds two clusters.
constexpr float kNavigationPrecision = 0.5f;
constexpr int kNavigationSeed = 173;
constexpr unsigned kFloorLatticePoints = 79;
constexpr unsigned kCrateLatticePoints = 3;

// Writes the scene and the walker's models "Puppeteer" and "Choreographer" into the game folder (its
// Scenes and Resources/Meshes, Materials, Textures, Skeletons, AnimClips, AnimBanks and AIModels
// folders exist, and the stage's floor is written) through a kernel of its own; false, after a
// message, when a file cannot be made.
bool Write(const std::string& gameFolder);

}  // namespace DemoWalk
}  // namespace Test
}  // namespace Velmora
