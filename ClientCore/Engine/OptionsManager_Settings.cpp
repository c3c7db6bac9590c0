// The options manager's reading of the settings file: the client's option keys with their
// bounds, and every other key handed to the running game.
#include <cstring>

#include "ClientCore/Engine/Config.h"
#include "ClientCore/Engine/OptionsManager.h"
#include "EngineCore/Kernel/Kernel.h"
#include "EngineCore/LowLevel/Core/Files/PakFile.h"
#include "EngineCore/LowLevel/Core/Plugins/CodeSigning.h"
#include "EngineCore/LowLevel/Core/System/Log.h"

namespace Velmora {
namespace ClientCore {

using namespace EngineCore;

namespace {

int IntValue(const Config& config, const String& key) {
    int value = 0;
    config.GetIntValue(key, value);
    return value;
}

String TextValue(const Config& config, const String& key) {
    String value;
    config.GetStringValue(key, value);
    return value;
}

// value when it lies in low..high, else replacement.
int Within(int value, int low, int high, int replacement) { return value < low || value > high ? replacement : value; }

// A level in per cent: a negative one (muted) counts as its absolute value, at most 100.
int Percent(int value) {
    if (value < -100 || value > 100) return 100;
    return value < 0 ? -value : value;
}

// An option key of the file with what it sets from the value of the key's first pair, taken as a
// number and as text; a trust key is taken from the player's own settings file alone.
struct OptionKey {
    const char* szName;
    void (*pApply)(OptionsManager& options, int number, const String& text);
    bool bTrust;
};

const OptionKey kOptionKeys[] = {
    {"ResWidth", [](OptionsManager& o, int n, const String&) { o.SetFullWidth(static_cast<u16>(n)); }, false},
    {"ResHeight", [](OptionsManager& o, int n, const String&) { o.SetFullHeight(static_cast<u16>(n)); }, false},
    {"RenderLevel", [](OptionsManager& o, int n, const String&) { o.SetRenderLevel(Within(n, 0, 2, 2)); }, false},
    {"AALevel", [](OptionsManager& o, int n, const String&) { o.SetAALevel(Within(n, 0, 3, 0)); }, false},
    {"PostRELevel", [](OptionsManager& o, int n, const String&) { o.SetPostRELevel(Within(n, 0, 1, 0)); }, false},
    {"ShadowLevel", [](OptionsManager& o, int n, const String&) { o.SetShadowLevel(Within(n, 0, 1, 0)); }, false},
    {"ReflectLevel", [](OptionsManager& o, int n, const String&) { o.SetReflectLevel(Within(n, 0, 1, 0)); }, false},
    {"SoundLevel", [](OptionsManager& o, int n, const String&) { o.SetSoundLevel(Percent(n)); }, false},
    {"MusicLevel", [](OptionsManager& o, int n, const String&) { o.SetMusicLevel(Percent(n)); }, false},
    {"ShowLog", [](OptionsManager& o, int n, const String&) { o.SetShowLog(n > 0); }, false},
    {"EmptyCacheOnQuit", [](OptionsManager& o, int n, const String&) { o.SetEmptyCacheOnQuit(n == 1); }, false},
    {"UpdatePath", [](OptionsManager& o, int, const String& t) { o.SetUpdatePath(t); }, false},
    {"AllowExperimentalRenderer",
     [](OptionsManager& o, int n, const String&) { o.SetAllowExperimentalRenderer(n == 1); }, false},
    {"ExternalPlugins", [](OptionsManager&, int n, const String&) { PakFile::EnableExternalPlugins(n == 1); }, true},
    {"ExtractPlugins", [](OptionsManager&, int n, const String&) { PakFile::EnablePluginsExtraction(n == 1); }, true},
    {"TrustedCAFile", [](OptionsManager& o, int, const String& t) { o.SetTrustedCAFile(t); }, true},
    // The authorities that native plug-ins' certificates must chain to; without it no plug-in loads.
    {"PluginTrustStore", [](OptionsManager&, int, const String& t) { CodeSigning::SetTrustStorePath(t); }, true},
};

// The keys that stay with the client: the game never sees them as client options.
const char* const kClientKeys[] = {
    "ResWidth",        "ResHeight",  "AALevel",    "RenderLevel",    "PostRELevel",      "ShadowLevel",
    "ReflectLevel",    "SoundLevel", "MusicLevel", "ShowLog",        "EmptyCacheOnQuit", "WindowResWidth",
    "WindowResHeight", "Fullscreen", "UpdatePath", "ExtractPlugins", "TrustedCAFile",    "PluginTrustStore",
};

// Byte for byte, case and length included.
bool IsKey(const String& key, const char* name) {
    const size_t length = std::strlen(name);
    return key.GetCharCount() == length && std::memcmp(key.GetText(), name, length) == 0;
}

bool IsClientKey(const String& key) {
    for (const char* name : kClientKeys) {
        if (IsKey(key, name)) return true;
    }
    return false;
}

}  // namespace

void OptionsManager::SetSpecifigConfig(const String& name) {
    sConfigFileName = name;
    if (!name.IsEmpty()) LoadRegistryState(name);
}

void OptionsManager::SetOwnConfig(const String& name) {
    sOwnConfigFileName = name;
    SetSpecifigConfig(name);
}

bool OptionsManager::LoadRegistryState(const String& name, bool) {
    const Config config(true, name.IsEmpty() ? sConfigFileName : name);
    if (config.GetPairCount() == 0 && name.IsEmpty()) return false;
    const bool own = !sOwnConfigFileName.IsEmpty() && config.GetFileName() == sOwnConfigFileName;
    for (u32 i = 0; i < config.GetPairCount(); ++i) {
        const String& key = config.GetKeyAt(i);
        for (const OptionKey& option : kOptionKeys) {
            if (!IsKey(key, option.szName)) continue;
            if (option.bTrust && !own) {
                Log::WarningF(Log::kCategoryNone, "%s of %s is not applied: only the player's own settings set it",
                              option.szName, config.GetFileName().GetText());
                break;
            }
            option.pApply(*this, IntValue(config, key), TextValue(config, key));
            break;
        }
    }
    OpenLog();
    return true;
}

void OptionsManager::LoadCustomOptions(const String& name, bool) {
    const Config config(true, name.IsEmpty() ? sConfigFileName : name);
    Kernel* kernel = Kernel::GetInstance();
    for (u32 i = 0; i < config.GetPairCount(); ++i) {
        if (!IsClientKey(config.GetKeyAt(i))) kernel->SetClientOption(config.GetKeyAt(i), config.GetValueAt(i));
    }
}

}  // namespace ClientCore
}  // namespace Velmora
