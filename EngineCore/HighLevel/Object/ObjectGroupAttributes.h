// The group attribute block: the ordered list of an object's children. Adding a child parents it
// to the group's object and moves it into that object's scene; each parent link holds one
// reference to its child, the list itself holds none.
#pragma once

#include "EngineCore/HighLevel/Object/ObjectAttributes.h"
#include "EngineCore/LowLevel/Core/Containers/Array.h"
#include "EngineCore/LowLevel/Core/Types.h"

namespace Velmora {
namespace EngineCore {

class ObjectGroupAttributes : public ObjectAttributes {
public:
    ObjectGroupAttributes() {}
    // Detaches every child, keeping its world placement.
    ~ObjectGroupAttributes() override;

    // Appends the child (index kInvalidIndex) or inserts it before index. A child already in this
    // group is left where it is (true); the group's own object or one of its ancestors is refused
    // (false), and so, with a warning, is a child that would nest objects more than kMaxDepth levels
    // deep. keepGlobal keeps the child's world placement.
    bool AddSubObject(Object* child, bool keepGlobal, u32 index);
    // Detaches the first entry equal to child, keeping its world placement; false when absent.
    bool RemoveSubObject(Object* child, bool keepGlobal);
    bool RemoveSubObjectAt(u32 index, bool keepGlobal);
    void RemoveAllSubObjects(bool keepGlobal);
    u32 FindSubObjectIndex(const Object* child) const;
    // Sets or clears the visible flag of the direct children.
    void SetAllSubObjectsVisible(bool visible);

    u32 GetSubObjectCount() const { return aSubObjects.GetCount(); }
    Object* GetSubObjectAt(u32 index) const { return aSubObjects[index]; }

    // Deepest nesting of group records that loading follows; deeper child records are skipped.
    static constexpr u32 kMaxLoadDepth = 128;
    // Most levels of objects below a root: the per-level walks of the hierarchy (updates, transforms,
    // bounding volumes, destruction) stay within the stack and cost at most this per object.
    static constexpr u32 kMaxDepth = 1024;

    // The group's record section: the full records of the children (temporary and runtime children
    // and those of another parent are not written).
    bool Load(File& file, u8 version) override;
    bool Save(File& file) override;
    // Replaces the children with copies of the source group's children.
    bool Copy(const Object* source) override;
    // The children's searches, with the same arguments.
    bool SearchReferencedResources(Resource::Type type, ResourceRefList& list, bool modifiedOnly,
                                   bool excludeModels) override;
    bool SearchReferencedObjectModels(u32 types, Array<ObjectModel*>& list) override;

    void OnObjectUpdate() override {}
    // The union of the children's boxes; false without children.
    bool ComputeBoundingBox(Box& box) override;

private:
    // Moves the child into the group object's scene (or out of its own when the group has none).
    void MoveToGroupScene(Object* child) const;
    // Whether the group's record carries the child.
    static bool IsSaved(const Object* child, const Object* group);

    Array<Object*, 0> aSubObjects;
    // Group records being read, outermost first (loading runs on the main thread only).
    static u32 iLoadDepth;
};

}  // namespace EngineCore
}  // namespace Velmora
