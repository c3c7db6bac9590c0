// Terrain chunk record: flags, position, box, geometry map, map names and the vegetation anchors,
// with the light map name from section version 18 and the size byte before the colour up to 29.
#include "EngineCore/HighLevel/Object/Object.h"
#include "EngineCore/HighLevel/Terrain/TerrainChunk.h"
#include "EngineCore/HighLevel/Terrain/TerrainRecordReserve.h"
#include "EngineCore/Kernel/Kernel.h"
#include "EngineCore/LowLevel/Core/Files/File.h"
#include "EngineCore/LowLevel/Core/Files/RecordReader.h"

namespace Velmora {
namespace EngineCore {

namespace {
constexpr u8 kChunkLightMapNameVersion = 18;
constexpr u8 kChunkAnchorColorOnlyVersion = 30;
// Position, nine axis bytes and the colour; older records have the size byte too.
constexpr u32 kChunkAnchorBytes = 12 + 9 + 4;

bool ReadAxis(RecordReader& reader, s8 (&axis)[3]) {
    for (s8& component : axis) {
        u8 byte = 0;
        if (!reader.Read(byte)) return false;
        component = static_cast<s8>(byte);
    }
    return true;
}
}  // namespace

void TerrainChunk::LoadAnchors(RecordReader& reader, u8 sectionVersion, AnchorArray* anchors) {
    u32 count = 0;
    if (!reader.Read(count)) return;
    const bool withSize = sectionVersion < kChunkAnchorColorOnlyVersion;
    const u32 anchorBytes = kChunkAnchorBytes + (withSize ? 1 : 0);
    if (anchors) ReserveRecordElements(*anchors, count, reader.GetBytesLeft(), anchorBytes);
    for (u32 i = 0; i < count; ++i) {
        EntityAnchor anchor = {};
        u8 size = 0;
        u32 color = 0;
        if (!reader.Read(anchor.position) || !ReadAxis(reader, anchor.axisX) || !ReadAxis(reader, anchor.axisY) ||
            !ReadAxis(reader, anchor.axisZ) || (withSize && !reader.Read(size)) || !reader.Read(color))
            return;
        anchor.color = GFXColor(withSize ? (color & 0xFFFFFF00u) | size : color);
        if (anchors) anchors->Add(anchor);
    }
}

bool TerrainChunk::Load(File& file, u8 sectionVersion) {
    RecordReader reader(file);
    Vector3 position(0.0f, 0.0f, 0.0f);
    reader.Read(iFlags);
    if (reader.Read(position) && pObject) pObject->GetTransform().SetTranslation(position, kGlobalSpace);
    reader.Read(oBoundingBox.min);
    reader.Read(oBoundingBox.max);
    iFlags &= ~u32(kFlagsModified);
    if (reader.IsShort()) return true;

    oGeometryMap.Load(file);
    reader.Read(sAlbedoTextureName);
    reader.Read(sNormalTextureName);
    if (sectionVersion >= kChunkLightMapNameVersion) reader.Read(sLightTextureName);

    u32 entries = 0;
    reader.Read(entries);
    u32 previous = 0;
    for (u32 e = 0; e < entries && !reader.IsShort(); ++e) {
        u32 layer = 0;
        if (!reader.Read(layer)) break;
        u32 index = 0;
        // Layers are written in ascending order: a layer not above the one before (a repeated one
        // too) has its anchors read and dropped, as has one that cannot be stored.
        const bool ascending = e == 0 || layer > previous;
        if (ascending) previous = layer;
        const bool added =
            ascending && oVegetationInfos.AddEmpty(layer) && oVegetationInfos.SearchIndex(layer, index);
        LoadAnchors(reader, sectionVersion, added ? &oVegetationInfos.GetValueAt(index).anchors : nullptr);
    }
    return true;
}

bool TerrainChunk::Save(File& file) {
    Kernel::GetInstance()->RefreshEditorUI();
    const Vector3 position = pObject ? pObject->GetTransform().ComputeGlobalTranslation() : Vector3(0.0f, 0.0f, 0.0f);
    file << iFlags << position << oBoundingBox.min << oBoundingBox.max;
    oGeometryMap.Save(file);
    file << sAlbedoTextureName << sNormalTextureName << sLightTextureName;
    file << oVegetationInfos.GetCount();
    for (u32 e = 0; e < oVegetationInfos.GetCount(); ++e) {
        const AnchorArray& anchors = oVegetationInfos.GetValueAt(e).anchors;
        file << oVegetationInfos.GetKeyAt(e) << anchors.GetCount();
        for (const EntityAnchor& anchor : anchors) {
            file << anchor.position;
            for (const s8 component : anchor.axisX) file << component;
            for (const s8 component : anchor.axisY) file << component;
            for (const s8 component : anchor.axisZ) file << component;
            file << anchor.color;
        }
    }
    return true;
}

}  // namespace EngineCore
}  // namespace Velmora
