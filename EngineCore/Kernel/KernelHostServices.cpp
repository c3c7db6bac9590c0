// Kernel host services: the pack-name stack, data profiles, client options and functions, and
// the requests forwarded to callbacks the host installed.
#include "EngineCore/HighLevel/Game/GameFactory.h"
#include "EngineCore/Kernel/Kernel.h"
#include "EngineCore/LowLevel/Core/System/Log.h"
#include "EngineCore/LowLevel/Core/System/SystemUtils.h"

namespace Velmora {
namespace EngineCore {

namespace {
const char* const kInstallNotAvailable = "Pack install system not available...";
constexpr int kLogCategoryClientFunctions = 110;

}  // namespace

void Kernel::PushPackName(const String& name) { aPackNameStack.Add(name); }

// Popping an empty stack does nothing, so a surplus pop is harmless.
void Kernel::PopPackName() {
    const u32 count = aPackNameStack.GetCount();
    if (count) aPackNameStack.RemoveAt(count - 1);
}

// The name pushed last wins, and the default name answers while the stack is empty. The result
// refers to the stack's own element, so copy it before a pop removes that element.
const String& Kernel::GetPackName() const {
    const u32 count = aPackNameStack.GetCount();
    return count ? aPackNameStack[count - 1] : sDefaultPackName;
}

// An empty current name means no profile was chosen yet, and the startup profile stands in for it.
const String& Kernel::GetDataProfileName() const {
    return sCurrentDataProfileName.IsEmpty() ? sStartupDataProfileName : sCurrentDataProfileName;
}

// Unlike GetDataProfileName, this does not fall back to the startup profile: an empty current name
// goes to the callback as it is, or comes back empty without one.
String Kernel::GetCurrentDataProfileUID() const {
    return pDataProfileGetUIDCallback ? pDataProfileGetUIDCallback(sCurrentDataProfileName) : sCurrentDataProfileName;
}

String Kernel::GetStartupDataProfileUID() const {
    return pDataProfileGetUIDCallback ? pDataProfileGetUIDCallback(sStartupDataProfileName) : sStartupDataProfileName;
}

// False means either that no launch callback is installed, which also logs a warning, or that the
// callback itself returned false.
bool Kernel::Launch(const String& packURI, const String& configurationURI) {
    if (oPackLaunchCallback) return oPackLaunchCallback(packURI, configurationURI);
    Log::Warning(Log::kCategoryNone, kInstallNotAvailable);
    return false;
}

// The cache fetches the pack under its URI (no cache name).
void Kernel::Install(const String& packURI) {
    if (!oCacheAddFileCallback) {
        Log::Warning(Log::kCategoryNone, kInstallNotAvailable);
        return;
    }
    // The header is empty and the stream flag false, as AddCacheFile passes for anything but a
    // movie.
    oCacheAddFileCallback(String(), packURI, String(), false);
}

bool Kernel::IsInstalled(const String& packURI) const {
    if (!oCacheGetFileStatusCallback) {
        Log::Warning(Log::kCategoryNone, kInstallNotAvailable);
        return false;
    }
    // The status is a progress value that counts as complete from 1: 0.5 gives false, 1.0 gives
    // true. The URI is passed unchanged, as Install passes it.
    return oCacheGetFileStatusCallback(packURI) >= 1.0f;
}

float Kernel::GetInstallationStatus(const String& packURI) const {
    if (!oCacheGetFileStatusCallback) {
        Log::Warning(Log::kCategoryNone, kInstallNotAvailable);
        // A missing cache reads as 0 here, where GetCacheFileStatus answers -1, so callers can't
        // tell it from an install that has not progressed.
        return 0.0f;
    }
    return oCacheGetFileStatusCallback(packURI);
}

// An installed callback replaces the system call entirely, and nothing is reported back from it;
// only the system path warns on failure.
void Kernel::OpenURL(const String& url, const String& target) {
    if (oOpenURLCallback) {
        oOpenURLCallback(url, target);
        return;
    }
    if (!SystemUtils::OpenURI(url, target))
        Log::Warning(Log::kCategoryNone, "OpenURL system not available or did fail...");
}

void Kernel::SetClientOption(String name, String value) {
    if (!pGameFactory || pGameFactory->GetGameCount() == 0) {
        Log::Warning(Log::kCategoryDebug, "Kernel::SetClientOption called while no game is loaded, ignored.");
        return;
    }
    // Passwords, secrets, tokens and keys of the host's configuration stay out of the log.
    static const char* const kSecretParts[] = {"pass", "secret", "token", "key"};
    bool secret = false;
    // A match anywhere in the name is enough, so an option called "monkey" is masked too because
    // it contains "key". Only the logged text is masked; the table receives the real value.
    for (const char* part : kSecretParts) {
        if (name.FindFirst(part, 0, kInvalidIndex, false) != kInvalidIndex) secret = true;
    }
    Log::MessageF(Log::kCategoryNone, "Client option: %s = %s", name.GetText(), secret ? "********" : value.GetText());
    oClientOptions.Add(name, value);
}

// Null means the option was not set, which differs from an option set to an empty text. The
// pointer leads into the option table, so don't keep it across changes to the table.
const String* Kernel::GetClientOption(const String& name) const {
    u32 index = kInvalidIndex;
    return oClientOptions.SearchIndex(name, index) ? &oClientOptions.GetValueAt(index) : nullptr;
}

// The table keeps the bare pointer, so the function must outlive its registration. A refused add
// returns false and logs nothing.
bool Kernel::RegisterClientFunction(const String& name, const KVEX::AIFunction* function) {
    if (!oClientFunctions.Add(name, function)) return false;
    Log::MessageF(kLogCategoryClientFunctions, "Registered client function '%s'", name.GetText());
    return true;
}

const KVEX::AIFunction* Kernel::GetClientFunction(const String& name) const {
    u32 index = kInvalidIndex;
    return oClientFunctions.SearchIndex(name, index) ? oClientFunctions.GetValueAt(index) : nullptr;
}

void Kernel::UnregisterClientFunction(const String& name) { oClientFunctions.Remove(name); }

// Both callbacks share the one user data pointer, and each call replaces the pair together.
void Kernel::SetDebugAIScriptCallback(DebugAIScriptCallback debug, BreakAIScriptCallback breakCallback,
                                      void* userData) {
    oDebugAIScriptCallback.Set(debug, userData);
    oBreakAIScriptCallback.Set(breakCallback, userData);
}

void Kernel::DebugAIScript(const String& text, const AIInstance* instance) {
    if (oDebugAIScriptCallback) oDebugAIScriptCallback(text, instance);
}

// Without a callback the answer is false, the same as a callback that declines to break.
bool Kernel::BreakAIScript(const String& text, const AIInstance* instance) {
    return oBreakAIScriptCallback && oBreakAIScriptCallback(text, instance);
}

void Kernel::RefreshEditorUI() {
    if (pRefreshEditorUICallback) pRefreshEditorUICallback();
}

void Kernel::SetEditorProgress(float progress) {
    if (pSetEditorProgressCallback) pSetEditorProgressCallback(progress);
}

bool Kernel::HUDActionSendMessage(const char* text, HUDAction* action) {
    return oHUDActionSendMessageCallback && oHUDActionSendMessageCallback(text, action);
}

}  // namespace EngineCore
}  // namespace Velmora
