// Resource names as scripts and native code give them: a name without '/' names a resource in the
// folder of the AI model that asks for it, so a model sees its folder's resources by bare names.
#pragma once

#include "EngineCore/LowLevel/Core/Strings/String.h"

namespace Velmora {
namespace EngineCore {

class AIModel;

// A name holding a '/' unchanged; otherwise the name behind each of the model's namespaces and a
// '/' (the name unchanged for a model without namespace or no model).
String AIScriptAPIBuildFullResourceName(const String& name, const AIModel* model);

}  // namespace EngineCore
}  // namespace Velmora
