// The "light" package's operations on an object's light block.
#include "EngineCore/HighLevel/AI/API/Light/AIScriptAPILight.h"

#include "EngineCore/HighLevel/AI/API/AIScriptAPIFrame.h"
#include "EngineCore/HighLevel/Object/Object.h"
#include "EngineCore/HighLevel/Object/ObjectLightAttributes.h"

namespace Velmora {
namespace EngineCore {

namespace {
// Reads and writes an object's light block for the script and the native bindings alike. Each
// public operation first resolves its object through GetLight and falls back to a default, or does
// nothing, when that gives null. The dynamic and active switches are bits of one flag word, so
// they go through two helpers that set, clear or test a single bit and leave the others as they
// were.
void SetLightFlag(Object* object, u32 flag, bool value) {
    ObjectLightAttributes* light = AIScriptAPILight::GetLight(object);
    if (light) light->SetFlags(value ? light->GetFlags() | flag : light->GetFlags() & ~flag);
}

bool HasLightFlag(Object* object, u32 flag) {
    const ObjectLightAttributes* light = AIScriptAPILight::GetLight(object);
    return light && (light->GetFlags() & flag) != 0;
}
}  // namespace

ObjectLightAttributes* AIScriptAPILight::GetLight(Object* object) {
    // The type is tested as a mask, so an object with further type bits still counts as a light.
    // The test must precede the static_cast below, which checks nothing itself.
    if (!object || !(object->GetType() & Object::kTypeLight)) return nullptr;
    return static_cast<ObjectLightAttributes*>(object->GetAttributes(Object::kTypeLight));
}

AIScriptAPILightType AIScriptAPILight::GetType(Object* object) {
    // bFound starts false, which lets a caller tell a missing light from a light whose type value
    // is 0.
    AIScriptAPILightType type;
    if (const ObjectLightAttributes* light = GetLight(object)) {
        type.iType = light->GetType();
        type.bFound = true;
    }
    return type;
}

bool AIScriptAPILight::IsDynamic(Object* object) { return HasLightFlag(object, ObjectLightAttributes::kFlagDynamic); }

void AIScriptAPILight::SetDynamic(Object* object, bool dynamic) {
    SetLightFlag(object, ObjectLightAttributes::kFlagDynamic, dynamic);
}

bool AIScriptAPILight::IsActive(Object* object) { return HasLightFlag(object, ObjectLightAttributes::kFlagActive); }

void AIScriptAPILight::SetActive(Object* object, bool active) {
    SetLightFlag(object, ObjectLightAttributes::kFlagActive, active);
}

void AIScriptAPILight::SetColor(Object* object, float r, float g, float b) {
    ObjectLightAttributes* light = GetLight(object);
    // Alpha is written along with the colour, so any earlier alpha in the block is replaced.
    if (light) light->SetColor(GFXColor(UnitColorByte(r), UnitColorByte(g), UnitColorByte(b), 255));
}

Vector3 AIScriptAPILight::GetColor(Object* object) {
    const ObjectLightAttributes* light = GetLight(object);
    return light ? UnitColorComponents(light->GetColor()) : Vector3(0.0f, 0.0f, 0.0f);
}

void AIScriptAPILight::SetClipMaskBit(Object* object, u32 bit, bool value) {
    // GetLight's result is passed on untested, so the helper receives null when there is no light.
    SetScriptClipMaskBit(GetLight(object), bit, value);
}

bool AIScriptAPILight::GetClipMaskBit(Object* object, u32 bit) { return GetScriptClipMaskBit(GetLight(object), bit); }

void AIScriptAPILight::SetDynamicShadowsViewSpaceClipRectangle(Object* object, float minX, float minY, float maxX,
                                                               float maxY) {
    ObjectLightAttributes* light = GetLight(object);
    if (light) light->SetShadowClipRect(minX, minY, maxX, maxY);
}

AIScriptAPILightRectangle AIScriptAPILight::GetDynamicShadowsViewSpaceClipRectangle(Object* object) {
    AIScriptAPILightRectangle rectangle;
    const ObjectLightAttributes* light = GetLight(object);
    // Without a light the struct keeps its initial values. The element order matches the setter's
    // parameters.
    if (light)
        light->GetShadowClipRect(rectangle.aValues[0], rectangle.aValues[1], rectangle.aValues[2],
                                 rectangle.aValues[3]);
    return rectangle;
}

}  // namespace EngineCore
}  // namespace Velmora
