// Terrain chunks: the list with its setters, the bounding box and grid, and the nearest,
// containing and adjacent chunk queries.
#include <cmath>

#include "EngineCore/HighLevel/Object/Object.h"
#include "EngineCore/HighLevel/Object/ObjectFactory.h"
#include "EngineCore/HighLevel/Terrain/Terrain.h"
#include "EngineCore/Kernel/Kernel.h"
#include "EngineCore/LowLevel/Core/Files/FileManager.h"

namespace Velmora {
namespace EngineCore {

namespace {
// Takes a chunk's extent along a grid axis into the box's; each side passed by more than the
// tolerance is one more grid line.
void GrowGridAxis(float chunkMin, float chunkMax, float& boxMin, float& boxMax, u16& lines) {
    // The side moves only when it is passed by more than the tolerance, so small float differences
    // between chunks of one row neither move the box nor count as a new line.
    if (chunkMax > boxMax + Terrain::kGridTolerance) {
        boxMax = chunkMax;
        ++lines;
    }
    if (chunkMin < boxMin - Terrain::kGridTolerance) {
        boxMin = chunkMin;
        ++lines;
    }
}
}  // namespace

// The first chunk starts the grid at 1 by 1, and later ones add lines as they push the box
// outward. Chunks spanning 0..10, 10..20 and 20..30 in x give a width of 1, 2, then 3; another row
// at the same x adds nothing to it. A chunk landing inside the box already grown adds no line, so
// the counts rely on a list that grows outward without gaps.
void Terrain::ComputeBoundingBox() {
    WaitForConcurrentReaders();
    const u32 count = aChunks.GetCount();
    if (count == 0) {
        oBoundingBox = Box(Vector3(0.0f, 0.0f, 0.0f), Vector3(0.0f, 0.0f, 0.0f));
        iGridWidth = 0;
        iGridDepth = 0;
        return;
    }
    oBoundingBox = aChunks[0].GetBoundingBox();
    iGridWidth = 1;
    iGridDepth = 1;
    Box& box = oBoundingBox;
    for (u32 i = 1; i < count; ++i) {
        const Box& chunk = aChunks[i].GetBoundingBox();
        GrowGridAxis(chunk.min.x, chunk.max.x, box.min.x, box.max.x, iGridWidth);
        // Height has no grid lines to count, so it is a plain minimum and maximum without the
        // tolerance.
        if (chunk.max.y > box.max.y) box.max.y = chunk.max.y;
        if (chunk.min.y < box.min.y) box.min.y = chunk.min.y;
        GrowGridAxis(chunk.min.z, chunk.max.z, box.min.z, box.max.z, iGridDepth);
    }
}

// The new chunk gets a placeholder box around the origin. The terrain's own box and grid stay as
// they were until ComputeBoundingBox runs.
bool Terrain::AddChunk(u32& index) {
    WaitForConcurrentReaders();
    index = aChunks.AddEmpty(1, true);
    if (index == kInvalidIndex) return false;
    TerrainChunk& chunk = aChunks[index];
    chunk.SetFlags(0);
    chunk.SetBoundingBox(Box(Vector3(-kNewChunkHalfExtent, -kNewChunkHalfExtent, -kNewChunkHalfExtent),
                             Vector3(kNewChunkHalfExtent, kNewChunkHalfExtent, kNewChunkHalfExtent)));
    // Without a factory the chunk is still added but gets no object here; one without an object
    // ignores SetChunkPositionAt and counts as standing at the origin in GetChunkPosition.
    if (ObjectFactory* factory = Kernel::GetInstance()->GetObjectFactory())
        chunk.SetObject(factory->CreateObject(Object::kTypeShape | Object::kTypeCollider, 0));
    return true;
}

// An index past the end is ignored. The box and grid are not recomputed here.
void Terrain::RemoveChunkAt(u32 index) {
    if (index >= aChunks.GetCount()) return;
    WaitForConcurrentReaders();
    aChunks.RemoveAt(index);
}

void Terrain::RemoveAllChunks() {
    WaitForConcurrentReaders();
    while (!aChunks.IsEmpty()) aChunks.RemoveAt(aChunks.GetCount() - 1);
}

// Moves the chunk's object in global space; the stored bounding box is not touched.
void Terrain::SetChunkPositionAt(u32 index, const Vector3& position) {
    TerrainChunk* chunk = FindChunk(index);
    if (!chunk || !chunk->GetObject()) return;
    WaitForConcurrentReaders();
    chunk->GetObject()->GetTransform().SetTranslation(position, kGlobalSpace);
}

void Terrain::SetChunkBoundingBoxAt(u32 index, const Box& box) {
    TerrainChunk* chunk = FindChunk(index);
    if (!chunk) return;
    WaitForConcurrentReaders();
    chunk->SetBoundingBox(box);
}

void Terrain::SetChunkMeshAt(u32 index, GFXMesh* mesh) {
    if (TerrainChunk* chunk = FindChunk(index)) chunk->SetMesh(mesh);
}

namespace {
// The preloaded file of a map name that is about to change is out of date.
void ForgetPreloadedFile(const String& name) {
    if (name.IsEmpty()) return;
    if (FileManager* files = Kernel::GetInstance()->GetFileManager()) files->RemovePreloadedFile(name);
}
}  // namespace

// The old name must be read before the setter replaces it, as it is the key of the preloaded file
// to drop. The normal and light map setters follow the same order.
void Terrain::SetChunkAlbedoMapNameAt(u32 index, const String& name) {
    TerrainChunk* chunk = FindChunk(index);
    if (!chunk) return;
    ForgetPreloadedFile(chunk->GetAlbedoTextureName());
    chunk->SetAlbedoTextureName(name);
}

void Terrain::SetChunkNormalMapNameAt(u32 index, const String& name) {
    TerrainChunk* chunk = FindChunk(index);
    if (!chunk) return;
    ForgetPreloadedFile(chunk->GetNormalTextureName());
    chunk->SetNormalTextureName(name);
}

void Terrain::SetChunkLightMapNameAt(u32 index, const String& name) {
    TerrainChunk* chunk = FindChunk(index);
    if (!chunk) return;
    ForgetPreloadedFile(chunk->GetLightTextureName());
    chunk->SetLightTextureName(name);
}

// The flag is compared whole below, so a mask of several bits changes them all but drops no
// preloaded file. The file is dropped when a flag is cleared as well as when it is set, while the
// tree is updated only on setting.
void Terrain::SetChunkModifiedFlagAt(u32 index, u32 flag, bool modified) {
    TerrainChunk* chunk = FindChunk(index);
    if (!chunk) return;
    chunk->SetFlags(modified ? chunk->GetFlags() | flag : chunk->GetFlags() & ~flag);
    if (flag == TerrainChunk::kFlagAlbedoMapModified) ForgetPreloadedFile(chunk->GetAlbedoTextureName());
    if (flag == TerrainChunk::kFlagNormalMapModified) ForgetPreloadedFile(chunk->GetNormalTextureName());
    if (flag == TerrainChunk::kFlagLightMapModified) ForgetPreloadedFile(chunk->GetLightTextureName());
    if (modified) oChunkTree.UpdateModificationFlags();
}

Vector3 Terrain::GetChunkPosition(u32 index) const {
    const Object* object = aChunks[index].GetObject();
    return object ? object->GetTransform().ComputeGlobalTranslation() : Vector3(0.0f, 0.0f, 0.0f);
}

// Compares squared distances to the chunk objects' positions, not to their boxes. On a tie the
// lower index wins, and an empty terrain leaves the index untouched.
bool Terrain::GetNearestChunk(const Vector3& point, u32& index) const {
    const u32 count = aChunks.GetCount();
    if (count == 0) return false;
    u32 nearest = 0;
    float best = 0.0f;
    for (u32 i = 0; i < count; ++i) {
        const Vector3 d = GetChunkPosition(i) - point;
        const float squared = d.x * d.x + d.y * d.y + d.z * d.z;
        if (i == 0 || squared < best) {
            best = squared;
            nearest = i;
        }
    }
    index = nearest;
    return true;
}

namespace {
bool BoxHolds(const Box& box, float x, float y, float z) {
    return x >= box.min.x && x <= box.max.x && y >= box.min.y && y <= box.max.y && z >= box.min.z && z <= box.max.z;
}
// A flat extent yields 0 instead of a division by zero, which puts the point in the first row or
// column.
float InverseOrZero(float extent) { return std::fabs(extent) < 1e-6f ? 0.0f : 1.0f / extent; }
}  // namespace

// Turns the point into a grid cell by its fraction of the terrain box, then lets that chunk's own
// box decide. This needs chunks stored row by row, x running fastest, and of even size. With a 4
// by 3 grid over 0..40 by 0..30, the point x 25, z 12 gives column 2 (4 * 0.625) and row 1 (3 *
// 0.4), so chunk 1 * 4 + 2 = 6.
bool Terrain::GetContainingChunk(const Vector3& point, bool ignoreHeight, u32& index) const {
    const Box& box = oBoundingBox;
    float y = ignoreHeight ? (box.min.y + box.max.y) * 0.5f : point.y;
    if (!BoxHolds(box, point.x, y, point.z)) return false;
    const float fx = (point.x - box.min.x) * InverseOrZero(box.max.x - box.min.x);
    const float fz = (point.z - box.min.z) * InverseOrZero(box.max.z - box.min.z);
    const u16 found = u16(u32(float(iGridDepth) * fz) * iGridWidth + u32(float(iGridWidth) * fx));
    if (found >= aChunks.GetCount()) return false;
    const Box& chunk = aChunks[found].GetBoundingBox();
    // The chunk's middle height replaces the terrain's, which may lie outside this chunk's own
    // range.
    if (ignoreHeight) y = (chunk.min.y + chunk.max.y) * 0.5f;
    if (!BoxHolds(chunk, point.x, y, point.z)) return false;
    index = found;
    return true;
}

bool Terrain::GetAdjacentChunk(u32 index, int north, int east, u32& adjacent) const {
    const u32 width = iGridWidth;
    if (width == 0 || index >= aChunks.GetCount()) return false;
    // Signed 64-bit values let a step below zero show as negative instead of wrapping. In a grid 4
    // wide, chunk 6 is column 2, row 1: one north is 7, one east is 10. From chunk 7 a step north
    // reaches column 4 and is refused, where plain index arithmetic would land on 8 in the next
    // row.
    const s64 column = s64(index % width) + north, row = s64(index / width) + east;
    if (column < 0 || column >= s64(width) || row < 0) return false;
    const s64 found = row * width + column;
    if (found >= s64(aChunks.GetCount())) return false;
    adjacent = u32(found);
    return true;
}

}  // namespace EngineCore
}  // namespace Velmora
