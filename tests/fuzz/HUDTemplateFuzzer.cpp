// Fuzz target of the HUD template loader. Input: a whole hud file (engine header, then the general
// attributes, element, action and timer sections of versions 0 to 12). A template that loads is
// saved, the saved file loaded into a second template and saved again: both saves must match, and
// removing every element by name must leave none.
#include <cstdint>
#include <cstdlib>
#include <fstream>
#include <iterator>
#include <string>

#include "EngineCore/HighLevel/HUD/HUDTemplate.h"
#include "tests/fuzz/FuzzSupport.h"

using namespace Velmora::EngineCore;
using Velmora::Fuzz::KernelScope;

namespace {
std::string ReadWhole(const std::string& path) {
    std::ifstream in(path, std::ios::binary);
    return std::string(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>());
}

HUDTemplate* LoadTemplate() {
    HUDTemplate* hud = nullptr;
    if (!HUDTemplate::Create(&hud)) return nullptr;
    hud->SetName(String("Fuzz"));
    if (hud->Load()) return hud;
    hud->Release();
    return nullptr;
}
}  // namespace

extern "C" int LLVMFuzzerInitialize(int*, char***) {
    Velmora::Fuzz::InitialiseProcess();
    return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    if (size > 0x7FFFFFFFu) return 0;
    KernelScope kernel;
    const std::string path = Velmora::Fuzz::WriteScratchFile("Resources/HUD/Fuzz.hud", data, size);
    if (path.empty()) return 0;

    HUDTemplate* first = LoadTemplate();
    if (!first) return 0;
    if (first->Save(String())) {
        const std::string saved = ReadWhole(path);
        HUDTemplate* second = LoadTemplate();
        if (!second || second->GetElements().GetCount() != first->GetElements().GetCount()) std::abort();
        if (!second->Save(String()) || ReadWhole(path) != saved) std::abort();
        second->Release();
    }
    // Removal by name ends, loops of parent names included, and takes everything below.
    while (first->GetElements().GetCount() > 0) {
        const u32 before = first->GetElements().GetCount();
        first->RemoveElement(String(first->GetElements().GetKeyAt(0)));
        if (first->GetElements().GetCount() >= before) std::abort();
    }
    first->Release();
    return 0;
}
