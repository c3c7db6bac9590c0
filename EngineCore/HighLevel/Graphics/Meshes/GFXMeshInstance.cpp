// Mesh instance: construction and destruction, the mesh with its skinning data, the materials with
// their shadow counts, and the per-vertex colour and lightmap buffers with the lightmap texture.
#include "EngineCore/HighLevel/Graphics/Meshes/GFXMeshInstance.h"

#include "EngineCore/HighLevel/Graphics/Materials/GFXMaterial.h"
#include "EngineCore/HighLevel/Graphics/Meshes/GFXMesh.h"
#include "EngineCore/HighLevel/Graphics/Meshes/GFXSkinningData.h"
#include "EngineCore/HighLevel/Graphics/Textures/GFXTexture.h"
#include "EngineCore/LowLevel/Core/System/Log.h"
#include "EngineCore/LowLevel/Graphics/Buffers/GFXVertexBuffer.h"

namespace Velmora {
namespace EngineCore {

namespace {

// Keeps one object's mesh, materials, colour and lightmap buffers and lightmap texture, each held
// by a counted reference. Setters ignore the pointer they already hold; otherwise they release the
// old one, store the new one and add a reference. Derived state moves with the pointers: the mesh
// decides the skinning data, materials the shadow counts, and buffer entries the flag bits that
// the InUse getters test. The clear methods empty a whole list and reset its counts or flag, and
// the destructor runs through them.
const char* const kGFXMeshInstanceSourcePath = "EngineCore/HighLevel/Graphics/Meshes/GFXMeshInstance";

template <typename T>
void ReleaseAll(Array<T*>& list) {
    for (T*& item : list) {
        // Entries can be null, because growing a list to reach a high subset fills the gap with
        // empty ones.
        if (item) item->Release();
        item = nullptr;
    }
    list.RemoveAll(true);
}

}  // namespace

bool GFXMeshInstance::Create(GFXMeshInstance** out) {
    if (!Alloc(*out, true, kGFXMeshInstanceSourcePath, __LINE__, Memory::kCategoryMeshes)) {
        Log::Error(Log::kCategoryNone, "Not enough memory to allocate mesh instance");
        return false;
    }
    return true;
}

void GFXMeshInstance::Destroy(GFXMeshInstance* instance) { Free(instance); }

GFXMeshInstance::GFXMeshInstance()
    : iMeshOptions(0),
      iFlags(0),
      iOpacity(255),
      iShadowCasterCount(0),
      iShadowReceiverCount(0),
      iLightMask(1),
      iProjectorMask(1),
      pMesh(nullptr),
      pLightMapTexture(nullptr),
      pSkinningData(nullptr) {}

GFXMeshInstance::~GFXMeshInstance() {
    DestroyRuntimeDynamicIBs();
    DestroyRuntimeUnindexedColorVBs();
    ClearRuntimeInterleavedVBs();
    ClearOverrides();
    ClearColorVBs();
    ClearMaterials();
    ClearLightMapVBs();
    // Passing null also drops the skinning data, through SetupSkinningData.
    SetMesh(nullptr);
    if (pLightMapTexture) pLightMapTexture->Release();
    pLightMapTexture = nullptr;
    if (pSkinningData) pSkinningData->Release();
    pSkinningData = nullptr;
    aOverrides.RemoveAll(true);
    aRuntimeUnindexedColorVBs.RemoveAll(true);
    aRuntimeInterleavedVBs.RemoveAll(true);
}

// Mesh and skinning.

void GFXMeshInstance::SetMesh(GFXMesh* mesh) {
    // Without this return, setting the held mesh again could free it in Release before AddRef
    // runs.
    if (mesh == pMesh) return;
    if (pMesh) pMesh->Release();
    pMesh = mesh;
    if (mesh) mesh->AddRef();
    SetupSkinningData();
}

bool GFXMeshInstance::SetupSkinningData() {
    if (pMesh && (pMesh->GetFlags() & GFXMesh::kFlagHasSkeleton)) {
        // Existing skinning data is kept and only given the new skeleton. If creation fails, the
        // pointer stays null, so the skinned flag is cleared below although the mesh has a
        // skeleton.
        if (!pSkinningData && !GFXSkinningData::Create(&pSkinningData)) pSkinningData = nullptr;
        if (pSkinningData) pSkinningData->SetSkeleton(pMesh->GetSkeleton());
    } else if (pSkinningData) {
        pSkinningData->Release();
        pSkinningData = nullptr;
    }
    if (pSkinningData)
        iFlags |= kFlagSkinned;
    else
        iFlags &= ~u8(kFlagSkinned);
    return true;
}

// Materials.

void GFXMeshInstance::CountShadows(const GFXMaterial* material, int step) {
    // Reads the material's flags at the time of the call. If they change while the material is
    // held, RebuildDynShadowProperties must run, or the later -1 will not match the earlier +1.
    if (!material) return;
    const u32 flags = material->GetMainFlags();
    if (flags & GFXMaterial::kFlagDynShadowCaster) iShadowCasterCount = u16(iShadowCasterCount + step);
    if (flags & GFXMaterial::kFlagDynShadowReceiver) iShadowReceiverCount = u16(iShadowReceiverCount + step);
}

void GFXMeshInstance::SetMaterial(u32 subset, GFXMaterial* material) {
    // With 2 entries and subset 5, four are added, making 6. This happens for a null material too.
    if (!GrowTo(aMaterials, subset)) return;
    GFXMaterial*& entry = aMaterials[subset];
    if (entry == material) return;
    if (entry) {
        // Must come before Release, which may free the material whose flags are read.
        CountShadows(entry, -1);
        entry->Release();
    }
    entry = material;
    if (material) {
        CountShadows(material, 1);
        material->AddRef();
    }
}

void GFXMeshInstance::ClearMaterials() {
    ReleaseAll(aMaterials);
    iShadowCasterCount = 0;
    iShadowReceiverCount = 0;
}

void GFXMeshInstance::RebuildDynShadowProperties() {
    iShadowCasterCount = 0;
    iShadowReceiverCount = 0;
    // Counts entries, not distinct materials: one caster used by three subsets adds 3.
    for (const GFXMaterial* material : aMaterials) CountShadows(material, 1);
}

// Per-vertex colours and lightmap coordinates.

void GFXMeshInstance::SetPerVertexVB(Array<GFXVertexBuffer*>& list, u8 flag, u8 format, u32 subset,
                                     GFXVertexBuffer* buffer) {
    // A buffer of the wrong format leaves the current entry in place.
    if (buffer && buffer->GetVertexFormat() != format) return;
    if (!GrowTo(list, subset)) return;
    GFXVertexBuffer*& entry = list[subset];
    if (entry == buffer) return;
    if (entry) entry->Release();
    entry = buffer;
    if (buffer) {
        buffer->AddRef();
        iFlags |= flag;
        return;
    }
    // The flag stays while another entry is set: with buffers at 0 and 1, emptying 0 keeps it, and
    // emptying 1 as well clears it and the list.
    for (const GFXVertexBuffer* other : list) {
        if (other) return;
    }
    iFlags &= ~flag;
    list.RemoveAll(true);
}

void GFXMeshInstance::SetColorVB(u32 subset, GFXVertexBuffer* buffer) {
    SetPerVertexVB(aColorVBs, kFlagHasColorVBs, GFXVertexBuffer::kFormatColor, subset, buffer);
}

void GFXMeshInstance::ClearColorVBs() {
    ReleaseAll(aColorVBs);
    iFlags &= ~u8(kFlagHasColorVBs);
}

GFXVertexBuffer* GFXMeshInstance::GetColorVBInUse(u32 subset) const {
    return (iFlags & kFlagHasColorVBs) ? GetColorVB(subset) : nullptr;
}

GFXVertexBuffer* GFXMeshInstance::GetLightMapVBInUse(u32 subset) const {
    return (iFlags & kFlagHasLightMapVBs) ? GetLightMapVB(subset) : nullptr;
}

// Edits the buffer in place, so its other holders see the change. A vertex of 10, 20, 30, 40
// becomes 0, 0, 0, 40 with clearColor, else 10, 20, 30, 255.
void GFXMeshInstance::RewriteColorVB(u32 subset, bool clearColor) {
    GFXVertexBuffer* buffer = GetColorVBInUse(subset);
    if (!buffer || !buffer->Lock(GFXVertexBuffer::kLockReadWrite, 0, 0, GFXVertexBuffer::kLockOptionNone)) return;
    const u32 count = buffer->GetVertexCount();
    for (u32 v = 0; v < count; ++v) {
        u8* color = buffer->GetLockedComponent<u8>(GFXVertexBuffer::kColor, v);
        if (clearColor)
            color[0] = color[1] = color[2] = 0;
        else
            color[3] = 255;
    }
    buffer->Unlock();
}

void GFXMeshInstance::ClearColorVBColor(u32 subset) { RewriteColorVB(subset, true); }

void GFXMeshInstance::ClearColorVBAlpha(u32 subset) { RewriteColorVB(subset, false); }

void GFXMeshInstance::SetLightMapVB(u32 subset, GFXVertexBuffer* buffer) {
    SetPerVertexVB(aLightMapVBs, kFlagHasLightMapVBs, GFXVertexBuffer::kFormatTex, subset, buffer);
}

void GFXMeshInstance::ClearLightMapVBs() {
    ReleaseAll(aLightMapVBs);
    iFlags &= ~u8(kFlagHasLightMapVBs);
}

void GFXMeshInstance::SetLightMapTexture(GFXTexture* texture) {
    // Null on an instance without a texture stops here, so the changed flag is not set.
    if (texture == pLightMapTexture) return;
    if (pLightMapTexture) pLightMapTexture->Release();
    pLightMapTexture = texture;
    if (texture) texture->AddRef();
    iFlags |= kFlagLightMapTextureChanged;
}

}  // namespace EngineCore
}  // namespace Velmora
