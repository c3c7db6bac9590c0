// Test fixture for the attribute blocks: a started kernel with a temporary scene, objects and
// registered resources made on demand and released when the test ends (every object must then be
// back in the factory), and the loading and saving of a block's record section through in-memory
// files. AttributeBlockFixture adds one object carrying the block under test.
#pragma once

#include <vector>

#include "EngineCore/HighLevel/Object/Object.h"
#include "EngineCore/HighLevel/Object/ObjectFactory.h"
#include "EngineCore/HighLevel/Scene/Scene.h"
#include "EngineCore/HighLevel/Scene/SceneFactory.h"
#include "EngineCore/Kernel/ResourceFactory.h"
#include "tests/support/KernelTestFixture.h"
#include "tests/support/RecordBytes.h"

namespace Velmora {
namespace EngineCore {

class AttributeTestFixture : public KernelTestFixture {
protected:
    // Follows the section in the records the tests load: reading it next shows that the block's
    // reader stopped right at the end of its section.
    static constexpr u32 kSectionEndMarker = 0xC0FFEE;

    void SetUp() override {
        KernelTestFixture::SetUp();
        pScene = Kernel::GetInstance()->GetSceneFactory()->CreateTemporaryScene(nullptr);
        ASSERT_NE(pScene, nullptr);
    }
    void TearDown() override {
        for (Object* object : aObjects) object->Release();
        for (Resource* resource : aResources) resource->Release();
        if (pScene) pScene->Release();
        EXPECT_EQ(Kernel::GetInstance()->GetObjectFactory()->GetPoolUsedCount(), 0u);
        KernelTestFixture::TearDown();
    }

    static ResourceFactory* Factory() { return Kernel::GetInstance()->GetResourceFactory(); }
    // An object of those types outside any scene, released when the test ends.
    Object* NewObject(u32 types) {
        aObjects.push_back(Kernel::GetInstance()->GetObjectFactory()->CreateObject(types, 0));
        return aObjects.back();
    }
    // Releases an object of NewObject before the test ends.
    void ReleaseNow(Object* object) {
        for (auto it = aObjects.begin(); it != aObjects.end(); ++it) {
            if (*it != object) continue;
            aObjects.erase(it);
            object->Release();
            return;
        }
    }
    // The block of a new object of that single type.
    template <typename T>
    T* NewBlock(u32 typeBit) {
        return static_cast<T*>(NewObject(typeBit)->GetAttributes(typeBit));
    }
    // A registered resource of that full name; the fixture holds its creation reference.
    Resource* NewResource(Resource::Type type, const char* name) {
        Resource* resource = Factory()->CreatePersistantResource(type, name);
        if (resource) aResources.push_back(resource);
        return resource;
    }

    // A whole section holding body.
    static std::vector<u8> SectionBytes(const Velmora::Test::RecordBytes& body) {
        return Velmora::Test::RecordBytes().Section(body).Get();
    }
    // The section holding body, then the section-end marker.
    static std::vector<u8> SectionThenMarker(const Velmora::Test::RecordBytes& body) {
        return Velmora::Test::RecordBytes().Section(body).U32(kSectionEndMarker).Get();
    }
    // Reads the next u32 of the file: true when it is the section-end marker.
    static bool AtSectionEnd(Velmora::Test::MemoryRecordFile& file) {
        u32 marker = 0;
        file.Get() >> marker;
        return marker == kSectionEndMarker;
    }
    // Loads the section holding body, followed by the marker, in a fresh file; endsAtSection tells
    // whether the reader stopped right after the section.
    template <typename B>
    static bool LoadSection(B& block, const Velmora::Test::RecordBytes& body, u8 version, bool& endsAtSection) {
        Velmora::Test::MemoryRecordFile file;
        file.Load(SectionThenMarker(body));
        const bool loaded = block.Load(file.Get(), version);
        endsAtSection = AtSectionEnd(file);
        return loaded;
    }
    // Loads raw record bytes (a section, whole or cut short) in a fresh file.
    template <typename B>
    static bool LoadBytes(B& block, const std::vector<u8>& bytes, u8 version) {
        Velmora::Test::MemoryRecordFile file;
        file.Load(bytes);
        return block.Load(file.Get(), version);
    }
    // What the block's Save writes.
    template <typename B>
    static std::vector<u8> SaveBytes(B& block) {
        return Velmora::Test::SavedBytes(block);
    }

    Scene* pScene = nullptr;
    std::vector<Object*> aObjects;
    std::vector<Resource*> aResources;
    // Scratch file for the records a test loads.
    Velmora::Test::MemoryRecordFile oFile;
};

// The fixture with one object carrying the block under test (of type bit kTypeBit).
template <typename Block, u32 kTypeBit>
class AttributeBlockFixture : public AttributeTestFixture {
protected:
    void SetUp() override {
        AttributeTestFixture::SetUp();
        pObject = NewObject();
        ASSERT_NE(pObject, nullptr);
        pBlock = BlockOf(pObject);
        ASSERT_NE(pBlock, nullptr);
    }

    Object* NewObject(u32 types = kTypeBit) { return AttributeTestFixture::NewObject(types); }
    static Block* BlockOf(const Object* object) { return static_cast<Block*>(object->GetAttributes(kTypeBit)); }

    Object* pObject = nullptr;
    Block* pBlock = nullptr;
};

}  // namespace EngineCore
}  // namespace Velmora
