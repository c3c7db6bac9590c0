// Fuzz target of the AI model file (.aim) loader. Input: a whole model file, loaded as the model
// "Fuzz" whose scripts (a few of them present as small chunks) are requested by name; the loaded
// model's scripts, references and package dependencies are searched, and it is saved, loaded
// again and saved again, which must give the same bytes.
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <cstring>

#include "EngineCore/HighLevel/AI/AIModel.h"
#include "EngineCore/HighLevel/AI/ScriptAPI.h"
#include "EngineCore/Kernel/Kernel.h"
#include "EngineCore/Kernel/ResourceRef.h"
#include "EngineCore/LowLevel/Core/Files/File.h"
#include "tests/fuzz/FuzzSupport.h"

using namespace Velmora::EngineCore;
using Velmora::Fuzz::KernelScope;

namespace {

// A package whose name and members are words of the chunks below.
class TablePackage : public ScriptAPIPackage {
public:
    const char* GetName() const override { return "table"; }
    u32 GetFunctionsCount() const override { return 2; }
    u32 GetConstantsCount() const override { return 1; }
    const ScriptAPIFunction* GetFunctionAt(u32 index) const override { return &kFunctions[index]; }
    const ScriptAPIConstant* GetConstantAt(u32) const override { return &kConstant; }

private:
    static constexpr ScriptAPIFunction kFunctions[2] = {{"insert", nullptr, "", "", "", 0},
                                                        {"concat", nullptr, "", "", "", 0}};
    static inline const ScriptAPIConstant kConstant = {"kTop", ScriptAPIConstant::kTypeNumber, {1.0f}, 0};
};

const TablePackage kTable;

// The bytes of the model's file in the scratch folder.
bool ReadModelFile(Buffer& out) {
    File file;
    const std::string path = Velmora::Fuzz::ScratchFolder() + "/Resources/AIModels/Fuzz.aim";
    if (!file.OpenForLoad(path.c_str(), true, nullptr, false, nullptr, false)) return false;
    out.Realloc(0);
    const bool copied = out.AddData(file.GetStream().GetSize(), file.GetStream().GetData());
    file.Close();
    return copied;
}

AIModel* LoadModel() {
    AIModel* model = nullptr;
    if (!AIModel::Create(&model)) return nullptr;
    model->SetName(String("Fuzz"));
    if (model->Load()) return model;
    model->Release();
    return nullptr;
}

}  // namespace

extern "C" int LLVMFuzzerInitialize(int*, char***) {
    Velmora::Fuzz::InitialiseProcess();
    static const char kChunk[] = "\x1bLuaP\x01\x04\x04\x04\x06\x08\x09\x09\x04\0table\0insert\0Fuzz\0kTop\0";
    for (const char* name : {"Fuzz_Function_add", "Fuzz_Handler_onInit", "Fuzz_State_idle_onEnter",
                             "Fuzz_BaseFunction_add", "Fuzz_MetaHandler_onInit", "Fuzz_BaseState_idle_onLoop"}) {
        const std::string path = std::string("Resources/Scripts/") + name + ".lub";
        if (Velmora::Fuzz::WriteScratchFile(path, kChunk, sizeof(kChunk)).empty()) std::abort();
    }
    return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    if (size > 0x7FFFFFFFu) return 0;
    KernelScope kernel;
    if (Velmora::Fuzz::WriteScratchFile("Resources/AIModels/Fuzz.aim", data, size).empty()) return 0;
    AIModel* model = LoadModel();
    if (!model) return 0;
    ResourceRefList resources;
    model->SearchReferencedResources(Resource::kTypeAll, resources, false, false);
    model->HasBeenModified();
    ScriptAPI api;
    api.RegisterPackage(&kTable);
    model->RebuildAPIDependencies(&api);
    model->UnloadAllScripts();

    // What a save writes reads back to the same model: saving that gives the same bytes.
    Buffer first, second;
    const bool saved = model->Save(String()) && ReadModelFile(first);
    model->Release();
    if (!saved) return 0;
    AIModel* reloaded = LoadModel();
    if (!reloaded) {
        std::fprintf(stderr, "a saved model does not load\n");
        std::abort();
    }
    const bool savedAgain = reloaded->Save(String()) && ReadModelFile(second);
    reloaded->Release();
    if (!savedAgain || first.GetSize() != second.GetSize() ||
        std::memcmp(first.GetData(), second.GetData(), first.GetSize()) != 0) {
        std::fprintf(stderr, "a saved model does not save again alike\n");
        std::abort();
    }
    return 0;
}
