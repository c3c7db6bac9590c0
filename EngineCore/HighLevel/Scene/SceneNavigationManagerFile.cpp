// The navigation grid's section of the scene file (versions 0 to 6) and its copy. Stored links,
// lookup entries and clusters are checked against the node count, and what cannot be trusted is
// rebuilt; counts never reserve more than the section's bytes can hold.
#include <cmath>

#include "EngineCore/HighLevel/Scene/SceneNavigationManager.h"
#include "EngineCore/LowLevel/Core/Files/RecordReader.h"

namespace Velmora {
namespace EngineCore {

namespace {

// Bytes of one stored node: flags, position, four links, four more from version 4 and the
// cluster from version 6.
u32 NodeRecordSize(u8 version) { return 2 + 12 + 16 + (version >= 4 ? 16 : 0) + (version >= 6 ? 4 : 0); }

// At most as many entries as the bytes left can hold.
u32 ReservableCount(RecordReader& reader, u32 count, u32 entrySize) {
    // Dividing the bytes left bounds what a damaged count can reserve: with 500 bytes left and
    // version 6 nodes of 50 bytes, a count of 1,000,000 reserves 10. The read loops still run to
    // the stored count and stop at the first failed read.
    const u32 fits = reader.GetBytesLeft() / entrySize;
    return count < fits ? count : fits;
}

}  // namespace

// Reads in the order Save writes: version, spacing, nodes, lookup table, clusters. The nodes must
// come first because both tables are checked against their count.
bool SceneNavigationManager::Load(File& file) {
    RecordReader reader(file);
    u8 version = 0;
    reader.Read(version);
    if (version > kSectionVersion) version = kSectionVersion;
    if (version >= 3) {
        float precision = 1.0f;
        reader.Read(precision);
        // A zero or NaN spacing would give Remesh a tolerance under which IsNear matches nothing,
        // so such a value becomes 1. Files before version 3 store no spacing and leave the current
        // one in place.
        fPrecision = std::isfinite(precision) && precision > 0.0f ? precision : 1.0f;
    }
    LoadNodes(reader, version);
    aLookupTable.RemoveAll();
    aClusterTable.RemoveAll();
    const bool lookupRead = version >= 2 && LoadLookupTable(reader);
    // Up to version 5 no clusters are stored. Remesh sorts the nodes, discards the stored links
    // and rebuilds both tables, so the lookup entries just read are replaced as well.
    if (version <= 5) {
        Remesh();
        return true;
    }
    const bool clustersRead = LoadClusterTable(reader);
    // FindPath tests links against kNoNode only, so a stored link past the last node, such as 100
    // in a grid of 100 nodes, has to be emptied before any search.
    CheckIntegrity(true);
    if (!lookupRead || !IsLookupTableValid()) BuildLookupTable();
    if (!clustersRead) BuildClusterTable();
    return true;
}

void SceneNavigationManager::LoadNodes(RecordReader& reader, u8 version) {
    aNodes.RemoveAll();
    u32 count = 0;
    if (!reader.Read(count)) return;
    const u32 reserve = ReservableCount(reader, count, NodeRecordSize(version));
    if (reserve > 0) aNodes.Grow(reserve);
    for (u32 i = 0; i < count; ++i) {
        Node node = Node();
        node.iCluster = kNoCluster;
        // Files before version 4 hold no diagonal links. Those slots must read as empty, since a
        // zero would be a link to node 0.
        for (u32& link : node.aLinks) link = kNoNode;
        bool read = reader.Read(node.iFlags) && reader.Read(node.vPosition);
        for (u32 slot = 0; slot < 4; ++slot) read = read && reader.Read(node.aLinks[slot]);
        if (version >= 4) {
            for (u32 slot = 4; slot < kLinkCount; ++slot) read = read && reader.Read(node.aLinks[slot]);
        }
        if (version >= 6) read = read && reader.Read(node.iCluster);
        // A node cut short is not added. The whole nodes before it stay, and links from them to
        // nodes that never arrived are emptied later.
        if (!read) return;
        // Save writes the flags as they stand, so a node occupied or disabled at that moment would
        // otherwise come back closed to FindPath.
        node.iFlags &= ~(kNodeInUse | kNodeDisabled);
        aNodes.Add(node);
    }
}

// Only reads the entries; their ranges are judged by IsLookupTableValid. A failed read may leave
// some entries behind, which BuildLookupTable removes before it rebuilds.
bool SceneNavigationManager::LoadLookupTable(RecordReader& reader) {
    u32 count = 0;
    if (!reader.Read(count)) return false;
    const u32 reserve = ReservableCount(reader, count, 12);
    if (reserve > 0) aLookupTable.Grow(reserve);
    for (u32 i = 0; i < count; ++i) {
        NodeLookupInfo info{0.0f, 0, 0};
        if (!reader.Read(info.fX) || !reader.Read(info.iFirstNode) || !reader.Read(info.iNodeCount)) return false;
        aLookupTable.Add(info);
    }
    return true;
}

bool SceneNavigationManager::LoadClusterTable(RecordReader& reader) {
    const u32 nodeCount = aNodes.GetCount();
    u32 count = 0;
    if (!reader.Read(count)) return false;
    const u32 reserve = ReservableCount(reader, count, 4);
    if (reserve > 0) aClusterTable.Grow(reserve);
    bool trusted = true;
    for (u32 c = 0; c < count; ++c) {
        u32 size = 0;
        if (!reader.Read(size)) return false;
        if (aClusterTable.AddEmpty(1, true) == 0xFFFFFFFFu) return false;
        Array<u32, Memory::kCategoryNavigation>& list = aClusterTable[c].aNodes;
        const u32 listReserve = ReservableCount(reader, size, 4);
        if (listReserve > 0) list.Grow(listReserve);
        for (u32 k = 0; k < size; ++k) {
            u32 index = 0;
            if (!reader.Read(index)) return false;
            if (index >= nodeCount) {
                // The bad index is dropped and reading goes on, but the false result makes Load
                // rebuild all clusters from the links.
                trusted = false;
                continue;
            }
            list.Add(index);
        }
    }
    // A node whose cluster names none of the table has none.
    for (Node& node : aNodes) {
        if (node.iCluster >= aClusterTable.GetCount()) node.iCluster = kNoCluster;
    }
    return trusted;
}

bool SceneNavigationManager::IsLookupTableValid() const {
    const u32 count = aNodes.GetCount();
    for (const NodeLookupInfo& info : aLookupTable) {
        // Subtracting avoids overflow: with 100 nodes, a first node of 90 and a count of
        // 4294967295, the sum would wrap to 89 and pass. The first test keeps the subtraction
        // itself from wrapping.
        if (info.iFirstNode >= count || info.iNodeCount > count - info.iFirstNode) return false;
    }
    return true;
}

bool SceneNavigationManager::Save(File& file) {
    // The current layout is written whatever version was loaded. The order and width of the fields
    // must match what Load reads.
    file << kSectionVersion << fPrecision << aNodes.GetCount();
    for (const Node& node : aNodes) {
        file << node.iFlags << node.vPosition;
        for (u32 link : node.aLinks) file << link;
        file << node.iCluster;
    }
    file << aLookupTable.GetCount();
    for (const NodeLookupInfo& info : aLookupTable) file << info.fX << info.iFirstNode << info.iNodeCount;
    file << aClusterTable.GetCount();
    for (const NodeClusterInfo& cluster : aClusterTable) {
        file << cluster.aNodes.GetCount();
        for (u32 index : cluster.aNodes) file << index;
    }
    return true;
}

void SceneNavigationManager::Copy(const SceneNavigationManager* other) {
    if (!other || other == this) return;
    // Links, lookup entries and cluster lists name nodes by index, so the tables fit the copied
    // nodes without a rebuild.
    aNodes.Copy(other->aNodes);
    aLookupTable.Copy(other->aLookupTable);
    aClusterTable.Copy(other->aClusterTable);
    fPrecision = other->fPrecision;
}

}  // namespace EngineCore
}  // namespace Velmora
