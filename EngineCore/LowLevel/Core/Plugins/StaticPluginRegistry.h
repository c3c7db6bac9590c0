// The native plug-ins compiled into the program itself: each registers once, with its name, when
// the program starts, and the game lists them when it registers its plug-ins.
#pragma once

#include "EngineCore/LowLevel/Core/Types.h"

namespace KVEX {
class Plugin;
}

namespace Velmora {
namespace EngineCore {

constexpr u32 kMaxStaticallyLinkedPlugins = 64;

}  // namespace EngineCore
}  // namespace Velmora

extern "C" {

// Keeps the plug-in and its name (not copied) at the next index; false once the registry is full.
bool RegisterStaticallyLinkedPlugin(KVEX::Plugin* plugin, const char* name);
Velmora::EngineCore::u32 GetStaticallyLinkedPluginCount();
// Null for an index at or past the count.
KVEX::Plugin* GetStaticallyLinkedPluginAt(Velmora::EngineCore::u32 index);
const char* GetStaticallyLinkedPluginNameAt(Velmora::EngineCore::u32 index);
}
