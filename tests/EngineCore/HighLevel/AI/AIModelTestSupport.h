// AI model tests: a started kernel working in a temporary folder that holds the compiled chunks of
// the model "Hero" (under the newer script names and the older ones) and an XML resource, loading
// through the resource factory, and accessors of the loaded tables.
#pragma once

#include <algorithm>
#include <string>
#include <vector>

#include "EngineCore/HighLevel/AI/AIModel.h"
#include "EngineCore/Kernel/Kernel.h"
#include "EngineCore/Kernel/ResourceFactory.h"
#include "tests/support/AIModelFileBytes.h"
#include "tests/support/KernelTestFixture.h"
#include "tests/support/TemporaryFolder.h"

namespace Velmora {
namespace Test {

inline const std::string& ChunkFolder() {
    static const std::string folder = std::string(VELMORA_TEST_DATA_DIR) + "/lua50/ai/";
    return folder;
}

// The chunk of a piece of code of "Hero", by its script name without the model's name.
inline std::string HeroChunk(const std::string& code) {
    return TemporaryFolder::ReadFile(ChunkFolder() + "Hero_" + code + ".lub");
}


template <typename Table>
std::vector<std::string> KeysOf(const Table& table) {
    std::vector<std::string> keys;
    for (const EngineCore::String& key : table.GetKeys()) keys.push_back(key.GetText());
    return keys;
}

inline std::string ChunkOf(const EngineCore::Script* script) {
    if (!script) return "(none)";
    const EngineCore::Buffer& chunk = script->GetByteCode();
    return std::string(reinterpret_cast<const char*>(chunk.GetData()), chunk.GetSize());
}

inline std::string NameOf(const EngineCore::Script* script) { return script ? script->GetName().GetText() : "(none)"; }

inline const EngineCore::AIVariableTemplate& Variable(const EngineCore::AIModel& model, const char* name) {
    EngineCore::u32 index = 0;
    EXPECT_TRUE(model.GetVariables().SearchIndex(EngineCore::String(name), index)) << name;
    return model.GetVariables().GetValueAt(index);
}

inline const EngineCore::AIHandler& Handler(const EngineCore::AIModel& model, const char* name) {
    EngineCore::u32 index = 0;
    EXPECT_TRUE(model.GetHandlers().SearchIndex(EngineCore::String(name), index)) << name;
    return model.GetHandlers().GetValueAt(index);
}

class AIModelTestFixture : public EngineCore::KernelTestFixture {
protected:
    void SetUp() override {
        KernelTestFixture::SetUp();
        EngineCore::Kernel::GetInstance()->SetWorkPath(EngineCore::String(oFolder.GetPath().c_str()));
        pFactory = EngineCore::Kernel::GetInstance()->GetResourceFactory();
        const char* const codes[] = {"Function_add", "Function_broken", "Function_describe", "Handler_onHit",
                                     "Handler_onInit", "Handler_onEnterFrame", "State_idle_onEnter",
                                     "State_idle_onLoop", "State_idle_onLeave"};
        for (const char* code : codes) {
            const std::string chunk = HeroChunk(code);
            WriteScript(std::string("Hero_") + code, chunk);
            // The names of the older layout: base functions and states, meta handlers.
            WriteScript(std::string(code[0] == 'H' ? "Hero_Meta" : "Hero_Base") + code, chunk);
        }
        // The older layout's meta functions.
        WriteScript("Hero_MetaFunction_describe", HeroChunk("Function_describe"));
        oFolder.WriteFile("Resources/XML/Doc.xml", "<doc v='2'/>");
    }
    void TearDown() override {
        EngineCore::Kernel::GetInstance()->SetWorkPath(EngineCore::String(""));
        KernelTestFixture::TearDown();
    }

    void WriteScript(const std::string& name, const std::string& chunk) {
        oFolder.WriteFile("Resources/Scripts/" + name + ".lub", chunk);
    }
    std::string WriteModel(const std::string& name, const RecordBytes& bytes) {
        return oFolder.WriteFile("Resources/AIModels/" + name + ".aim", AsString(bytes));
    }
    // The model of that name through the factory (null when it does not load).
    EngineCore::AIModel* Get(const std::string& name) {
        EngineCore::Resource* resource =
            pFactory->GetResource(EngineCore::Resource::kTypeAIModel, EngineCore::String(name.c_str()),
                                  EngineCore::String(), false);
        if (resource && resource->GetType() != EngineCore::Resource::kTypeAIModel) {
            ADD_FAILURE() << name << " is not a model";
            resource->Release();
            return nullptr;
        }
        return static_cast<EngineCore::AIModel*>(resource);
    }
    EngineCore::AIModel* Load(const RecordBytes& bytes, const std::string& name = "Hero") {
        WriteModel(name, bytes);
        return Get(name);
    }
    bool HasWarning(const std::string& text) const {
        return std::find(Warnings().begin(), Warnings().end(), text) != Warnings().end();
    }

    TemporaryFolder oFolder;
    EngineCore::ResourceFactory* pFactory = nullptr;
};

}  // namespace Test
}  // namespace Velmora
