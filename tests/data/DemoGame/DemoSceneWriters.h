// What the demo game's scenes are written with: plain TGA textures with their resources,
// materials, meshes of one generated subset, placed objects and sampled terrain chunks, all through
// the engine's own savers in the kernel's work folder, each failure named on the standard error.
#pragma once

#include <cstdio>
#include <string>

#include "EngineCore/HighLevel/Graphics/Meshes/GFXMesh.h"
#include "EngineCore/HighLevel/Graphics/Meshes/GFXMeshSubset.h"
#include "EngineCore/HighLevel/Terrain/Terrain.h"
#include "EngineCore/HighLevel/Terrain/TerrainGeometryMap.h"
#include "EngineCore/Kernel/Kernel.h"
#include "EngineCore/Kernel/ResourceFactory.h"
#include "EngineCore/LowLevel/Core/Math/GFXColor.h"
#include "EngineCore/LowLevel/Core/Math/Quaternion.h"
#include "EngineCore/LowLevel/Core/Math/Vector.h"
#include "tests/support/AIModelFileBytes.h"

namespace Velmora {
namespace EngineCore {
class GFXMaterial;
class GFXTexture;
class Object;
class Scene;
}  // namespace EngineCore

namespace Test {

struct AimModel;

namespace DemoScene {

// The message for a file that cannot be written; always false.
inline bool Fail(const char* what, const char* name) {
    std::fprintf(stderr, "MakeDemoGame: cannot write %s '%s'\n", what, name);
    return false;
}

// Plain textures of 8 x 8 texels.
constexpr unsigned kTextureSize = 8;

// A plain texture file, and the named resource that materials and scenes refer to it by.
EngineCore::GFXTexture* WriteTexture(const std::string& folder, const char* name, EngineCore::GFXColor texel);
// A material without emission or specular colour, lit by the dynamic lights, showing the texture.
EngineCore::GFXMaterial* WriteMaterial(const char* name, EngineCore::GFXTexture* texture, EngineCore::GFXColor ambient,
                                       EngineCore::GFXColor diffuse);
// A visible object of the scene at a place, its transform and volumes up to date.
EngineCore::Object* AddObject(EngineCore::Scene* scene, EngineCore::u32 type, const EngineCore::Vector3& position,
                              const EngineCore::Quaternion& rotation);
// A shape at the origin showing the mesh with the material on its first subset.
EngineCore::Object* AddShape(EngineCore::Scene* scene, EngineCore::GFXMesh* mesh, EngineCore::GFXMaterial* material);
// An active dynamic directional light of that colour.
EngineCore::Object* AddDirectionalLight(EngineCore::Scene* scene, const EngineCore::Vector3& position,
                                        const EngineCore::Quaternion& rotation, EngineCore::GFXColor color);
// A camera seeing up to far, made the scene's active camera.
EngineCore::Object* AddCamera(EngineCore::Scene* scene, const EngineCore::Vector3& position,
                              const EngineCore::Quaternion& rotation, float far);
// Writes the bytes to the path; false after a message naming what they are.
bool WriteBytes(const std::string& path, const std::string& bytes, const char* what, const char* name);
// Writes Resources/AIModels/NAME.aim of the model into the game folder with the test-side writer of
// the model format; false after a message.
bool WriteModel(const std::string& folder, const char* name, const AimModel& model);
// Gives the object an AI controller, or its own, running the model of that name too.
bool RunsModel(EngineCore::Object* object, const char* name);
// Runs write(gameFolder) in a kernel of its own whose work folder is the game folder; false, after
// a message naming the scene, when the kernel does not start.
bool WriteWithKernel(const std::string& gameFolder, const char* sceneName, bool (*write)(const std::string&));

// A mesh of one subset made by generate(subset), saved; null after a message when it fails.
template <typename Generate>
EngineCore::GFXMesh* WriteMesh(const char* name, Generate generate) {
    using namespace EngineCore;
    GFXMesh* mesh = static_cast<GFXMesh*>(
        Kernel::GetInstance()->GetResourceFactory()->CreatePersistantResource(Resource::kTypeMesh, String(name)));
    if (!mesh) return nullptr;
    GFXMeshSubset* subset = mesh->CreateSubset();
    if (!subset || !generate(subset) || !mesh->Save(String())) {
        Fail("mesh", name);
        mesh->Release();
        return nullptr;
    }
    return mesh;
}

// A chunk whose square, extent units a side, starts at the corner on the ground (its position the
// square's centre), with samples x samples heights one sample spacing apart given by
// height(column, row) (columns run along z, rows along x), its normals from the heights and its box
// brought up to date; false when the chunk or its samples cannot be had.
template <typename Height>
bool AddSampledTerrainChunk(EngineCore::Terrain& terrain, const EngineCore::Vector3& corner, float extent,
                            unsigned samples, Height height) {
    using namespace EngineCore;
    u32 index = 0;
    if (!terrain.AddChunk(index)) return false;
    const float half = extent * 0.5f;
    terrain.SetChunkPositionAt(index, corner + Vector3(half, 0.0f, half));
    terrain.SetChunkBoundingBoxAt(index, Box(corner, corner + Vector3(extent, 0.0f, extent)));
    TerrainGeometryMap& map = terrain.GetChunkAt(index).GetGeometryMap();
    if (!map.SetSize(u8(samples)) || !map.SetUnitSize(u8(extent / float(samples - 1)))) return false;
    for (unsigned c = 0; c < samples; ++c)
        for (unsigned r = 0; r < samples; ++r) map.SetHeight(u8(c), u8(r), height(c, r));
    map.ComputeNormals(false);
    terrain.UpdateChunkBoundingBoxAt(index);
    return true;
}

}  // namespace DemoScene
}  // namespace Test
}  // namespace Velmora
