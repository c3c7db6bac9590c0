// Sound device: the audio back ends of native plug-ins. The device keeps up to eight of them and
// activates at most one; its own operations keep going to the driver's back end.
#include <cstring>

#include "EngineCore/LowLevel/Core/System/Log.h"
#include "EngineCore/LowLevel/Sound/SNDDevice.h"

namespace Velmora {
namespace EngineCore {

// Keeps the back ends offered by native plug-ins in a fixed table of slots and tracks the active
// one. Registration fills free slots and, while no back end is current, tries to activate each
// newcomer by name. Unregistration deactivates the current back end before clearing its slot. The
// table stores the plug-in's own pointers, so a plug-in has to be unregistered while its back ends
// still exist.
bool SNDDevice::RegisterNativePlugin(const SNDNativePlugin* plugin) {
    if (!plugin) return true;
    for (u32 i = 0; i < plugin->GetAudioBackendCount(); ++i) {
        SNDNativeBackend* backend = plugin->GetAudioBackendAt(i);
        if (!backend) continue;
        SNDNativeBackend** slot = nullptr;
        for (SNDNativeBackend*& candidate : aNativeBackends) {
            if (!candidate) {
                slot = &candidate;
                break;
            }
        }
        // A full table costs only this back end: the loop goes on, and the call still returns
        // true.
        if (!slot) {
            Log::WarningF(Log::kCategoryNone, "Failed to register audio backend: %s", backend->GetName());
            continue;
        }
        *slot = backend;
        Log::MessageF(Log::kCategoryNone, "Registered audio backend: %s", backend->GetName());
        // A failed activation leaves the current pointer null, so the next back end registered
        // gets its turn.
        if (!pCurrentNativeBackend) SetAudioBackend(backend->GetName());
    }
    return true;
}

void SNDDevice::UnregisterNativePlugin(const SNDNativePlugin* plugin) {
    if (!plugin) return;
    for (u32 i = 0; i < plugin->GetAudioBackendCount(); ++i) {
        SNDNativeBackend* backend = plugin->GetAudioBackendAt(i);
        if (!backend) continue;
        // Deactivation needs the back end alive, so it comes before the slot is dropped. No other
        // registered back end is activated in its place.
        if (backend == pCurrentNativeBackend) SetAudioBackend(nullptr);
        for (SNDNativeBackend*& slot : aNativeBackends) {
            if (slot == backend) slot = nullptr;
        }
    }
}

void SNDDevice::UnregisterAllNativePlugins() {
    SetAudioBackend(nullptr);
    for (SNDNativeBackend*& slot : aNativeBackends) slot = nullptr;
}

// A null or empty name means no back end and succeeds. A name that matches no slot returns false
// and leaves the current back end active.
bool SNDDevice::SetAudioBackend(const char* name) {
    if (!name || name[0] == '\0') {
        if (pCurrentNativeBackend) pCurrentNativeBackend->Deactivate();
        pCurrentNativeBackend = nullptr;
        return true;
    }
    for (SNDNativeBackend* backend : aNativeBackends) {
        const char* slotName = backend ? backend->GetName() : nullptr;
        if (!slotName || std::strcmp(slotName, name) != 0) continue;
        // The previous one goes even when this activation fails.
        if (pCurrentNativeBackend) pCurrentNativeBackend->Deactivate();
        pCurrentNativeBackend = nullptr;
        // After a failure the search goes on, so another slot with the same name is tried too.
        if (backend->Activate()) {
            pCurrentNativeBackend = backend;
            return true;
        }
    }
    return false;
}

u32 SNDDevice::GetAudioBackendCount() const {
    u32 count = 0;
    for (const SNDNativeBackend* backend : aNativeBackends) count += backend ? 1 : 0;
    return count;
}

// The result is never null: an index out of range, an empty slot and a null name all give an empty
// string.
const char* SNDDevice::GetAudioBackendNameAt(u32 index) const {
    if (index >= kNativeBackendSlotCount || !aNativeBackends[index]) return "";
    const char* name = aNativeBackends[index]->GetName();
    return name ? name : "";
}

}  // namespace EngineCore
}  // namespace Velmora
