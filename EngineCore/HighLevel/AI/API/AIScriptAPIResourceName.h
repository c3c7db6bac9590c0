// Resource names as scripts and native code give them: a name without '/' names a resource in the
// folder of the AI model that asks for it, so a model sees its folder's resources by bare names.
// Every package that loads a resource by name does it through AIScriptAPIGetResource. Sub-items
// of an engine object (skeleton joints, animation channels, ...) are named by key instead.
#pragma once

#include "EngineCore/LowLevel/Core/Digests/Crc32.h"
#include "EngineCore/Kernel/Resource.h"
#include "EngineCore/LowLevel/Core/Strings/String.h"
#include "EngineCore/LowLevel/Core/Strings/StringView.h"

namespace Velmora {
namespace EngineCore {

class AIModel;

// A name holding a '/' unchanged; otherwise the name behind each of the model's namespaces and a
// '/' (the name unchanged for a model without namespace or no model).
String AIScriptAPIBuildFullResourceName(const String& name, const AIModel* model);

// The part of a model name after its last '/' (the name itself without one): the name a model's
// instance goes by when an event runs at once.
StringView AIScriptAPIShortModelName(StringView name);

// The name as the running instance's model reads it (as given while none runs); kept up to its
// first NUL, as every engine text.
String AIScriptAPIRunningResourceName(StringView name);

// The resource of that type named by a script or plug-in argument (AIScriptAPIRunningResourceName),
// asked of the kernel's resource factory,
// which loads it when needed and logs a warning when it cannot. A runtime resource of another type
// under that name counts as none. The caller holds one reference, to release once the resource is
// handed over; null without a factory or a resource.
Resource* AIScriptAPIGetResource(Resource::Type type, StringView name);

// The key a sub-item's name stands for: the CRC-32 of its bytes without a terminating NUL; the
// empty name gives 0.
inline u32 AIScriptAPISubItemKey(StringView name) {
    return name.GetCharCount() ? Crc32::Compute(name.GetCharCount(), name.GetText(), 0) : 0;
}

}  // namespace EngineCore
}  // namespace Velmora
