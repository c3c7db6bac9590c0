// Test fixture of HUD templates: a started kernel working in a scratch folder, a template named
// "Menu", resources of every kind a descriptor points to (registered by name with the resource
// factory, so that files naming them find them), and textures that report themselves modified or
// that cannot load.
#pragma once

#include <gtest/gtest.h>

#include <string>

#include "EngineCore/HighLevel/Graphics/Fonts/GFXFont.h"
#include "EngineCore/HighLevel/Graphics/Textures/GFXTexture.h"
#include "EngineCore/HighLevel/HUD/HUDTemplate.h"
#include "EngineCore/Kernel/ResourceFactory.h"
#include "tests/support/HUDTemplateFileWriter.h"
#include "tests/support/KernelTestFixture.h"
#include "tests/support/TemporaryFolder.h"

namespace Velmora {
namespace EngineCore {

// A texture whose modified flag the test sets.
class FlaggedTexture : public GFXTexture {
public:
    static FlaggedTexture* Make(const char* name, bool modified) {
        FlaggedTexture* texture = nullptr;
        if (!Alloc(texture, true, "tests/HUDTemplate", __LINE__, Memory::kCategoryTextures)) return nullptr;
        texture->SetName(String(name));
        texture->bModified = modified;
        return texture;
    }
    void Release() override { ReleaseObject(this); }
    bool HasBeenModified() const override { return bModified; }

    bool bModified = false;
};

// A texture whose file never loads, as the resource factory's texture class.
class UnloadableTexture : public GFXTexture {
public:
    static Resource* Create() {
        UnloadableTexture* texture = nullptr;
        return Alloc(texture, true, "tests/HUDTemplate", __LINE__, Memory::kCategoryTextures) ? texture : nullptr;
    }
    void Release() override { ReleaseObject(this); }
    bool Load() override { return false; }
};

class HUDTemplateFixture : public KernelTestFixture {
protected:
    void SetUp() override {
        KernelTestFixture::SetUp();
        Kernel::GetInstance()->SetWorkPath(String((oFolder.GetPath() + "/").c_str()));
        pFactory = Kernel::GetInstance()->GetResourceFactory();
        ASSERT_NE(pFactory, nullptr);
        ASSERT_TRUE(HUDTemplate::Create(&pTemplate));
        pTemplate->SetName(String("Menu"));
    }
    void TearDown() override {
        if (pTemplate) pTemplate->Release();
        for (Resource* resource : aResources) resource->Release();
        KernelTestFixture::TearDown();
        Kernel::GetInstance()->SetWorkPath(String(""));
    }

    // A resource of the type registered under name; the fixture keeps the creator's reference.
    template <typename T>
    T* Named(Resource::Type type, const char* name) {
        Resource* resource = pFactory->CreatePersistantResource(type, String(name));
        EXPECT_NE(resource, nullptr) << name;
        if (resource) aResources.push_back(resource);
        return static_cast<T*>(resource);
    }
    GFXTexture* Texture(const char* name) { return Named<GFXTexture>(Resource::kTypeTexture, name); }
    GFXFont* Font(const char* name) { return Named<GFXFont>(Resource::kTypeFont, name); }

    void WriteHUD(const std::string& name, const Velmora::Test::RecordBytes& bytes) {
        oFolder.WriteFile("Resources/HUD/" + name + ".hud", std::string(bytes.Get().begin(), bytes.Get().end()));
    }
    std::string ReadHUD(const std::string& name) {
        return Velmora::Test::TemporaryFolder::ReadFile(oFolder / ("Resources/HUD/" + name + ".hud"));
    }
    // The template "Menu" after loading the records written in that version.
    bool LoadMenu(EngineCore::u8 version, const Velmora::Test::HUDTemplateRecords& records) {
        WriteHUD("Menu", Velmora::Test::HUDTemplateFileWriter(version).Write(records));
        return pTemplate->Load();
    }
    void Empty() {
        pTemplate->RemoveAllElements();
        pTemplate->RemoveAllActions();
        pTemplate->RemoveAllTimers();
    }
    HUDTemplate::ElementDesc* Element(const char* name) const { return pTemplate->GetElement(String(name)); }
    bool HasWarning(const std::string& text) const {
        for (const std::string& warning : Warnings())
            if (warning == text) return true;
        return false;
    }

    Velmora::Test::TemporaryFolder oFolder;
    ResourceFactory* pFactory = nullptr;
    HUDTemplate* pTemplate = nullptr;
    std::vector<Resource*> aResources;
};

}  // namespace EngineCore
}  // namespace Velmora
