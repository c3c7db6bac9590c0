// Scene activation zones: named world-space boxes, each enabled or not, that the scene frame
// uses to activate the objects whose zone activation is on.
#include "EngineCore/HighLevel/Scene/Scene.h"

namespace Velmora {
namespace EngineCore {

// Shares the const lookup; the cast only drops the const it added, since this method is itself
// non-const. An unknown name gives null, which each setter below checks.
Scene::ActivationZone* Scene::FindActivationZone(const String& name) {
    return const_cast<ActivationZone*>(GetActivationZone(name));
}

// Points at the table's own entry, so writes through FindActivationZone change the stored zone.
// The index is read only after a successful search.
const Scene::ActivationZone* Scene::GetActivationZone(const String& name) const {
    u32 index;
    return oActivationZones.SearchIndex(name, index) ? &oActivationZones.GetValueAt(index) : nullptr;
}

// A new zone starts enabled, and its corners are stored as given, without ordering min against
// max.
bool Scene::CreateActivationZone(const String& name, const Vector3& min, const Vector3& max) {
    const ActivationZone zone = {ActivationZone::kFlagEnabled, min, max};
    return oActivationZones.Add(name, zone);
}

void Scene::SetActivationZoneMin(const String& name, const Vector3& min) {
    ActivationZone* zone = FindActivationZone(name);
    if (zone) zone->vMin = min;
}

void Scene::SetActivationZoneMax(const String& name, const Vector3& max) {
    ActivationZone* zone = FindActivationZone(name);
    if (zone) zone->vMax = max;
}

void Scene::SetActivationZoneEnabled(const String& name, bool enabled) {
    ActivationZone* zone = FindActivationZone(name);
    if (!zone) return;
    // Only the enabled bit changes; other bits in iFlags survive.
    if (enabled)
        zone->iFlags |= ActivationZone::kFlagEnabled;
    else
        zone->iFlags &= ~ActivationZone::kFlagEnabled;
}

// False means either disabled or unknown name.
bool Scene::GetActivationZoneEnabled(const String& name) const {
    const ActivationZone* zone = GetActivationZone(name);
    return zone && (zone->iFlags & ActivationZone::kFlagEnabled);
}

}  // namespace EngineCore
}  // namespace Velmora
