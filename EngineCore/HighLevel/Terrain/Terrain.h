// The terrain of a scene: a grid of square chunks with its bounding box, the material, vegetation
// and road layers linked to the chunks, the geometry modifiers, the four material colours, the
// quadtree over the chunks that draws them, and the editing operations over them (border unification, the closest road, decal quads).
#pragma once

#include <cstring>

#include "EngineCore/HighLevel/Terrain/TerrainChunk.h"
#include "EngineCore/HighLevel/Terrain/TerrainChunkCoverage.h"
#include "EngineCore/HighLevel/Terrain/TerrainChunkTree.h"
#include "EngineCore/HighLevel/Terrain/TerrainMaterialLayer.h"
#include "EngineCore/HighLevel/Terrain/TerrainRoadLayer.h"
#include "EngineCore/HighLevel/Terrain/TerrainVegetationLayer.h"
#include "EngineCore/LowLevel/Core/Containers/Array.h"
#include "EngineCore/LowLevel/Core/Math/Box.h"
#include "EngineCore/LowLevel/Core/Math/Frustum.h"
#include "EngineCore/LowLevel/Core/Math/GFXColor.h"
#include "EngineCore/LowLevel/Core/Math/Vector.h"
#include "EngineCore/LowLevel/Core/Memory/Memory.h"
#include "EngineCore/LowLevel/Core/Strings/String.h"
#include "EngineCore/LowLevel/Graphics/Buffers/GFXVertexV1N1T2.h"

namespace Velmora {
namespace EngineCore {

class File;
class GFXMesh;
class GFXTexture;
class Object;
class ObjectModel;
class Ray3;
class Resource;
class ResourceRefList;
class Scene;

class Terrain {
public:
    // How a material layer combines with the layers below it; the values are carried as they are.
    typedef u8 Operator;

    // Edit data over a set of chunks, stored and copied but not evaluated by the player.
    struct GeometryModifier {
        static constexpr u32 kParameterCount = 8;
        static constexpr u32 kResourceCount = 2;

        GeometryModifier();
        // Releases the resources.
        ~GeometryModifier();
        GeometryModifier(const GeometryModifier&) = delete;
        GeometryModifier& operator=(const GeometryModifier&) = delete;

        u8 iFlags;
        u8 iType;
        u8 iOperatorType;
        float fAmount;
        float fSoftness;
        float fHeightMin;
        float fHeightMax;
        float fDotMin;
        float fDotMax;
        float aParameters[kParameterCount];
        // One reference held on each that is set.
        Resource* aResources[kResourceCount];
        // The affected chunks, each with its mask map.
        TerrainChunkCoverage oAffectedChunks;
    };

    static constexpr u8 kDefaultChunkSize = 32;
    static constexpr u16 kDefaultChunkMapSize = 1024;
    static constexpr u8 kDefaultTextureFilteringMode = 1;
    static constexpr float kDefaultNodeScreenSizeThreshold = 0.5f;
    // The box a new chunk gets, around its object.
    static constexpr float kNewChunkHalfExtent = 16.0f;
    // Extent changes of the chunk boxes up to this much count as the same grid line.
    static constexpr float kGridTolerance = 0.5f;

    Terrain();
    // Waits for the particle updater, then destroys the chunks, the layers, the modifiers and the
    // chunk tree's nodes.
    ~Terrain();
    Terrain(const Terrain&) = delete;
    Terrain& operator=(const Terrain&) = delete;

    void SetScene(Scene* scene) { pScene = scene; }
    Scene* GetScene() const { return pScene; }
    // Keeps only http and https addresses, with a final "/" added when missing; any other address
    // leaves it empty.
    void SetDatasURL(const String& url);
    const String& GetDatasURL() const { return sDatasURL; }
    void SetChunkSize(u8 size) { iChunkSize = size; }
    u8 GetChunkSize() const { return iChunkSize; }
    void SetChunkAlbedoMapSize(u16 size) { iChunkAlbedoMapSize = size; }
    void SetChunkNormalMapSize(u16 size) { iChunkNormalMapSize = size; }
    void SetChunkLightMapSize(u16 size) { iChunkLightMapSize = size; }
    u16 GetChunkAlbedoMapSize() const { return iChunkAlbedoMapSize; }
    u16 GetChunkNormalMapSize() const { return iChunkNormalMapSize; }
    u16 GetChunkLightMapSize() const { return iChunkLightMapSize; }
    // A runtime setting of the renderer, neither saved nor copied.
    void SetTextureFilteringMode(u8 mode) { iTextureFilteringMode = mode; }
    u8 GetTextureFilteringMode() const { return iTextureFilteringMode; }
    void SetMaterialEmissive(GFXColor color) { oMaterialEmissive = color; }
    void SetMaterialAmbient(GFXColor color) { oMaterialAmbient = color; }
    void SetMaterialDiffuse(GFXColor color) { oMaterialDiffuse = color; }
    void SetMaterialSpecular(GFXColor color) { oMaterialSpecular = color; }
    GFXColor GetMaterialEmissive() const { return oMaterialEmissive; }
    GFXColor GetMaterialAmbient() const { return oMaterialAmbient; }
    GFXColor GetMaterialDiffuse() const { return oMaterialDiffuse; }
    GFXColor GetMaterialSpecular() const { return oMaterialSpecular; }
    // Bit 0x20 gives the chunks static collision geometry. The renderer reads 0x2 (light maps follow
    // the node's texture mapping), 0x4 (receives shadows), 0x8 (casts shadows) and 0x10 (dynamic
    // lighting); the others are carried.
    static constexpr u32 kFlagLightMapFollowsMapping = 0x2;
    static constexpr u32 kFlagReceivesShadows = 0x4;
    static constexpr u32 kFlagCastsShadows = 0x8;
    static constexpr u32 kFlagDynamicLighting = 0x10;
    u32 GetFlags() const { return iFlags; }
    void SetFlags(u32 flags) { iFlags = flags; }
    // Per-pixel lighting of the main camera's terrain draws; on by default, never saved.
    void SetPerPixelLighting(bool use) { bPerPixelLighting = use ? 1 : 0; }
    bool GetPerPixelLighting() const { return bPerPixelLighting != 0; }
    float GetNodeScreenSizeThreshold() const { return fNodeScreenSizeThreshold; }
    // Also the chunk tree's copy.
    void SetNodeScreenSizeThreshold(float threshold);
    float GetLoadingProgress() const { return oChunkTree.GetLoadingProgress(); }
    // The quadtree over the chunks; built or loaded by the terrain's owner once the chunks are in.
    TerrainChunkTree& GetChunkTree() { return oChunkTree; }
    const TerrainChunkTree& GetChunkTree() const { return oChunkTree; }

    // Chunks. Chunk i lies in column i mod W (along +X, called north) and row i div W (along +Z,
    // called east), W being the grid width. The chunk setters and RemoveChunkAt do nothing for an
    // index not below the chunk count.
    u32 GetChunkCount() const { return aChunks.GetCount(); }
    TerrainChunk& GetChunkAt(u32 index) { return aChunks[index]; }
    const TerrainChunk& GetChunkAt(u32 index) const { return aChunks[index]; }
    const Box& GetBoundingBox() const { return oBoundingBox; }
    u16 GetGridWidth() const { return iGridWidth; }
    u16 GetGridDepth() const { return iGridDepth; }
    // The union of the chunk boxes; a chunk whose X (Z) extent passes the box by more than the
    // grid tolerance adds a column (row). No chunks: a zero box and a 0 x 0 grid.
    void ComputeBoundingBox();
    // A chunk with a new shape and collider object and the box at +-16 around it; the box, the
    // grid and the layers are left as they are. False (index 0xFFFFFFFF) when the list cannot grow.
    bool AddChunk(u32& index);
    // Later chunks move down by one; the layers' chunk lists and the chunks' tables are left as
    // they are.
    void RemoveChunkAt(u32 index);
    void RemoveAllChunks();
    void SetChunkPositionAt(u32 index, const Vector3& position);
    void SetChunkBoundingBoxAt(u32 index, const Box& box);
    void SetChunkMeshAt(u32 index, GFXMesh* mesh);
    // The chunk box takes its height range from its geometry map; the terrain box and grid are
    // recomputed (and handed to the chunk tree) when that range moved the terrain's bottom or top.
    void UpdateChunkBoundingBoxAt(u32 index);
    // The box and grid recomputed, then the chunk tree built over the chunks; Build's result.
    bool RebuildChunkTree();
    // The editor's marks of a changed chunk; setting one brings the chunk tree up to date. The map
    // marks also make the file manager forget the preloaded file of the map's name.
    void SetChunkGeometryModifiedFlagAt(u32 index, bool modified) {
        SetChunkModifiedFlagAt(index, TerrainChunk::kFlagGeometryModified, modified);
    }
    void SetChunkAlbedoMapModifiedFlagAt(u32 index, bool modified) {
        SetChunkModifiedFlagAt(index, TerrainChunk::kFlagAlbedoMapModified, modified);
    }
    void SetChunkNormalMapModifiedFlagAt(u32 index, bool modified) {
        SetChunkModifiedFlagAt(index, TerrainChunk::kFlagNormalMapModified, modified);
    }
    void SetChunkLightMapModifiedFlagAt(u32 index, bool modified) {
        SetChunkModifiedFlagAt(index, TerrainChunk::kFlagLightMapModified, modified);
    }
    // Each first makes the file manager forget the preloaded file of the current name, if any.
    void SetChunkAlbedoMapNameAt(u32 index, const String& name);
    void SetChunkNormalMapNameAt(u32 index, const String& name);
    void SetChunkLightMapNameAt(u32 index, const String& name);
    // The chunk whose position is closest to the point, the lower index on a tie.
    bool GetNearestChunk(const Vector3& point, u32& index) const;
    // The chunk whose box holds the point (bounds included); ignoreHeight takes the middle of the
    // terrain's, then the chunk's, height range instead of the point's.
    bool GetContainingChunk(const Vector3& point, bool ignoreHeight, u32& index) const;
    // The neighbour of chunk index in the grid; false at the grid's edges and for an index not
    // below the chunk count.
    bool GetChunkNAdjacentChunk(u32 index, u32& adjacent) const { return GetAdjacentChunk(index, 1, 0, adjacent); }
    bool GetChunkSAdjacentChunk(u32 index, u32& adjacent) const { return GetAdjacentChunk(index, -1, 0, adjacent); }
    bool GetChunkEAdjacentChunk(u32 index, u32& adjacent) const { return GetAdjacentChunk(index, 0, 1, adjacent); }
    bool GetChunkWAdjacentChunk(u32 index, u32& adjacent) const { return GetAdjacentChunk(index, 0, -1, adjacent); }
    bool GetChunkNEAdjacentChunk(u32 index, u32& adjacent) const { return GetAdjacentChunk(index, 1, 1, adjacent); }
    bool GetChunkSEAdjacentChunk(u32 index, u32& adjacent) const { return GetAdjacentChunk(index, -1, 1, adjacent); }
    bool GetChunkNWAdjacentChunk(u32 index, u32& adjacent) const { return GetAdjacentChunk(index, 1, -1, adjacent); }
    bool GetChunkSWAdjacentChunk(u32 index, u32& adjacent) const { return GetAdjacentChunk(index, -1, -1, adjacent); }

    // Height and normal at a horizontal position, bilinear over the chunk under it. False, with the
    // outputs untouched, outside the terrain box (bounds inclusive). GetHeightAndNormal is also
    // called by the particle updater thread; every writer of the box or the geometry waits for it.
    bool GetHeight(float x, float z, float& height) const;
    bool GetNormal(float x, float z, Vector3& normal) const;
    bool GetHeightAndNormal(float x, float z, float& height, Vector3& normal) const;
    // The nearest hit of the ray on the meshes of this frame's active nodes, tested in each node's
    // translated frame; distance (when given) receives its squared distance from the ray's start,
    // as the mesh reports it, on a hit only. A nearly vertical ray
    // (|direction y| > 0.99) stops at the first node it meets.
    bool SearchNearestActiveNodeIntersection(const Ray3& ray, float* distance) const;
    // Appends count points on the circle, each at the terrain's height (the centre's height where
    // the point leaves the terrain box). False, appending nothing, for fewer than 3 points.
    bool SearchActiveNodeProjectedCirclePoints(const Vector3& centre, float radius, u32 count,
                                               Array<Vector3>& points) const;
    // The frame's step for the viewing cameras: the chunk tree picks its nodes for all of them,
    // then the vegetation layers' instance lists are rebuilt for the first one (sector visibility,
    // frustum, view distance and fade). An empty list does nothing.
    void Update(const Array<Object*, 0>& viewers);
    // One chunk of the frame's vegetation pass: squared distance to the viewer, kSortedChunkInside
    // when the frustum holds the chunk wholly, and the chunk's index.
    struct SortedChunk {
        float fDistance;
        u8 iFlags;
        u32 iChunk;
    };
    static constexpr u8 kSortedChunkInside = 2;
    // qsort order of SortedChunk: farther first.
    static int ChunkSortFunc(const void* a, const void* b);

    // The terrain section of the scene file (Terrain_File.cpp). Load reads any version into a
    // fresh terrain and keeps the chunks, the material colours, the vegetation layers, the chunk
    // tree and the flags (material layers, geometry modifiers and roads are passed over); it logs
    // the counts and returns true. Save writes the newest version of everything; true.
    static constexpr u8 kSectionVersion = 39;
    bool Load(File& file);
    bool Save(File& file);
    // This terrain as a copy of source, every chunk marked modified; true.
    bool Copy(const Terrain* source);
    // Appends, without duplicates, the resources the terrain uses (type Resource::kTypeAll takes
    // every type): root node textures, the inner nodes' map names (unless flag 0x80), the
    // modifiers' height maps and the material layers' maps (unless skipEditingData), and the
    // vegetation layers' models and grass textures. Names held only as strings are never listed
    // when onlyModified is set. True when something was appended.
    bool SearchReferencedResources(u32 type, ResourceRefList& resources, bool onlyModified, bool skipEditingData) const;
    // Appends the vegetation layers' object models (and what they use) when absent.
    bool SearchReferencedObjectModels(u32 type, Array<ObjectModel*, 0>& models) const;
    static constexpr u32 kFlagNodeMapNamesUnlisted = 0x80;
    static constexpr u32 kFlagOmitInteriorNormals = 0x40;
    static constexpr u32 kFlagLegacyTen = 0x10;
    static constexpr u32 kFlagLegacyHundred = 0x100;

    // Material and vegetation layers. A layer and a chunk are linked when the chunk is in the
    // layer's coverage and the chunk's material or vegetation table holds the layer's index as a
    // key; removing and reordering layers re-keys the chunk tables. Indices of layers and chunks
    // out of range make setters and removals do nothing and additions return false.
    u32 GetMaterialLayerCount() const { return aMaterialLayers.GetCount(); }
    TerrainMaterialLayer& GetMaterialLayerAt(u32 index) { return aMaterialLayers[index]; }
    const TerrainMaterialLayer& GetMaterialLayerAt(u32 index) const { return aMaterialLayers[index]; }
    // A default layer; false (index 0xFFFFFFFF) when the list cannot grow.
    bool AddMaterialLayer(u32& index);
    void RemoveMaterialLayerAt(u32 index);
    void RemoveAllMaterialLayers();
    // Exchanges the two layers with their coverage, and their keys in the chunks' tables.
    void SwapMaterialLayers(u32 a, u32 b);
    u32 GetVegetationLayerCount() const { return aVegetationLayers.GetCount(); }
    TerrainVegetationLayer& GetVegetationLayerAt(u32 index) { return aVegetationLayers[index]; }
    const TerrainVegetationLayer& GetVegetationLayerAt(u32 index) const { return aVegetationLayers[index]; }
    bool AddVegetationLayer(u32& index);
    void RemoveVegetationLayerAt(u32 index);
    void RemoveAllVegetationLayers();
    // Exchanges the two layers with their coverage, and the chunks' anchors under the two keys;
    // both layers' instance lists are emptied.
    void SwapVegetationLayers(u32 a, u32 b);

    // False when the chunk already has the layer's key; the chunk joins the layer's coverage with
    // an empty mask map unless it is covered already.
    bool AddChunkMaterialLayerInfluence(u32 chunk, u32 layer);
    void RemoveChunkMaterialLayerInfluence(u32 chunk, u32 layer);
    bool AddChunkVegetationLayerInfluence(u32 chunk, u32 layer);
    void RemoveChunkVegetationLayerInfluence(u32 chunk, u32 layer);
    void ClearChunkVegetationAnchorList(u32 chunk, u32 layer);
    // An instance of the layer on the chunk: its position relative to the chunk, its three axes,
    // and its colour whose alpha becomes the size factor (1 or more: 255; below 0: 0). False
    // without the layer's entry on the chunk or when the list cannot grow.
    bool AddChunkVegetationAnchor(u32 chunk, u32 layer, const Vector3& position, const Vector3& axisX,
                                  const Vector3& axisY, const Vector3& axisZ, float sizeFactor, GFXColor color);

    void SetMaterialLayerNameAt(u32 index, const String& name);
    void SetMaterialLayerOperatorAt(u32 index, Operator op);
    void SetMaterialLayerColorAt(u32 index, GFXColor color);
    void SetMaterialLayerAlbedoMapNameAt(u32 index, const String& name);
    void SetMaterialLayerNormalMapNameAt(u32 index, const String& name);
    void SetMaterialLayerUVScaleAt(u32 index, const Vector2& scale);
    void SetMaterialLayerUVOffsetAt(u32 index, const Vector2& offset);
    void SetMaterialLayerRelaxingIterationsAt(u32 index, u16 iterations);
    void SetMaterialLayerUseTerrainUVSpaceAt(u32 index, bool use);
    void SetMaterialLayerDisappearUnderRoadsAt(u32 index, bool disappear);
    void SetMaterialLayerHeightRangeAt(u32 index, float a, float b, float c, float d);
    void SetMaterialLayerSlopeRangeAt(u32 index, float a, float b, float c, float d);
    void SetMaterialLayerSoftnessAt(u32 index, float softness);

    // 0 grass, any other a layer of object-model copies.
    void SetVegetationLayerTypeAt(u32 index, u8 type);
    void SetVegetationLayerMeshModelAt(u32 index, ObjectModel* model);
    void SetVegetationLayerGrassTextureAt(u32 index, GFXTexture* texture);
    void SetVegetationLayerGrassTextureFilteringModeAt(u32 index, u8 mode);
    void SetVegetationLayerGrassColorAt(u32 index, GFXColor color);
    void SetVegetationLayerGrassSizeAt(u32 index, const Vector2& size);
    void SetVegetationLayerScaleRandomFactorAt(u32 index, float value);
    void SetVegetationLayerGrassViewDistanceAt(u32 index, float value);
    void SetVegetationLayerGrassAlphaRefAt(u32 index, float value);
    void SetVegetationLayerGrassDensityAt(u32 index, float value);
    void SetVegetationLayerGrassSlopeInfluenceAt(u32 index, float value);
    void SetVegetationLayerGrassWindAmplitudeAt(u32 index, float value);
    void SetVegetationLayerGrassWindSpeedAt(u32 index, float value);
    void SetVegetationLayerGrassAlbedoMapMixAt(u32 index, float value);
    void SetVegetationLayerGrassLightMapMixAt(u32 index, float value);
    void SetVegetationLayerGrassSlopeRangeAt(u32 index, float a, float b, float c, float d);
    void SetVegetationLayerGrassHeightRangeAt(u32 index, float a, float b, float c, float d);
    // Clears the layer's hidden bit, or sets it; its other flags stay.
    void SetVegetationLayerVisibleAt(u32 index, bool visible);
    // The most instances the frame lists for the layer, as given.
    void SetVegetationLayerMaxVisibleInstancesAt(u32 index, u32 count);

    // Geometry modifiers; modifier, parameter and resource-slot indices out of range make every
    // operation do nothing (or return false).
    u32 GetGeometryModifierCount() const { return aGeometryModifiers.GetCount(); }
    const GeometryModifier& GetGeometryModifierAt(u32 index) const { return aGeometryModifiers[index]; }
    // A modifier with the defaults; false (index 0xFFFFFFFF) when the list cannot grow.
    bool AddGeometryModifier(u32& index);
    void RemoveGeometryModifierAt(u32 index);
    void RemoveAllGeometryModifiers();
    void SetGeometryModifierTypeAt(u32 index, u8 type);
    void SetGeometryModifierOperatorTypeAt(u32 index, u8 type);
    void SetGeometryModifierAmountAt(u32 index, float value);
    void SetGeometryModifierSoftnessAt(u32 index, float value);
    void SetGeometryModifierHeightMinAt(u32 index, float value);
    void SetGeometryModifierHeightMaxAt(u32 index, float value);
    void SetGeometryModifierDotMinAt(u32 index, float value);
    void SetGeometryModifierDotMaxAt(u32 index, float value);
    void SetGeometryModifierParameterAt(u32 index, u8 parameter, float value);
    // Releases the resource held in the slot and takes a reference on the new one.
    void SetGeometryModifierResourceAt(u32 index, u8 slot, Resource* resource);
    // False when the chunk is listed already.
    bool AddGeometryModifierAffectedChunkAt(u32 index, u32 chunk);
    void RemoveGeometryModifierAffectedChunkAt(u32 index, u32 chunk);
    void RemoveGeometryModifierAllAffectedChunksAt(u32 index);

    // Road layers and their curves (Catmull-Rom); layer, curve and point indices out of range make
    // every operation do nothing (or return false).
    u32 GetRoadLayerCount() const { return aRoadLayers.GetCount(); }
    TerrainRoadLayer& GetRoadLayerAt(u32 index) { return aRoadLayers[index]; }
    const TerrainRoadLayer& GetRoadLayerAt(u32 index) const { return aRoadLayers[index]; }
    bool AddRoadLayer(u32& index);
    void RemoveRoadLayerAt(u32 index);
    void RemoveAllRoadLayers();
    void SwapRoadLayers(u32 a, u32 b);
    void SetRoadLayerNameAt(u32 index, const String& name);
    void SetRoadLayerInnerWidthAt(u32 index, float width);
    void SetRoadLayerOuterWidthAt(u32 index, float width);
    bool AddRoadLayerCurveAt(u32 layer, u32& curve);
    void RemoveRoadLayerCurveAt(u32 layer, u32 curve);
    bool AddRoadLayerCurvePointAt(u32 layer, u32 curve, const Vector3& point);
    bool SetRoadLayerCurvePointAt(u32 layer, u32 curve, u32 point, const Vector3& position);
    bool RemoveRoadLayerCurvePointAt(u32 layer, u32 curve, u32 point);
    // The point of the searched roads closest to the position, found to within the precision
    // (in units of arc length) by stepping along each curve and refining around the best step.
    // Layers with the skip flag and curves of fewer than two points are left out; ignoreHeight
    // measures in the horizontal plane. Layer and curve become 0xFFFFFFFF and the point the
    // largest floats first; false when nothing was found, and for a precision that is not a
    // positive finite number.
    bool FindClosestRoad(const Vector3& position, u32& layer, u32& curve, Vector3& closest, float precision,
                         bool ignoreHeight);

    // Each vertex on the chunk's borders and its twin in the neighbour across take the mean of
    // their heights and the normalised sum of their normals. A neighbour whose geometry map has
    // another size is left out.
    void UnifyChunkBorders(u32 index);
    // Every chunk in index order.
    void UnifyChunksBorders();
    // The quad of a decal on the terrain plane: the centre's and size's first components run along
    // world Z and their second along X; texture coordinates from (-1, -1) to (1, 1).
    bool ComputeSplatVertices(const Vector2& centre, const Vector2& size, float unused,
                              Array<GFXVertexV1N1T2>& vertices) const;

private:
    // Every operation that changes chunk geometry, the chunk list or the box first waits here
    // until the particle updater thread, which reads heights without a lock, has finished what it
    // holds; the main thread hands it nothing meanwhile.
    static void WaitForConcurrentReaders();
    // Sets one field of a record found by index; nothing without the record.
    template <typename Record, typename Value>
    static void SetField(Record* record, Value Record::*field, const Value& value) {
        if (record) record->*field = value;
    }
    // Appends a default record; false (index 0xFFFFFFFF) when the list cannot grow.
    template <typename T, u8 Category>
    static bool AddRecord(Array<T, Category>& list, u32& index) {
        index = list.AddEmpty(1, true);
        return index != kInvalidIndex;
    }
    // Exchanges two records of a list in place; the lists' elements are relocatable bytewise.
    template <typename T, u8 Category>
    static void SwapRecords(Array<T, Category>& list, u32 a, u32 b) {
        alignas(T) unsigned char held[sizeof(T)];
        std::memcpy(held, static_cast<void*>(&list[a]), sizeof(T));
        std::memcpy(static_cast<void*>(&list[a]), static_cast<void*>(&list[b]), sizeof(T));
        std::memcpy(static_cast<void*>(&list[b]), held, sizeof(T));
    }
    // The record at index, null when out of range.
    template <typename T, u8 Category>
    static T* FindRecord(Array<T, Category>& list, u32 index) {
        return index < list.GetCount() ? &list[index] : nullptr;
    }
    TerrainMaterialLayer* FindMaterialLayer(u32 index) { return FindRecord(aMaterialLayers, index); }
    TerrainVegetationLayer* FindVegetationLayer(u32 index) { return FindRecord(aVegetationLayers, index); }
    TerrainRoadLayer* FindRoadLayer(u32 index) { return FindRecord(aRoadLayers, index); }
    GeometryModifier* FindGeometryModifier(u32 index) { return FindRecord(aGeometryModifiers, index); }
    Curve3* FindRoadCurve(u32 layer, u32 curve) {
        TerrainRoadLayer* roads = FindRoadLayer(layer);
        return roads ? FindRecord(roads->aCurves, curve) : nullptr;
    }
    // The twin vertices of a border, unified.
    static void UnifyVertices(TerrainGeometryMap& a, u8 ax, u8 ay, TerrainGeometryMap& b, u8 bx, u8 by);
    // The chunk north (+X) and east (+Z) steps away in the grid, each -1, 0 or 1.
    bool GetAdjacentChunk(u32 index, int north, int east, u32& adjacent) const;
    Vector3 GetChunkPosition(u32 index) const;
    TerrainChunk* FindChunk(u32 index) { return FindRecord(aChunks, index); }
    // One of the chunk's modified marks (TerrainChunk::Flags), with what setting it implies.
    void SetChunkModifiedFlagAt(u32 index, u32 flag, bool modified);
    // The vegetation instances of one chunk-layer entry for the viewer at p inside frustum.
    void AddVegetationInstances(const SortedChunk& sorted, u32 entry, const Vector3& p, const Frustum& frustum);
    // Whether the chunk's sector is hidden from sector s by the sector's visibility set.
    bool IsChunkHiddenFromSector(const TerrainChunk& chunk, u32 sector) const;
    // Section helpers: each opens its section (false when it cannot), handles it and closes it.
    bool LoadChunks(File& file, u8 version);
    bool LoadGeometryModifiers(File& file, u8 version);
    bool LoadTerrainMaterialLayers(File& file, u8 version);
    bool LoadTerrainVegetationLayers(File& file, u8 version);
    bool LoadTerrainRoadLayers(File& file, u8 version);
    bool LoadChunkTree(File& file, u8 version);
    bool SaveChunks(File& file);
    bool SaveGeometryModifiers(File& file);
    bool SaveTerrainMaterialLayers(File& file);
    bool SaveTerrainVegetationLayers(File& file);
    bool SaveTerrainRoadLayers(File& file);
    bool SaveChunkTree(File& file);

    Array<TerrainChunk, Memory::kCategoryTerrain> aChunks;
    Array<GeometryModifier, Memory::kCategoryTerrain> aGeometryModifiers;
    Array<TerrainVegetationLayer, Memory::kCategoryTerrain> aVegetationLayers;
    Array<TerrainRoadLayer, Memory::kCategoryTerrain> aRoadLayers;
    Array<TerrainMaterialLayer, Memory::kCategoryTerrain> aMaterialLayers;
    GFXColor oMaterialEmissive;
    GFXColor oMaterialAmbient;
    GFXColor oMaterialDiffuse;
    GFXColor oMaterialSpecular;
    Box oBoundingBox;
    u16 iGridWidth;
    u16 iGridDepth;
    u8 iChunkSize;
    u8 iTextureFilteringMode;
    u8 bPerPixelLighting;
    u16 iChunkAlbedoMapSize;
    u16 iChunkNormalMapSize;
    u16 iChunkLightMapSize;
    u32 iFlags;
    float fNodeScreenSizeThreshold;
    Scene* pScene;
    TerrainChunkTree oChunkTree;
    String sDatasURL;
    // The frame's vegetation pass; kept between frames.
    Array<SortedChunk, Memory::kCategoryTerrain> aSortedChunks;
};

}  // namespace EngineCore
}  // namespace Velmora
