// Terrain chunk tree: node textures. The roots' come straight from the resource factory, the
// others' one file at a time, downloaded into the local cache or preloaded by the file manager;
// files of the same pack CRC share one texture, the latest 92 stay alive in a cache, and a drawn
// node borrows an ancestor's textures until its own arrive.
#include <cmath>

#include "EngineCore/HighLevel/Graphics/Textures/GFXTexture.h"
#include "EngineCore/HighLevel/Terrain/Terrain.h"
#include "EngineCore/HighLevel/Terrain/TerrainChunkTree.h"
#include "EngineCore/Kernel/Kernel.h"
#include "EngineCore/Kernel/ResourceFactory.h"
#include "EngineCore/LowLevel/Core/Files/File.h"
#include "EngineCore/LowLevel/Core/Files/FileManager.h"

namespace Velmora {
namespace EngineCore {

namespace {
// Map names are kept without it; it is appended when a file path or cache file name is built.
const char* const kTextureExtension = ".dds";
// Used both in local paths and in download addresses, so the two must share this folder layout.
const char* const kResourceRootFolder = "Resources/";

// Appends a relative path to an address: letters, digits, "-._~" and the '/' between folders stay,
// every other byte (spaces, brackets, '+', '%', the bytes of non-ASCII letters) becomes "%XX".
void AppendEscapedPath(String& address, const String& path) {
    static const char kHexDigits[] = "0123456789ABCDEF";
    const char* text = path.GetText();
    for (u32 i = 0; i < path.GetCharCount(); ++i) {
        // Unsigned, so that bytes above 127 give hex digit indices from 0 to 15 and not negative
        // ones.
        const unsigned char c = static_cast<unsigned char>(text[i]);
        const bool plain = (c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z') || (c >= '0' && c <= '9') || c == '-' ||
                           c == '.' || c == '_' || c == '~' || c == '/';
        if (plain) {
            address += static_cast<char>(c);
            continue;
        }
        // A space, byte 0x20, becomes "%20", and a byte 0xC3 becomes "%C3". The array has no
        // terminator, hence the explicit length of 3 in the append.
        const char escape[3] = {'%', kHexDigits[c >> 4], kHexDigits[c & 15]};
        address.AddData(3, escape);
    }
}

// The texture of the factory's resource, or null (also for a resource of another type).
GFXTexture* GetTexture(const String& name, const String& dataProfile) {
    ResourceFactory* factory = Kernel::GetInstance()->GetResourceFactory();
    Resource* resource = factory ? factory->GetResource(Resource::kTypeTexture, name, dataProfile, false) : nullptr;
    // The cast below relies on this type test. The reference received is given back before the
    // resource is refused.
    if (resource && resource->GetType() != Resource::kTypeTexture) {
        resource->Release();
        return nullptr;
    }
    return static_cast<GFXTexture*>(resource);
}
}  // namespace

// The caller's reference to the texture passes to the node. The CRC table only counts a user, and
// the cache adds a reference of its own.
void TerrainChunkTree::TakeNodeTexture(Node& node, u32 map, GFXTexture* texture, u32 crc) {
    node.aTextures[map] = texture;
    node.aTextureCRCs[map] = crc;
    RememberTextureWithCrc32(crc, texture);
    AddTextureToLRUCache(texture);
}

// Picks one of three ways to load: by the factory for a root, by download if the terrain has a
// data address, by preloading otherwise. True means a texture arrived in this call; false covers
// waiting, failure and nothing to do alike, so the failed flags tell these apart.
bool TerrainChunkTree::LoadNodeTextures(u32 node) {
    Node& n = *aNodes[node];
    // A name the resource factory would refuse (one that could leave the pack's folders) marks its
    // map failed before any file, cache or address is touched.
    for (u32 m = 0; m < kMapCount; ++m)
        if (n.IsMapMissing(m) && !ResourceFactory::CheckFileName(n.GetMapName(m))) n.iFlags |= MapFailedFlag(m);
    if (n.iParent == kNone) return LoadRootTextures(n);
    if (pTerrain && !pTerrain->GetDatasURL().IsEmpty()) return DownloadNodeTexture(n);
    return PreloadNodeTexture(n);
}

// Tries all missing maps in one call, without the one-file slots that the other two ways use.
// These textures are not entered in the CRC table.
bool TerrainChunkTree::LoadRootTextures(Node& node) {
    bool loaded = false;
    for (u32 m = 0; m < kMapCount; ++m) {
        if (!node.IsMapMissing(m) || (node.iFlags & MapFailedFlag(m))) continue;
        String name = Kernel::GetInstance()->GetPackName();
        name += node.GetMapName(m);
        GFXTexture* texture = GetTexture(name, String());
        if (!texture) {
            // Without this mark the same missing resource would be asked for on the next call
            // again.
            node.iFlags |= MapFailedFlag(m);
            continue;
        }
        node.aTextures[m] = texture;
        AddTextureToLRUCache(texture);
        loaded = true;
    }
    return loaded;
}

// Meant to be called repeatedly. sPendingDownload is one slot for the whole tree, holding the file
// now being fetched; maps with other files pass until it is empty. A status below 0 means the file
// is not there, below 1 that it is not complete yet.
bool TerrainChunkTree::DownloadNodeTexture(Node& node) {
    Kernel* kernel = Kernel::GetInstance();
    for (u32 m = 0; m < kMapCount; ++m) {
        if (!node.IsMapMissing(m) || (node.iFlags & MapFailedFlag(m))) continue;
        String file = node.GetMapName(m);
        file += kTextureExtension;
        if (sPendingDownload.IsEmpty()) {
            // The slot is claimed before the status is known. If the file is already complete,
            // control falls through and frees it again below.
            sPendingDownload = file;
            const float status = kernel->GetCacheFileStatus(file);
            if (status < 0.0f) {
                // The address is the data URL, the resource folder, the texture folder and the
                // file. Only the file part is escaped, as the rest is already in address form.
                String address = pTerrain->GetDatasURL();
                address += kResourceRootFolder;
                address += ResourceFactory::GetResourceTypeFolder(Resource::kTypeTexture);
                AppendEscapedPath(address, file);
                kernel->AddCacheFile(file, address, String(), false);
                continue;
            }
            if (status < 1.0f) continue;
        } else if (sPendingDownload == file) {
            const float status = kernel->GetCacheFileStatus(file);
            // This file was requested earlier, so a negative status now means the download failed.
            // Emptying the slot lets the next map start within the same loop.
            if (status < 0.0f) {
                sPendingDownload.Empty();
                node.iFlags |= MapFailedFlag(m);
                continue;
            }
            if (status < 1.0f) continue;
        } else {
            // Another file holds the slot; this map waits for a later call.
            continue;
        }
        // Freed before the texture is created, so that a file that fails to load does not block
        // the downloads after it.
        sPendingDownload.Empty();
        GFXTexture* texture = GetTexture(node.GetMapName(m), String());
        if (!texture) {
            node.iFlags |= MapFailedFlag(m);
            continue;
        }
        node.aTextures[m] = texture;
        AddTextureToLRUCache(texture);
        // At most one texture is taken per call, which spreads the loading over several calls.
        return true;
    }
    return false;
}

// Goes through the maps until one gets its texture. While a preload is pending, maps of any other
// name are passed over.
bool TerrainChunkTree::PreloadNodeTexture(Node& node) {
    for (u32 m = 0; m < kMapCount; ++m) {
        if (!node.IsMapMissing(m) || (node.iFlags & MapFailedFlag(m))) continue;
        if (!sPendingPreloadName.IsEmpty() && sPendingPreloadName != node.GetMapName(m)) continue;
        // PreloadNodeMap builds its paths from the current pack name, so the scene pack is pushed
        // around the call and popped before the result is looked at, which keeps the stack
        // balanced on both outcomes.
        Kernel::GetInstance()->PushPackName(sScenePackPrefix);
        const bool loaded = PreloadNodeMap(node, m);
        Kernel::GetInstance()->PopPackName();
        if (loaded) return true;
    }
    return false;
}

// Tries the cheapest source first: a texture with the same file CRC, then a resource already
// loaded, then the file manager's preloaded file. If none has it, a preload is started and a later
// call picks up the result. True means the node now has its texture.
bool TerrainChunkTree::PreloadNodeMap(Node& node, u32 map) {
    Kernel* kernel = Kernel::GetInstance();
    const String& mapName = node.GetMapName(map);
    String path = kernel->GetWorkPath();
    path += kernel->GetPackName();
    path += kResourceRootFolder;
    path += ResourceFactory::GetResourceTypeFolder(Resource::kTypeTexture);
    path += mapName;
    if (!sDataProfileName.IsEmpty()) {
        path += '@';
        path += sDataProfileName;
    }
    path += kTextureExtension;
    const u32 crc = File::GetCRC(path);

    if (GFXTexture* shared = SearchForTextureWithSameCrc32(crc)) {
        // Each node using a shared texture holds its own reference, so one node's unload leaves it
        // alive for the others. Counting the user in the CRC table keeps the entry for as long.
        shared->AddRef();
        node.aTextures[map] = shared;
        node.aTextureCRCs[map] = crc;
        RememberTextureWithCrc32(crc, shared);
        ClearPendingPreload();
        return true;
    }
    String resourceName = kernel->GetPackName();
    resourceName += mapName;
    ResourceFactory* factory = kernel->GetResourceFactory();
    if (factory && factory->IsResourceLoaded(Resource::kTypeTexture, resourceName, sDataProfileName)) {
        if (GFXTexture* texture = GetTexture(resourceName, sDataProfileName)) {
            TakeNodeTexture(node, map, texture, crc);
            ClearPendingPreload();
            return true;
        }
    }
    FileManager* files = kernel->GetFileManager();
    // A rejected file will not arrive, so the map is marked failed and the slot freed for others.
    if (!files || files->IsFileRejected(path)) {
        node.iFlags = (node.iFlags | MapFailedFlag(map)) & ~MapPreloadFlag(map);
        ClearPendingPreload();
        return false;
    }
    // The slot stays taken, and this map asks again on the next call.
    if (files->IsFilePreloading(path)) return false;
    if (files->IsFilePreloaded(path)) {
        node.iFlags &= ~MapPreloadFlag(map);
        // Cleared before the texture is created, so the slot is free whether that works or not.
        ClearPendingPreload();
        GFXTexture* texture = GetTexture(resourceName, String());
        if (!texture) {
            node.iFlags |= MapFailedFlag(map);
            return false;
        }
        TakeNodeTexture(node, map, texture, crc);
        return true;
    }
    if (files->PreloadFile(path)) {
        // Name and path are kept together: the name decides which map may go on, the path is what
        // WithdrawPendingPreload needs.
        sPendingPreloadName = mapName;
        sPendingPreloadPath = path;
        node.iFlags |= MapPreloadFlag(map);
    } else {
        node.iFlags = (node.iFlags | MapFailedFlag(map)) & ~MapPreloadFlag(map);
        ClearPendingPreload();
    }
    return false;
}

void TerrainChunkTree::ClearPendingPreload() {
    sPendingPreloadName.Empty();
    sPendingPreloadPath.Empty();
}

void TerrainChunkTree::WithdrawPendingPreload() {
    if (FileManager* files = Kernel::GetInstance()->GetFileManager()) {
        // The file may still be loading or may already be loaded, so it is removed from both
        // lists.
        files->RemovePreloadingFile(sPendingPreloadPath);
        files->RemovePreloadedFile(sPendingPreloadPath);
    }
    ClearPendingPreload();
}

// Walks from the node towards the root and borrows from the first node that has all its maps.
// Returns the last incomplete node passed on the way, the one nearest the root, or kNone if there
// was none. When no complete node is found, the entry's textures are left as they were.
s32 TerrainChunkTree::ChooseBestTexturesAndUVsForActiveNode(u32 entry) {
    ActiveNode& active = aActiveNodes[entry];
    const Box& box = aNodes[active.iNode]->oBoundingBox;
    s32 result = kNone;
    for (s32 i = s32(active.iNode); i != kNone; i = aNodes[u32(i)]->iParent) {
        // A skipped node neither lends its textures nor is returned as incomplete.
        if (IsNodeTextureSkipped(u32(i))) continue;
        const Node& ancestor = *aNodes[u32(i)];
        if (ancestor.HasMissingMap()) {
            result = i;
            continue;
        }
        // Borrowed without AddRef, so the pointers are good only while the lending node keeps its
        // textures.
        for (u32 m = 0; m < kMapCount; ++m) active.aTextures[m] = ancestor.aTextures[m];
        const Box& outer = ancestor.oBoundingBox;
        const float extentZ = std::fabs(outer.max.z - outer.min.z), extentX = std::fabs(outer.max.x - outer.min.x);
        if (extentZ > 0.0f && extentX > 0.0f) {
            // U runs along z and V along x, as in the texture coordinates WriteNodeMesh writes.
            // For an ancestor from 0 to 256 on both axes and a node covering z 64 to 128 and x 128
            // to 192, the offset is (0.25, 0.5) and the scale (0.25, 0.25).
            active.vUVOffset = Vector2((box.min.z - outer.min.z) / extentZ, (box.min.x - outer.min.x) / extentX);
            active.vUVScale =
                Vector2(std::fabs(box.max.z - box.min.z) / extentZ, std::fabs(box.max.x - box.min.x) / extentX);
        }
        return result;
    }
    return result;
}

// Withdraws a preload waiting under this map's name even if the node has no texture yet. It goes
// by the current name, so callers that rename a map must unload first.
void TerrainChunkTree::UnloadNodeTexture(u32 node, u32 map) {
    Node& n = *aNodes[node];
    // Without the first test, an unnamed map would match the empty name of an idle slot.
    if (!n.GetMapName(map).IsEmpty() && n.GetMapName(map) == sPendingPreloadName) WithdrawPendingPreload();
    if (!n.aTextures[map]) return;
    // The table entry goes before the reference does, as the table holds a plain pointer that must
    // not outlive the texture.
    ForgetTextureWithCrc32(n.aTextureCRCs[map]);
    n.aTextureCRCs[map] = 0;
    n.aTextures[map]->Release();
    n.aTextures[map] = nullptr;
}

// A CRC of 0 stands for no file and never matches. The texture is returned without a reference
// added.
GFXTexture* TerrainChunkTree::SearchForTextureWithSameCrc32(u32 crc) const {
    u32 index = 0;
    if (crc == 0 || !oCRCTextures.SearchIndex(crc, index)) return nullptr;
    return oCRCTextures.GetValueAt(index).pTexture;
}

// Counts the nodes using a file; the texture of the first user stays in the entry and later ones
// only raise the count. No reference is taken, so each call must be matched by
// ForgetTextureWithCrc32 before the node's Release.
void TerrainChunkTree::RememberTextureWithCrc32(u32 crc, GFXTexture* texture) {
    if (crc == 0) return;
    u32 index = 0;
    if (oCRCTextures.SearchIndex(crc, index))
        ++oCRCTextures.GetValueAt(index).iUserCount;
    else
        oCRCTextures.Add(crc, TextureInfo{texture, 1});
}

void TerrainChunkTree::ForgetTextureWithCrc32(u32 crc) {
    u32 index = 0;
    if (crc == 0 || !oCRCTextures.SearchIndex(crc, index)) return;
    // With two users, the first call leaves the count at 1 and the second removes the entry.
    if (--oCRCTextures.GetValueAt(index).iUserCount == 0) oCRCTextures.RemoveAt(index);
}

// Keeps recent textures alive after their nodes let go. A texture already in the cache is neither
// added again nor moved, so entries leave in order of insertion.
void TerrainChunkTree::AddTextureToLRUCache(GFXTexture* texture) {
    if (!texture) return;
    for (u32 i = 0; i < oTextureCache.GetCount(); ++i)
        if (*oTextureCache.ItemAt(i) == texture) return;
    if (oTextureCache.IsFull() && !oTextureCache.IsEmpty()) {
        (*oTextureCache.ItemAt(0))->Release();
        oTextureCache.Pop();
    }
    // The reference is added only when the push succeeded, matching the Release on eviction and in
    // ClearCaches.
    if (oTextureCache.Push(texture)) texture->AddRef();
}

void TerrainChunkTree::SetNodeMapNameAt(u32 node, u32 map, const String& name) {
    if (node >= aNodes.GetCount()) return;
    Node& n = *aNodes[node];
    // An unchanged name keeps its texture and also its failed mark.
    if (n.GetMapName(map) == name) return;
    // The caches go first, so that they do not keep the old texture alive after the node releases
    // it.
    if (n.aTextures[map]) ClearCaches();
    UnloadNodeTexture(node, map);
    n.GetMapName(map) = name;
    // The new name gets a fresh try, whatever became of the old one.
    n.iFlags &= ~MapFailedFlag(map);
}

void TerrainChunkTree::UpdateModificationFlags() {
    for (u32 root : aRoots) UpdateModificationFlagsRecursive(root);
}

// Descends to the leaves, where chunk changes show up, and carries each change back up through the
// parent links.
void TerrainChunkTree::UpdateModificationFlagsRecursive(u32 node) {
    Node& n = *aNodes[node];
    if (!n.IsLeaf()) {
        for (s32 child : n.aChildren)
            if (child != kNone) UpdateModificationFlagsRecursive(u32(child));
        return;
    }
    TerrainChunk& chunk = pTerrain->GetChunkAt(u32(n.iChunk));
    // The flags are copied because those on the chunk are cleared next, while the tests below
    // still need them.
    const u32 modified = chunk.GetFlags() & TerrainChunk::kFlagsModified;
    if (!modified) return;
    const u32 index = u32(n.iChunk);
    if (modified & TerrainChunk::kFlagGeometryModified) pTerrain->SetChunkGeometryModifiedFlagAt(index, false);
    if (modified & TerrainChunk::kFlagAlbedoMapModified) pTerrain->SetChunkAlbedoMapModifiedFlagAt(index, false);
    if (modified & TerrainChunk::kFlagNormalMapModified) pTerrain->SetChunkNormalMapModifiedFlagAt(index, false);
    if (modified & TerrainChunk::kFlagLightMapModified) pTerrain->SetChunkLightMapModifiedFlagAt(index, false);
    if (modified & TerrainChunk::kFlagGeometryModified) {
        // Cached meshes of this leaf and of its ancestors were sampled from the old heights. With
        // the cache kept, BuildNodeMesh would find them and skip the sampling.
        ClearCaches();
        n.iFlags |= kNodeFlagMeshNeeded;
    }
    const String* chunkNames[kMapCount] = {&chunk.GetAlbedoTextureName(), &chunk.GetNormalTextureName(),
                                           &chunk.GetLightTextureName()};
    for (u32 m = 0; m < kMapCount; ++m) {
        // The shift needs the albedo, normal and light map flags to be neighbouring bits in map
        // order: m = 0 tests albedo, m = 1 the next bit up.
        if (!(modified & (u32(TerrainChunk::kFlagAlbedoMapModified) << m))) continue;
        // Comes before the new name is stored, because the unload compares the old name with the
        // pending preload.
        UnloadNodeTexture(node, m);
        ClearCaches();
        n.GetMapName(m) = *chunkNames[m];
        n.iFlags &= ~MapFailedFlag(m);
    }
    // Ancestors cover the changed chunk too, so their meshes are marked for sampling and their
    // affected maps dropped. Their map names stay, and clearing the failed mark lets the same name
    // be loaded again.
    for (s32 i = n.iParent; i != kNone; i = aNodes[u32(i)]->iParent) {
        Node& ancestor = *aNodes[u32(i)];
        if (modified & TerrainChunk::kFlagGeometryModified) ancestor.iFlags |= kNodeFlagMeshNeeded;
        for (u32 m = 0; m < kMapCount; ++m) {
            if (!(modified & (u32(TerrainChunk::kFlagAlbedoMapModified) << m))) continue;
            ancestor.iFlags &= ~MapFailedFlag(m);
            UnloadNodeTexture(u32(i), m);
        }
    }
}

}  // namespace EngineCore
}  // namespace Velmora
