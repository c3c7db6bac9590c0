// The "projector" package's operations on an object's projector block.
#include "EngineCore/HighLevel/AI/API/Projector/AIScriptAPIProjector.h"

#include "EngineCore/HighLevel/AI/API/AIScriptAPIFrame.h"
#include "EngineCore/HighLevel/AI/API/AIScriptAPIResourceName.h"
#include "EngineCore/HighLevel/Movie/MOVMovie.h"
#include "EngineCore/HighLevel/Object/Object.h"
#include "EngineCore/HighLevel/Object/ObjectProjectorAttributes.h"

namespace Velmora {
namespace EngineCore {

namespace {
// Degrees to radians and back, as every script angle.
constexpr float kRadiansPerDegree = 0.017453292f;
// The reciprocal of the constant above, so an angle survives the round trip up to float rounding:
// 60 degrees is stored as about 1.0472 radians and reads back as about 60.
constexpr float kDegreesPerRadian = 57.29578f;
}  // namespace

// The gate that the operations below pass through. The type is a set of bits, hence the & test,
// and the same bit then selects the attribute block, which is what makes the unchecked cast
// correct.
ObjectProjectorAttributes* AIScriptAPIProjector::GetProjector(Object* object) {
    if (!object || !(object->GetType() & Object::kTypeProjector)) return nullptr;
    return static_cast<ObjectProjectorAttributes*>(object->GetAttributes(Object::kTypeProjector));
}

void AIScriptAPIProjector::SetColor(Object* object, float r, float g, float b) {
    ObjectProjectorAttributes* projector = GetProjector(object);
    // The current alpha is read back and passed in again, because SetColor replaces all four
    // channels; an alpha byte of 128 is still 128 after a colour change.
    if (projector)
        projector->SetColor(
            GFXColor(UnitColorByte(r), UnitColorByte(g), UnitColorByte(b), projector->GetColor().GetAlpha()));
}

Vector3 AIScriptAPIProjector::GetColor(Object* object) {
    const ObjectProjectorAttributes* projector = GetProjector(object);
    return projector ? UnitColorComponents(projector->GetColor()) : Vector3(0.0f, 0.0f, 0.0f);
}

void AIScriptAPIProjector::SetOpacity(Object* object, float opacity) {
    ObjectProjectorAttributes* projector = GetProjector(object);
    // Alpha is the low byte of iRGBA. The mask clears it and the OR puts the new one in:
    // 0x11223344 at full opacity becomes 0x112233FF. The new value must fit in 8 bits, or it would
    // spill into the colour.
    if (projector) projector->SetColor(GFXColor((projector->GetColor().iRGBA & 0xFFFFFF00u) | UnitColorByte(opacity)));
}

// A result of 0 means either a fully transparent projector or no projector at all.
float AIScriptAPIProjector::GetOpacity(Object* object) {
    const ObjectProjectorAttributes* projector = GetProjector(object);
    return projector ? UnitColorComponent(projector->GetColor().GetAlpha()) : 0.0f;
}

void AIScriptAPIProjector::SetFieldOfView(Object* object, float degrees) {
    ObjectProjectorAttributes* projector = GetProjector(object);
    // The block limits the angle after conversion, so 0 degrees is kept as 0.001 radians and reads
    // back as about 0.057.
    if (projector) projector->SetPerspFov(degrees * kRadiansPerDegree);
}

float AIScriptAPIProjector::GetFieldOfView(Object* object) {
    const ObjectProjectorAttributes* projector = GetProjector(object);
    return projector ? projector->GetPerspFov() * kDegreesPerRadian : 0.0f;
}

void AIScriptAPIProjector::SetMinClipDistance(Object* object, float distance) {
    ObjectProjectorAttributes* projector = GetProjector(object);
    if (projector) projector->SetClipMin(distance);
}

float AIScriptAPIProjector::GetMinClipDistance(Object* object) {
    const ObjectProjectorAttributes* projector = GetProjector(object);
    return projector ? projector->GetClipMin() : 0.0f;
}

void AIScriptAPIProjector::SetMaxClipDistance(Object* object, float distance) {
    ObjectProjectorAttributes* projector = GetProjector(object);
    if (projector) projector->SetClipMax(distance);
}

float AIScriptAPIProjector::GetMaxClipDistance(Object* object) {
    const ObjectProjectorAttributes* projector = GetProjector(object);
    return projector ? projector->GetClipMax() : 0.0f;
}

void AIScriptAPIProjector::SetMap(Object* object, StringView name, u32 kind) {
    ObjectProjectorAttributes* projector = GetProjector(object);
    if (!projector) return;
    // This test has to stay ahead of the kind test: with an empty name and kind 9, the kind test
    // would return first and the old map would remain.
    if (name.IsEmpty()) {
        projector->SetMapAsUnknown();
        return;
    }
    // Only the kind's low 8 bits count: 261 is a pixel map.
    const u8 mapKind = static_cast<u8>(kind);
    const Resource::Type type = ObjectProjectorAttributes::GetMapResourceType(mapKind);
    // Leaves before the lookup and before the cast to MapKind below, so no unsupported kind is
    // stored.
    if (type == Resource::kTypeNone) return;
    if (Resource* map = AIScriptAPIGetResource(type, name)) {
        projector->SetMap(static_cast<ObjectProjectorAttributes::MapKind>(mapKind), map);
        // Gives back the reference obtained by the lookup. It comes after SetMap so that the
        // resource stays alive while the projector takes it over.
        map->Release();
    }
}

// The kind is compared before the cast because GetMap returns a general resource. The caller
// borrows the movie and must not release it.
MOVMovie* AIScriptAPIProjector::GetMapMovie(Object* object) {
    const ObjectProjectorAttributes* projector = GetProjector(object);
    if (!projector || projector->GetMapKind() != ObjectProjectorAttributes::kMapKindMovie) return nullptr;
    return static_cast<MOVMovie*>(projector->GetMap());
}

void AIScriptAPIProjector::PlayMapMovie(Object* object) {
    if (MOVMovie* movie = GetMapMovie(object)) movie->Play();
}

void AIScriptAPIProjector::PauseMapMovie(Object* object) {
    if (MOVMovie* movie = GetMapMovie(object)) movie->Pause();
}

void AIScriptAPIProjector::StopMapMovie(Object* object) {
    if (MOVMovie* movie = GetMapMovie(object)) movie->Stop();
}

void AIScriptAPIProjector::SetClipMaskBit(Object* object, u32 bit, bool value) {
    // A missing projector is passed on as null, so the shared helper has to accept null; the
    // getter below relies on the same.
    SetScriptClipMaskBit(GetProjector(object), bit, value);
}

bool AIScriptAPIProjector::GetClipMaskBit(Object* object, u32 bit) {
    return GetScriptClipMaskBit(GetProjector(object), bit);
}

}  // namespace EngineCore
}  // namespace Velmora
