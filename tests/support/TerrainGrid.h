// A terrain's chunk grid made through the terrain's own operations: square chunks of one extent
// stored in grid order (column along X, row along Z), centred at (extent x column, 0, extent x row),
// then the box and grid computed; flat chunks for the static geometry tests; and the cameras that
// view terrains in the tests.
#pragma once

#include <gtest/gtest.h>

#include "EngineCore/HighLevel/Object/Object.h"
#include "EngineCore/HighLevel/Object/ObjectCameraAttributes.h"
#include "EngineCore/HighLevel/Object/ObjectFactory.h"
#include "EngineCore/HighLevel/Terrain/Terrain.h"
#include "EngineCore/Kernel/Kernel.h"

namespace Velmora {
namespace Test {

inline void BuildTerrainGrid(EngineCore::Terrain& terrain, EngineCore::u32 width, EngineCore::u32 depth,
                             float extent = 32.0f, float bottom = -5.0f, float top = 5.0f) {
    using EngineCore::Vector3;
    for (EngineCore::u32 row = 0; row < depth; ++row) {
        for (EngineCore::u32 column = 0; column < width; ++column) {
            EngineCore::u32 index = EngineCore::kInvalidIndex;
            ASSERT_TRUE(terrain.AddChunk(index));
            const Vector3 centre(extent * float(column), 0.0f, extent * float(row));
            terrain.SetChunkPositionAt(index, centre);
            const float half = extent * 0.5f;
            terrain.SetChunkBoundingBoxAt(index, EngineCore::Box(Vector3(centre.x - half, bottom, centre.z - half),
                                                                 Vector3(centre.x + half, top, centre.z + half)));
        }
    }
    terrain.ComputeBoundingBox();
}

// A chunk of that bounding box whose geometry map holds size x size samples at the height, straight
// up; its map, null when the chunk or the samples cannot be had.
inline EngineCore::TerrainGeometryMap* AddFlatTerrainChunk(EngineCore::Terrain& terrain, const EngineCore::Box& box,
                                                           EngineCore::u8 size, float height) {
    EngineCore::u32 index = EngineCore::kInvalidIndex;
    if (!terrain.AddChunk(index)) return nullptr;
    terrain.SetChunkBoundingBoxAt(index, box);
    EngineCore::TerrainGeometryMap& map = terrain.GetChunkAt(index).GetGeometryMap();
    if (!map.SetSize(size)) return nullptr;
    map.Clear(height, EngineCore::Vector3(0, 1, 0));
    return &map;
}

// A camera object at the position looking along -z, its view built; the caller holds its one
// reference.
inline EngineCore::Object* NewTerrainViewer(const EngineCore::Vector3& position) {
    using namespace EngineCore;
    Object* object = Kernel::GetInstance()->GetObjectFactory()->CreateObject(Object::kTypeCamera, 0);
    object->GetTransform().SetTranslation(position, kGlobalSpace);
    object->Update(true);
    static_cast<ObjectCameraAttributes*>(object->GetAttributes(Object::kTypeCamera))->ComputeMatrices(1.0f, 0);
    return object;
}

}  // namespace Test
}  // namespace Velmora
