// Game: native plug-ins. Finding a plug-in's folder through its manifest, opening its signed
// library, registering the plug-in with the script stack and the sound device, forgetting them all,
// and the events plug-ins hear.
#include <cstring>
#include <string>

#include "EngineCore/HighLevel/AI/AIStack.h"
#include "EngineCore/HighLevel/Game/Game.h"
#include "EngineCore/KVEX/KVEXPlugin.h"
#include "EngineCore/Kernel/Kernel.h"
#include "EngineCore/LowLevel/Core/Files/FileManager.h"
#include "EngineCore/LowLevel/Core/Files/FileUtils.h"
#include "EngineCore/LowLevel/Core/Memory/Buffer.h"
#include "EngineCore/LowLevel/Core/Plugins/CodeSigning.h"
#include "EngineCore/LowLevel/Core/Plugins/SharedLibrary.h"
#include "EngineCore/LowLevel/Core/Plugins/SignedPluginLibrary.h"
#include "EngineCore/LowLevel/Core/Plugins/StaticPluginRegistry.h"
#include "EngineCore/LowLevel/Core/System/Log.h"
#include "EngineCore/LowLevel/Core/XML/XMLDoc.h"
#include "EngineCore/LowLevel/Sound/SNDDevice.h"

namespace Velmora {
namespace EngineCore {

namespace {

const char kGamePluginsSourcePath[] = "EngineCore/HighLevel/Game/Game_Plugins.cpp";
const char kPlatform[] = "Linux";
const char kArchitecture[] = "x86_64";
const char kManifestEnd[] = "</manifest>";

// Plug-in and library names come from game files, scripts and manifests: each must be one plain
// path component.
bool IsPlainComponent(const String& name) {
    // The length comparison turns down a name with a null character inside, which file calls would
    // cut short. Both kinds of slash are refused, and so is ".." at any position, so "a..b" fails
    // as well.
    const char* text = name.GetText();
    return !name.IsEmpty() && std::strlen(text) == name.GetCharCount() && !std::strchr(text, '/') &&
           !std::strchr(text, '\\') && !std::strstr(text, "..");
}

// The plug-in's audio back ends as the sound device walks them.
class PluginAudioBackends : public SNDNativePlugin {
public:
    explicit PluginAudioBackends(KVEX::Plugin* plugin) : pPlugin(plugin) {}
    u32 GetAudioBackendCount() const override { return pPlugin->GetAudioBackendCount(); }
    SNDNativeBackend* GetAudioBackendAt(u32 index) const override { return pPlugin->GetAudioBackendAt(index); }

private:
    // Borrowed, not owned: the adapter must not outlive the plug-in object.
    KVEX::Plugin* pPlugin;
};

// Lists the events that SendPluginEvent passes on. An event added for plug-ins has to be added
// here too, or it is dropped silently.
bool IsPluginEvent(u32 event) {
    switch (event) {
        case KVEX::Plugin::kEventGameRun:
        case KVEX::Plugin::kEventGamePause:
        case KVEX::Plugin::kEventGameResume:
        case KVEX::Plugin::kEventGameStop:
        case KVEX::Plugin::kEventFrameStart:
        case KVEX::Plugin::kEventFrameEnd:
        case KVEX::Plugin::kEventRenderStart:
        case KVEX::Plugin::kEventRenderEnd:
            return true;
        default:
            return false;
    }
}

// The manifest's XML text: the file up to its end marker (signed records follow it).
bool ReadManifestText(const String& path, String& text) {
    // An unreadable file is the only failure here. A file without the end marker is returned whole
    // and left for the XML parser to judge.
    Buffer bytes;
    if (!bytes.LoadFromFile(path.GetText(), 0, 0)) return false;
    const u32 size = bytes.GetSize();
    // The terminating null is not part of the marker, so this is 11 for "</manifest>".
    const u32 marker = sizeof(kManifestEnd) - 1;
    const char* data = reinterpret_cast<const char*>(bytes.GetData());
    // The size test keeps the unsigned subtraction from wrapping on a file shorter than the
    // marker. A 20 byte file is tried at offsets 0 to 9, the last at which 11 bytes still fit.
    for (u32 i = 0; size >= marker && i <= size - marker; ++i) {
        if (std::memcmp(data + i, kManifestEnd, marker) != 0) continue;
        // Keeps the marker itself, so the root element stays closed. The buffer is not a C string,
        // so the std::string copy supplies the terminating null.
        text = String(std::string(data, i + marker).c_str());
        return true;
    }
    text = String(std::string(data, size).c_str());
    return true;
}

}  // namespace

void Game::SetPluginsFolder(const String& folder) {
    sPluginsFolder = folder;
    const u32 length = sPluginsFolder.GetCharCount();
    // Paths are built by appending the plug-in's name directly, so "Plugins" becomes "Plugins/".
    // An empty folder stays empty rather than turning into the root "/".
    if (length > 0 && sPluginsFolder.GetText()[length - 1] != '/') sPluginsFolder += '/';
}

// Drops the name from the list that RegisterAllNativePlugins works through. A plug-in already
// registered under it stays registered.
void Game::RemoveNativePluginReference(const String& name) {
    const u32 index = aNativePluginReferences.Find(name);
    if (index != kInvalidIndex) aNativePluginReferences.RemoveAt(index);
}

void Game::RemoveNativePluginReferenceAt(u32 index) {
    if (index < aNativePluginReferences.GetCount()) aNativePluginReferences.RemoveAt(index);
}

bool Game::HasNativePluginReference(const String& name) const {
    return aNativePluginReferences.Find(name) != kInvalidIndex;
}

// Reads the display name and the library file name for this platform from the manifest, then
// checks its certificate. Each failure logs its own warning and returns false. The caller must use
// the two outputs only when the result is true.
bool Game::ParseAndValidateNativePluginManifest(const String& manifestPath, String& pluginName,
                                                String& libraryFileName) {
    const char* path = manifestPath.GetText();
    String text;
    XMLDoc document;
    if (!ReadManifestText(manifestPath, text) || !document.ParseText(text.GetText())) {
        Log::WarningF(Log::kCategoryLoadSave, "Could not open or parse native plugin manifest file : %s", path);
        return false;
    }
    const XMLNode* manifest = document.GetChild("manifest");
    const XMLNode* plugin = manifest ? manifest->GetChild("plugin") : nullptr;
    const char* name = plugin ? plugin->Attribute("name") : nullptr;
    const XMLNode* files = plugin ? plugin->GetChild("files") : nullptr;
    // The name attribute and the files element are both required, and a missing manifest or plugin
    // element ends up here as well.
    if (!name || !files) {
        Log::WarningF(Log::kCategoryLoadSave, "Malformed native plugin manifest file : %s", path);
        return false;
    }
    const XMLNode* platform = files->FirstChildElement("platform");
    while (platform) {
        const char* type = platform->Attribute("type");
        // The first entry for this platform without a toolset attribute wins; entries that name a
        // toolset are passed over.
        if (type && std::strcmp(type, kPlatform) == 0 && !platform->Attribute("toolset")) break;
        platform = platform->NextSiblingElement("platform");
    }
    if (!platform) {
        Log::WarningF(Log::kCategoryLoadSave,
                      "No native library file found for this platform in native plugin manifest file : %s", path);
        return false;
    }
    // Only the chosen platform entry is searched. If it lacks this architecture the manifest is
    // refused, even when a later entry for the same platform has it.
    const XMLNode* arch = platform->FirstChildElement("arch");
    while (arch) {
        const char* type = arch->Attribute("type");
        if (type && std::strcmp(type, kArchitecture) == 0) break;
        arch = arch->NextSiblingElement("arch");
    }
    if (!arch) {
        Log::WarningF(Log::kCategoryLoadSave,
                      "No native library file found for this architecture in native plugin manifest file : %s", path);
        return false;
    }
    const String library = arch->GetText(nullptr);
    if (library.IsEmpty()) {
        Log::WarningF(Log::kCategoryLoadSave,
                      "Empty library file name for this platform/architecture in native plugin manifest file : %s",
                      path);
        return false;
    }
    // Written before the certificate is checked, so both outputs can be filled in although the
    // function goes on to return false.
    libraryFileName = library;
    pluginName = String(name);
    // Only signed plug-ins load: a missing, empty or invalid certificate refuses the plug-in.
    const XMLNode* certificate = plugin->GetChild("certificate");
    if (!certificate) {
        Log::WarningF(Log::kCategoryLoadSave, "No certificate found in native plugin manifest file : %s", path);
        return false;
    }
    String body = certificate->GetText(nullptr);
    if (body.IsEmpty()) {
        Log::WarningF(Log::kCategoryLoadSave, "Empty certificate found in native plugin manifest file : %s", path);
        return false;
    }
    // Removes indentation and other spaces from the whole body, so that the manifest can be laid
    // out freely.
    body.Replace(String(" "), String(""));
    // A body written on lines of its own ends with a line break: the one added below stands for
    // it, as a blank line before the end line would void the certificate.
    body.TrimRight("\r\n\t");
    // The manifest holds only the encoded body, and the PEM begin and end lines are put around it
    // here.
    String pem("-----BEGIN CERTIFICATE-----\n");
    pem += body;
    pem += "\n-----END CERTIFICATE-----";
    if (!CodeSigning::ValidateCertificate(pem, true, false)) {
        Log::WarningF(Log::kCategoryLoadSave, "Invalid certificate found in native plugin manifest file : %s", path);
        return false;
    }
    Log::MessageF(Log::kCategoryLoadSave, "Valid certificate found in native plugin manifest file : %s", path);
    return true;
}

// Gives the plug-in its contents folder and the platform handles. Each setter is called only if
// the plug-in's SDK version is recent enough to know it, since an older plug-in was built against
// an interface without that method.
void Game::HandNativePluginPlatformHandles(KVEX::Plugin* plugin, const String& contents) {
    const u32 version = plugin->GetSDKVersion();
    plugin->SetContentsDirectory(contents.GetText());
    // This platform has none of these handles.
    if (version >= KVEX::Plugin::kSDKVersionJavaVM) plugin->SetJavaVM(nullptr);
    if (version >= KVEX::Plugin::kSDKVersionEvents) {
        plugin->SetDirect3DDevice(nullptr);
        plugin->SetXAudio2(nullptr);
    }
    if (version >= KVEX::Plugin::kSDKVersionModuleInstance) plugin->SetNaClModuleInstance(nullptr);
}

bool Game::RegisterNativePluginObject(KVEX::Plugin* plugin, bool withSound) {
    // Plug-in code may throw: a throw fails the registration.
    try {
        // The script stack comes first and is mandatory. If the sound device refuses the plug-in
        // afterwards, the result is false although the script stack already lists it;
        // RegisterNativePlugin deals with that case.
        if (!pAIStack || !pAIStack->RegisterNativePlugin(plugin)) return false;
        // Success without the sound device: either the caller did not ask for it or the plug-in's
        // SDK predates audio back ends.
        if (!withSound || plugin->GetSDKVersion() < KVEX::Plugin::kSDKVersionAudioBackends) return true;
        SNDDevice* sound = Kernel::GetInstance()->GetSNDDevice();
        // This adapter lives only until the function returns, so it serves the registration call
        // and nothing later.
        const PluginAudioBackends backends(plugin);
        // Having no sound device counts as success.
        return !sound || sound->RegisterNativePlugin(&backends);
    } catch (...) {
        return false;
    }
}

// Closes the plug-in's library and forgets its entry. Nothing may still use an object from that
// library when this is called.
void Game::RemoveNativePluginEntry(const String& name) {
    u32 index;
    if (!hNativePlugins.SearchIndex(name, index)) return;
    Free(hNativePlugins.GetValueAt(index).pLibrary);
    hNativePlugins.RemoveAt(index);
}

// Loads one plug-in by folder name, in a fixed order: name and trust store checks, table entry,
// manifest, signed library, entry point, registration. From the moment the entry is added, each
// failure removes it again, so a later call can try afresh. A name already in the table returns
// true at once.
bool Game::RegisterNativePlugin(const String& name) {
    u32 index;
    if (hNativePlugins.SearchIndex(name, index)) return true;
    if (!IsPlainComponent(name)) {
        Log::WarningF(Log::kCategoryLoadSave, "Invalid native plugin name : %s", name.GetText());
        return false;
    }
    // Without a trust store no plug-in's certificate can verify.
    if (CodeSigning::GetTrustStorePath().IsEmpty()) {
        Log::WarningF(Log::kCategoryLoadSave, "PluginTrustStore is not set: native plug-ins are not loaded (%s)",
                      name.GetText());
        return false;
    }
    // The entry is added before the plug-in is loaded, with null pointers that are filled in as
    // the steps succeed. The index found here is used for those updates, so the table must not be
    // reordered in between.
    const PluginInfo empty = {nullptr, nullptr, String()};
    if (!hNativePlugins.Add(name, empty) || !hNativePlugins.SearchIndex(name, index)) return false;
    String folder(sPluginsFolder);
    folder += name;
    folder += '/';
    String contents(folder);
    contents += "Contents";
    String manifest(folder);
    manifest += "Manifest.xml";
    // A plug-in whose pack laid none of it out has had its warning from the pack.
    FileManager* files = Kernel::GetInstance()->GetFileManager();
    if (files && files->IsPluginFolderRefused(folder) && !FileUtils::FileExists(manifest)) {
        RemoveNativePluginEntry(name);
        return false;
    }
    String displayName;
    String libraryName;
    if (!ParseAndValidateNativePluginManifest(manifest, displayName, libraryName)) {
        RemoveNativePluginEntry(name);
        return false;
    }
    // Relative to the plug-in's folder. For a library named "libfoo.so" this gives
    // "Contents/Linux/libfoo.so".
    String library("Contents/");
    library += kPlatform;
    library += '/';
    library += libraryName;
    String libraryPath(folder);
    libraryPath += library;
    // A second name for the same folder, always under "Plugins/" whatever sPluginsFolder is,
    // handed to the signature check along with the real path.
    String entryFolder("Plugins/");
    entryFolder += name;
    entryFolder += '/';
    SharedLibrary* opened = nullptr;
    // The library name comes from the manifest, so it is tested before it becomes part of a path
    // that is opened. The tests run in order, and nothing is allocated for a bad name.
    if (!IsPlainComponent(libraryName) ||
        !Alloc(opened, true, kGamePluginsSourcePath, __LINE__, Memory::kCategoryMisc) ||
        !SignedPluginLibrary::Open(*opened, folder, entryFolder, library)) {
        Free(opened);
        Log::WarningF(Log::kCategoryLoadSave, "Could not open native plugin file : %s", libraryPath.GetText());
        RemoveNativePluginEntry(name);
        return false;
    }
    // From here the entry owns the library, so the failure paths below release it by removing the
    // entry.
    hNativePlugins.GetValueAt(index).pLibrary = opened;
    typedef KVEX::Plugin* (*Entry)();
    // The library must export a function named GetPlugin that takes nothing and returns the
    // plug-in object. A missing symbol, a null result and a throw are all treated alike.
    const Entry entry = reinterpret_cast<Entry>(opened->GetSymbol(String("GetPlugin")));
    KVEX::Plugin* plugin = nullptr;
    if (entry) {
        try {
            plugin = entry();
        } catch (...) {
            plugin = nullptr;
        }
    }
    if (!plugin) {
        Log::WarningF(Log::kCategoryLoadSave, "Could not find valid entry point in native plugin file : %s",
                      libraryPath.GetText());
        RemoveNativePluginEntry(name);
        return false;
    }
    hNativePlugins.GetValueAt(index).pPlugin = plugin;
    // The table is keyed by folder name, while this is the name from the manifest, used in log
    // messages.
    hNativePlugins.GetValueAt(index).sName = displayName;
    bool registered = false;
    try {
        // A newer SDK only earns a warning and loading goes on.
        if (plugin->GetSDKVersion() > KVEX::Plugin::kSDKVersionCurrent)
            Log::WarningF(Log::kCategoryLoadSave,
                          "Native plugin file has been compiled with a more recent SDK version : %s",
                          libraryPath.GetText());
        // The handles and contents folder are set before registration, so the plug-in has them by
        // the time the script stack takes it in.
        HandNativePluginPlatformHandles(plugin, contents);
        registered = RegisterNativePluginObject(plugin, true);
    } catch (...) {
        registered = false;
    }
    if (registered) {
        Log::MessageF(Log::kCategoryLoadSave, "Registered native plugin : %s", displayName.GetText());
        return true;
    }
    Log::WarningF(Log::kCategoryLoadSave, "Could not register native plugin : %s", displayName.GetText());
    // The script stack may list the object already and forgets plug-ins only all at once: the
    // library then stays loaded until they are all forgotten.
    if (pAIStack && pAIStack->IsNativePluginRegistered(plugin)) {
        // The library moves to the held list and the entry's pointer is cleared. Without that,
        // removing the entry would unload code that the script stack still refers to.
        // UnregisterAllNativePlugins frees the held libraries.
        SharedLibrary*& kept = hNativePlugins.GetValueAt(index).pLibrary;
        aNativePluginLibrariesHeld.Add(kept);
        kept = nullptr;
    }
    RemoveNativePluginEntry(name);
    return false;
}

// Registers a plug-in built into the program. There is no manifest, certificate or library to
// open, so the name and the object come straight from the registry, and the table entry has a null
// library.
bool Game::RegisterStaticallyLinkedNativePluginAt(u32 index) {
    const char* name = GetStaticallyLinkedPluginNameAt(index);
    if (!name) {
        Log::WarningF(Log::kCategoryLoadSave,
                      "Failed to register statically linked native plugin %d : no identifier found.",
                      static_cast<int>(index));
        return false;
    }
    KVEX::Plugin* plugin = GetStaticallyLinkedPluginAt(index);
    if (!plugin) {
        Log::WarningF(Log::kCategoryLoadSave,
                      "Failed to register statically linked native plugin %d (%s) : no instance found.",
                      static_cast<int>(index), name);
        return false;
    }
    bool registered = false;
    try {
        if (plugin->GetSDKVersion() > KVEX::Plugin::kSDKVersionCurrent)
            Log::WarningF(
                Log::kCategoryLoadSave,
                "Statically linked native plugin file %d (%s) has been compiled with a more recent SDK version",
                static_cast<int>(index), name);
        String contents(sPluginsFolder);
        contents += name;
        contents += "/Contents";
        HandNativePluginPlatformHandles(plugin, contents);
        // The identifier serves both as table key and as the name shown in logs.
        const PluginInfo info = {nullptr, plugin, String(name)};
        // The sound device is left out for built-in plug-ins. The table entry is added only once
        // the script stack has accepted the object.
        registered = RegisterNativePluginObject(plugin, false) && hNativePlugins.Add(String(name), info);
    } catch (...) {
        registered = false;
    }
    if (registered)
        Log::MessageF(Log::kCategoryLoadSave, "Registered statically linked native plugin %d (%s)",
                      static_cast<int>(index), name);
    else
        Log::WarningF(Log::kCategoryLoadSave, "Could not register statically linked native plugin %d (%s)",
                      static_cast<int>(index), name);
    return registered;
}

// Registers the built-in plug-ins first, then the referenced ones. The result is true only if all
// succeeded, and an empty set counts as success.
bool Game::RegisterAllNativePlugins() {
    const u32 count = GetStaticallyLinkedPluginCount();
    Log::MessageF(Log::kCategoryLoadSave, "Found %d statically linked native plugin", static_cast<int>(count));
    bool result = true;
    // The call stands before && so that it still runs after an earlier failure; the other way
    // round, the first failure would skip the remaining plug-ins.
    for (u32 i = 0; i < count; ++i) result = RegisterStaticallyLinkedNativePluginAt(i) && result;
    for (u32 i = 0; i < aNativePluginReferences.GetCount(); ++i)
        result = RegisterNativePlugin(aNativePluginReferences[i]) && result;
    return result;
}

// Forgets the plug-ins and unloads their libraries, unless they are being forced to stay loaded.
void Game::UnregisterAllNativePlugins() {
    if (bForceNativePluginsLoaded) return;
    // The sound device and the script stack let go of the plug-ins before any library is freed,
    // because the objects they hold run code from those libraries.
    if (SNDDevice* sound = Kernel::GetInstance()->GetSNDDevice()) sound->UnregisterAllNativePlugins();
    if (pAIStack) pAIStack->UnregisterAllNativePlugins();
    for (u32 i = 0; i < hNativePlugins.GetCount(); ++i) {
        PluginInfo& info = hNativePlugins.GetValueAt(i);
        Free(info.pLibrary);
        Log::MessageF(Log::kCategoryLoadSave, "Unregistered native plugin file : %s", info.sName.GetText());
    }
    hNativePlugins.RemoveAll(true);
    // Libraries of plug-ins whose registration failed halfway. They can go now that the script
    // stack has forgotten its plug-ins.
    for (u32 i = 0; i < aNativePluginLibrariesHeld.GetCount(); ++i) Free(aNativePluginLibrariesHeld[i]);
    aNativePluginLibrariesHeld.RemoveAll();
}

// Turns forced loading on or off and returns the resulting state, so false is the expected answer
// when turning it off.
bool Game::ForceAllNativePluginsToBeLoaded(bool force) {
    if (force == bForceNativePluginsLoaded) return bForceNativePluginsLoaded;
    if (force) {
        // The flag is set only if every plug-in registered; after a failure it stays false and
        // another call with true tries again.
        bForceNativePluginsLoaded = RegisterAllNativePlugins();
        return bForceNativePluginsLoaded;
    }
    // Cleared first, because UnregisterAllNativePlugins does nothing while the flag is set.
    bForceNativePluginsLoaded = false;
    // A running or paused game still uses its plug-ins, so they are left in place and only the
    // flag changes.
    if (!bRunning && !bPaused) UnregisterAllNativePlugins();
    return false;
}

// Passes the event to each registered plug-in whose SDK knows events. A throw is logged and makes
// the result false, but the remaining plug-ins still hear the event.
bool Game::SendPluginEvent(u32 event) {
    // An event not meant for plug-ins is ignored and reported as success.
    if (!IsPluginEvent(event)) return true;
    bool heard = true;
    for (u32 i = 0; i < hNativePlugins.GetCount(); ++i) {
        const PluginInfo& entry = hNativePlugins.GetValueAt(i);
        KVEX::Plugin* plugin = entry.pPlugin;
        // Plug-in code may throw: the throw stays with the plug-in.
        try {
            // The object is null in an entry whose plug-in is still being loaded, hence the test
            // before asking its version.
            if (plugin && plugin->GetSDKVersion() >= KVEX::Plugin::kSDKVersionEvents)
                plugin->OnEngineEvent(event, nullptr, nullptr);
        } catch (...) {
            Log::WarningF(Log::kCategoryNone, "Native plugin %s failed on event %08X", entry.sName.GetText(), event);
            heard = false;
        }
    }
    return heard;
}

}  // namespace EngineCore
}  // namespace Velmora
