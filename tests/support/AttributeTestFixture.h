// Test fixture for the attribute blocks: a started kernel with a temporary scene, objects made
// through the object factory and released when the test ends (every object must then be back in
// the factory), and the bytes a block's record section writes.
#pragma once

#include <vector>

#include "EngineCore/HighLevel/Object/Object.h"
#include "EngineCore/HighLevel/Object/ObjectFactory.h"
#include "EngineCore/HighLevel/Scene/Scene.h"
#include "EngineCore/HighLevel/Scene/SceneFactory.h"
#include "tests/support/KernelTestFixture.h"
#include "tests/support/RecordBytes.h"

namespace Velmora {
namespace EngineCore {

class AttributeTestFixture : public KernelTestFixture {
protected:
    void SetUp() override {
        KernelTestFixture::SetUp();
        pScene = Kernel::GetInstance()->GetSceneFactory()->CreateTemporaryScene(nullptr);
        ASSERT_NE(pScene, nullptr);
    }
    void TearDown() override {
        for (Object* object : aObjects) object->Release();
        if (pScene) pScene->Release();
        EXPECT_EQ(Kernel::GetInstance()->GetObjectFactory()->GetPoolUsedCount(), 0u);
        KernelTestFixture::TearDown();
    }
    // An object outside any scene, released when the test ends.
    Object* NewObject(u32 type) {
        aObjects.push_back(Kernel::GetInstance()->GetObjectFactory()->CreateObject(type, 0));
        return aObjects.back();
    }
    // The block of a new object of that single type.
    template <typename T>
    T* NewBlock(u32 typeBit) {
        return static_cast<T*>(NewObject(typeBit)->GetAttributes(typeBit));
    }
    // What the block's Save writes.
    template <typename T>
    static std::vector<u8> Saved(T* block) {
        return ::Velmora::Test::SavedBytes(*block);
    }

    Scene* pScene = nullptr;
    std::vector<Object*> aObjects;
    // Scratch file for the records a test loads.
    ::Velmora::Test::MemoryRecordFile oFile;
};

}  // namespace EngineCore
}  // namespace Velmora
