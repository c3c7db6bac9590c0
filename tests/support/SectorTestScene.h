// A scene for the sector tree's tests and benchmarks, whose shapes span chosen boxes.
#pragma once

#include "EngineCore/HighLevel/Object/Object.h"
#include "EngineCore/HighLevel/Object/ObjectGroupAttributes.h"
#include "EngineCore/HighLevel/Scene/Scene.h"
#include "EngineCore/HighLevel/Scene/SceneFactory.h"
#include "EngineCore/Kernel/Kernel.h"

namespace Velmora {
namespace EngineCore {

// A temporary scene. A shape is stood in by a group of two marker objects whose unit boxes sit in
// opposite corners of the wanted box, filed in the scene's shapes set: the tree reads nothing of a
// shape but its place in that set and its bounding box.
class SectorTestScene {
public:
    SectorTestScene() : pScene(Kernel::GetInstance()->GetSceneFactory()->CreateTemporaryScene(nullptr)) {}
    ~SectorTestScene() {
        if (pScene) pScene->Release();
    }
    SectorTestScene(const SectorTestScene&) = delete;
    SectorTestScene& operator=(const SectorTestScene&) = delete;

    Scene* Get() const { return pScene; }

    // The box must be at least 1 wide on every axis.
    Object* AddShape(const Box& box) {
        Object* group = pScene->CreateObject(Object::kTypeGroup);
        const Vector3 half(0.5f, 0.5f, 0.5f);
        for (const Vector3& at : {box.min + half, box.max - half}) {
            Object* marker = pScene->CreateObject(0);
            marker->GetTransform().SetTranslation(at, kGlobalSpace);
            marker->Update(true);
            group->GetGroupAttributes()->AddSubObject(marker, true, kInvalidIndex);
        }
        group->Update(true);
        auto& shapes = const_cast<Scene::ObjectFastAccessCache&>(pScene->GetFastAccessCache())
                           .Get(Scene::ObjectFastAccessCache::kShapes);
        shapes.Add(group, group);
        return group;
    }
    // An object (not a shape) whose unit box is centred on the point.
    Object* AddMarker(const Vector3& at) {
        Object* marker = pScene->CreateObject(0);
        marker->GetTransform().SetTranslation(at, kGlobalSpace);
        marker->Update(true);
        return marker;
    }

private:
    Scene* pScene;
};

}  // namespace EngineCore
}  // namespace Velmora
