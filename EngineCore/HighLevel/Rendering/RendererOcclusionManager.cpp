// Occlusion culling: the candidates' boxes drawn inside hardware queries in one instanced draw,
// and the results polled at the camera's next display-list setup into its hidden counts.
#include "EngineCore/HighLevel/Rendering/RendererOcclusionManager.h"

#include "EngineCore/HighLevel/Graphics/Draw/GFXMaterialDescriber.h"
#include "EngineCore/HighLevel/Graphics/Materials/GFXMaterial.h"
#include "EngineCore/HighLevel/Graphics/Meshes/GFXMesh.h"
#include "EngineCore/HighLevel/Graphics/Meshes/GFXMeshGenerator.h"
#include "EngineCore/HighLevel/Graphics/Meshes/GFXMeshSubset.h"
#include "EngineCore/HighLevel/Object/Object.h"
#include "EngineCore/HighLevel/Object/ObjectCameraAttributes.h"
#include "EngineCore/HighLevel/Rendering/Renderer.h"
#include "EngineCore/Kernel/Kernel.h"
#include "EngineCore/Kernel/ResourceFactory.h"
#include "EngineCore/LowLevel/Graphics/Context/GFXDeviceContext.h"
#include "EngineCore/LowLevel/Graphics/GFXDevice/GFXDevice.h"

namespace Velmora {
namespace EngineCore {

namespace {
// The debug colour of the boxes, and the ambient colour that leaves it alone.
const GFXColor kOcclusionBoxColor(0x203040FFu);
const GFXColor kOcclusionBoxAmbient(0x000000FFu);

// Returns null when the factory is missing, so callers must test the result. The constructor keeps
// what it gets here and the destructor releases it.
Resource* CreateOcclusionResource(Resource::Type type) {
    ResourceFactory* factory = Kernel::GetInstance()->GetResourceFactory();
    return factory ? factory->CreateTemporaryResource(type) : nullptr;
}
}  // namespace

// Either resource may end up null without failing the construction. SubmitQueries tests for both
// and then only drops its candidates, so nothing is queried and no new hidden counts arise.
RendererOcclusionManager::RendererOcclusionManager()
    : pRenderer(nullptr),
      bEnabled(true),
      bDebugDraw(false),
      iCullThreshold(1),
      fOccludeeMaxSize(9999.0f),
      pBoxMesh(nullptr),
      pBoxMaterial(nullptr) {
    pBoxMesh = static_cast<GFXMesh*>(CreateOcclusionResource(Resource::kTypeMesh));
    if (pBoxMesh) {
        GFXMeshSubset* subset = pBoxMesh->CreateSubset();
        // The size of one and the centre at the origin are what ComputeBoxTransform relies on: its
        // scale is then directly the size of the object's box, and its translation the centre.
        if (!subset || !GFXMeshGenerator::GetInstance()->GenerateBox(subset, Vector3(1.0f, 1.0f, 1.0f),
                                                                     Vector3(0.0f, 0.0f, 0.0f))) {
            // A mesh without usable geometry is given back at once, so a non-null pBoxMesh means
            // that the box was generated.
            pBoxMesh->Release();
            pBoxMesh = nullptr;
        }
    }
    pBoxMaterial = static_cast<GFXMaterial*>(CreateOcclusionResource(Resource::kTypeMaterial));
    if (pBoxMaterial) {
        pBoxMaterial->SetEmissiveColor(kOcclusionBoxColor);
        pBoxMaterial->SetAmbientColor(kOcclusionBoxAmbient);
        pBoxMaterial->SetUseDepthWrite(bDebugDraw);
        // With the camera inside an object's box only the inner faces are in view. They must still
        // produce samples, or the object around the camera would be read as hidden.
        pBoxMaterial->SetDoubleSided(true);
    }
}

RendererOcclusionManager::~RendererOcclusionManager() {
    if (pBoxMesh) pBoxMesh->Release();
    if (pBoxMaterial) pBoxMaterial->Release();
}

void RendererOcclusionManager::EnableDebugDraw(bool enable) {
    if (bDebugDraw == enable) return;
    bDebugDraw = enable;
    if (pBoxMaterial) pBoxMaterial->SetUseDepthWrite(enable);
}

// With the threshold at 1, the first hidden reading stores 1 and 1 > 1 fails, so the object is
// still drawn; the second makes it 2 and the object is culled. An object without an entry is not
// culled.
bool RendererOcclusionManager::IsCulled(const ObjectCameraAttributes* camera, const Object* object) const {
    if (!bEnabled || !camera) return false;
    const PointerHashTable<u32>& hidden = camera->GetOcclusionData().oHiddenObjects;
    u32 index = 0;
    return hidden.SearchIndex(object, index) && hidden.GetValueAt(index) > iCullThreshold;
}

// The same object may be added more than once; SubmitQueries sorts out the repeats. While older
// results are still being read the candidate is dropped, because no batch could be submitted for
// it.
void RendererOcclusionManager::AddQuery(ObjectCameraAttributes* camera, Object* object) const {
    if (!camera || !object) return;
    ObjectCameraAttributes::OcclusionData& data = camera->GetOcclusionData();
    if (!data.bCollecting) data.aCandidates.Add(object);
}

// Builds a scale on the diagonal and a translation in elements 12 to 14. A box from x = 2 to x = 6
// gives scale 4 and centre 4, so the unit box's -0.5 lands on 2 and its 0.5 on 6. Swapped bounds
// still give a positive size.
Matrix44 RendererOcclusionManager::ComputeBoxTransform(const Object* object) {
    const Box& box = object->GetBoundingBox();
    Matrix44 transform;
    transform.CreateIdentity();
    transform.m[0] = box.max.x > box.min.x ? box.max.x - box.min.x : box.min.x - box.max.x;
    transform.m[5] = box.max.y > box.min.y ? box.max.y - box.min.y : box.min.y - box.max.y;
    transform.m[10] = box.max.z > box.min.z ? box.max.z - box.min.z : box.min.z - box.max.z;
    transform.m[12] = (box.min.x + box.max.x) * 0.5f;
    transform.m[13] = (box.min.y + box.max.y) * 0.5f;
    transform.m[14] = (box.min.z + box.max.z) * 0.5f;
    return transform;
}

// Turns the candidates gathered by AddQuery into one batch of box queries, which CollectResults
// reads later. The occluders must already be in the depth buffer, as the boxes are tested against
// it. The candidate list is emptied on each way out except while collecting, so a later batch
// starts from fresh candidates.
void RendererOcclusionManager::SubmitQueries(ObjectCameraAttributes* camera) {
    if (!camera) return;
    ObjectCameraAttributes::OcclusionData& data = camera->GetOcclusionData();
    GFXDevice* device = pRenderer ? pRenderer->GetDevice() : nullptr;
    GFXMeshSubset* box = pBoxMesh && pBoxMesh->GetSubsetCount() ? pBoxMesh->GetSubsetAt(0) : nullptr;
    if (!device || !device->oCaps.bOcclusionQueries || !box || !pBoxMaterial) {
        data.aCandidates.RemoveAll(false);
        return;
    }
    // At most one batch in flight per camera.
    if (data.bCollecting) return;
    // Without occluders in view nothing can be hidden. The old counts go too, since no new reading
    // would come to lower them and the objects would stay culled.
    if (!bEnabled || !data.bOccludersInView || data.aCandidates.GetCount() == 0) {
        data.oHiddenObjects.RemoveAll(false);
        data.aCandidates.RemoveAll(false);
        return;
    }

    // The boxes: untextured, unlit, unskinned, drawn by the fixed-function path, which is the one
    // that applies the per-instance matrices.
    GFXDevice::DrawInputs& draw = device->oDraw;
    device->EmptyLightLists();
    device->oInput.aProjectors.RemoveAll(false);
    draw.bProjectorsEnabled = 0;
    draw.bFog = draw.bHeightFog = 0;
    device->oStageInput.aJointMatrices.RemoveAll(false);
    device->ResetMaterialOverrides();
    draw.iPrimitiveType = u8(box->GetPrimitiveType());
    device->SetCurrentVertexBuffer(box->GetVB());
    device->SetCurrentIndexBuffer(box->GetIB());
    device->SetCurrentColorBuffer(nullptr);
    device->SetCurrentTangentBuffer(nullptr);
    device->SetCurrentLightMapCoordBuffer(nullptr);
    device->SetCurrentLightMapTexture(nullptr, nullptr);
    GFXMaterialDescriber::SetCurrentMaterial(*device, pBoxMaterial);
    // Both switches are saved because the fixed-function path is needed just for this draw; they
    // are put back after the submission.
    const u8 programmableVertex = device->oInput.bProgrammableVertex;
    const u8 programmableFragment = device->oInput.bProgrammableFragment;
    device->oInput.bProgrammableVertex = device->oInput.bProgrammableFragment = 0;

    aQueryIds.RemoveAll(false);
    aInstanceMatrices.RemoveAll(false);
    // The limit is a diameter while the sphere stores a radius: a maximum size of 9999 lets
    // through radii up to 4999.5.
    const float maxRadius = fOccludeeMaxSize * 0.5f;
    for (Object* object : data.aCandidates) {
        if (object->GetBoundingSphere().radius > maxRadius) continue;
        u32 index = 0;
        // Skips an object that was listed twice or already has a query in flight, so each object
        // has at most one reading per batch.
        if (data.oSubmittedQueries.SearchIndex(object, index)) continue;
        // Queries still in flight keep their pool entries: the next free one follows them.
        const u32 position = data.oSubmittedQueries.GetCount();
        // The pool grows only when the batch outgrows it. With three queries submitted and three
        // in the pool, position 3 is past the end and a fourth is created; with five in the pool,
        // entry 3 is reused.
        if (position >= data.aQueryPool.GetCount()) {
            GFXDevice::HardwareHandle query = 0;
            if (!device->CreateOcclusionQuery(query)) break;
            if (data.aQueryPool.Add(query) == kInvalidIndex) {
                // The pool did not take the new query, so nothing else would keep its handle; it
                // is destroyed here.
                device->DestroyOcclusionQuery(query);
                break;
            }
        }
        const uintptr_t query = data.aQueryPool[position];
        if (!data.oSubmittedQueries.Add(object, query)) break;
        if (aQueryIds.Add(u32(query)) == kInvalidIndex ||
            aInstanceMatrices.Add(ComputeBoxTransform(object)) == kInvalidIndex) {
            // Out of memory: the object goes untested, the lists stay side by side.
            data.oSubmittedQueries.Remove(object);
            // If the id went in but the matrix did not, the id list is one longer. Dropping the
            // last id keeps id i paired with matrix i, as the instanced draw expects.
            if (aQueryIds.GetCount() > aInstanceMatrices.GetCount()) aQueryIds.RemoveAt(aQueryIds.GetCount() - 1);
            break;
        }
    }
    if (aQueryIds.GetCount())
        device->SubmitInstancedOcclusionQueries(aQueryIds.GetCount(), aInstanceMatrices.GetItems(),
                                                aQueryIds.GetItems());
    device->oInput.bProgrammableVertex = programmableVertex;
    device->oInput.bProgrammableFragment = programmableFragment;

    // An object that was hidden but is no longer tested is forgotten.
    PointerHashTable<u32>& hidden = data.oHiddenObjects;
    // An object that got no query will have no new reading, so a count left here could keep it
    // culled for good. Walking from the end means a removal cannot shift entries that are still to
    // be visited.
    for (u32 i = hidden.GetCount(); i-- > 0;) {
        u32 index = 0;
        if (!data.oSubmittedQueries.SearchIndex(hidden.GetKeyAt(i), index)) hidden.RemoveAt(i);
    }
    data.aCandidates.RemoveAll(false);
}

// Reads the batch of SubmitQueries in table order and updates the hidden counts that IsCulled
// compares. If a result is late it returns with the batch kept; once all are read, or when there
// is no device or query support, it resets the state for the next batch.
void RendererOcclusionManager::CollectResults(ObjectCameraAttributes* camera) {
    if (!camera) return;
    ObjectCameraAttributes::OcclusionData& data = camera->GetOcclusionData();
    GFXDevice* device = pRenderer ? pRenderer->GetDevice() : nullptr;
    PointerHashTable<uintptr_t>& submitted = data.oSubmittedQueries;
    if (device && device->oCaps.bOcclusionQueries && submitted.GetCount()) {
        // The results are polled without waiting, so the pending commands are flushed first to get
        // the queries on their way.
        if (GFXDeviceContext* context = GFXDeviceContext::GetCurrent()) context->Flush(false);
        PointerHashTable<u32>& hidden = data.oHiddenObjects;
        // Starts where the last call stopped. If entry 5 was late, entries 0 to 4 have already
        // been counted, and reading them again would raise their counts twice for one batch. The
        // table must therefore stay unchanged meanwhile, which SubmitQueries ensures by returning
        // while bCollecting is set.
        for (u32 i = data.iResumeIndex; i < submitted.GetCount(); ++i) {
            u32 samples = 0;
            if (!device->CheckOcclusionQuery(submitted.GetValueAt(i), samples)) {
                // Not ready: read on from here at the next setup, taking no new candidates meanwhile.
                data.iResumeIndex = i;
                data.bCollecting = true;
                return;
            }
            const void* object = submitted.GetKeyAt(i);
            if (!object) continue;
            u32 index = 0;
            if (samples == 0) {
                if (hidden.SearchIndex(object, index))
                    ++hidden.GetValueAt(index);
                else
                    hidden.Add(object, 1u);
            } else if (hidden.SearchIndex(object, index)) {
                // A single visible reading erases the count, so the object is drawn again at once
                // and must be found hidden from the start before it is culled.
                hidden.RemoveAt(index);
            }
        }
    }
    // Only the pairing of objects and queries is cleared. The query pool stays, and the next batch
    // reuses it from entry 0.
    submitted.RemoveAll(false);
    // The flag holds for one batch: unless it is set again before the next submission,
    // SubmitQueries drops the candidates and all hidden counts.
    data.bOccludersInView = false;
    data.bCollecting = false;
    data.iResumeIndex = 0;
}

// Sets nothing but the model matrix. Buffers, material and the other draw state must have been set
// up for the unit box beforehand.
void RendererOcclusionManager::DrawObjectAABox(Object* object) {
    GFXDevice* device = pRenderer ? pRenderer->GetDevice() : nullptr;
    if (!device || !object) return;
    const Matrix44 transform = ComputeBoxTransform(object);
    device->SetModelMatrix(&transform, nullptr);
    device->Draw(false, false, false, 1.0f, 0.0f, 1.0f);
}

}  // namespace EngineCore
}  // namespace Velmora
