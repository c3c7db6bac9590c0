// The operations of the "collider" package, free of Lua so that native bindings call them too.
// Each takes the object a handle resolved to (null for none). Only create acts on an object
// without the collider bit; the other setters then do nothing and the getters answer false.
#pragma once

namespace Velmora {
namespace EngineCore {

class Object;
class ObjectColliderAttributes;

class AIScriptAPICollider {
public:
    // The collider block of an object with the collider bit; null otherwise.
    static ObjectColliderAttributes* GetCollider(Object* object);

    // Create gives an object without the block one (its bounds brought up to date) and answers
    // whether it was made; an object that already has it is left as it is (false). Destroy takes
    // the block away, and with it the geometry in the scene's dynamics.
    static bool Create(Object* object);
    static void Destroy(Object* object);

    // The switches change the geometry's setting in the scene's dynamics only when the flag
    // changes: always disabled keeps it out; otherwise it is in, or follows the object's
    // activity when it is disabled while the object is inactive.
    static void SetAlwaysDisabled(Object* object, bool set);
    static bool IsAlwaysDisabled(Object* object);
    static void SetDisabledWhenObjectInactive(Object* object, bool set);
    static bool IsDisabledWhenObjectInactive(Object* object);
};

}  // namespace EngineCore
}  // namespace Velmora
