// Test fixture for one attribute block class: a started kernel, an object carrying the block,
// registered resources made on demand that the fixture releases at the end, and the loading and
// saving of the block's record section through in-memory files.
#pragma once

#include <vector>

#include "EngineCore/HighLevel/Object/ObjectFactory.h"
#include "EngineCore/Kernel/ResourceFactory.h"
#include "tests/support/KernelTestFixture.h"
#include "tests/support/RecordBytes.h"

namespace Velmora {
namespace EngineCore {

template <typename Block, u32 kTypeBit>
class AttributeBlockFixture : public KernelTestFixture {
protected:
    void SetUp() override {
        KernelTestFixture::SetUp();
        pObject = NewObject();
        ASSERT_NE(pObject, nullptr);
        pBlock = BlockOf(pObject);
        ASSERT_NE(pBlock, nullptr);
    }
    void TearDown() override {
        pObject->Release();
        for (Resource* resource : aResources) resource->Release();
        KernelTestFixture::TearDown();
    }

    static ResourceFactory* Factory() { return Kernel::GetInstance()->GetResourceFactory(); }
    static Object* NewObject(u32 types = kTypeBit) {
        return Kernel::GetInstance()->GetObjectFactory()->CreateObject(types, 0);
    }
    static Block* BlockOf(const Object* object) { return static_cast<Block*>(object->GetAttributes(kTypeBit)); }
    // A registered resource of that full name; the fixture holds its creation reference.
    Resource* NewResource(Resource::Type type, const char* name) {
        Resource* resource = Factory()->CreatePersistantResource(type, name);
        if (resource) aResources.push_back(resource);
        return resource;
    }

    // Loads a record holding the section with body, followed by a marker; endsAtSection tells
    // whether the reader stopped right after the section.
    template <typename B>
    static bool LoadSection(B& block, const Velmora::Test::RecordBytes& body, u8 version, bool& endsAtSection) {
        static const u32 kMarker = 0xC0FFEE;
        Velmora::Test::MemoryRecordFile file;
        file.Load(Velmora::Test::RecordBytes().Section(body).U32(kMarker).Get());
        const bool loaded = block.Load(file.Get(), version);
        u32 marker = 0;
        file.Get() >> marker;
        endsAtSection = marker == kMarker;
        return loaded;
    }
    // Loads raw record bytes (a section, whole or cut short).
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
    // A whole section holding body.
    static std::vector<u8> SectionBytes(const Velmora::Test::RecordBytes& body) {
        return Velmora::Test::RecordBytes().Section(body).Get();
    }

    Object* pObject = nullptr;
    Block* pBlock = nullptr;
    std::vector<Resource*> aResources;
};

}  // namespace EngineCore
}  // namespace Velmora
