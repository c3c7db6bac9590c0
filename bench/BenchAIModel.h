// What the AI benchmarks share: the model "Bench" (one handler, "onEnterFrame", whose code is
// bench/lua/ai_handler.lua) written into a work folder and loaded through the resource factory.
#pragma once

#include <filesystem>
#include <fstream>
#include <sstream>
#include <string>

#include "EngineCore/HighLevel/AI/AIModel.h"
#include "EngineCore/HighLevel/Scripting/Script.h"
#include "EngineCore/Kernel/Kernel.h"
#include "EngineCore/Kernel/ResourceFactory.h"
#include "EngineCore/LowLevel/Core/Files/File.h"

namespace Velmora {
namespace Bench {

inline std::string ReadText(const std::string& path) {
    std::ifstream file(path);
    std::ostringstream text;
    text << file.rdbuf();
    return text.str();
}

// A model file with no variable, function or state and one handler, by default "Bench"'s
// "onEnterFrame".
inline bool WriteModelFile(const std::string& folder, const char* name = "Bench", const char* handler = "onEnterFrame") {
    using namespace EngineCore;
    File file;
    const std::string path = folder + "/Resources/AIModels/" + name + ".aim";
    std::error_code error;
    std::filesystem::create_directories(folder + "/Resources/AIModels", error);
    if (error) return false;
    if (!file.OpenForSave(path.c_str(), true, 256)) return false;
    file << String("WbX") << static_cast<u8>(AIModel::kFileVersion) << 0u;
    file << 0u << 0u << 0u << String() << 1u;
    file.BeginWriteSection();
    file << String(handler) << static_cast<u8>(0);
    file.EndWriteSection();
    return file.Close();
}

// The handler's script (held by the caller) and the model, loaded from the kernel's work folder;
// the model is null when it cannot be had.
inline EngineCore::AIModel* LoadBenchModel(const std::string& folder, EngineCore::Resource*& script) {
    using namespace EngineCore;
    ResourceFactory* resources = Kernel::GetInstance()->GetResourceFactory();
    script = resources->CreatePersistantResource(Resource::kTypeScript, String("Bench_Handler_onEnterFrame"));
    static_cast<Script*>(script)->SetSourceText(
        String(ReadText(std::string(VELMORA_BENCH_DIR) + "/lua/ai_handler.lua").c_str()));
    Resource* model =
        WriteModelFile(folder) ? resources->GetResource(Resource::kTypeAIModel, String("Bench"), String(), false) : nullptr;
    return static_cast<AIModel*>(model);
}

}  // namespace Bench
}  // namespace Velmora
