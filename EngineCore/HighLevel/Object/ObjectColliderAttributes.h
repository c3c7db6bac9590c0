// The collider attribute block: the handles of the static collision geometry that the scene's
// dynamics manager builds for the object, and the rules that enable or disable that geometry while
// the object is inactive or always. Whenever the object is in a scene, the geometry is enabled
// exactly when it is not always disabled and (it is not disabled when inactive, or the object is
// active); state bit kStateEnabled records the last setting. The ray queries read that state from
// any thread while the main thread changes it, so it is kept atomic.
#pragma once

#include <atomic>

#include "EngineCore/HighLevel/Object/ObjectAttributes.h"
#include "EngineCore/LowLevel/Core/Containers/Array.h"
#include "EngineCore/LowLevel/Core/Types.h"

namespace Velmora {
namespace EngineCore {

class File;
class SceneDynamicsManager;

class ObjectColliderAttributes : public ObjectAttributes {
public:
    enum Flags : u32 { kFlagDisableWhenObjectInactive = 0x1, kFlagAlwaysDisabled = 0x2 };
    enum State : u32 { kStateEnabled = 0x1 };

    ObjectColliderAttributes() : iFlags(0), iState(kStateEnabled) {}
    // Removes the object's geometry from its scene's dynamics manager.
    ~ObjectColliderAttributes() override;

    u32 GetFlags() const { return iFlags; }
    u32 GetState() const { return iState.load(std::memory_order_relaxed); }
    void SetDisableWhenObjectInactive(bool disable);
    void SetAlwaysDisabled(bool disabled);
    // Enables or disables every geometry handle; nothing happens without an object in a scene or
    // when the state already matches.
    void EnableSceneStaticGeoms(bool enable);
    // Has the scene's dynamics manager build the object's geometry again (after its mesh changed).
    void UpdateSceneStaticGeomData();

    // The dynamics manager records and forgets the handles it issues for this object. Adding a
    // handle already listed changes nothing (false).
    bool AddSceneStaticGeomID(unsigned long handle);
    void RemoveSceneStaticGeomID(unsigned long handle);
    u32 GetSceneStaticGeomIDCount() const { return aStaticGeomIDs.GetCount(); }
    unsigned long GetSceneStaticGeomIDAt(u32 index) const { return aStaticGeomIDs[index]; }

    // Reads the flags of a record of version 43 and later (older records hold an empty section);
    // state and geometry follow at the next change. False when the section cannot be opened.
    bool Load(File& file, u8 version) override;
    // Writes the flags; false when the section cannot be begun.
    bool Save(File& file) override;
    // Takes the source collider's two rules through their setters; true.
    bool Copy(const Object* source) override;
    // A collider has no box of its own: a zero box, true.
    bool ComputeBoundingBox(Box& box) override;
    // The geometry follows the object: built when the block is made or the object enters a scene,
    // removed before it leaves, moved after each transform update.
    void OnObjectChanged() override;
    void OnObjectSceneWillChange() override;
    void OnObjectSceneChanged() override;
    void OnObjectUpdate() override;
    void OnObjectActivate() override;
    void OnObjectDeactivate() override;

private:
    bool IsObjectInScene() const;
    SceneDynamicsManager* GetDynamicsManager() const;
    bool IsObjectActive() const;
    bool IsEnabled() const;
    // Sets every handle to the setting and records it in the state.
    void SetStaticGeomsEnabled(bool enable);

    u32 iFlags;
    std::atomic<u32> iState;
    Array<unsigned long, 0> aStaticGeomIDs;
};

}  // namespace EngineCore
}  // namespace Velmora
