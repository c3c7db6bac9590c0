// The demo game's "Walk" scene sends its walker on a walk: the walker found as the scene's one
// animated object, its own model "Walker" taken off, given a navigation controller, placed on its
// nearest node and sent to the floor node behind the crate as seen from there; and the walk along
// a path as the tests compute it. Shared by the navigation, script package and drawing tests.
#pragma once

#include <gtest/gtest.h>

#include <algorithm>
#include <vector>

#include "EngineCore/HighLevel/AI/AIController.h"
#include "EngineCore/HighLevel/AI/AIInstance.h"
#include "EngineCore/HighLevel/AI/AIModel.h"
#include "EngineCore/HighLevel/Object/Object.h"
#include "EngineCore/HighLevel/Scene/NAVController.h"
#include "EngineCore/HighLevel/Scene/Scene.h"
#include "EngineCore/HighLevel/Scene/SceneFactory.h"
#include "EngineCore/HighLevel/Scene/SceneNavigationManager.h"
#include "EngineCore/Kernel/Kernel.h"
#include "tests/data/DemoGame/DemoWalk.h"
#include "tests/support/NavigationReferenceSearch.h"

namespace Velmora {
namespace Test {

inline EngineCore::Object* FindDemoWalker(EngineCore::Scene& scene) {
    for (EngineCore::u32 i = 0; i < scene.GetObjectCount(); ++i)
        if (scene.GetObjectAt(i)->GetAnimController()) return scene.GetObjectAt(i);
    return nullptr;
}

// Takes the model "Walker" off the walker, for the tests that drive its walk themselves.
inline void StopDemoWalkerModel(EngineCore::Object& walker) {
    EngineCore::AIController* controller = walker.GetAIController();
    for (EngineCore::u32 i = 0; controller && i < controller->GetAIInstanceCount(); ++i) {
        const EngineCore::AIModel* model = controller->GetAIInstanceAt(i)->GetModel();
        if (model && model->GetName() == EngineCore::String(DemoWalk::WalkerModelName()))
            return controller->RemoveAIInstanceAt(i);
    }
    ADD_FAILURE() << "the walker runs no model " << DemoWalk::WalkerModelName();
}

// The "Walk" scene of the mounted demo pack, loaded, into scene (the caller's to release), and its
// walker with its model "Walker" taken off, so that it stays where a test puts it; null after a
// failed expectation.
inline EngineCore::Object* LoadStillDemoWalker(EngineCore::Scene*& scene) {
    using namespace EngineCore;
    scene = Kernel::GetInstance()->GetSceneFactory()->GetScene(String(DemoWalk::SceneName()), String());
    EXPECT_NE(scene, nullptr);
    if (!scene) return nullptr;
    EXPECT_TRUE(scene->Load(false));
    Object* walker = FindDemoWalker(*scene);
    EXPECT_NE(walker, nullptr);
    if (walker) StopDemoWalkerModel(*walker);
    return walker;
}

// The target node behind the crate, the model "Walker" taken off; kNoNode after a failed
// expectation.
inline EngineCore::u32 SendDemoWalkerBehindTheCrate(EngineCore::Object& walker) {
    typedef EngineCore::SceneNavigationManager Nav;
    Nav* nav = walker.GetScene() ? walker.GetScene()->GetNavigationManager() : nullptr;
    EXPECT_NE(nav, nullptr);
    StopDemoWalkerModel(walker);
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

// The walk as the test computes it: the path the reference search finds from the walker's node to
// the target, and where a walker stands that has come a distance along it, on the uniform
// Catmull-Rom curve through the nodes in x and z and on the straight line between them in y. The
// first segment's curve leans on the node the walker came from last, when it has one (a walker
// that arrived keeps it for its next walk), else on the start.
class ExpectedDemoWalk {
public:
    ExpectedDemoWalk(const EngineCore::SceneNavigationManager& nav, EngineCore::u32 start, EngineCore::u32 target,
                     EngineCore::u32 cameFrom = EngineCore::SceneNavigationManager::kNoNode) {
        if (cameFrom < nav.GetNodeCount()) vCameFrom = nav.GetNodeAt(cameFrom).vPosition;
        bCameFrom = cameFrom < nav.GetNodeCount();
        std::vector<EngineCore::u32> path;
        EXPECT_TRUE(ReferenceSearch(nav).Run(start, target, path));
        std::reverse(path.begin(), path.end());
        double along = 0.0;
        for (EngineCore::u32 node : path) {
            const EngineCore::Vector3& at = nav.GetNodeAt(node).vPosition;
            if (!aPoints.empty()) along += (at - aPoints.back()).GetLength();
            aPoints.push_back(at);
            aAlong.push_back(along);
        }
    }
    double GetLength() const { return aAlong.empty() ? 0.0 : aAlong.back(); }
    size_t GetNodeCount() const { return aPoints.size(); }
    EngineCore::Vector3 At(double distance) const {
        size_t i = 0;
        while (i + 2 < aPoints.size() && distance >= aAlong[i + 1]) ++i;
        const double t = (distance - aAlong[i]) / (aAlong[i + 1] - aAlong[i]);
        const EngineCore::Vector3& p0 = i > 0 ? aPoints[i - 1] : bCameFrom ? vCameFrom : aPoints[i];
        const EngineCore::Vector3& p1 = aPoints[i];
        const EngineCore::Vector3& p2 = aPoints[i + 1];
        const EngineCore::Vector3& p3 = aPoints[i + 2 < aPoints.size() ? i + 2 : i + 1];
        return EngineCore::Vector3(float(Curve(p0.x, p1.x, p2.x, p3.x, t)), float(p1.y + (p2.y - p1.y) * t),
                                   float(Curve(p0.z, p1.z, p2.z, p3.z, t)));
    }

private:
    static double Curve(double p0, double p1, double p2, double p3, double t) {
        return 0.5 * (2.0 * p1 + (p2 - p0) * t + (2.0 * p0 - 5.0 * p1 + 4.0 * p2 - p3) * t * t +
                      (-p0 + 3.0 * p1 - 3.0 * p2 + p3) * t * t * t);
    }
    std::vector<EngineCore::Vector3> aPoints;
    std::vector<double> aAlong;
    EngineCore::Vector3 vCameFrom;
    bool bCameFrom = false;
};

}  // namespace Test
}  // namespace Velmora
