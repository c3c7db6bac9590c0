// One square chunk of a terrain: its scene object, box and height field, the names of its baked
// maps, and per vegetation layer the instances placed on it, kept sorted back to front for the
// viewer; with the record the terrain section stores it in.
#pragma once

#include "EngineCore/HighLevel/Terrain/TerrainGeometryMap.h"
#include "EngineCore/LowLevel/Core/Containers/Array.h"
#include "EngineCore/LowLevel/Core/Containers/IntegerHashTable.h"
#include "EngineCore/LowLevel/Core/Math/Box.h"
#include "EngineCore/LowLevel/Core/Math/GFXColor.h"
#include "EngineCore/LowLevel/Core/Math/Vector.h"
#include "EngineCore/LowLevel/Core/Memory/Memory.h"
#include "EngineCore/LowLevel/Core/Strings/String.h"

namespace Velmora {
namespace EngineCore {

class File;
class GFXMesh;
class Object;
class RecordReader;

class TerrainChunk {
public:
    // Editor marks of what changed; a loaded chunk has them cleared. Other bits pass through.
    enum Flags : u32 {
        kFlagGeometryModified = 0x02,
        kFlagAlbedoMapModified = 0x04,
        kFlagNormalMapModified = 0x08,
        kFlagLightMapModified = 0x10,
        kFlagsModified = 0x1E
    };

    // One placed vegetation instance: its position relative to the chunk object, its three axes
    // times 127, and its colour whose alpha byte holds the size factor times 255.
    struct EntityAnchor {
        Vector3 position;
        s8 axisX[3];
        s8 axisY[3];
        s8 axisZ[3];
        GFXColor color;
        // Squared distance from the last sort's view point; not stored.
        float sortKey;
    };
    typedef Array<EntityAnchor, Memory::kCategoryTerrain> AnchorArray;

    struct VegetationInfos {
        Vector3 lastViewPoint;
        AnchorArray anchors;
    };
    // Only the key of a material entry matters.
    struct MaterialInfos {};

    typedef IntegerHashTable<VegetationInfos, Memory::kCategoryTerrain> VegetationTable;
    typedef IntegerHashTable<MaterialInfos, Memory::kCategoryTerrain> MaterialTable;

    // The box is left for the owner to set.
    TerrainChunk() : iFlags(0), pObject(nullptr) {}
    ~TerrainChunk();
    TerrainChunk(const TerrainChunk&) = delete;
    TerrainChunk& operator=(const TerrainChunk&) = delete;

    // Takes over one reference on the object (the previous one is released).
    void SetObject(Object* object);
    Object* GetObject() const { return pObject; }
    void SetBoundingBox(const Box& box) { oBoundingBox = box; }
    const Box& GetBoundingBox() const { return oBoundingBox; }
    TerrainGeometryMap& GetGeometryMap() { return oGeometryMap; }
    const TerrainGeometryMap& GetGeometryMap() const { return oGeometryMap; }
    u32 GetFlags() const { return iFlags; }
    void SetFlags(u32 flags) { iFlags = flags; }

    void SetAlbedoTextureName(const String& name) { sAlbedoTextureName = name; }
    void SetNormalTextureName(const String& name) { sNormalTextureName = name; }
    void SetLightTextureName(const String& name) { sLightTextureName = name; }
    const String& GetAlbedoTextureName() const { return sAlbedoTextureName; }
    const String& GetNormalTextureName() const { return sNormalTextureName; }
    const String& GetLightTextureName() const { return sLightTextureName; }

    void SetGeometryModified(bool modified) { SetFlag(kFlagGeometryModified, modified); }
    void SetAlbedoMapModified(bool modified) { SetFlag(kFlagAlbedoMapModified, modified); }
    void SetNormalMapModified(bool modified) { SetFlag(kFlagNormalMapModified, modified); }
    void SetLightMapModified(bool modified) { SetFlag(kFlagLightMapModified, modified); }

    VegetationTable& GetVegetationInfos() { return oVegetationInfos; }
    const VegetationTable& GetVegetationInfos() const { return oVegetationInfos; }
    MaterialTable& GetMaterialInfos() { return oMaterialInfos; }
    const MaterialTable& GetMaterialInfos() const { return oMaterialInfos; }

    // Gives the object's shape a mesh instance of the mesh, with a temporary material that casts
    // and receives dynamic shadows on its first subset. Nothing more when the instance cannot be
    // made.
    void SetMesh(GFXMesh* mesh);

    // Re-sorts the anchors of the vegetation entry at position entry of the table (not a layer
    // index) farthest first from the view point, unless the viewer has barely moved since the last
    // sort: within 0.01 units near the chunk; far from it, within the 0.9 cone of directions and
    // not farther than the chunk's diagonal. A view point at the origin always sorts.
    void UpdateVegetationLayer(const Vector3& viewPoint, u32 entry);
    // -1 when b's key is smaller than a's, 1 when a's is smaller, else 0: farthest first.
    static int VegetationAnchorSortFunc(const EntityAnchor& a, const EntityAnchor& b);

    // The record, as the terrain section of the given version holds it. The object must exist;
    // its translation is the position read. A short record leaves the rest at its defaults; a
    // vegetation entry repeated in the record is read and dropped. True.
    bool Load(File& file, u8 sectionVersion);
    // The newest form of the record. True.
    bool Save(File& file);
    // Flags, position (when both chunks have objects), box, geometry map (without its relaxed
    // coordinates), names and vegetation anchors; the material table stays as it is. True.
    bool Copy(const TerrainChunk& other);

private:
    void SetFlag(u32 bit, bool set) { iFlags = set ? (iFlags | bit) : (iFlags & ~bit); }
    // Reads one vegetation entry's anchors into anchors, or past them when anchors is null.
    static void LoadAnchors(RecordReader& reader, u8 sectionVersion, AnchorArray* anchors);

    u32 iFlags;
    Box oBoundingBox;
    Object* pObject;
    TerrainGeometryMap oGeometryMap;
    String sAlbedoTextureName;
    String sNormalTextureName;
    String sLightTextureName;
    VegetationTable oVegetationInfos;
    MaterialTable oMaterialInfos;
};

}  // namespace EngineCore
}  // namespace Velmora
