// Kernel host services: the pack-name stack, data profiles, client options and functions, and
// the requests forwarded to callbacks the host installed.
#include "EngineCore/Kernel/Kernel.h"
#include "EngineCore/LowLevel/Core/Log.h"
#include "EngineCore/LowLevel/Core/SystemUtils.h"

namespace Velmora {
namespace EngineCore {

namespace {
const char* const kInstallNotAvailable = "Pack install system not available...";
constexpr int kLogCategoryClientFunctions = 110;

}  // namespace

void Kernel::PushPackName(const String& name) { aPackNameStack.Add(name); }

void Kernel::PopPackName() {
    const u32 count = aPackNameStack.GetCount();
    if (count) aPackNameStack.RemoveAt(count - 1);
}

const String& Kernel::GetPackName() const {
    const u32 count = aPackNameStack.GetCount();
    return count ? aPackNameStack[count - 1] : sDefaultPackName;
}

const String& Kernel::GetDataProfileName() const {
    return sCurrentDataProfileName.IsEmpty() ? sStartupDataProfileName : sCurrentDataProfileName;
}

String Kernel::GetCurrentDataProfileUID() const {
    return pDataProfileGetUIDCallback ? pDataProfileGetUIDCallback(sCurrentDataProfileName) : sCurrentDataProfileName;
}

String Kernel::GetStartupDataProfileUID() const {
    return pDataProfileGetUIDCallback ? pDataProfileGetUIDCallback(sStartupDataProfileName) : sStartupDataProfileName;
}

void Kernel::SetPackLaunchCallback(PackLaunchCallback callback, void* userData) {
    pPackLaunchCallback = callback;
    pPackLaunchCallbackUserData = userData;
}

bool Kernel::Launch(const String& packURI, const String& configurationURI) {
    if (pPackLaunchCallback) return pPackLaunchCallback(packURI, configurationURI, pPackLaunchCallbackUserData);
    Log::Warning(Log::kCategoryNone, kInstallNotAvailable);
    return false;
}

// The cache fetches the pack under its URI (no cache name).
void Kernel::Install(const String& packURI) {
    if (!pCacheAddFileCallback) {
        Log::Warning(Log::kCategoryNone, kInstallNotAvailable);
        return;
    }
    pCacheAddFileCallback(String(), packURI, String(), false, pCacheAddFileCallbackUserData);
}

bool Kernel::IsInstalled(const String& packURI) const {
    if (!pCacheGetFileStatusCallback) {
        Log::Warning(Log::kCategoryNone, kInstallNotAvailable);
        return false;
    }
    return pCacheGetFileStatusCallback(packURI, pCacheGetFileStatusCallbackUserData) >= 1.0f;
}

float Kernel::GetInstallationStatus(const String& packURI) const {
    if (!pCacheGetFileStatusCallback) {
        Log::Warning(Log::kCategoryNone, kInstallNotAvailable);
        return 0.0f;
    }
    return pCacheGetFileStatusCallback(packURI, pCacheGetFileStatusCallbackUserData);
}

void Kernel::SetOpenURLCallback(OpenURLCallback callback, void* userData) {
    pOpenURLCallback = callback;
    pOpenURLCallbackUserData = userData;
}

void Kernel::OpenURL(const String& url, const String& target) {
    if (pOpenURLCallback) {
        pOpenURLCallback(url, target, pOpenURLCallbackUserData);
        return;
    }
    if (!SystemUtils::OpenURI(url, target))
        Log::Warning(Log::kCategoryNone, "OpenURL system not available or did fail...");
}

// Options belong to a loaded game. Games are held by the game factory, which the kernel does not
// own yet: until it does, no game is loaded and every option is refused.
void Kernel::SetClientOption(String, String) {
    Log::Warning(Log::kCategoryDebug, "Kernel::SetClientOption called while no game is loaded, ignored.");
}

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

void Kernel::SetDebugAIScriptCallback(DebugAIScriptCallback debug, BreakAIScriptCallback breakCallback,
                                      void* userData) {
    pDebugAIScriptCallback = debug;
    pBreakAIScriptCallback = breakCallback;
    pDebugAIScriptCallbackUserData = userData;
}

void Kernel::DebugAIScript(const String& text, const AIInstance* instance) {
    if (pDebugAIScriptCallback) pDebugAIScriptCallback(text, instance, pDebugAIScriptCallbackUserData);
}

bool Kernel::BreakAIScript(const String& text, const AIInstance* instance) {
    return pBreakAIScriptCallback && pBreakAIScriptCallback(text, instance, pDebugAIScriptCallbackUserData);
}

void Kernel::SetDisplayBindCallback(DisplayBindCallback callback, void* userData) {
    pDisplayBindCallback = callback;
    pDisplayBindCallbackUserData = userData;
}

void Kernel::RefreshEditorUI() {
    if (pRefreshEditorUICallback) pRefreshEditorUICallback();
}

void Kernel::SetEditorProgress(float progress) {
    if (pSetEditorProgressCallback) pSetEditorProgressCallback(progress);
}

void Kernel::SetHUDActionSendMessageCallback(HUDActionSendMessageCallback callback, void* userData) {
    pHUDActionSendMessageCallback = callback;
    pHUDActionSendMessageCallbackUserData = userData;
}

bool Kernel::HUDActionSendMessage(const char* text, HUDAction* action) {
    return pHUDActionSendMessageCallback &&
           pHUDActionSendMessageCallback(text, action, pHUDActionSendMessageCallbackUserData);
}

}  // namespace EngineCore
}  // namespace Velmora
