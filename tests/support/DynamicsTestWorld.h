// A small stand-in for a scene's dynamics world: an ODE world, hash space and contact group set
// up as the scene's are, stepped at a fixed rate over the controllers it is given, in the frame
// order the controllers expect (bodies and joints built, UpdateBeforeODE, per step StepBeforeODE, collision,
// the world step, StepAfterODE, then UpdateAfterODE; a frame without a step only counts up the
// skipped frames). Its contact callback attaches contact joints and reports each contact to the
// controllers of the pair.
#pragma once

#include <ode/ode.h>

#include <algorithm>
#include <functional>
#include <vector>

#include "EngineCore/HighLevel/Dynamics/DYNController.h"

namespace Velmora {
namespace Test {

class DynamicsTestWorld {
public:
    explicit DynamicsTestWorld(float step = 1.0f / 120.0f) : fStep(step) {
        pWorld = dWorldCreate();
        dWorldSetContactSurfaceLayer(pWorld, 0.001);
        dWorldSetGravity(pWorld, 0, -9.81, 0);
        dWorldSetAutoDisableLinearThreshold(pWorld, 0.01);
        dWorldSetAutoDisableAngularThreshold(pWorld, 0.01);
        dWorldSetAutoDisableTime(pWorld, 0.1);
        dWorldSetAutoDisableSteps(pWorld, 0);
        dWorldSetQuickStepNumIterations(pWorld, 10);
        pSpace = dHashSpaceCreate(nullptr);
        pContactGroup = dJointGroupCreate(0);
    }
    ~DynamicsTestWorld() {
        for (dGeomID geom : aScenery) dGeomDestroy(geom);
        dJointGroupDestroy(pContactGroup);
        dSpaceDestroy(pSpace);
        dWorldDestroy(pWorld);
    }
    DynamicsTestWorld(const DynamicsTestWorld&) = delete;
    DynamicsTestWorld& operator=(const DynamicsTestWorld&) = delete;

    dWorldID GetWorld() const { return pWorld; }
    dSpaceID GetSpace() const { return pSpace; }
    float GetStep() const { return fStep; }

    // Controllers taking part in every frame (their objects outlive the world's frames).
    void Add(EngineCore::DYNController* controller) { aControllers.push_back(controller); }
    // A ground plane at the height given, scenery without an object.
    void AddGround(float height) { aScenery.push_back(dCreatePlane(pSpace, 0, 1, 0, height)); }
    // Called at every step after the controllers' StepBeforeODE, before collision and the world
    // step, with the step's index in its frame.
    std::function<void(int)> fnOnStep;

    // Runs one frame of the given time; returns the number of steps run.
    int RunFrame(float frameTime) {
        fAccumulator += frameTime;
        if (fAccumulator < fStep) {
            for (EngineCore::DYNController* controller : aControllers) controller->IncrementSkippedFrameCount();
            return 0;
        }
        for (EngineCore::DYNController* controller : aControllers) controller->CreateODEBody(pWorld, pSpace);
        for (EngineCore::DYNController* controller : aControllers) controller->CreateODEJoints(pWorld, pSpace);
        for (EngineCore::DYNController* controller : aControllers) controller->UpdateBeforeODE(frameTime);
        int steps = 0;
        while (fAccumulator >= fStep) {
            for (EngineCore::DYNController* controller : aControllers) controller->StepBeforeODE(fStep);
            if (fnOnStep) fnOnStep(steps);
            dSpaceCollide(pSpace, this, &DynamicsTestWorld::NearCallback);
            dWorldQuickStep(pWorld, fStep);
            dJointGroupEmpty(pContactGroup);
            for (EngineCore::DYNController* controller : aControllers) controller->StepAfterODE(fStep);
            fAccumulator -= fStep;
            ++steps;
        }
        for (EngineCore::DYNController* controller : aControllers) controller->UpdateAfterODE(fAccumulator / fStep);
        return steps;
    }

private:
    static EngineCore::DYNController* ControllerOf(dBodyID body) {
        return body ? static_cast<EngineCore::DYNController*>(dBodyGetData(body)) : nullptr;
    }
    static bool IsIdle(const EngineCore::DYNController* controller) {
        return controller && (controller->GetSettings() & EngineCore::DYNController::kSettingIdle);
    }
    static dBodyID Attached(dBodyID body, const EngineCore::DYNController* controller) {
        return controller && (controller->GetSettings() & EngineCore::DYNController::kSettingDynamics) ? body : nullptr;
    }

    static void NearCallback(void* data, dGeomID g1, dGeomID g2) {
        DynamicsTestWorld* world = static_cast<DynamicsTestWorld*>(data);
        dBodyID b1 = dGeomGetBody(g1);
        dBodyID b2 = dGeomGetBody(g2);
        if (b1 == b2) return;
        EngineCore::DYNController* c1 = ControllerOf(b1);
        EngineCore::DYNController* c2 = ControllerOf(b2);
        if ((!c1 && !c2) || ((!c1 || IsIdle(c1)) && (!c2 || IsIdle(c2)))) return;
        const EngineCore::DYNController* first = c1 ? c1 : c2;
        const EngineCore::DYNController* second = c2 ? c2 : c1;
        dContact contacts[16];
        const int count = dCollide(g1, g2, 16, &contacts[0].geom, sizeof(dContact));
        for (int i = 0; i < count; ++i) {
            dContact& contact = contacts[i];
            contact.surface.mode = dContactApprox1 | dContactSoftCFM | dContactBounce;
            contact.surface.mu = std::min(first->GetFriction(), second->GetFriction());
            contact.surface.mu2 = 0;
            contact.surface.soft_cfm = std::max(first->GetSoftness(), second->GetSoftness());
            contact.surface.bounce = std::max(first->GetBounce(), second->GetBounce());
            contact.surface.bounce_vel = std::min(first->GetBounceThreshold(), second->GetBounceThreshold());
            dJointID joint = dJointCreateContact(world->pWorld, world->pContactGroup, &contact);
            dJointAttach(joint, Attached(b1, c1), Attached(b2, c2));
            const dContactGeom& geom = contact.geom;
            const EngineCore::Vector3 position(float(geom.pos[0]), float(geom.pos[1]), float(geom.pos[2]));
            const EngineCore::Vector3 normal(float(geom.normal[0]), float(geom.normal[1]), float(geom.normal[2]));
            auto* o1 = static_cast<EngineCore::Object*>(dGeomGetData(g1));
            auto* o2 = static_cast<EngineCore::Object*>(dGeomGetData(g2));
            if (c1) c1->AddStepContact(position, normal, o2);
            if (c2) c2->AddStepContact(position, -normal, o1);
        }
    }

    float fStep;
    float fAccumulator = 0.0f;
    dWorldID pWorld = nullptr;
    dSpaceID pSpace = nullptr;
    dJointGroupID pContactGroup = nullptr;
    std::vector<EngineCore::DYNController*> aControllers;
    std::vector<dGeomID> aScenery;
};

}  // namespace Test
}  // namespace Velmora
