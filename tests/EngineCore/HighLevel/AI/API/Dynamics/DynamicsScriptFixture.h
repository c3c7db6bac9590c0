// A script harness for the "dynamics" package's tests: the object fixture's scene with the
// package exposed, its twins bound (the natives left out of the kernel's table reachable as
// well) and the controller of a named object at hand.
#pragma once

#include "EngineCore/HighLevel/AI/API/Dynamics/AIScriptAPI_Dynamics.h"
#include "EngineCore/HighLevel/Dynamics/DYNController.h"
#include "tests/EngineCore/HighLevel/AI/API/Object/ObjectScriptFixture.h"
#include "tests/EngineCore/HighLevel/AI/API/PackageTwins.h"

namespace Velmora {
namespace Test {

class DynamicsScriptFixture : public ObjectScriptFixture {
protected:
    void SetUp() override {
        ObjectScriptFixture::SetUp();
        Expose(EngineCore::AIScriptAPI_Dynamics::oInstance);
        using namespace EngineCore;
        AddUnlistedNative("dynamics.setCenterOfGravityOffset", KVEX_AIScriptAPI_dynamics_setCenterOfGravityOffset);
        AddUnlistedNative("dynamics.getCenterOfGravityOffset", KVEX_AIScriptAPI_dynamics_getCenterOfGravityOffset);
        AddUnlistedNative("dynamics.setSoftness", KVEX_AIScriptAPI_dynamics_setSoftness);
        AddUnlistedNative("dynamics.getSoftness", KVEX_AIScriptAPI_dynamics_getSoftness);
        AddUnlistedNative("dynamics.getLinearSpeedLimit", KVEX_AIScriptAPI_dynamics_getLinearSpeedLimit);
        AddUnlistedNative("dynamics.getAngularSpeedLimit", KVEX_AIScriptAPI_dynamics_getAngularSpeedLimit);
        ASSERT_TRUE(RunCommand(PackageTwins::Bind({"dynamics", "object"})));
    }

    // The statements with D the twin of the package and a, b handles of the objects so named.
    std::string RunThrough(const char* twins, const std::string& statements) {
        EXPECT_TRUE(RunCommand(std::string("twins = ") + twins));
        return Run("local D, a, b = twins.dynamics, obj ( 'a' ), obj ( 'b' ) " + statements);
    }

    static EngineCore::DYNController* ControllerOf(EngineCore::Object* object) { return object->GetDYNController(); }
};

}  // namespace Test
}  // namespace Velmora
