// The positions of the script packages. A package class lists its static instance in its slot;
// slots without one name packages the engine is not built with, which scripts do not find.
#include "EngineCore/HighLevel/AI/AIScriptAPI.h"

#include "EngineCore/HighLevel/AI/AIScriptAPI_AI.h"

namespace Velmora {
namespace EngineCore {

namespace {
struct PackageSlot {
    const char* szName;
    const ScriptAPIPackage* pPackage;
};

const PackageSlot kPackageSlots[AIScriptAPI::kPackageCount] = {
    {"ai", &AIScriptAPI_AI::oInstance},
    {"animation", nullptr}, {"application", nullptr}, {"camera", nullptr},
    {"collider", nullptr},   {"cache", nullptr},     {"debug", nullptr},       {"dynamics", nullptr},
    {"group", nullptr},      {"hashtable", nullptr}, {"hud", nullptr},         {"input", nullptr},
    {"light", nullptr},      {"log", nullptr},       {"math", nullptr},        {"mesh", nullptr},
    {"microphone", nullptr}, {"music", nullptr},     {"navigation", nullptr},  {"network", nullptr},
    {"object", nullptr},     {"pixelmap", nullptr},  {"projector", nullptr},   {"scene", nullptr},
    {"sensor", nullptr},     {"server", nullptr},    {"session", nullptr},     {"sfx", nullptr},
    {"shape", nullptr},      {"sound", nullptr},     {"string", nullptr},      {"system", nullptr},
    {"table", nullptr},      {"user", nullptr},      {"video", nullptr},       {"xml", nullptr},
};
}  // namespace

AIScriptAPI::AIScriptAPI() {
    for (const PackageSlot& slot : kPackageSlots) {
        if (slot.pPackage) RegisterPackage(slot.pPackage);
    }
}

const char* AIScriptAPI::GetPackageNameAt(u32 position) {
    return position < kPackageCount ? kPackageSlots[position].szName : nullptr;
}

}  // namespace EngineCore
}  // namespace Velmora
