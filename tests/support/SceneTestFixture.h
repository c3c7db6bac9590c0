// Test fixture for scene tests: a started kernel with one temporary scene, objects made by the
// kernel's object factory and placed in the world, and a check that every object went back to
// the factory with the scene.
#pragma once

#include <algorithm>

#include "EngineCore/HighLevel/Object/ObjectFactory.h"
#include "EngineCore/HighLevel/Scene/Scene.h"
#include "EngineCore/HighLevel/Scene/SceneFactory.h"
#include "tests/support/KernelPoolObjects.h"
#include "tests/support/KernelTestFixture.h"

namespace Velmora {
namespace EngineCore {

class SceneTestFixture : public KernelTestFixture {
protected:
    void SetUp() override {
        KernelTestFixture::SetUp();
        pScene = NewScene();
        ASSERT_NE(pScene, nullptr);
    }
    void TearDown() override {
        if (pScene) pScene->Release();
        EXPECT_EQ(Kernel::GetInstance()->GetObjectFactory()->GetPoolUsedCount(), PoolObjectsHeldByKernel());
        KernelTestFixture::TearDown();
    }
    static Scene* NewScene() { return Kernel::GetInstance()->GetSceneFactory()->CreateTemporaryScene(nullptr); }
    static Object* NewObject(u32 type, u32 id = 0) {
        return Kernel::GetInstance()->GetObjectFactory()->CreateObject(type, id);
    }
    // A new object of the scene at a world position, its bounding volumes up to date.
    Object* AddObjectAt(u32 type, const Vector3& position, u32 flags = 0) {
        Object* object = pScene->CreateObject(type);
        object->SetFlags(object->GetFlags() | flags);
        MoveTo(object, position);
        return object;
    }
    static void MoveTo(Object* object, const Vector3& position) {
        object->GetTransform().SetTranslation(position, kGlobalSpace);
        object->Update(true);
    }
    bool HasWarning(const char* text) const {
        return std::find(Warnings().begin(), Warnings().end(), text) != Warnings().end();
    }
    Scene* pScene = nullptr;
};

}  // namespace EngineCore
}  // namespace Velmora
