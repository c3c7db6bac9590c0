// The scene object: a transform, a type bit mask with one attribute block per bit, up to five
// controllers, linked resources, cached bounding volumes and the distance activation and clipping
// settings. Objects come from the object factory and go back to it with their last reference.
#pragma once

#include "EngineCore/HighLevel/Object/Transform.h"
#include "EngineCore/Kernel/Resource.h"
#include "EngineCore/Kernel/ResourceRef.h"
#include "EngineCore/LowLevel/Core/Containers/Array.h"
#include "EngineCore/LowLevel/Core/Math/Box.h"

namespace Velmora {
namespace EngineCore {

class AIController;
class AnimController;
class DYNController;
class File;
class NAVController;
class ObjectAttributes;
class ObjectFactory;
class ObjectGroupAttributes;
class ObjectModel;
class SoundController;
class Scene;

class Object {
public:
    // Type bits, in the order every operation visits the attribute blocks.
    enum Type : u32 {
        kTypeDummy = 0,
        kTypeCamera = 0x1,
        kTypeGroup = 0x2,
        kTypeLight = 0x4,
        kTypeSfx = 0x8,
        kTypeShape = 0x10,
        kTypeSensor = 0x20,
        kTypeOccluder = 0x40,
        kTypeCollider = 0x80,
        kTypeReflector = 0x100,
        kTypeProjector = 0x200,
        kTypeAll = 0x7FFFFFFF
    };
    static constexpr u32 kAttributeCount = 10;

    enum Flags : u32 {
        kFlagVisible = 0x1,
        kFlagDistanceActivation = 0x2,
        kFlagTemporary = 0x4,
        kFlagDistanceClipping = 0x8,
        kFlagExcluded = 0x10,
        kFlagHasParent = 0x20,
        kFlagHasAIController = 0x40,
        kFlagHasAnimController = 0x80,
        kFlagHasNAVController = 0x100,
        kFlagHasDYNController = 0x200,
        kFlagHasSoundController = 0x400,
        kFlagNeverOccluded = 0x800,
        kFlagNeverReflected = 0x1000,
        kFlagNeverRefracted = 0x2000,
        kFlagFrustumActivation = 0x4000,
        kFlagCustomEventsWhileInactive = 0x8000,
        kFlagLinkedToParentSkeletonJoint = 0x10000,
        kFlagNeverActive = 0x20000,
        kFlagZoneActivation = 0x40000
    };

    enum State : u32 { kStateActive = 0x1, kStateBeingDestroyed = 0x2, kStateBoundingVolumesOutOfDate = 0x4 };

    static constexpr u32 kNoJoint = 0xFFFFFFFF;
    // IDs with this bit belong to runtime objects.
    static constexpr u32 kRuntimeIDFlag = 0x80000000;
    // The controller bits of the flags word, in the order their record sections follow.
    static constexpr u32 kControllerFlags = kFlagHasAIController | kFlagHasAnimController | kFlagHasNAVController |
                                            kFlagHasDYNController | kFlagHasSoundController;

    // The first fields of an object record.
    struct FileHeader {
        u32 iType;
        u8 iVersion;
        u8 iReserved8;
        u16 iReserved16;
    };
    // The record version written.
    static constexpr u8 kRecordVersion = 52;

    Object();
    ~Object();
    Object(const Object&) = delete;
    Object& operator=(const Object&) = delete;

    void AddRef() { ++iReferenceCount; }
    // Drops one reference; the last one returns the object to the factory.
    void Release();
    u32 GetReferenceCount() const { return iReferenceCount; }
    static ObjectFactory* GetFactory();

    u32 GetType() const { return iType; }
    u32 GetFlags() const { return iFlags; }
    void SetFlags(u32 flags) { iFlags = flags; }
    u32 GetState() const { return iState; }
    void SetState(u32 state) { iState = state; }
    u32 GetID() const { return iID; }
    void SetID(u32 id) { iID = id; }
    s32 GetSectorIndex() const { return iSectorIndex; }
    void SetSectorIndex(s32 index) { iSectorIndex = index; }

    Transform& GetTransform() { return oTransform; }
    const Transform& GetTransform() const { return oTransform; }
    Object* GetParent() const { return pParent; }
    Scene* GetScene() const { return pScene; }
    ObjectModel* GetModel() const { return pModel; }
    const Box& GetBoundingBox() const { return oBoundingBox; }
    const Sphere& GetBoundingSphere() const { return oBoundingSphere; }
    float GetBoundingSphereCenterDistance() const { return fBoundingSphereCenterDistance; }

    float GetActivationDistance() const { return fActivationDistance; }
    float GetDeactivationDistance() const { return fDeactivationDistance; }
    void SetActivationDistances(float activation, float deactivation);
    float GetClippingNearDistance() const { return fClippingNearDistance; }
    float GetClippingFarDistance() const { return fClippingFarDistance; }
    float GetClippingFadeTime() const { return fClippingFadeTime; }
    void SetClipping(float nearDistance, float farDistance, float fadeTime);
    float GetClippingFadeState() const { return fClippingFadeState; }
    float GetClippingOpacity() const { return fClippingOpacity; }

    // Moves the object under another one (or none). Each parent link holds one reference; a parent
    // that is the object itself or one of its descendants is refused (false).
    bool SetParent(Object* parent, bool keepGlobal);
    bool IsAncestorOf(const Object* other) const;
    // Enters or leaves a scene; the scene link holds one reference.
    void SetScene(Scene* scene);
    // Sets or clears the never-active flag; recursive reaches every descendant of a group.
    void SetNeverActive(bool never, bool recursive);

    // Creates the blocks of the requested type bits the object lacks, in type order; a block that
    // cannot be made leaves its bit clear. updateBounds recomputes the bounding volumes. True.
    bool CreateAttributes(u32 types, bool updateBounds);
    // Destroys the blocks of the requested type bits the object carries, in type order.
    void DestroyAttributes(u32 types, bool updateBounds);
    ObjectAttributes* GetAttributes(u32 typeBit) const;
    ObjectGroupAttributes* GetGroupAttributes() const;

    // The controllers. Create makes the controller (its bit must be clear), records the object in
    // it and sets the bit; false when it cannot be allocated. Destroy frees it and clears the bit.
    AIController* GetAIController() const { return pAIController; }
    bool CreateAIController();
    void DestroyAIController();
    AnimController* GetAnimController() const { return pAnimController; }
    bool CreateAnimController();
    void DestroyAnimController();
    NAVController* GetNAVController() const { return pNAVController; }
    bool CreateNAVController();
    void DestroyNAVController();
    DYNController* GetDYNController() const { return pDYNController; }
    bool CreateDYNController();
    void DestroyDYNController();
    SoundController* GetSoundController() const { return pSoundController; }
    bool CreateSoundController();
    void DestroySoundController();

    u32 GetLinkedResourceCount() const { return aLinkedResources.GetCount(); }
    Resource* GetLinkedResourceAt(u32 index) const { return aLinkedResources[index]; }
    // Keeps the resource alive with the object (one reference); false when it is listed already.
    bool AddLinkedResource(Resource* resource);
    void RemoveAllLinkedResources();

    // The object's record (ObjectRecord.cpp). Save repairs the type first (CheckIntegrity).
    bool Save(File& file);
    // Reads a whole record: the header, blocks made to match its type, then the body. False when
    // the record runs short (the fields it lacks keep their values).
    bool Load(File& file);
    // Reads the body of a record of that version into the object and the blocks it has.
    bool Load(File& file, u8 version);
    // The header, with the type numbering of versions up to 7 turned into type bits; false when
    // the header runs short.
    static bool LoadHeader(File& file, FileHeader& header);
    bool LoadLinkedResources(File& file, u8 version);
    bool SaveLinkedResources(File& file);
    // Clears every type bit whose block is missing; true.
    bool CheckIntegrity(bool fix);
    // A resource name as records store it: without the import marker in front.
    static String GetStoredResourceName(const String& name);

    // Copying (ObjectCopy.cpp): this object becomes a copy of source, apart from its ID, references,
    // parent, scene and sector; copyModel takes the source's model too.
    bool Copy(const Object& source, bool copyModel);
    bool CopyStatusFlags(const Object& source);
    // Makes this object's controllers match the source's and copies their contents.
    bool CopyControllers(const Object& source);
    bool CopyAttributes(const Object& source);
    bool CopyLinkedResources(const Object& source);
    // Appends the resources the object, its model, its blocks and its linked resources use (type
    // kTypeAll: every type) that the list lacks; true when something was appended.
    bool SearchReferencedResources(Resource::Type type, ResourceRefList& resources, bool modifiedOnly,
                                   bool excludeModels) const;
    // Appends the models the object and its blocks use that the list lacks.
    bool SearchReferencedObjectModels(u32 types, Array<ObjectModel*>& models) const;

    // Merges the meshes of the group's children into one new mesh, in the group's frame, given
    // to target with the children's sensors, and collider when all of them are (ObjectCombine.cpp).
    // The mesh is temporary (target must then have a runtime ID) or persistent under meshName.
    // False, with nothing made, when a child cannot join or the group has none.
    static bool CombineObjectsGroup(Object* group, Object* target, const String& meshName, bool temporary);

    // The model the object was made from (ObjectModelLink.cpp). The object holds a reference on
    // it unless it is the model's default object.
    bool SetModel(ObjectModel* model);
    void DetachModel() { SetModel(nullptr); }
    // Makes a new model of this object and takes it as its model; false without a model factory.
    bool CreateModel();
    // Takes the flags, distances, blocks and linked resources of the model's default object.
    bool UpdateFromModel();
    void OnModelChanged();
    bool IsModelDefaultObject() const;

    // Brings the transform and the bounding volumes up to date, members of a group included;
    // true when something moved.
    bool Update(bool force);
    // Tells every block that the transform changed.
    void OnUpdate();
    void UpdateBoundingVolumes();
    void UpdateBoundingVolumesInternal();
    void InvalidateBoundingVolumesInternal(bool toParent, bool toChildren);
    // The fade of distance clipping, from the camera distance and the frame time.
    void UpdateDistanceClipping(float distance, float dt);

    // Frame: the scene tells the object when its active state bit changes and runs it while it is
    // active; camera is the scene's active camera, null when there is none or it is this object.
    void OnActivate();
    void OnDeactivate();
    void RunOneFrame(float dt, const Object* camera);
    void Reinit();
    // Binds the transform to a joint of the parent's skeleton by the joint name's key, or unbinds it.
    void SetTransformLinkedToParentSkeletonJoint(u32 jointKey);
    u32 GetLinkedJoint() const { return iLinkedJoint; }
    // The global position: the translation, the computed one, or the cached one.
    Vector3 GetGlobalPosition() const;

private:
    void OnParentChanged();
    void OnSceneWillChange();
    void OnSceneChanged();
    // Refreshes the scene's per-type sets after the type bits changed.
    void UpdateSceneFastAccessCache();
    static u32 GetAttributesIndex(u32 typeBit);
    // The record body; recordType tells which attribute sections follow (blocks the object lacks
    // are skipped by size).
    bool LoadBody(File& file, u8 version, u32 recordType);
    // Reads the model name of a record and takes that model (or a placeholder of that name).
    void LoadModel(const String& storedName);

    u32 iType;
    u32 iFlags;
    u32 iState;
    u32 iReferenceCount;
    u32 iID;
    s32 iSectorIndex;
    float fActivationDistance;
    float fDeactivationDistance;
    float fClippingNearDistance;
    float fClippingFarDistance;
    float fClippingFadeTime;
    float fClippingFadeState;
    float fClippingOpacity;
    ObjectModel* pModel;
    Object* pParent;
    Scene* pScene;
    Transform oTransform;
    Box oBoundingBox;
    Sphere oBoundingSphere;
    float fBoundingSphereCenterDistance;
    u32 iLinkedJoint;
    // One block per type bit, in type order (owned); the attribute classes fill their slots.
    ObjectAttributes* aAttributes[kAttributeCount];
    // The controllers (owned), each present exactly when its flag bit is set.
    AIController* pAIController;
    AnimController* pAnimController;
    NAVController* pNAVController;
    DYNController* pDYNController;
    SoundController* pSoundController;
    Array<Resource*, Memory::kCategoryObjects> aLinkedResources;
};

}  // namespace EngineCore
}  // namespace Velmora
