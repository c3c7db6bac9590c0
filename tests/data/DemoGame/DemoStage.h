// The demo game's second scene, "Stage": a textured block standing on a textured floor under a
// directional light shining straight down, seen by a camera from the front and above, inside a
// sky box of six plain faces. Its settings are kept here so that the tests can compute the
// colours of the frame from them; DemoStage.cpp writes the scene and its resources with the
// engine's own savers.
#pragma once

#include <string>

#include "EngineCore/LowLevel/Core/Math/GFXColor.h"
#include "EngineCore/LowLevel/Core/Math/Quaternion.h"
#include "EngineCore/LowLevel/Core/Math/Vector.h"

namespace Velmora {
namespace Test {
namespace DemoStage {

using EngineCore::GFXColor;
using EngineCore::Quaternion;
using EngineCore::Vector3;

// Names of the scene and of its resources in the pack.
inline const char* SceneName() { return "Stage"; }
inline const char* BlockName() { return "StageBlock"; }
inline const char* FloorName() { return "StageFloor"; }
// The object model of a shape like the block (Models/StageCrate.mdo), for runtime objects.
inline const char* CrateModelName() { return "StageCrate"; }
// Face textures, in the order +X, -X, +Y, -Y, +Z, -Z.
inline const char* SkyFaceName(unsigned face) {
    static const char* const kNames[6] = {"StageSkyRight",  "StageSkyLeft", "StageSkyTop",
                                          "StageSkyBottom", "StageSkyBack", "StageSkyFront"};
    return kNames[face];
}

// Plain textures of colours that 16-bit texture formats keep exactly.
inline GFXColor BlockTexel() { return GFXColor(0xE7A263FFu); }
inline GFXColor FloorTexel() { return GFXColor(0x63C384FFu); }
inline GFXColor SkyFaceTexel(unsigned face) {
    static const unsigned kTexels[6] = {0xC64142FFu, 0x42C342FFu, 0x4241C6FFu, 0xC6C342FFu, 0x42C3C6FFu, 0xA5A2E7FFu};
    return GFXColor(kTexels[face]);
}

// The block: 2 units on each side, its base on the floor at the origin.
inline Vector3 BlockSize() { return Vector3(2.0f, 2.0f, 2.0f); }
inline Vector3 BlockCentre() { return Vector3(0.0f, 1.0f, 0.0f); }
// The floor: 40 x 40 units in y = 0 around the origin, the top of a slab.
constexpr float kFloorSize = 40.0f;
constexpr float kFloorThickness = 0.5f;

// Both materials: no emission, their ambient and diffuse colours lit by the scene's ambient
// light and the white light from above.
inline GFXColor MaterialAmbient() { return GFXColor(0x404040FFu); }
inline GFXColor MaterialDiffuse() { return GFXColor(0x808080FFu); }
inline GFXColor SceneAmbient() { return GFXColor(0x606060FFu); }
inline GFXColor LightColor() { return GFXColor(0xFFFFFFFFu); }
// The light's -Z axis points down.
inline Quaternion LightRotation() { return Quaternion(0.70710677f, 0.0f, 0.0f, 0.70710677f); }
inline GFXColor SkyBoxColor() { return GFXColor(0x808080FFu); }

// The camera, in front of the block and above it, pitched down by 15 degrees.
inline Vector3 CameraPosition() { return Vector3(0.0f, 3.0f, 7.0f); }
inline Quaternion CameraRotation() { return Quaternion(0.13052619f, 0.0f, 0.0f, 0.99144486f); }
constexpr float kCameraFar = 100.0f;

// Writes the scene into the game folder (its Scenes and Resources/Meshes, Materials and Textures
// folders exist) through a kernel of its own; false, after a message, when a file cannot be made.
bool Write(const std::string& gameFolder);

}  // namespace DemoStage
}  // namespace Test
}  // namespace Velmora
