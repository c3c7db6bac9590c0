// A stepped scene for the "dynamics" package's frame tests: the rows run through the script
// package, objects are placed before their bodies are built, and frames step the scene's world.
#pragma once

#include <ode/ode.h>

#include <string>

#include "EngineCore/HighLevel/Scene/SceneDynamicsManager.h"
#include "tests/EngineCore/HighLevel/AI/API/Dynamics/DynamicsScriptFixture.h"

namespace Velmora {
namespace Test {

class DynamicsFrameFixture : public DynamicsScriptFixture {
protected:
    static constexpr float kStep = EngineCore::SceneDynamicsManager::kDefaultFixedTimeStep;
    static constexpr float kGravity = 9.81f;

    void SetUp() override {
        DynamicsScriptFixture::SetUp();
        ASSERT_TRUE(RunCommand("twins = scriptTwins"));
    }
    // A new object of the scene at the position, scripts' obj ( name ).
    EngineCore::Object* AddAt(const std::string& name, const EngineCore::Vector3& position) {
        EngineCore::Object* object = Add(name);
        object->GetTransform().SetTranslation(position, EngineCore::kGlobalSpace);
        object->Update(true);
        return object;
    }
    // Frames of the duration, each stepping the world as often as it holds steps.
    void Frames(int count, float duration = kStep) {
        for (int i = 0; i < count; ++i) pScene->GetDynamicsManager()->RunOneFrame(duration);
    }
    // The statements with D the package; trace set by them, "" otherwise.
    std::string Script(const std::string& statements) {
        return Run("local D, a, b = dynamics, obj ( 'a' ), obj ( 'b' ) " + statements);
    }
    // A number a script gives, read back at full precision.
    double Number(const std::string& expression) {
        return std::stod(Script("trace = tostring ( " + expression + " )"));
    }
    static EngineCore::Vector3 BodyPosition(const EngineCore::Object* object) {
        const dReal* p = dBodyGetPosition(object->GetDYNController()->GetODEBody());
        return EngineCore::Vector3(float(p[0]), float(p[1]), float(p[2]));
    }
};

}  // namespace Test
}  // namespace Velmora
