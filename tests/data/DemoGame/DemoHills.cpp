// Writes the demo game's "Hills" scene with the engine's own savers: the height map, the scene
// whose terrain chunks sample it, with a light, a camera, a block with the light casting its
// shadow and a patch of grass, and the chunk tree's baked maps as TGA files for make_demo_game.sh
// to turn into DDS files.
#include "tests/data/DemoGame/DemoHills.h"

#include <algorithm>
#include <vector>

#include "EngineCore/HighLevel/Graphics/Materials/GFXMaterial.h"
#include "EngineCore/HighLevel/Graphics/Meshes/GFXMesh.h"
#include "EngineCore/HighLevel/Graphics/Meshes/GFXMeshGenerator.h"
#include "EngineCore/HighLevel/Graphics/Textures/GFXTexture.h"
#include "EngineCore/HighLevel/Object/Object.h"
#include "EngineCore/HighLevel/Object/ObjectLightAttributes.h"
#include "EngineCore/HighLevel/Scene/Scene.h"
#include "EngineCore/HighLevel/Scene/SceneFactory.h"
#include "EngineCore/HighLevel/Terrain/Terrain.h"
#include "EngineCore/HighLevel/Terrain/TerrainHeightMap.h"
#include "EngineCore/LowLevel/Core/Images/ImageUtils.h"
#include "tests/data/DemoGame/DemoSceneWriters.h"
#include "tests/data/DemoGame/DemoStage.h"

namespace Velmora {
namespace Test {
namespace DemoHills {

namespace {

using namespace EngineCore;
using DemoScene::Fail;

// Creates the map resource, fills it from SampleHeight() and saves it. The reference returned
// belongs to the caller, who must release it; on failure the map is released here, a message is
// given and null is returned.
TerrainHeightMap* WriteHeightMap() {
    auto* map = static_cast<TerrainHeightMap*>(Kernel::GetInstance()->GetResourceFactory()->CreatePersistantResource(
        Resource::kTypeHeightMap, String(HeightMapName())));
    if (!map || !map->SetSize(kMapSamples, kMapSamples) || !map->SetUnitSize(u16(kMapSpacing))) {
        if (map) map->Release();
        Fail("height map", HeightMapName());
        return nullptr;
    }
    // i runs along x and j along z, and BuildTerrain reads the values back as i + kMapSamples * j,
    // so swapping the two would transpose the terrain against SampleHeight().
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
    // Map samples from one chunk sample to the next: 32 / 1 units over 33 - 1 intervals gives 1.
    // The division is integral, so the chunk's intervals must divide its extent in map samples
    // exactly.
    const unsigned step = unsigned(kChunkExtent / kMapSpacing) / (kChunkSamples - 1);
    for (unsigned row = 0; row < kChunksPerSide; ++row) {
        for (unsigned column = 0; column < kChunksPerSide; ++column) {
            // Neighbouring chunks share their border samples, hence kChunkSamples - 1: column 3
            // starts at sample 96 and ends at 128, the last of the map's 129. A larger grid or
            // step would read past the map's values.
            const unsigned i0 = column * (kChunkSamples - 1) * step, j0 = row * (kChunkSamples - 1) * step;
            const Vector3 corner(kChunkExtent * float(column), 0.0f, kChunkExtent * float(row));
            if (!DemoScene::AddSampledTerrainChunk(terrain, corner, kChunkExtent, kChunkSamples, [&](unsigned c, unsigned r) {
                    // The callback's r advances along x and its c along z, so r goes with i0 and c
                    // with j0.
                    return map.GetValues()[(i0 + r * step) + kMapSamples * (j0 + c * step)];
                }))
                return false;
        }
    }
    terrain.SetFlags(kTerrainFlags);
    // Chunk maps are named by chunk index; WriteNodeMaps creates the files under these same names
    // through the leaves of the chunk tree.
    for (u32 chunk = 0; chunk < terrain.GetChunkCount(); ++chunk) {
        terrain.SetChunkAlbedoMapNameAt(chunk, String(ChunkMapName('A', chunk).c_str()));
        terrain.SetChunkNormalMapNameAt(chunk, String(ChunkMapName('N', chunk).c_str()));
        terrain.SetChunkLightMapNameAt(chunk, String(ChunkMapName('L', chunk).c_str()));
    }
    // The tree is built once all chunks are in place, and its nodes can be named only after that.
    if (!terrain.RebuildChunkTree()) return false;
    TerrainChunkTree& tree = terrain.GetChunkTree();
    for (u32 node = 0; node < tree.GetNodeCount(); ++node) {
        // A node with a chunk index of 0 or more stands for that chunk and takes over the chunk's
        // map names, so both refer to one file; a negative index marks an inner node, which gets
        // maps named after the node itself. The temporary strings live to the end of each
        // statement, so c_str() stays valid through the call.
        const s32 chunk = tree.GetNodeAt(node).iChunk;
        tree.SetNodeAlbedoMapNameAt(node, String(chunk < 0 ? NodeMapName('A', node).c_str() : ChunkMapName('A', u32(chunk)).c_str()));
        tree.SetNodeNormalMapNameAt(node, String(chunk < 0 ? NodeMapName('N', node).c_str() : ChunkMapName('N', u32(chunk)).c_str()));
        tree.SetNodeLightMapNameAt(node, String(chunk < 0 ? NodeMapName('L', node).c_str() : ChunkMapName('L', u32(chunk)).c_str()));
    }
    return true;
}

// The three baked maps of every node, sampled from the terrain's own heights and normals.
bool WriteNodeMaps(const std::string& folder, const Terrain& terrain) {
    const TerrainChunkTree& tree = terrain.GetChunkTree();
    const unsigned size = kNodeMapSize;
    // Albedo, normal and light map, in the order in which GetMapName() numbers a node's maps
    // below; the array has to hold at least kMapCount entries.
    std::vector<u8> maps[3];
    for (u32 node = 0; node < tree.GetNodeCount(); ++node) {
        const TerrainChunkTree::Node& n = tree.GetNodeAt(node);
        const Box& box = n.oBoundingBox;
        for (std::vector<u8>& map : maps) map.assign(size * size * 3, 0);
        for (unsigned row = 0; row < size; ++row) {
            for (unsigned column = 0; column < size; ++column) {
                // Texels are sampled at their centres, rows along x and columns along z. Over a
                // box 32 units wide row 0 lies half a unit from the lowest x and row 31 half a
                // unit from the highest; over one 128 wide each texel covers 4 units and row 0
                // lies 2 units in.
                const float x = box.min.x + (float(row) + 0.5f) / float(size) * (box.max.x - box.min.x);
                const float z = box.min.z + (float(column) + 0.5f) / float(size) * (box.max.z - box.min.z);
                // Level ground at height 0 is what gets baked if the query leaves these values
                // untouched.
                float height = 0.0f;
                Vector3 normal(0.0f, 1.0f, 0.0f);
                terrain.GetHeightAndNormal(x, z, height, normal);
                unsigned char albedo[3], encoded[3], light = 0;
                // For example, height 2 with a normal straight up gives the albedo (110, 120, 55),
                // the encoded normal (127, 255, 127) and light 255.
                BakedTexel(height, normal, albedo, encoded, light);
                const size_t at = (size_t(row) * size + column) * 3;
                for (int k = 0; k < 3; ++k) {
                    maps[0][at + k] = albedo[k];
                    maps[1][at + k] = encoded[k];
                    // The light goes into all three channels, which makes the light map a grey
                    // image of the same layout as the other two.
                    maps[2][at + k] = light;
                }
            }
        }
        // The file names come from the nodes, so BuildTerrain must have named them before. The
        // first file that cannot be written ends the whole run.
        for (u32 map = 0; map < TerrainChunkTree::kMapCount; ++map) {
            const std::string name = n.GetMapName(map).GetText();
            const std::string path = folder + "/Resources/Textures/" + name + ".tga";
            if (!ImageUtils::WriteTGA(path.c_str(), size, size, 3, maps[map].data(), false, false))
                return Fail("texture", name.c_str());
        }
    }
    return true;
}

// The grass layer, its white texture (the quads show the anchors' colour) and its anchors on the
// ground, in the chunks under them.
bool PlantGrass(const std::string& folder, Terrain& terrain) {
    GFXTexture* texture = DemoScene::WriteTexture(folder, GrassTextureName(), GFXColor(0xFFFFFFFFu));
    u32 layer = 0;
    const bool added = texture && terrain.AddVegetationLayer(layer);
    if (added) terrain.SetVegetationLayerGrassTextureAt(layer, texture);
    // The local reference is dropped before the check, so that it is released whether or not the
    // layer was added.
    if (texture) texture->Release();
    if (!added) return false;
    terrain.SetVegetationLayerTypeAt(layer, TerrainVegetationLayer::kTypeGrass);
    terrain.SetVegetationLayerGrassSizeAt(layer, Vector2(kGrassWidth, kGrassHeight));
    // The anchors stand between 100 and 120 units from the camera, well within this distance.
    terrain.SetVegetationLayerGrassViewDistanceAt(layer, 400.0f);
    terrain.SetVegetationLayerGrassAlphaRefAt(layer, 0.0f);
    // Without wind the quads stay where their anchors put them, so their place can be computed.
    terrain.SetVegetationLayerGrassWindAmplitudeAt(layer, 0.0f);
    std::vector<u32> linked;
    for (unsigned a = 0; a < kGrassSide; ++a) {
        for (unsigned b = 0; b < kGrassSide; ++b) {
            const float x = GrassCornerX() + kGrassSpacing * float(a), z = GrassCornerZ() + kGrassSpacing * float(b);
            // The same grid order as in BuildTerrain: row by z, column by x. The first anchor at
            // (70, 64) falls in row 2, column 2, chunk 10, and the last at (79, 73) still does, so
            // with these settings a single chunk is linked.
            const u32 chunk = u32(z / kChunkExtent) * kChunksPerSide + u32(x / kChunkExtent);
            float height = 0.0f;
            Vector3 normal;
            terrain.GetHeightAndNormal(x, z, height, normal);
            // Each chunk is linked to the layer once, before its first anchor is added.
            if (std::find(linked.begin(), linked.end(), chunk) == linked.end()) {
                if (!terrain.AddChunkVegetationLayerInfluence(chunk, layer)) return false;
                linked.push_back(chunk);
            }
            const Object* owner = terrain.GetChunkAt(chunk).GetObject();
            if (!owner) return false;
            // Anchors are given relative to the chunk's object. Only its translation is
            // subtracted, which holds as long as the chunk objects are neither turned nor scaled.
            const Vector3 at = Vector3(x, height, z) - owner->GetTransform().ComputeGlobalTranslation();
            if (!terrain.AddChunkVegetationAnchor(chunk, layer, at, Vector3(1.0f, 0.0f, 0.0f), Vector3(0.0f, 1.0f, 0.0f),
                                                  Vector3(0.0f, 0.0f, 1.0f), 1.0f, GFXColor(kGrassColor)))
                return false;
        }
    }
    return true;
}

// The block on the ground, its material casting shadows, and the light that casts them.
bool AddBlock(const std::string& folder, Scene* scene) {
    // From here on each step runs only if the one before it succeeded and otherwise yields null,
    // so a failure falls through to the releases at the end.
    GFXTexture* texture = DemoScene::WriteTexture(folder, BlockName(), DemoStage::BlockTexel());
    GFXMaterial* material =
        texture ? DemoScene::WriteMaterial(BlockName(), texture, DemoStage::MaterialAmbient(), DemoStage::MaterialDiffuse())
                : nullptr;
    bool written = material != nullptr;
    if (material) {
        // The flag is set after WriteMaterial has returned, so the material is saved again here
        // for its file to hold it.
        material->SetDynLightingShadowCaster(true);
        written = material->Save(String());
    }
    GFXMeshGenerator* generator = GFXMeshGenerator::GetInstance();
    // The centre is raised by half the size: the box spans y from 0 to 2 and stands on its origin,
    // so the ground height can serve directly as its translation.
    const Vector3 size(kBlockSize, kBlockSize, kBlockSize), centre(0.0f, 0.5f * kBlockSize, 0.0f);
    GFXMesh* mesh = written ? DemoScene::WriteMesh(BlockName(), [&](GFXMeshSubset* subset) {
        return generator->GenerateBox(subset, size, centre);
    })
                            : nullptr;
    Object* block = mesh ? DemoScene::AddShape(scene, mesh, material) : nullptr;
    float height = 0.0f;
    Vector3 normal;
    if (block) {
        // Needs the finished terrain. The spot lies exactly on a map sample, where the height is
        // about 1.6.
        scene->GetTerrain()->GetHeightAndNormal(BlockSpotX(), BlockSpotZ(), height, normal);
        block->GetTransform().SetTranslation(Vector3(BlockSpotX(), height, BlockSpotZ()), kGlobalSpace);
        block->Update(true);
    }
    Object* light = block ? DemoScene::AddDirectionalLight(scene, Vector3(BlockSpotX(), 40.0f, BlockSpotZ()),
                                                            ShadowLightRotation(), DemoStage::LightColor())
                          : nullptr;
    auto* attributes = light ? static_cast<ObjectLightAttributes*>(light->GetAttributes(Object::kTypeLight)) : nullptr;
    // Adds to the flags the light already has instead of replacing them.
    if (attributes) attributes->SetFlags(attributes->GetFlags() | ObjectLightAttributes::kFlagCastsShadows);
    if (mesh) mesh->Release();
    if (material) material->Release();
    if (texture) texture->Release();
    // The attributes are non-null only if the texture, material, mesh, block and light were all
    // made, so they stand for the success of the whole chain.
    return attributes != nullptr;
}

// Runs inside the kernel that WriteWithKernel provides, since it and its helpers reach the engine
// through Kernel::GetInstance().
bool WriteScene(const std::string& folder) {
    TerrainHeightMap* map = WriteHeightMap();
    Scene* scene =
        map ? Kernel::GetInstance()->GetSceneFactory()->CreatePersistantScene(String(SceneName()), String()) : nullptr;
    // The order matters: the chunks need the terrain and the map, and the node maps need the
    // heights and the names that BuildTerrain sets.
    bool written = scene && scene->CreateTerrain() && BuildTerrain(*scene->GetTerrain(), *map) &&
                   WriteNodeMaps(folder, *scene->GetTerrain());
    if (scene) {
        scene->oAmbientColor = DemoStage::SceneAmbient();
        // At the default size the block would be too small on screen to cast a shadow.
        scene->fDynamicShadowCastersMinScreenSize = kShadowCasterMinScreenSize;
        // The block and the grass take their heights from the terrain built above, and the save
        // comes last so that the file holds everything added before it.
        written = written &&
                  DemoScene::AddDirectionalLight(scene, Vector3(64.0f, 40.0f, 64.0f), LightRotation(),
                                                 DemoStage::LightColor()) &&
                  DemoScene::AddCamera(scene, CameraPosition(), CameraRotation(), kCameraFar) &&
                  AddBlock(folder, scene) && PlantGrass(folder, *scene->GetTerrain()) && scene->Save(String());
        scene->Release();
    }
    // The map is released only after the terrain has sampled it; this drops the reference
    // WriteHeightMap handed over.
    if (map) map->Release();
    if (!written) Fail("scene", SceneName());
    return written;
}

}  // namespace

bool Write(const std::string& gameFolder) { return DemoScene::WriteWithKernel(gameFolder, SceneName(), WriteScene); }

}  // namespace DemoHills
}  // namespace Test
}  // namespace Velmora
