// The demo game's scene "Hills": a terrain of 4 x 4 chunks, each 32 units wide with 33 x 33 height
// samples, whose heights are those of the height map "Hills" (Resources/HeightMaps/Hills.hmp, 129 x
// 129 samples one unit apart) at the sample points; its chunks give collision geometry (terrain
// flag 0x20). A light shines from above and a camera looks over the hills. The heights are kept here
// so that the tests can interpolate the map themselves; DemoHills.cpp writes the map and the scene
// with the engine's own savers.
#pragma once

#include <cmath>
#include <string>

#include "EngineCore/LowLevel/Core/Math/Quaternion.h"
#include "EngineCore/LowLevel/Core/Math/Vector.h"

namespace Velmora {
namespace Test {
namespace DemoHills {

using EngineCore::Quaternion;
using EngineCore::Vector3;

inline const char* SceneName() { return "Hills"; }
inline const char* HeightMapName() { return "Hills"; }

constexpr unsigned kMapSamples = 129;
constexpr float kMapSpacing = 1.0f;
constexpr unsigned kChunksPerSide = 4;
constexpr unsigned kChunkSamples = 33;
constexpr float kChunkExtent = 32.0f;
constexpr unsigned kTerrainFlags = 0x20;

// The height at sample (i along x, j along z) of the map: gentle waves (the slope turns by less
// than half a degree from one sample to the next) with a bowl at BowlBottom().
inline float SampleHeight(unsigned i, unsigned j) {
    const float x = float(i) * kMapSpacing, z = float(j) * kMapSpacing;
    return 2.0f * std::sin(0.06f * x) * std::cos(0.05f * (z - 64.0f)) + 2.0f;
}
// The lowest point: sin(0.06 x) = -1 and cos(0.05 (z - 64)) = 1.
inline Vector3 BowlBottom() { return Vector3(78.539816f, 0.0f, 64.0f); }

// The camera stands south of the terrain, above it, looking along -Z pitched down by 20 degrees (as
// the Boxes' camera, a turn about +X looks down); the light shines straight down.
inline Vector3 CameraPosition() { return Vector3(64.0f, 60.0f, 160.0f); }
inline Quaternion CameraRotation() { return Quaternion(0.17364818f, 0.0f, 0.0f, 0.98480775f); }
inline Quaternion LightRotation() { return Quaternion(0.70710677f, 0.0f, 0.0f, 0.70710677f); }
constexpr float kCameraFar = 400.0f;

// Writes the height map and the scene into the game folder (its Scenes and Resources/HeightMaps
// folders exist) through a kernel of its own; false, after a message, when a file cannot be made.
bool Write(const std::string& gameFolder);

}  // namespace DemoHills
}  // namespace Test
}  // namespace Velmora
