// The animation resources' test bench: a started kernel whose work folder receives clip and bank
// files, the clips and banks fetched by name through the resource factory, baking switched on
// around each test; and small curve records of 3D vectors and rotations.
#pragma once

#include <algorithm>
#include <string>
#include <utility>
#include <vector>

#include "EngineCore/HighLevel/Animation/AnimBank.h"
#include "EngineCore/HighLevel/Animation/AnimClip.h"
#include "EngineCore/Kernel/Kernel.h"
#include "EngineCore/Kernel/ResourceFactory.h"
#include "tests/support/AnimClipFileWriter.h"
#include "tests/support/KernelTestFixture.h"
#include "tests/support/TemporaryFolder.h"

namespace Velmora {
namespace Test {

// The bytes as the text a file write takes.
inline std::string FileText(const RecordBytes& bytes) { return std::string(bytes.Get().begin(), bytes.Get().end()); }

class AnimResourceFixture : public EngineCore::KernelTestFixture {
protected:
    void SetUp() override {
        KernelTestFixture::SetUp();
        EngineCore::Kernel::GetInstance()->SetWorkPath(EngineCore::String((oFolder.GetPath() + "/").c_str()));
        pFactory = EngineCore::Kernel::GetInstance()->GetResourceFactory();
        EngineCore::AnimClip::EnableBaking(true);
    }
    void TearDown() override {
        EngineCore::AnimClip::EnableBaking(true);
        KernelTestFixture::TearDown();
        EngineCore::Kernel::GetInstance()->SetWorkPath(EngineCore::String(""));
    }

    void WriteClip(const std::string& name, const RecordBytes& bytes) {
        oFolder.WriteFile("Resources/AnimClips/" + name + ".ani", FileText(bytes));
    }
    void WriteBank(const std::string& name, const RecordBytes& bytes) {
        oFolder.WriteFile("Resources/AnimBanks/" + name + ".anb", FileText(bytes));
    }
    // The resource of that type and name through the factory, null when it does not load.
    template <typename T>
    T* Get(EngineCore::Resource::Type type, const std::string& name) {
        EngineCore::Resource* resource =
            pFactory->GetResource(type, EngineCore::String(name.c_str()), EngineCore::String(), false);
        if (resource && resource->GetType() != type) {
            ADD_FAILURE() << name << " has another type";
            resource->Release();
            return nullptr;
        }
        return static_cast<T*>(resource);
    }
    EngineCore::AnimClip* GetClip(const std::string& name) {
        return Get<EngineCore::AnimClip>(EngineCore::Resource::kTypeAnimClip, name);
    }
    EngineCore::AnimBank* GetBank(const std::string& name) {
        return Get<EngineCore::AnimBank>(EngineCore::Resource::kTypeAnimBank, name);
    }
    bool Warned(const std::string& text) const {
        return std::find(Warnings().begin(), Warnings().end(), text) != Warnings().end();
    }

    TemporaryFolder oFolder;
    EngineCore::ResourceFactory* pFactory = nullptr;
};

// A curve record of 3D vectors (key type 1) or rotations (key type 2, x y z w), one key per entry.
inline AnimCurveRecord Vector3Record(const std::vector<std::pair<EngineCore::u32, std::vector<float>>>& keys) {
    AnimCurveRecord record;
    record.iKeyType = 1;
    for (const auto& key : keys) record.Add(key.first, key.second);
    return record;
}
inline AnimCurveRecord RotationRecord(const std::vector<std::pair<EngineCore::u32, std::vector<float>>>& keys) {
    AnimCurveRecord record = Vector3Record(keys);
    record.iKeyType = 2;
    return record;
}

}  // namespace Test
}  // namespace Velmora
