// The demo game's "Walk" scene loaded for drawing, with its walker and the skinning data its
// animation controller poses, under a drawing clock that stands still as render-frame's does: the
// walker counts as drawn just now however long the load and the frames take, so every frame poses
// it.
#pragma once

#include "EngineCore/HighLevel/Graphics/Meshes/GFXMeshInstance.h"
#include "EngineCore/HighLevel/Graphics/Meshes/GFXSkeleton.h"
#include "EngineCore/HighLevel/Graphics/Meshes/GFXSkinningData.h"
#include "EngineCore/HighLevel/Object/ObjectShapeAttributes.h"
#include "tests/EngineCore/HighLevel/Rendering/RendererDemoSceneFixture.h"
#include "tests/data/DemoGame/DemoWalk.h"

namespace Velmora {
namespace EngineCore {

class DemoWalkSceneFixture : public RendererDemoSceneFixture {
protected:
    void SetUp() override {
        KernelTestFixture::SetUp();
        StopDrawingClock();
        LoadScene(Velmora::Test::DemoWalk::SceneName());
        for (u32 i = 0; i < pScene->GetObjectCount() && !pWalker; ++i)
            if (pScene->GetObjectAt(i)->GetAnimController()) pWalker = pScene->GetObjectAt(i);
        ASSERT_NE(pWalker, nullptr);
        const auto* shape = static_cast<ObjectShapeAttributes*>(pWalker->GetAttributes(Object::kTypeShape));
        ASSERT_TRUE(shape && shape->GetMeshInstance() && shape->GetMeshInstance()->GetSkinningData());
        pSkinning = shape->GetMeshInstance()->GetSkinningData();
        ASSERT_NE(pSkinning->GetSkeleton(), nullptr);
    }
    // The pose of a joint of the walker's skeleton.
    const GFXSkinningData::Joint& Pose(const char* joint) const {
        u32 index = 0;
        EXPECT_TRUE(pSkinning->GetSkeleton()->SearchJointIndex(GFXSkeleton::ComputeJointKey(String(joint)), index));
        return pSkinning->GetJointAt(index);
    }

    Object* pWalker = nullptr;
    GFXSkinningData* pSkinning = nullptr;
};

}  // namespace EngineCore
}  // namespace Velmora
