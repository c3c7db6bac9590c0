// The operations of the "light" package, free of Lua so that native bindings call them too. Each
// takes the object a handle resolved to (null for none) and works on its light block; an object
// without the light bit counts as none: setters then do nothing and getters give their defaults
// (nil for the type, false, black, the rectangle -1, -1, 1, 1). The rows write the block's
// members as they are: nothing is rebuilt, and no row sets the light's type.
#pragma once

#include "EngineCore/HighLevel/AI/API/AIScriptAPIPackage.h"
#include "EngineCore/LowLevel/Core/Math/Vector.h"

struct lua_State;
namespace KVEX {
struct AIVariable;
}

namespace Velmora {
namespace EngineCore {

class Object;
class ObjectLightAttributes;

// The light's type, or nil when there is no light.
struct AIScriptAPILightType {
    u16 iType = 0;
    bool bFound = false;
};
int AIScriptAPIPushResult(lua_State* state, const AIScriptAPILightType& value);
int AIScriptAPIWriteNativeResult(KVEX::AIVariable* results, const AIScriptAPILightType& value);

// A view-space rectangle: minimum x, minimum y, maximum x, maximum y.
struct AIScriptAPILightRectangle {
    float aValues[4] = {-1.0f, -1.0f, 1.0f, 1.0f};
};
int AIScriptAPIPushResult(lua_State* state, const AIScriptAPILightRectangle& value);
int AIScriptAPIWriteNativeResult(KVEX::AIVariable* results, const AIScriptAPILightRectangle& value);

class AIScriptAPILight {
public:
    // The light block of an object with the light bit; null otherwise.
    static ObjectLightAttributes* GetLight(Object* object);

    static AIScriptAPILightType GetType(Object* object);
    static bool IsDynamic(Object* object);
    static void SetDynamic(Object* object, bool dynamic);
    static bool IsActive(Object* object);
    static void SetActive(Object* object, bool active);

    // Unit components in (each through UnitColorByte), alpha 255; read back over 255.
    static void SetColor(Object* object, float r, float g, float b);
    static Vector3 GetColor(Object* object);

    // The bit a script's number addresses (ScriptMaskBit): 16 to 31 change nothing and read false.
    static void SetClipMaskBit(Object* object, u32 bit, bool value);
    static bool GetClipMaskBit(Object* object, u32 bit);

    // The rectangle that bounds the light's dynamic shadows, stored as given.
    static void SetDynamicShadowsViewSpaceClipRectangle(Object* object, float minX, float minY, float maxX, float maxY);
    static AIScriptAPILightRectangle GetDynamicShadowsViewSpaceClipRectangle(Object* object);
};

}  // namespace EngineCore
}  // namespace Velmora
