// The operations of the "projector" package, free of Lua so that native bindings call them too.
// Each takes the object a handle resolved to (null for none) and works on its projector block; an
// object without the projector bit counts as none: setters then do nothing and getters give their
// defaults (0, black, false). The angle and distance setters go through the block's own setters,
// which keep the field of view within 0.001..2 pi radians and the near distance at 0.001 or more,
// rebuild the projection and mark the bounds stale; colour and map setters only store.
#pragma once

#include "EngineCore/LowLevel/Core/Math/Vector.h"
#include "EngineCore/LowLevel/Core/Strings/StringView.h"
#include "EngineCore/LowLevel/Core/Types.h"

namespace Velmora {
namespace EngineCore {

class MOVMovie;
class Object;
class ObjectProjectorAttributes;

class AIScriptAPIProjector {
public:
    // The projector block of an object with the projector bit; null otherwise.
    static ObjectProjectorAttributes* GetProjector(Object* object);

    // Unit components in (each through UnitColorByte), read back over 255. The colour keeps the
    // alpha byte, which is the opacity; the opacity keeps red, green and blue.
    static void SetColor(Object* object, float r, float g, float b);
    static Vector3 GetColor(Object* object);
    static void SetOpacity(Object* object, float opacity);
    static float GetOpacity(Object* object);

    // Degrees in and out, radians stored.
    static void SetFieldOfView(Object* object, float degrees);
    static float GetFieldOfView(Object* object);
    static void SetMinClipDistance(Object* object, float distance);
    static float GetMinClipDistance(Object* object);
    static void SetMaxClipDistance(Object* object, float distance);
    static float GetMaxClipDistance(Object* object);

    // The projected map by resource name and kind (the kind's low 8 bits: 1 texture, 2 texture
    // clip, 3 render map, 4 movie, 5 pixel map; others change nothing). An empty name drops the
    // map whatever the kind; a name that finds no resource keeps the current map. A new movie
    // keeps its own play state (a loaded movie waits paused).
    static void SetMap(Object* object, StringView name, u32 kind);
    // The movie commands act only while the map is a movie.
    static void PlayMapMovie(Object* object);
    static void PauseMapMovie(Object* object);
    static void StopMapMovie(Object* object);
    // The movie projected, or null while the map is none or of another kind.
    static MOVMovie* GetMapMovie(Object* object);

    // The bit a script's number addresses (ScriptMaskBit): 16 to 31 change nothing and read false.
    static void SetClipMaskBit(Object* object, u32 bit, bool value);
    static bool GetClipMaskBit(Object* object, u32 bit);
};

}  // namespace EngineCore
}  // namespace Velmora
