// The registry of compiled-in plug-ins: two fixed arrays filled in registration order.
#include "EngineCore/LowLevel/Core/Plugins/StaticPluginRegistry.h"

using Velmora::EngineCore::kMaxStaticallyLinkedPlugins;
using Velmora::EngineCore::u32;

namespace {

// Slot i of both arrays belongs to the same registration, and iPluginCount limits which slots the
// getters hand out. All three start zeroed before any constructor runs, so registration works
// during static initialisation.
KVEX::Plugin* aPlugins[kMaxStaticallyLinkedPlugins];
const char* aPluginNames[kMaxStaticallyLinkedPlugins];
u32 iPluginCount;

}  // namespace

extern "C" {

bool RegisterStaticallyLinkedPlugin(KVEX::Plugin* plugin, const char* name) {
    // Refused before either array is touched: a 65th call leaves the 64 entries intact.
    if (iPluginCount >= kMaxStaticallyLinkedPlugins) return false;
    aPlugins[iPluginCount] = plugin;
    aPluginNames[iPluginCount] = name;
    ++iPluginCount;
    return true;
}

u32 GetStaticallyLinkedPluginCount() { return iPluginCount; }

KVEX::Plugin* GetStaticallyLinkedPluginAt(u32 index) { return index < iPluginCount ? aPlugins[index] : nullptr; }

const char* GetStaticallyLinkedPluginNameAt(u32 index) { return index < iPluginCount ? aPluginNames[index] : nullptr; }
}
