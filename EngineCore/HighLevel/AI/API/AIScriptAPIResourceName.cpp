// Resource names read against the folder of the asking model.
#include "EngineCore/HighLevel/AI/API/AIScriptAPIResourceName.h"

#include <cstring>

#include "EngineCore/HighLevel/AI/AIModel.h"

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

}  // namespace EngineCore
}  // namespace Velmora
