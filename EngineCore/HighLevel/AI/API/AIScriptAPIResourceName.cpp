// Resource names read against the folder of the asking model.
#include "EngineCore/HighLevel/AI/API/AIScriptAPIResourceName.h"

#include <cstring>

#include "EngineCore/HighLevel/AI/AIInstance.h"
#include "EngineCore/HighLevel/AI/AIModel.h"
#include "EngineCore/Kernel/Kernel.h"
#include "EngineCore/Kernel/ResourceFactory.h"

namespace Velmora {
namespace EngineCore {

String AIScriptAPIBuildFullResourceName(const String& name, const AIModel* model) {
    const char* text = name.GetText();
    if (!model || std::memchr(text, '/', name.GetCharCount())) return name;
    String full;
    for (const String& folder : model->GetNamespaces()) {
        full += folder;
        full += '/';
    }
    full += name;
    return full;
}

StringView AIScriptAPIShortModelName(StringView name) {
    const char* text = name.GetText();
    for (u32 i = name.GetCharCount(); i > 0; --i)
        if (text[i - 1] == '/') return StringView(text + i, name.GetCharCount() - i);
    return name;
}

String AIScriptAPIRunningResourceName(StringView name) {
    const AIInstance* instance = AIInstance::GetRunningInstance();
    return AIScriptAPIBuildFullResourceName(String(name.GetText()), instance ? instance->GetModel() : nullptr);
}

Resource* AIScriptAPIGetResource(Resource::Type type, StringView name) {
    ResourceFactory* factory = Kernel::GetInstance()->GetResourceFactory();
    Resource* resource = factory ? factory->GetResource(type, AIScriptAPIRunningResourceName(name), String(), false)
                                 : nullptr;
    // Runtime resources are found by name whatever their type; callers treat the result as the
    // type they asked for, so another type counts as a name that does not load.
    if (resource && resource->GetType() != type) {
        resource->Release();
        return nullptr;
    }
    return resource;
}

}  // namespace EngineCore
}  // namespace Velmora
