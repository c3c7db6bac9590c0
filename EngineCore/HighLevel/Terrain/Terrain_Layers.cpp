// Terrain layers: adding, removing and reordering material and vegetation layers with the chunk
// tables re-keyed, their links to the chunks, and the vegetation anchors.
#include "EngineCore/HighLevel/Terrain/Terrain.h"

namespace Velmora {
namespace EngineCore {

namespace {
typedef TerrainChunk::MaterialTable MaterialTable;
typedef TerrainChunk::VegetationTable VegetationTable;

// Moves a chunk's material key, when present, to a free key.
void MoveMaterialKey(TerrainChunk& chunk, u32 from, u32 to) {
    if (chunk.GetMaterialInfos().Remove(from)) chunk.GetMaterialInfos().AddEmpty(to);
}

// Moves a chunk's vegetation entry, when present, with its anchors to a free key; the view point
// of the last sort goes with it when asked.
void MoveVegetationEntry(TerrainChunk& chunk, u32 from, u32 to, bool keepViewPoint) {
    VegetationTable& table = chunk.GetVegetationInfos();
    u32 at;
    if (!table.SearchIndex(from, at) || !table.AddEmpty(to)) return;
    u32 source, target;
    table.SearchIndex(from, source);
    table.SearchIndex(to, target);
    TerrainChunk::VegetationInfos& moved = table.GetValueAt(target);
    moved.anchors.Swap(table.GetValueAt(source).anchors);
    if (keepViewPoint) moved.lastViewPoint = table.GetValueAt(source).lastViewPoint;
    table.Remove(from);
}

// Forgets layer index in its chunks' tables, then moves each later layer's key down by one
// through its chunks (move(chunk, from, to)); the layer itself stays for the caller to remove.
template <typename Layer, u8 Category, typename Forget, typename Move>
void UnlinkLayer(Array<Layer, Category>& layers, u32 index, Array<TerrainChunk, Memory::kCategoryTerrain>& chunks,
                 Forget forget, Move move) {
    const u32 chunkCount = chunks.GetCount();
    for (const u32 chunk : layers[index].oCoverage.GetChunks())
        if (chunk < chunkCount) forget(chunks[chunk], index);
    for (u32 later = index + 1; later < layers.GetCount(); ++later)
        for (const u32 chunk : layers[later].oCoverage.GetChunks())
            if (chunk < chunkCount) move(chunks[chunk], later, later - 1);
}
}  // namespace

bool Terrain::AddMaterialLayer(u32& index) { return AddRecord(aMaterialLayers, index); }

void Terrain::RemoveMaterialLayerAt(u32 index) {
    if (index >= aMaterialLayers.GetCount()) return;
    UnlinkLayer(
        aMaterialLayers, index, aChunks, [](TerrainChunk& chunk, u32 key) { chunk.GetMaterialInfos().Remove(key); },
        MoveMaterialKey);
    aMaterialLayers.RemoveAt(index);
}

void Terrain::RemoveAllMaterialLayers() {
    while (!aMaterialLayers.IsEmpty()) RemoveMaterialLayerAt(aMaterialLayers.GetCount() - 1);
}

void Terrain::SwapMaterialLayers(u32 a, u32 b) {
    const u32 count = aMaterialLayers.GetCount();
    if (a == b || a >= count || b >= count) return;
    // The chunks' keys follow their layers, so that every link stays whole.
    for (TerrainChunk& chunk : aChunks) {
        MaterialTable& table = chunk.GetMaterialInfos();
        u32 at;
        const bool hasA = table.SearchIndex(a, at), hasB = table.SearchIndex(b, at);
        if (hasA != hasB) MoveMaterialKey(chunk, hasA ? a : b, hasA ? b : a);
    }
    SwapRecords(aMaterialLayers, a, b);
}

bool Terrain::AddVegetationLayer(u32& index) { return AddRecord(aVegetationLayers, index); }

void Terrain::RemoveVegetationLayerAt(u32 index) {
    if (index >= aVegetationLayers.GetCount()) return;
    UnlinkLayer(
        aVegetationLayers, index, aChunks, [](TerrainChunk& chunk, u32 key) { chunk.GetVegetationInfos().Remove(key); },
        [](TerrainChunk& chunk, u32 from, u32 to) { MoveVegetationEntry(chunk, from, to, true); });
    aVegetationLayers.RemoveAt(index);
}

void Terrain::RemoveAllVegetationLayers() {
    while (!aVegetationLayers.IsEmpty()) RemoveVegetationLayerAt(aVegetationLayers.GetCount() - 1);
}

void Terrain::SwapVegetationLayers(u32 a, u32 b) {
    const u32 count = aVegetationLayers.GetCount();
    if (a >= count || b >= count) return;
    for (TerrainChunk& chunk : aChunks) {
        VegetationTable& table = chunk.GetVegetationInfos();
        u32 atA, atB;
        const bool hasA = table.SearchIndex(a, atA), hasB = table.SearchIndex(b, atB);
        if (hasA && hasB)
            table.GetValueAt(atA).anchors.Swap(table.GetValueAt(atB).anchors);
        else if (hasA || hasB)
            MoveVegetationEntry(chunk, hasA ? a : b, hasA ? b : a, false);
    }
    if (a != b) SwapRecords(aVegetationLayers, a, b);
    aVegetationLayers[a].aInstances.RemoveAll(true);
    aVegetationLayers[b].aInstances.RemoveAll(true);
}

namespace {
// Links a chunk to a layer: the key in the chunk's table (of the table getter) and the chunk in
// the layer's coverage; false without either or when the key is there already.
template <typename Table>
bool Link(TerrainChunk* chunk, Table& (TerrainChunk::*table)(), TerrainChunkCoverage* coverage, u32 chunkIndex,
          u32 layer) {
    if (!chunk || !coverage || !(chunk->*table)().AddEmpty(layer)) return false;
    coverage->AddChunk(chunkIndex);
    return true;
}

// Undoes the link on both sides; nothing without the layer's coverage.
template <typename Table>
void Unlink(TerrainChunk* chunk, Table& (TerrainChunk::*table)(), TerrainChunkCoverage* coverage, u32 chunkIndex,
            u32 layer) {
    if (!coverage) return;
    if (chunk) (chunk->*table)().Remove(layer);
    coverage->RemoveChunk(chunkIndex);
}

template <typename Layer>
TerrainChunkCoverage* CoverageOf(Layer* layer) {
    return layer ? &layer->oCoverage : nullptr;
}
}  // namespace

bool Terrain::AddChunkMaterialLayerInfluence(u32 chunk, u32 layer) {
    return Link(FindChunk(chunk), &TerrainChunk::GetMaterialInfos, CoverageOf(FindMaterialLayer(layer)), chunk, layer);
}

void Terrain::RemoveChunkMaterialLayerInfluence(u32 chunk, u32 layer) {
    Unlink(FindChunk(chunk), &TerrainChunk::GetMaterialInfos, CoverageOf(FindMaterialLayer(layer)), chunk, layer);
}

bool Terrain::AddChunkVegetationLayerInfluence(u32 chunk, u32 layer) {
    return Link(FindChunk(chunk), &TerrainChunk::GetVegetationInfos, CoverageOf(FindVegetationLayer(layer)), chunk,
                layer);
}

void Terrain::RemoveChunkVegetationLayerInfluence(u32 chunk, u32 layer) {
    Unlink(FindChunk(chunk), &TerrainChunk::GetVegetationInfos, CoverageOf(FindVegetationLayer(layer)), chunk, layer);
}

namespace {
// The anchors of a chunk's entry for a layer; null without the chunk or the entry.
TerrainChunk::AnchorArray* FindAnchors(TerrainChunk* chunk, u32 layer) {
    u32 at;
    if (!chunk || !chunk->GetVegetationInfos().SearchIndex(layer, at)) return nullptr;
    return &chunk->GetVegetationInfos().GetValueAt(at).anchors;
}

void QuantizeAxis(const Vector3& axis, s8 (&out)[3]) {
    out[0] = TerrainGeometryMap::QuantizeNormalComponent(axis.x);
    out[1] = TerrainGeometryMap::QuantizeNormalComponent(axis.y);
    out[2] = TerrainGeometryMap::QuantizeNormalComponent(axis.z);
}

// The size factor as the alpha byte holds it: 255 from 1 up, 0 below 0 (and for not a number).
u8 SizeFactorByte(float factor) {
    if (factor >= 1.0f) return 255;
    const float scaled = 255.0f * factor;
    return scaled > 0.0f ? u8(scaled) : u8(0);
}
}  // namespace

void Terrain::ClearChunkVegetationAnchorList(u32 chunk, u32 layer) {
    if (TerrainChunk::AnchorArray* anchors = FindAnchors(FindChunk(chunk), layer)) anchors->RemoveAll();
}

bool Terrain::AddChunkVegetationAnchor(u32 chunk, u32 layer, const Vector3& position, const Vector3& axisX,
                                       const Vector3& axisY, const Vector3& axisZ, float sizeFactor, GFXColor color) {
    TerrainChunk::AnchorArray* anchors = FindAnchors(FindChunk(chunk), layer);
    if (!anchors) return false;
    TerrainChunk::EntityAnchor anchor;
    anchor.position = position;
    QuantizeAxis(axisX, anchor.axisX);
    QuantizeAxis(axisY, anchor.axisY);
    QuantizeAxis(axisZ, anchor.axisZ);
    anchor.color = GFXColor((color.iRGBA & 0xFFFFFF00u) | SizeFactorByte(sizeFactor));
    anchor.sortKey = 0.0f;
    return anchors->Add(anchor) != kInvalidIndex;
}

}  // namespace EngineCore
}  // namespace Velmora
