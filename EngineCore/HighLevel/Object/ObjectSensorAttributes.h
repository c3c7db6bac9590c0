// The sensor attribute block: the spheres and boxes attached to an object that the scene tests
// against each other every frame, their world-space shapes, and the block's section of the object
// record. Shapes are kept in the object's local space, before its scale.
#pragma once

#include "EngineCore/HighLevel/Object/ObjectAttributes.h"
#include "EngineCore/LowLevel/Core/Containers/Array.h"
#include "EngineCore/LowLevel/Core/Math/Sphere.h"
#include "EngineCore/LowLevel/Core/Math/Vector.h"
#include "EngineCore/LowLevel/Core/Types.h"

namespace Velmora {
namespace EngineCore {

class File;
struct Matrix44;

// Only collision sensors (the kind every new sensor gets) take part in the scene's contacts.
enum ObjectSensorType : u8 { kObjectSensorTypeCollision = 2 };
enum ObjectSensorShapeType : u8 { kObjectSensorShapeTypeSphere = 1, kObjectSensorShapeTypeBox = 2 };

class ObjectSensorAttributes : public ObjectAttributes {
public:
    // At least one sensor may be active.
    enum Flags : u32 { kFlagHasActiveSensor = 0x1 };

    struct Sensor {
        enum Flags : u8 { kFlagActive = 0x1 };

        Sensor();

        u8 iFlags;
        // Chosen by the game; reported with the contact events.
        u8 iID;
        u8 eType;
        u8 eShapeType;
        // The sets this sensor belongs to and the sets it reacts to.
        u16 iCategoryBits;
        u16 iMaskBits;
        // The sphere's centre, or the box's minimum corner.
        Vector3 vFirst;
        Vector3 vBoxMax;
        float fRadius;
    };

    ObjectSensorAttributes() : iFlags(0) {}
    ~ObjectSensorAttributes() override {}

    u32 GetFlags() const { return iFlags; }
    u32 GetSensorCount() const { return aSensors.GetCount(); }
    // The operations taking an index expect it below GetSensorCount.
    const Sensor& GetSensorAt(u32 index) const { return aSensors[index]; }

    // Appends a default sensor (active sphere of radius 1); false with index kInvalidIndex when
    // the list cannot grow.
    bool CreateSensor(u32& index);
    // Appends a copy of the source object's sensor at sourceIndex, its position carried through
    // transform when one is given (for a box, both corners, the box then spanning their
    // component-wise minimum and maximum). False when the source has no such sensor or the list
    // cannot grow.
    bool CreateSensor(u32& index, const Object* source, u32 sourceIndex, const Matrix44* transform);
    // Removes the sensor (the following ones move down a place) when the index is valid.
    void DestroySensorAt(u32 index);
    void DestroyAllSensors();

    void SetSensorIDAt(u32 index, u8 id) { aSensors[index].iID = id; }
    void SetSensorTypeAt(u32 index, ObjectSensorType type) { aSensors[index].eType = type; }
    void SetSensorShapeTypeAt(u32 index, ObjectSensorShapeType type);
    void SetSensorActiveAt(u32 index, bool active);
    void SetSensorCategoryBitsAt(u32 index, u16 bits) { aSensors[index].iCategoryBits = bits; }
    void SetSensorMaskBitsAt(u32 index, u16 bits) { aSensors[index].iMaskBits = bits; }
    void SetSensorLocalSphereAt(u32 index, const Sphere& sphere);
    // Unscaled.
    Sphere GetSensorLocalSphereAt(u32 index) const;
    void SetSensorLocalBoxAt(u32 index, const Box& box);
    // The sensor's sphere in world space, under the object's own scale (not its parents').
    Sphere GetSensorSphereAt(u32 index) const;
    // The sensor's box with the object's own scale applied, in the object's local frame; corners
    // are not re-ordered for negative scales.
    Box GetSensorLocalBoxScaledAt(u32 index) const;

    // Appends the section's sensors, all active; false when the section cannot be opened.
    bool Load(File& file, u8 version) override;
    // Writes the newest layout; false when the section cannot be begun.
    bool Save(File& file) override;
    // Replaces the sensors with copies of the source object's; true.
    bool Copy(const Object* source) override;
    // The world box around every sphere and box sensor, active or not; false (box unchanged)
    // without one.
    bool ComputeBoundingBox(Box& box) override;

private:
    // Appends a sensor and marks the block as having an active one.
    bool AddSensor(const Sensor& sensor, u32& index);
    void InvalidateObjectBoundingVolumes();

    u32 iFlags;
    Array<Sensor, 0> aSensors;
};

}  // namespace EngineCore
}  // namespace Velmora
