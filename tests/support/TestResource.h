// A resource class for tests: a binary file made of the engine file header and one string, with
// loading and processing that finish when the test says so.
#pragma once

#include <string>

#include "EngineCore/Kernel/Kernel.h"
#include "EngineCore/Kernel/Resource.h"
#include "EngineCore/LowLevel/Core/Files/File.h"

namespace Velmora {
namespace Test {

class TestResource : public EngineCore::Resource {
public:
    static constexpr EngineCore::u8 kVersion = 2;

    explicit TestResource(Type type = kTypeAnimClip) : Resource(type) { iFlags |= kFlagSavable; }
    ~TestResource() override {
        ++iDestroyCount;
        if (pHeld) pHeld->Release();
    }

    // A resource of type made with the engine allocator, as the factory's creation functions do.
    static TestResource* Make(Type type) {
        TestResource* resource = nullptr;
        if (!EngineCore::Alloc(resource, false, "TestResource", __LINE__, EngineCore::Memory::kCategoryResources))
            return nullptr;
        return new (resource) TestResource(type);
    }
    // The factory's creation function for type T.
    template <Type T>
    static Resource* Create() {
        ++iCreateCount;
        return Make(T);
    }

    void Release() override { ReleaseObject(this); }

    bool Load() override {
        ++iLoadCount;
        sLoadPackName = EngineCore::Kernel::GetInstance()->GetPackName().GetText();
        EngineCore::File file;
        EngineCore::u8 version = 0;
        if (!OpenForLoadAndCheckHeader(file, version, kVersion)) return false;
        iVersionRead = version;
        file >> sBody;
        return file.Close();
    }
    bool Reload() override { return Load(); }
    bool Save(const EngineCore::String& path) override {
        StartSave();
        EngineCore::File file;
        if (!OpenForSaveAndSaveHeader(file, kVersion, path)) {
            FinishSave();
            return false;
        }
        file << sBody;
        const bool written = file.Close();
        return FinishSave() && written;
    }
    bool FinishLoading() override { return bLoadFinished; }
    bool FinishProcessing() override { return bProcessingFinished; }

    void SetSavable(bool savable) {
        iFlags = static_cast<EngineCore::u8>(savable ? iFlags | kFlagSavable : iFlags & ~kFlagSavable);
    }

    EngineCore::String sBody;
    EngineCore::u8 iVersionRead = 0;
    std::string sLoadPackName;
    bool bLoadFinished = false;
    bool bProcessingFinished = false;
    // A reference the resource holds on another one, given back when it goes.
    EngineCore::Resource* pHeld = nullptr;

    static inline int iCreateCount = 0;
    static inline int iLoadCount = 0;
    static inline int iDestroyCount = 0;
};

// The bytes of a resource file: the tag as a String, the version byte, then body as a String.
inline std::string ResourceFileBytes(const std::string& tag, unsigned char version, const std::string& body) {
    auto lengthBytes = [](size_t length) {
        std::string bytes;
        for (int shift = 0; shift < 32; shift += 8) bytes += static_cast<char>((length >> shift) & 0xFF);
        return bytes;
    };
    return lengthBytes(tag.size()) + tag + static_cast<char>(version) + lengthBytes(body.size()) + body;
}

}  // namespace Test
}  // namespace Velmora
