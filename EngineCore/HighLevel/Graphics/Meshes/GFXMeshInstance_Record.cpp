// Mesh instance: its record in the shape section of object records (all versions read, the
// current one written) and the copy of one instance into another.
#include <cstring>

#include "EngineCore/HighLevel/Graphics/Materials/GFXMaterial.h"
#include "EngineCore/HighLevel/Graphics/Meshes/GFXMesh.h"
#include "EngineCore/HighLevel/Graphics/Meshes/GFXMeshInstance.h"
#include "EngineCore/HighLevel/Graphics/Meshes/GFXMeshSubset.h"
#include "EngineCore/Kernel/ResourceFactory.h"
#include "EngineCore/LowLevel/Core/Files/File.h"
#include "EngineCore/LowLevel/Core/Files/RecordReader.h"
#include "EngineCore/LowLevel/Core/System/Log.h"
#include "EngineCore/LowLevel/Graphics/Buffers/GFXVertexBuffer.h"

namespace Velmora {
namespace EngineCore {

namespace {

// Turns an instance into its record and back, and duplicates one instance into another. The record
// holds plain values first, then the mesh, the materials, the vertex colours and the lightmap
// coordinates; Load must take them in the order Save writes them, with the version deciding which
// parts exist. Mesh and materials are stored by name and found again through ResourceFactory,
// while the vertex buffers are stored whole. In the three lists an entry's position is its subset
// index, so a missing or refused entry is kept as null instead of being skipped. Each non-null
// entry owns one reference.
typedef GFXVertexBuffer VB;

// An entry marker that a name or a buffer record follows.
const u8 kEntryPresent = 255;
// Records up to this version keep only these mesh options.
const u8 kLastVersionWithOldOptions = 32;
// As a mask, 0x12 keeps bits 1 and 4: options of 0x1F are loaded as 0x12.
const u32 kOldMeshOptions = 0x12;
// Records up to this version have their vertex colours turned into pre-lighting on load.
const u8 kLastVersionWithoutPreLighting = 23;

// Reads an entry count, never more than the entries the bytes left could hold (each takes its
// marker byte at least) nor than a per-subset list takes.
u32 ReadEntryCount(RecordReader& reader) {
    u32 count = 0;
    reader.Read(count);
    // Measured after the count itself has been read, so it covers only what follows. A count of
    // 1000 with 12 bytes left becomes 12, which also bounds the Grow calls made with the result.
    const u32 room = reader.GetBytesLeft();
    if (count > room) count = room;
    if (count > GFXMeshInstance::kMaxSubsetEntries) count = GFXMeshInstance::kMaxSubsetEntries;
    return count;
}

// A buffer record of the given format loaded into a new buffer; null when it cannot be created
// or loaded, or holds another format.
VB* LoadBuffer(File& file, VB::VertexFormat format) {
    VB* buffer = nullptr;
    if (!VB::CreateEmpty(&buffer)) return nullptr;
    // A successful load is not enough: callers go on to use the buffer as colours or as texture
    // coordinates, so another format is refused. The caller owns the reference returned.
    if (buffer->Load(file) && buffer->GetVertexFormat() == format) return buffer;
    buffer->Release();
    return nullptr;
}

// Gives empty text without a mesh, because the result is passed to a %s in the warnings.
const char* MeshNameOf(const GFXMesh* mesh) { return mesh ? mesh->GetName().GetText() : ""; }

template <typename T>
void TrimTo(Array<T*>& list, u32 count) {
    // Shortens from the end, giving back each reference on the way. With 5 entries and a count of
    // 3, entries 4 and 3 go; a list that is already shorter is left as it is, not padded.
    while (list.GetCount() > count) {
        T* last = list[list.GetCount() - 1];
        if (last) last->Release();
        list.RemoveAt(list.GetCount() - 1);
    }
}

// A zero-filled buffer shaped like the source: same format, usage and vertex count.
VB* CreateLike(const VB* source) {
    VB* copy = nullptr;
    if (VB::Create(VB::VertexFormat(source->GetVertexFormat()), VB::Usage(source->GetUsage()),
                   source->GetHardwareHint(), source->GetVertexCount(), &copy))
        return copy;
    // The buffer pointer may have been set even though the creation failed, so it is checked
    // before giving up.
    if (copy) copy->Release();
    return nullptr;
}

// Writes the buffer list; false, after the warning, at the first buffer that cannot be saved.
bool SaveBufferList(File& file, Array<VB*>& list, const GFXMesh* mesh, const char* warning) {
    if (!file.BeginWriteSection()) return false;
    // This trims the instance's own list, not a copy: after saving, entries past the mesh's
    // subsets are gone from memory too. It comes before the count is written, so that the count
    // matches the entries.
    if (mesh) TrimTo(list, mesh->GetSubsetCount());
    file << list.GetCount();
    for (VB* buffer : list) {
        if (!buffer) {
            // A lone zero byte holds the place of an empty entry, so that the buffers after it
            // keep their subset index when read back.
            file << u8(0);
            continue;
        }
        file << kEntryPresent;
        if (!buffer->Save(file)) {
            Log::Warning(Log::kCategoryLoadSave, warning);
            // The section is closed on the failing path as well, so that the file's sections stay
            // properly nested for what is written next.
            file.EndWriteSection();
            return false;
        }
    }
    return file.EndWriteSection();
}

}  // namespace

// Loading.

bool GFXMeshInstance::Load(File& file, u8 version) {
    RecordReader reader(file);
    if (version >= 2) {
        // Read into a local first, so that a failed read leaves the present options alone and the
        // mask for old versions is applied before anything is stored.
        u32 options = 0;
        if (reader.Read(options))
            iMeshOptions = version <= kLastVersionWithOldOptions ? options & kOldMeshOptions : options;
    }
    if (version == 9 || version == 10) {
        // These two versions keep the opacity as a float, followed by a second float that is read
        // only to get past it.
        float opacity = 0.0f;
        float ignored = 0.0f;
        if (reader.Read(opacity)) {
            // The negated test turns NaN into 0 as well. The value then lies in 0 to 1 and fits
            // the byte: 0.5 gives 127.
            if (!(opacity > 0.0f)) opacity = 0.0f;
            if (opacity > 1.0f) opacity = 1.0f;
            iOpacity = u8(opacity * 255.0f);
        }
        reader.Read(ignored);
    } else if (version >= 11) {
        reader.Read(iOpacity);
        u8 ignored = 0;
        // Both tests can pass for one record: versions 11 to 13 have two more bytes to skip,
        // version 14 has one and later ones have none. Without these reads the next field would
        // start at the wrong byte.
        if (version <= 13) reader.Read(ignored);
        if (version <= 14) reader.Read(ignored);
    }
    // Records without the masks leave the instance's present values in place.
    if (version >= 46) reader.Read(iLightMask);
    if (version >= 48) reader.Read(iProjectorMask);

    // The mesh comes before the colours, because LoadColorVBs checks its buffers against the
    // mesh's subsets. The results of these loaders are not looked at, so a mesh or material that
    // cannot be found does not make the whole load fail.
    if (version >= 5) LoadMesh(file, version);
    LoadMaterials(file, version);
    LoadColorVBs(file, version);
    LoadLightMapVBs(file, version);
    if (version <= kLastVersionWithoutPreLighting) {
        // Needs both the materials and the colours in place, since it pairs them by subset.
        UpgradeVertexColors();
        Optimize();
    }
    return true;
}

bool GFXMeshInstance::LoadMesh(File& file, u8) {
    RecordReader outer(file);
    if (!outer.BeginSection()) return false;
    RecordReader reader(file);
    String name;
    reader.Read(name);
    // An empty name still counts as success, with a warning, because SaveMesh writes one for an
    // instance whose mesh cannot be named. Only a name that finds no resource gives false.
    bool found = true;
    if (name.IsEmpty()) {
        Log::Warning(Log::kCategoryLoadSave, "Trying to load a mesh instance with empty mesh name");
    } else if (Resource* mesh = ResourceFactory::GetPackResource(Resource::kTypeMesh, name)) {
        SetMesh(static_cast<GFXMesh*>(mesh));
        // The lookup returned a reference of its own; it is given back once SetMesh has taken over
        // the mesh.
        mesh->Release();
    } else {
        Log::Warning(Log::kCategoryLoadSave, "Trying to load a mesh instance with unknown mesh name");
        found = false;
    }
    // Reached on every path past the opening of the section, so that the next section is read from
    // its proper start.
    file.EndReadSection();
    return found;
}

bool GFXMeshInstance::LoadMaterials(File& file, u8 version) {
    // Done before the version test, so a record too old to have materials still leaves the list
    // empty.
    ClearMaterials();
    if (version < 4) return true;
    RecordReader outer(file);
    if (!outer.BeginSection()) return false;
    RecordReader reader(file);
    const u32 count = ReadEntryCount(reader);
    aMaterials.Grow(count);
    for (u32 i = 0; i < count; ++i) {
        u8 marker = 0;
        // A record cut short ends the list here; the entries read so far are kept.
        if (!reader.Read(marker)) break;
        GFXMaterial* material = nullptr;
        if (marker == kEntryPresent) {
            String name;
            reader.Read(name);
            if (name.IsEmpty()) {
                Log::Warning(Log::kCategoryLoadSave, "Null material name, discarding it.");
            } else {
                // The reference from the lookup passes straight to the list, so there is no AddRef
                // or Release here, unlike in LoadMesh.
                material = static_cast<GFXMaterial*>(ResourceFactory::GetPackResource(Resource::kTypeMaterial, name));
                if (material)
                    CountShadows(material, 1);
                else
                    Log::WarningF(Log::kCategoryLoadSave, "Invalid material '%s', discarding it.", name.GetText());
            }
        }
        // Null is added too: if the material of entry 1 is unknown, entry 2 must still belong to
        // subset 2.
        aMaterials.Add(material);
    }
    return file.EndReadSection();
}

bool GFXMeshInstance::LoadColorVBs(File& file, u8 version) {
    ClearColorVBs();
    // Before version 4 the colour list stands in the record without a section around it, so
    // opening here and closing at the end depend on the same test.
    if (version >= 4) {
        RecordReader outer(file);
        if (!outer.BeginSection()) return false;
    }
    RecordReader reader(file);
    const u32 count = ReadEntryCount(reader);
    aColorVBs.Grow(count);
    for (u32 i = 0; i < count; ++i) {
        u8 marker = 0;
        if (!reader.Read(marker)) break;
        VB* buffer = nullptr;
        if (marker == kEntryPresent) {
            buffer = LoadBuffer(file, VB::kFormatColor);
            if (!buffer) {
                Log::WarningF(Log::kCategoryLoadSave, "Could not load mesh instance vertex colors (%s.msh)",
                              MeshNameOf(pMesh));
            } else if (pMesh && i >= pMesh->GetSubsetCount()) {
                // A buffer beyond the mesh's last subset is given up, but the loop goes on and
                // adds null for it, so the rest of the record is still read.
                buffer->Release();
                buffer = nullptr;
                Log::WarningF(Log::kCategoryLoadSave, "Invalid mesh instance vertex colors : discarded (%s.msh)",
                              MeshNameOf(pMesh));
            } else if (pMesh) {
                // Colours are matched to vertices by position, so the counts have to agree: 100
                // colours for a subset of 120 vertices are resized to 120. Without a mesh nothing
                // can be compared and the buffer is kept as read.
                const VB* vertices = pMesh->GetSubsetAt(i)->GetVB();
                if (vertices && vertices->GetVertexCount() != buffer->GetVertexCount()) {
                    buffer->Resize(vertices->GetVertexCount());
                    Log::WarningF(Log::kCategoryLoadSave, "Invalid mesh instance vertex colors : fixed (%s.msh)",
                                  MeshNameOf(pMesh));
                }
            }
        }
        aColorVBs.Add(buffer);
        // Set only for a real buffer; a list made up of nulls does not raise the flag.
        if (buffer) iFlags |= kFlagHasColorVBs;
    }
    return version >= 4 ? file.EndReadSection() : true;
}

bool GFXMeshInstance::LoadLightMapVBs(File& file, u8 version) {
    // Unlike the materials and colours, the present list is left untouched when the record is too
    // old to have this section.
    if (version < 23) return true;
    ClearLightMapVBs();
    RecordReader outer(file);
    if (!outer.BeginSection()) return false;
    RecordReader reader(file);
    const u32 count = ReadEntryCount(reader);
    aLightMapVBs.Grow(count);
    for (u32 i = 0; i < count; ++i) {
        u8 marker = 0;
        if (!reader.Read(marker)) break;
        VB* buffer = nullptr;
        if (marker == kEntryPresent) {
            // The vertex count is not compared with the geometry here; BuildRuntimeInterleavedVB
            // copies no more coordinates than both buffers hold.
            buffer = LoadBuffer(file, VB::kFormatTex);
            if (!buffer) Log::Warning(Log::kCategoryLoadSave, "Could not load mesh instance lightmap UVs.");
        }
        aLightMapVBs.Add(buffer);
        if (buffer) iFlags |= kFlagHasLightMapVBs;
    }
    return file.EndReadSection();
}

void GFXMeshInstance::UpgradeVertexColors() {
    // The lists can differ in length, and only subsets with both a material and colours matter, so
    // the shorter one sets the limit.
    const u32 count = aMaterials.GetCount() < aColorVBs.GetCount() ? aMaterials.GetCount() : aColorVBs.GetCount();
    for (u32 i = 0; i < count; ++i) {
        GFXMaterial* material = aMaterials[i];
        VB* colors = aColorVBs[i];
        // Materials that receive dynamic lighting are left as they are.
        if (!material || !colors || (material->GetMainFlags() & GFXMaterial::kFlagDynLightingReceiver)) continue;
        bool hasColor = false;
        bool hasTranslucency = false;
        colors->AnalyzeColorValues(hasColor, hasTranslucency);
        // Colour alone decides; the translucency result is filled in by the call but has no part
        // in the choice.
        if (!hasColor) continue;
        // The material is shared: every object using it now draws with its vertex colours.
        material->SetPreLightingReceiver(true);
        material->SetPreLightingType(GFXMaterial::kPreLightingType1);
        material->SetModified();
    }
}

// Saving.

bool GFXMeshInstance::Save(File& file) {
    Optimize();
    // These four values carry no section or marker, so their order and sizes must stay in step
    // with the reads at the start of Load.
    file << iMeshOptions << iOpacity << iLightMask << iProjectorMask;
    SaveMesh(file);
    SaveMaterials(file);
    SaveColorVBs(file);
    SaveLightMapVBs(file);
    return true;
}

bool GFXMeshInstance::SaveMesh(File& file) {
    if (!file.BeginWriteSection()) return false;
    // A mesh made at run time has no name to be found again by.
    const bool named = pMesh && (static_cast<const Resource*>(pMesh)->GetFlags() & Resource::kFlagPersistent);
    // Without a mesh, or with one lacking the persistent flag, an empty name is written, which
    // LoadMesh accepts with a warning.
    file << (named ? pMesh->GetName() : String());
    return file.EndWriteSection();
}

bool GFXMeshInstance::SaveMaterials(File& file) {
    if (!file.BeginWriteSection()) return false;
    // Trailing entries past the mesh's subsets are dropped; the shadow counts are left as they are.
    if (pMesh) TrimTo(aMaterials, pMesh->GetSubsetCount());
    file << aMaterials.GetCount();
    for (const GFXMaterial* material : aMaterials) {
        // A material without a name could not be looked up on load, so it is written like an empty
        // slot and comes back as null.
        if (material && !material->GetName().IsEmpty())
            file << kEntryPresent << material->GetName();
        else
            file << u8(0);
    }
    return file.EndWriteSection();
}

bool GFXMeshInstance::SaveColorVBs(File& file) {
    return SaveBufferList(file, aColorVBs, pMesh, "Could not save mesh instance vertex colors.");
}

bool GFXMeshInstance::SaveLightMapVBs(File& file) {
    return SaveBufferList(file, aLightMapVBs, pMesh, "Could not save mesh instance lightmap UVs.");
}

// Copy.

bool GFXMeshInstance::Copy(const GFXMeshInstance* other) {
    if (!other) return false;
    // Needed, since the code below clears this instance's buffer lists before reading those of the
    // other, which would then be the same lists.
    if (other == this) return true;
    iMeshOptions = other->iMeshOptions;
    iOpacity = other->iOpacity;
    iLightMask = other->iLightMask;
    iProjectorMask = other->iProjectorMask;
    SetMesh(other->pMesh);

    // With equal counts each slot goes through SetMaterial; otherwise the list is emptied and
    // refilled directly.
    if (aMaterials.GetCount() == other->aMaterials.GetCount()) {
        for (u32 j = 0; j < other->aMaterials.GetCount(); ++j) SetMaterial(j, other->aMaterials[j]);
    } else {
        for (GFXMaterial* material : aMaterials) {
            if (material) material->Release();
        }
        aMaterials.RemoveAll(true);
        aMaterials.Grow(other->aMaterials.GetCount());
        for (GFXMaterial* material : other->aMaterials) {
            // Materials are shared between the two instances, not duplicated, so each copied
            // pointer needs its own reference.
            if (material) material->AddRef();
            aMaterials.Add(material);
        }
        // The refill above bypasses SetMaterial, so the counters are taken over from the instance
        // whose list was copied.
        iShadowCasterCount = other->iShadowCasterCount;
        iShadowReceiverCount = other->iShadowReceiverCount;
    }

    ClearColorVBs();
    aColorVBs.Grow(other->aColorVBs.GetCount());
    for (VB* source : other->aColorVBs) {
        // Colours get a buffer of their own, so that later edits to one instance do not show in
        // the other. An empty entry, or a buffer that cannot be created, gives null.
        VB* copy = source ? CreateLike(source) : nullptr;
        if (copy && source->GetVertexCount() > 0 && source->Lock(VB::kLockRead, 0, 0, VB::kLockOptionNone)) {
            // The locks are nested so that each Unlock answers a lock that succeeded. If either
            // fails, the copy keeps its initial contents.
            if (copy->Lock(VB::kLockWrite, 0, 0, VB::kLockOptionNone)) {
                for (u32 v = 0; v < source->GetVertexCount(); ++v) {
                    const u8* from = source->GetLockedComponent<u8>(VB::kColor, v);
                    u8* to = copy->GetLockedComponent<u8>(VB::kColor, v);
                    if (from && to) std::memcpy(to, from, 4);
                }
                copy->Unlock();
            }
            source->Unlock();
        }
        aColorVBs.Add(copy);
        if (copy) iFlags |= kFlagHasColorVBs;
    }

    ClearLightMapVBs();
    aLightMapVBs.Grow(other->aLightMapVBs.GetCount());
    for (VB* source : other->aLightMapVBs) {
        VB* copy = source ? CreateLike(source) : nullptr;
        // Also a copy of the data, not a shared buffer, but made by one range copy from vertex 0
        // over the full count.
        if (copy && source->GetVertexCount() > 0) copy->CopyRange(source, 0, 0, source->GetVertexCount(), nullptr);
        aLightMapVBs.Add(copy);
        if (copy) iFlags |= kFlagHasLightMapVBs;
    }
    return true;
}

}  // namespace EngineCore
}  // namespace Velmora
