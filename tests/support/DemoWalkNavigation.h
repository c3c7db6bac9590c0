// The demo game's "Walk" scene sends its walker on a walk: the walker found as the scene's one
// animated object, given a navigation controller, placed on its nearest node and sent to the floor
// node behind the crate as seen from there. Shared by the navigation and drawing tests.
#pragma once

#include <gtest/gtest.h>

#include "EngineCore/HighLevel/Object/Object.h"
#include "EngineCore/HighLevel/Scene/NAVController.h"
#include "EngineCore/HighLevel/Scene/Scene.h"
#include "EngineCore/HighLevel/Scene/SceneNavigationManager.h"
#include "tests/data/DemoGame/DemoWalk.h"

namespace Velmora {
namespace Test {

inline EngineCore::Object* FindDemoWalker(EngineCore::Scene& scene) {
    for (EngineCore::u32 i = 0; i < scene.GetObjectCount(); ++i)
        if (scene.GetObjectAt(i)->GetAnimController()) return scene.GetObjectAt(i);
    return nullptr;
}

// The target node behind the crate; kNoNode after a failed expectation.
inline EngineCore::u32 SendDemoWalkerBehindTheCrate(EngineCore::Object& walker) {
    typedef EngineCore::SceneNavigationManager Nav;
    Nav* nav = walker.GetScene() ? walker.GetScene()->GetNavigationManager() : nullptr;
    EXPECT_NE(nav, nullptr);
    EXPECT_TRUE(walker.CreateNAVController());
    EngineCore::NAVController* controller = walker.GetNAVController();
    if (!nav || !controller) return Nav::kNoNode;
    controller->SetNearestCurrentNode();
    const EngineCore::u32 start = controller->GetCurrentNode();
    EXPECT_NE(start, Nav::kNoNode);
    if (start == Nav::kNoNode) return Nav::kNoNode;
    const EngineCore::Vector3 crate = DemoWalk::CratePosition();
    const EngineCore::Vector3 behind = crate + (crate - nav->GetNodeAt(start).vPosition).GetNormalized() * 2.5f;
    const EngineCore::u32 target = nav->FindNearestNodeInCluster(behind, controller->GetCluster());
    EXPECT_NE(target, Nav::kNoNode);
    EXPECT_TRUE(target != Nav::kNoNode && controller->SetTargetNode(target));
    return target;
}

}  // namespace Test
}  // namespace Velmora
