// Scene dynamics manager: the contacts of a step. For each pair of geometries the collision space
// finds close, up to 16 contact points become contact joints with the surface the two controllers
// combine, and each controller hears of its contacts.
#include <ode/ode.h>

#include <cstring>

#include "EngineCore/HighLevel/Dynamics/DYNController.h"
#include "EngineCore/HighLevel/Dynamics/ODEBoundary.h"
#include "EngineCore/HighLevel/Scene/SceneDynamicsManager.h"

namespace Velmora {
namespace EngineCore {

namespace {
// The controller must not be null; CombineContactSurfaces sorts out the null cases before calling.
bool IsIdle(const DYNController* controller) { return (controller->GetSettings() & DYNController::kSettingIdle) != 0; }

// Relies on the body's ODE user data being its controller. A geometry without a body gives null.
DYNController* ControllerOf(dBodyID body) { return body ? static_cast<DYNController*>(dBodyGetData(body)) : nullptr; }

// A body whose controller has dynamics off takes part in its contacts as immovable.
dBodyID AttachedBody(dBodyID body, const DYNController* controller) {
    return controller && (controller->GetSettings() & DYNController::kSettingDynamics) ? body : nullptr;
}
}  // namespace

// The surface is written only when the result is true. With frictions 0.8 and 0.3 the pair gets
// 0.3; with bounces 0.1 and 0.6 it gets 0.6.
bool SceneDynamicsManager::CombineContactSurfaces(const DYNController* c1, const DYNController* c2,
                                                  ContactSurface& surface) {
    if (!c1 && !c2) return false;
    if (!c1 || !c2) {
        const DYNController* c = c1 ? c1 : c2;
        if (IsIdle(c)) return false;
        surface = {c->GetFriction(), c->GetSoftness(), c->GetBounce(), c->GetBounceThreshold()};
        return true;
    }
    // One idle side is not enough to refuse, so a body that is not idle still collides with an
    // idle one.
    if (IsIdle(c1) && IsIdle(c2)) return false;
    surface.fFriction = c1->GetFriction() < c2->GetFriction() ? c1->GetFriction() : c2->GetFriction();
    surface.fSoftness = c1->GetSoftness() > c2->GetSoftness() ? c1->GetSoftness() : c2->GetSoftness();
    surface.fBounce = c1->GetBounce() > c2->GetBounce() ? c1->GetBounce() : c2->GetBounce();
    surface.fBounceThreshold =
        c1->GetBounceThreshold() < c2->GetBounceThreshold() ? c1->GetBounceThreshold() : c2->GetBounceThreshold();
    return true;
}

// The callback's data argument is ignored: world and group come from the static members, and the
// pair is skipped when either is null.
void SceneDynamicsManager::ODENearCollisionCallback(void*, dxGeom* g1, dxGeom* g2) {
    if (pODECurrentWorld && pODECurrentJointGroup) CollidePair(pODECurrentWorld, pODECurrentJointGroup, g1, g2);
}

void SceneDynamicsManager::CollidePair(dxWorld* world, dxJointGroup* group, dxGeom* g1, dxGeom* g2) {
    dBodyID b1 = dGeomGetBody(g1);
    dBodyID b2 = dGeomGetBody(g2);
    // Also true when both are null, which drops pairs of geometries without bodies.
    if (b1 == b2) return;
    // Contact joints are left out of this test, so a contact already made between the two bodies
    // does not suppress further ones.
    if (b1 && b2 && dAreConnectedExcluding(b1, b2, dJointTypeContact)) return;
    DYNController* c1 = ControllerOf(b1);
    DYNController* c2 = ControllerOf(b2);
    ContactSurface surface;
    if (!CombineContactSurfaces(c1, c2, surface)) return;

    dContact contacts[kMaxContactsPerPair];
    std::memset(contacts, 0, sizeof(contacts));
    // The stride is a whole dContact, so ODE fills the geom member of successive array elements
    // and leaves their surface parts alone.
    const int count = dCollide(g1, g2, kMaxContactsPerPair, &contacts[0].geom, sizeof(dContact));
    if (count <= 0) return;
    Object* object1 = static_cast<Object*>(dGeomGetData(g1));
    Object* object2 = static_cast<Object*>(dGeomGetData(g2));
    dBodyID attached1 = AttachedBody(b1, c1);
    dBodyID attached2 = AttachedBody(b2, c2);
    for (int i = 0; i < count; ++i) {
        dContact& contact = contacts[i];
        // Approx1 makes mu a coefficient scaled by the normal force instead of a fixed force
        // limit. Without the dContactMu2 flag, mu serves both friction directions and mu2 is not
        // read.
        contact.surface.mode = dContactApprox1 | dContactSoftCFM | dContactBounce;
        contact.surface.mu = surface.fFriction;
        contact.surface.mu2 = 0;
        contact.surface.bounce = surface.fBounce;
        contact.surface.bounce_vel = surface.fBounceThreshold;
        contact.surface.soft_cfm = surface.fSoftness;
        // A joint between two immovable sides would hold nothing.
        if (attached1 || attached2) {
            dJointID joint = dJointCreateContact(world, group, &contact);
            // A null side ties the joint to the static environment.
            dJointAttach(joint, attached1, attached2);
        }
        // Reporting stays outside the joint test, so controllers hear of contacts even when both
        // have dynamics off.
        const Vector3 position = ODEBoundary::ToVector3(contact.geom.pos);
        const Vector3 normal = ODEBoundary::ToVector3(contact.geom.normal);
        if (c1) c1->AddStepContact(position, normal, object2);
        // ODE's normal points into the first geometry's body, so the second controller gets it
        // negated: (0, 1, 0) becomes (0, -1, 0).
        if (c2) c2->AddStepContact(position, -normal, object1);
    }
}

}  // namespace EngineCore
}  // namespace Velmora
