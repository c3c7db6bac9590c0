// Writes the demo game's "Hills" scene with the engine's own savers: the height map, then the scene
// whose terrain chunks sample it, with a light and a camera.
#include "tests/data/DemoGame/DemoHills.h"

#include "EngineCore/HighLevel/Object/Object.h"
#include "EngineCore/HighLevel/Scene/Scene.h"
#include "EngineCore/HighLevel/Scene/SceneFactory.h"
#include "EngineCore/HighLevel/Terrain/Terrain.h"
#include "EngineCore/HighLevel/Terrain/TerrainHeightMap.h"
#include "tests/data/DemoGame/DemoSceneWriters.h"
#include "tests/data/DemoGame/DemoStage.h"

namespace Velmora {
namespace Test {
namespace DemoHills {

namespace {

using namespace EngineCore;
using DemoScene::Fail;

TerrainHeightMap* WriteHeightMap() {
    auto* map = static_cast<TerrainHeightMap*>(Kernel::GetInstance()->GetResourceFactory()->CreatePersistantResource(
        Resource::kTypeHeightMap, String(HeightMapName())));
    if (!map || !map->SetSize(kMapSamples, kMapSamples) || !map->SetUnitSize(u16(kMapSpacing))) {
        if (map) map->Release();
        Fail("height map", HeightMapName());
        return nullptr;
    }
    for (unsigned j = 0; j < kMapSamples; ++j)
        for (unsigned i = 0; i < kMapSamples; ++i) map->SetValue(u16(i), u16(j), SampleHeight(i, j));
    if (!map->Save(String())) {
        map->Release();
        Fail("height map", HeightMapName());
        return nullptr;
    }
    return map;
}

// The chunks in grid order, each sampling the map under it, with normals from the heights.
bool BuildTerrain(Terrain& terrain, const TerrainHeightMap& map) {
    const unsigned step = unsigned(kChunkExtent / kMapSpacing) / (kChunkSamples - 1);
    for (unsigned row = 0; row < kChunksPerSide; ++row) {
        for (unsigned column = 0; column < kChunksPerSide; ++column) {
            u32 index = 0;
            if (!terrain.AddChunk(index)) return false;
            const Vector3 corner(kChunkExtent * float(column), 0.0f, kChunkExtent * float(row));
            const float half = kChunkExtent * 0.5f;
            terrain.SetChunkPositionAt(index, corner + Vector3(half, 0.0f, half));
            terrain.SetChunkBoundingBoxAt(index, Box(corner, corner + Vector3(kChunkExtent, 0.0f, kChunkExtent)));
            TerrainGeometryMap& samples = terrain.GetChunkAt(index).GetGeometryMap();
            if (!samples.SetSize(u8(kChunkSamples))) return false;
            samples.SetUnitSize(u8(kChunkExtent / float(kChunkSamples - 1)));
            const unsigned i0 = column * (kChunkSamples - 1) * step, j0 = row * (kChunkSamples - 1) * step;
            for (unsigned c = 0; c < kChunkSamples; ++c)
                for (unsigned r = 0; r < kChunkSamples; ++r)
                    samples.SetHeight(u8(c), u8(r), map.GetValues()[(i0 + r * step) + kMapSamples * (j0 + c * step)]);
            samples.ComputeNormals(false);
            terrain.UpdateChunkBoundingBoxAt(index);
        }
    }
    terrain.SetFlags(kTerrainFlags);
    return terrain.RebuildChunkTree();
}

bool WriteScene(const std::string&) {
    TerrainHeightMap* map = WriteHeightMap();
    Scene* scene =
        map ? Kernel::GetInstance()->GetSceneFactory()->CreatePersistantScene(String(SceneName()), String()) : nullptr;
    bool written = scene && scene->CreateTerrain() && BuildTerrain(*scene->GetTerrain(), *map);
    if (scene) {
        scene->oAmbientColor = DemoStage::SceneAmbient();
        written = written &&
                  DemoScene::AddDirectionalLight(scene, Vector3(64.0f, 40.0f, 64.0f), LightRotation(),
                                                 DemoStage::LightColor()) &&
                  DemoScene::AddCamera(scene, CameraPosition(), CameraRotation(), kCameraFar) && scene->Save(String());
        scene->Release();
    }
    if (map) map->Release();
    if (!written) Fail("scene", SceneName());
    return written;
}

}  // namespace

bool Write(const std::string& gameFolder) { return DemoScene::WriteWithKernel(gameFolder, SceneName(), WriteScene); }

}  // namespace DemoHills
}  // namespace Test
}  // namespace Velmora
