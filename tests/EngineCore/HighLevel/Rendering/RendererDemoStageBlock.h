// The shape of the demo game's "Stage" that shows the block's mesh, and the fixture of the frame
// tests that change it through the shape package.
#pragma once

#include "EngineCore/HighLevel/AI/API/Shape/AIScriptAPIShape.h"
#include "EngineCore/HighLevel/Graphics/Meshes/GFXMesh.h"
#include "EngineCore/HighLevel/Scene/Scene.h"
#include "tests/EngineCore/HighLevel/Rendering/RendererDemoSceneFixture.h"
#include "tests/data/DemoGame/DemoStage.h"

namespace Velmora {
namespace EngineCore {

// The first object of the scene showing the mesh "StageBlock"; null when there is none.
inline Object* FindStageBlock(Scene* scene) {
    for (u32 i = 0; i < scene->GetObjectCount(); ++i) {
        Object* object = scene->GetObjectAt(i);
        const GFXMesh* mesh = AIScriptAPIShape::GetMeshOf(object);
        if (mesh && mesh->GetName() == String(Velmora::Test::DemoStage::BlockName())) return object;
    }
    return nullptr;
}

// The "Stage" scene loaded, with its block found.
class RendererDemoStageBlockFixture : public RendererDemoSceneFixture {
protected:
    void SetUp() override {
        KernelTestFixture::SetUp();
        LoadScene(Velmora::Test::DemoStage::SceneName());
        pBlock = FindStageBlock(pScene);
        ASSERT_NE(pBlock, nullptr);
    }

    Object* pBlock = nullptr;
};

}  // namespace EngineCore
}  // namespace Velmora
