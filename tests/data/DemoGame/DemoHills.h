// The demo game's scene "Hills": a terrain of 4 x 4 chunks, each 32 units wide with 33 x 33 height
// samples, whose heights are those of the height map "Hills" (Resources/HeightMaps/Hills.hmp, 129 x
// 129 samples one unit apart) at the sample points; its chunks give collision geometry (terrain
// flag 0x20) and receive and cast dynamic shadows (0x4, 0x8). A light shines from above and a
// camera looks over the hills; a block stands on them with a second light set to cast its shadow
// towards the camera, and a patch of grass grows beside it. The heights are kept here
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
constexpr unsigned kTerrainFlags = 0x20 | 0x4 | 0x8;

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

// The block "HillsBlock", 2 units a side standing on its origin, set on the ground at BlockSpot()
// (the test samples the map for its height); the light casting its shadow shines along its -Z
// axis, turned 135 degrees about +X: slantwise to +z, (0, -1, 1) / sqrt 2, so that the shadow falls
// in front of the block, towards the camera. Seen from the camera the block is smaller than the
// scene's default least caster size: the scene lowers it to kShadowCasterMinScreenSize.
inline const char* BlockName() { return "HillsBlock"; }
constexpr float kBlockSize = 2.0f;
inline float BlockSpotX() { return 56.0f; }
inline float BlockSpotZ() { return 72.0f; }
inline Quaternion ShadowLightRotation() { return Quaternion(0.92387953f, 0.0f, 0.0f, 0.38268343f); }
inline Vector3 ShadowLightDirection() { return Vector3(0.0f, -0.70710678f, 0.70710678f); }
constexpr float kShadowCasterMinScreenSize = 0.01f;
// The grass: kGrassSide x kGrassSide anchors kGrassSpacing apart from GrassCorner() (x, z), each a
// quad kGrassWidth x kGrassHeight standing upright facing +z, in one colour under a white texture.
constexpr unsigned kGrassSide = 4;
constexpr float kGrassSpacing = 3.0f;
constexpr float kGrassWidth = 1.0f;
constexpr float kGrassHeight = 1.5f;
constexpr unsigned kGrassColor = 0xF0E040FFu;
inline const char* GrassTextureName() { return "HillsGrass"; }
inline float GrassCornerX() { return 70.0f; }
inline float GrassCornerZ() { return 64.0f; }

// The baked maps of every node of the chunk tree, kNodeMapSize texels a side over the node's box
// (texel column along z, row along x, row 0 at the node's lowest x): an albedo from green valleys
// to brown tops, the normal map (components mapped from -1 .. 1 to 0 .. 255) and a light map of the
// light shining straight down (the normal's y). A chunk's maps are named after its index, an inner
// node's after its node index; MakeDemoGame writes them as TGA files into Resources/Textures and
// make_demo_game.sh turns them into uncompressed DDS files.
constexpr unsigned kNodeMapSize = 32;
inline std::string ChunkMapName(char map, unsigned chunk) { return std::string("HillsChunk") + map + std::to_string(chunk); }
inline std::string NodeMapName(char map, unsigned node) { return std::string("HillsNode") + map + std::to_string(node); }
inline void BakedTexel(float height, const Vector3& normal, unsigned char (&albedo)[3], unsigned char (&encoded)[3],
                       unsigned char& light) {
    const float t = std::fmin(1.0f, std::fmax(0.0f, height / 4.0f));
    albedo[0] = (unsigned char)(70.0f + 80.0f * t);
    albedo[1] = (unsigned char)(140.0f - 40.0f * t);
    albedo[2] = (unsigned char)(50.0f + 10.0f * t);
    const float n[3] = {normal.x, normal.y, normal.z};
    for (int k = 0; k < 3; ++k) encoded[k] = (unsigned char)(std::fmin(255.0f, std::fmax(0.0f, (n[k] * 0.5f + 0.5f) * 255.0f)));
    light = (unsigned char)(std::fmin(255.0f, std::fmax(0.0f, normal.y * 255.0f)));
}

// Writes the height map and the scene into the game folder (its Scenes and Resources/HeightMaps
// folders exist) through a kernel of its own; false, after a message, when a file cannot be made.
bool Write(const std::string& gameFolder);

}  // namespace DemoHills
}  // namespace Test
}  // namespace Velmora
