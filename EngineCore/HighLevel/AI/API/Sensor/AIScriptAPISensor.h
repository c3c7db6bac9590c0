// The operations of the "sensor" package, free of Lua so that native bindings call them too. Each
// takes the object a handle resolved to (null for none) and works on its sensor block by the
// sensor's position in the list; an object without the sensor bit, or a position that is not below
// the count, counts as none: setters then do nothing and getters give their defaults (0 sensors,
// false, and nil for the ID, shape type, radius, centres and sizes).
#pragma once

#include "EngineCore/HighLevel/AI/API/AIScriptAPIOptionalResults.h"
#include "EngineCore/LowLevel/Core/Math/Vector.h"
#include "EngineCore/LowLevel/Core/Types.h"

struct lua_State;
namespace KVEX {
struct AIVariable;
}

namespace Velmora {
namespace EngineCore {

class Object;
class ObjectSensorAttributes;

// A number read from a sensor, or nil when there was no sensor to read.
using AIScriptAPISensorNumber = AIScriptAPIOptionalNumber;

// A point or size read from a sensor: three numbers, or three nils when there was no sensor.
using AIScriptAPISensorVector = AIScriptAPIOptionalVector;

class AIScriptAPISensor {
public:
    // The sensor block of an object with the sensor bit; null otherwise.
    static ObjectSensorAttributes* GetSensors(Object* object);

    // The list. Add gives the object a sensor block when it has none and appends an active sensor
    // (ID 0, category and mask bits 1, radius 1, centre and corners at the origin) of the shape
    // kind's low 8 bits, any value; false when the block or the list cannot grow. Removing the
    // last sensor, and RemoveAll, take the block away.
    static u32 GetCount(Object* object);
    static bool Add(Object* object, u32 shapeType);
    static void RemoveAt(Object* object, u32 index);
    static void RemoveAll(Object* object);

    // Switches, IDs (their low 8 bits) and the shape kind.
    static void SetActiveAt(Object* object, u32 index, bool active);
    static bool IsActiveAt(Object* object, u32 index);
    static void SetAllActive(Object* object, bool active);
    static AIScriptAPISensorNumber GetIDAt(Object* object, u32 index);
    static void SetIDAt(Object* object, u32 index, u32 id);
    static AIScriptAPISensorNumber GetShapeTypeAt(Object* object, u32 index);

    // Shapes. The sphere's centre and the box's minimum corner are one stored point. Points come
    // in from and go out to a space (0 global, 1 parent, any other local) with translation,
    // rotation, scale and shear; sizes and radii are local and never converted. A box keeps its
    // size when moved and its centre when resized; a negative size swaps that axis's corners, and
    // the size reads back positive.
    static void SetSphereCenterAt(Object* object, u32 index, float x, float y, float z, u32 space);
    static void SetSphereRadiusAt(Object* object, u32 index, float radius);
    static AIScriptAPISensorVector GetSphereCenterAt(Object* object, u32 index, u32 space);
    static AIScriptAPISensorNumber GetSphereRadiusAt(Object* object, u32 index);
    static void SetBoxCenterAt(Object* object, u32 index, float x, float y, float z, u32 space);
    static void SetBoxSizeAt(Object* object, u32 index, float sx, float sy, float sz);
    static AIScriptAPISensorVector GetBoxCenterAt(Object* object, u32 index, u32 space);
    static AIScriptAPISensorVector GetBoxSizeAt(Object* object, u32 index);

    // Filters: the bit number modulo 32; the sets are 16 bits wide, so 16 to 31 set nothing and
    // read false.
    static void SetCategoryBitAt(Object* object, u32 index, u32 bit, bool value);
    static bool GetCategoryBitAt(Object* object, u32 index, u32 bit);
    static void SetMaskBitAt(Object* object, u32 index, u32 bit, bool value);
    static bool GetMaskBitAt(Object* object, u32 index, u32 bit);
};

}  // namespace EngineCore
}  // namespace Velmora
