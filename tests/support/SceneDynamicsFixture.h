// Test fixture for a scene's dynamics world: the scene of SceneTestFixture with box and sphere
// bodies on objects of the scene, and readings of the bodies ODE holds.
#pragma once

#include <ode/ode.h>

#include "EngineCore/HighLevel/Dynamics/DYNController.h"
#include "EngineCore/HighLevel/Scene/SceneDynamicsManager.h"
#include "tests/support/SceneTestFixture.h"

namespace Velmora {
namespace EngineCore {

class SceneDynamicsFixture : public SceneTestFixture {
protected:
    static constexpr u16 kFreeBox =
        DYNController::kSettingDynamics | DYNController::kSettingCollisions | DYNController::kSettingsDefault;

    SceneDynamicsManager& Dynamics() { return *pScene->GetDynamicsManager(); }
    // A box of the scene at the position given, with these settings and without damping (so that
    // its speed tells the steps it fell); its body is built at the world's next step frame.
    DYNController* AddBox(const Vector3& position, const Vector3& size, u16 settings = kFreeBox) {
        DYNController* controller = AddUndampedController(position, settings);
        controller->CreateBoxBody(size);
        return controller;
    }
    // The same with a sphere body.
    DYNController* AddSphere(const Vector3& position, float radius, u16 settings = kFreeBox) {
        DYNController* controller = AddUndampedController(position, settings);
        controller->CreateSphereBody(radius);
        return controller;
    }
    DYNController* AddUndampedController(const Vector3& position, u16 settings) {
        Object* object = AddObjectAt(Object::kTypeDummy, position);
        EXPECT_TRUE(object->CreateDYNController());
        DYNController* controller = object->GetDYNController();
        controller->SetSettings(settings);
        controller->SetLinearDamping(Vector3());
        controller->SetAngularDamping(Vector3());
        return controller;
    }
    static Vector3 BodyPosition(const DYNController* c) {
        const dReal* p = dBodyGetPosition(c->GetODEBody());
        return Vector3(float(p[0]), float(p[1]), float(p[2]));
    }
    static Vector3 BodyLinearVelocity(const DYNController* c) {
        const dReal* v = dBodyGetLinearVel(c->GetODEBody());
        return Vector3(float(v[0]), float(v[1]), float(v[2]));
    }
};

}  // namespace EngineCore
}  // namespace Velmora
