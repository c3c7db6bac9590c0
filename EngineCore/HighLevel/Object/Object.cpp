// Object: reference counting, hierarchy, bounding volumes and distance clipping.

#include "EngineCore/HighLevel/Object/Object.h"

#include <cmath>
#include <new>

#include "EngineCore/HighLevel/AI/AIController.h"
#include "EngineCore/HighLevel/Animation/AnimController.h"
#include "EngineCore/HighLevel/Dynamics/DYNController.h"
#include "EngineCore/HighLevel/Graphics/Meshes/GFXMeshInstance.h"
#include "EngineCore/HighLevel/Graphics/Meshes/GFXSkeleton.h"
#include "EngineCore/HighLevel/Graphics/Meshes/GFXSkinningData.h"
#include "EngineCore/HighLevel/Object/ObjectCameraAttributes.h"
#include "EngineCore/HighLevel/Object/ObjectColliderAttributes.h"
#include "EngineCore/HighLevel/Object/ObjectFactory.h"
#include "EngineCore/HighLevel/Object/ObjectGroupAttributes.h"
#include "EngineCore/HighLevel/Object/ObjectLightAttributes.h"
#include "EngineCore/HighLevel/Object/ObjectOccluderAttributes.h"
#include "EngineCore/HighLevel/Object/ObjectProjectorAttributes.h"
#include "EngineCore/HighLevel/Object/ObjectReflectorAttributes.h"
#include "EngineCore/HighLevel/Object/ObjectSensorAttributes.h"
#include "EngineCore/HighLevel/Object/ObjectSfxAttributes.h"
#include "EngineCore/HighLevel/Object/ObjectShapeAttributes.h"
#include "EngineCore/HighLevel/Scene/NAVController.h"
#include "EngineCore/HighLevel/Scene/Scene.h"
#include "EngineCore/HighLevel/Scene/SceneSectorManager.h"
#include "EngineCore/HighLevel/Sound/SoundController.h"
#include "EngineCore/Kernel/Kernel.h"
#include "EngineCore/Kernel/Resource.h"
#include "EngineCore/LowLevel/Core/Memory/SlabAllocator.h"

namespace Velmora {
namespace EngineCore {

namespace {
// Handed to Alloc together with __LINE__ by the controller creators, as the place of the
// allocation.
const char* const kObjectSourcePath = "EngineCore/HighLevel/Object/Object";

// The blocks asked for a box, in the order the bounding-volume update asks them; camera and
// collider blocks never give one.
const u32 kBoundingBoxOrder[] = {Object::kTypeShape,     Object::kTypeOccluder, Object::kTypeGroup,
                                 Object::kTypeSensor,    Object::kTypeLight,    Object::kTypeReflector,
                                 Object::kTypeProjector, Object::kTypeSfx};

// An all-zero box stands for "no box" in the bounding-volume update. The comparison is exact, so a
// box with no size still counts when it lies elsewhere: min and max both at (1, 0, 0) is not all
// zero.
bool IsAllZero(const Box& box) {
    return box.min.x == 0 && box.min.y == 0 && box.min.z == 0 && box.max.x == 0 && box.max.y == 0 && box.max.z == 0;
}

// Each attribute class has slabs of its own, shared by every object of the process (objects live
// on the main thread). They are never destroyed, so that an object outliving the kernel can still
// give its blocks back; a scene torn down empties whole slabs, kept for the next scene, instead of
// freeing one heap block per item.
template <typename T>
SlabAllocator& SlabsOf() {
    static_assert(alignof(T) <= SlabAllocator::kItemAlignment, "slab items are not aligned enough for the block");
    // The allocator is built by placement new in raw static bytes, so no destructor is registered
    // to run at exit. The lambda initialises the pointer and runs once per class T, on the first
    // call, setting the item size to that of T.
    alignas(SlabAllocator) static unsigned char aStorage[sizeof(SlabAllocator)];
    static SlabAllocator* const pSlabs = [] {
        SlabAllocator* slabs = new (aStorage) SlabAllocator();
        slabs->Init(sizeof(T), Memory::kCategoryObjects);
        return slabs;
    }();
    return *pSlabs;
}

// A new block of the class; null when memory runs out.
template <typename T>
ObjectAttributes* NewAttributesOf() {
    void* item = SlabsOf<T>().AllocItem();
    // The block is constructed in place in the slab item, so it must end with an explicit
    // destructor call and FreeItem, as DestroyAttributes does, and not with delete.
    return item ? new (item) T() : nullptr;
}

// A new block of the class that owns typeBit; null for a class the engine does not have yet or
// when memory runs out.
ObjectAttributes* NewAttributes(u32 typeBit) {
    // CreateAttributes passes one bit at a time and skips the bit when null comes back. A class
    // added here needs its case in SlabsFor as well, or its blocks would go back to the
    // projector's slabs.
    switch (typeBit) {
        case Object::kTypeCamera:
            return NewAttributesOf<ObjectCameraAttributes>();
        case Object::kTypeGroup:
            return NewAttributesOf<ObjectGroupAttributes>();
        case Object::kTypeLight:
            return NewAttributesOf<ObjectLightAttributes>();
        case Object::kTypeSensor:
            return NewAttributesOf<ObjectSensorAttributes>();
        case Object::kTypeOccluder:
            return NewAttributesOf<ObjectOccluderAttributes>();
        case Object::kTypeCollider:
            return NewAttributesOf<ObjectColliderAttributes>();
        case Object::kTypeSfx:
            return NewAttributesOf<ObjectSfxAttributes>();
        case Object::kTypeShape:
            return NewAttributesOf<ObjectShapeAttributes>();
        case Object::kTypeReflector:
            return NewAttributesOf<ObjectReflectorAttributes>();
        case Object::kTypeProjector:
            return NewAttributesOf<ObjectProjectorAttributes>();
        default:
            return nullptr;
    }
}

// The slabs of the class that owns typeBit, which a block of it goes back to.
SlabAllocator& SlabsFor(u32 typeBit) {
    // The pairs of bit and class must match those in NewAttributes, since each class has its own
    // allocator with its own item size. The default is enough for the projector because
    // DestroyAttributes asks only for bits set in iType, which CreateAttributes sets after a block
    // was made.
    switch (typeBit) {
        case Object::kTypeCamera:
            return SlabsOf<ObjectCameraAttributes>();
        case Object::kTypeGroup:
            return SlabsOf<ObjectGroupAttributes>();
        case Object::kTypeLight:
            return SlabsOf<ObjectLightAttributes>();
        case Object::kTypeSensor:
            return SlabsOf<ObjectSensorAttributes>();
        case Object::kTypeOccluder:
            return SlabsOf<ObjectOccluderAttributes>();
        case Object::kTypeCollider:
            return SlabsOf<ObjectColliderAttributes>();
        case Object::kTypeSfx:
            return SlabsOf<ObjectSfxAttributes>();
        case Object::kTypeShape:
            return SlabsOf<ObjectShapeAttributes>();
        case Object::kTypeReflector:
            return SlabsOf<ObjectReflectorAttributes>();
        default:  // the projector, the last class with blocks
            return SlabsOf<ObjectProjectorAttributes>();
    }
}
}  // namespace

// The object starts with one reference, held by whoever created it, and with no parent, scene,
// blocks or controllers. Fade state and opacity both start at 0, so with distance clipping on and
// a fade time set, an object first seen between the near and far distances stays at opacity 0
// until it comes within the near one.
Object::Object()
    : iType(kTypeDummy),
      iFlags(0),
      iState(kStateActive),
      iReferenceCount(1),
      iID(0),
      iSectorIndex(-1),
      fActivationDistance(100.0f),
      fDeactivationDistance(100.0f),
      fClippingNearDistance(100.0f),
      fClippingFarDistance(125.0f),
      fClippingFadeTime(0.5f),
      fClippingFadeState(0.0f),
      fClippingOpacity(0.0f),
      pModel(nullptr),
      pParent(nullptr),
      pScene(nullptr),
      oBoundingBox(Vector3(0, 0, 0), Vector3(0, 0, 0)),
      oBoundingSphere(Vector3(0, 0, 0), 0.0f),
      fBoundingSphereCenterDistance(0.0f),
      iLinkedJoint(kNoJoint),
      aAttributes(),
      pAIController(nullptr),
      pAnimController(nullptr),
      pNAVController(nullptr),
      pDYNController(nullptr),
      pSoundController(nullptr) {}

Object::~Object() {
    DetachModel();
    // Bounds are not rebuilt here: that would report an object on its way out to the sector
    // manager of its scene. The blocks go before the controllers, so a block's destructor can
    // still find the controllers in place.
    DestroyAttributes(kTypeAll, false);
    RemoveAllLinkedResources();
    DestroyAIController();
    DestroyAnimController();
    DestroyNAVController();
    DestroyDYNController();
    DestroySoundController();
}

ObjectFactory* Object::GetFactory() { return Kernel::GetInstance()->GetObjectFactory(); }

// Reaching zero does not delete the object directly; it is handed to the factory. A caller must
// not touch the object after its own reference is gone. Without a factory nothing more happens
// here.
void Object::Release() {
    if (--iReferenceCount != 0) return;
    ObjectFactory* factory = GetFactory();
    if (factory) factory->RemoveObject(this);
}

void Object::SetActivationDistances(float activation, float deactivation) {
    fActivationDistance = activation;
    fDeactivationDistance = deactivation;
}

// The values are stored unchecked and the opacity is left as it is; UpdateDistanceClipping applies
// them on its next call.
void Object::SetClipping(float nearDistance, float farDistance, float fadeTime) {
    fClippingNearDistance = nearDistance;
    fClippingFarDistance = farDistance;
    fClippingFadeTime = fadeTime;
}

// Walks up from other's parent, so an object is not its own ancestor, and null has none. The walk
// ends only because SetParent refuses links that would close a loop.
bool Object::IsAncestorOf(const Object* other) const {
    for (const Object* up = other ? other->pParent : nullptr; up; up = up->pParent) {
        if (up == this) return true;
    }
    return false;
}

bool Object::SetParent(Object* parent, bool keepGlobal) {
    if (parent == pParent) return true;
    // Making the object a child of itself or of one of its descendants would close a loop, and
    // walks along pParent would not end. A null parent passes this test and detaches the object.
    if (parent == this || IsAncestorOf(parent)) return false;
    // The joint link must be undone while pParent is still the old parent, because the skinning
    // data that lists this transform is found through it.
    if (iFlags & kFlagLinkedToParentSkeletonJoint) SetTransformLinkedToParentSkeletonJoint(kNoJoint);
    pParent = parent;
    if (parent) {
        AddRef();
        iFlags |= kFlagHasParent;
        oTransform.SetParent(&parent->oTransform, keepGlobal);
        OnParentChanged();
    } else {
        iFlags &= ~kFlagHasParent;
        oTransform.SetParent(nullptr, keepGlobal);
        OnParentChanged();
        Release();  // the parent link's reference; may return the object to the factory
    }
    return true;
}

void Object::OnParentChanged() {
    // The global placement depends on the parent, so the transform is brought up to date first,
    // then the bounds that may read the global position. The blocks are told last, when both
    // already fit the new parent.
    oTransform.Invalidate();
    oTransform.Update();
    UpdateBoundingVolumesInternal();
    for (ObjectAttributes* block : aAttributes) {
        if (block) block->OnObjectParentChanged();
    }
}

void Object::SetScene(Scene* scene) {
    if (scene == pScene) return;
    // The hooks run on both sides of the assignment: before it, blocks and the navigation
    // controller can still reach the old scene through pScene; after it, they see the new one, or
    // null. When leaving, Release stays last because the object may be gone afterwards.
    OnSceneWillChange();
    pScene = scene;
    if (scene) {
        AddRef();
        OnSceneChanged();
    } else {
        OnSceneChanged();
        Release();  // the scene link's reference
    }
}

void Object::OnSceneWillChange() {
    for (ObjectAttributes* block : aAttributes) {
        if (block) block->OnObjectSceneWillChange();
    }
    // The controller frees its nodes in the scene it leaves.
    if (pNAVController) pNAVController->Reinit();
}

void Object::OnSceneChanged() {
    for (ObjectAttributes* block : aAttributes) {
        if (block) block->OnObjectSceneChanged();
    }
    // These controllers are reset once pScene holds the new scene. The navigation controller is
    // missing here because OnSceneWillChange has already reset it.
    if (pAIController) pAIController->Reinit();
    if (pAnimController) pAnimController->Reinit();
    if (pDYNController) pDYNController->Reinit();
    if (pSoundController) pSoundController->Reinit();
}

void Object::SetNeverActive(bool never, bool recursive) {
    if (never)
        iFlags |= kFlagNeverActive;
    else
        iFlags &= ~kFlagNeverActive;
    // The flag has been changed on this object by now; only the descent needs a group block. It
    // passes recursive on as true, so the whole tree below is reached through nested groups.
    const ObjectGroupAttributes* group = GetGroupAttributes();
    if (!recursive || !group) return;
    for (u32 i = 0; i < group->GetSubObjectCount(); ++i) group->GetSubObjectAt(i)->SetNeverActive(never, true);
}

u32 Object::GetAttributesIndex(u32 typeBit) {
    // Only an exact single bit matches: 8 equals 1 << 3 and gives 3, while 6 has two bits set and
    // gives kInvalidIndex, as does 0. A mask of several types therefore cannot be used to look up
    // a block.
    for (u32 i = 0; i < kAttributeCount; ++i) {
        if (typeBit == (1u << i)) return i;
    }
    return kInvalidIndex;
}

ObjectAttributes* Object::GetAttributes(u32 typeBit) const {
    const u32 index = GetAttributesIndex(typeBit);
    return index == kInvalidIndex ? nullptr : aAttributes[index];
}

ObjectGroupAttributes* Object::GetGroupAttributes() const {
    // The index is used without a check, which relies on kTypeGroup being one of the bits below
    // kAttributeCount. The result is null when the object has no group block.
    return static_cast<ObjectGroupAttributes*>(aAttributes[GetAttributesIndex(kTypeGroup)]);
}

bool Object::CreateAttributes(u32 types, bool updateBounds) {
    for (u32 i = 0; i < kAttributeCount; ++i) {
        const u32 bit = 1u << i;
        // Types the object already has are left alone, so existing blocks keep their contents:
        // asking for bits 0 and 2 when bit 0 is present makes only the block for bit 2.
        if (!(types & bit) || (iType & bit)) continue;
        ObjectAttributes* block = NewAttributes(bit);
        if (!block) continue;
        // Slot and type bit are set together, before the block is told about its object, so that
        // its callbacks already find it through GetAttributes. A block that could not be made
        // leaves both untouched.
        aAttributes[i] = block;
        iType |= bit;
        block->SetObject(this);
        block->OnObjectChanged();
    }
    UpdateSceneFastAccessCache();
    if (updateBounds) UpdateBoundingVolumesInternal();
    return true;
}

void Object::DestroyAttributes(u32 types, bool updateBounds) {
    for (u32 i = 0; i < kAttributeCount; ++i) {
        const u32 bit = 1u << i;
        if (!(types & bit) || !(iType & bit)) continue;
        // The slot is cleared first: a block's destructor may call back into the object.
        ObjectAttributes* block = aAttributes[i];
        aAttributes[i] = nullptr;
        iType &= ~bit;
        // The block lives in a slab item, so it is destroyed in place and its memory returned
        // separately. FreeItem receives the ObjectAttributes pointer, which is the item's address
        // only as long as that base lies at the start of the block class.
        block->~ObjectAttributes();
        SlabsFor(bit).FreeItem(block);
    }
    UpdateSceneFastAccessCache();
    if (updateBounds) UpdateBoundingVolumesInternal();
}

// The flag follows the pointer: set after a successful allocation, cleared after a failed one. The
// owner is set before the scene refreshes its cache, so the scene meets a controller that knows
// its object. The other controller creators keep the same order.
bool Object::CreateAIController() {
    if (!Alloc(pAIController, true, kObjectSourcePath, __LINE__, Memory::kCategoryAI)) {
        iFlags &= ~kFlagHasAIController;
        return false;
    }
    pAIController->SetOwnerObject(this);
    iFlags |= kFlagHasAIController;
    UpdateSceneFastAccessCache();
    return true;
}

void Object::DestroyAIController() {
    if (!pAIController) return;
    // Cleared first: an instance's destruction may reach the object.
    AIController* controller = pAIController;
    pAIController = nullptr;
    iFlags &= ~kFlagHasAIController;
    Free(controller);
    // Runs after pointer and flag are cleared, so the scene refreshes its cache from an object
    // that no longer shows the controller.
    UpdateSceneFastAccessCache();
}

bool Object::CreateAnimController() {
    if (!Alloc(pAnimController, true, kObjectSourcePath, __LINE__, Memory::kCategoryAnimations)) {
        iFlags &= ~kFlagHasAnimController;
        return false;
    }
    pAnimController->SetObject(this);
    iFlags |= kFlagHasAnimController;
    UpdateSceneFastAccessCache();
    return true;
}

void Object::DestroyAnimController() {
    if (!pAnimController) return;
    AnimController* controller = pAnimController;
    // As with the AI controller, the member is cleared before Free, so that code reached from the
    // destruction finds no half-destroyed controller.
    pAnimController = nullptr;
    iFlags &= ~kFlagHasAnimController;
    Free(controller);
    UpdateSceneFastAccessCache();
}

bool Object::CreateNAVController() {
    if (!Alloc(pNAVController, true, kObjectSourcePath, __LINE__, Memory::kCategoryNavigation)) {
        iFlags &= ~kFlagHasNAVController;
        return false;
    }
    // The controller needs its object before the scene cache is refreshed. From here on it is also
    // reset each time the object changes scene.
    pNAVController->SetObject(this);
    iFlags |= kFlagHasNAVController;
    UpdateSceneFastAccessCache();
    return true;
}

void Object::DestroyNAVController() {
    if (!pNAVController) return;
    NAVController* controller = pNAVController;
    pNAVController = nullptr;
    iFlags &= ~kFlagHasNAVController;
    Free(controller);
    UpdateSceneFastAccessCache();
}

bool Object::CreateDYNController() {
    if (!Alloc(pDYNController, true, kObjectSourcePath, __LINE__, Memory::kCategoryDynamics)) {
        iFlags &= ~kFlagHasDYNController;
        return false;
    }
    // Once attached, the controller is told of every OnUpdate of the object and is reset after a
    // change of scene.
    pDYNController->SetObject(this);
    iFlags |= kFlagHasDYNController;
    UpdateSceneFastAccessCache();
    return true;
}

void Object::DestroyDYNController() {
    if (!pDYNController) return;
    DYNController* controller = pDYNController;
    pDYNController = nullptr;
    iFlags &= ~kFlagHasDYNController;
    Free(controller);
    UpdateSceneFastAccessCache();
}

bool Object::CreateSoundController() {
    if (!Alloc(pSoundController, true, kObjectSourcePath, __LINE__, Memory::kCategorySounds)) {
        iFlags &= ~kFlagHasSoundController;
        return false;
    }
    // Like the dynamics controller, this one hears of the object's updates through OnUpdate.
    pSoundController->SetObject(this);
    iFlags |= kFlagHasSoundController;
    UpdateSceneFastAccessCache();
    return true;
}

void Object::DestroySoundController() {
    if (!pSoundController) return;
    SoundController* controller = pSoundController;
    pSoundController = nullptr;
    iFlags &= ~kFlagHasSoundController;
    Free(controller);
    UpdateSceneFastAccessCache();
}

void Object::UpdateSceneFastAccessCache() {
    // Does nothing outside a scene, so blocks and controllers can be created before the object is
    // placed in one.
    if (pScene) pScene->UpdateFastAccessCacheForObject(this);
}

bool Object::Update(bool force) {
    // The own transform comes first, since the sub-objects are placed relative to it; the own
    // bounds come last, after those of the sub-objects. The result tells the parent whether
    // anything in this subtree changed.
    bool moved = force;
    if (force || oTransform.IsOutOfDate()) {
        oTransform.Update();
        moved = true;
    }
    bool changed = moved;
    const ObjectGroupAttributes* group = GetGroupAttributes();
    for (u32 i = 0; group && i < group->GetSubObjectCount(); ++i) {
        // The children get moved, not changed: a parent that moved forces its whole subtree, but
        // one child that moved does not force its siblings. With the parent at rest and one child
        // moved, that child returns true and the parent still runs OnUpdate and rebuilds its
        // bounds.
        if (group->GetSubObjectAt(i)->Update(moved)) changed = true;
    }
    if (changed) {
        OnUpdate();
        UpdateBoundingVolumesInternal();
    } else if (iState & kStateBoundingVolumesOutOfDate) {
        // Only the bounds were marked stale, so they are rebuilt without OnUpdate, and the result
        // stays false. The parent does not learn of it this way, which is why invalidation can
        // mark the ancestors itself.
        UpdateBoundingVolumesInternal();
    }
    return changed;
}

void Object::OnUpdate() {
    for (ObjectAttributes* block : aAttributes) {
        if (block) block->OnObjectUpdate();
    }
    // Only the dynamics and sound controllers follow updates, after the blocks. The bounds are
    // still the old ones at this point, because Update rebuilds them after this call.
    if (pDYNController) pDYNController->OnObjectUpdate();
    if (pSoundController) pSoundController->OnObjectUpdate();
}

void Object::UpdateBoundingVolumes() {
    const ObjectGroupAttributes* group = GetGroupAttributes();
    // Descends even when this object's own bounds are current, since a sub-object may have been
    // marked alone. Children go first, so that blocks asked for a box afterwards find them up to
    // date.
    for (u32 i = 0; group && i < group->GetSubObjectCount(); ++i) group->GetSubObjectAt(i)->UpdateBoundingVolumes();
    if (iState & kStateBoundingVolumesOutOfDate) UpdateBoundingVolumesInternal();
}

Vector3 Object::GetGlobalPosition() const {
    // Without a parent the local translation is already global. With one, a stale transform has
    // the position computed directly, so this const method need not refresh the stored matrix.
    if (!pParent) return oTransform.GetTranslation();
    if (oTransform.IsOutOfDate()) return oTransform.ComputeGlobalTranslation();
    const Matrix44& m = oTransform.GetLocalToGlobalMatrix();
    const float w = m.m[15];
    // The translation is divided by the matrix's w: (2, 4, 6) with w = 2 gives (1, 2, 3). A w near
    // zero would blow up the division, so the origin is returned instead.
    if (std::fabs(w) < 1e-6f) return Vector3(0, 0, 0);
    const Vector3 row = m.GetTranslation();
    return Vector3(row.x / w, row.y / w, row.z / w);
}

// The first block that gives a box sets it; later ones widen it unless their box is all zero.
// Without a box, or with an all-zero one, the object gets a unit cube around its global position.
void Object::UpdateBoundingVolumesInternal() {
    bool valid = false;
    for (u32 bit : kBoundingBoxOrder) {
        ObjectAttributes* block = GetAttributes(bit);
        if (!block) continue;
        if (!valid) {
            // The first box is written straight into the member. When the block returns false,
            // valid stays false and the next block in the order is tried as the first.
            valid = block->ComputeBoundingBox(oBoundingBox);
            continue;
        }
        Box box(Vector3(0, 0, 0), Vector3(0, 0, 0));
        // The return value is not needed: the local box starts all zero, so a block that leaves it
        // untouched is skipped by the next test.
        block->ComputeBoundingBox(box);
        if (IsAllZero(box)) continue;
        oBoundingBox.Extend(box.min);
        oBoundingBox.Extend(box.max);
    }
    if (!valid || IsAllZero(oBoundingBox)) {
        const Vector3 position = GetGlobalPosition();
        const Vector3 half(0.5f, 0.5f, 0.5f);
        // At position (10, 0, 0) this gives x from 9.5 to 10.5 and y and z from -0.5 to 0.5, so an
        // object without a shape still has a volume.
        oBoundingBox = Box(position - half, position + half);
    }
    // The sphere encloses the box, its radius being half the diagonal. A box from (0, 0, 0) to (2,
    // 4, 4) has its centre at (1, 2, 2) and a diagonal of 6, so the radius is 3; the centre's
    // distance from the origin is also 3.
    oBoundingSphere.center = (oBoundingBox.min + oBoundingBox.max) * 0.5f;
    oBoundingSphere.radius = (oBoundingBox.max - oBoundingBox.min).GetLength() * 0.5f;
    fBoundingSphereCenterDistance = oBoundingSphere.center.GetLength();
    iState &= ~kStateBoundingVolumesOutOfDate;
    SceneSectorManager* sectors = pScene ? pScene->GetSectorManager() : nullptr;
    // The sector manager is told last, when box and sphere are both new and the stale mark is
    // cleared.
    if (sectors) sectors->UpdateObject(this, nullptr);
}

void Object::InvalidateBoundingVolumesInternal(bool toParent, bool toChildren) {
    // This only marks; Update or UpdateBoundingVolumes does the rebuilding later. The descent
    // passes toParent as false, because the ancestors need marking just once, from the object
    // where the call began.
    iState |= kStateBoundingVolumesOutOfDate;
    for (Object* up = toParent ? pParent : nullptr; up; up = up->pParent) up->iState |= kStateBoundingVolumesOutOfDate;
    const ObjectGroupAttributes* group = toChildren ? GetGroupAttributes() : nullptr;
    for (u32 i = 0; group && i < group->GetSubObjectCount(); ++i)
        group->GetSubObjectAt(i)->InvalidateBoundingVolumesInternal(false, true);
}

void Object::UpdateDistanceClipping(float distance, float dt) {
    if (!(iFlags & kFlagDistanceClipping)) return;
    const float fade = fClippingFadeTime;
    // Without a usable fade time the opacity switches at once, which also keeps the divisions
    // below away from zero. Between near and far the last opacity stays, so an object hovering
    // around one distance does not flicker.
    if (fade <= 1e-6f) {
        if (distance <= fClippingNearDistance)
            fClippingOpacity = 1.0f;
        else if (distance >= fClippingFarDistance)
            fClippingOpacity = 0.0f;
        return;
    }
    // The state is a signed timer from -fade to fade: positive while appearing, negative while
    // vanishing. With near 100, far 125, fade 0.5 and dt 0.1, distance 90 takes it from 0 to 0.1
    // and the opacity to 0.2; at 0.5 the object is fully visible. Moving to distance 130 then
    // gives -0.1 and (-0.1 + 0.5) / 0.5 = 0.8.
    float state = fClippingFadeState;
    if (distance <= fClippingNearDistance) {
        if (state < fade) state = std::fmin(fade, dt + std::fmax(0.0f, state));
    } else if (distance >= fClippingFarDistance) {
        if (state > -fade) state = std::fmax(-fade, std::fmin(0.0f, state) - dt);
    } else if (state > 0.0f && state < fade) {
        state = std::fmin(fade, state + dt);
    } else if (state < 0.0f && state > -fade) {
        state = std::fmax(-fade, state - dt);
    }
    // Covers finished fades and the untouched state; the exact comparison works because the state
    // is then a plain copy.
    if (state == fClippingFadeState) return;
    fClippingFadeState = state;
    fClippingOpacity = state >= 0.0f ? state / fade : (state + fade) / fade;
}

// Only a shape parent's skinned mesh can drive the transform; until shapes are part of the engine
// the key and the flag are all there is to record.
void Object::SetTransformLinkedToParentSkeletonJoint(u32 jointKey) {
    if (jointKey == iLinkedJoint) return;
    // The skinning data of the parent's shape moves the transforms listed on its joints.
    const auto* shape = pParent && (pParent->GetType() & kTypeShape)
                            ? static_cast<const ObjectShapeAttributes*>(pParent->GetAttributes(kTypeShape))
                            : nullptr;
    // Each step yields null when the one before it is missing, so a parent without a shape, mesh
    // instance, skinning data or skeleton just skips the attaching below.
    const GFXMeshInstance* instance = shape ? shape->GetMeshInstance() : nullptr;
    GFXSkinningData* skinning = instance ? instance->GetSkinningData() : nullptr;
    const GFXSkeleton* skeleton = skinning ? skinning->GetSkeleton() : nullptr;
    u32 index = 0;
    // The old joint lets go of the transform before the new one takes it, so two joints do not
    // drive it at once. The index is valid only when the search succeeds, and it is narrowed to
    // eight bits, so joint indices must stay below 256.
    if (skeleton && iLinkedJoint != kNoJoint && skeleton->SearchJointIndex(iLinkedJoint, index))
        skinning->RemoveAttachedTransform(static_cast<u8>(index), &oTransform);
    if (skeleton && jointKey != kNoJoint && skeleton->SearchJointIndex(jointKey, index))
        skinning->AddAttachedTransform(static_cast<u8>(index), &oTransform);
    // The key and flag are recorded even when no joint was found. SetParent relies on the flag to
    // know that a link has to be undone.
    iLinkedJoint = jointKey;
    if (jointKey != kNoJoint)
        iFlags |= kFlagLinkedToParentSkeletonJoint;
    else
        iFlags &= ~kFlagLinkedToParentSkeletonJoint;
}

}  // namespace EngineCore
}  // namespace Velmora
