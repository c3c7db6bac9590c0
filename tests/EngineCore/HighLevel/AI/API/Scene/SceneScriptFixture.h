// The scene package's tests on the object fixture's scene: the package's table as "scene" and the
// global theScene ( ) giving handles of that scene.
#pragma once

#include <gtest/gtest.h>

#include <string>

#include "EngineCore/HighLevel/AI/API/Scene/AIScriptAPI_Scene.h"
#include "tests/EngineCore/HighLevel/AI/API/Scene/SceneHandleGlobal.h"
#include "tests/EngineCore/HighLevel/AI/API/Shape/ShapeScriptFixture.h"

namespace Velmora {
namespace Test {

class SceneScriptFixture : public ShapeScriptFixture {
protected:
    void SetUp() override {
        ShapeScriptFixture::SetUp();
        // The package's table takes the global name "scene", which the object fixture gave its
        // scene-handle function: that function leaves the name, and theScene pushes the handle.
        ASSERT_TRUE(RunCommand("scene = nil"));
        Expose(EngineCore::AIScriptAPI_Scene::oInstance);
        TheScene() = pScene;
        SetGlobalFunction("theScene", PushTheScene);
    }
    // The results of package function "scene.name" called with the arguments, as scripts see them.
    std::string Call(const std::string& name, const std::string& arguments, const std::string& prelude = "") {
        return RunScript("scene." + name, arguments, prelude).sResults;
    }
};

}  // namespace Test
}  // namespace Velmora
